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
// the active filter, grouped by the values of the category field chosen in its
// "Sort by" menu. Choosing an item emits its identifier.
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
    QList<qint32> groupIds(int t) const { return m_groupIds.value(t); }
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
    QList<int> m_fields; // field index of each action
    QList<QList<qint32>> m_groupIds;
    // Per top-level entry: the value or choice it stands for (empty for
    // "Uncategorized", always the first).
    QList<QString> m_groupNames;

    QString groupLabel(int t) const;
    // Makes the entries of a group's items (when the group is opened).
    void makeChildren(QTreeWidgetItem *top);
    QTreeWidgetItem *childFor(const ItemRec *item) const;
};
