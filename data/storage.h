#pragma once

#include "data/fieldvalue.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class CCollectionDB;
class CThumbnails;
struct ProgramFolders;

// Settings of an image store.
struct StorageConfig {
    int maxWidth = 1024;
    int maxHeight = 1024;
    int cacheSlots = 16;
    QString saveFormat = QStringLiteral("JPG");
    int saveQuality = 100;
    QString workingFolder;
};

// The image store of one collection window: numbers, writes, reads and caches
// the pictures of the current collection and its thumbnail cache.
//
// Picture n lives in the image folder as "img" + 8 lower-case hex digits + ".jpg";
// the thumbnail with cache key k lives in the icon cache as "it" + 16 hex digits.
class CStorage : public QObject
{
    Q_OBJECT
public:
    explicit CStorage(QObject *owner = nullptr, const StorageConfig &config = StorageConfig());

    // Forgets the cache and starts numbering at 1 again.
    void reset();

    // "<documents>/Vorlix Tomeharbourage Docs/", with the trailing "/"
    // (ProgramFolders::standard().documents).
    static QString documentsFolder();

    const StorageConfig &config() const { return m_config; }

    // The thumbnail cache belongs to the program; the command-line tool turns
    // it off, and then thumbnails are made from their pictures each time and
    // no cache folder or file is written.
    bool keepIconCache = true;
    quint32 nextNumber() const { return m_nextNumber; }

    // The store works in the folders of its collection (the one last made,
    // read or written with it: CCollectionDB attaches itself, reading and
    // writing attach the collection read or written, and a collection that
    // goes detaches itself), derived from
    // the collection's location each time: the picture folder, and the icon
    // cache of its location and identifier. Both are empty while there is no
    // collection or it has no file; the cache also while keepIconCache is off.
    void attach(const CCollectionDB *collection) { m_collection = collection; }
    void detach(const CCollectionDB *collection);
    QString imageFolder() const;
    QString cacheFolder() const;

    // Path of picture n in the image folder, or only its file name.
    QString imageFileName(quint32 n, bool nameOnly = false) const;
    // Path of the thumbnail cache file of key k; empty when there is no cache.
    QString iconFileName(qint64 key) const;
    // The same in a given picture folder or icon cache folder (which end in "/").
    static QString pictureFileName(const QString &folder, quint32 n);
    static QString iconCacheFileName(const QString &cacheFolder, qint64 key);

    // Store a new picture (scaled to fit 1024 x 1024, JPEG quality 100) under
    // the first free number from nextNumber on; -1 when it is empty, cannot be
    // loaded or cannot be written.
    qint32 addImage(const QImage &image);
    // Store a picture given as the bytes of its file (or the file itself). A
    // JPEG that fits 1024 x 1024 and asks for no turning (EXIF orientation) is
    // kept as it is, byte for byte: it is what the store would hold anyway, and
    // re-encoding would only cost time and quality. Every other picture is
    // decoded and stored as addImage stores it. Either way a picture that does
    // not decode is refused (-1) and nothing is written (a kept JPEG is read
    // to the end of its data, without making pixels unless a thumbnail is
    // wanted). With PictureCheck::Header, a kept JPEG is only checked to have
    // a header that libjpeg reads and its end (for many pictures from another
    // program, which are stored as that program kept them). *thumbnail, when
    // given, receives the grid's thumbnail of the picture (at most 80 x 80,
    // smoothly scaled, as CThumbnails::makeFromPicture makes it); without it
    // the views make the thumbnail when they show it.
    enum class PictureCheck { Decode, Header };
    qint32 addImageData(const QByteArray &bytes, QImage *thumbnail = nullptr,
                        PictureCheck check = PictureCheck::Decode);

    // Stores pictures as addImage and addImageData do, on whichever one thread
    // uses it, without touching the store: for many pictures written while the
    // caller goes on with other work (an import). It numbers on from the
    // store's next number; the store takes its pictures over with adopt(),
    // and adds none of its own meanwhile.
    class PictureWriter
    {
    public:
        explicit PictureWriter(const CStorage &store);
        // As CStorage::addImageData; *decoded receives the picture when it was
        // decoded to be stored.
        qint32 add(const QByteArray &bytes, PictureCheck check, QImage *thumbnail = nullptr, QImage *decoded = nullptr);
        // As CStorage::addImage; *stored receives the picture as stored.
        qint32 addImage(const QImage &image, QImage *stored = nullptr);

