#pragma once

#include "data/fieldvalue.h"
#include "data/safesave.h"
#include "data/texttranslator.h"

#include <QString>
#include <QSet>
#include <QStringList>

#include <optional>

class CCollectionDB;
struct FileIdentity;

class QDataStream;
class QFile;
class QImage;

// The collection file (".bth"): one Qt data stream (Qt 4.7 format, big-endian)
// starting with the 26-byte magic "BooksTomeharbourageFile->" and a version.
// Versions 513 to 516 are read; 516 is always written.
class CollectionFile
{
public:
    static constexpr qint32 kVersion = 516;
    static constexpr qint32 kOldestVersion = 513;

    // Results of reading. 0, -1 and -1000 are those of the original format;
    // the others tell damaged files apart. Every result but Ok leaves the
    // collection in memory exactly as it was.
    enum Result : int {
        Ok = 0,
        WrongMagic = -1,
        TooNew = -1000,
        Damaged = -2, // a count larger than the rest of the file can hold, or bad data
        Truncated = -3, // the file ends inside the collection
        CannotOpen = -4,
        NotAFile = -5, // a folder, a pipe, a device: never read
        TooLarge = -6, // asks for far more memory than its size can need
        DamagedPicture = -7, // a picture is damaged and the file cannot be read on after it
        Cancelled = -8, // a ReadProgress watching the read asked to stop
    };

    // What a read found besides its result.
    struct ReadDetails {
        qint32 version = 0;
        qint64 trailing = 0; // bytes left after the collection
        // Pictures found damaged, named for messages ("collection picture",
        // "icon of the tab \"Main\"", in the language of the read's
        // translator). With the result Ok they were left out and the rest was
        // read; with DamagedPicture the last one stopped the reading.
        QStringList damagedPictures;
    };

    // Memory a file may make the reader take: value slots (items times
    // fields) and decoded picture pixels, each a fixed allowance plus a small
    // multiple of the file's size. Every stored value takes at least four
    // bytes, so a sound collection never comes near.
    static constexpr qint64 kSlotAllowance = 1 << 20;
    static constexpr qint64 kSlotsPerFourBytes = 1;
    static constexpr qint64 kPixelAllowance = 16 << 20;
    static constexpr qint64 kPixelsPerByte = 4;

    // Writes the whole collection (version 516). Sets the collection's
    // location to folderPath + fileName (which decides its picture folder) and
    // creates the picture folder and icon cache the image store then uses.
    // Returns false when the stream reports a write error. Only writes:
    // saveFile prunes the pictures and clears the modified flag, and adding
    // the file to the program's known collections is saveFile's caller's job.
    static bool write(CCollectionDB &db, QDataStream &out, const QString &folderPath, const QString &fileName);

    // Reads a collection. On success replaces the collection's content, points
    // the image store at its folders, reloads the thumbnails and returns Ok;
    // otherwise returns the reason and changes nothing. translate names the
    // damaged pictures in details; empty leaves them in English.
    static Result read(CCollectionDB &db, QDataStream &in, const QString &folderPath, const QString &filePath,
                       ReadDetails *details = nullptr, const TextTranslator &translate = {});

    // Opens a collection file for reading without ever blocking: a folder,
    // pipe, socket or device is refused (NotAFile) before anything is read.
    // Returns Ok, CannotOpen or NotAFile.
    static int openForReading(QFile &file, const QString &path);

    // Reads one picture as the data stream stores it (a marker, then a PNG),
    // checking its size before decoding it. Returns Ok (image set; a null
    // image for a damaged picture whose end was found, with *damaged set),
    // Truncated, DamagedPicture or TooLarge; pixelsLeft is lowered by what
    // was decoded.
    static int readPicture(QDataStream &in, QImage *image, qint64 *pixelsLeft, bool *damaged = nullptr);

    // Reads the magic and the version from the start of a stream. Returns Ok
    // when they allow reading on, else WrongMagic, Truncated or TooNew.
    static Result readStart(QDataStream &in, qint32 *version);

    // Reads only the start of a file: magic, version and name. Returns Ok,
    // WrongMagic, TooNew, Truncated or CannotOpen.
    static int readHeader(const QString &path, QString *name, qint32 *version = nullptr);

    // The safe save and its lock: data/safesave.h.
    using SaveResult = SafeSave::Result;
    using SaveReport = SafeSave::Report;
    using Lock = SafeSave::Lock;
    static constexpr int kLockWaitMs = SafeSave::kLockWaitMs;

    struct SaveOptions {
        bool overwriteChanged = false; // the user chose to replace a file changed by someone else
        int lockWaitMs = kLockWaitMs;
        Lock *heldLock = nullptr; // the caller already holds the lock on this file
        // Values of items outside the collection (held for undo and redo)
        // whose pictures the pruning after the save keeps.
        QList<QList<FieldValue>> keepPicturesOf;
        QList<qint32> keepPictures; // picture numbers (persons' photos) kept as well
        // When set, the pruning deletes only these pictures (where nothing
        // uses them) and no thumbnails: a tool's save removes only what its
        // own change left unused.
        std::optional<QSet<quint32>> prunableOnly;
    };

    // The safe save of a collection into db.location's file, or into the
    // file a link there points to, in three steps: the lock
    // (SafeSave::lockForSave), the file replaced with what write() writes
    // (SafeSave::replace), then the unused pictures pruned. Under the lock,
    // and only when the file is still the one this program last read or
    // saved (db.diskIdentity), it
    // writes the new file under a unique name beside it (created exclusively,
    // with the mode, owner and group of the file it replaces), checks every
    // write, flushes and syncs it, keeps the previous file as "<name>.000" and
    // only then puts the new file in place. Then prunes unused pictures,
    // remembers the new file's identity and clears the modified flag. On
    // failure the previous file is untouched and the report says why. Adding
    // the file to the program's known collections is the caller's job.
    static SaveReport saveFile(CCollectionDB &db, const SaveOptions &options);
    static SaveReport saveFile(CCollectionDB &db);
    // saveFile with the default options; error receives the report's text.
    static bool save(CCollectionDB &db, QString *error = nullptr);

    // What unfinished saves left beside the file, the temporary file of the
    // save now running, and the file a path names: see data/safesave.h.
    static bool removeLeftovers(const QString &path, const Lock *lock = nullptr)
    {
        return SafeSave::removeLeftovers(path, lock);
    }
    static const char *temporaryInProgress() { return SafeSave::temporaryInProgress(); }
    static QString followLinks(const QString &path) { return SafeSave::followLinks(path); }
    static FileIdentity identityOf(const QString &path);

    // Opens and reads the file at path; on success the collection is bound to
    // it and not modified. On failure the collection stays as it was. Adding
    // the file to the program's known collections is the caller's job.
    static int load(CCollectionDB &db, const QString &path, ReadDetails *details = nullptr,
                    const TextTranslator &translate = {});

    // A short text for a read result, for messages; with details, a damaged
    // picture is named; with translate, the text is translated.
    static QString resultText(int result, const ReadDetails *details = nullptr, const TextTranslator &translate = {});
    // The warning for a damaged picture that was left out of a collection.
    static QString pictureLeftOutText(const QString &picture, const TextTranslator &translate = {});
};
