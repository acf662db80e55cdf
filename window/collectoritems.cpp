// The collection window's commands that run the item form: Add, Edit and
// Default values. Each change is one step of the document's undo stack.

#include "window/collector.h"

#include "data/collectiondb.h"
#include "data/document.h"
#include "data/documentcommands.h"
#include "editing/categoryvalues.h"
#include "editing/entrydlg.h"
#include "lookup/adddlg.h"
#include "lookup/cameracapture.h"
#include "editing/catmanagerdlg.h"
#include "editing/categorymanager.h"
#include "window/collectoractions.h"
#include "window/listwidget.h"
#include "window/statuswidget.h"

#include <QLabel>
#include <QUndoStack>

CEntryDlgWin *CCollector::entryDialog()
{
    if (m_entry && !m_entryStale)
        return m_entry;
    delete m_entry;
    m_entry = new CEntryDlgWin(m_settings, this);
    CEntryDlg *dlg = m_entry->dlg;
    if (!m_categoryValues)
        m_categoryValues = new CCategoryValues(m_doc);
    dlg->setCategoryValues(m_categoryValues);
    dlg->setCameraSlot(m_camera);
    dlg->prepareCategoryEditor = [this](CCategoryManager *editor) {
        // Choices changed from the form are a step of their own.
        editor->manageCategories = [this, editor](int field) {
            CCollectionStateCommand::record(m_doc, tr(QStringLiteral("Category Manager")), CollectionState::Categories,
                                            [&] {
                                                CCatManagerDlgWin win(m_settings, m_db, editor);
                                                win.dlg->presetField(field, true);
                                                win.exec();
                                            });
        };
    };
    dlg->buildForm(m_db);
    m_entryStale = false;
    return m_entry;
}

namespace {

// Runs the form on item under title; true when the user confirmed. "Ok"
// writes every value into a new item, and only the changed ones otherwise.
bool runForm(CEntryDlgWin *win, const QString &title, CCollectionDB *db, ItemRec *item, bool newItem = false)
{
    win->setWindowTitle(title);
    win->dlg->titleLabel->setText(title);
    win->dlg->loadItem(db, item, newItem);
    win->exec();
    return win->dlg->cancelled == 0;
}

} // namespace

void CCollector::OnAddItem()
{
    if (!hasCollection())
        return;
    stopAutoSave();
    // The quick-add dialog makes the new item: filled from a lookup, or with
    // only the typed title and ISBN ("Manual").
    ItemPtr item;
    {
        CAddDlgWin add(m_settings, m_db, this);
        add.dlg->setCameraSlot(m_camera);
        add.exec();
        if (add.dlg->lookupResult >= 0)
            item = add.dlg->newItem;
    }
    if (!item) {
        restartAutoSave();
        return;
    }
    const CollectionState before = CollectionState::capture(*m_db, CollectionState::Persons);
    if (runForm(entryDialog(), tr(QStringLiteral("Edit Item")), m_db, item.get(), true)) {
        // Authors new to the collection come with the item, in the same step.
        QUndoStack *stack = m_doc->undoStack();
        stack->beginMacro(tr(QStringLiteral("Add item")));
        CollectionState after = CollectionState::capture(*m_db, CollectionState::Persons);
        if (!before.sameAs(after))
            m_doc->push(
                new CCollectionStateCommand(m_doc, tr(QStringLiteral("Authors Manager")), before, std::move(after)));
        m_doc->push(new CAddItemsCommand(m_doc, {item}, tr(QStringLiteral("Add item"))));
        stack->endMacro();
        m_views->selectItemIndex(m_db->findItem(item->id));
        m_status->ShowMessage(tr(QStringLiteral("New item added")));
    }
    UpdateControls();
    restartAutoSave();
}

void CCollector::OnEditItem()
{
    editItem(m_views->currentItemIndex());
}

void CCollector::editItem(int index)
{
    if (!hasCollection() || index < 0 || index >= m_db->items.size())
        return;
    stopAutoSave();
    const qint32 id = m_db->items.at(index)->id;
    // The form works on a copy; "Ok" becomes one edit step.
    ItemRec scratch = *m_db->items.at(index);
    const QList<PersonRec> personsBefore = m_db->persons;
    CEntryDlgWin *win = entryDialog();
    const bool confirmed = runForm(win, tr(QStringLiteral("Edit Item")), m_db, &scratch);
    // Ok on an untouched form changes nothing: no step, nothing to save.
    if (confirmed && (!win->dlg->writtenFields().isEmpty() || m_db->persons != personsBefore)) {
        if (ItemRec *item = m_db->itemById(id)) {
            // The values as they are now (the Category Manager may have
            // renumbered choices meanwhile), with the fields the form wrote.
            QList<FieldValue> after = item->values;
            for (int f : win->dlg->writtenFields())
                if (f < after.size() && f < scratch.values.size())
                    after[f] = scratch.values.at(f);
            auto *command = new CEditItemCommand(m_doc, id, item->values, after, tr(QStringLiteral("Edit item")));
            if (m_db->persons != personsBefore)
                command->setPersons(personsBefore, m_db->persons);
            m_doc->push(command);
            m_status->ShowMessage(tr(QStringLiteral("Item updated")));
        }
    }
    UpdateControls();
    restartAutoSave();
}

void CCollector::OnDataDefValues()
{
    if (!hasCollection())
        return;
    stopAutoSave();
    CEntryDlgWin *win = entryDialog();
    // The form writes into the defaults in place; the change is one step.
    CCollectionStateCommand::record(
        m_doc, tr(QStringLiteral("Default Values")), CollectionState::Defaults | CollectionState::Persons,
        [&] { runForm(win, tr(QStringLiteral("Default Fields Values")), m_db, &m_db->defaults); });
    m_doc->markModified();
    m_status->ShowMessage(tr(QStringLiteral("Default values set")));
    UpdateControls();
    restartAutoSave();
}
