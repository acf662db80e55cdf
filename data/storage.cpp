#include "data/storage.h"

#include "data/collectiondb.h"
#include "data/fieldtypes.h"
#include "data/picturefolder.h"
#include "data/programfolders.h"
#include "data/thumbnails.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QSet>
#include <QStandardPaths>

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstring>
#include <dirent.h>
#include <jpeglib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr int kIconSize = 80;
constexpr int kOldest = 16384;
constexpr quint32 kLastNumber = 0xFFFFFFFEu;

// Appends value as digits lower-case hexadecimal digits.
void appendHex(QString &s, quint64 value, int digits)
{
    static const char kDigits[] = "0123456789abcdef";
    for (int i = digits - 1; i >= 0; --i)
        s.append(QLatin1Char(kDigits[(value >> (4 * i)) & 0xF]));
}

// True for exactly prefix + digits lower-case hexadecimal digits + suffix, the
// names the store gives its files; *number receives the digits' value. Other
// files the user keeps in the folders are never taken for the store's own.
// A JPEG that ends before the end of its picture data (a file cut short):
// libjpeg reads one with the missing part grey, with no more than a warning.
// The end marker comes after the last scan's header (it cannot appear inside
// the compressed data); a file that ends in it after a scan is whole.
bool jpegCutShort(const QByteArray &jpeg)
{
    const QByteArrayView scanStart("\xFF\xDA");
    const QByteArrayView end("\xFF\xD9");
    if (jpeg.endsWith(end) && jpeg.indexOf(scanStart) >= 0)
        return false;
    const qsizetype scan = jpeg.lastIndexOf(scanStart);
    return scan < 0 || jpeg.indexOf(end, scan) < 0;
}

// What a JPEG's header says, read by libjpeg (the library Qt's own JPEG
// reader uses): its size, and whether it has EXIF data (which may ask for
// the picture to be turned). With wholeData, libjpeg also reads all of the
// compressed data into DCT coefficients, which is what decoding costs apart
// from making pixels, to tell whether it decodes. What libjpeg only warns
// about (extra bytes before a marker, a premature end) it reads past, as
// every viewer does; jpegCutShort catches the end. Plain C inside: nothing
// between setjmp and longjmp may need destroying.
struct JpegFacts {
    QSize size;
    bool exif = false;
    bool decodes = false;
};

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

extern "C" void jpegFailed(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegFailure *>(info->err)->jump, 1);
}

extern "C" void jpegQuiet(j_common_ptr)
{
}

JpegFacts examineJpeg(const QByteArray &jpeg, bool wholeData)
{
    JpegFacts facts;
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    failure.manager.output_message = jpegQuiet;
    jpeg_create_decompress(&info);
    if (setjmp(failure.jump)) {
        jpeg_destroy_decompress(&info);
        facts.decodes = false;
        return facts;
    }
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(jpeg.constData()),
                 static_cast<unsigned long>(jpeg.size()));
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
        facts.size = QSize(int(info.image_width), int(info.image_height));
        for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
            if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 && std::memcmp(m->data, "Exif\0\0", 6) == 0)
                facts.exif = true;
        if (wholeData)
            facts.decodes = jpeg_read_coefficients(&info) != nullptr && jpeg_finish_decompress(&info);
    }
    jpeg_destroy_decompress(&info);
    return facts;
}

bool numberedName(const QString &name, const QString &prefix, int digits, const QString &suffix, quint64 *number)
{
    if (name.size() != prefix.size() + digits + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
        return false;
    const QStringView hex = QStringView(name).mid(prefix.size(), digits);
    for (const QChar c : hex)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    bool ok = false;
    *number = hex.toULongLong(&ok, 16);
    return ok;
}
} // namespace

CStorage::CStorage(QObject *owner, const StorageConfig &config) : QObject(owner), m_config(config)
{
    if (m_config.workingFolder.isEmpty())
        m_config.workingFolder = workingFolder();
    m_thumbnails = new CThumbnails(this);
    reset();
}

