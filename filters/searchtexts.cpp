#include "filters/searchtexts.h"

#include "filters/filtereval.h"
#include "setup/shownvalues.h"

#include "data/fieldtypes.h"
#include "data/valuetext.h"

#include <QHash>

#include <algorithm>
#include <charconv>

namespace {

// Writes c as UTF-8 at p; returns the end.
char *writeUtf8(char *p, char32_t c)
{
    if (c < 0x80) {
        *p++ = char(c);
    } else if (c < 0x800) {
        *p++ = char(0xC0 | (c >> 6));
        *p++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *p++ = char(0xE0 | (c >> 12));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    } else {
        *p++ = char(0xF0 | (c >> 18));
        *p++ = char(0x80 | ((c >> 12) & 0x3F));
        *p++ = char(0x80 | ((c >> 6) & 0x3F));
        *p++ = char(0x80 | (c & 0x3F));
    }
    return p;
}

struct Entry {
    const ItemRec *item = nullptr; // the item it was made of
    QByteArray text;
};

struct Store {
    QList<int> fields; // the fields every text is made over
    QHash<qint32, Entry> texts; // by item id
};

QHash<const CCollectionDB *, Store> &stores()
{
    static QHash<const CCollectionDB *, Store> all;
    return all;
}

Store *storeOf(const CCollectionDB &db)
{
    QHash<const CCollectionDB *, Store> &all = stores();
    const auto it = all.find(&db);
    return it == all.end() ? nullptr : &*it;
}

void appendNumber(QByteArray &out, qint32 n)
{
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr - buf);
}

// The field's text as a filter condition compares it (testCondition, else
// fieldFilterText), written without making the text where that is simple.
// Folding pieces joined by "; " is folding the joined text: only a low
// surrogate right after a high one folds with it.
void appendField(QByteArray &out, const CCollectionDB &db, const ItemRec *item, int field)
{
    if (field < 0 || field >= db.fields.size())
        return;
    if (field < item->values.size()) {
        const FieldValue::Storage &value = item->values.at(field).storage();
        switch (db.fields.at(field).type) {
        case FT::String:
        case FT::Text:
        case FT::Category:
        case FT::FixedCategory:
            if (const auto *text = std::get_if<QString>(&value)) {
                SearchTexts::appendFolded(out, *text);
                return;
            }
            break;
        case FT::Integer:
        case FT::Rating:
            if (const auto *n = std::get_if<qint32>(&value)) {
                appendNumber(out, *n);
                return;
            }
            break;
        case FT::Date:
            if (const auto *n = std::get_if<qint32>(&value)) {
                appendNumber(out, *n >> 16);
                out += '.';
                appendNumber(out, (*n >> 8) & 0xFF);
                out += '.';
                appendNumber(out, *n & 0xFF);
                return;
            }
            break;
        case FT::CategorySet: {
            const QStringList &choices = db.fields.at(field).choices;
            if (const auto *list = std::get_if<QList<qint32>>(&value))
                for (qint32 i : *list)
                    if (i >= 0 && i < choices.size()) {
                        SearchTexts::appendFolded(out, choices.at(i));
                        out += "; ";
                    }
            return;
        }
        case FT::TextList:
            if (const auto *list = std::get_if<QStringList>(&value))
                for (const QString &entry : *list) {
                    SearchTexts::appendFolded(out, entry);
                    out += "; ";
                }
            return;
        default:
            break;
        }
    }
    SearchTexts::appendFolded(out, fieldFilterText(db, item, field));
}

} // namespace

namespace SearchTexts {

void appendFolded(QByteArray &out, QStringView text)
{
    // A unit takes at most 4 bytes (a low surrogate after a high one, as
    // the folded character of the two).
    const qsizetype start = out.size();
    out.resize(start + 4 * text.size());
    char *p = out.data() + start;
    char16_t last = 0;
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit < 0x80) {
            *p++ = unit >= 'A' && unit <= 'Z' ? char(unit + ('a' - 'A')) : char(unit);
        } else {
            char32_t c = unit;
            if (QChar::isLowSurrogate(unit) && QChar::isHighSurrogate(last))
                c = QChar::surrogateToUcs4(last, unit);
            p = writeUtf8(p, QChar::toCaseFolded(c));
        }
        last = unit;
    }
    out.resize(p - out.constData());
}

bool foldTyped(QStringView text, QByteArray &out)
{
    out.clear();
    for (const QChar ch : text)
        if (ch.isSurrogate())
            return false;
    appendFolded(out, text);
    return true;
}

void keep(const CCollectionDB &db)
{
    QHash<const CCollectionDB *, Store> &all = stores();
    if (!all.contains(&db))
        all.insert(&db, Store());
}

void stopKeeping(const CCollectionDB &db)
{
    stores().remove(&db);
}

bool kept(const CCollectionDB &db)
{
    return storeOf(db) != nullptr;
}

void drop(const CCollectionDB &db, qint32 id)
{
    if (Store *store = storeOf(db))
        store->texts.remove(id);
}

void dropAll(const CCollectionDB &db)
{
    if (Store *store = storeOf(db))
        store->texts = QHash<qint32, Entry>();
}

const QByteArray *textOf(const CCollectionDB &db, const ItemRec *item, const QList<int> &fields)
{
    Store *store = storeOf(db);
    if (!store || !item)
        return nullptr;
    if (store->fields != fields) {
        store->texts = QHash<qint32, Entry>();
        store->fields = fields;
    }
    Entry &entry = store->texts[item->id];
    // An entry of another item of the same id is never used.
    if (entry.item != item || entry.text.isNull()) {
        entry.item = item;
        // Made in a buffer that is used again; the text gets exactly its size.
        static QByteArray made;
        made.resize(0); // keeps what it holds
        for (int f : fields) {
            made += kFieldMark;
            appendField(made, db, item, f);
            // A built-in value is also found by the text the views show for it.
            if (const QString shown = shownFilterText(db, item, f); !shown.isEmpty()) {
                made += kFieldMark;
                SearchTexts::appendFolded(made, shown);
            }
        }
        entry.text = QByteArray(made.constData(), made.size());
    }
    return &entry.text;
}

int prepare(const CCollectionDB &db, int from, int count)
{
    if (!kept(db) || from < 0)
        return -1;
    const QList<int> fields = filterableFields(db);
    const qsizetype end = std::min(db.items.size(), qsizetype(from) + std::max(count, 1));
    for (qsizetype i = from; i < end; ++i)
        textOf(db, db.items.at(i).get(), fields);
    return end < db.items.size() ? int(end) : -1;
}

qsizetype count(const CCollectionDB &db)
{
    const Store *store = storeOf(db);
    return store ? store->texts.size() : 0;
}

qsizetype heldBytes(const CCollectionDB &db)
{
    const Store *store = storeOf(db);
    if (!store)
        return 0;
    // The text, its header and the hash entry holding it.
    qsizetype bytes = 0;
    for (const Entry &e : store->texts)
        bytes += e.text.capacity() + qsizetype(sizeof(QArrayData)) + qsizetype(sizeof(qint32) + sizeof(Entry));
    return bytes;
}

} // namespace SearchTexts
