#pragma once

#include "app/dialogframe.h"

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
class CDBStructureDlg : public QWidget
{
    Q_OBJECT
public:
    CDBStructureDlg(CAppSettings *settings, CCollectionDB *db, QWidget *parent = nullptr);

    QString tr(const QString &text) const;

    QLabel *titleLabel = nullptr;
    QToolButton *hideButton = nullptr;
    QToolButton *exitButton = nullptr;
    QStackedWidget *pages = nullptr;
    QLineEdit *nameEdit = nullptr;
    QListWidget *iconList = nullptr;
    QPushButton *customIconButton = nullptr;
    QPushButton *showAllButton = nullptr;
    QTableWidget *structTable = nullptr;
    QPushButton *backButton = nullptr;
    QPushButton *nextButton = nullptr;
    QPushButton *finishButton = nullptr;
    QPushButton *cancelButton = nullptr;

public slots:
    void OnExit();
    void OnHide();
    void OnOk();
    void OnStep1();
    void OnStep2();
    void OnCustomIcon();
    void OnShowAll();
    void OnCancel();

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