int CStorage::thumbnailsPending() const
{
    return m_thumbnails->pending();
}

void CStorage::reset()
{
    m_nextNumber = 1;
    m_written.clear();
    m_slots = QList<Slot>(qMax(0, m_config.cacheSlots));
    m_thumbnails->reset();
}

QString CStorage::documentsFolder()
{
    return ProgramFolders::standard().documents;
}

void CStorage::detach(const CCollectionDB *collection)
{
    if (m_collection == collection)
        m_collection = nullptr;
}

QString CStorage::imageFolder() const
{
    return m_collection ? m_collection->location.pictureFolder() : QString();
}

QString CStorage::cacheFolder() const
{
    return m_collection ? cacheFolderOf(*m_collection) : QString();
}

QString CStorage::cacheFolderOf(const CCollectionDB &db) const
{
    return keepIconCache ? db.location.iconCacheFolder(db.folders().appData, db.collectionId) : QString();
}

QString CStorage::imageFileName(quint32 n, bool nameOnly) const
{
    return pictureFileName(nameOnly ? QString() : imageFolder(), n);
}

QString CStorage::pictureFileName(const QString &folder, quint32 n)
{
    // The folder comes with room for the name.
    QString s = folder;
    if (s.isEmpty())
        s.reserve(15);
    s.append(QLatin1StringView("img"));
    appendHex(s, n, 8);
    s.append(QLatin1StringView(".jpg"));
    return s;
}

QString CStorage::iconFileName(qint64 key) const
{
    return iconCacheFileName(cacheFolder(), key);
}

QString CStorage::iconCacheFileName(const QString &cacheFolder, qint64 key)
{
    QString s = cacheFolder;
    if (s.isEmpty())
        return s;
    s.append(QLatin1StringView("it"));
    appendHex(s, quint64(key), 16);
    return s;
}

qint32 CStorage::addImageFromFile(const QString &path, QImage *thumbnail)
{
    if (thumbnail)
        *thumbnail = QImage();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    if (file.size() <= kMaxPictureBytes)
        return addImageData(file.readAll(), thumbnail);
    // A file this large is no JPEG that is kept as it is: it is decoded from the file.
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    m_scratch = reader.read();
    const qint32 n = addImage(m_scratch);
    if (n >= 0 && thumbnail)
        *thumbnail = m_scratch.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_scratch = QImage();
    return n;
}

qint32 CStorage::addImageData(const QByteArray &bytes, QImage *thumbnail, PictureCheck check)
{
    PictureWriter writer(*this);
    QImage decoded;
    const qint32 n = writer.add(bytes, check, thumbnail, &decoded);
    adopt(writer);
    if (n >= 0 && !decoded.isNull())
        putInCache(n, decoded);
    return n;
}

qint32 CStorage::addImage(const QImage &image)
{
    PictureWriter writer(*this);
    QImage stored;
    const qint32 n = writer.addImage(image, &stored);
    adopt(writer);
    if (n >= 0)
        putInCache(n, stored);
    return n;
}

void CStorage::adopt(const PictureWriter &writer)
{
    for (const quint32 n : writer.m_written) {
        // The cache held no other picture under this number than the file's.
        for (Slot &slot : m_slots)
            if (slot.number == qint64(n))
                slot = Slot();
        m_written.insert(n);
    }
    m_nextNumber = qMax(m_nextNumber, writer.m_next);
}

CStorage::PictureWriter::PictureWriter(const CStorage &store)
    : m_folder(store.imageFolder()), m_config(store.m_config), m_next(qMax<quint32>(store.m_nextNumber, 1))
{
}

qint32 CStorage::PictureWriter::add(const QByteArray &bytes, PictureCheck check, QImage *thumbnail, QImage *decoded)
{
    const QByteArray file = fileBytes(bytes, check, thumbnail, decoded);
    const qint32 n = file.isEmpty() ? -1 : writeFile(file);
    if (n < 0 && thumbnail)
        *thumbnail = QImage();
    return n;
}

