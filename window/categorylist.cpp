/*
 * Shows the collection's items in a one-column tree, grouped by a grouping field chosen from a
 * "Sort by" menu, and keeps the groups current as single items are added or removed. rebuildMenu
 * makes one exclusive checkable action per field from groupingFields. activateChoice checks one of
 * them, and OnCatChange rebuilds the groups from buildCategoryGroups. Three parallel lists,
 * indexed by group number t, hold each group's item ids, its name, and its top-level tree item,
 * which is null while the group is hidden. Shown groups sit in the tree in group order, and a
 * group's entries are made only when it is expanded. Selecting an entry emits itemSelected with
 * its item id.
 */
#include "window/categorylist.h"
#include "setup/shownvalues.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "filters/filtereval.h"
#include "editing/categorygroups.h"
#include "window/celltext.h"
#include "app/translator.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QTreeWidget>

CCategoryList::CCategoryList(CAppSettings *settings, CCollectionDB *db, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_db(db)
{
    sortButton = new QPushButton(tr(QStringLiteral("Sort by")), this);
    sortButton->setFocusPolicy(Qt::TabFocus);
    tree = new QTreeWidget(this);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    tree->setAccessibleName(tr(QStringLiteral("Categories")));
    sortMenu = new QMenu(tr(QStringLiteral("Sort by")), this);
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    connect(sortButton, &QPushButton::clicked, this, &CCategoryList::OnSort);
    connect(tree, &QTreeWidget::currentItemChanged, this, &CCategoryList::OnItemChanged);
    // A click on the book that is current in the tree shows it again too.
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) { OnItemChanged(item, nullptr); });
    // Entries are made lazily, on the first expansion of a group.
    connect(tree, &QTreeWidget::itemExpanded, this, &CCategoryList::makeChildren);
    // Empty groups are hidden when there are no settings.
    m_showEmpty = m_settings && m_settings->showEmptyGroups;
    // The separator is the anchor the field actions are inserted before, so they stay above "Show
    // empty groups".
    m_emptySeparator = sortMenu->addSeparator();
    showEmptyAction = sortMenu->addAction(tr(QStringLiteral("Show empty groups")));
    showEmptyAction->setCheckable(true);
    showEmptyAction->setChecked(showsEmpty());
    connect(showEmptyAction, &QAction::toggled, this, &CCategoryList::setShowEmptyGroups);
    applyStyle();
}

QString CCategoryList::tr(const QString &text) const
{
    // Routes the widget's captions through the program's translation.
    return thTr(text);
}

void CCategoryList::applyStyle()
{
    if (!m_settings)
        return;
    setStyleSheet(m_settings->schemes.sheet(3) + m_settings->schemes.sheet(4));
    sortMenu->setStyleSheet(m_settings->schemes.popupSheet());
}

void CCategoryList::fill()
{
    // The chosen field is remembered by its caption, so it survives a rebuild even if its position
    // changes. Example: "Author" checked and now at position 2 gives 2; if nothing is checked or
    // the caption is gone, position 0 is used.
    QString remembered;
    if (QAction *a = m_group->checkedAction())
        remembered = a->text();
    rebuildMenu();
    int toCheck = 0;
    for (int i = 0; i < m_actions.size(); ++i)
        if (!remembered.isEmpty() && m_actions.at(i)->text() == remembered) {
            toCheck = i;
            break;
        }
    activateChoice(toCheck);
}

void CCategoryList::fill(int choice)
{
    rebuildMenu();
    // The choice is clamped by activateChoice.
    activateChoice(choice);
}

