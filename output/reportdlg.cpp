#include "output/reportdlg.h"

#include "app/appsettings.h"
#include "app/dialogparts.h"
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

QIcon reportIcon(const QString &name)
{
    const QString path = ProgramFolders::locateDataFolder() + QStringLiteral("/images/") + name;
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

} // namespace

CReportDlg::CReportDlg(CAppSettings *settings, CCollectionDB *, QWidget *parent) : QWidget(parent)
{
    DialogParts::stylePanel(this, settings);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 10, 10, 16);
    outer->setSpacing(12);
    const DialogParts::TitleBar bar = DialogParts::makeTitleBar(tr(QStringLiteral("Report manager")), this, settings);
    titleLabel = bar.title;
    hideButton = bar.hideButton;
    exitButton = bar.exitButton;
    outer->addLayout(bar.layout);

    auto *buttons = new QHBoxLayout;
    pdfButton = DialogParts::outlinedButton(tr(QStringLiteral("PDF List Report")), this, settings);
    pdfButton->setIcon(reportIcon(QStringLiteral("rep-pdf.png")));
    htmlButton = DialogParts::outlinedButton(tr(QStringLiteral("HTML Report")) + QStringLiteral("\n")
                                                 + tr(QStringLiteral("browsable collection")),
                                             this, settings);
    htmlButton->setIcon(reportIcon(QStringLiteral("rep-html.png")));
    for (QPushButton *b : {pdfButton, htmlButton}) {
        b->setIconSize(QSize(32, 32));
        b->setMinimumHeight(72);
        // The whole text shows, in every language.
        b->ensurePolished();
        b->setMinimumWidth(b->sizeHint().width());
        buttons->addWidget(b, 1);
    }
    outer->addLayout(buttons);
    outer->addStretch(1);

    connect(pdfButton, &QPushButton::clicked, this, &CReportDlg::OnPDF);
    connect(htmlButton, &QPushButton::clicked, this, &CReportDlg::OnHTML);
    connect(exitButton, &QToolButton::clicked, this, &CReportDlg::OnExit);
    connect(hideButton, &QToolButton::clicked, this, &CReportDlg::OnHide);
    // The usual size, or larger where the language's texts need it.
    resize(sizeHint().expandedTo(QSize(368, 180)));
}

int CReportDlg::run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
{
    CReportDlgWin win(settings, collection, parent);
    win.exec();
    return win.dlg->result;
}

QString CReportDlg::tr(const QString &text) const
{
    return thTr(text);
}

void CReportDlg::OnExit()
{
    result = 0;
    window()->close();
}

void CReportDlg::OnHide()
{
    // The chooser has nothing to come back to: hiding it closes it.
    result = 0;
    window()->close();
}

void CReportDlg::OnPDF()
{
    result = 1;
    window()->close();
}

void CReportDlg::OnHTML()
{
    result = 2;
    window()->close();
}

CReportDlgWin::CReportDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogFrame(parent)
{
    const QString title = QStringLiteral("Report manager");
    setWindowTitle(settings ? settings->tr(title) : title);
    dlg = new CReportDlg(settings, collection, this);
    setContent(dlg);
}
