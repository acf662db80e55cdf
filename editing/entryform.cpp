/*
 * Turns a collection's structure into the rows of the item form and moves values between an item
 * and its editors. build must run first: it keeps the collection and lists, in field order, each
 * field that has an editor kind and a usable group number, with its page and its label and editor
 * rectangles. load then fills one EditorValue per row from an item. On "Ok", changedRows and
 * unreadableRows pick the rows to write, and storeRows writes them back, keeping an Icon second
 * field in step with the picture lists. The store methods take the collection as an argument; the
 * other methods read the one kept by build.
 */
#include "editing/entryform.h"

#include "data/fieldtypes.h"
#include "data/numbertext.h"
#include "data/storage.h"
#include "editing/categoryvalues.h"

#include <QSet>

#include <algorithm>

namespace {

// Both arguments are packed values: packedX and packedY of the position give the corner, and of
// the size give the width and height.
QRect packedRect(qint32 position, qint32 size)
{
    return QRect(packedX(position), packedY(position), packedX(size), packedY(size));
}

// A date word holds the year above bit 16, the month in bits 8 to 15 and the day in the low 8
// bits; month 12 and day 31, for instance, make the low 16 bits (12 << 8) + 31 = 3103.
QDate dateOfWord(qint32 word)
{
    const QDate date(word >> 16, (word >> 8) & 0xFF, word & 0xFF);
    // A word that is no date (0 in a new item, say) shows the first day of 2000.
    return date.isValid() ? date : QDate(2000, 1, 1);
}

qint32 wordOfDate(const QDate &date)
{
    // The reverse of dateOfWord; an invalid date stores kDefaultDateWord rather than packing its
    // fields.
    return date.isValid() ? (date.year() << 16) + (date.month() << 8) + date.day() : kDefaultDateWord;
}

} // namespace

void CEntryForm::build(const CCollectionDB *collection)
{
    // Everything from the last build is dropped first, so a structure change leaves no stale rows;
    // with no groups the form stays empty and pageCount is 0.
    m_db = collection;
    m_rows.clear();
    m_mainImageRow = -1;
    m_groupPages = collection ? int(collection->groups.size()) : 0;
    if (!m_groupPages)
        return;
    // pageCount includes the two fixed pages, so a group number may reach one of them; numbers
    // below 1 or above it, and types whose editor kind is None, get no row.
    const int pages = pageCount();
    for (int f = 0; f < collection->fields.size(); ++f) {
        const FieldDef &def = collection->fields.at(f);
        if (def.groupNo < 1 || def.groupNo > pages || fieldTypeInfo(def.type).editor == EditorKind::None)
            continue;
        EntryRow row;
        row.field = f;
        row.page = def.groupNo - 1;
        row.type = def.type;
        row.label = packedRect(def.labelPos, def.labelSize);
        row.editor = packedRect(def.editorPos, def.editorSize);
        // m_mainImageRow is an index into m_rows, not a field number: only the field at index 2
        // qualifies, and only when it is an Image List.
        if (f == 2 && def.type == FT::ImageList)
            m_mainImageRow = int(m_rows.size());
        m_rows.append(row);
    }
}

bool CEntryForm::showsMainImages(int page) const
{
    // Without a main picture list, no page shows it.
    return m_mainImageRow >= 0 && (page == 0 || page == webSearchPage() || page == imagesPage());
}

QStringList CEntryForm::categoryEntries(int field) const
{
    if (!m_db || field < 0 || field >= m_db->fields.size())
        return {};
    // A CCategoryValues source, when set, answers alone; the scan below runs again on every call.
    if (m_categoryValues)
        return m_categoryValues->entries(field);
    // Many items share few values: gather them once each, then sort.
    QSet<QString> seen(m_db->fields.at(field).choices.cbegin(), m_db->fields.at(field).choices.cend());
    for (const ItemPtr &item : m_db->items) {
        // Items holding fewer values than field, and values not stored as text, add nothing.
        if (field >= item->values.size())
            continue;
        if (const QString *text = std::get_if<QString>(&item->values.at(field).storage()))
            seen.insert(*text);
    }
    // The empty text counts as no value; QString's operator< compares UTF-16 code units, so the
    // order is case-sensitive.
    seen.remove(QString());
    QStringList entries(seen.cbegin(), seen.cend());
    std::sort(entries.begin(), entries.end());
    return entries;
}

QStringList CEntryForm::personEntries() const
{
    QStringList entries;
    if (!m_db)
        return entries;
    entries.reserve(m_db->persons.size());
    // One entry per person, in the collection's order; an empty first name still leaves the
    // trailing ", ".
    for (const PersonRec &p : m_db->persons)
        entries.append(p.lastName + QStringLiteral(", ") + p.firstName);
    return entries;
}

