#include "data/collectionfile.h"

#include "data/collectiondb.h"
#include "data/fieldtypes.h"
#include "data/picturefolder.h"
#include "data/readprogress.h"
#include "data/storage.h"
#include "data/thumbnails.h"

#include <QBuffer>
#include <QtEndian>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kMagic[26] = "BooksTomeharbourageFile->"; // 25 characters and the zero

// Smallest number of bytes each record can take in the file, so that no count
// is believed beyond what the rest of the file can hold.
constexpr qint64 kMinString = 4;
constexpr qint64 kMinGroup = 8;       // name, null icon
constexpr qint64 kMinPerson = 48;     // 8 strings, 3 words, photo count
constexpr qint64 kMinFilter = 8;      // name, condition count
constexpr qint64 kMinCondition = 24;  // 4 words, value, child count
constexpr qint64 kMinIconEntry = 24;  // null picture, file name, size, mode, state

// ---- pictures ----
//
// A picture is stored as the data stream writes a QImage: a nonzero 32-bit
// marker, then a PNG file. The PNG is walked chunk by chunk before it is
// decoded, so that its size is known (and checked against what the file may
// make the reader allocate) and its end is known even when its content is
// damaged: the rest of the collection can then be read on after it.

const char kPngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
// The last chunk of every PNG: length 0, "IEND", and its fixed checksum.
const char kPngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', '\xae', 'B', '`', '\x82'};

enum class PngWalk { Ok, PastEnd, Broken };

quint32 be32(const char *p)
{
    return (quint32(uchar(p[0])) << 24) | (quint32(uchar(p[1])) << 16) | (quint32(uchar(p[2])) << 8) | uchar(p[3]);
}

bool chunkName(const char *p)
{
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Walks the chunks of the PNG starting at start: finds where it ends and its
// width and height. PastEnd when its chunks, sound so far, run past the end
// of the device; Broken when they are not chunks at all.
PngWalk walkPng(QIODevice *d, qint64 start, qint64 *end, quint32 *width, quint32 *height)
{
    const qint64 size = d->size();
    char head[8];
    if (!d->seek(start) || d->read(head, 8) != 8)
        return PngWalk::PastEnd;
    if (memcmp(head, kPngSignature, 8) != 0)
        return PngWalk::Broken;
    qint64 pos = start + 8;
    for (bool first = true;; first = false) {
        if (!d->seek(pos) || d->read(head, 8) != 8)
            return PngWalk::PastEnd;
        const quint32 length = be32(head);
        if (length > 0x7FFFFFFFu || !chunkName(head + 4))
            return PngWalk::Broken;
        if (first) {
            char dims[8];
            if (memcmp(head + 4, "IHDR", 4) != 0 || length != 13)
                return PngWalk::Broken;
            if (d->read(dims, 8) != 8)
                return PngWalk::PastEnd;
            *width = be32(dims);
            *height = be32(dims + 4);
        }
        const qint64 next = pos + 12 + qint64(length);
        if (next > size)
            return PngWalk::PastEnd;
        if (memcmp(head + 4, "IEND", 4) == 0) {
            *end = next;
            return PngWalk::Ok;
        }
        pos = next;
    }
}

// The position just after the first PNG end marker at or after from, or -1.
qint64 findPngEnd(QIODevice *d, qint64 from)
{
    if (auto *buf = qobject_cast<QBuffer *>(d)) {
        const qsizetype at = buf->data().indexOf(QByteArrayView(kPngEnd, 12), from);
        return at < 0 ? -1 : qint64(at) + 12;
    }
    constexpr qint64 kBlock = 1 << 16;
    QByteArray carry;
    qint64 pos = from;
    if (!d->seek(from))
        return -1;
    for (;;) {
        const QByteArray block = d->read(kBlock);
        if (block.isEmpty())
            return -1;
        const QByteArray hay = carry + block;
        const qsizetype at = hay.indexOf(QByteArrayView(kPngEnd, 12));
        if (at >= 0)
            return pos - carry.size() + at + 12;
        pos += block.size();
        carry = hay.right(11);
    }
}

enum class PictureRead { Ok, Damaged, GuessedEnd, Truncated, Lost, TooLarge };

// Reads the PNG of a picture whose marker has been read. Damaged: its end was
// found by its chunks, the device stands after it, and image is null.
// GuessedEnd: the same, but the end was found by looking for the end marker,
// which may belong to a later picture.
PictureRead readPng(QDataStream &in, QImage *image, qint64 *pixelsLeft)
{
    QIODevice *d = in.device();
    if (!d || d->isSequential()) {
        // Not a file or a buffer: read as the stream reads it, unchecked.
        *image = d ? QImageReader(d, "png").read() : QImage();
        return image->isNull() ? PictureRead::Truncated : PictureRead::Ok;
    }
    const qint64 start = d->pos();
    qint64 end = 0;
    quint32 width = 0, height = 0;
    const PngWalk walk = walkPng(d, start, &end, &width, &height);
    if (walk == PngWalk::Ok) {
        const qint64 pixels = qint64(width) * qint64(height);
        if (pixels > *pixelsLeft)
            return PictureRead::TooLarge;
        *pixelsLeft -= pixels;
        d->seek(start);
        const QByteArray png = d->read(end - start);
        d->seek(end);
        *image = QImage::fromData(png, "PNG");
        return image->isNull() ? PictureRead::Damaged : PictureRead::Ok;
    }
    // The chunks do not lead to the end: look for the end marker instead. When
    // there is none, a picture whose chunks ran past the end of the file is
    // cut short with it; a picture that is not made of chunks is lost.
    const qint64 found = findPngEnd(d, start);
    if (found < 0) {
        d->seek(d->size());
        return walk == PngWalk::PastEnd ? PictureRead::Truncated : PictureRead::Lost;
    }
    d->seek(found);
    *image = QImage();
    return PictureRead::GuessedEnd;
}

// Opens a file with O_NONBLOCK, so that opening a pipe never waits for a
// writer, and accepts only a regular file.
int openRegular(QFile &f, const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return CollectionFile::CannotOpen;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return CollectionFile::NotAFile;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return CollectionFile::CannotOpen;
    }
    return CollectionFile::Ok;
}

// Points the collection's image store at the collection (whose location it
// then works in) and makes the icon cache, and the picture folder too when
// createImageFolder.
void pointStorage(CCollectionDB &db, bool createImageFolder)
{
    CStorage *st = db.storage();
    if (!st)
        return;
    st->attach(&db);
    if (createImageFolder)
        QDir().mkpath(db.location.pictureFolder());
    if (const QString cache = st->cacheFolder(); !cache.isEmpty())
        QDir().mkpath(cache);
}

// ---- writing ----

// Writes the defaults and the items: each value as the data stream stores it
// (a text as its byte count, or 0xFFFFFFFF when null, then UTF-16
// big-endian), but encoded into a block in memory that goes to the stream
// whenever it is full: one write to the device per block instead of one per
// value.
class RecordWriter
{
public:
    RecordWriter(QDataStream &out, const QList<FieldDef> &fields) : m_out(out), m_fields(fields)
    {
        m_block.resize(kBlock + 65536);
    }

    // False once the stream reported a failed write.
    bool record(const ItemRec &item)
    {
        static const FieldValue none;
        for (int i = 0; i < m_fields.size(); ++i)
            value(m_fields.at(i).type, i < item.values.size() ? item.values.at(i) : none);
        return m_used < kBlock || flush();
    }

    bool flush()
    {
        if (m_used > 0)
            m_out.writeRawData(m_block.constData(), int(m_used));
        m_used = 0;
        return m_out.status() == QDataStream::Ok;
    }

private:
    static constexpr qsizetype kBlock = 1 << 20;

    // Room for n more bytes at the end of what the block holds.
    char *room(qsizetype n)
    {
        if (m_used + n > m_block.size())
            m_block.resize(qMax(m_block.size() * 2, m_used + n));
        char *at = m_block.data() + m_used;
        m_used += n;
        return at;
    }
    template <typename T> void number(T x) { qToBigEndian(x, room(sizeof x)); }
    void i32(qint32 x) { number(x); }
    void text(const QString &t)
    {
        if (t.isNull()) {
            number(quint32(0xFFFFFFFFu));
            return;
        }
        number(quint32(t.size() * 2));
        qToBigEndian<char16_t>(t.constData(), t.size(), room(t.size() * 2));
    }
    void value(FieldType type, const FieldValue &v)
    {
        if (type == FT::SingleImage) {
            i32(v.toInt() != 0 ? 1 : 0);
            if (v.toInt() != 0)
                i32(v.toInt());
            return;
        }
        switch (valueKind(type)) {
        case ValueKind::Double: {
            const double d = v.toDouble();
            quint64 bits;
            std::memcpy(&bits, &d, sizeof bits);
            number(bits);
            break;
        }
        case ValueKind::Int:
            i32(v.toInt());
            break;
        case ValueKind::Text:
            if (const auto *t = std::get_if<QString>(&v.storage()))
                text(*t);
            else
                text(QString());
            break;
        case ValueKind::IntList: {
            const auto *l = std::get_if<QList<qint32>>(&v.storage());
            i32(qint32(l ? l->size() : 0));
            if (l)
                for (qint32 x : *l)
                    i32(x);
            break;
        }
        case ValueKind::Icon: {
            const IconValue *ic = v.iconPtr();
            i32(ic ? ic->imageNo : 0);
            number(ic ? ic->cacheKey : qint64(0));
            break;
        }
        case ValueKind::TextList: {
            const auto *l = std::get_if<QStringList>(&v.storage());
            i32(qint32(l ? l->size() : 0));
            if (l)
                for (const QString &t : *l)
                    text(t);
            break;
        }
        case ValueKind::None:
            break; // a type without a holder has no bytes
        }
    }

    QDataStream &m_out;
    const QList<FieldDef> &m_fields;
    QByteArray m_block;
    qsizetype m_used = 0;
};

void writeCond(QDataStream &out, const FilterCond &c, bool top)
{
    out << c.joiner << c.op << c.field << qint32(c.caseSensitive ? 0 : 1) << c.value;
    if (!top) {
        out << qint32(0);
        return;
    }
    out << qint32(c.children.size());
    for (const FilterCond &ch : c.children)
        writeCond(out, ch, false);
}

// ---- reading ----

QImage iconImage(const QIcon &icon)
{
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        return QImage();
    return icon.pixmap(sizes.first()).toImage();
}

class Reader
{
public:
    Reader(QDataStream &in, qint32 version) : m_in(in), m_v(version) {}

    int error() const
    {
        if (m_tooLarge)
            return CollectionFile::TooLarge;
        // After a damaged picture whose end had to be guessed, whatever fails
        // later comes from that picture, not from a file cut short.
        if (m_lostPicture || m_guessedEnd)
            return CollectionFile::DamagedPicture;
        if (m_damaged)
            return CollectionFile::Damaged;
        switch (m_in.status()) {
        case QDataStream::Ok:
            return CollectionFile::Ok;
        case QDataStream::ReadPastEnd:
            return CollectionFile::Truncated;
        default:
            return CollectionFile::Damaged;
        }
    }
    bool ok() const { return !m_damaged && !m_tooLarge && !m_lostPicture && m_in.status() == QDataStream::Ok; }

    // Reads a picture; a damaged one whose end is found is left out and named.
    void picture(QImage &image, const QString &name)
    {
        qint32 marker = 0;
        m_in >> marker;
        if (!ok())
            return;
        image = QImage();
        if (marker == 0)
            return;
        switch (readPng(m_in, &image, &m_pixelsLeft)) {
        case PictureRead::Ok:
            break;
        case PictureRead::Damaged:
            damagedPictures.append(name);
            break;
        case PictureRead::GuessedEnd:
            damagedPictures.append(name);
            m_guessedEnd = true;
            break;
        case PictureRead::Truncated:
            m_in.setStatus(QDataStream::ReadPastEnd);
            break;
        case PictureRead::Lost:
            damagedPictures.append(name);
            m_lostPicture = true;
            break;
        case PictureRead::TooLarge:
            m_tooLarge = true;
            break;
        }
    }

    // Reads an icon as the data stream stores a QIcon: the name of its engine,
    // then, for pixmaps, their count and per pixmap the picture, a file name,
    // a size, a mode and a state. Gives the picture the icon shows.
    void icon(QImage &image, const QString &name)
    {
        image = QImage();
        QString engine;
        m_in >> engine;
        if (!ok() || engine.isEmpty())
            return;
        if (engine == QLatin1String("QIconLoaderEngine")) {
            QString themeName; // a theme icon: only its name is stored
            m_in >> themeName;
            return;
        }
        if (engine != QLatin1String("QPixmapIconEngine")) {
            m_damaged = true;
            return;
        }
        const qint32 n = count(kMinIconEntry);
        QIcon icon;
        for (qint32 i = 0; i < n && ok(); ++i) {
            QImage pm;
            QString fileName;
            qint32 w = 0, h = 0;
            quint32 mode = 0, state = 0;
            picture(pm, name);
            m_in >> fileName >> w >> h >> mode >> state;
            // An entry without a picture names a file; a collection file never
            // makes the program read other files, so it is passed over.
            if (!pm.isNull() && mode <= QIcon::Selected && state <= QIcon::Off)
                icon.addPixmap(QPixmap::fromImage(pm), QIcon::Mode(mode), QIcon::State(state));
        }
        if (ok())
            image = iconImage(icon);
    }

    // Checks that items times fields value slots stay within what a file
    // of this size may ask for.
    bool slotsAllowed(qint64 items, qint64 fields)
    {
        const QIODevice *d = m_in.device();
        const qint64 left = d ? d->bytesAvailable() : 0;
        const qint64 allowed = CollectionFile::kSlotAllowance + left / 4 * CollectionFile::kSlotsPerFourBytes;
        if ((items + 1) * qMax<qint64>(1, fields) > allowed) {
            m_tooLarge = true;
            return false;
        }
        return true;
    }

    // Reads a count and checks that count records of at least minBytes each fit
    // into what is left of the file.
    qint32 count(qint64 minBytes, qint32 limit = 0)
    {
        qint32 n = 0;
        m_in >> n;
        if (!ok())
            return 0;
        const QIODevice *d = m_in.device();
        const qint64 left = d ? d->bytesAvailable() : 0;
        const bool tooMany = minBytes > 0 ? qint64(n) * minBytes > left : n > limit;
        if (n < 0 || tooMany) {
            m_damaged = true;
            return 0;
        }
        return n;
    }

    qint64 minValueBytes(FieldType t) const
    {
        // A double; an image number and a cache key; otherwise one 32-bit word
        // (a number, a string's length, a count, a single picture's flag).
        switch (valueKind(t)) {
        case ValueKind::Double: return 8;
        case ValueKind::Icon: return 12;
        case ValueKind::Int: case ValueKind::Text: case ValueKind::IntList: case ValueKind::TextList:
            return 4;
        case ValueKind::None:
            return 0;
        }
        return 0;
    }

    void field(FieldDef &f)
    {
        m_in >> f.type >> f.caption >> f.key >> f.note;
        const qint32 n = count(kMinString);
        for (qint32 i = 0; i < n && ok(); ++i) {
            QString s;
            m_in >> s;
            f.choices.append(s);
        }
        m_in >> f.columnOrder >> f.kind >> f.groupNo >> f.labelPos >> f.editorPos >> f.pos3 >> f.pos4
            >> f.labelSize >> f.editorSize >> f.size3 >> f.size4 >> f.columnWidth >> f.columnMode;
        if (f.columnWidth <= 0)
            f.columnWidth = 32;
        if (m_v >= 514)
            m_in >> f.previewOrder >> f.previewSection;
        if (m_v >= 516)
            m_in >> f.previewStyle;
    }

    qint64 fieldBytes() const { return 72 + (m_v >= 514 ? 8 : 0) + (m_v >= 516 ? 4 : 0); }

    void intList(QList<qint32> &l)
    {
        const qint32 n = count(4);
        l.resize(n);
        for (qint32 i = 0; i < n; ++i)
            m_in >> l[i];
    }

    void person(PersonRec &p)
    {
        m_in >> p.firstName >> p.lastName >> p.pseudonym >> p.links >> p.info >> p.notes2 >> p.born
            >> p.died >> p.gender >> p.extra1 >> p.extra2;
        intList(p.photos);
    }

    void cond(FilterCond &c, bool top)
    {
        qint32 caseWord = 0;
        m_in >> c.joiner >> c.op >> c.field >> caseWord >> c.value;
        c.caseSensitive = caseWord == 0;
        const qint32 n = count(kMinCondition);
        if (!top) {
            if (n != 0) // children have no children
                m_damaged = true;
            return;
        }
        for (qint32 i = 0; i < n && ok(); ++i) {
            FilterCond ch;
            cond(ch, false);
            c.children.append(ch);
        }
    }

    QDataStream &m_in;
    qint32 m_v;
    bool m_damaged = false;
    bool m_tooLarge = false;
    bool m_lostPicture = false;
    bool m_guessedEnd = false;
    qint64 m_pixelsLeft = CollectionFile::kPixelAllowance
                          + (m_in.device() ? m_in.device()->size() : 0) * CollectionFile::kPixelsPerByte;
    QStringList damagedPictures;
};

// The primitives of reading the items, over a data stream or over the bytes
// of a file in memory. Both accept and refuse exactly the same bytes, with
// the same status: a number that runs past the end, or a text whose length
// does, is ReadPastEnd; a text of an odd number of bytes is ReadCorruptData.
// After the first failure the result of any read is of no account.
struct StreamIn {
    QDataStream &s;
    bool ok() const { return s.status() == QDataStream::Ok; }
    qint64 left() const { return s.device() ? s.device()->bytesAvailable() : 0; }
    qint32 i32() { qint32 x = 0; s >> x; return x; }
    qint64 i64() { qint64 x = 0; s >> x; return x; }
    double f64() { double x = 0; s >> x; return x; }
    QString text() { QString t; s >> t; return t; }
    template <class Table> QString sharedText(Table &) { return text(); }
};

// Reads straight from the bytes, big-endian as the stream stores them; every
// text gets exactly the room it needs.
struct BytesIn {
    const uchar *p;
    const uchar *end;
    QDataStream::Status status = QDataStream::Ok;

    bool ok() const { return status == QDataStream::Ok; }
    qint64 left() const { return end - p; }
    void fail(QDataStream::Status st)
    {
        if (status == QDataStream::Ok)
            status = st;
        p = end;
    }
    template <typename T> T number()
    {
        if (end - p < qint64(sizeof(T))) {
            fail(QDataStream::ReadPastEnd);
            return T(0);
        }
        const T x = qFromBigEndian<T>(p);
        p += sizeof(T);
        return x;
    }
    qint32 i32() { return number<qint32>(); }
    qint64 i64() { return number<qint64>(); }
    double f64()
    {
        const quint64 bits = number<quint64>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    QString text()
    {
        const quint32 bytes = number<quint32>();
        if (!ok())
            return QString();
        if (bytes == 0xFFFFFFFFu)
            return QString();
        if (bytes == 0)
            return QString(QLatin1StringView(""));
        if (bytes & 1) {
            fail(QDataStream::ReadCorruptData);
            return QString();
        }
        if (qint64(bytes) > end - p) {
            fail(QDataStream::ReadPastEnd);
            return QString();
        }
        return decode(bytes);
    }

    // The same, but a text whose bytes were seen before in the table is
    // shared with the one read then (as the category values of many items).
    // The table's keys are views of the bytes.
    template <class Table> QString sharedText(Table &seen)
    {
        const uchar *start = p;
        const quint32 bytes = number<quint32>();
        if (!ok())
            return QString();
        if (bytes == 0 || bytes == 0xFFFFFFFFu || (bytes & 1) || qint64(bytes) > end - p) {
            p = start; // read as any other text
            return text();
        }
        const QByteArrayView key(p, bytes);
        if (const auto it = seen.constFind(key); it != seen.cend()) {
            p += bytes;
            return it.value();
        }
        QString t = decode(bytes);
        if (seen.size() < kSharedTextsPerField)
            seen.insert(key, t);
        return t;
    }

private:
    static constexpr qsizetype kSharedTextsPerField = 1 << 16;

    QString decode(quint32 bytes)
    {
        const qsizetype len = qsizetype(bytes / 2);
        QString t(len, Qt::Uninitialized);
        qFromBigEndian<char16_t>(p, len, t.data());
        p += bytes;
        return t;
    }
};

// Reads the defaults and the items, building each value by the type of its
// field. A count that the rest of the bytes cannot hold marks the file
// damaged; reading stops at the first failure (which alone decides the
// result).
template <class In>
class RecordReader
{
public:
    RecordReader(In &in, const QList<FieldDef> &fields) : m_in(in), m_fields(fields), m_seen(fields.size()) {}

    bool damaged = false;
    bool ok() const { return !damaged && m_in.ok(); }

    void record(ItemRec &item)
    {
        item.values.reserve(m_fields.size());
        for (int j = 0; j < m_fields.size(); ++j) {
            item.values.append(value(m_fields.at(j).type, m_seen[j]));
            if (!ok())
                return;
        }
    }

private:
    qint32 count(qint64 minBytes)
    {
        const qint32 n = m_in.i32();
        if (!ok())
            return 0;
        if (n < 0 || qint64(n) * minBytes > m_in.left()) {
            damaged = true;
            return 0;
        }
        return n;
    }

    // Texts of a field seen so far, by their bytes.
    using Seen = QHash<QByteArrayView, QString>;

    FieldValue value(FieldType type, Seen &seen)
    {
        // A single picture is stored as a flag and, when set, its number.
        if (type == FT::SingleImage) {
            const qint32 has = m_in.i32();
            return FieldValue::ofInt(has != 0 ? m_in.i32() : 0);
        }
        switch (valueKind(type)) {
        case ValueKind::Double:
            return FieldValue::ofDouble(m_in.f64());
        case ValueKind::Int:
            return FieldValue::ofInt(m_in.i32());
        case ValueKind::Text:
            // Category values repeat from item to item: each is held once.
            if (type == FT::Category || type == FT::FixedCategory)
                return FieldValue::ofText(m_in.sharedText(seen));
            return FieldValue::ofText(m_in.text());
        case ValueKind::IntList: {
            const qint32 n = count(4);
            QList<qint32> l;
            l.reserve(n);
            for (qint32 i = 0; i < n; ++i)
                l.append(m_in.i32());
            return FieldValue::ofIntList(std::move(l));
        }
        case ValueKind::Icon: {
            IconValue ic;
            ic.imageNo = m_in.i32();
            ic.cacheKey = m_in.i64();
            return FieldValue::ofIcon(std::move(ic));
        }
        case ValueKind::TextList: {
            const qint32 n = count(kMinString);
            QStringList l;
            l.reserve(n);
            for (qint32 i = 0; i < n && ok(); ++i)
                l.append(m_in.sharedText(seen)); // names repeat as well
            return FieldValue::ofTextList(std::move(l));
        }
        case ValueKind::None:
            break; // a type without a holder has no bytes
        }
        return FieldValue();
    }

    In &m_in;
    const QList<FieldDef> &m_fields;
    std::vector<Seen> m_seen;
};

// Reads the defaults and itemCount items into s, numbering them as initItem
// does. From a buffer in memory the bytes are read directly, and the buffer
// is left where the stream would have left it; otherwise through the stream.
template <class In>
bool readRecordsFrom(In &in, CCollectionDB &s, qint32 itemCount)
{
    RecordReader<In> rr(in, s.fields);
    s.defaults.id = s.nextItemId++;
    rr.record(s.defaults);
    s.items.reserve(itemCount);
    for (qint32 i = 0; i < itemCount && rr.ok(); ++i) {
        if ((i & 1023) == 0 && !ReadProgress::step(i, itemCount))
            break;
        auto item = std::make_shared<ItemRec>();
        item->id = s.nextItemId++;
        rr.record(*item);
        s.items.append(std::move(item));
    }
    return !rr.damaged;
}

// Returns false when a count was found damaged; a failed read shows in the
// stream's status.
bool readRecords(QDataStream &in, CCollectionDB &s, qint32 itemCount)
{
    auto *buf = qobject_cast<QBuffer *>(in.device());
    if (!buf || !buf->isReadable() || in.status() != QDataStream::Ok) {
        StreamIn si{in};
        return readRecordsFrom(si, s, itemCount);
    }
    const QByteArray &data = buf->data();
    const qint64 pos = buf->pos();
    const auto *base = reinterpret_cast<const uchar *>(data.constData());
    BytesIn bi{base + qMin<qint64>(pos, data.size()), base + data.size()};
    const bool sound = readRecordsFrom(bi, s, itemCount);
    buf->seek(bi.p - base);
    if (!bi.ok())
        in.setStatus(bi.status);
    return sound;
}

struct UpgradeEntry {
    const char *key;
    qint32 order;
    qint32 section;
};

const UpgradeEntry kUpgrade[] = {
    {"title", 0, 4},     {"images", 1, 1},     {"authors", 2, 3},   {"date", 3, 3},
    {"publ", 4, 3},      {"code1", 5, 3},      {"code2", 6, 3},     {"format", 7, 3},
    {"subj", 8, 3},      {"genre", 9, 3},      {"series", 10, 3},   {"vol", 11, 3},
    {"loc", 12, 3},      {"vloc", 13, 3},      {"id", 15, 0},       {"rating", 16, 0},
    {"edition", 17, 0},  {"pages", 18, 0},     {"lang", 19, 0},     {"country", 20, 0},
    {"psize", 21, 0},    {"rar", 22, 0},       {"length", 23, 0},   {"condition", 24, 0},
    {"price", 25, 0},    {"value", 26, 0},     {"quantity", 27, 0}, {"plot", 31, 2},
    {"notes", 32, 2},    {"links", 33, 2},     {"stat", 34, 2},     {"custom1", 41, 2},
    {"custom2", 42, 2},  {"custom3", 43, 2},   {"custom4", 44, 2},  {"custom5", 45, 2},
    {"custom6", 46, 2},  {"custom7", 47, 2},   {"custom8", 48, 2},  {"custom9", 49, 2},
};

void upgrade(QList<FieldDef> &fields)
{
    for (FieldDef &f : fields)
        for (const UpgradeEntry &e : kUpgrade)
            if (f.key == QLatin1String(e.key)) {
                f.previewOrder = e.order;
                f.previewSection = e.section;
                break;
            }
}

} // namespace

int CollectionFile::readStart(QDataStream &in, qint32 *version)
{
    qint32 magicLength = 0;
    in >> magicLength;
    char magic[26] = {};
    if (in.readRawData(magic, 26) != 26)
        return CollectionFile::WrongMagic;
    if (qstrncmp(magic, kMagic, 26) != 0) // compared as a zero-terminated text
        return CollectionFile::WrongMagic;
    qint32 v = 0;
    in >> v;
    if (in.status() != QDataStream::Ok)
        return CollectionFile::Truncated;
    *version = v;
    if (v > CollectionFile::kVersion)
        return CollectionFile::TooNew;
    return CollectionFile::Ok;
}

namespace {

// Moves everything read into the collection the program keeps.
void adopt(CCollectionDB &db, CCollectionDB &s)
{
    db.clear();
    db.name = std::move(s.name);
    db.collectionId = std::move(s.collectionId);
    db.passwordFlag = s.passwordFlag;
    db.password = std::move(s.password);
    db.headerValue = s.headerValue;
    db.image = std::move(s.image);
    db.fields = std::move(s.fields);
    db.groups = std::move(s.groups);
    db.defaults = std::move(s.defaults);
    db.items = std::move(s.items);
    s.items.clear();
    db.persons = std::move(s.persons);
    db.filters = std::move(s.filters);
    db.rowHeight = s.rowHeight;
    db.viewText = std::move(s.viewText);
    db.currencyFormat = s.currencyFormat;
    db.currencyPosition = s.currencyPosition;
    db.currencySymbol = std::move(s.currencySymbol);
    db.sortState = s.sortState;
    db.currentCategory = s.currentCategory;
    db.nextItemId = s.nextItemId;
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

bool CollectionFile::write(CCollectionDB &db, QDataStream &out, const QString &folderPath,
                           const QString &fileName)
{
    out.setVersion(QDataStream::Qt_4_7);
    db.location = CollectionLocation::ofFile(folderPath + QFileInfo(fileName).fileName());
    pointStorage(db, true);

    out << qint32(26);
    out.writeRawData(kMagic, 26);
    out << kVersion << db.name << db.collectionId << db.passwordFlag << db.password << db.headerValue
        << qint32(db.items.size()) << db.image;

    out << qint32(db.fields.size());
    for (const FieldDef &f : std::as_const(db.fields)) {
        out << f.type << f.caption << f.key << f.note << qint32(f.choices.size());
        for (const QString &c : f.choices)
            out << c;
        out << f.columnOrder << f.kind << f.groupNo << f.labelPos << f.editorPos << f.pos3 << f.pos4
            << f.labelSize << f.editorSize << f.size3 << f.size4 << f.columnWidth << f.columnMode
            << f.previewOrder << f.previewSection << f.previewStyle;
    }

    out << qint32(db.groups.size());
    for (const FieldGroup &g : std::as_const(db.groups))
        out << g.name << (g.icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(g.icon)));

    out << qint32(db.items.size())
        << qint32(db.items.isEmpty() ? 0 : db.items.first()->values.size());
    RecordWriter records(out, db.fields);
    records.record(db.defaults);
    for (const ItemPtr &item : std::as_const(db.items))
        if (!records.record(*item))
            return false;
    if (!records.flush())
        return false;

    out << qint32(db.persons.size());
    for (const PersonRec &p : std::as_const(db.persons)) {
        out << p.firstName << p.lastName << p.pseudonym << p.links << p.info << p.notes2 << p.born
            << p.died << p.gender << p.extra1 << p.extra2 << qint32(p.photos.size());
        for (qint32 n : p.photos)
            out << n;
    }

    out << qint32(db.filters.size());
    for (const FilterDef &fd : std::as_const(db.filters)) {
        out << fd.name << qint32(fd.conds.size());
        for (const FilterCond &c : fd.conds)
            writeCond(out, c, true);
    }

    out << db.rowHeight << db.viewText << db.currencyFormat << db.currencyPosition
        << db.currencySymbol << db.sortState << db.currentCategory;
    return out.status() == QDataStream::Ok;
}

int CollectionFile::read(CCollectionDB &db, QDataStream &in, const QString &folderPath,
                         const QString &filePath, ReadDetails *details, const TextTranslator &translate)
{
    ReadDetails scratch;
    ReadDetails &out = details ? *details : scratch;
    out = ReadDetails();
    in.setVersion(QDataStream::Qt_4_7);
    qint32 v = 0;
    const int start = CollectionFile::readStart(in, &v);
    out.version = v;
    if (start != Ok)
        return start;
    auto tr = [&translate](const char *text) { return translated(translate, QString::fromUtf8(text)); };

    // Everything is read into a separate collection first, so that a damaged
    // file leaves the open one as it was.
    CCollectionDB s(nullptr, db.folders());
    s.currencyFormat = db.currencyFormat;
    s.currencyPosition = db.currencyPosition;
    s.currencySymbol = db.currencySymbol;
    Reader r(in, v);
    // Whatever the result, the pictures found damaged are told.
    struct Report {
        Reader &r;
        ReadDetails &out;
        ~Report() { out.damagedPictures = r.damagedPictures; }
    } report{r, out};

    qint32 ignoredCount = 0;
    in >> s.name >> s.collectionId >> s.passwordFlag >> s.password >> s.headerValue >> ignoredCount;
    r.picture(s.image, tr("collection picture"));
    if (!r.ok())
        return r.error();

    const qint32 fieldCount = r.count(r.fieldBytes());
    s.fields.reserve(fieldCount);
    for (qint32 i = 0; i < fieldCount && r.ok(); ++i) {
        FieldDef f;
        r.field(f);
        s.fields.append(f);
    }
    if (!r.ok())
        return r.error();

    const qint32 groupCount = r.count(kMinGroup);
    for (qint32 i = 0; i < groupCount && r.ok(); ++i) {
        FieldGroup g;
        in >> g.name;
        r.icon(g.icon, tr("icon of the tab \"%1\"").arg(g.name));
        s.groups.append(g);
    }
    if (!r.ok())
        return r.error();

    qint64 recordBytes = 0;
    for (const FieldDef &f : std::as_const(s.fields))
        recordBytes += r.minValueBytes(f.type);
    // Items whose fields store nothing take no bytes at all; their number is
    // then bounded by the value slots the file may ask for.
    const qint32 itemCount = recordBytes > 0 ? r.count(recordBytes) : r.count(0, std::numeric_limits<qint32>::max());
    qint32 valuesPerItem = 0;
    in >> valuesPerItem;
    if (!r.ok() || !r.slotsAllowed(itemCount, s.fields.size()))
        return r.error();
    if (!readRecords(in, s, itemCount))
        r.m_damaged = true;
    if (ReadProgress::stopRequested())
        return Cancelled;
    if (!r.ok())
        return r.error();

    const qint32 personCount = r.count(kMinPerson);
    for (qint32 i = 0; i < personCount && r.ok(); ++i) {
        PersonRec p;
        r.person(p);
        s.persons.append(p);
    }
    if (!r.ok())
        return r.error();

    const qint32 filterCount = r.count(kMinFilter);
    for (qint32 i = 0; i < filterCount && r.ok(); ++i) {
        FilterDef fd;
        in >> fd.name;
        const qint32 n = r.count(kMinCondition);
        for (qint32 k = 0; k < n && r.ok(); ++k) {
            FilterCond c;
            r.cond(c, true);
            fd.conds.append(c);
        }
        s.filters.append(fd);
    }

    in >> s.rowHeight >> s.viewText;
    if (v >= 515)
        in >> s.currencyFormat >> s.currencyPosition >> s.currencySymbol;
    if (v >= 516)
        in >> s.sortState >> s.currentCategory;
    if (!r.ok())
        return r.error();
    if (v <= 515)
        upgrade(s.fields);

    adopt(db, s);
    db.location = CollectionLocation::ofFile(folderPath + QFileInfo(filePath).fileName());
    pointStorage(db, false);

    if (CStorage *st = db.storage())
        st->thumbnails()->collectionRead(db);
    db.rebuildVisibleColumns();
    out.trailing = in.device() ? in.device()->bytesAvailable() : 0;
    return Ok;
}

int CollectionFile::openForReading(QFile &file, const QString &path)
{
    return openRegular(file, path);
}

int CollectionFile::readPicture(QDataStream &in, QImage *image, qint64 *pixelsLeft, bool *damaged)
{
    if (damaged)
        *damaged = false;
    *image = QImage();
    qint32 marker = 0;
    in >> marker;
    if (in.status() != QDataStream::Ok)
        return Truncated;
    if (marker == 0)
        return Ok;
    switch (readPng(in, image, pixelsLeft)) {
    case PictureRead::Ok:
        return Ok;
    case PictureRead::Damaged:
    case PictureRead::GuessedEnd:
        if (damaged)
            *damaged = true;
        return Ok;
    case PictureRead::Truncated:
        return Truncated;
    case PictureRead::Lost:
        return DamagedPicture;
    case PictureRead::TooLarge:
        return TooLarge;
    }
    return Damaged;
}

int CollectionFile::readHeader(const QString &path, QString *name, qint32 *version)
{
    QFile f;
    if (const int opened = openRegular(f, path); opened != Ok)
        return opened;
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_4_7);
    qint32 v = 0;
    const int start = CollectionFile::readStart(in, &v);
    if (version)
        *version = v;
    if (start != Ok)
        return start;
    QString n;
    in >> n;
    if (in.status() != QDataStream::Ok)
        return Truncated;
    if (name)
        *name = n;
    return Ok;
}

// ---- the safe save ----

namespace {

QString systemReason(int err)
{
    return QString::fromLocal8Bit(::strerror(err));
}

FileIdentity identityFromStat(const QString &path, const struct stat &st)
{
    FileIdentity id;
    id.path = path;
    id.exists = true;
    id.size = st.st_size;
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.inode = st.st_ino;
    id.device = st.st_dev;
    return id;
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString freshName(const QString &base)
{
    return base + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// The temporary file of the save in progress, for a signal handler.
char g_pending[4096];
std::atomic<bool> g_pendingSet{false};

// Names the temporary file of a save for a signal handler, from before it is
// created until the save is over.
void announcePending(const QString &name)
{
    const QByteArray encoded = QFile::encodeName(name);
    g_pendingSet = false;
    if (size_t(encoded.size()) >= sizeof(g_pending))
        return;
    std::memcpy(g_pending, encoded.constData(), size_t(encoded.size()) + 1);
    g_pendingSet = true;
}
struct PendingTemporary {
    ~PendingTemporary() { g_pendingSet = false; }
};

// Creates a new file beside base under a name nobody uses: O_EXCL creates it
// exclusively and never follows a link. Returns the descriptor, or -1 with
// err set. With announce, the name is known to a signal handler before the
// file is made.
int createFresh(const QString &base, mode_t mode, QString *name, int *err, bool announce = false)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = freshName(base);
        if (announce)
            announcePending(*name);
        const int fd = ::open(QFile::encodeName(*name).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        *err = errno;
        if (announce)
            g_pendingSet = false;
        if (errno != EEXIST)
            break;
    }
    name->clear();
    return -1;
}

// Removes a file made for a save unless the save put it in place.
struct RemoveUnlessKept {
    QString name;
    ~RemoveUnlessKept()
    {
        if (!name.isEmpty())
            ::unlink(QFile::encodeName(name).constData());
    }
};

// Makes a second name for the file at from, beside to: link() creates it
// exclusively and never follows a link.
QString linkUnderFreshName(const QString &from, const QString &to, int *err)
{
    const QByteArray src = QFile::encodeName(from);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = freshName(to);
        if (::link(src.constData(), QFile::encodeName(name).constData()) == 0)
            return name;
        *err = errno;
        if (errno != EEXIST)
            break;
    }
    return QString();
}

// A copy of the file at from, beside to, under a fresh name (for file systems
// without hard links); synced, with the mode of the original.
QString copyUnderFreshName(const QString &from, const QString &to, int *err)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *err = EIO;
        return QString();
    }
    QString name;
    const int fd = createFresh(to, 0600, &name, err);
    if (fd < 0)
        return QString();
    RemoveUnlessKept guard{name};
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *err = EIO;
        return QString();
    }
    struct stat st{};
    if (::fstat(in.handle(), &st) == 0)
        ::fchmod(fd, st.st_mode & 0777);
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size()) {
            *err = EIO;
            return QString();
        }
    if (in.error() != QFileDevice::NoError || !out.flush()) {
        *err = EIO;
        return QString();
    }
    if (::fsync(fd) != 0) {
        *err = errno;
        return QString();
    }
    guard.name.clear();
    return name;
}

} // namespace

QString CollectionFile::SaveReport::text() const
{
    return detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + QLatin1Char(')');
}

QString CollectionFile::SaveReport::warningText() const
{
    return warningDetail.isEmpty() ? warning : warning + QStringLiteral(" (") + warningDetail + QLatin1Char(')');
}

QString CollectionFile::followLinks(const QString &path)
{
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo fi(p);
        if (!fi.isSymLink())
            return p;
        p = QDir::cleanPath(fi.symLinkTarget());
        if (p.isEmpty())
            return QString();
    }
    return QString();
}

FileIdentity CollectionFile::identityOf(const QString &path)
{
    const QString real = followLinks(path);
    struct stat st{};
    if (real.isEmpty() || ::stat(QFile::encodeName(real).constData(), &st) != 0) {
        FileIdentity none;
        none.path = real.isEmpty() ? path : real;
        return none;
    }
    return identityFromStat(real, st);
}

CollectionFile::Lock::~Lock()
{
    release();
}

void CollectionFile::Lock::release()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor lets the lock go
    m_fd = -1;
}

FileIdentity CollectionFile::Lock::identity() const
{
    struct stat st{};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        FileIdentity none;
        none.path = m_path;
        return none;
    }
    return identityFromStat(m_path, st);
}

CollectionFile::Lock::Outcome CollectionFile::Lock::acquire(const QString &path, int waitMs, QString *why)
{
    release();
    auto failed = [why](const QString &text) {
        if (why)
            *why = text;
        return Failed;
    };
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        m_path = followLinks(path);
        if (m_path.isEmpty())
            return failed(QStringLiteral("too many links"));
        const QByteArray name = QFile::encodeName(m_path);
        // Opened for reading (so nothing that watches the file sees it
        // written), without following a link and without blocking on a pipe.
        int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                return NoFile;
            if (errno == ELOOP && clock.elapsed() <= waitMs)
                continue; // it became a link meanwhile: follow it again
            return failed(systemReason(errno));
        }
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return failed(QStringLiteral("not a regular file"));
        }
        bool triedWritable = false;
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                break;
            const int lockErr = errno;
            if (lockErr == EINTR)
                continue;
            if (lockErr == EBADF && !triedWritable) {
                // Network file systems lock only files open for writing.
                triedWritable = true;
                const int rw = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                struct stat again{};
                if (rw >= 0 && ::fstat(rw, &again) == 0 && sameInode(again, st)) {
                    ::close(fd);
                    fd = rw;
                    continue;
                }
                if (rw >= 0)
                    ::close(rw);
                break;
            }
            if (lockErr != EWOULDBLOCK)
                break; // a file system without locks: the identity checks still hold
            if (clock.elapsed() >= waitMs) {
                ::close(fd);
                if (why)
                    *why = QString();
                return Busy;
            }
            QThread::msleep(20);
        }
        // The saver we waited for may have put a new file under the name:
        // then that one is the collection, and it is locked instead.
        struct stat now{};
        if (::stat(name.constData(), &now) == 0 && sameInode(now, st)) {
            m_fd = fd;
            return Locked;
        }
        ::close(fd);
        if (clock.elapsed() > waitMs + 60000)
            return failed(QStringLiteral("the file keeps being replaced"));
    }
}

const char *CollectionFile::temporaryInProgress()
{
    return g_pendingSet ? g_pending : nullptr;
}

bool CollectionFile::removeLeftovers(const QString &path, const Lock *lock)
{
    const QString real = followLinks(path);
    if (real.isEmpty())
        return false;
    Lock own;
    const bool holding = lock && lock->isHeld() && lock->path() == real;
    if (!holding && own.acquire(real, 0) != Lock::Locked)
        return false;
    const QFileInfo fi(real);
    const QRegularExpression leftover(QLatin1Char('^') + QRegularExpression::escape(fi.fileName())
                                      + QStringLiteral("(\\.000)?\\.[0-9a-f]{8}\\.tmp$"));
    QDir folder(fi.absolutePath());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (leftover.match(name).hasMatch())
            ::unlink(QFile::encodeName(folder.filePath(name)).constData());
    return true;
}

CollectionFile::SaveReport CollectionFile::saveFile(CCollectionDB &db)
{
    return saveFile(db, SaveOptions());
}

CollectionFile::SaveReport CollectionFile::saveFile(CCollectionDB &db, const SaveOptions &options)
{
    SaveReport report;
    auto fail = [&report](SaveResult r, const QString &message, const QString &detail = QString()) {
        report.result = r;
        report.message = message;
        report.detail = detail;
        return report;
    };
    if (!db.location.isSet())
        return fail(SaveResult::Failed, QStringLiteral("The collection has no file name."));
    const QString target = db.location.filePath();
    // A link is kept: the file it points to is the one replaced.
    const QString real = followLinks(target);
    if (real.isEmpty())
        return fail(SaveResult::Failed, QStringLiteral("The file could not be saved; it was left as it was."),
                    target + QStringLiteral(": ") + systemReason(ELOOP));
    const QFileInfo realInfo(real);
    const QString realFolder = realInfo.absolutePath();
    const QString previous = real + QStringLiteral(".000");
    report.savedPath = real;

    // The lock on the collection, held until the new file is in place.
    // A lock the caller holds counts when it is on this very file (another
    // lock on it from this process would wait for itself).
    Lock ownLock;
    bool holding = false;
    if (options.heldLock && options.heldLock->isHeld()) {
        const FileIdentity held = options.heldLock->identity();
        const FileIdentity here = identityOf(real);
        holding = held.exists && here.exists && held.inode == here.inode && held.device == here.device;
    }
    if (!holding) {
        QString why;
        switch (ownLock.acquire(real, options.lockWaitMs, &why)) {
        case Lock::Locked:
        case Lock::NoFile:
            break;
        case Lock::Busy:
            return fail(SaveResult::Busy,
                        QStringLiteral("Another program is saving this collection; it was not saved. Try again in a moment."),
                        real);
        case Lock::Failed:
            return fail(SaveResult::Failed, QStringLiteral("The file could not be saved; it was left as it was."),
                        real + QStringLiteral(": ") + why);
        }
    }

    // What saves of this file that never finished left beside it; no other
    // save runs while this one holds the lock.
    if (holding || ownLock.isHeld())
        removeLeftovers(real, holding ? options.heldLock : &ownLock);

    // The file as it is now, under the lock.
    const QByteArray realName = QFile::encodeName(real);
    struct stat st{};
    const bool exists = ::stat(realName.constData(), &st) == 0;
    const int statErr = exists ? 0 : errno;
    if (!exists && statErr != ENOENT)
        return fail(SaveResult::Failed, QStringLiteral("The file could not be saved; it was left as it was."),
                    real + QStringLiteral(": ") + systemReason(statErr));
    if (exists && !S_ISREG(st.st_mode))
        return fail(SaveResult::Failed, QStringLiteral("The file could not be saved; it was left as it was."),
                    real + QStringLiteral(": not a regular file"));
    FileIdentity before;
    before.path = real;
    if (exists)
        before = identityFromStat(real, st);
    // Write-protected is write-protected, even for a user the system lets write.
    if (exists && (::access(realName.constData(), W_OK) != 0 || (st.st_mode & 0222) == 0))
        return fail(SaveResult::ReadOnly, QStringLiteral("The file is read-only; it was not changed."), real);
    const FileIdentity &known = db.diskIdentity;
    if (!options.overwriteChanged && known.isKnown() && known.path == real && !known.sameFile(before))
        return fail(SaveResult::ChangedOnDisk,
                    QStringLiteral("The file was changed by another program since it was read or saved here; it was not overwritten."),
                    real);

    // The new file under a name of its own, created exclusively, with the
    // owner (where the system allows), group and mode of the file it replaces;
    // a new file gets what the user's umask gives.
    QString tmpPath;
    int err = 0;
    const PendingTemporary pending;
    const int fd = createFresh(real, exists ? 0600 : 0666, &tmpPath, &err, true);
    if (fd < 0)
        return fail(SaveResult::Failed, QStringLiteral("Can't open file!"),
                    realFolder + QStringLiteral(": ") + systemReason(err));
    RemoveUnlessKept tmpGuard{tmpPath};
    QFile tmp;
    if (!tmp.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(SaveResult::Failed, QStringLiteral("Can't open file!"), tmpPath + QStringLiteral(": ") + tmp.errorString());
    }
    if (exists) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0)
            (void)!::fchown(fd, uid_t(-1), st.st_gid);
        ::fchmod(fd, st.st_mode & 0777);
    }

    bool ok;
    {
        QDataStream out(&tmp);
        ok = write(db, out, db.location.folderPath(), db.location.fileName());
    }
    // The stream stops at the first failed write; what the device says then
    // may be no more than "Unknown error" (a write cut short), so the rest is
    // flushed once more to hear the system's reason.
    errno = 0;
    if (!tmp.flush())
        ok = false;
    QString reason;
    if (!ok) {
        const int writeErrno = errno;
        reason = tmp.errorString();
        if (writeErrno != 0 && (reason.isEmpty() || tmp.error() == QFileDevice::NoError
                                || reason == QLatin1String("Unknown error")))
            reason = systemReason(writeErrno);
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        reason = systemReason(errno);
    }
    if (!ok)
        return fail(SaveResult::Failed,
                    QStringLiteral("The collection could not be written; the file was left as it was."),
                    reason);

    // Someone who does not take the lock may have changed the file meanwhile.
    const FileIdentity stillThere = identityOf(real);
    if (!stillThere.sameFile(before))
        return fail(SaveResult::ChangedOnDisk,
                    QStringLiteral("The file was changed by another program since it was read or saved here; it was not overwritten."),
                    real);

    // Keep the previous file as ".000" without ever leaving a name empty: a
    // second name for it, moved over ".000" in one step.
    if (exists) {
        err = 0;
        QString second = linkUnderFreshName(real, previous, &err);
        if (second.isEmpty() && err != EEXIST)
            second = copyUnderFreshName(real, previous, &err);
        if (!second.isEmpty()) {
            if (::rename(QFile::encodeName(second).constData(), QFile::encodeName(previous).constData()) == 0) {
                report.previousPath = previous;
            } else {
                err = errno;
                ::unlink(QFile::encodeName(second).constData());
            }
        }
        if (report.previousPath.isEmpty()) {
            report.warning = QStringLiteral("The previous file could not be kept as a .000 copy.");
            report.warningDetail = previous + QStringLiteral(": ") + systemReason(err);
        }
    }

    // Put the new file in place. A file that was not there is created only if
    // nobody else created it meanwhile.
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    int placed;
    if (exists) {
        placed = ::rename(tmpName.constData(), realName.constData());
    } else {
        placed = ::link(tmpName.constData(), realName.constData());
        if (placed == 0) {
            ::unlink(tmpName.constData());
        } else if (errno == EEXIST) {
            return fail(SaveResult::ChangedOnDisk,
                        QStringLiteral("The file was changed by another program since it was read or saved here; it was not overwritten."),
                        real);
        } else {
            placed = ::rename(tmpName.constData(), realName.constData());
        }
    }
    if (placed != 0) {
        const int placeErr = errno;
        return fail(SaveResult::Failed,
                    QStringLiteral("The new file could not be put in place; the file was left as it was."),
                    real + QStringLiteral(": ") + systemReason(placeErr));
    }
    tmpGuard.name.clear();
    struct stat written{};
    FileIdentity after;
    after.path = real;
    if (::fstat(fd, &written) == 0)
        after = identityFromStat(real, written);
    tmp.close();
    syncFolder(realFolder);
    db.diskIdentity = after;
    report.result = SaveResult::Saved;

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

int CollectionFile::load(CCollectionDB &db, const QString &path, ReadDetails *details,
                         const TextTranslator &translate)
{
    if (details)
        *details = ReadDetails();
    QFile f;
    if (const int opened = openRegular(f, path); opened != Ok)
        return opened;
    const QFileInfo fi(path);
    const QString folderPath = fi.absolutePath() + QLatin1Char('/');
    int result;
    const qint64 size = f.size();
    uchar *mapped = size > 0 ? f.map(0, size) : nullptr;
    if (mapped) {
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
        struct stat st{};
        if (::fstat(f.handle(), &st) == 0)
            db.diskIdentity = identityFromStat(followLinks(path), st);
    }
    return result;
}

QString CollectionFile::resultText(int result, const ReadDetails *details, const TextTranslator &translate)
{
    auto tr = [&translate](const char *text) { return translated(translate, QString::fromUtf8(text)); };
    switch (result) {
    case Ok: return tr("The collection was read.");
    case WrongMagic: return tr("This is not a collection file.");
    case TooNew: return tr("This collection was written by a newer version of the program.");
    case Damaged: return tr("The collection file is damaged.");
    case Truncated: return tr("The collection file is cut short.");
    case CannotOpen: return tr("Can't open file!");
    case NotAFile: return tr("This is not a file but a folder, a pipe or a device; it was not read.");
    case TooLarge:
        return tr("The collection file is damaged: it asks for far more memory than a file of its size can need.");
    case DamagedPicture:
        if (details && !details->damagedPictures.isEmpty())
            return tr("The %1 in the collection file is damaged, and the rest of the file cannot be found after it.")
                .arg(details->damagedPictures.last());
        return tr("A picture in the collection file is damaged, and the rest of the file cannot be found after it.");
    default: return tr("The collection file could not be read.");
    }
}

QString CollectionFile::pictureLeftOutText(const QString &picture, const TextTranslator &translate)
{
    const QString t = QStringLiteral("The %1 in the collection file is damaged; the collection was read without it.");
    return translated(translate, t).arg(picture);
}
