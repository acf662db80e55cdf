/*
 * Builds the body of the currency dialog: captioned combo boxes in a grid inside the frame that
 * makeFrame returns, filled from the collection when there is one. OnOk writes the three choices
 * back into the collection and sets accepted. run wraps a body in a CCurSettingsDlgWin, runs it
 * modally, and reports the body's accepted flag once exec returns.
 */
#include "app/cursettingsdlg.h"

#include "app/appsettings.h"
#include "app/settingschoices.h"
#include "data/collectiondb.h"
#include "ui/dialogparts.h"
#include "app/translator.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SettingsChoices;

CCurSettingsDlg::CCurSettingsDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogBody(settings, parent), m_settings(settings), m_collection(collection)
{
    QVBoxLayout *outer = makeFrame(tr(QStringLiteral("Currency Settings")));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    // row is captured by reference, so each call places its label and control on the next grid
    // row. Captions are translated through the program's tr.
    auto addRow = [this, grid, &row](const QString &caption, QWidget *control) {
        auto *l = new QLabel(tr(caption), this);
        l->setStyleSheet(QStringLiteral("font-size: 12px;"));
        grid->addWidget(l, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    };

    symbolCombo = new QComboBox(this);
    // The symbol box is editable, and NoInsert lets the user type a symbol that is not in the list
    // without adding it there. OnOk reads the typed text through currentText.
    symbolCombo->setEditable(true);
    symbolCombo->setInsertPolicy(QComboBox::NoInsert);
    symbolCombo->addItems(currencySymbols());
    addRow(QStringLiteral("Currency"), symbolCombo);

    formatCombo = new QComboBox(this);
    formatCombo->addItem(tr(QStringLiteral("Float")) + QStringLiteral(" (12.3)"));
    formatCombo->addItem(tr(QStringLiteral("Fixed")) + QStringLiteral(" (12.30)"));
    addRow(QStringLiteral("Format"), formatCombo);

    positionCombo = new QComboBox(this);
    positionCombo->addItem(tr(QStringLiteral("Hidden")));
    positionCombo->addItem(tr(QStringLiteral("Left")));
    positionCombo->addItem(tr(QStringLiteral("Right")));
    addRow(QStringLiteral("Position"), positionCombo);

    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 180);
    outer->addLayout(grid);
    outer->addStretch(1);

    addOkCancel();

    // Without a collection, every combo keeps its first item and nothing is stored on Ok.
    if (collection) {
        symbolCombo->setEditText(collection->currencySymbol);
        // The conversion receives both the stored choice and the number of items in the combo box.
        formatCombo->setCurrentIndex(currencyIndexForChoice(collection->currencyFormat, formatCombo->count()));
        positionCombo->setCurrentIndex(currencyIndexForChoice(collection->currencyPosition, positionCombo->count()));
    }
    // Called after every row and the Ok/Cancel buttons have been added, so the dialog opens at the
    // size its whole layout asks for.
    resize(sizeHint());
}

bool CCurSettingsDlg::run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
{
    CCurSettingsDlgWin win(settings, collection, parent);
    win.exec();
    // win lives on the stack and owns dlg through its parent, so dlg can still be read after exec.
    // accepted becomes 1 only when OnOk ran with a collection, so Cancel, or a run without one,
    // gives false.
    return win.dlg->accepted != 0;
}

void CCurSettingsDlg::OnOk()
{
    if (m_collection) {
        m_collection->currencySymbol = currencySymbolFromText(symbolCombo->currentText());
        m_collection->currencyFormat = currencyChoiceFromIndex(formatCombo->currentIndex());
        m_collection->currencyPosition = currencyChoiceFromIndex(positionCombo->currentIndex());
        accepted = 1;
    }
    // Closes the dialog even when there was no collection to store into; accepted then stays 0.
    finish(QDialog::Accepted);
}

CCurSettingsDlgWin::CCurSettingsDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogFrame(parent)
{
    const QString title = QStringLiteral("Currency Settings");
    // The title is translated through the settings when they are given, and shown as it is
    // otherwise.
    setWindowTitle(settings ? settings->tr(title) : title);
    dlg = new CCurSettingsDlg(settings, collection, this);
    setContent(dlg);
}
