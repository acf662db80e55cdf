#pragma once

#include <QList>
#include <QWidget>

class CAppSettings;
class CCollectionDB;
class QAction;
class QActionGroup;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct ItemRec;

// The category tree at the left of the collection window: the items that pass
// the active filter, grouped by the values of the field chosen in its "Sort
// by" menu (a category field, or a Text List field such as the authors: one
// group per person). Groups no shown item is in are left out unless the
// setting shows them. Choosing an item emits its identifier.
class CCategoryList : public QWidget
{
    Q_OBJECT
public:
    CCategoryList(CAppSettings *settings, CCollectionDB *db, QWidget *parent = nullptr);

    // Rebuilds the "Sort by" menu (keeping the checked caption) and the tree.
    void fill();
    // Rebuilds the "Sort by" menu with entry choice checked (clamped as
    // activateChoice does) and the tree once.
    void fill(int choice);
    // Index of the checked "Sort by" entry, -1 when there is none.
    int currentChoice() const;
    int choiceCount() const { return m_actions.size(); }
    // Checks the entry (clamped: negative -> first, past the end -> last) and fills the tree.
    void activateChoice(int index);
    // Identifiers of the items under top-level entry t, in child order.
    QList<qint32> groupIds(int t) const;
    // Whether groups without items are shown: the setting, saved at once
    // with the program's other settings.
    void setShowEmptyGroups(bool show);
    bool showsEmptyGroups() const { return m_showEmpty; }
    // Re-applies the colour scheme's sheets.
    void applyStyle();
    // The item with this id left the collection: it leaves its groups, their
    // counts follow, and a group of values that is left empty goes.
    void removeItem(qint32 id);
    // The item at itemIndex came into the collection: it joins its groups
    // at its place among their items; the tree is not rebuilt.
    void insertItem(int itemIndex);

    QTreeWidget *tree = nullptr;
    QPushButton *sortButton = nullptr;
    QMenu *sortMenu = nullptr;
    // "Show empty groups" in the "Sort by" menu.
    QAction *showEmptyAction = nullptr;

signals:
    void itemSelected(int id);

public slots:
    void OnSort();
    void OnCatChange();
    void OnItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr(const QString &text) const;
    void rebuildMenu();

    CAppSettings *m_settings;
    CCollectionDB *m_db;
    QActionGroup *m_group = nullptr;
    QList<QAction *> m_actions;
    QAction *m_emptySeparator = nullptr;
    bool m_showEmpty = false;
    QList<int> m_fields; // field index of each action
    // Per group: its items, the value or choice it stands for (empty for
    // "Uncategorized", always the first) and its tree entry (null while it
    // is left out for being empty).
    QList<QList<qint32>> m_groupIds;
    QList<QString> m_groupNames;
    QList<QTreeWidgetItem *> m_tops;

    QString groupLabel(int t) const;
    bool showsEmpty() const;
    // Whether group t has an entry in the tree when it holds no item.
    bool keepsEmptyGroup(int t) const;
    // The group of a top-level entry, -1 for none.
    int groupOf(const QTreeWidgetItem *top) const { return int(m_tops.indexOf(const_cast<QTreeWidgetItem *>(top))); }
    // Gives group t its entry, among the others in group order.
    void showGroup(int t);
    // Makes the entries of a group's items (when the group is opened).
    void makeChildren(QTreeWidgetItem *top);
    QTreeWidgetItem *childFor(const ItemRec *item) const;
};
