#pragma once

#include "data/collectiondb.h"

#include <QByteArray>
#include <QList>
#include <QStringView>

// The quick search over all fields tests each item against one text made of
// the texts of its searchable fields as filter conditions see them, each
// case-folded and preceded by a byte no typed text can hold, so that no
// match spans two fields. An item's text is made when a search first needs
// it and then kept beside the collection until the item or the structure
// changes. Texts are kept only for a collection whose owner drops them at
// every change of values (CDocument does, for every change it announces);
// any other collection is searched field by field, as a filter does.
namespace SearchTexts {

// Appends the folded form of text: each UTF-16 unit case-folded as QString's
// comparisons ignoring case fold it (a low surrogate with the high one
// before it as their character), each folded unit written as UTF-8. A text
// without surrogates is found in another ignoring case exactly when its
// folded form is found in the other's, byte for byte.
void appendFolded(QByteArray &out, QStringView text);
// The folded form of a typed text; false (and out left empty) when the text
// holds a surrogate, which only the field-by-field search handles exactly.
bool foldTyped(QStringView text, QByteArray &out);
// The byte before each field's text in an item's text (never in a folded text).
constexpr char kFieldMark = '\xFF';

// From now on the texts of db are kept; the caller drops them whenever
// values change and stops keeping them before db goes.
void keep(const CCollectionDB &db);
void stopKeeping(const CCollectionDB &db);
bool kept(const CCollectionDB &db);
// The item with this id (in or out of the collection) changed, came or went.
void drop(const CCollectionDB &db, qint32 id);
// The structure or many items changed.
void dropAll(const CCollectionDB &db);

// The text of item over fields, made now when it is missing or was made
// over other fields; null when the texts of db are not kept.
const QByteArray *textOf(const CCollectionDB &db, const ItemRec *item, const QList<int> &fields);

// Makes the texts of the items from to from + count - 1 over the fields a
// quick search over all fields searches, ahead of that search (while the
// user types); returns the next item to make, or -1 when all are made or
// the texts of db are not kept.
int prepare(const CCollectionDB &db, int from, int count);

// How many texts are held, and their bytes with what holds them.
qsizetype count(const CCollectionDB &db);
qsizetype heldBytes(const CCollectionDB &db);

} // namespace SearchTexts
