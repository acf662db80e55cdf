/*
 * Undo commands that change the collection through the document and report, through heldValues and
 * heldPhotos, which values and person photos they keep. Item commands call the document's
 * takeItem, insertItem, appendItems or removeItems and then its notify methods. State commands
 * capture chosen parts of the collection before and after a dialog edits it in place, and on undo
 * or redo write a whole captured part back. Each undo runs its redo's steps in reverse.
 */
#include "data/documentcommands.h"

#include "data/document.h"

#include <utility>

CRemoveItemCommand::CRemoveItemCommand(CDocument *doc, qint32 id, const QString &text)
    : QUndoCommand(text), m_doc(doc), m_id(id)
{
}

void CRemoveItemCommand::redo()
{
    // takeItem also stores where the item sat, so undo puts it back at the same index. When no
    // item has the id, the command is marked obsolete, so the undo stack drops it instead of
    // keeping a step that does nothing.
    m_item = m_doc->takeItem(m_id, &m_index);
    if (!m_item)
        setObsolete(true);
    else
        m_values = m_item->values;
}

void CRemoveItemCommand::undo()
{
    m_doc->insertItem(m_index, m_item);
    // Once the item is back in the collection, the command no longer holds it; a later redo takes
    // it out again by id.
    m_item.reset();
}

void CRemoveItemCommand::heldValues(QList<QList<FieldValue>> &out) const
{
    out << m_values;
}

CAddItemsCommand::CAddItemsCommand(CDocument *doc, QList<ItemPtr> items, const QString &text)
    : QUndoCommand(text), m_doc(doc), m_items(std::move(items))
{
}

void CAddItemsCommand::redo()
{
    // Each item goes in at the current end, so a series keeps its order: with 3 items present, the
    // first new one lands at index 3 and the next at 4.
    for (const ItemPtr &item : std::as_const(m_items))
        m_doc->insertItem(int(m_doc->collection()->items.size()), item);
}

void CAddItemsCommand::undo()
{
    // Taken out last first, the reverse of the order redo put them in.
    for (auto it = m_items.crbegin(); it != m_items.crend(); ++it)
        m_doc->takeItem((*it)->id);
}

void CAddItemsCommand::heldValues(QList<QList<FieldValue>> &out) const
{
    // The values are reported whether or not the items are in the collection at the moment.
    for (const ItemPtr &item : m_items)
        out << item->values;
}

CInsertItemsCommand::CInsertItemsCommand(CDocument *doc, const CDocument::Insertion &insertion, const QString &text)
    : QUndoCommand(text), m_doc(doc), m_insertion(insertion)
{
}

void CInsertItemsCommand::setChoices(const QList<QPair<int, QStringList>> &choices)
{
    CCollectionDB *db = m_doc->collection();
    // Each pair names a field by its position in the structure and gives the whole list of choices
    // it gets; that position must exist in fields.
    for (const auto &[f, list] : choices)
        db->fields[f].choices = list;
}

void CInsertItemsCommand::redo()
{
    // Redo sets the choices, the items and the persons; undo goes through the same steps in
    // reverse. The views are told once at the end, not once per item.
    setChoices(m_insertion.choicesAfter);
    m_doc->appendItems(m_insertion.items);
    m_doc->collection()->persons = m_insertion.personsAfter;
    m_doc->notifyStructureChanged();
}

void CInsertItemsCommand::undo()
{
    m_doc->removeItems(m_insertion.items);
    m_doc->collection()->persons = m_insertion.personsBefore;
    setChoices(m_insertion.choicesBefore);
    m_doc->notifyStructureChanged();
}

void CInsertItemsCommand::heldValues(QList<QList<FieldValue>> &out) const
{
    for (const ItemPtr &item : m_insertion.items)
        out << item->values;
}

CEditItemCommand::CEditItemCommand(CDocument *doc, qint32 id, QList<FieldValue> before, QList<FieldValue> after,
                                   const QString &text)
    : QUndoCommand(text), m_doc(doc), m_id(id), m_before(std::move(before)), m_after(std::move(after))
{
}

void CEditItemCommand::setPersons(QList<PersonRec> before, QList<PersonRec> after)
{
    m_withPersons = true;
    m_personsBefore = std::move(before);
    m_personsAfter = std::move(after);
}

void CEditItemCommand::redo()
{
    put(m_after, m_personsAfter);
}

void CEditItemCommand::undo()
{
    put(m_before, m_personsBefore);
}

void CEditItemCommand::put(const QList<FieldValue> &values, const QList<PersonRec> &persons)
{
    // When no item has the id, nothing changes and no view is told.
    ItemRec *item = m_doc->collection()->itemById(m_id);
    if (!item)
        return;
    item->values = values;
    // The persons list is replaced only after setPersons was called; otherwise both person lists
    // are empty and must not overwrite the collection's.
    if (m_withPersons)
        m_doc->collection()->persons = persons;
    m_doc->notifyItemChanged(m_id);
}

