#pragma once

#include "ui/dialogframe.h"

#include <QWidget>

class CAppSettings;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// "Settings": one control per application setting. "Ok" stores every choice
// into the settings and saves the settings file; "Cancel" and the frame's exit
// change nothing.
class CSettingsDlg : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    explicit CSettingsDlg(CAppSettings *settings, QWidget *parent = nullptr);

    // Runs the dialog modally; true when the user pressed "Ok" (the settings
    // are then stored and saved).
    static bool run(CAppSettings *settings, QWidget *parent = nullptr);

    // 1 once "Ok" stored the settings, else 0.
    qint32 accepted = 0;

    QComboBox *autoSaveCombo = nullptr;
    QComboBox *backupCountCombo = nullptr;
    QLineEdit *backupFolderEdit = nullptr;
    QCheckBox *geometryCheck = nullptr;
    QComboBox *updateCombo = nullptr;
    QComboBox *animationCombo = nullptr;
    QComboBox *languageCombo = nullptr;

public slots:
    void OnOk() override;

private:
    CAppSettings *m_settings;
};

class CSettingsDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    explicit CSettingsDlgWin(CAppSettings *settings, QWidget *parent = nullptr);
    CSettingsDlg *dlg;
};
