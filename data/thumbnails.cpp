#include "data/thumbnails.h"

#include "data/collectiondb.h"
#include "data/fieldtypes.h"
#include "data/storage.h"

#include <QDataStream>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRunnable>
#include <QSaveFile>
#include <QThread>

namespace {
constexpr int kIconSize = 80;
// Decoded thumbnails held in memory, in KB (an 80 x 53 thumbnail takes 17 KB).
constexpr int kHeldKB = 48 * 1024;
// Icons a worker takes at a time in the background (a thumbnail asked for by
// a painted row waits for at most this many).
constexpr int kChunk = 8;
constexpr int kBackground = 0;
constexpr int kPainted = 10;

// The engine name of a QIcon made from pixmaps, as its data stream names it.
const QString &pixmapEngine()
{
    static const QString name = QStringLiteral("QPixmapIconEngine");
    return name;
}

// A cache file can be used when it is there and not older than its picture.
bool cacheUsable(const QString &cache, const QString &picture)
{
    if (cache.isEmpty())
        return false;
    const QFileInfo c(cache);
    if (!c.isFile())
        return false;
    const QFileInfo p(picture);
    return !p.exists() || p.lastModified() <= c.lastModified();
}
} // namespace

struct CThumbnails::Job {
    qint64 key = 0;
    qint32 imageNo = 0;
    bool wanted = false; // asked for by a painted row: delivered when made
};

CThumbnails::CThumbnails(CStorage *store)
    : QObject(store), m_store(store), m_held(kHeldKB), m_generation(std::make_shared<QAtomicInt>(0)),
      m_pending(std::make_shared<QAtomicInt>(0))
{
    m_pool.setMaxThreadCount(qMax(1, QThread::idealThreadCount()));
    m_pool.setThreadPriority(QThread::LowPriority);
    m_readyTimer.setSingleShot(true);
    m_readyTimer.setInterval(50);
    connect(&m_readyTimer, &QTimer::timeout, this, &CThumbnails::ready);
}

CThumbnails::~CThumbnails()
{
    reset();
    m_pool.waitForDone();
}

void CThumbnails::reset()
{
    m_generation->ref();
    m_pool.clear();
    m_pending = std::make_shared<QAtomicInt>(0);
    m_held.clear();
    m_asked.clear();
    m_unmakeable.clear();
}

int CThumbnails::pending() const
{
    return m_pending->loadRelaxed();
}

QImage CThumbnails::makeFromPicture(const QString &picturePath)
{
    QImageReader reader(picturePath);
    return makeFromPicture(reader);
}

QImage CThumbnails::makeFromPicture(QImageReader &reader)
{
    const QSize full = reader.size();
    if (full.isValid() && !full.isEmpty() && reader.supportsOption(QImageIOHandler::ScaledSize)) {
        // The size the whole picture would be scaled to, read at an eighth,
        // a quarter or half of its size where that still leaves at least
        // twice the thumbnail's pixels to scale down from smoothly.
        const QSize target = full.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        for (int k : {8, 4, 2}) {
            const QSize reduced((full.width() + k - 1) / k, (full.height() + k - 1) / k);
            if (reduced.width() >= 2 * target.width() && reduced.height() >= 2 * target.height()) {
                reader.setScaledSize(reduced);
                break;
            }
        }
        const QImage read = reader.read();
        if (read.isNull())
            return QImage();
        if (read.size() == target)
            return read;
        return read.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const QImage picture = reader.read();
    if (picture.isNull())
        return QImage();
    return picture.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage CThumbnails::readCacheFile(const QString &path)
{
    if (path.isEmpty())
        return QImage();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QImage();
    // A QIcon of one pixmap: engine name, entry count, then per entry the
    // picture, file name, size, mode and state. Only the first picture counts.
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_4_7);
    QString engine;
    qint32 entries = 0;
    in >> engine >> entries;
    if (in.status() != QDataStream::Ok || engine != pixmapEngine() || entries < 1)
        return QImage();
    QImage image;
    in >> image;
    if (in.status() != QDataStream::Ok || image.isNull())
        return QImage();
    return image;
}

bool CThumbnails::writeCacheFile(const QString &path, const QImage &icon)
{
    if (path.isEmpty() || icon.isNull())
        return false;
    // The bytes a QIcon of the picture writes (the picture as a pixmap holds
    // it), made without a pixmap so that worker threads can write them.
    const QImage pixels = icon.convertToFormat(icon.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                      : QImage::Format_RGB32);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&f);
    out.setVersion(QDataStream::Qt_4_7);
    out << pixmapEngine() << qint32(1) << pixels << QString() << pixels.size() << uint(0) << uint(1);
    return out.status() == QDataStream::Ok && f.commit();
}

QImage CThumbnails::fromCacheFile(qint64 key, qint32 imageNo)
{
    const QString cache = m_store->iconFileName(key);
    if (!cacheUsable(cache, m_store->imageFileName(quint32(imageNo))))
        return QImage();
    return readCacheFile(cache);
}

