/*
 * Builds the two-page frame the setup dialogs share: a stacked widget whose first page is a grid
 * starting with the name row and whose second holds the field table, above a row of buttons.
 * Derived dialogs add step-1 rows through takeStepRow, addStepRow and addIconRows, which hand out
 * grid rows in turn, so rows appear in the order they are added. Ok and Cancel are wired here to
 * OnOk and OnCancel; Back and Next are left for the derived dialog to connect.
 */
#include "setup/setuppages.h"

#include "ui/dialogparts.h"
#include "setup/newcollection.h"
#include "setup/setupwidgets.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace SetupWidgets;
using namespace DialogParts;

CSetupPages::CSetupPages(CAppSettings *settings, const QString &title, const QString &finishText, QWidget *parent)
    : CDialogBody(settings, parent)
{
    QVBoxLayout *outer = makeFrame(title, QMargins(16, 10, 10, 16), 10);

    pages = new QStackedWidget(this);
    outer->addWidget(pages, 1);

    // Step 1: the name and the picture, and what the dialog adds between them.
    step1 = new QWidget(pages);
    step1Grid = new QGridLayout(step1);
    step1Grid->setContentsMargins(0, 0, 0, 0);
    step1Grid->setHorizontalSpacing(10);
    step1Grid->setVerticalSpacing(8);
    nameEdit = new QLineEdit(step1);
    // The name takes row 0, so every dialog's own rows come after it.
    addStepRow(QStringLiteral("Collection Name"), nameEdit);
    // Added first, so step 1 is page 0 and step 2 page 1, as the dialogs' setCurrentIndex calls
    // expect.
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
    okButton = filledButton(finishText, this, settings);
    // Default until a derived dialog moves the default to Next.
    okButton->setDefault(true);
    cancelButton = outlinedButton(tr(QStringLiteral("Cancel")), this, settings);
    buttons->addWidget(backButton);
    buttons->addStretch(1);
    buttons->addWidget(nextButton);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    outer->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &CSetupPages::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CSetupPages::OnCancel);
}

QLabel *CSetupPages::stepLabel(const QString &text)
{
    auto *l = new QLabel(tr(text), step1);
    l->setStyleSheet(QStringLiteral("font-size: 12px;"));
    return l;
}

void CSetupPages::addStepRow(const QString &caption, QWidget *field)
{
    const int row = takeStepRow();
    step1Grid->addWidget(stepLabel(caption), row, 0);
    // A column span of -1 runs to the grid's last column, so the field also covers a third column
    // that another row adds.
    step1Grid->addWidget(field, row, 1, 1, -1);
}

void CSetupPages::addIconRows(QHBoxLayout *extra)
{
    const int row = takeStepRow();
    // A second row is reserved for the button row under the list; the row after it gets the
    // stretch, so spare height collects below the buttons.
    takeStepRow();
    iconList = makeIconList(step1);
    step1Grid->addWidget(stepLabel(QStringLiteral("Choose Icon")), row, 0, Qt::AlignTop);
    step1Grid->addWidget(iconList, row, 1, 1, -1);

    auto *iconRow = new QHBoxLayout;
    customIconButton = outlinedButton(tr(QStringLiteral("Custom Icon")), step1, frameSettings());
    iconRow->addWidget(customIconButton);
    iconRow->addLayout(extra, 1);
    step1Grid->addLayout(iconRow, row + 1, 1, 1, -1);
    step1Grid->setColumnStretch(1, 1);
    step1Grid->setRowStretch(row + 2, 1);
    connect(customIconButton, &QPushButton::clicked, this, &CSetupPages::OnCustomIcon);
}

void CSetupPages::OnCustomIcon()
{
    const QString file = QFileDialog::getOpenFileName(
        this, tr(QStringLiteral("Open Image")), QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
        tr(QStringLiteral("Image Files")) + QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.bmp)"));
    // Four characters or fewer cannot hold a name plus an extension such as ".png"; the empty
    // result of a cancelled dialog is caught here too.
    if (file.size() <= 4)
        return;
    const QImage img(file);
    if (img.isNull())
        return;
    // The picture goes in already scaled to 96 x 96 and is selected at once.
    iconList->setCurrentRow(addIcon(iconList, collectionIcon(img), tr(QStringLiteral("Custom"))));
}