QString CEntryForm::searchPhrase(const ItemRec &item) const
{
    if (!m_db)
        return QString();
    const int title = m_db->findField(QStringLiteral("title"));
    // QList::value gives a default FieldValue when the item holds fewer values than the title's
    // index. Title A with the String id 7 gives "A 7"; an empty title gives an empty phrase
    // whatever the id holds.
    QString phrase = title >= 0 ? item.values.value(title).text() : QString();
    if (phrase.isEmpty())
        return phrase;
    const int id = m_db->findField(QStringLiteral("id"));
    if (id >= 0 && m_db->fields.at(id).type == FT::String) {
        const QString idText = item.values.value(id).text();
        if (!idText.isEmpty())
            phrase += QLatin1Char(' ') + idText;
    }
    return phrase;
}

EditorValue CEntryForm::load(int rowIndex, const ItemRec &item) const
{
    EditorValue e;
    // An unknown row, or a form without a collection, gives a default-constructed EditorValue.
    if (!m_db || rowIndex < 0 || rowIndex >= m_rows.size())
        return e;
    const EntryRow &row = m_rows.at(rowIndex);
    const FieldDef &def = m_db->fields.at(row.field);
    const FieldValue v = item.values.value(row.field);
    switch (row.type) {
    case FT::String:
    case FT::Text:
        e.text = v.text();
        break;
    case FT::Number:
        e.text = NumberText::shortest(v.toDouble());
        break;
    case FT::Integer:
        e.text = QString::number(v.toInt());
        break;
    case FT::Date:
        e.date = dateOfWord(v.toInt());
        break;
    case FT::FixedCategory:
        // Choices A and B with the stored text C give current 0, so A shows; with no choices
        // current is -1.
        e.choices = def.choices;
        // A value that is not among the choices shows the first one.
        e.current = e.choices.isEmpty() ? -1 : std::max(0, int(e.choices.indexOf(v.text())));
        break;
    case FT::Category:
        e.choices = categoryEntries(row.field);
        e.text = v.text();
        break;
    case FT::Rating:
        e.stars = v.toInt();
        break;
    case FT::ImageList:
        // Picture number 0 is left out, here and in the Icon and single-picture cases, so the
        // editor receives only nonzero numbers.
        for (qint32 n : v.intList())
            if (n != 0)
                e.images.append(n);
        break;
    case FT::Icon:
        if (v.icon().imageNo != 0)
            e.images.append(v.icon().imageNo);
        break;
    case FT::SingleImage:
        if (v.toInt() != 0)
            e.images.append(v.toInt());
        break;
    case FT::CategorySet:
        e.choices = def.choices;
        e.chosen = v.intList();
        break;
    case FT::TextList:
        e.choices = personEntries();
        e.texts = v.textList();
        break;
    default:
        break;
    }
    return e;
}

bool CEntryForm::changed(int rowIndex, const EditorValue &shown, const EditorValue &now) const
{
    if (rowIndex < 0 || rowIndex >= m_rows.size())
        return false;
    switch (m_rows.at(rowIndex).type) {
    case FT::Number:
    case FT::Integer:
    case FT::String:
    case FT::Text:
    case FT::Category:
        return shown.text != now.text;
    case FT::Date:
        return shown.date != now.date;
    case FT::FixedCategory:
        // Comparing the index as well as the text also counts a move between two choices that
        // share a text.
        return shown.currentChoice() != now.currentChoice() || shown.current != now.current;
    case FT::Rating:
        return shown.stars != now.stars;
    case FT::ImageList:
    case FT::Icon:
    case FT::SingleImage:
        // An edited picture gets a new cache key.
        return shown.images.imageNumbers != now.images.imageNumbers || shown.images.cacheKeys != now.images.cacheKeys;
    case FT::CategorySet:
        return shown.chosen != now.chosen;
    case FT::TextList:
        return shown.texts != now.texts;
    // Types not listed never count as changed.
    default:
        return false;
    }
}

QList<int> CEntryForm::changedRows(const QList<EditorValue> &shown, const QList<EditorValue> &values) const
{
    QList<int> rows;
    // Rows past the end of values are never reported; rows past the end of shown always are, so
    // with an empty shown list every row up to n counts as changed.
    const int n = std::min(int(m_rows.size()), int(values.size()));
    for (int r = 0; r < n; ++r)
        if (r >= shown.size() || changed(r, shown.at(r), values.at(r)))
            rows.append(r);
    return rows;
}