QImage CThumbnails::thumbnail(const IconValue &icon)
{
    if (!icon.icon.isNull())
        return icon.icon;
    if (icon.imageNo == 0)
        return QImage();
    if (const QImage *held = m_held.object(icon.cacheKey))
        return *held;
    if (m_asked.contains(icon.cacheKey) || m_unmakeable.contains(icon.cacheKey))
        return QImage();
    const QImage cached = fromCacheFile(icon.cacheKey, icon.imageNo);
    if (!cached.isNull()) {
        m_held.insert(icon.cacheKey, new QImage(cached), int(cached.sizeInBytes() / 1024) + 1);
        return cached;
    }
    m_asked.insert(icon.cacheKey);
    enqueue({Job{icon.cacheKey, icon.imageNo, true}}, kPainted);
    return QImage();
}

QImage CThumbnails::thumbnailNow(const IconValue &icon)
{
    if (!icon.icon.isNull() || icon.imageNo == 0)
        return icon.icon;
    if (const QImage *held = m_held.object(icon.cacheKey))
        return *held;
    QImage made = fromCacheFile(icon.cacheKey, icon.imageNo);
    if (made.isNull()) {
        made = makeFromPicture(m_store->imageFileName(quint32(icon.imageNo)));
        if (made.isNull())
            return made;
        writeCacheFile(m_store->iconFileName(icon.cacheKey), made);
    }
    m_held.insert(icon.cacheKey, new QImage(made), int(made.sizeInBytes() / 1024) + 1);
    return made;
}

bool CThumbnails::store(const QImage &icon, qint64 key)
{
    if (icon.isNull())
        return false;
    m_held.insert(key, new QImage(icon), int(icon.sizeInBytes() / 1024) + 1);
    m_unmakeable.remove(key);
    return writeCacheFile(m_store->iconFileName(key), icon);
}

void CThumbnails::collectionRead(CCollectionDB &db)
{
    reset();
    QList<int> iconFields;
    for (int j = 0; j < db.fields.size(); ++j)
        if (db.fields.at(j).type == FT::Icon)
            iconFields.append(j);
    if (iconFields.isEmpty())
        return;
    // Only an icon made from a picture has a thumbnail. The default values'
    // one is shown by the item form as it is.
    auto makeNow = [&](ItemRec &item) {
        for (int j : std::as_const(iconFields))
            if (const IconValue *seen = std::as_const(item.values[j]).iconPtr(); seen && seen->imageNo != 0)
                if (IconValue *ic = item.values[j].iconPtr())
                    ic->icon = thumbnailNow(*ic);
    };
    makeNow(db.defaults);
    if (!m_store->keepIconCache) {
        // Without a cache nothing would be kept for later: made now, as before.
        for (const ItemPtr &item : std::as_const(db.items))
            makeNow(*item);
        m_held.clear();
        return;
    }
    QList<Job> jobs;
    QSet<qint64> seen;
    for (const ItemPtr &item : std::as_const(db.items))
        for (int j : std::as_const(iconFields))
            if (const IconValue *ic = std::as_const(item->values[j]).iconPtr();
                ic && ic->imageNo != 0 && ic->icon.isNull() && !seen.contains(ic->cacheKey)) {
                seen.insert(ic->cacheKey);
                jobs.append(Job{ic->cacheKey, ic->imageNo, false});
                if (jobs.size() == kChunk) {
                    enqueue(jobs, kBackground);
                    jobs.clear();
                }
            }
    if (!jobs.isEmpty())
        enqueue(jobs, kBackground);
}

void CThumbnails::enqueue(const QList<Job> &jobs, int priority)
{
    const QString pictures = m_store->imageFolder();
    const QString cache = m_store->cacheFolder();
    const std::shared_ptr<QAtomicInt> generation = m_generation;
    const std::shared_ptr<QAtomicInt> pending = m_pending;
    const int mine = generation->loadRelaxed();
    int background = 0;
    for (const Job &j : jobs)
        if (!j.wanted)
            ++background;
    pending->fetchAndAddRelaxed(background);
    m_pool.start(QRunnable::create([this, jobs, pictures, cache, generation, pending, mine]() {
                     for (const Job &j : jobs) {
                         if (generation->loadRelaxed() != mine)
                             return; // another collection was read: its counter is a new one
                         const QString picture = CStorage::pictureFileName(pictures, quint32(j.imageNo));
                         const QString cached = CStorage::iconCacheFileName(cache, j.key);
                         QImage icon;
                         const bool usable = cacheUsable(cached, picture);
                         if (usable && j.wanted)
                             icon = readCacheFile(cached);
                         if ((!usable && !cached.isEmpty()) || (j.wanted && icon.isNull())) {
                             icon = makeFromPicture(picture);
                             if (!icon.isNull())
                                 writeCacheFile(cached, icon);
                         }
                         if (j.wanted)
                             QMetaObject::invokeMethod(
                                 this, [this, mine, key = j.key, icon]() { delivered(mine, key, icon, true); },
                                 Qt::QueuedConnection);
                         else
                             pending->fetchAndSubRelaxed(1);
                     }
                 }),
                 priority);
}

void CThumbnails::delivered(int generation, qint64 key, const QImage &icon, bool wanted)
{
    if (generation != m_generation->loadRelaxed() || !wanted)
        return;
    m_asked.remove(key);
    if (icon.isNull())
        m_unmakeable.insert(key);
    else
        m_held.insert(key, new QImage(icon), int(icon.sizeInBytes() / 1024) + 1);
    if (!m_readyTimer.isActive())
        m_readyTimer.start();
}
