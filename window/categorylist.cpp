#include "window/categorylist.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "window/categorygroups.h"
#include "window/celltext.h"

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
    sortButton->setFocusPolicy(Qt::NoFocus);
    tree = new QTreeWidget(this);
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setUniformRowHeights(true);
    sortMenu = new QMenu(tr(QStringLiteral("Sort by")), this);
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    connect(sortButton, &QPushButton::clicked, this, &CCategoryList::OnSort);
    connect(tree, &QTreeWidget::currentItemChanged, this, &CCategoryList::OnItemChanged);
    applyStyle();
}

QString CCategoryList::tr(const QString &text) const
{
    return m_settings ? m_settings->tr(text) : text;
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
    activateChoice(choice);
}

void CCategoryList::rebuildMenu()
{
    for (QAction *a : std::as_const(m_actions)) {
        disconnect(a, &QAction::triggered, this, &CCategoryList::OnCatChange);
        m_group->removeAction(a);
        sortMenu->removeAction(a);
        delete a;
    }
    m_actions.clear();
    m_fields = categoryFields(*m_db);
    for (int i = 0; i < m_fields.size(); ++i) {
        auto *a = new QAction(tr(m_db->fields.at(m_fields.at(i)).caption), sortMenu);
        a->setCheckable(true);
        m_group->addAction(a);
        sortMenu->addAction(a);
        connect(a, &QAction::triggered, this, &CCategoryList::OnCatChange);
        m_actions.append(a);
    }
}

int CCategoryList::currentChoice() const
{
    for (int i = 0; i < m_actions.size(); ++i)
        if (m_actions.at(i)->isChecked())
            return i;
    return -1;
}

void CCategoryList::activateChoice(int index)
{
    if (m_actions.isEmpty()) {
        OnCatChange();
        return;
    }
    index = std::clamp(index, 0, int(m_actions.size()) - 1);
    m_actions.at(index)->setChecked(true);
    OnCatChange();
}

void CCategoryList::OnSort()
{
    if (!sortMenu->actions().isEmpty())
        sortMenu->popup(sortButton->mapToGlobal(QPoint(0, 28)));
}

void CCategoryList::OnCatChange()
{
    tree->setUpdatesEnabled(false);
    tree->clear();
    m_groupIds.clear();
    const int choice = currentChoice();
    if (choice >= 0 && choice < m_fields.size()) {
        const QList<CategoryGroup> groups = buildCategoryGroups(*m_db, m_fields.at(choice));
        const FieldDef *first = m_db->fields.isEmpty() ? nullptr : &m_db->fields.first();
        QList<QTreeWidgetItem *> tops;
        tops.reserve(groups.size());
        for (const CategoryGroup &g : groups) {
            const QString name = g.uncategorized ? tr(QStringLiteral("Uncategorized")) : g.name;
            auto *top = new QTreeWidgetItem(QStringList{name + QStringLiteral(" (") + QString::number(g.items.size()) + QLatin1Char(')')});
            QList<QTreeWidgetItem *> children;
            children.reserve(g.items.size());
            QList<qint32> ids;
            ids.reserve(g.items.size());
            for (int i : g.items) {
                const ItemRec *item = m_db->items.at(i).get();
                const QString title = first && !item->values.isEmpty()
                                          ? cellText(first->type, first->choices, item->values.first())
                                          : QString();
                children.append(new QTreeWidgetItem(QStringList{title}));
                ids.append(item->id);
            }
            top->addChildren(children);
            tops.append(top);
            m_groupIds.append(ids);
        }
        tree->addTopLevelItems(tops);
    }
    tree->setUpdatesEnabled(true);
}

void CCategoryList::OnItemChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    if (!current || !current->parent())
        return;
    const int t = tree->indexOfTopLevelItem(current->parent());
    const int c = current->parent()->indexOfChild(current);
    if (t >= 0 && t < m_groupIds.size() && c >= 0 && c < m_groupIds.at(t).size())
        emit itemSelected(m_groupIds.at(t).at(c));
}

void CCategoryList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    sortButton->setGeometry(2, 2, std::min(width() - 4, 110), 24);
    tree->setGeometry(0, 28, width(), std::max(0, height() - 28));
}
