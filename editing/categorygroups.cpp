/*
 * Groups a collection's items by a category-like field for the category tree, and edits the
 * choices of Category Set fields. buildCategoryGroups puts the uncategorized group first at index
 * 0, then one group per value, person or choice; ChoicePlacer does the choice-based placement and
 * numbers choice c as group c + 1. Category Set values hold indexes into the field's choices, so
 * deleteCategoryChoices renumbers every item and the defaults after removing choices. Adding a
 * choice appends it, which leaves the stored indexes valid.
 */
#include "editing/categorygroups.h"

#include "filters/filtereval.h"

#include <QMap>
#include <QSet>
#include <QVarLengthArray>
#include <algorithm>

bool isCategoryType(FieldType type)
{
    return type == FT::Category || type == FT::FixedCategory || type == FT::CategorySet;
}

QList<int> categoryFields(const CCollectionDB &db)
{
    QList<int> out;
    for (int i = 0; i < db.fields.size(); ++i)
        if (isCategoryType(db.fields.at(i).type))
            out.append(i);
    return out;
}

QList<int> groupingFields(const CCollectionDB &db)
{
    // The Text List fields come last: a collection stores its grouping as a
    // position in this list, and the category fields keep theirs.
    QList<int> out = categoryFields(db);
    for (int i = 0; i < db.fields.size(); ++i)
        if (db.fields.at(i).type == FT::TextList)
            out.append(i);
    return out;
}

// Brings a name to "last, first" so that spellings of one person meet in one group: "John Doe" and
// "Doe, John" both give "Doe, John", "Mary Ann Smith" gives "Smith, Mary Ann", and a single word
// such as "Plato" stays as it is.
QString personGroupName(const QString &name)
{
    // As CCollectionDB::personFromText reads a name.
    const qsizetype comma = name.indexOf(QLatin1Char(','));
    QString first;
    QString last;
    if (comma >= 0) {
        last = name.left(comma).simplified();
        first = name.mid(comma + 1).simplified();
    } else {
        const QString s = name.simplified();
        const qsizetype blank = s.lastIndexOf(QLatin1Char(' '));
        last = blank < 0 ? s : s.mid(blank + 1);
        first = blank < 0 ? QString() : s.left(blank);
    }
    // When one part is missing, the other stands alone without the comma: "Doe," gives "Doe", and
    // blank text gives an empty name.
    if (first.isEmpty() || last.isEmpty())
        return (last + first).simplified();
    return last + QStringLiteral(", ") + first;
}

QStringList personGroups(const FieldValue &value)
{
    QStringList out;
    // Each group name appears once, in the order it first appears; names that reduce to empty are
    // left out.
    if (const auto *list = std::get_if<QStringList>(&value.storage()))
        for (const QString &name : *list) {
            const QString g = personGroupName(name);
            if (!g.isEmpty() && !out.contains(g))
                out.append(g);
        }
    return out;
}

QList<int> categorySetFields(const CCollectionDB &db)
{
    QList<int> out;
    for (int i = 0; i < db.fields.size(); ++i)
        if (db.fields.at(i).type == FT::CategorySet)
            out.append(i);
    return out;
}

QList<CategoryGroup> buildCategoryGroups(const CCollectionDB &db, int field)
{
    QList<CategoryGroup> groups;
    // Only category fields and Text Lists can be grouped; any other field gives an empty list,
    // without even the uncategorized group.
    if (field < 0 || field >= db.fields.size()
        || !(isCategoryType(db.fields.at(field).type) || db.fields.at(field).type == FT::TextList))
        return groups;
    const FieldDef &f = db.fields.at(field);
    CategoryGroup none;
    none.uncategorized = true;
    groups.append(none);

    if (f.type == FT::TextList) {
        // Names repeat across the books: each is read once.
        QHash<QString, QString> groupOf;
        QHash<QString, QList<int>> byPerson;
        for (int i = 0; i < db.items.size(); ++i) {
            const ItemRec *item = db.items.at(i).get();
            // Items that passesFilter rejects are left out of every group, the uncategorized one
            // included.
            if (!passesFilter(db, item))
                continue;
            const auto *list = field < item->values.size() ? std::get_if<QStringList>(&item->values.at(field).storage())
                                                           : nullptr;
            // An item without a list, or whose names all reduce to empty, goes to the
            // uncategorized group.
            bool placed = false;
            if (list) {
                for (const QString &name : *list) {
                    auto known = groupOf.constFind(name);
                    if (known == groupOf.cend())
                        known = groupOf.insert(name, personGroupName(name));
                    if (known->isEmpty())
                        continue;
                    QList<int> &members = byPerson[*known];
                    // A book names a person once however often its list does.
                    if (!members.isEmpty() && members.last() == i)
                        continue;
                    members.append(i);
                    placed = true;
                }
            }
            if (!placed)
                groups[0].items.append(i);
        }
        QStringList names = byPerson.keys();
        // QString ordering compares UTF-16 code units, so the people are sorted case-sensitively.
        std::sort(names.begin(), names.end());
        for (const QString &name : std::as_const(names))
            groups.append({name, false, byPerson.value(name)});
        return groups;
    }

    if (f.type == FT::Category) {
        QMap<QString, QList<int>> byValue; // ordered as text
        for (int i = 0; i < db.items.size(); ++i) {
            const ItemRec *item = db.items.at(i).get();
            if (!passesFilter(db, item))
                continue;
            const QString v = field < item->values.size() ? item->values.at(field).text() : QString();
            // An empty or missing text counts as uncategorized.
            if (v.isEmpty())
                groups[0].items.append(i);
            else
                byValue[v].append(i);
        }
        for (auto it = byValue.cbegin(); it != byValue.cend(); ++it)
            groups.append({it.key(), false, it.value()});
        return groups;
    }

    // Fixed Category and Category Set get one group per choice in choice order, even for choices
    // that no item uses, so group c + 1 is choice c.
    for (const QString &c : f.choices)
        groups.append({c, false, {}});
    ChoicePlacer placer(f);
    QList<int> placed;
    for (int i = 0; i < db.items.size(); ++i) {
        const ItemRec *item = db.items.at(i).get();
        if (!passesFilter(db, item) || field >= item->values.size())
            continue;
        // place() always leaves at least one group in placed: 0 when the value names no known
        // choice.
        placer.place(item->values.at(field), placed);
        for (int g : std::as_const(placed))
            groups[g].items.append(i);
    }
    return groups;
}

