// The collection window's item preview: following the current item, the
// layout manager and printing the item.
#include "window/collector.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "output/itempreview.h"
#include "output/layoutmanagerdlg.h"
#include "window/listwidget.h"
#include "window/statuswidget.h"

#include <QEventLoop>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QWebEngineView>

void CCollector::showCurrentItem()
{
    const int index = hasCollection() ? m_views->currentItemIndex() : -1;
    if (index < 0 || index >= m_db->items.size())
        m_preview->showWelcome();
    else
        m_preview->setItem(m_db, m_db->items.at(index).get());
}

void CCollector::OnLayoutManager()
{
    if (!hasCollection())
        return;
    stopAutoSave();
    if (CLayoutManagerDlg::run(m_settings, m_db, this) > 0) {
        m_preview->OnTemplateChange();
        // The manager shapes the custom layout only; say so when the preview
        // shows another one, or the change would seem to have done nothing.
        if (m_preview->showsCustomLayout() || m_preview->templateActions.isEmpty())
            m_status->ShowMessage(tr(QStringLiteral("Layout updated...")));
        else
            m_status->ShowMessage(
                tr(QStringLiteral(
                       "The custom layout was updated; choose \"%1\" in the preview's Layout menu to see it."))
                    .arg(m_preview->templateActions.first()->text()));
        showCurrentItem();
        m_doc->markModified();
    }
    restartAutoSave();
}

void CCollector::OnPrintItem()
{
    OnPrintPreview();
}

void CCollector::OnPrintPreview()
{
    if (!hasCollection() || m_views->currentItemIndex() < 0)
        return;
    // The preview dialog's printer choice includes a PDF file; the preview's
    // print button also saves the page as PDF directly.
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(tr(QStringLiteral("Print")));
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, &CCollector::printPreview);
    dialog.exec();
}

void CCollector::printPreview(QPrinter *printer)
{
    // The page is printed through a PDF made by the web engine: wait for it.
    QEventLoop loop;
    connect(m_preview->view, &QWebEngineView::printFinished, &loop, &QEventLoop::quit);
    m_preview->view->print(printer);
    loop.exec();
}
