/*
 * Keeps the in-memory collection: its structure, its items, its defaults item, its persons and its
 * filters. The constructor attaches the collection to its storage and then calls clear, which
 * empties the stored lists and resets the storage. Items are found by id through a cached index
 * that is checked on each lookup and rebuilt from the list when it misses. New items get one fresh
 * value per field and the next id from initItem, then take values through copyValues, first from
 * the defaults and then from a model. personFromText matches a typed name against the persons
 * list, or adds the person at its place in sort order.
 */
#include "data/collectiondb.h"

#include <algorithm>
#include "data/fieldtypes.h"

#include "data/storage.h"

#include <QDir>
#include <QRegularExpression>

QString squeezed(const QString &s)
{
    return s.simplified();
}

namespace {

// A person's name as one text: "First Last", or "Last, First" in the comma
// form. A missing part leaves out its separator, so a one-word name ("Homer")
// reads the same in both forms and however often it is given.
QString personName(const QString &first, const QString &last, bool commaForm)
{
    // With one part empty, the blank between them is dropped by squeezed, so ("", "Homer") gives
    // "Homer" in either form.
    if (first.isEmpty() || last.isEmpty())
        return squeezed(first + QLatin1Char(' ') + last);
    return commaForm ? last + QStringLiteral(", ") + first : first + QLatin1Char(' ') + last;
}

} // namespace

CCollectionDB::CCollectionDB(CStorage *storage, const ProgramFolders &folders) : m_storage(storage), m_folders(folders)
{
    // Making a collection object touches no disk.
    if (m_storage)
        m_storage->attach(this);
    // clear does not touch modified, so it is reset here.
    modified = false;
    clear();
}

CStorage *CCollectionDB::storage() const
{
    return m_storage.data();
}

// m_storage is a QPointer, so a storage that is already gone reads as null and is not detached.
CCollectionDB::~CCollectionDB()
{
    if (m_storage)
        m_storage->detach(this);
    deleteItems();
}

void CCollectionDB::deleteItems()
{
    items.clear();
    m_indexOfId.clear();
}

void CCollectionDB::clear()
{
    filters.clear();
    searchFilter = FilterDef();
    deleteItems();
    // With the defaults' values gone, isEmpty() reports true until a structure is loaded again.
    freeItemValues(&defaults);
    fields.clear();
    groups.clear();
    persons.clear();
    visibleColumns.clear();
    nextItemId = 0;
    passwordFlag = 0;
    rowHeight = 0;
    sortState = 0;
    currentCategory = 0;
    password.clear();
    viewText.clear();
    location = CollectionLocation();
    diskIdentity = FileIdentity();
    if (m_storage)
        m_storage->reset();
    activeFilter = 0;
    lastFilter = 0;
}

// Linear search that returns the first match, so with repeated keys the earliest field wins; -1
// when no field has the key.
int CCollectionDB::findField(const QString &key) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).key == key)
            return i;
    return -1;
}

int CCollectionDB::findItem(qint32 id) const
{
    // The index is checked against the list on every use, so code that
    // appends or removes items directly cannot make it lie.
    const auto known = m_indexOfId.constFind(id);
    // A hit needs the stored position to still hold an item with this id; otherwise the whole
    // index is rebuilt, which costs one pass over the items on every miss, including ids that do
    // not exist.
    if (known != m_indexOfId.cend() && *known < items.size() && items.at(*known)->id == id)
        return *known;
    // A miss or a stale entry: the index is made again from the list.
    m_indexOfId.clear();
    m_indexOfId.reserve(items.size());
    int found = -1;
    for (int i = 0; i < items.size(); ++i) {
        const qint32 itemId = items.at(i)->id;
        // For ids [7, 3, 7] the index keeps 7→0 and 3→1: the first position wins, the same one
        // found returns.
        if (!m_indexOfId.contains(itemId))
            m_indexOfId.insert(itemId, i);
        if (itemId == id && found < 0)
            found = i;
    }
    return found;
}

ItemRec *CCollectionDB::itemById(qint32 id) const
{
    const int index = findItem(id);
    return index < 0 ? nullptr : items.at(index).get();
}

// "Empty" means the collection has no structure (no default values), not that it has no items.
bool CCollectionDB::isEmpty() const
{
    return defaults.values.isEmpty();
}