ChoicePlacer::ChoicePlacer(const FieldDef &field)
    : m_type(field.type), m_choices(int(field.choices.size())), m_seen(int(field.choices.size()))
{
    // Inserted from the last choice to the first, so when two choices share a text the earlier
    // index overwrites the later and wins.
    if (m_type == FT::FixedCategory)
        for (int c = m_choices - 1; c >= 0; --c)
            m_choiceIndex.insert(field.choices.at(c), c);
}

void ChoicePlacer::place(const FieldValue &value, QList<int> &groups)
{
    groups.clear();
    // A Fixed Category stores its choice as text and is looked up by it; other types are read as
    // lists of choice indexes.
    if (m_type == FT::FixedCategory) {
        const auto it = m_choiceIndex.constFind(value.text());
        if (it != m_choiceIndex.cend())
            groups.append(it.value() + 1);
    } else if (const auto *list = std::get_if<QList<qint32>>(&value.storage())) {
        // m_seen is cleared for each value so that an index listed twice yields its group once;
        // indexes outside the choices are ignored.
        std::fill(m_seen.begin(), m_seen.end(), false);
        for (qint32 c : *list) {
            if (c < 0 || c >= m_choices || m_seen[c])
                continue;
            m_seen[c] = true;
            groups.append(c + 1);
        }
    }
    if (groups.isEmpty())
        groups.append(0);
}

int choiceUsageCount(const CCollectionDB &db, int field, int choice)
{
    if (field < 0 || field >= db.fields.size())
        return 0;
    int n = 0;
    for (const ItemPtr &item : db.items) {
        if (field >= item->values.size())
            continue;
        // Only values stored as index lists are counted, so other storage gives 0; an item counts
        // once however often its list names the choice.
        if (const auto *list = std::get_if<QList<qint32>>(&item->values.at(field).storage()))
            if (list->contains(choice))
                ++n;
    }
    return n;
}

bool isValidNewChoice(const FieldDef &field, const QString &name)
{
    // The check against existing choices is exact and case-sensitive, so "Paper" may be added next
    // to "paper".
    return !name.isEmpty() && name.size() <= kMaxChoiceLength && !field.choices.contains(name);
}

bool addCategoryChoice(CCollectionDB &db, int field, const QString &name)
{
    if (field < 0 || field >= db.fields.size() || db.fields.at(field).type != FT::CategorySet
        || !isValidNewChoice(db.fields.at(field), name))
        return false;
    // Appending keeps every existing index valid, so stored values need no renumbering.
    db.fields[field].choices.append(name);
    db.rebuildVisibleColumns();
    return true;
}

namespace {

// removed must be sorted and free of repeats. Indexes in it are dropped, and every other index
// moves down by the number of removed indexes below it: removing {1, 3} maps 0 to 0, 2 to 1 and 4
// to 2.
void renumber(FieldValue &value, const QList<int> &removed)
{
    QList<qint32> *list = value.intListPtr();
    // Values that are not stored as index lists are left unchanged.
    if (!list)
        return;
    QList<qint32> out;
    out.reserve(list->size());
    for (qint32 c : std::as_const(*list)) {
        if (std::binary_search(removed.cbegin(), removed.cend(), c))
            continue;
        const qint32 below = qint32(std::lower_bound(removed.cbegin(), removed.cend(), c) - removed.cbegin());
        out.append(c - below);
    }
    *list = out;
}

} // namespace

bool deleteCategoryChoices(CCollectionDB &db, int field, const QList<int> &choices)
{
    if (field < 0 || field >= db.fields.size() || db.fields.at(field).type != FT::CategorySet)
        return false;
    QStringList &list = db.fields[field].choices;
    QList<int> removed;
    // Indexes out of range and repeats are dropped, so that after sorting the list meets
    // renumber's precondition.
    for (int c : choices)
        if (c >= 0 && c < list.size() && !removed.contains(c))
            removed.append(c);
    // Returns false and changes nothing when no given index names a choice.
    if (removed.isEmpty())
        return false;
    std::sort(removed.begin(), removed.end());
    // Removes from the highest index down, so the lower indexes still name the same choices while
    // the loop runs.
    for (int k = removed.size() - 1; k >= 0; --k)
        list.removeAt(removed.at(k));
    for (const ItemPtr &item : std::as_const(db.items))
        if (field < item->values.size())
            renumber(item->values[field], removed);
    // The defaults are renumbered too, so new items do not start with indexes that now name other
    // choices.
    if (field < db.defaults.values.size())
        renumber(db.defaults.values[field], removed);
    db.rebuildVisibleColumns();
    return true;
}
