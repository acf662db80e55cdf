#include "setup/newfiledlg.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "setup/defaultstructure.h"
#include "setup/newcollection.h"
#include "setup/setupwidgets.h"
#include "setup/structureedit.h"
#include "window/infodlg.h"

#include <QCheckBox>
#include <QComboBox>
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

CNewFileDlg::CNewFileDlg(CAppSettings *settings, CCollectionDB *db, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_db(db)
{
    stylePanel(this, settings);
    if (settings)
        m_mask = stockPictureMask(settings->imagesFolder);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 10, 10, 16);
    outer->setSpacing(10);

    const TitleBar bar = makeTitleBar(tr(QStringLiteral("New Collection")), this, settings);
    titleLabel = bar.title;
    hideButton = bar.hideButton;
    exitButton = bar.exitButton;
    outer->addLayout(bar.layout);

    pages = new QStackedWidget(this);
    outer->addWidget(pages, 1);

    // Step 1: name, file and picture.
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
    nameEdit = new QLineEdit(step1);
    grid->addWidget(label(QStringLiteral("Collection Name")), 0, 0);
    grid->addWidget(nameEdit, 0, 1, 1, 2);

    pathEdit = new QLineEdit(step1);
    pathEdit->setReadOnly(true);
    browseButton = outlinedButton(QStringLiteral("..."), step1, settings);
    browseButton->setMinimumWidth(40);
    grid->addWidget(label(QStringLiteral("Collection File")), 1, 0);
    grid->addWidget(pathEdit, 1, 1);
    grid->addWidget(browseButton, 1, 2);

    typeCombo = new QComboBox(step1);
    typeCombo->addItem(tr(QStringLiteral("Vider")));
    grid->addWidget(label(QStringLiteral("Collection Type")), 2, 0);
    grid->addWidget(typeCombo, 2, 1, 1, 2);

    iconList = makeIconList(step1);
    grid->addWidget(label(QStringLiteral("Choose Icon")), 3, 0, Qt::AlignTop);
    grid->addWidget(iconList, 3, 1, 1, 2);

    auto *iconRow = new QHBoxLayout;
    customIconButton = outlinedButton(tr(QStringLiteral("Custom Icon")), step1, settings);
    customCheck = new QCheckBox(tr(QStringLiteral("Customize structure")), step1);
    iconRow->addWidget(customIconButton);
    iconRow->addStretch(1);
    iconRow->addWidget(customCheck);
    grid->addLayout(iconRow, 4, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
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
    createButton = filledButton(tr(QStringLiteral("Create")), this, settings);
    cancelButton = outlinedButton(tr(QStringLiteral("Cancel")), this, settings);
    buttons->addWidget(backButton);
    buttons->addStretch(1);
    buttons->addWidget(nextButton);
    buttons->addWidget(createButton);
    buttons->addWidget(cancelButton);
    outer->addLayout(buttons);

    connect(exitButton, &QToolButton::clicked, this, &CNewFileDlg::OnExit);
    connect(hideButton, &QToolButton::clicked, this, &CNewFileDlg::OnHide);
    connect(createButton, &QPushButton::clicked, this, &CNewFileDlg::OnOk);
    connect(backButton, &QPushButton::clicked, this, &CNewFileDlg::OnStep1);
    connect(nextButton, &QPushButton::clicked, this, &CNewFileDlg::OnStep2);
    connect(browseButton, &QPushButton::clicked, this, &CNewFileDlg::OnBrowse);
    connect(customIconButton, &QPushButton::clicked, this, &CNewFileDlg::OnCustomIcon);
    connect(cancelButton, &QPushButton::clicked, this, &CNewFileDlg::OnCancel);
    connect(typeCombo, &QComboBox::currentIndexChanged, this, &CNewFileDlg::OnColTypeChanged);
    connect(customCheck, &QCheckBox::stateChanged, this, &CNewFileDlg::OnCustomStateChanged);

    pathEdit->setText(defaultCollectionPath(CStorage::documentsFolder()));
    OnColTypeChanged(typeCombo->currentIndex());
    OnStep1();
    nameEdit->setFocus();
    resize(sizeHint().expandedTo(QSize(760, 0)));
}

QString CNewFileDlg::tr(const QString &text) const
{
    return DialogParts::tr(m_settings, text);
}

void CNewFileDlg::OnExit()
{
    window()->close();
}

void CNewFileDlg::OnHide()
{
    window()->showMinimized();
}

void CNewFileDlg::OnCancel()
{
    window()->close();
}

void CNewFileDlg::OnCustomStateChanged(int state)
{
    const bool custom = state == Qt::Checked;
    createButton->setVisible(!custom);
    nextButton->setVisible(custom);
}

void CNewFileDlg::OnStep1()
{
    pages->setCurrentIndex(0);
    backButton->hide();
    OnCustomStateChanged(customCheck->checkState());
}

void CNewFileDlg::OnStep2()
{
    pages->setCurrentIndex(1);
    backButton->show();
    nextButton->hide();
    createButton->show();
    // The table shows the default structure; the collection itself is
    // filled only on "Create", so that a cancelled wizard leaves it as it was.
    CCollectionDB preview(nullptr, m_settings ? m_settings->folders() : ProgramFolders::standard());
    buildDefaultStructure(preview);
    fillFieldTable(structTable, preview.fields, m_settings);
    m_built = true;
}

void CNewFileDlg::OnColTypeChanged(int)
{
    iconList->clear();
    if (!m_settings)
        return;
    for (const StockPicture &p : stockCollectionPictures(m_settings->imagesFolder, m_mask))
        addIcon(iconList, p.image, tr(QStringLiteral("Vider")) + QLatin1Char(' ') + QString::number(p.number));
    if (iconList->count() > 0)
        iconList->setCurrentRow(0);
}

void CNewFileDlg::OnCustomIcon()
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

void CNewFileDlg::OnBrowse()
{
    InfoPages::message(m_settings, this, QStringLiteral("Warning"),
                       tr(QStringLiteral("Please consider: it's not recommended")) + QStringLiteral("\r\n")
                           + tr(QStringLiteral("to change default database location!")));
    const QString file = QFileDialog::getSaveFileName(
        this, tr(QStringLiteral("New Rizodaror AzevUrir")), CStorage::documentsFolder(),
        tr(QStringLiteral("Vider Tomeharbourage Files")) + QStringLiteral(" (*") + collectionExtension()
            + QStringLiteral(")"));
    if (!file.isEmpty())
        pathEdit->setText(file);
}

QImage CNewFileDlg::chosenPicture() const
{
    const QImage current = currentIcon(iconList);
    if (!current.isNull())
        return current;
    return m_settings ? defaultCollectionPicture(m_settings->imagesFolder) : QImage();
}

void CNewFileDlg::buildCollection()
{
    buildDefaultStructure(*m_db);
    setNewCollectionHeader(*m_db, nameEdit->text(), chosenPicture());
}

void CNewFileDlg::showError(const QString &message)
{
    InfoPages::message(m_settings, this, QStringLiteral("Error"), message);
}

void CNewFileDlg::OnOk()
{
    QString path;
    switch (checkNewCollection(pathEdit->text(), nameEdit->text(), &path)) {
    case NewCollectionCheck::EmptyPath:
        showError(tr(QStringLiteral("Wrong database file name!")));
        return;
    case NewCollectionCheck::EmptyName:
        showError(tr(QStringLiteral("Wrong collection name!")));
        return;
    case NewCollectionCheck::Exists:
        showError(tr(QStringLiteral("Files or folders for new collection already exists!")) + QStringLiteral("\r\n")
                  + tr(QStringLiteral("Use another file name!")));
        return;
    case NewCollectionCheck::Ok:
        break;
    }
    // Only now is the collection replaced: the default structure, with the
    // captions typed in step 2 when that step is in use.
    buildCollection();
    if (customCheck->isChecked() && m_built)
        applyFieldCaptions(m_db->fields, tableCaptions(structTable));
    filePath = path;
    result = 0;
    window()->close();
}

CNewFileDlgWin::CNewFileDlgWin(CAppSettings *settings, CCollectionDB *db, QWidget *parent)
    : CDialogFrame(parent)
{
    setWindowTitle(settings ? settings->tr(QStringLiteral("New Collection")) : QStringLiteral("New Collection"));
    dlg = new CNewFileDlg(settings, db, this);
    setContent(dlg);
}