void CCategoryList::rebuildMenu()
{
    for (QAction *a : std::as_const(m_actions)) {
        // Each old action is disconnected and taken out of the group and the menu before it is
        // deleted.
        disconnect(a, &QAction::triggered, this, &CCategoryList::OnCatChange);
        m_group->removeAction(a);
        sortMenu->removeAction(a);
        delete a;
    }
    m_actions.clear();
    m_fields = groupingFields(*m_db);
    for (int i = 0; i < m_fields.size(); ++i) {
        // The caption is that field's caption from the collection, translated.
        auto *a = new QAction(tr(m_db->fields.at(m_fields.at(i)).caption), sortMenu);
        a->setCheckable(true);
        m_group->addAction(a);
        sortMenu->insertAction(m_emptySeparator, a);
        connect(a, &QAction::triggered, this, &CCategoryList::OnCatChange);
        m_actions.append(a);
    }
}

int CCategoryList::currentChoice() const
{
    for (int i = 0; i < m_actions.size(); ++i)
        if (m_actions.at(i)->isChecked())
            return i;
    // -1 when nothing is checked, which happens when there are no grouping fields.
    return -1;
}

void CCategoryList::activateChoice(int index)
{
    if (m_actions.isEmpty()) {
        // With no fields, choice is -1 and OnCatChange just leaves the tree empty.
        OnCatChange();
        return;
    }
    // Example: 7 with 3 actions gives 2, and -1 gives 0.
    index = std::clamp(index, 0, int(m_actions.size()) - 1);
    m_actions.at(index)->setChecked(true);
    OnCatChange();
}

void CCategoryList::OnSort()
{
    if (!m_actions.isEmpty())
        sortMenu->popup(sortButton->mapToGlobal(QPoint(0, 28)));
}

void CCategoryList::OnCatChange()
{
    // Repainting is held back while the whole tree is rebuilt.
    tree->setUpdatesEnabled(false);
    tree->clear();
    // The three group lists are always cleared and filled together, so one index t means the same
    // group in each.
    m_groupIds.clear();
    m_groupNames.clear();
    m_tops.clear();
    const int choice = currentChoice();
    if (choice >= 0 && choice < m_fields.size()) {
        const QList<CategoryGroup> groups = buildCategoryGroups(*m_db, m_fields.at(choice));
        QList<QTreeWidgetItem *> tops;
        tops.reserve(groups.size());
        // A group's entries are made when it is opened: a large collection
        // would otherwise make one entry per item for every refresh.
        for (const CategoryGroup &g : groups) {
            QList<qint32> ids;
            ids.reserve(g.items.size());
            for (int i : g.items)
                ids.append(m_db->items.at(i)->id);
            m_groupIds.append(ids);
            // The uncategorized group keeps an empty name; groupLabel captions group 0 itself.
            m_groupNames.append(g.uncategorized ? QString() : g.name);
            const int t = int(m_groupIds.size()) - 1;
            // A hidden group still takes a slot, a null item, so the lists stay aligned.
            if (ids.isEmpty() && !keepsEmptyGroup(t)) {
                m_tops.append(nullptr);
                continue;
            }
            auto *top = new QTreeWidgetItem(QStringList{groupLabel(t)});
            // A non-empty group shows the expand arrow before its entries exist, so it can be
            // opened.
            top->setChildIndicatorPolicy(ids.isEmpty() ? QTreeWidgetItem::DontShowIndicator
                                                       : QTreeWidgetItem::ShowIndicator);
            m_tops.append(top);
            tops.append(top);
        }
        // All shown groups are added in one call.
        tree->addTopLevelItems(tops);
    }
    tree->setUpdatesEnabled(true);
}

bool CCategoryList::showsEmpty() const
{
    return m_showEmpty;
}

// The group number plays no part: every group follows the same setting.
bool CCategoryList::keepsEmptyGroup(int) const
{
    return showsEmpty();
}

void CCategoryList::setShowEmptyGroups(bool show)
{
    // setChecked emits toggled, which calls this again with the same value and does the work; the
    // outer call then stops at the equality check.
    if (showEmptyAction->isChecked() != show)
        showEmptyAction->setChecked(show);
    if (m_showEmpty == show)
        return;
    m_showEmpty = show;
    if (m_settings) {
        // The choice is saved with the settings.
        m_settings->showEmptyGroups = show;
        m_settings->save();
    }
    OnCatChange();
}

