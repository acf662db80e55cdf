#include "output/csvexchange.h"

#include "data/document.h"

namespace Csv {

CImportCommand::CImportCommand(CDocument *doc, const ImportResult &result, const QString &text)
    : QUndoCommand(text), m_doc(doc), m_items(result.items), m_before(result.personsBefore),
      m_after(result.personsAfter), m_choicesBefore(result.choicesBefore), m_choicesAfter(result.choicesAfter)
{
}

void CImportCommand::redo()
{
    CCollectionDB *db = m_doc->collection();
    for (const auto &[f, choices] : std::as_const(m_choicesAfter))
        db->fields[f].choices = choices;
    db->items.reserve(db->items.size() + m_items.size());
    for (const ItemPtr &item : std::as_const(m_items))
        db->appendItem(item);
    db->persons = m_after;
    db->currentItem = -1;
    m_doc->notifyStructureChanged();
}

void CImportCommand::heldValues(QList<QList<FieldValue>> &out) const
{
    for (const ItemPtr &item : m_items)
        out << item->values;
}

void CImportCommand::undo()
{
    CCollectionDB *db = m_doc->collection();
    // The items are the last ones while this command is the one undone.
    const qsizetype n = m_items.size();
    bool atEnd = db->items.size() >= n;
    for (qsizetype i = 0; atEnd && i < n; ++i)
        atEnd = db->items.at(db->items.size() - n + i) == m_items.at(i);
    if (atEnd) {
        db->items.resize(db->items.size() - n);
    } else {
        for (const ItemPtr &item : std::as_const(m_items))
            db->items.removeOne(item);
    }
    db->persons = m_before;
    for (const auto &[f, choices] : std::as_const(m_choicesBefore))
        db->fields[f].choices = choices;
    db->currentItem = -1;
    m_doc->notifyStructureChanged();
}

void importIntoDocument(CDocument *doc, const ImportResult &result, const QString &text)
{
    CCollectionDB *db = doc->collection();
    db->nextItemId = qMax(db->nextItemId, result.nextItemId);
    doc->push(new CImportCommand(doc, result, text));
}

} // namespace Csv