bool CCollectionDB::cannotBeProtected() const
{
    return !location.isSet() || items.isEmpty();
}

// The fresh values are appended after any values the item already has. Each call uses up an id:
// with nextItemId 5 the item gets 5 and the counter becomes 6.
qint32 CCollectionDB::initItem(ItemRec *item)
{
    item->values.reserve(item->values.size() + fields.size());
    for (const FieldDef &f : std::as_const(fields))
        item->values.append(FieldValue::fresh(f.type));
    item->id = nextItemId++;
    return item->id;
}

void CCollectionDB::copyValues(const ItemRec *from, ItemRec *to) const
{
    // Only the shortest of the three lengths is copied: with 10 fields and a source of 8 values,
    // indexes 0 to 7 are set.
    const int n = std::min({int(fields.size()), int(from->values.size()), int(to->values.size())});
    for (int i = 0; i < n; ++i) {
        const FieldValue &src = from->values.at(i);
        FieldValue &dst = to->values[i];
        // The field's type decides which accessor is used, so the target takes the source value
        // read as that field's kind.
        switch (valueKind(fields.at(i).type)) {
        case ValueKind::Double:
            dst.setDouble(src.toDouble());
            break;
        case ValueKind::Int:
            dst.setInt(src.toInt());
            break;
        case ValueKind::Text:
            dst.setText(src.text());
            break;
        case ValueKind::IntList:
            dst.setIntList(src.intList());
            break;
        case ValueKind::Icon:
            dst.setIcon(src.icon());
            break;
        case ValueKind::TextList:
            dst.setTextList(src.textList());
            break;
        case ValueKind::None:
            break;
        }
    }
}

// A new id is used up even if the item is never added. The model's values overwrite the defaults
// wherever the model has a value, so defaults remain only past the model's length.
ItemPtr CCollectionDB::copyOfItem(const ItemRec *model)
{
    auto item = std::make_shared<ItemRec>();
    initItem(item.get());
    copyValues(&defaults, item.get());
    copyValues(model, item.get());
    return item;
}

ItemPtr CCollectionDB::copiedItem(const ItemRec *model, const QString &copySuffix)
{
    ItemPtr item = copyOfItem(model);
    // The suffix is added only when the first value gives a text pointer.
    if (!item->values.isEmpty())
        if (QString *first = item->values.first().textPtr())
            *first += QLatin1Char(' ') + copySuffix;
    return item;
}

QList<ItemPtr> CCollectionDB::seriesOfItem(const ItemRec *model, const QString &title, const QString &prefix,
                                           const QString &suffix, qint64 start, qint64 end)
{
    QList<ItemPtr> series;
    // start 1, end 101 gives 101 items; end equal to start, or end before start, gives none.
    if (!(end > start && end - start <= 100))
        return series;
    const int titleField = findField(QStringLiteral("title"));
    const int idField = findField(QStringLiteral("id"));
    const int imagesField = findField(QStringLiteral("images"));
    for (qint64 k = start; k <= end; ++k) {
        ItemPtr item = copyOfItem(model);
        const QString number = prefix + QString::number(k) + suffix;
        if (titleField >= 0)
            item->values[titleField].setText(title + number);
        if (idField >= 0)
            item->values[idField].setText(number);
        if (imagesField >= 0)
            item->values[imagesField].setIntList({});
        series << item;
    }
    return series;
}

void CCollectionDB::freeItemValues(ItemRec *item) const
{
    item->values.clear();
}

void CCollectionDB::removeItem(int index)
{
    takeItem(index);
}

ItemPtr CCollectionDB::takeItem(int index)
{
    if (index < 0 || index >= items.size())
        return nullptr;
    return items.takeAt(index);
}

void CCollectionDB::insertItem(int index, const ItemPtr &item)
{
    if (!item)
        return;
    // An index of -3 inserts at the front; an index past the end appends.
    items.insert(qBound(0, index, int(items.size())), item);
}

