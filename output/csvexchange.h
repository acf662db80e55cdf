#pragma once
// Items exchanged with other programs as comma-separated text: the export
// (csvwriter.h), the import (csvreader.h) with Goodreads library exports
// (goodreads.h), and the import as one undoable step of a document.

#include "output/csvreader.h"
#include "output/csvwriter.h"
#include "output/goodreads.h"

#include "data/documentcommands.h"

#include <QUndoCommand>

class CDocument;

namespace Csv {

// The import as one undoable step ("Import CSV"): the new items after the last
// one, and the persons their names added. The views are refilled once. The
// command holds the new items' pictures while it is on the undo stack, so a
// redo after a save finds them.
class CImportCommand : public QUndoCommand, public CHoldsValues
{
public:
    CImportCommand(CDocument *doc, const ImportResult &result, const QString &text);
    void redo() override;
    void undo() override;
    void heldValues(QList<QList<FieldValue>> &out) const override;

private:
    CDocument *m_doc;
    QList<ItemPtr> m_items;
    QList<PersonRec> m_before;
    QList<PersonRec> m_after;
    QList<QPair<int, QStringList>> m_choicesBefore;
    QList<QPair<int, QStringList>> m_choicesAfter;
};

// Pushes the import onto the document's undo stack (and takes its ids).
void importIntoDocument(CDocument *doc, const ImportResult &result, const QString &text);

} // namespace Csv