QByteArray CStorage::PictureWriter::fileBytes(const QByteArray &bytes, PictureCheck check, QImage *thumbnail,
                                              QImage *decoded) const
{
    if (thumbnail)
        *thumbnail = QImage();
    if (bytes.isEmpty())
        return QByteArray();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray saveFormat = m_config.saveFormat.toLatin1().toLower();
    // A JPEG is known by its first bytes, as the reader knows it.
    if (bytes.startsWith(QByteArrayView("\xFF\xD8"))) {
        if (jpegCutShort(bytes))
            return QByteArray();
        const JpegFacts facts = examineJpeg(bytes, !thumbnail && check == PictureCheck::Decode);
        const QSize size = facts.size;
        if ((saveFormat == "jpg" || saveFormat == "jpeg") && size.isValid() && !size.isEmpty()
            && size.width() <= m_config.maxWidth && size.height() <= m_config.maxHeight
            && (!facts.exif || reader.transformation() == QImageIOHandler::TransformationNone)) {
            // A picture that does not decode is refused before anything is
            // written: decoded at the reduced size the thumbnail wants when
            // one is wanted, else read to the end of its data.
            if (thumbnail) {
                *thumbnail = CThumbnails::makeFromPicture(reader);
                if (thumbnail->isNull())
                    return QByteArray();
            } else if (check == PictureCheck::Decode && !facts.decodes) {
                return QByteArray();
            }
            return bytes;
        }
    }
    QImage stored;
    const QByteArray file = encoded(reader.read(), &stored);
    if (!file.isEmpty() && thumbnail)
        *thumbnail = stored.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (decoded)
        *decoded = stored;
    return file;
}

qint32 CStorage::PictureWriter::addImage(const QImage &image, QImage *stored)
{
    const QByteArray file = encoded(image, stored);
    return file.isEmpty() ? -1 : writeFile(file);
}

QByteArray CStorage::PictureWriter::encoded(const QImage &source, QImage *stored) const
{
    if (source.isNull())
        return QByteArray();
    QImage image = source;
    if (image.width() > m_config.maxWidth || image.height() > m_config.maxHeight)
        image = image.scaled(m_config.maxWidth, m_config.maxHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, m_config.saveFormat.toLatin1().constData(), m_config.saveQuality))
        return QByteArray();
    if (stored)
        *stored = image;
    return buffer.data();
}

qint32 CStorage::PictureWriter::writeFile(const QByteArray &bytes)
{
    if (m_folder.isEmpty())
        return -1;
    // Under the first number whose file is not there yet: a file of that
    // name is never overwritten, even one made since the store looked.
    for (quint32 n = m_next;; ++n) {
        QFile out(pictureFileName(m_folder, n));
        bool opened = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        // A new collection's folder comes with its first picture (or its
        // first save).
        if (!opened && !QFileInfo::exists(m_folder) && QDir().mkpath(m_folder))
            opened = out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        if (!opened) {
            if (n < kLastNumber && QFileInfo::exists(out.fileName()))
                continue;
            return -1; // every number is taken, or the folder takes no file
        }
        if (out.write(bytes) != bytes.size() || !out.flush()) {
            out.close();
            out.remove();
            return -1;
        }
        out.close();
        m_written.append(n);
        m_next = n + 1;
        return qint32(n);
    }
}

void CStorage::putInCache(qint64 n, const QImage &image)
{
    if (m_slots.isEmpty())
        return;
    int oldest = 0;
    for (int i = 1; i < m_slots.size(); ++i)
        if (m_slots.at(i).age > m_slots.at(oldest).age)
            oldest = i;
    Slot &s = m_slots[oldest];
    s.number = n;
    s.image = image;
    s.age = 0;
}

