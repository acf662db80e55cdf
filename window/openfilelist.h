#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// One collection of the open-collection dialog's list, read from the start of
// its file.
struct OpenFileEntry {
    QString path; // as stored in the settings
    QString name;
    qint32 itemCount = 0;
    QImage image; // the collection's picture; null when the file stores none
    QString password; // the scrambled password; empty when not protected
};

// Why a collection file could not be listed.
enum class HeaderStatus {
    Ok,
    CannotOpen, // missing or unreadable
    Foreign, // not a collection file
    TooNew, // written by a newer program (version above 516)
    TooOld, // a version older than any this program reads
    Damaged, // ends inside the header or holds impossible values
};

// Reads the header of a collection file: magic, version, name, identifier,
// password flag, password, header value, item count and picture. Never trusts
// the file: every failure gives its status and leaves *entry untouched.
HeaderStatus readOpenFileEntry(const QString &path, OpenFileEntry *entry);

// The entries of the known paths that could be read, in the order given;
// the others are left out.
QList<OpenFileEntry> readOpenFileEntries(const QStringList &paths);

// The text under an entry's picture: the name, a line break, itemsCaption and
// the item count. itemsCaption is the translation of "Items:".
QString openFileEntryText(const OpenFileEntry &entry, const QString &itemsCaption);

// The picture shown for an entry: its own, or the program's "noimage.png"
// from imagesFolder (with its trailing "/") when the file stores none.
QImage openFileEntryPicture(const OpenFileEntry &entry, const QString &imagesFolder);