QList<qint32> CCategoryList::groupIds(int t) const
{
    // t is a row of the tree, not a group number; groupOf maps it, and value gives an empty list
    // when that mapping fails.
    return m_groupIds.value(groupOf(tree->topLevelItem(t)));
}

void CCategoryList::showGroup(int t)
{
    // Only a hidden group within range is shown; otherwise nothing happens.
    if (t < 0 || t >= m_tops.size() || m_tops.at(t))
        return;
    // The tree row is the count of shown groups before t. Example: with items A, null, B, null,
    // group 3 goes to row 2.
    int at = 0;
    for (int g = 0; g < t; ++g)
        at += m_tops.at(g) ? 1 : 0;
    auto *top = new QTreeWidgetItem(QStringList{groupLabel(t)});
    top->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    m_tops[t] = top;
    tree->insertTopLevelItem(at, top);
}

QString CCategoryList::groupLabel(int t) const
{
    const int choice = currentChoice();
    const int field = choice >= 0 && choice < m_fields.size() ? m_fields.at(choice) : -1;
    QString name = m_groupNames.value(t);
    // Group 0 is always captioned "Uncategorized".
    if (t == 0)
        name = tr(QStringLiteral("Uncategorized"));
    else if (field >= 0 && field < m_db->fields.size())
        name = shownValue(m_db->fields.at(field), name);
    // Example: "Fantasy (12)", where the count is the number of ids in the group.
    return name + QStringLiteral(" (") + QString::number(m_groupIds.value(t).size()) + QLatin1Char(')');
}

void CCategoryList::makeChildren(QTreeWidgetItem *top)
{
    const int t = groupOf(top);
    // Unknown groups, and groups already filled, are skipped, so expanding again makes no
    // duplicates.
    if (t < 0 || top->childCount() > 0)
        return;
    const QList<qint32> &ids = m_groupIds.at(t);
    QList<QTreeWidgetItem *> children;
    children.reserve(ids.size());
    for (qint32 id : ids)
        if (const ItemRec *item = m_db->itemById(id))
            children.append(childFor(item));
    top->addChildren(children);
}

QTreeWidgetItem *CCategoryList::childFor(const ItemRec *item) const
{
    const FieldDef *first = m_db->fields.isEmpty() ? nullptr : &m_db->fields.first();
    // An entry shows the first field's value as displayed text, or nothing when there are no
    // fields or values.
    const QString title = first && !item->values.isEmpty() ? shownCellText(*first, item->values.first()) : QString();
    return new QTreeWidgetItem(QStringList{title});
}

void CCategoryList::removeItem(qint32 id)
{
    const int choice = currentChoice();
    // -1 when no grouping field is chosen, so it is neither kind below.
    const FieldType type = choice >= 0 && choice < m_fields.size() ? m_db->fields.value(m_fields.at(choice)).type : -1;
    // Groups of values (not of choices) exist only while an item has the value.
    const bool byValue = type == FT::Category || type == FT::TextList;
    // Walks backwards, so removing group t does not shift the groups still to visit.
    for (int t = int(m_groupIds.size()) - 1; t >= 0; --t) {
        const int c = int(m_groupIds.at(t).indexOf(id));
        if (c < 0)
            continue;
        QTreeWidgetItem *top = m_tops.at(t);
        m_groupIds[t].removeAt(c);
        // Entries exist only once the group has been made, and their positions match those in the
        // id list.
        if (top && top->childCount() > c)
            delete top->takeChild(c);
        const bool empty = m_groupIds.at(t).isEmpty();
        if (top && empty)
            top->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        // Group 0 is never removed. top may be null here; deleting null does nothing.
        if (byValue && t > 0 && empty) {
            // A value no item has any more is no group.
            delete top;
            m_groupIds.removeAt(t);
            m_groupNames.removeAt(t);
            m_tops.removeAt(t);
        } else if (empty && !keepsEmptyGroup(t)) {
            delete top;
            m_tops[t] = nullptr;
        } else if (top) {
            top->setText(0, groupLabel(t));
        }
    }
}

