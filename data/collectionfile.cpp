/*
 * Saves and loads a collection file around the stream reader and writer. saveFile takes the lock
 * and has SafeSave replace the file with what write() produces. It then stores the new file's
 * identity, prunes pictures and clears the modified flag. load opens only regular files and maps
 * them into memory when it can, so read() works over a QBuffer whose bytes readRecords can walk
 * directly. On Ok it records the identity of the file read. resultText and pictureLeftOutText turn
 * results into translated messages.
 */
#include "data/collectionfile.h"

#include "data/collectiondb.h"
#include "data/collectionformat.h"
#include "data/storage.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

// Points the collection's image store at the collection (whose location it
// then works in) and makes the icon cache, and the picture folder too when
// createImageFolder.
void CollectionFormat::pointStorage(CCollectionDB &db, bool createImageFolder)
{
    CStorage *st = db.storage();
    if (!st)
        return;
    st->attach(&db);
    if (createImageFolder)
        QDir().mkpath(db.location.pictureFolder());
    // An empty cache path makes no folder.
    if (const QString cache = st->cacheFolder(); !cache.isEmpty())
        QDir().mkpath(cache);
}

CollectionFile::SaveReport CollectionFile::saveFile(CCollectionDB &db)
{
    return saveFile(db, SaveOptions());
}

FileIdentity CollectionFile::identityOf(const QString &path)
{
    return SafeSave::identityOf(path);
}

CollectionFile::SaveReport CollectionFile::saveFile(CCollectionDB &db, const SaveOptions &options)
{
    SaveReport report;
    // A collection never saved has no path, so it returns before any lock is taken.
    if (!db.location.isSet()) {
        report.message = QStringLiteral("The collection has no file name.");
        return report;
    }
    // The lock on the collection, held until the new file is in place.
    Lock ownLock;
    // With options.heldLock set, the caller's lock is used. On failure lockForSave has already
    // filled the report.
    if (!SafeSave::lockForSave(db.location.filePath(), options.heldLock, options.lockWaitMs, &ownLock, &report))
        return report;
    FileIdentity written;
    // Runs on the device SafeSave writes to; write() resets db.location to the same folder and
    // file name.
    const auto writeCollection = [&db](QIODevice &device) {
        QDataStream out(&device);
        return write(db, out, db.location.folderPath(), db.location.fileName());
    };
    // db.diskIdentity lets replace refuse a file changed since the last read or save unless
    // overwriteChanged. On refusal or failure nothing below runs, so the modified flag stays set.
    if (!SafeSave::replace(report.savedPath, db.diskIdentity, options.overwriteChanged, writeCollection, &report,
                           &written))
        return report;
    // The next save compares against this file.
    db.diskIdentity = written;

    // Pruning comes only after the new file is in place. An unset prunableOnly becomes nullptr; a
    // set one passes a pointer into options.
    if (CStorage *st = db.storage())
        st->prune(db, options.keepPicturesOf, options.keepPictures,
                  options.prunableOnly ? &*options.prunableOnly : nullptr);
    db.modified = false;
    return report;
}

bool CollectionFile::save(CCollectionDB &db, QString *error)
{
    const SaveReport report = saveFile(db);
    if (report.result == SaveResult::Saved)
        return true;
    if (error)
        *error = report.text();
    return false;
}

int CollectionFile::load(CCollectionDB &db, const QString &path, ReadDetails *details, const TextTranslator &translate)
{
    // Reset first, so an early return leaves no details from an earlier call.
    if (details)
        *details = ReadDetails();
    QFile f;
    if (const int opened = openForReading(f, path); opened != Ok)
        return opened;
    const QFileInfo fi(path);
    // read() joins folderPath and the file name, so "/home/u/Books.bth" gives "/home/u/" +
    // "Books.bth".
    const QString folderPath = fi.absolutePath() + QLatin1Char('/');
    int result;
    const qint64 size = f.size();
    // An empty file skips mapping; an empty file or a failed map is read through the file stream
    // instead.
    uchar *mapped = size > 0 ? f.map(0, size) : nullptr;
    if (mapped) {
        // fromRawData copies nothing; the mapping lasts while f stays open, which is past the
        // read.
        QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size);
        QBuffer buf(&raw);
        buf.open(QIODevice::ReadOnly);
        QDataStream in(&buf);
        result = read(db, in, folderPath, fi.fileName(), details, translate);
    } else {
        QDataStream in(&f);
        result = read(db, in, folderPath, fi.fileName(), details, translate);
    }
    if (result == Ok) {
        db.modified = false;
        // Taken from the open handle and the path after links, so it describes the file actually
        // read. It is kept only when it exists.
        if (const FileIdentity id = SafeSave::identityOfOpen(f.handle(), followLinks(path)); id.exists)
            db.diskIdentity = id;
    }
    return result;
}

QString CollectionFile::resultText(int result, const ReadDetails *details, const TextTranslator &translate)
{
    auto tr = [&translate](const char *text) { return translated(translate, QString::fromUtf8(text)); };
    switch (result) {
    case Ok:
        return tr("The collection was read.");
    case WrongMagic:
        return tr("This is not a collection file.");
    case TooNew:
        return tr("This collection was written by a newer version of the program.");
    case Damaged:
        return tr("The collection file is damaged.");
    case Truncated:
        return tr("The collection file is cut short.");
    case CannotOpen:
        return tr("Can't open file!");
    case NotAFile:
        return tr("This is not a file but a folder, a pipe or a device; it was not read.");
    case TooLarge:
        return tr("The collection file is damaged: it asks for far more memory than a file of its size can need.");
    case DamagedPicture:
        if (details && !details->damagedPictures.isEmpty())
            return tr("The %1 in the collection file is damaged, and the rest of the file cannot be found after it.")
                .arg(details->damagedPictures.last());
        return tr("A picture in the collection file is damaged, and the rest of the file cannot be found after it.");
    // Cancelled, and any value outside the enum, get this general text.
    default:
        return tr("The collection file could not be read.");
    }
}

QString CollectionFile::pictureLeftOutText(const QString &picture, const TextTranslator &translate)
{
    // The template is translated before arg fills in the picture's name.
    const QString t = QStringLiteral("The %1 in the collection file is damaged; the collection was read without it.");
    return translated(translate, t).arg(picture);
}
