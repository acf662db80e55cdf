#pragma once

#include "ui/dialogframe.h"

#include <QWidget>

class CAppSettings;
class CCollectionDB;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

// "Currency Settings": the currency symbol, format and position of the
// current collection. "Ok" stores them into the collection and sets accepted.
class CCurSettingsDlg : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    CCurSettingsDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    // Runs the dialog modally; true when the user pressed "Ok" (the
    // collection's currency members then hold the new choice; its modified
    // flag is left to the caller).
    static bool run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    // 1 once "Ok" stored the choice, else 0.
    qint32 accepted = 0;

    QComboBox *symbolCombo = nullptr;
    QComboBox *formatCombo = nullptr;
    QComboBox *positionCombo = nullptr;

public slots:
    void OnOk() override;

private:
    CAppSettings *m_settings;
    CCollectionDB *m_collection;
};

class CCurSettingsDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CCurSettingsDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);
    CCurSettingsDlg *dlg;
};
