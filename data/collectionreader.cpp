// Reading a collection file: CollectionFile::read and the reads of its start
// and of single pictures.

#include "data/collectionfile.h"

#include "data/collectiondb.h"
#include "data/collectionformat.h"
#include "data/fieldtypes.h"
#include "data/pngwalk.h"
#include "data/readprogress.h"
#include "data/storage.h"
#include "data/thumbnails.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QtEndian>

#include <cstring>
#include <limits>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using CollectionFormat::kMagic;
using CollectionFormat::pointStorage;

namespace {

// Smallest number of bytes each record can take in the file, so that no count
// is believed beyond what the rest of the file can hold.
constexpr qint64 kMinString = 4;
constexpr qint64 kMinGroup = 8; // name, null icon
constexpr qint64 kMinPerson = 48; // 8 strings, 3 words, photo count
constexpr qint64 kMinFilter = 8; // name, condition count
constexpr qint64 kMinCondition = 24; // 4 words, value, child count
constexpr qint64 kMinIconEntry = 24; // null picture, file name, size, mode, state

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

    CollectionFile::Result error() const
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
        case ValueKind::Double:
            return 8;
        case ValueKind::Icon:
            return 12;
        case ValueKind::Int:
        case ValueKind::Text:
        case ValueKind::IntList:
        case ValueKind::TextList:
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
        m_in >> f.columnOrder >> f.kind >> f.groupNo >> f.labelPos >> f.editorPos >> f.pos3 >> f.pos4 >> f.labelSize
            >> f.editorSize >> f.size3 >> f.size4 >> f.columnWidth >> f.columnMode;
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
        m_in >> p.firstName >> p.lastName >> p.pseudonym >> p.links >> p.info >> p.notes2 >> p.born >> p.died
            >> p.gender >> p.extra1 >> p.extra2;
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
    qint32 i32()
    {
        qint32 x = 0;
        s >> x;
        return x;
    }
    qint64 i64()
    {
        qint64 x = 0;
        s >> x;
        return x;
    }
    double f64()
    {
        double x = 0;
        s >> x;
        return x;
    }
    QString text()
    {
        QString t;
        s >> t;
        return t;
    }
    template<class Table>
    QString sharedText(Table &)
    {
        return text();
    }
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
    template<typename T>
    T number()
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
    template<class Table>
    QString sharedText(Table &seen)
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
template<class In>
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
template<class In>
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
    {"title", 0, 4},    {"images", 1, 1},    {"authors", 2, 3},  {"date", 3, 3},       {"publ", 4, 3},
    {"code1", 5, 3},    {"code2", 6, 3},     {"format", 7, 3},   {"subj", 8, 3},       {"genre", 9, 3},
    {"series", 10, 3},  {"vol", 11, 3},      {"loc", 12, 3},     {"vloc", 13, 3},      {"id", 15, 0},
    {"rating", 16, 0},  {"edition", 17, 0},  {"pages", 18, 0},   {"lang", 19, 0},      {"country", 20, 0},
    {"psize", 21, 0},   {"rar", 22, 0},      {"length", 23, 0},  {"condition", 24, 0}, {"price", 25, 0},
    {"value", 26, 0},   {"quantity", 27, 0}, {"plot", 31, 2},    {"notes", 32, 2},     {"links", 33, 2},
    {"stat", 34, 2},    {"custom1", 41, 2},  {"custom2", 42, 2}, {"custom3", 43, 2},   {"custom4", 44, 2},
    {"custom5", 45, 2}, {"custom6", 46, 2},  {"custom7", 47, 2}, {"custom8", 48, 2},   {"custom9", 49, 2},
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

} // namespace

CollectionFile::Result CollectionFile::readStart(QDataStream &in, qint32 *version)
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

CollectionFile::Result CollectionFile::read(CCollectionDB &db, QDataStream &in, const QString &folderPath,
                                            const QString &filePath, ReadDetails *details,
                                            const TextTranslator &translate)
{
    ReadDetails scratch;
    ReadDetails &out = details ? *details : scratch;
    out = ReadDetails();
    in.setVersion(QDataStream::Qt_4_7);
    qint32 v = 0;
    const Result start = CollectionFile::readStart(in, &v);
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
