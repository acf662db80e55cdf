#pragma once

#include "ui/dialogframe.h"
#include "output/layoutrows.h"

#include <QWidget>

class CAppSettings;
class CCollectionDB;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;

// "Layout Manager": for every field (but icons and type 12) the order in
// which the generated preview template places it, its page section and the
// styles of its caption and value. Rows are reordered by dragging their
// header or with "Up" and "Down"; nothing changes until "OK".
class CLayoutManagerDlg : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    CLayoutManagerDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    // Runs the dialog modally; 1 when "OK" wrote the layout, else 0.
    static int run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    // The rows in their visual order, as the boxes show them now.
    QList<LayoutRows::Row> visualRows() const;

    qint32 result = 0;

    QTableWidget *table = nullptr;
    QPushButton *upButton = nullptr;
    QPushButton *downButton = nullptr;

public slots:
    void OnOk() override;
    void OnCurrentIndexChanged(int);
    void OnUp();
    void OnDown();

private:
    QComboBox *box(int row, int column) const;
    void moveCurrent(int step);

    CAppSettings *m_settings;
    CCollectionDB *m_collection;
};

class CLayoutManagerDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CLayoutManagerDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);
    CLayoutManagerDlg *dlg;
};
