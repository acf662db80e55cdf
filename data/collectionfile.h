#pragma once

#include <QString>

class CCollectionDB;
class QDataStream;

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
        Damaged = -2,   // a count larger than the rest of the file can hold, or bad data
        Truncated = -3, // the file ends inside the collection
        CannotOpen = -4,
    };

    // Writes the whole collection (version 516). Sets folderPath and
    // fileBaseName, points the image store at the collection's image folder and
    // icon cache and creates both. Returns false when the stream reports a
    // write error. Registration and pruning belong to save().
    static bool write(CCollectionDB &db, QDataStream &out, const QString &folderPath,
                      const QString &fileName);

    // Reads a collection. On success replaces the collection's content, points
    // the image store at its folders, reloads the thumbnails and returns Ok;
    // otherwise returns the reason and changes nothing.
    static int read(CCollectionDB &db, QDataStream &in, const QString &folderPath,
                    const QString &filePath);

    // Reads the magic and the version from the start of a stream. Returns Ok
    // when they allow reading on, else WrongMagic, Truncated or TooNew.
    static int readStart(QDataStream &in, qint32 *version);

    // Reads only the start of a file: magic, version and name. Returns Ok,
    // WrongMagic, TooNew, Truncated or CannotOpen.
    static int readHeader(const QString &path, QString *name, qint32 *version = nullptr);

    // The safe save of a collection into db.folder + "/" + db.fileName: writes
    // "<name>.tmp" beside it, checks every write, flushes and syncs it, keeps
    // the previous file as "<name>.000" and only then puts the new file in
    // place. Then registers the file, prunes unused pictures and clears the
    // modified flag. On failure the previous file is untouched, the temporary
    // file removed, and error says why.
    static bool save(CCollectionDB &db, QString *error = nullptr);

    // Opens and reads the file at path; on success the collection is bound to
    // it and not modified. On failure the collection stays as it was.
    static int load(CCollectionDB &db, const QString &path);

    // A short text for a read result, for messages.
    static QString resultText(int result);
};