void CCategoryList::insertItem(int itemIndex)
{
    const int choice = currentChoice();
    if (choice < 0 || choice >= m_fields.size() || itemIndex < 0 || itemIndex >= m_db->items.size()
        || m_groupIds.isEmpty())
        return;
    const ItemRec *item = m_db->items.at(itemIndex).get();
    // Items the filter rejects get no place.
    if (!passesFilter(*m_db, item))
        return;
    const int field = m_fields.at(choice);
    const FieldDef &f = m_db->fields.at(field);
    // A missing value counts as an empty one.
    const FieldValue value = field < item->values.size() ? item->values.at(field) : FieldValue();

    // The groups the item belongs to, as buildCategoryGroups places it.
    QList<int> tops;
    if (f.type == FT::Category || f.type == FT::TextList) {
        QStringList names;
        if (f.type == FT::TextList)
            names = personGroups(value);
        else if (!value.text().isEmpty())
            names << value.text();
        for (const QString &v : std::as_const(names)) {
            // Groups of values are in the order of their texts.
            int t = 1;
            while (t < m_groupNames.size() && m_groupNames.at(t) < v)
                ++t;
            if (t == m_groupNames.size() || m_groupNames.at(t) != v) {
                // A new group starts hidden; group numbers already collected at or above t move up
                // by one. Example: 3 becomes 4 when a group is inserted at 2.
                m_groupIds.insert(t, {});
                m_groupNames.insert(t, v);
                m_tops.insert(t, nullptr);
                for (int &earlier : tops)
                    if (earlier >= t)
                        ++earlier;
            }
            tops << t;
        }
        // With no names, the item goes to group 0.
        if (tops.isEmpty())
            tops << 0;
    } else {
        ChoicePlacer(f).place(value, tops);
    }

    for (int t : std::as_const(tops)) {
        // Numbers beyond the group lists are skipped.
        if (t >= m_groupIds.size())
            continue;
        // Items of a group are in the order of the collection.
        QList<qint32> &ids = m_groupIds[t];
        // A binary search by position in the collection: lo is the first id whose item is not
        // before itemIndex. Example: items at 2, 5 and 9 with itemIndex 6 give lo 2. The ids must
        // already be in collection order.
        int lo = 0, hi = int(ids.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (m_db->findItem(ids.at(mid)) < itemIndex)
                lo = mid + 1;
            else
                hi = mid;
        }
        // Shows the group if it was hidden, so top is not null below.
        showGroup(t);
        QTreeWidgetItem *top = m_tops.at(t);
        // Entries not made yet are made with the rest when the group opens.
        const bool made = top->childCount() > 0;
        ids.insert(lo, item->id);
        if (made)
            top->insertChild(lo, childFor(item));
        else if (top->isExpanded())
            makeChildren(top);
        top->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        top->setText(0, groupLabel(t));
    }
}

void CCategoryList::OnItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    // Only entries select an item; group rows do not.
    if (!current || !current->parent())
        return;
    const int t = groupOf(current->parent());
    const int c = current->parent()->indexOfChild(current);
    if (t >= 0 && t < m_groupIds.size() && c >= 0 && c < m_groupIds.at(t).size())
        emit itemSelected(m_groupIds.at(t).at(c));
}

void CCategoryList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button is at most 110 wide, inset by 2; the tree fills the space below it and never gets
    // a negative height.
    sortButton->setGeometry(2, 2, std::min(width() - 4, 110), 24);
    tree->setGeometry(0, 28, width(), std::max(0, height() - 28));
}
