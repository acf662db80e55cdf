#pragma once

#include "ui/dialogframe.h"

#include <QWidget>
#include <functional>

class CAppSettings;
class CCollectionDB;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
struct FilterCond;

// The "Filter Editor": edits the collection's saved filters in place and
// chooses the active one (the selected row of its filter list: 0 "None",
// 1 "Search", r >= 2 saved filter r - 2). A filter's entries are conditions
// and groups of conditions (one level deep); a group's line holds its
// conditions below it. "Save" stores the chosen filter (the search too)
// as a new saved filter under a name.
class CDataFilterDlg : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    CDataFilterDlg(CAppSettings *settings, CCollectionDB *db, QWidget *parent = nullptr);

    // Selects a row of the filter list (the caller presets the active filter).
    void selectRow(int row);
    // The selected row of the filter list, -1 when none.
    int selectedRow() const;

    QListWidget *filterList = nullptr;
    QTreeWidget *entryTree = nullptr;
    QComboBox *fieldBox = nullptr;
    QComboBox *joinerBox = nullptr;
    QComboBox *operatorBox = nullptr;
    QLineEdit *valueEdit = nullptr;
    QCheckBox *caseBox = nullptr;
    QPushButton *newButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *saveButton = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *updateButton = nullptr;
    QPushButton *addGroupButton = nullptr;
    QPushButton *deleteEntryButton = nullptr;

    // Asks a yes/no question; true for yes. Replaceable for tests.
    std::function<bool(const QString &)> confirm;
    // Asks for a new filter's name; empty for none. Replaceable for tests.
    std::function<QString()> askName;

public slots:
    void OnItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);
    void OnFilterItemChanged();
    void OnNew();
    void OnDelete();
    void OnAddElem();
    void OnAddGroup();
    void OnSave();
    void OnDelElem();
    void OnUpdateElem();

private:
    void fillFilterList();
    void updateEnabled();
    int savedFilter() const; // index of the selected saved filter, -1 for none
    int currentEntry() const; // index of the current tree line's entry, -1 for none
    int currentChild() const; // index in its group of the current line's condition, -1 for none
    void selectEntry(int index, int child);
    FilterCond entryFromWidgets() const;
    void selectEntry(int index);

    CAppSettings *m_settings;
    CCollectionDB *m_db;
};

class CDataFilterDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CDataFilterDlgWin(CAppSettings *settings, CCollectionDB *db, QWidget *parent = nullptr);
    CDataFilterDlg *dlg;
};
