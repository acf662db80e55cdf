#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class CCollectionDB;
struct ItemRec;

// The address of the auction site's search for a book: the search page
// "/sch/i.html" on the site's host, asked for "book" and every word of the
// book's title and id, in all categories, with a tracking part of three
// random numbers. Each word is percent-encoded, so a title with "&", "#",
// "+", "=" or letters outside ASCII searches for exactly those words.
namespace EBayQuery {

// The three numbers of the "_trksid" part: a and c from 0 to 9998, b from 0 to 998.
struct Tracking {
    int a = 0;
    int b = 0;
    int c = 0;
    static Tracking random();
};

// The words searched for: every word of the title and then of the id, split
// at white space; runs of blanks give no empty words.
QStringList words(const QString &title, const QString &id);
// The query, encoded: "_nkw=book", "+" and each word, "&_sacat=See-All-Categories",
// "&_trksid=p<a>.c0.m<b>.l<c>".
QByteArray query(const QString &title, const QString &id, const Tracking &tracking);
// The whole address on host (scheme, host and port; a trailing "/" is
// ignored).
QUrl address(const QString &host, const QString &title, const QString &id, const Tracking &tracking);
// The address for an item of the collection: the texts of its fields with
// the keys "title" and "id" as stored (empty when the collection has no such
// field). What goes to a web service is the stored text, never a built-in
// value's translation that the views show (neither field has built-in values).
QUrl addressOfItem(const QString &host, const CCollectionDB &db, const ItemRec &item, const Tracking &tracking);

} // namespace EBayQuery