        // add in two steps, for two threads: the bytes of the file add would
        // write (the picture's own, or it encoded; empty when it is refused),
        // which numbers nothing and may run on another thread meanwhile; and
        // those bytes written under the next free number (-1 when they
        // cannot be written; nothing of them is left then).
        QByteArray fileBytes(const QByteArray &bytes, PictureCheck check, QImage *thumbnail = nullptr,
                             QImage *decoded = nullptr) const;
        qint32 writeFile(const QByteArray &file);

    private:
        friend class CStorage;
        QByteArray encoded(const QImage &image, QImage *stored) const;

        QString m_folder;
        StorageConfig m_config;
        quint32 m_next = 1;
        QList<quint32> m_written;
    };
    // The pictures a writer made from this store's next number on.
    void adopt(const PictureWriter &writer);
    qint32 addImageFromFile(const QString &path, QImage *thumbnail = nullptr);
    // Pictures larger than this are not read into memory whole (addImageFromFile).
    static constexpr qint64 kMaxPictureBytes = 64LL << 20;

    // The picture of number n through the cache; empty for a negative number
    // or a missing or unreadable file.
    QImage getImage(qint64 n);

    // The thumbnails of the collection's icons, made from their pictures and
    // kept in the icon cache (data/thumbnails.h).
    CThumbnails *thumbnails() const { return m_thumbnails; }
    // Icons whose thumbnails are still being made in the background.
    int thumbnailsPending() const;
    // Writes the icon into the cache file of key (and holds it for the
    // views); false when it could not be written.
    bool saveIcon(const QImage &icon, qint64 key) const;

    // Deletes picture and cache files the collection (its items, its default
    // values and its persons) no longer refers to: only
    // files named as the store names them ("img" + 8 hex digits + ".jpg",
    // "it" + 16 hex digits), and nothing at all while another collection file
    // uses or may use the same picture folder (CPictureFolder::otherUsers).
    // Pictures that values in alsoHeld (value lists in the collection's field
    // order, of items held for undo) refer to are kept too.
    // So are the picture numbers in alsoKept.
    // With onlyThese, only those pictures may go and no thumbnail does: a
    // tool removes what its own change left unused, never what was unused
    // before it started (a program that has the collection open may still
    // hold such pictures for its undo steps or for books not yet saved).
    void prune(const CCollectionDB &db, const QList<QList<FieldValue>> &alsoHeld = {},
               const QList<qint32> &alsoKept = {}, const QSet<quint32> *onlyThese = nullptr) const;

    // The picture numbers the collection (its items, its default values and
    // its persons) refers to.
    static QSet<quint32> picturesOf(const CCollectionDB &db);
    // The numbers of the pictures this store wrote since it was made or reset.
    const QSet<quint32> &written() const { return m_written; }

    // The folder helpers used at start-up.
    // The per-user working folder ("thtemp-files" in the user's cache folder).
    static QString workingFolder();
    // Creates the working folder (mode 0700), or sets an existing one to 0700
    // and deletes every file directly inside it (links are deleted
    // themselves, never followed; subfolders stay). Refuses, touching
    // nothing, when the folder's parent is a link or the parent or the folder
    // belongs to another user; false then.
    static bool prepareWorkingFolder();
    // Copies source into target recursively; files already in target are kept.
    static void copyFolder(const QString &source, const QString &target);
    // Deletes every entry directly inside folder that is a file or a link.
    static void removeFiles(const QString &folder);

    // Start-up of the workspace: prepares the working folder and, on the very
    // first run, copies the program's samples into the documents folder.
    // Returns the collection files then in the documents folder, for the
    // program to add to its known collections; empty when not firstRun.
    static QStringList prepareWorkspace(const ProgramFolders &folders, bool firstRun);

private:
    struct Slot {
        qint64 number = -1;
        QImage image;
        int age = 16384;
    };
    void putInCache(qint64 n, const QImage &image);
    // The icon cache of db's location and identifier; empty when there is none.
    QString cacheFolderOf(const CCollectionDB &db) const;

    StorageConfig m_config;
    const CCollectionDB *m_collection = nullptr;
    quint32 m_nextNumber = 1;
    QSet<quint32> m_written;
    QList<Slot> m_slots;
    QImage m_scratch;
    CThumbnails *m_thumbnails = nullptr;
};
