/*
 * Reads only the leading header of each collection file to fill the picker. readOpenFileEntry
 * checks and parses one file, and readOpenFileEntries keeps the readable ones in order. The two
 * remaining helpers turn an entry into its grid caption and picture.
 */
#include "window/openfilelist.h"

#include "data/collectionfile.h"

#include <QDataStream>
#include <QFile>

HeaderStatus readOpenFileEntry(const QString &path, OpenFileEntry *entry)
{
    QFile f;
    if (path.isEmpty() || CollectionFile::openForReading(f, path) != CollectionFile::Ok)
        return HeaderStatus::CannotOpen;
    QDataStream in(&f);
    // Fixes the stream format, so the read does not depend on the running Qt's default.
    in.setVersion(QDataStream::Qt_4_7);

    qint32 version = 0;
    switch (CollectionFile::readStart(in, &version)) {
    case CollectionFile::Ok:
        break;
    case CollectionFile::WrongMagic:
        return HeaderStatus::Foreign;
    case CollectionFile::TooNew:
        return HeaderStatus::TooNew;
    default:
        return HeaderStatus::Damaged;
    }
    // A version that readStart accepted can still be below the oldest one read.
    if (version < CollectionFile::kOldestVersion)
        return HeaderStatus::TooOld;

    OpenFileEntry e;
    e.path = path;
    QString id;
    qint32 passwordFlag = 0;
    qint32 headerValue = 0;
    in >> e.name >> id >> passwordFlag >> e.password >> headerValue >> e.itemCount;
    if (in.status() != QDataStream::Ok || e.itemCount < 0)
        return HeaderStatus::Damaged;
    // The picture is checked before it is decoded; a damaged one is left out.
    qint64 pixelsLeft = CollectionFile::kPixelAllowance + f.size() * CollectionFile::kPixelsPerByte;
    // pixelsLeft is the budget handed to readPicture: kPixelAllowance plus kPixelsPerByte for each
    // byte of the file, so it grows with the file's size.
    if (CollectionFile::readPicture(in, &e.image, &pixelsLeft) != CollectionFile::Ok)
        return HeaderStatus::Damaged;
    // With the flag at 0, any stored password text is dropped, and the dialog will not ask for
    // one.
    if (passwordFlag == 0)
        e.password.clear();
    *entry = e;
    return HeaderStatus::Ok;
}

QList<OpenFileEntry> readOpenFileEntries(const QStringList &paths)
{
    QList<OpenFileEntry> entries;
    for (const QString &p : paths) {
        OpenFileEntry e;
        if (readOpenFileEntry(p, &e) == HeaderStatus::Ok)
            entries.append(e);
    }
    return entries;
}

QString openFileEntryText(const OpenFileEntry &entry, const QString &itemsCaption)
{
    // For example "Books\r\nItems: 42".
    return entry.name + QStringLiteral("\r\n") + itemsCaption + QLatin1Char(' ') + QString::number(entry.itemCount);
}

QImage openFileEntryPicture(const OpenFileEntry &entry, const QString &imagesFolder)
{
    if (!entry.image.isNull())
        return entry.image;
    // imagesFolder is joined directly. If that file is missing, the QImage is null and the grid
    // shows an empty icon.
    return QImage(imagesFolder + QStringLiteral("noimage.png"));
}
