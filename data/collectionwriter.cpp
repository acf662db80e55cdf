// Writing a collection file: CollectionFile::write.

#include "data/collectionfile.h"

#include "data/collectiondb.h"
#include "data/collectionformat.h"
#include "data/fieldtypes.h"

#include <QDataStream>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QtEndian>

#include <cstring>

using CollectionFormat::kMagic;
using CollectionFormat::pointStorage;

namespace {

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
        // The block gets 64 KiB beyond kBlock, so a record that crosses the 1 MiB mark usually
        // fits without growing; room() grows it when a value needs more.
        m_block.resize(kBlock + 65536);
    }

    // False once the stream reported a failed write.
    bool record(const ItemRec &item)
    {
        // A default FieldValue stands in for fields past the end of item.values, so each record
        // has exactly one entry per field definition, however short the item's list is.
        static const FieldValue none;
        for (int i = 0; i < m_fields.size(); ++i)
            value(m_fields.at(i).type, i < item.values.size() ? item.values.at(i) : none);
        // Records pile up in the block and go out only once it holds kBlock bytes or more; until
        // then this returns true without looking at the stream.
        return m_used < kBlock || flush();
    }

    bool flush()
    {
        // Raw bytes with no length prefix, so the reader sees the values exactly as if streamed
        // one by one. m_used is reset even after a failed write; the status check reports the
        // failure.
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
        // Example: a size of 1114112 with m_used 1114000 and n 200 grows the block to 2228224. The
        // pointer is taken only after the resize, because resizing can move the data.
        if (m_used + n > m_block.size())
            m_block.resize(qMax(m_block.size() * 2, m_used + n));
        char *at = m_block.data() + m_used;
        m_used += n;
        return at;
    }
    template<typename T>
    void number(T x)
    {
        // Writes sizeof x bytes, most significant first, straight into the block.
        qToBigEndian(x, room(sizeof x));
    }
    void i32(qint32 x) { number(x); }
    void text(const QString &t)
    {
        // An empty but non-null text takes the other branch and is written as a count of 0 with no
        // characters.
        if (t.isNull()) {
            number(quint32(0xFFFFFFFFu));
            return;
        }
        // The count is in bytes, two per UTF-16 unit: "abc" gives 6, then 6 bytes of characters.
        number(quint32(t.size() * 2));
        qToBigEndian<char16_t>(t.constData(), t.size(), room(t.size() * 2));
    }
    void value(FieldType type, const FieldValue &v)
    {
        // A flag, then the number only when it is nonzero: a value of 7 gives 1 and 7 (8 bytes),
        // while 0 gives only the 0 (4 bytes).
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
            // The double's bit pattern is copied into an integer, so number() can write it
            // big-endian like any other 8-byte value.
            std::memcpy(&bits, &d, sizeof bits);
            number(bits);
            break;
        }
        case ValueKind::Int:
            i32(v.toInt());
            break;
        case ValueKind::Text:
            // A value that does not hold a text is written as the null-text marker.
            if (const auto *t = std::get_if<QString>(&v.storage()))
                text(*t);
            else
                text(QString());
            break;
        case ValueKind::IntList: {
            const auto *l = std::get_if<QList<qint32>>(&v.storage());
            // A missing list is written as a count of 0 with no elements.
            i32(qint32(l ? l->size() : 0));
            if (l)
                for (qint32 x : *l)
                    i32(x);
            break;
        }
        case ValueKind::Icon: {
            const IconValue *ic = v.iconPtr();
            // A missing icon is written as image 0 and key 0, 12 bytes in all.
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
    // The flag is stored inverted: case-sensitive gives 0 and insensitive gives 1.
    out << c.joiner << c.op << c.field << qint32(c.caseSensitive ? 0 : 1) << c.value;
    // Nested conditions always write a child count of 0, so only one level below the top is kept,
    // even when a child has children of its own.
    if (!top) {
        out << qint32(0);
        return;
    }
    out << qint32(c.children.size());
    for (const FilterCond &ch : c.children)
        writeCond(out, ch, false);
}

} // namespace

bool CollectionFile::write(CCollectionDB &db, QDataStream &out, const QString &folderPath, const QString &fileName)
{
    out.setVersion(QDataStream::Qt_4_7);
    // Only the file-name part of fileName is appended to folderPath as is, so folderPath must end
    // with its separator. The db is changed here even if the write later fails.
    db.location = CollectionLocation::ofFile(folderPath + QFileInfo(fileName).fileName());
    pointStorage(db, true);

    // The magic bytes go out as a length of 26 followed by the 26 raw bytes.
    out << qint32(26);
    out.writeRawData(kMagic, 26);
    out << kVersion << db.name << db.collectionId << db.passwordFlag << db.password << db.headerValue
        << qint32(db.items.size()) << db.image;

    out << qint32(db.fields.size());
    for (const FieldDef &f : std::as_const(db.fields)) {
        out << f.type << f.caption << f.key << f.note << qint32(f.choices.size());
        for (const QString &c : f.choices)
            out << c;
        out << f.columnOrder << f.kind << f.groupNo << f.labelPos << f.editorPos << f.pos3 << f.pos4 << f.labelSize
            << f.editorSize << f.size3 << f.size4 << f.columnWidth << f.columnMode << f.previewOrder << f.previewSection
            << f.previewStyle;
    }

    out << qint32(db.groups.size());
    for (const FieldGroup &g : std::as_const(db.groups))
        out << g.name << (g.icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(g.icon)));

    // The second count comes from the first item's values, although each record writes one value
    // per field definition.
    out << qint32(db.items.size()) << qint32(db.items.isEmpty() ? 0 : db.items.first()->values.size());
    RecordWriter records(out, db.fields);
    records.record(db.defaults);
    for (const ItemPtr &item : std::as_const(db.items))
        if (!records.record(*item))
            return false;
    // The last partial block must reach the stream before anything else is written with <<, or the
    // persons would come before the final records.
    if (!records.flush())
        return false;

    out << qint32(db.persons.size());
    for (const PersonRec &p : std::as_const(db.persons)) {
        out << p.firstName << p.lastName << p.pseudonym << p.links << p.info << p.notes2 << p.born << p.died << p.gender
            << p.extra1 << p.extra2 << qint32(p.photos.size());
        for (qint32 n : p.photos)
            out << n;
    }

    out << qint32(db.filters.size());
    for (const FilterDef &fd : std::as_const(db.filters)) {
        out << fd.name << qint32(fd.conds.size());
        for (const FilterCond &c : fd.conds)
            writeCond(out, c, true);
    }

    out << db.rowHeight << db.viewText << db.currencyFormat << db.currencyPosition << db.currencySymbol << db.sortState
        << db.currentCategory;
    // A failed write leaves the stream's status non-Ok, so this one check also covers the sections
    // written after the records.
    return out.status() == QDataStream::Ok;
}