QList<int> CEntryForm::unreadableRows(const QList<EditorValue> &values, const QList<int> &rows) const
{
    QList<int> unreadable;
    for (int r : rows) {
        if (r < 0 || r >= m_rows.size() || r >= values.size())
            continue;
        const QString &text = values.at(r).text;
        const FieldType type = m_rows.at(r).type;
        // Only Number and Integer rows can be unreadable; a Number is read with the form's decimal
        // sign.
        if ((type == FT::Number && !NumberText::readNumber(text, m_decimalSign))
            || (type == FT::Integer && !NumberText::readInteger(text)))
            unreadable.append(r);
    }
    return unreadable;
}

QList<int> CEntryForm::store(CCollectionDB *collection, const QList<EditorValue> &values, ItemRec &item,
                             qint64 now) const
{
    // Every row index from 0 to the row count minus 1, so each editor's value is written.
    QList<int> rows;
    for (int r = 0; r < m_rows.size(); ++r)
        rows.append(r);
    return storeRows(collection, values, rows, item, now);
}

QList<int> CEntryForm::storeRows(CCollectionDB *collection, const QList<EditorValue> &values, const QList<int> &rows,
                                 ItemRec &item, qint64 now) const
{
    QList<int> written;
    if (!collection)
        return written;
    // The Icon second field is updated from picture lists only when the structure has one and the
    // item holds a value for it.
    const bool iconFollows = collection->fields.size() > 1 && collection->fields.at(1).type == FT::Icon
                             && item.values.size() > 1;
    for (int r : rows) {
        if (r < 0 || r >= m_rows.size() || r >= values.size())
            continue;
        const EntryRow &row = m_rows.at(r);
        // A field the item holds no value for is skipped rather than added, so item.values keeps
        // its size.
        if (row.field >= item.values.size())
            continue;
        const EditorValue &e = values.at(r);
        FieldValue &v = item.values[row.field];
        switch (row.type) {
        case FT::Number: {
            const std::optional<double> d = NumberText::readNumber(e.text, m_decimalSign);
            // continue, not break: an unreadable number leaves the value as it was and stays out
            // of written.
            if (!d)
                continue;
            v.setDouble(*d);
            break;
        }
        case FT::Integer: {
            const std::optional<qint32> i = NumberText::readInteger(e.text);
            if (!i)
                continue;
            v.setInt(*i);
            break;
        }
        case FT::Date:
            v.setInt(wordOfDate(e.date));
            break;
        case FT::String:
            // QString::left only shortens longer texts; a Text of 4500 characters, say, keeps its
            // first 4000.
            v.setText(e.text.left(kLineLimit));
            break;
        case FT::Text:
            v.setText(e.text.left(kTextLimit));
            break;
        case FT::Category:
            v.setText(e.text.left(kCategoryLimit));
            break;
        case FT::FixedCategory:
            v.setText(e.currentChoice());
            break;
        case FT::ImageList:
            v.setIntList(e.images.imageNumbers);
            // Every Image List row, not only the main one, rewrites field 1 from its own pictures;
            // when several such rows are stored, the last one in rows wins.
            if (iconFollows) {
                storeIcon(collection, e, item, 1, now);
                written.append(1);
            }
            break;
        case FT::CategorySet:
            v.setIntList(e.chosen);
            break;
        case FT::Rating:
            v.setInt(e.stars);
            break;
        case FT::SingleImage:
            v.setInt(e.images.imageNumbers.value(0));
            break;
        case FT::Icon:
            // The thumbnail follows its picture, as the second field's does.
            storeIcon(collection, e, item, row.field, now);
            break;
        case FT::TextList: {
            QStringList names;
            for (const QString &entry : e.texts) {
                const QString name = collection->personFromText(entry);
                if (!name.isEmpty())
                    names.append(name);
            }
            v.setTextList(names);
            break;
        }
        default:
            // Types without a storing rule write nothing and are not reported.
            continue;
        }
        written.append(row.field);
    }
    // Field 1 can be added both by an Image List row and by its own Icon row; sorting and
    // std::unique leave each field once, in ascending order.
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    return written;
}

void CEntryForm::storeIcon(CCollectionDB *collection, const EditorValue &value, ItemRec &item, int field,
                           qint64 now) const
{
    IconValue *icon = item.values[field].iconPtr();
    // A value that holds no icon is left alone.
    if (!icon)
        return;
    // With no pictures the icon is emptied, but its cache key stays as it was.
    if (value.images.isEmpty()) {
        icon->imageNo = 0;
        icon->icon = QImage();
        return;
    }
    icon->imageNo = value.images.imageNumbers.first();
    icon->cacheKey = value.images.thumbnailKey(now);
    icon->icon = value.firstThumbnail;
    // The thumbnail is saved only when the collection has a storage and the thumbnail is not null;
    // the item's icon is set either way.
    if (CStorage *store = collection->storage(); store && !icon->icon.isNull())
        store->saveIcon(icon->icon, icon->cacheKey);
}
