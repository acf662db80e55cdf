/*
 * Builds a small modal chooser with two large buttons, one for the PDF list report and one for the
 * browsable HTML report, and reports which one was pressed. CReportDlg::run creates a
 * CReportDlgWin on the stack. That window sets its title and embeds a CReportDlg as its content,
 * and exec blocks until a slot calls finish. Each slot stores its code in result before finishing,
 * and run reads that field from the embedded body once exec returns.
 */
#include "output/reportdlg.h"

#include "app/appsettings.h"
#include "ui/dialogparts.h"
#include "app/translator.h"
#include "data/programfolders.h"

#include <QFile>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives an empty icon when the picture is missing from the data folder, so the button then shows
// only its text.
QIcon reportIcon(const QString &name)
{
    const QString path = ProgramFolders::locateDataFolder() + QStringLiteral("/images/") + name;
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

} // namespace

CReportDlg::CReportDlg(CAppSettings *settings, CCollectionDB *, QWidget *parent) : CDialogBody(settings, parent)
{
    QVBoxLayout *outer = makeFrame(tr(QStringLiteral("Report manager")));

    auto *buttons = new QHBoxLayout;
    pdfButton = DialogParts::outlinedButton(tr(QStringLiteral("PDF List Report")), this, settings);
    pdfButton->setIcon(reportIcon(QStringLiteral("rep-pdf.png")));
    htmlButton = DialogParts::outlinedButton(tr(QStringLiteral("HTML Report")) + QStringLiteral("\n")
                                                 + tr(QStringLiteral("browsable collection")),
                                             this, settings);
    htmlButton->setIcon(reportIcon(QStringLiteral("rep-html.png")));
    // Both buttons get the same rules, and the stretch factor of 1 on each splits the row's spare
    // width evenly between them.
    for (QPushButton *b : {pdfButton, htmlButton}) {
        b->setIconSize(QSize(32, 32));
        b->setMinimumHeight(72);
        // The whole text shows, in every language.
        b->ensurePolished();
        // sizeHint is read after polishing so that it includes the style's fonts and margins.
        b->setMinimumWidth(b->sizeHint().width());
        buttons->addWidget(b, 1);
    }
    outer->addLayout(buttons);
    // The stretch keeps the buttons at the top when the window grows taller.
    outer->addStretch(1);

    connect(pdfButton, &QPushButton::clicked, this, &CReportDlg::OnPDF);
    connect(htmlButton, &QPushButton::clicked, this, &CReportDlg::OnHTML);
    // The usual size, or larger where the language's texts need it.
    resize(sizeHint().expandedTo(QSize(368, 180)));
}

int CReportDlg::run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
{
    CReportDlgWin win(settings, collection, parent);
    win.exec();
    // The body is a child of win and still exists here. result holds the code set by the last slot
    // that ran, or 0 if none did.
    return win.dlg->result;
}

void CReportDlg::OnCancel()
{
    result = 0;
    finish(QDialog::Rejected);
}

void CReportDlg::OnHide()
{
    // The chooser has nothing to come back to: hiding it closes it.
    OnCancel();
}

void CReportDlg::OnPDF()
{
    result = 1;
    finish(QDialog::Accepted);
}

void CReportDlg::OnHTML()
{
    result = 2;
    finish(QDialog::Accepted);
}

CReportDlgWin::CReportDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent) : CDialogFrame(parent)
{
    const QString title = QStringLiteral("Report manager");
    // Without settings the title stays untranslated.
    setWindowTitle(settings ? settings->tr(title) : title);
    dlg = new CReportDlg(settings, collection, this);
    setContent(dlg);
}