QImage CStorage::getImage(qint64 n)
{
    if (n < 0)
        return QImage();
    int found = -1;
    for (int i = 0; i < m_slots.size(); ++i) {
        Slot &s = m_slots[i];
        if (s.number == n)
            found = i;
        else if (s.age < kOldest)
            ++s.age;
    }
    if (found >= 0)
        return m_slots.at(found).image;
    m_scratch = n > kLastNumber ? QImage() : QImage(imageFileName(quint32(n)));
    putInCache(n, m_scratch);
    return m_scratch;
}

bool CStorage::saveIcon(const QImage &icon, qint64 key) const
{
    return m_thumbnails->store(icon, key);
}

namespace {
// The pictures and thumbnails that values name.
struct References {
    QSet<quint32> pictures;
    QSet<quint64> keys;
    struct PictureField {
        int index;
        ValueKind kind;
    };
    QList<PictureField> pictureFields;

    explicit References(const CCollectionDB &db)
    {
        // Only the fields whose values name pictures are looked at.
        for (int i = 0; i < db.fields.size(); ++i)
            if (const FieldTypeInfo &info = fieldTypeInfo(db.fields.at(i).type); info.holdsPictures)
                pictureFields.append({i, info.kind});
        for (const ItemPtr &item : db.items)
            refer(item->values);
        // The default values may name pictures too (chosen in the item form);
        // every new item starts with them, so they stay.
        refer(db.defaults.values);
        for (const PersonRec &p : db.persons)
            for (qint32 photo : p.photos)
                pictures.insert(quint32(photo));
    }
    void refer(const QList<FieldValue> &values)
    {
        for (const PictureField &f : std::as_const(pictureFields)) {
            if (f.index >= values.size())
                break;
            const FieldValue &v = values.at(f.index);
            switch (f.kind) {
            case ValueKind::Int:
                pictures.insert(quint32(v.toInt()));
                break;
            case ValueKind::IntList:
                if (const auto *list = std::get_if<QList<qint32>>(&v.storage()))
                    for (qint32 p : *list)
                        pictures.insert(quint32(p));
                break;
            case ValueKind::Icon: {
                const IconValue *icon = v.iconPtr();
                keys.insert(quint64(icon ? icon->cacheKey : 0));
                break;
            }
            default:
                break;
            }
        }
    }
};
} // namespace

QSet<quint32> CStorage::picturesOf(const CCollectionDB &db)
{
    return References(db).pictures;
}

void CStorage::prune(const CCollectionDB &db, const QList<QList<FieldValue>> &alsoHeld, const QList<qint32> &alsoKept,
                     const QSet<quint32> *onlyThese) const
{
    References refs(db);
    for (const QList<FieldValue> &values : alsoHeld)
        refs.refer(values);
    for (qint32 n : alsoKept)
        refs.pictures.insert(quint32(n));
    const QSet<quint32> &pictures = refs.pictures;
    const QSet<quint64> &keys = refs.keys;

    // Nothing is deleted in a folder that another collection file uses or may
    // use (files of earlier versions shared one folder by the part of their
    // name before the first dot). Their pictures and thumbnails then stay.
    const QString imageFolder = db.location.pictureFolder();
    const QString cacheFolder = cacheFolderOf(db);
    if (!imageFolder.isEmpty() && db.location.isSet()
        && !CPictureFolder::otherUsers(db.location.filePath(), imageFolder).isEmpty())
        return;
    if (!imageFolder.isEmpty()) {
        QDir dir(imageFolder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
            quint64 n = 0;
            if (numberedName(name, QStringLiteral("img"), 8, QStringLiteral(".jpg"), &n)
                && !pictures.contains(quint32(n)) && (!onlyThese || onlyThese->contains(quint32(n))))
                dir.remove(name);
        }
    }
    if (!cacheFolder.isEmpty() && !onlyThese) {
        QDir dir(cacheFolder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
            quint64 k = 0;
            if (numberedName(name, QStringLiteral("it"), 16, QString(), &k) && !keys.contains(k))
                dir.remove(name);
        }
    }
}

