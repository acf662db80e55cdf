#include "setup/dbstructuredlg.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "setup/newcollection.h"
#include "setup/setupwidgets.h"
#include "setup/structureedit.h"
#include "window/infodlg.h"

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
    : QWidget(parent), m_settings(settings), m_db(db)
{
    stylePanel(this, settings);
    if (settings)
        m_mask = stockPictureMask(settings->imagesFolder);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 10, 10, 16);
    outer->setSpacing(10);

    const TitleBar bar = makeTitleBar(tr(QStringLiteral("Collector Structure Editor")), this, settings);
    titleLabel = bar.title;
    hideButton = bar.hideButton;
    exitButton = bar.exitButton;
    outer->addLayout(bar.layout);

    pages = new QStackedWidget(this);
    outer->addWidget(pages, 1);

    // Step 1: name and picture.
    auto *step1 = new QWidget(pages);
    auto *grid = new QGridLayout(step1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    auto label = [this, step1](const QString &text) {
        auto *l = new QLabel(tr(text), step1);
        l->setStyleSheet(QStringLiteral("font-size: 12px;"));
        return l;
    };
    nameEdit = new QLineEdit(db->name, step1);
    grid->addWidget(label(QStringLiteral("Collection Name")), 0, 0);
    grid->addWidget(nameEdit, 0, 1);

    iconList = makeIconList(step1);
    grid->addWidget(label(QStringLiteral("Choose Icon")), 1, 0, Qt::AlignTop);
    grid->addWidget(iconList, 1, 1);

    auto *iconRow = new QHBoxLayout;
    customIconButton = outlinedButton(tr(QStringLiteral("Custom Icon")), step1, settings);
    showAllButton = outlinedButton(tr(QStringLiteral("Show All")), step1, settings);
    iconRow->addWidget(customIconButton);
    iconRow->addWidget(showAllButton);
    iconRow->addStretch(1);
    grid->addLayout(iconRow, 2, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    pages->addWidget(step1);

    // Step 2: the field names.
    auto *step2 = new QWidget(pages);
    auto *step2Layout = new QVBoxLayout(step2);
    step2Layout->setContentsMargins(0, 0, 0, 0);
    structTable = makeFieldTable(step2, settings);
    step2Layout->addWidget(structTable, 1);
    pages->addWidget(step2);

    auto *buttons = new QHBoxLayout;
    backButton = outlinedButton(tr(QStringLiteral("Back")), this, settings);
    nextButton = filledButton(tr(QStringLiteral("Next")), this, settings);
    finishButton = filledButton(tr(QStringLiteral("Finish")), this, settings);
    cancelButton = outlinedButton(tr(QStringLiteral("Cancel")), this, settings);
    buttons->addWidget(backButton);
    buttons->addStretch(1);
    buttons->addWidget(nextButton);
    buttons->addWidget(finishButton);
    buttons->addWidget(cancelButton);
    outer->addLayout(buttons);

    connect(exitButton, &QToolButton::clicked, this, &CDBStructureDlg::OnExit);
    connect(hideButton, &QToolButton::clicked, this, &CDBStructureDlg::OnHide);
    connect(finishButton, &QPushButton::clicked, this, &CDBStructureDlg::OnOk);
    connect(backButton, &QPushButton::clicked, this, &CDBStructureDlg::OnStep1);
    connect(nextButton, &QPushButton::clicked, this, &CDBStructureDlg::OnStep2);
    connect(customIconButton, &QPushButton::clicked, this, &CDBStructureDlg::OnCustomIcon);
    connect(showAllButton, &QPushButton::clicked, this, &CDBStructureDlg::OnShowAll);
    connect(cancelButton, &QPushButton::clicked, this, &CDBStructureDlg::OnCancel);

    iconList->setCurrentRow(addIcon(iconList, collectionIcon(db->image), tr(QStringLiteral("Custom"))));
    fillFieldTable(structTable, db->fields, settings);
    OnStep1();
    nameEdit->setFocus();
    resize(sizeHint().expandedTo(QSize(760, 0)));
}

QString CDBStructureDlg::tr(const QString &text) const
{
    return DialogParts::tr(m_settings, text);
}

void CDBStructureDlg::OnExit()
{
    window()->close();
}

void CDBStructureDlg::OnHide()
{
    window()->showMinimized();
}

void CDBStructureDlg::OnCancel()
{
    window()->close();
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

void CDBStructureDlg::OnCustomIcon()
{
    const QString file = QFileDialog::getOpenFileName(
        this, tr(QStringLiteral("Open Image")), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        tr(QStringLiteral("Image Files")) + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp)"));
    if (file.size() <= 4)
        return;
    const QImage img(file);
    if (img.isNull())
        return;
    iconList->setCurrentRow(addIcon(iconList, collectionIcon(img), tr(QStringLiteral("Custom"))));
}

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
    const bool nameOk = applyStructureEdit(*m_db, nameEdit->text(), currentIcon(iconList), tableCaptions(structTable));
    if (!nameOk)
        InfoPages::message(m_settings, this, QStringLiteral("Error"), tr(QStringLiteral("Wrong collection name!")));
    window()->close();
}

CDBStructureDlgWin::CDBStructureDlgWin(CAppSettings *settings, CCollectionDB *db, QWidget *parent)
    : CDialogFrame(parent)
{
    setWindowTitle(settings ? settings->tr(QStringLiteral("Collector Structure Editor"))
                            : QStringLiteral("Collector Structure Editor"));
    dlg = new CDBStructureDlg(settings, db, this);
    setContent(dlg);
}
