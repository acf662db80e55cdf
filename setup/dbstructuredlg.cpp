/*
 * Structure editor for an open collection, shown as two pages inside a setup frame. Page 0 holds
 * the name and the picture list, page 1 the table of field captions, and Back and Next switch
 * between them. Finish gathers the name, the chosen picture and the captions and applies them to
 * the collection through applyStructureEdit. The wrapping window holds one editor as its content.
 */
#include "setup/dbstructuredlg.h"

#include "app/appsettings.h"
#include "app/translator.h"
#include "data/collectiondb.h"
#include "setup/newcollection.h"
#include "setup/setupwidgets.h"
#include "setup/structureedit.h"
#include "ui/infodlg.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SetupWidgets;
using namespace DialogParts;

CDBStructureDlg::CDBStructureDlg(CAppSettings *settings, CCollectionDB *db, QWidget *parent)
    : CSetupPages(settings, thTr(QStringLiteral("Collector Structure Editor")), thTr(QStringLiteral("Finish")), parent),
      m_settings(settings), m_db(db)
{
    // Without settings the mask stays null, and the Show All pictures are then not masked.
    if (settings)
        m_mask = stockPictureMask(settings->imagesFolder);
    finishButton = okButton;

    // Step 1: name and picture.
    nameEdit->setText(db->name);
    auto *iconRow = new QHBoxLayout;
    showAllButton = outlinedButton(tr(QStringLiteral("Show All")), step1, settings);
    iconRow->addWidget(showAllButton);
    iconRow->addStretch(1);
    addIconRows(iconRow);

    connect(backButton, &QPushButton::clicked, this, &CDBStructureDlg::OnStep1);
    connect(nextButton, &QPushButton::clicked, this, &CDBStructureDlg::OnStep2);
    connect(showAllButton, &QPushButton::clicked, this, &CDBStructureDlg::OnShowAll);

    // The collection's current picture is the only entry at first and starts selected, so Finish
    // without a change keeps it.
    iconList->setCurrentRow(addIcon(iconList, collectionIcon(db->image), tr(QStringLiteral("Custom"))));
    fillFieldTable(structTable, db->fields, settings);
    // Starting on page 0 also hides Back.
    OnStep1();
    nameEdit->setFocus();
    // Keeps the dialog's own height but makes it at least 760 pixels wide.
    resize(sizeHint().expandedTo(QSize(760, 0)));
}

void CDBStructureDlg::OnStep1()
{
    pages->setCurrentIndex(0);
    backButton->hide();
    nextButton->show();
}

void CDBStructureDlg::OnStep2()
{
    pages->setCurrentIndex(1);
    backButton->show();
    nextButton->hide();
}

// Disabling the button at the end means the list is rebuilt only once. Without settings it holds
// just the collection's own picture. Each stock picture is labelled with its file number, so a
// missing file leaves a gap in the numbers.
void CDBStructureDlg::OnShowAll()
{
    // The collection's own picture stays first and stays chosen.
    iconList->clear();
    addIcon(iconList, collectionIcon(m_db->image), tr(QStringLiteral("Custom")));
    if (m_settings) {
        for (const StockPicture &p : stockCollectionPictures(m_settings->imagesFolder, m_mask))
            addIcon(iconList, p.image, tr(QStringLiteral("Custom")) + QLatin1Char(' ') + QString::number(p.number));
    }
    iconList->setCurrentRow(0);
    showAllButton->setEnabled(false);
}

void CDBStructureDlg::OnOk()
{
    // The name result only decides whether the error is shown; the dialog still finishes as
    // accepted after the message.
    const bool nameOk = applyStructureEdit(*m_db, nameEdit->text(), currentIcon(iconList), tableCaptions(structTable));
    if (!nameOk)
        InfoPages::message(m_settings, this, QStringLiteral("Error"), tr(QStringLiteral("Wrong collection name!")));
    finish(QDialog::Accepted);
}

CDBStructureDlgWin::CDBStructureDlgWin(CAppSettings *settings, CCollectionDB *db, QWidget *parent)
    : CDialogFrame(parent)
{
    // Without settings the title stays untranslated.
    setWindowTitle(settings ? settings->tr(QStringLiteral("Collector Structure Editor"))
                            : QStringLiteral("Collector Structure Editor"));
    dlg = new CDBStructureDlg(settings, db, this);
    setContent(dlg);
}
