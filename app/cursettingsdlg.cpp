#include "app/cursettingsdlg.h"

#include "app/appsettings.h"
#include "app/settingschoices.h"
#include "data/collectiondb.h"
#include "app/dialogparts.h"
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
    : QWidget(parent), m_settings(settings), m_collection(collection)
{
    DialogParts::stylePanel(this, settings);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 10, 10, 16);
    outer->setSpacing(12);

    const DialogParts::TitleBar bar =
        DialogParts::makeTitleBar(tr(QStringLiteral("Currency Settings")), this, settings);
    titleLabel = bar.title;
    hideButton = bar.hideButton;
    exitButton = bar.exitButton;
    outer->addLayout(bar.layout);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    auto addRow = [this, grid, &row](const QString &caption, QWidget *control) {
        auto *l = new QLabel(tr(caption), this);
        l->setStyleSheet(QStringLiteral("font-size: 12px;"));
        grid->addWidget(l, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    };

    symbolCombo = new QComboBox(this);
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

    auto *buttons = new QHBoxLayout;
    okButton = DialogParts::filledButton(tr(QStringLiteral("Ok")), this, settings);
    okButton->setDefault(true);
    cancelButton = DialogParts::outlinedButton(tr(QStringLiteral("Cancel")), this, settings);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    outer->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, &CCurSettingsDlg::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CCurSettingsDlg::OnCancel);
    connect(exitButton, &QToolButton::clicked, this, &CCurSettingsDlg::OnExit);
    connect(hideButton, &QToolButton::clicked, this, &CCurSettingsDlg::OnHide);

    if (collection) {
        symbolCombo->setEditText(collection->currencySymbol);
        formatCombo->setCurrentIndex(currencyIndexForChoice(collection->currencyFormat, formatCombo->count()));
        positionCombo->setCurrentIndex(currencyIndexForChoice(collection->currencyPosition, positionCombo->count()));
    }
    resize(sizeHint());
}

bool CCurSettingsDlg::run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
{
    CCurSettingsDlgWin win(settings, collection, parent);
    win.exec();
    return win.dlg->accepted != 0;
}

QString CCurSettingsDlg::tr(const QString &text) const
{
    return thTr(text);
}

void CCurSettingsDlg::OnOk()
{
    if (m_collection) {
        m_collection->currencySymbol = currencySymbolFromText(symbolCombo->currentText());
        m_collection->currencyFormat = currencyChoiceFromIndex(formatCombo->currentIndex());
        m_collection->currencyPosition = currencyChoiceFromIndex(positionCombo->currentIndex());
        accepted = 1;
    }
    window()->close();
}

void CCurSettingsDlg::OnCancel()
{
    window()->close();
}

void CCurSettingsDlg::OnExit()
{
    window()->close();
}

void CCurSettingsDlg::OnHide()
{
    window()->showMinimized();
}

CCurSettingsDlgWin::CCurSettingsDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogFrame(parent)
{
    const QString title = QStringLiteral("Currency Settings");
    setWindowTitle(settings ? settings->tr(title) : title);
    dlg = new CCurSettingsDlg(settings, collection, this);
    setContent(dlg);
}
