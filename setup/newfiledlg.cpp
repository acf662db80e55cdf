/*
 * Drives the new-collection wizard on top of the shared setup pages. The constructor adds the file
 * path, the type combo and the picture list to step 1, and the buttons switch between step 1 and
 * the field-caption table of step 2. The given collection is left alone until OnOk passes
 * checkNewCollection. Only then is the default structure built into it and its name and picture
 * set, and the table's captions are applied when "Customize structure" is ticked and step 2 was
 * shown. m_built records that step 2 filled the table, and CNewFileDlgWin only wraps the wizard in
 * a dialog frame.
 */
#include "setup/newfiledlg.h"

#include "app/appsettings.h"
#include "app/translator.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "setup/defaultstructure.h"
#include "setup/newcollection.h"
#include "setup/setupwidgets.h"
#include "setup/structureedit.h"
#include "ui/infodlg.h"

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
    : CSetupPages(settings, thTr(QStringLiteral("New Collection")), thTr(QStringLiteral("Create")), parent),
      m_settings(settings), m_db(db)
{
    // Without settings the mask stays null; it is read only in OnColTypeChanged, which returns
    // early in that case.
    if (settings)
        m_mask = stockPictureMask(settings->imagesFolder);
    // createButton is the frame's okButton, so showing, hiding or making it default acts on the
    // button wired to OnOk.
    createButton = okButton;

    // Step 1: name, file, type and picture.
    pathEdit = new QLineEdit(step1);
    // Read-only: the path changes only through the default set below or the save dialog in
    // OnBrowse.
    pathEdit->setReadOnly(true);
    browseButton = outlinedButton(QStringLiteral("..."), step1, settings);
    browseButton->setMinimumWidth(40);
    // This row is built by hand instead of with addStepRow because it needs a third column for the
    // browse button; takeStepRow still claims the row so later rows go under it.
    const int pathRow = takeStepRow();
    step1Grid->addWidget(stepLabel(QStringLiteral("Collection File")), pathRow, 0);
    step1Grid->addWidget(pathEdit, pathRow, 1);
    step1Grid->addWidget(browseButton, pathRow, 2);

    typeCombo = new QComboBox(step1);
    typeCombo->addItem(tr(QStringLiteral("Vider")));
    addStepRow(QStringLiteral("Collection Type"), typeCombo);

    auto *iconRow = new QHBoxLayout;
    customCheck = new QCheckBox(tr(QStringLiteral("Customize structure")), step1);
    iconRow->addStretch(1);
    iconRow->addWidget(customCheck);
    // addIconRows puts "Custom Icon" first and then this layout, so the stretch pushes the
    // checkbox to the right.
    addIconRows(iconRow);

    connect(backButton, &QPushButton::clicked, this, &CNewFileDlg::OnStep1);
    connect(nextButton, &QPushButton::clicked, this, &CNewFileDlg::OnStep2);
    connect(browseButton, &QPushButton::clicked, this, &CNewFileDlg::OnBrowse);
    connect(typeCombo, &QComboBox::currentIndexChanged, this, &CNewFileDlg::OnColTypeChanged);
    connect(customCheck, &QCheckBox::stateChanged, this, &CNewFileDlg::OnCustomStateChanged);

    pathEdit->setText(defaultCollectionPath(CStorage::documentsFolder()));
    // The first addItem fired the index signal before this connect existed, so the picture list is
    // filled by this direct call.
    OnColTypeChanged(typeCombo->currentIndex());
    // Shows step 1 and sets Create or Next to match the unticked checkbox.
    OnStep1();
    nameEdit->setFocus();
    // At least 760 pixels wide, so step 2's field table, fixed at 696 pixels, fits beside the 16
    // and 10 pixel side margins.
    resize(sizeHint().expandedTo(QSize(760, 0)));
}

void CNewFileDlg::OnCustomStateChanged(int state)
{
    // With customize ticked, step 1 ends in Next instead of Create.
    const bool custom = state == Qt::Checked;
    createButton->setVisible(!custom);
    nextButton->setVisible(custom);
    // Enter presses the filled button that shows.
    (custom ? nextButton : createButton)->setDefault(true);
}

void CNewFileDlg::OnStep1()
{
    pages->setCurrentIndex(0);
    backButton->hide();
    // Reapplies the button state from the checkbox, undoing what OnStep2 set when Back is pressed.
    OnCustomStateChanged(customCheck->checkState());
}

void CNewFileDlg::OnStep2()
{
    pages->setCurrentIndex(1);
    backButton->show();
    nextButton->hide();
    createButton->show();
    createButton->setDefault(true);
    // The table shows the default structure; the collection itself is
    // filled only on "Create", so that a cancelled wizard leaves it as it was.
    CCollectionDB preview(nullptr, m_settings ? m_settings->folders() : ProgramFolders::standard());
    buildDefaultStructure(preview);
    fillFieldTable(structTable, preview.fields, m_settings);
    // Lets OnOk apply table captions only once the table has actually been filled.
    m_built = true;
}

// The index is ignored: the list is rebuilt from the stock pictures whatever the type.
void CNewFileDlg::OnColTypeChanged(int)
{
    iconList->clear();
    if (!m_settings)
        return;
    for (const StockPicture &p : stockCollectionPictures(m_settings->imagesFolder, m_mask))
        addIcon(iconList, p.image, tr(QStringLiteral("Vider")) + QLatin1Char(' ') + QString::number(p.number));
    // Selects the first picture so chosenPicture has a current item; when no stock picture loaded,
    // nothing is selected.
    if (iconList->count() > 0)
        iconList->setCurrentRow(0);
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
    // A cancelled save dialog returns an empty string and keeps the current path.
    if (!file.isEmpty())
        pathEdit->setText(file);
}

QImage CNewFileDlg::chosenPicture() const
{
    const QImage current = currentIcon(iconList);
    if (!current.isNull())
        return current;
    // Reached when nothing is selected in the list.
    return m_settings ? defaultCollectionPicture(m_settings->imagesFolder) : QImage();
}

void CNewFileDlg::buildCollection()
{
    // Builds into the collection passed to the constructor, replacing what it held.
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
    // The checks run in the enum's order, so an empty path and an empty name together report only
    // the path; path receives the typed path with ".bth" only on Ok.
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
    // Captions are applied only while the box is ticked and step 2 has been shown; unticking it
    // after visiting step 2 discards the typed captions.
    if (customCheck->isChecked() && m_built)
        applyFieldCaptions(m_db->fields, tableCaptions(structTable));
    filePath = path;
    result = 0;
    finish(QDialog::Accepted);
}

CNewFileDlgWin::CNewFileDlgWin(CAppSettings *settings, CCollectionDB *db, QWidget *parent) : CDialogFrame(parent)
{
    // Without settings the title stays untranslated.
    setWindowTitle(settings ? settings->tr(QStringLiteral("New Collection")) : QStringLiteral("New Collection"));
    dlg = new CNewFileDlg(settings, db, this);
    setContent(dlg);
}
