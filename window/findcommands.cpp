/*
 * Runs the finding dialogs modally over the collection. runSearch() offers the filterable fields
 * and passes the chosen field and text to applySearch(). runFilterEditor() opens the filter editor
 * at the active filter and applies its selected row afterwards. runCategoryManager() opens the
 * category dialog. Both dialog windows are fitted to their content and centred on the parent's
 * window before exec().
 */
#include "window/findcommands.h"
#include "app/translator.h"

#include "data/collectiondb.h"
#include "filters/datafilterdlg.h"
#include "filters/filtereval.h"
#include "editing/catmanagerdlg.h"
#include "ui/infodlg.h"

#include <QStringList>

namespace {

// Centres a dialog frame over the window of the parent.
void centre(QWidget *frame, QWidget *parent)
{
    // With no parent the frame is not moved.
    if (!parent)
        return;
    const QRect r = parent->window()->geometry();
    frame->move(r.center() - QPoint(frame->width() / 2, frame->height() / 2));
}

} // namespace

bool FindCommands::runSearch(CAppSettings *settings, CCollectionDB *db, QWidget *parent)
{
    const QList<int> fields = filterableFields(*db);
    if (fields.isEmpty())
        return false;
    QStringList captions;
    for (int f : fields)
        captions << thTr(db->fields.at(f).caption);
    // Preset to the field of the last search, else the first.
    int preset = 0;
    if (!db->searchFilter.conds.isEmpty())
        preset = std::max(0, int(fields.indexOf(db->searchFilter.conds.first().field)));
    const InfoSearchAnswer a = InfoPages::search(settings, parent, captions, preset);
    // A nonzero result or an index outside the field list changes nothing and asks for no refresh.
    if (a.result != 0 || a.index < 0 || a.index >= fields.size())
        return false;
    return applySearch(*db, fields.at(a.index), a.text);
}

bool FindCommands::runFilterEditor(CAppSettings *settings, CCollectionDB *db, QWidget *parent)
{
    CDataFilterDlgWin win(settings, db, parent);
    // A negative activeFilter presets row 0.
    win.dlg->selectRow(std::max(0, int(db->activeFilter)));
    win.fitToContent();
    centre(&win, parent);
    win.exec();
    applyFilterEditorRow(*db, win.dlg->selectedRow());
    return true;
}

bool FindCommands::runCategoryManager(CAppSettings *settings, CCollectionDB *db, QWidget *parent)
{
    {
        // The inner block destroys the dialog before the function returns.
        CCatManagerDlgWin win(settings, db, parent);
        win.fitToContent();
        centre(&win, parent);
        win.exec();
    }
    return true;
}