void CEditItemCommand::heldValues(QList<QList<FieldValue>> &out) const
{
    // Both sides are held, so the pictures of either one survive while the step can still be
    // undone or redone.
    out << m_before << m_after;
}

namespace {

void photosOf(const QList<PersonRec> &persons, QList<qint32> &out)
{
    // Appends every photo id of every person in order; duplicates are kept.
    for (const PersonRec &p : persons)
        out << p.photos;
}

} // namespace

void CEditItemCommand::heldPhotos(QList<qint32> &out) const
{
    photosOf(m_personsBefore, out);
    photosOf(m_personsAfter, out);
}

CollectionState CollectionState::capture(const CCollectionDB &db, int parts)
{
    CollectionState s;
    s.parts = parts;
    // These assignments copy Qt's implicitly shared containers, so a capture costs little until
    // one side writes.
    if (parts & Finding) {
        s.filters = db.filters;
        s.activeFilter = db.activeFilter;
        s.lastFilter = db.lastFilter;
    }
    // The default item's values are taken for Defaults and also for Categories.
    if (parts & (Categories | Defaults))
        s.defaults = db.defaults.values;
    if (parts & Categories) {
        s.fields = db.fields;
        // Pairs are kept in collection order, together with each item's id, so that apply can find
        // the items again by id.
        s.itemValues.reserve(db.items.size());
        for (const ItemPtr &item : db.items)
            s.itemValues.append({item->id, item->values});
    }
    if (parts & Persons)
        s.persons = db.persons;
    return s;
}

void CollectionState::apply(CCollectionDB &db) const
{
    if (parts & Finding) {
        db.filters = filters;
        db.activeFilter = activeFilter;
        db.lastFilter = lastFilter;
    }
    if (parts & (Categories | Defaults))
        db.defaults.values = defaults;
    if (parts & Categories) {
        db.fields = fields;
        // A recorded id with no item left is skipped, and items that were not recorded keep their
        // values.
        for (const auto &[id, values] : itemValues)
            if (ItemRec *item = db.itemById(id))
                item->values = values;
        // Rebuilt only after the fields and the item values are in place.
        db.rebuildVisibleColumns();
    }
    if (parts & Persons)
        db.persons = persons;
}

bool CollectionState::sameAs(const CollectionState &other) const
{
    // States captured with different parts never count as the same.
    if (parts != other.parts)
        return false;
    if ((parts & Finding)
        && (filters != other.filters || activeFilter != other.activeFilter || lastFilter != other.lastFilter))
        return false;
    // Checking for shared data compares no elements, unlike the == used for filters, fields and
    // persons.
    if ((parts & (Categories | Defaults)) && !defaults.isSharedWith(other.defaults))
        return false;
    if (parts & Categories) {
        if (fields != other.fields || itemValues.size() != other.itemValues.size())
            return false;
        // Pairs are compared by position, which holds because both captures walk the items in
        // collection order.
        for (qsizetype i = 0; i < itemValues.size(); ++i) {
            const auto &a = itemValues.at(i);
            const auto &b = other.itemValues.at(i);
            if (a.first != b.first || !a.second.isSharedWith(b.second))
                return false;
        }
    }
    if ((parts & Persons) && persons != other.persons)
        return false;
    return true;
}

CCollectionStateCommand::CCollectionStateCommand(CDocument *doc, const QString &text, CollectionState before,
                                                 CollectionState after)
    : QUndoCommand(text), m_doc(doc), m_before(std::move(before)), m_after(std::move(after))
{
}

void CCollectionStateCommand::heldValues(QList<QList<FieldValue>> &out) const
{
    // A state captured without Categories or Defaults has empty lists and adds nothing here.
    for (const CollectionState *s : {&m_before, &m_after}) {
        for (const auto &[id, values] : s->itemValues)
            out << values;
        // The default item's pictures.
        if (!s->defaults.isEmpty())
            out << s->defaults;
    }
}

void CCollectionStateCommand::heldPhotos(QList<qint32> &out) const
{
    // A state captured without Persons has an empty list and adds no photos.
    photosOf(m_before.persons, out);
    photosOf(m_after.persons, out);
}

void CCollectionStateCommand::redo()
{
    // The first time, the dialog has made the change already.
    put(m_after, !std::exchange(m_done, false));
}

void CCollectionStateCommand::undo()
{
    // Undo always writes the earlier state back.
    put(m_before, true);
}

void CCollectionStateCommand::put(const CollectionState &state, bool apply)
{
    // With apply false the collection stays as the dialog left it, but the views are still told.
    if (apply)
        state.apply(*m_doc->collection());
    // No view shows the persons or the default item.
    if (state.parts & CollectionState::Categories)
        m_doc->notifyStructureChanged();
    else if (state.parts & CollectionState::Finding)
        m_doc->notifyFindingChanged();
}