QString CStorage::workingFolder()
{
    // Computed once per process. It lives in the user's own cache folder, which
    // no other user can write, rather than in the shared temporary folder.
    static const QString folder = [] {
        QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (base.isEmpty())
            base = QDir::homePath() + QStringLiteral("/.cache/Tomeharbourage");
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        return base + QStringLiteral("thtemp-files");
    }();
    return folder;
}

bool CStorage::prepareWorkingFolder()
{
    const QString folder = workingFolder();
    const QFileInfo info(folder);
    const QString parent = info.absolutePath();
    if (!QFileInfo::exists(parent) && !QFileInfo(parent).isSymLink()) {
        QDir().mkpath(parent);
        ::chmod(QFile::encodeName(parent).constData(), 0700);
    }
    // Everything below goes through descriptors opened without following
    // links: a link in place of the folder's parent (or a parent of another
    // user) makes the program leave the folder alone rather than delete files
    // wherever the link points.
    const int parentFd = ::open(QFile::encodeName(parent).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (parentFd < 0) {
        qWarning("The working folder %s is not used: its parent is a link or no folder.", qPrintable(folder));
        return false;
    }
    struct stat st;
    if (::fstat(parentFd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(parentFd);
        qWarning("The working folder %s is not used: its parent belongs to another user.", qPrintable(folder));
        return false;
    }
    const QByteArray leaf = QFile::encodeName(info.fileName());
    // A link in our place is not ours to follow: it is removed itself.
    if (::fstatat(parentFd, leaf.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        ::unlinkat(parentFd, leaf.constData(), 0);
    ::mkdirat(parentFd, leaf.constData(), 0700);
    const int fd = ::openat(parentFd, leaf.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    ::close(parentFd);
    if (fd < 0) {
        qWarning("The working folder %s cannot be opened.", qPrintable(folder));
        return false;
    }
    if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid()) {
        ::close(fd);
        qWarning("The working folder %s is not used: it belongs to another user.", qPrintable(folder));
        return false;
    }
    // Only this user may read or write it, whatever mode it was left with.
    if ((st.st_mode & 07777) != 0700)
        ::fchmod(fd, 0700);
    // Every entry directly inside that is not a folder (links included, never
    // followed) is deleted; subfolders stay with their contents.
    DIR *d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return false;
    }
    while (const dirent *e = ::readdir(d)) {
        if (::strcmp(e->d_name, ".") == 0 || ::strcmp(e->d_name, "..") == 0)
            continue;
        struct stat es;
        if (::fstatat(fd, e->d_name, &es, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(es.st_mode))
            ::unlinkat(fd, e->d_name, 0);
    }
    ::closedir(d);
    return true;
}

void CStorage::removeFiles(const QString &folder)
{
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden
                                                    | QDir::NoDotAndDotDot);
    for (const QFileInfo &e : entries) {
        // A link is removed itself (unlink never follows it); real folders stay.
        if (e.isSymLink() || !e.isDir())
            QFile::remove(e.absoluteFilePath());
    }
}

void CStorage::copyFolder(const QString &source, const QString &target)
{
    QDir src(source);
    if (!src.exists())
        return;
    if (!QFileInfo(target).isDir())
        QDir().mkpath(target);
    for (const QString &name : src.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QString to = target + QLatin1Char('/') + name;
        if (!QFileInfo::exists(to))
            QFile::copy(source + QLatin1Char('/') + name, to);
    }
    for (const QString &sub : src.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks))
        copyFolder(source + QLatin1Char('/') + sub, target + QLatin1Char('/') + sub);
}

QStringList CStorage::prepareWorkspace(const ProgramFolders &folders, bool firstRun)
{
    prepareWorkingFolder();
    if (!firstRun)
        return {};
    QString docs = folders.documents;
    docs.chop(1);
    copyFolder(folders.dataFolder + QStringLiteral("samples"), docs);
    QStringList files;
    const QStringList names = QDir(docs).entryList({QStringLiteral("*.bth")}, QDir::Files, QDir::Name);
    for (const QString &n : names)
        files << docs + QLatin1Char('/') + n;
    return files;
}
