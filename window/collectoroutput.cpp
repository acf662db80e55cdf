// The collection window's output commands: CSV export and import, and the
// reports (PDF list and browsable HTML collection). The work is done by the
// core (output/csvexchange, output/reportbuilder); here the window asks for
// paths, shows progress and tells the user how it went.
#include "window/collector.h"

#include "app/translator.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "data/storage.h"
#include "output/bookimport.h"
#include "output/csvexchange.h"
#include "output/csvmapdlg.h"
#include "output/csvmapping.h"
#include "output/itempreview.h"
#include "output/previewtemplate.h"
#include "output/reportbuilder.h"
#include "output/reportdlg.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "ui/infodlg.h"
#include "window/listwidget.h"
#include "window/statuswidget.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QProgressDialog>
#include <QUrl>

#include <memory>

namespace {

// The grid as it is shown: its columns (model order, with their header text,
// width, hidden state and place on screen) and its rows in the order shown.
Report::Table shownTable(CListWidget *views)
{
    // The table lists every model column, hidden ones included, so a report can use each column's
    // hidden flag and screen position.
    Report::Table t;
    CDataGrid *grid = views->grid;
    CGridModel *model = grid->gridModel();
    const QHeaderView *header = grid->horizontalHeader();
    for (int c = 0; c < model->columnCount(); ++c) {
        Report::Column col;
        col.header = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        col.field = model->fieldOfColumn(c);
        col.hidden = header->isSectionHidden(c);
        // A hidden column gets width 0, whatever size its section still has.
        col.width = col.hidden ? 0 : header->sectionSize(c);
        // visual is the column's place on screen, which can differ from its model order after the
        // user drags headers.
        col.visual = header->visualIndex(c);
        t.columns.append(col);
    }
    t.rows.reserve(model->rowCount());
    // Rows whose item index is negative are left out, so t.rows can end up shorter than the
    // reserved size.
    for (int r = 0; r < model->rowCount(); ++r)
        if (const int i = model->itemIndexOfRow(r); i >= 0)
            t.rows.append(i);
    return t;
}

// A progress dialog that can be cancelled; shown after a short while.
std::unique_ptr<QProgressDialog> progressDialog(QWidget *parent, const QString &label, const QString &cancel,
                                                int showAfterMs)
{
    // The range runs from 0 to 1000, so follow() reports progress in thousandths of the work.
    auto d = std::make_unique<QProgressDialog>(label, cancel, 0, 1000, parent);
    d->setObjectName(QStringLiteral("outputProgress"));
    d->setWindowModality(Qt::ApplicationModal);
    // The dialog appears only when the work lasts longer than showAfterMs; 0 shows it as soon as
    // progress is first set.
    d->setMinimumDuration(showAfterMs);
    // With auto close and auto reset off, reaching 1000 neither hides nor resets the dialog, so
    // wasCanceled can still be read after the work ends.
    d->setAutoClose(false);
    d->setAutoReset(false);
    d->setValue(0);
    return d;
}

// N is the counter type the worker reports with: qint64 for the imports, int for the reports.
template<typename N>
std::function<bool(N, N)> follow(QProgressDialog *d)
{
    return [d](N done, N total) {
        // The product is taken in 64 bits so a large done can't overflow; for example 250 of 1000
        // gives 250, 3,000,000 of 6,000,000 gives 500, and a total of 0 gives 0.
        d->setValue(total > 0 ? int(qint64(done) * 1000 / qint64(total)) : 0);
        // Until the dialog shows (and keeps the window's keys and clicks from
        // it), the user's input waits: the work is not to be changed under.
        QCoreApplication::processEvents(d->isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        // Returning false tells the worker to stop because the user cancelled.
        return !d->wasCanceled();
    };
}

} // namespace

void CCollector::OnExportCSV()
{
    if (!hasCollection())
        return;
    const QString grid = QStringLiteral("CSV ") + tr(QStringLiteral("Files")) + QStringLiteral(" (*.csv)");
    const QString all = QStringLiteral("CSV ") + tr(QStringLiteral("Files")) + QStringLiteral(", ")
                        + tr(QStringLiteral("every field")) + QStringLiteral(" (*.csv)");
    QString chosen = grid;
    QString path = QFileDialog::getSaveFileName(this, tr(QStringLiteral("Export to")) + QStringLiteral(" .CSV"),
                                                CStorage::documentsFolder(), grid + QStringLiteral(";;") + all,
                                                &chosen);
    if (path.isEmpty())
        return;
    // A name with no suffix gets ".csv"; for example "books" becomes "books.csv", while
    // "books.txt" is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    // Picking the second filter exports every field; any other answer exports the grid's columns.
    const Csv::Columns columns = chosen == all ? Csv::Columns::AllFields : Csv::Columns::Grid;
    QString why;
    // On failure, why holds the reason, which is shown under the path.
    if (!Csv::exportFile(*m_db, path, columns, &why)) {
        // An earlier file of that name stays as it was.
        InfoPages::message(m_settings, this, QStringLiteral("Error"),
                           tr(QStringLiteral("Can't create file!")) + QStringLiteral("\r\n") + path
                               + QStringLiteral("\r\n") + why);
        return;
    }
    m_status->ShowMessage(tr(QStringLiteral("Exported to")) + QStringLiteral(" ") + QFileInfo(path).fileName());
}

void CCollector::OnExportTellico()
{
    if (!hasCollection())
        return;
    QString path = QFileDialog::getSaveFileName(this, thTr(QStringLiteral("Export to Tellico")),
                                                CStorage::documentsFolder(),
                                                tr(QStringLiteral("Tellico collections")) + QStringLiteral(" (*.tc)"));
    if (path.isEmpty())
        return;
    // As with CSV, ".tc" is added only when the chosen name has no suffix.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".tc");
    QString why;
    if (!BookImport::exportTellico(*m_db, path, &why)) {
        // An earlier file of that name stays as it was.
        InfoPages::message(m_settings, this, QStringLiteral("Error"),
                           tr(QStringLiteral("Can't create file!")) + QStringLiteral("\r\n") + path
                               + QStringLiteral("\r\n") + why);
        return;
    }
    m_status->ShowMessage(tr(QStringLiteral("Exported to")) + QStringLiteral(" ") + QFileInfo(path).fileName());
}

void CCollector::OnImportBooks()
{
    if (!hasCollection())
        return;
    // A Tellico collection (.tc), a calibre library's metadata.db or a
    // LibraryThing export (tab-separated .tsv or .txt, or .json); the kind is
    // told by the content.
    const QString path = QFileDialog::getOpenFileName(
        this, thTr(QStringLiteral("Import from Tellico or calibre")), CStorage::documentsFolder(),
        tr(QStringLiteral("Tellico collections, calibre libraries and LibraryThing exports"))
            + QStringLiteral(" (*.tc metadata.db *.tsv *.txt *.json);;") + tr(QStringLiteral("Tellico collections"))
            + QStringLiteral(" (*.tc);;") + tr(QStringLiteral("calibre libraries")) + QStringLiteral(" (metadata.db);;")
            + tr(QStringLiteral("LibraryThing exports")) + QStringLiteral(" (*.tsv *.txt *.json);;")
            + tr(QStringLiteral("All files")) + QStringLiteral(" (*)"));
    if (path.isEmpty())
        return;
    // Auto-save stays stopped while the source is read, and every path out of this method below
    // restarts it.
    stopAutoSave();
    const TextTranslator translate = [](const QString &text) { return thTr(text); };
    // The lambda is called on the spot so the progress dialog is destroyed when reading ends,
    // before any message box shows.
    const BookImport::Result r = [&] {
        // A long import shows its progress and can be cancelled; a short one
        // is done before it would show.
        auto progress = progressDialog(this, tr(QStringLiteral("Importing...")), tr(QStringLiteral("Cancel")), 700);
        return BookImport::readSource(*m_db, path, BookImport::Limits(), follow<qint64>(progress.get()));
    }();
    // A cancelled import ends with no message; any other failure shows the error text.
    if (r.status != BookImport::Result::Ok) {
        if (r.status != BookImport::Result::Cancelled)
            InfoPages::message(m_settings, this, QStringLiteral("Error"), BookImport::errorText(r, translate));
        restartAutoSave();
        return;
    }
    // Only a non-empty result is put into the document, but the report lines are shown either way.
    if (!r.import.items.isEmpty())
        Csv::importIntoDocument(m_doc, r.import, tr(QStringLiteral("Import books")));
    InfoPages::message(m_settings, this, QStringLiteral("Import"),
                       BookImport::reportLines(r, translate).join(QStringLiteral("\r\n")));
    UpdateControls();
    restartAutoSave();
}

void CCollector::OnImportCSV()
{
    if (!hasCollection())
        return;
    const QString path = QFileDialog::getOpenFileName(
        this, tr(QStringLiteral("Import from")) + QStringLiteral(" .CSV"), CStorage::documentsFolder(),
        QStringLiteral("CSV ") + tr(QStringLiteral("Files")) + QStringLiteral(" (*.csv)"));
    // Returns when the dialog was cancelled, since the empty path is shorter than four characters.
    if (path.size() < 4)
        return;
    Csv::ImportOptions options;
    options.translate = [](const QString &text) { return thTr(text); };
    // Which field each column fills: as its header names one, or as chosen
    // for the same header line before; the user sees the first lines and
    // confirms or changes it. What was chosen is remembered for next time.
    Csv::ColumnMapping mapping;
    // The first lines are read for the mapping dialog; if they can't be read, the dialog is
    // skipped and the import runs with no column map.
    if (mapping.read(*m_db, path, 5, options.translate)) {
        const QString appData = m_settings->appDataFolder;
        mapping.applyChoices(*m_db, Csv::MappingMemory::choices(appData, mapping.headerKey()));
        // Cancelling the mapping returns before auto-save is stopped, so nothing has to be
        // restarted.
        if (!CCsvMapDlg::run(m_settings, m_db, &mapping, this))
            return;
        Csv::MappingMemory::remember(appData, mapping.headerKey(), mapping.choicesText(*m_db));
        // Only a changed mapping is passed on; otherwise options.columnMap is left as it was.
        if (mapping.changed())
            options.columnMap = mapping.columnMap();
    }
    stopAutoSave();
    auto read = [&] {
        // A long import shows its progress; a short one is done before it would show.
        auto progress = progressDialog(this, tr(QStringLiteral("Importing...")), tr(QStringLiteral("Cancel")), 700);
        options.progress = follow<qint64>(progress.get());
        return Csv::readFile(*m_db, path, options);
    };
    Csv::ImportResult r = read();
    // The question is asked only after a good first read that met values not among the choices.
    if (r.status == Csv::ImportResult::Ok && !r.unknownChoices.isEmpty()) {
        // Values no choice names would be left out: the user says whether
        // they become choices.
        const QString question = Csv::unknownChoicesLines(*m_db, r, options.translate).join(QStringLiteral("\r\n"))
                                 + QStringLiteral("\r\n\r\n")
                                 + tr(QStringLiteral("Add these values to the choices? Otherwise they are left out."));
        switch (InfoPages::questionWithCancel(m_settings, this, QStringLiteral("Import"), question,
                                              tr(QStringLiteral("Add them")), tr(QStringLiteral("Leave them out")))) {
        case InfoPages::kYes:
            // The file is read again from the start with addChoices set, and r is replaced by that
            // result.
            options.addChoices = true;
            r = read();
            break;
        case InfoPages::kNo:
            break;
        // Any answer other than yes or no drops the first result, so nothing from it is imported,
        // and it is reported as a cancel.
        default:
            r = Csv::ImportResult();
            r.status = Csv::ImportResult::Cancelled;
            break;
        }
    }
    // Each failure status shows its message and restarts auto-save before returning; every other
    // status goes on to the import.
    switch (r.status) {
    case Csv::ImportResult::CannotOpen:
        InfoPages::message(m_settings, this, QStringLiteral("Error"), tr(QStringLiteral("Can't open file!")));
        restartAutoSave();
        return;
    case Csv::ImportResult::Cancelled:
        InfoPages::message(m_settings, this, QStringLiteral("Import"),
                           tr(QStringLiteral("The import was cancelled; nothing was added.")));
        restartAutoSave();
        return;
    case Csv::ImportResult::BadHeader:
    case Csv::ImportResult::NoFields:
        InfoPages::message(m_settings, this, QStringLiteral("Error"),
                           tr(QStringLiteral("The first line of the file names no field of the collection; nothing "
                                             "was imported.")));
        restartAutoSave();
        return;
    case Csv::ImportResult::Binary:
        InfoPages::message(m_settings, this, QStringLiteral("Error"),
                           tr(QStringLiteral("This is not a text file; nothing was imported.")));
        restartAutoSave();
        return;
    default:
        break;
    }
    if (!r.items.isEmpty())
        Csv::importIntoDocument(m_doc, r, tr(QStringLiteral("Import CSV")));
    // countForm picks the wording from the count; for example 1 gives "1 item successfully
    // imported" and 3 gives "3 items successfully imported".
    QString text = countForm(r.items.size(), tr(QStringLiteral("%1 item successfully imported")),
                             tr(QStringLiteral("%1 items successfully imported")))
                       .arg(r.items.size());
    if (r.goodreads)
        text += QStringLiteral("\r\n") + tr(QStringLiteral("(a Goodreads library export)"));
    if (r.unusedColumns > 0)
        text += QStringLiteral("\r\n") + tr(QStringLiteral("Columns not used:")) + QStringLiteral(" ")
                + QString::number(r.unusedColumns) + QStringLiteral(" (") + tr(QStringLiteral("Could not map:"))
                + QLatin1Char(' ') + r.unmappedColumns.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (r.skippedLong > 0)
        text += QStringLiteral("\r\n") + tr(QStringLiteral("Records over 1 MB skipped:")) + QStringLiteral(" ")
                + QString::number(r.skippedLong);
    if (r.skippedLines > 0)
        text += QStringLiteral("\r\n") + Csv::skippedLinesText(r, options.translate);
    // An empty choicesAfter picks the "left out" wording; otherwise the values are listed as added
    // to the choices.
    if (!r.unknownChoices.isEmpty()) {
        text += QStringLiteral("\r\n")
                + (r.choicesAfter.isEmpty() ? tr(QStringLiteral("Left out (not among the choices):"))
                                            : tr(QStringLiteral("Added to the choices:")));
        for (const QString &line : Csv::unknownChoicesLines(*m_db, r, options.translate))
            text += QStringLiteral("\r\n") + line;
    }
    InfoPages::message(m_settings, this, QStringLiteral("Import"), text);
    UpdateControls();
    restartAutoSave();
}

void CCollector::OnReport()
{
    if (!hasCollection())
        return;
    // Only 1 (PDF list) and 2 (HTML collection) lead to a report; any other result does nothing.
    switch (CReportDlg::run(m_settings, m_db, this)) {
    case 1:
        makePdfListReport();
        break;
    case 2:
        makeHtmlCollection();
        break;
    default:
        break;
    }
}

void CCollector::makePdfListReport()
{
    const QString path = QFileDialog::getSaveFileName(
        this, tr(QStringLiteral("Save Report to")) + QStringLiteral(" PDF"), CStorage::documentsFolder(),
        QStringLiteral("PDF ") + tr(QStringLiteral("Files")) + QStringLiteral(" (*.pdf)"));
    if (path.isEmpty())
        return;
    QString written;
    bool ok = false;
    bool cancelled = false;
    {
        auto progress = progressDialog(this, tr(QStringLiteral("Making the report...")), tr(QStringLiteral("Cancel")),
                                       0);
        ok = Report::writePdfListReport(*m_db, shownTable(m_views), path, follow<int>(progress.get()), &written);
        cancelled = progress->wasCanceled();
    }
    // A cancelled report ends silently, whatever ok holds.
    if (cancelled)
        return;
    if (!ok) {
        InfoPages::message(m_settings, this, QStringLiteral("Error"), tr(QStringLiteral("Can't create file!")));
        return;
    }
    // Opens the file the writer reports in written, and only when an openUrl handler is set.
    if (openUrl)
        openUrl(QUrl::fromLocalFile(written));
}

void CCollector::makeHtmlCollection()
{
    // A save dialog is used to pick the folder name the pages are written into.
    const QString folder = QFileDialog::getSaveFileName(this, tr(QStringLiteral("Save folder")),
                                                        CStorage::documentsFolder(),
                                                        tr(QStringLiteral("All Files")) + QStringLiteral(" (*.*)"));
    // An empty name, as from cancelling the dialog, is reported as a file that can't be created.
    if (folder.isEmpty()) {
        InfoPages::message(m_settings, this, QStringLiteral("Error"), tr(QStringLiteral("Can't create file!")));
        return;
    }
    // Uses the preview's template when there is a preview and it gives one; otherwise a template
    // is generated from the collection's fields.
    QString tmpl = m_preview ? m_preview->templateFor(*m_db) : QString();
    if (tmpl.isEmpty())
        tmpl = Preview::generatedTemplate(m_db->fields);
    Report::HtmlOutcome outcome;
    {
        auto progress = progressDialog(this, tr(QStringLiteral("Making the report...")), tr(QStringLiteral("Cancel")),
                                       0);
        outcome = Report::writeHtmlCollection(*m_db, shownTable(m_views), tmpl, folder, follow<int>(progress.get()));
    }
    // Each of the three outcomes gets its own message; a cancel leaves the pages written so far
    // and names their folder.
    switch (outcome.status) {
    case Report::HtmlOutcome::CannotCreate:
        InfoPages::message(m_settings, this, QStringLiteral("Error"), tr(QStringLiteral("Can't create file!")));
        break;
    case Report::HtmlOutcome::Cancelled:
        InfoPages::message(
            m_settings, this, QStringLiteral("Report"),
            tr(QStringLiteral("The report was cancelled. The pages written so far were left in the folder:"))
                + QStringLiteral("\r\n") + folder);
        break;
    case Report::HtmlOutcome::Written:
        m_status->ShowMessage(tr(QStringLiteral("Report written to")) + QStringLiteral(" ") + folder);
        break;
    }
}
