/*
 * Builds the settings form inside the frame provided by CDialogBody: a grid of labelled controls
 * filled from the stored settings, which OnOk writes back and saves. CSettingsDlgWin puts the form
 * into a CDialogFrame. run shows it through the frame's own event loop and reports whether the
 * settings were saved. Every index-to-value conversion goes through SettingsChoices, so the combos
 * must be filled in the order of its lists.
 */
#include "app/settingsdlg.h"

#include "app/appsettings.h"
#include "app/settingschoices.h"
#include "ui/dialogparts.h"
#include "app/translator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace SettingsChoices;

CSettingsDlg::CSettingsDlg(CAppSettings *settings, QWidget *parent)
    : CDialogBody(settings, parent), m_settings(settings)
{
    QVBoxLayout *outer = makeFrame(tr(QStringLiteral("Settings")));

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    int row = 0;
    // Captions are passed untranslated and translated here, so one call both labels and places a
    // row.
    auto addRow = [this, grid, &row](const QString &caption, QWidget *control) {
        auto *l = new QLabel(tr(caption), this);
        l->setStyleSheet(QStringLiteral("font-size: 12px;"));
        grid->addWidget(l, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    };

    autoSaveCombo = new QComboBox(this);
    for (int minutes : autoSaveMinutesList()) {
        // The 0 entry of the list gets the "off" caption; every other entry shows its number.
        if (minutes > 0)
            autoSaveCombo->addItem(QString::number(minutes) + QLatin1Char(' ') + tr(QStringLiteral("min")));
        else
            autoSaveCombo->addItem(tr(QStringLiteral("AutoSave OFF")));
    }
    addRow(QStringLiteral("Auto Save Timeout"), autoSaveCombo);

    backupCountCombo = new QComboBox(this);
    for (int count : backupCountList()) {
        if (count > 0)
            backupCountCombo->addItem(QString::number(count));
        else
            backupCountCombo->addItem(tr(QStringLiteral("Backup OFF")));
    }
    addRow(QStringLiteral("Backup's count"), backupCountCombo);

    backupFolderEdit = new QLineEdit(this);
    addRow(QStringLiteral("Backup folder"), backupFolderEdit);

    geometryCheck = new QCheckBox(tr(QStringLiteral("Save Position")), this);
    addRow(QStringLiteral("Save Collector Window Geometry"), geometryCheck);

    updateCombo = new QComboBox(this);
    for (const QString &caption : updateCheckCaptions())
        updateCombo->addItem(tr(caption));
    addRow(QStringLiteral("Check for Updates"), updateCombo);

    animationCombo = new QComboBox(this);
    for (const QString &caption : startupAnimationCaptions())
        animationCombo->addItem(tr(caption));
    addRow(QStringLiteral("Show Startup Animation"), animationCombo);

    languageCombo = new QComboBox(this);
    if (settings)
        languageCombo->addItems(settings->languageNames);
    addRow(QStringLiteral("Language"), languageCombo);

    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(1, 320);
    outer->addLayout(grid);
    outer->addStretch(1);

    addOkCancel();

    // With no settings, each combo keeps its first entry (the language combo stays empty), the
    // folder stays blank and the box stays unchecked.
    if (settings) {
        autoSaveCombo->setCurrentIndex(autoSaveIndexForMinutes(settings->autoSaveMinutes));
        backupCountCombo->setCurrentIndex(backupIndexForCount(settings->backupCount));
        backupFolderEdit->setText(settings->backupFolder);
        // Shows the start of a long path rather than its end.
        backupFolderEdit->setCursorPosition(0);
        geometryCheck->setChecked(settings->saveGeometry);
        updateCombo->setCurrentIndex(updateCheckIndexForCode(settings->updateCheck));
        animationCombo->setCurrentIndex(startupAnimationIndexForValue(settings->startupAnimation));
        // Before a language was chosen the program speaks its own language, English.
        int language = int(settings->languageNames.indexOf(settings->language));
        if (language < 0 && settings->language.isEmpty())
            language = int(settings->languageNames.indexOf(QStringLiteral("English")));
        // A stored language missing from the list, or a missing "English" entry, gives -1, and the
        // combo then shows nothing selected.
        languageCombo->setCurrentIndex(language);
    }
    resize(sizeHint());
}

bool CSettingsDlg::run(CAppSettings *settings, QWidget *parent)
{
    CSettingsDlgWin win(settings, parent);
    win.exec();
    // accepted becomes 1 only in OnOk with settings present, right after saving, so a true result
    // means the settings were written.
    return win.dlg->accepted != 0;
}

void CSettingsDlg::OnOk()
{
    if (m_settings) {
        // All fields are assigned first, so the single save call below writes them all together.
        m_settings->autoSaveMinutes = autoSaveMinutesForIndex(autoSaveCombo->currentIndex());
        m_settings->backupCount = backupCountForIndex(backupCountCombo->currentIndex());
        // A blank folder would put the copies into the root folder: keep the old one.
        if (!backupFolderEdit->text().trimmed().isEmpty())
            m_settings->backupFolder = backupFolderEdit->text();
        m_settings->saveGeometry = geometryCheck->isChecked();
        m_settings->updateCheck = updateCheckForIndex(updateCombo->currentIndex());
        m_settings->startupAnimation = startupAnimationForIndex(animationCombo->currentIndex());
        // With no language chosen (the stored one is not in the list) the stored one stays.
        if (languageCombo->currentIndex() >= 0)
            m_settings->language = languageCombo->currentText();
        m_settings->save();
        accepted = 1;
    }
    finish(QDialog::Accepted);
}

CSettingsDlgWin::CSettingsDlgWin(CAppSettings *settings, QWidget *parent) : CDialogFrame(parent)
{
    const QString title = QStringLiteral("Settings");
    // Without settings the untranslated title is used.
    setWindowTitle(settings ? settings->tr(title) : title);
    dlg = new CSettingsDlg(settings, this);
    // setContent reparents the form into the frame and sizes the frame to the form plus the
    // margin.
    setContent(dlg);
}
