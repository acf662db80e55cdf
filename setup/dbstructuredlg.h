#pragma once

#include "setup/setuppages.h"

#include <QImage>
#include <QWidget>

class CAppSettings;
class CCollectionDB;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;

// The structure editor: changes an open collection's name, picture and field
// captions. Keys, types, order and choice lists stay as they are.
class CDBStructureDlg : public CSetupPages
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    CDBStructureDlg(CAppSettings *settings, CCollectionDB *db, QWidget *parent = nullptr);

    QPushButton *showAllButton = nullptr;
    // "Finish": the frame's okButton.
    QPushButton *finishButton = nullptr;

public slots:
    void OnOk() override;
    void OnStep1();
    void OnStep2();
    void OnShowAll();

private:
    CAppSettings *m_settings;
    CCollectionDB *m_db;
    QImage m_mask;
};

class CDBStructureDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CDBStructureDlgWin(CAppSettings *settings, CCollectionDB *db, QWidget *parent = nullptr);
    CDBStructureDlg *dlg;
};
