/*
 * Keeps a count of how many items hold each non-empty text in each Category field, so entries()
 * can merge those texts with the field's choices without reading every item. A reset or a
 * structure change only marks the counts stale and drops them, and the next entries() call
 * rebuilds them from all items. While the counts are fresh, the add, remove and change signals
 * adjust them one item at a time. m_counted holds the values each item was counted with, because a
 * removed or changed item no longer holds them when the signal arrives.
 */
#include "editing/categoryvalues.h"

#include "data/collectiondb.h"
#include "data/document.h"

#include <algorithm>

CCategoryValues::CCategoryValues(CDocument *document) : QObject(document), m_doc(document)
{
    // Nothing is recounted here: the next entries() call rebuilds.
    auto stale = [this] {
        m_stale = true;
        m_counts.clear();
        m_counted.clear();
    };
    connect(document, &CDocument::reset, this, stale);
    connect(document, &CDocument::structureChanged, this, stale);
    connect(document, &CDocument::itemAdded, this, &CCategoryValues::onAdded);
    connect(document, &CDocument::itemRemoved, this, &CCategoryValues::onRemoved);
    connect(document, &CDocument::itemChanged, this, &CCategoryValues::onChanged);
}

void CCategoryValues::rebuild()
{
    m_stale = false;
    m_counts.clear();
    m_counted.clear();
    m_fields.clear();
    const CCollectionDB *db = m_doc->collection();
    for (int f = 0; f < db->fields.size(); ++f)
        if (db->fields.at(f).type == FT::Category)
            m_fields.append(f);
    // With no Category field, nothing is counted or remembered.
    if (m_fields.isEmpty())
        return;
    m_counted.reserve(db->items.size());
    for (const ItemPtr &item : db->items) {
        count(item->values, 1);
        m_counted.insert(item->id, item->values);
    }
}

// Adds step (1 or -1) to the count of each Category text in values. A count that falls to 0 or
// below is erased, so m_counts holds only texts that some item has. Fields beyond the end of
// values, values that are not text, and empty texts are skipped.
void CCategoryValues::count(const QList<FieldValue> &values, int step)
{
    for (int f : std::as_const(m_fields)) {
        if (f >= values.size())
            continue;
        const QString *text = std::get_if<QString>(&values.at(f).storage());
        if (!text || text->isEmpty())
            continue;
        QHash<QString, int> &counts = m_counts[f];
        auto it = counts.find(*text);
        if (it == counts.end())
            it = counts.insert(*text, 0);
        *it += step;
        if (*it <= 0)
            counts.erase(it);
    }
}

void CCategoryValues::onAdded(qint32 id)
{
    if (m_stale)
        return;
    if (const ItemRec *item = m_doc->collection()->itemById(id)) {
        count(item->values, 1);
        m_counted.insert(id, item->values);
    }
}

void CCategoryValues::onRemoved(qint32 id)
{
    // take removes the remembered values. For an id that was never counted it yields an empty
    // list, which changes nothing.
    if (!m_stale)
        count(m_counted.take(id), -1);
}

void CCategoryValues::onChanged(qint32 id)
{
    if (m_stale)
        return;
    // Uncounts the old values first; onAdded then counts the item's current values and remembers
    // them.
    count(m_counted.take(id), -1);
    onAdded(id);
}

QStringList CCategoryValues::entries(int field)
{
    if (m_stale)
        rebuild();
    const CCollectionDB *db = m_doc->collection();
    if (!m_fields.contains(field))
        return {};
    QStringList entries = db->fields.at(field).choices;
    const QHash<QString, int> &used = m_counts[field];
    entries.reserve(entries.size() + used.size());
    for (auto it = used.cbegin(); it != used.cend(); ++it)
        entries.append(it.key());
    // Empty choices are dropped. Sorting followed by std::unique leaves each text once, even when
    // an item's value is also a choice.
    entries.removeAll(QString());
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}