void CCollectionDB::rebuildVisibleColumns()
{
    // Columns are the fields with columnMode 1 plus every icon field, in field order, with their
    // columnOrder carried along. Without default values the list stays empty and there is no icon.
    currentItem = -1;
    visibleColumns.clear();
    icon16 = QImage();
    if (defaults.values.isEmpty())
        return;
    if (!image.isNull())
        icon16 = image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields.at(i);
        if (f.columnMode != 1 && f.type != FT::Icon)
            continue;
        VisibleColumn c;
        c.caption = f.caption;
        c.key = f.key;
        c.note = f.note;
        c.choices = f.choices;
        c.fieldIndex = i;
        c.columnOrder = f.columnOrder;
        c.columnWidth = f.columnWidth;
        c.type = f.type;
        c.columnMode = f.columnMode;
        visibleColumns.append(c);
    }
}

QString CCollectionDB::typeName(FieldType type)
{
    return fieldTypeName(type);
}

CCollectionDB::PersonText CCollectionDB::readPersonText(const QString &text)
{
    PersonText t;
    // "Doe, John" gives first "John", last "Doe", name "John Doe", sortName "Doe,John". For "A, B,
    // C" only parts 0 and 1 are used.
    const QStringList parts = text.split(QLatin1Char(','));
    t.commaForm = parts.size() >= 2;
    if (!t.commaForm) {
        // "John Q Doe" gives last "Doe" and first "John Q". Blank text gives an empty first and
        // last name.
        const QStringList words = squeezed(text).split(QLatin1Char(' '));
        t.last = words.last();
        t.first = squeezed(words.mid(0, words.size() - 1).join(QLatin1Char(' ')));
    } else {
        t.first = squeezed(parts.at(1));
        t.last = squeezed(parts.at(0));
    }
    t.name = squeezed(t.first + QLatin1Char(' ') + t.last);
    t.sortName = squeezed(t.last + QLatin1Char(',') + t.first);
    return t;
}

QString CCollectionDB::personName(const QString &first, const QString &last, bool commaForm)
{
    return ::personName(first, last, commaForm);
}

QString CCollectionDB::personSortName(const PersonRec &p)
{
    return p.lastName + QLatin1Char(',') + p.firstName;
}

std::optional<QString> CCollectionDB::personNamed(const PersonRec &p, const PersonText &t)
{
    // A known person comes back in the record's spelling and in the form the
    // text was written in: "Last, First" for a text with a comma, else
    // "First Last".
    if (::personName(p.firstName, p.lastName, false).compare(t.name, Qt::CaseInsensitive) == 0)
        return ::personName(p.firstName, p.lastName, t.commaForm);
    // A pseudonym match returns the pseudonym as stored, whatever the text's form.
    if (t.name.compare(p.pseudonym, Qt::CaseInsensitive) == 0)
        return p.pseudonym;
    if (personSortName(p).compare(t.sortName, Qt::CaseInsensitive) == 0)
        return ::personName(p.firstName, p.lastName, t.commaForm);
    return std::nullopt;
}

QString CCollectionDB::personFromText(const QString &text)
{
    const PersonText t = readPersonText(text);
    // A blank name (an empty cell, say) names nobody: nothing is added.
    if (t.first.isEmpty() && t.last.isEmpty())
        return QString();
    for (const PersonRec &p : std::as_const(persons))
        if (std::optional<QString> known = personNamed(p, t))
            return *known;

    PersonRec fresh;
    fresh.firstName = t.first;
    fresh.lastName = t.last;
    // A new person goes before the first person whose sort name compares greater, ignoring case.
    // With Adams,Jo and Brown,Al, "Baker, Ann" goes in at 1; an equal name goes after the existing
    // one.
    int at = int(persons.size());
    for (int i = 0; i < persons.size(); ++i) {
        if (personSortName(persons.at(i)).compare(t.sortName, Qt::CaseInsensitive) > 0) {
            at = i;
            break;
        }
    }
    persons.insert(at, fresh);
    return ::personName(t.first, t.last, t.commaForm);
}

bool operator==(const FilterCond &a, const FilterCond &b)
{
    // A member added to the condition stops this line compiling until the
    // comparison below names it too.
    [[maybe_unused]] const auto &[joiner, op, field, value, caseSensitive, children] = a;
    // std::equal with four iterators also compares the lengths, and it recurses through this
    // operator for nested children.
    return a.joiner == b.joiner && a.op == b.op && a.field == b.field && a.value == b.value
           && a.caseSensitive == b.caseSensitive
           && std::equal(a.children.cbegin(), a.children.cend(), b.children.cbegin(), b.children.cend());
}
