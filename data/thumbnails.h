#pragma once

#include <QAtomicInt>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <memory>

class CCollectionDB;
class CStorage;
class QImageReader;
struct IconValue;

// The thumbnails of a collection's "Icon" values: made from their pictures
// (at most 80 x 80, smoothly scaled) and kept in the store's icon cache, one
// file per cache key ("it" + 16 hex digits, a QIcon in a data stream), as the
// program has always kept them.
//
// Nothing is made or decoded while a file is read. A view asks for the
// thumbnails of the rows it paints: one held in memory is given at once, one
// in its cache file is read then (a small file per painted row), and one
// that is missing is made on a worker thread, after which ready() tells the
// views to paint again. After a read, the cache files that are missing are
// made on worker threads as well, so that the next open finds them. Decoded
// thumbnails are held in memory only as long as they were painted lately
// (at most about 3 000 of them); the others are read again when they show.
//
// A cache file that cannot be read, holds no picture or is older than its
// picture is made anew; the picture itself is only ever read.
class CThumbnails : public QObject
{
    Q_OBJECT
public:
    explicit CThumbnails(CStorage *store);
    ~CThumbnails() override;

    // The thumbnail of an icon for painting: the icon's own when it holds one
    // (given by the item form), else from memory or its cache file, else null
    // while it is made (ready() follows). Null for an icon without a picture.
    QImage thumbnail(const IconValue &icon);
    // The same, made now when it is missing (reports and other output that
    // need every thumbnail at once).
    QImage thumbnailNow(const IconValue &icon);

    // A collection was read: what was held for the one before is forgotten,
    // work for it stops, and the missing cache files of this one's icons are
    // made in the background. Without a cache (the command-line tool), the
    // thumbnails are made at once into the icon values, as before.
    void collectionRead(CCollectionDB &db);
    // Forgets everything held and stops the work in progress.
    void reset();

    // The item form made the thumbnail of key: held and written to its cache file.
    bool store(const QImage &icon, qint64 key);

    // Icons whose thumbnails are still being made in the background.
    int pending() const;

    // The thumbnail of a picture file as the program makes it: at most 80 x
    // 80, smoothly scaled, read at a reduced size where the format allows.
    static QImage makeFromPicture(const QString &picturePath);
    // The same from a reader (a picture in memory); null when it does not decode.
    static QImage makeFromPicture(QImageReader &reader);
    // Reads a cache file; null when it is missing, damaged or holds no picture.
    static QImage readCacheFile(const QString &path);
    // Writes a cache file in the program's format (through a temporary file
    // renamed into place, so a reader never sees half a file).
    static bool writeCacheFile(const QString &path, const QImage &icon);

signals:
    // Thumbnails that were missing are there now (at most every 50 ms).
    void ready();

private:
    struct Job;
    void enqueue(const QList<Job> &jobs, int priority);
    void delivered(int generation, qint64 key, const QImage &icon, bool wanted);
    QImage fromCacheFile(qint64 key, qint32 imageNo);

    CStorage *m_store;
    QThreadPool m_pool;
    QCache<qint64, QImage> m_held; // decoded thumbnails by key, cost in KB
    QSet<qint64> m_asked; // made on a worker for a painted row
    QSet<qint64> m_unmakeable; // no picture to make them from
    std::shared_ptr<QAtomicInt> m_generation;
    std::shared_ptr<QAtomicInt> m_pending;
    QTimer m_readyTimer;
};
