/*
 * Edits the collection's saved filters in place in m_db->filters. The list shows two fixed rows,
 * None and Search, then one row per saved filter, so savedFilter maps row r to filter r - 2 and
 * only saved filters can be edited. Choosing a filter rebuilds the tree of its conditions; each
 * item keeps its top-level index under UserRole and its index within a group under kChildRole,
 * which currentEntry and currentChild read back with bounds checks. Each edit changes the data,
 * rebuilds the tree through OnFilterItemChanged and then selects the edited item, which loads it
 * into the editors.
 */
#include "filters/datafilterdlg.h"

#include "app/appsettings.h"
#include "ui/dialogparts.h"
#include "data/collectiondb.h"
#include "filters/filtereval.h"
#include "ui/infodlg.h"
#include "app/translator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CDataFilterDlg::CDataFilterDlg(CAppSettings *settings, CCollectionDB *db, QWidget *parent)
    : CDialogBody(settings, parent), m_settings(settings), m_db(db)
{
    // Without settings the dialog keeps the default style.
    if (settings)
        setStyleSheet(DialogParts::panelSheet(settings) + DialogParts::filledSheet(settings)
                      + QStringLiteral("QTreeWidget { background: %1; color: %2; border: 1px solid %3; }")
                            .arg(settings->schemes.tone(QColor(0xff, 0xff, 0xff)).name(),
                                 settings->schemes.fieldTextColour().name(),
                                 settings->schemes.tone(QColor(0x77, 0x77, 0x77)).name()));
    QVBoxLayout *outer = makeFrame(tr(QStringLiteral("Filter Editor")), QMargins(14, 10, 10, 14), 8);
    setWindowTitle(tr(QStringLiteral("Filter Editor")));
    // At least this size, and as large as the translated texts need.
    setMinimumSize(640, 420);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    filterList = new QListWidget(this);
    filterList->setAccessibleName(tr(QStringLiteral("Filters")));
    filterList->setMinimumWidth(170);
    left->addWidget(filterList, 1);
    auto *filterButtons = new QHBoxLayout;
    newButton = new QPushButton(tr(QStringLiteral("New")), this);
    deleteButton = new QPushButton(tr(QStringLiteral("Delete")), this);
    saveButton = new QPushButton(tr(QStringLiteral("Save")), this);
    filterButtons->addWidget(newButton);
    filterButtons->addWidget(deleteButton);
    left->addLayout(filterButtons);
    left->addWidget(saveButton);
    body->addLayout(left);

    auto *right = new QVBoxLayout;
    entryTree = new QTreeWidget(this);
    entryTree->setAccessibleName(tr(QStringLiteral("Conditions")));
    entryTree->setColumnCount(1);
    entryTree->setHeaderHidden(true);
    entryTree->setRootIsDecorated(true);
    right->addWidget(entryTree, 1);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(6);
    joinerBox = new QComboBox(this);
    // The joiner box's rows follow filterJoinerNames' order; entryFromWidgets turns row r into
    // joiner r + 1.
    for (const QString &j : filterJoinerNames())
        joinerBox->addItem(tr(j));
    fieldBox = new QComboBox(this);
    // Each row holds its field index as data, so box rows need not match field indexes; findData
    // maps back.
    for (int f : filterableFields(*db))
        fieldBox->addItem(thTr(db->fields.at(f).caption), f);
    operatorBox = new QComboBox(this);
    const QStringList ops = filterOperatorNames();
    for (int i = 0; i < ops.size(); ++i)
        operatorBox->addItem(isTranslatedOperatorName(i) ? tr(ops.at(i)) : ops.at(i));
    valueEdit = new QLineEdit(this);
    caseBox = new QCheckBox(tr(QStringLiteral("Case Sensitive")), this);
    form->addWidget(joinerBox, 0, 0);
    form->addWidget(fieldBox, 0, 1);
    form->addWidget(operatorBox, 0, 2);
    form->addWidget(valueEdit, 1, 0, 1, 2);
    form->addWidget(caseBox, 1, 2);
    form->setColumnStretch(1, 1);
    right->addLayout(form);

    auto *entryButtons = new QHBoxLayout;
    addButton = new QPushButton(tr(QStringLiteral("Add")), this);
    updateButton = new QPushButton(tr(QStringLiteral("Update")), this);
    addGroupButton = new QPushButton(tr(QStringLiteral("Add Group")), this);
    deleteEntryButton = new QPushButton(tr(QStringLiteral("Delete")), this);
    entryButtons->addWidget(addButton);
    entryButtons->addWidget(updateButton);
    entryButtons->addWidget(addGroupButton);
    entryButtons->addStretch(1);
    entryButtons->addWidget(deleteEntryButton);
    right->addLayout(entryButtons);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);

    // Answer 0 counts as yes; any other answer counts as no.
    confirm = [this](const QString &text) {
        return InfoPages::question(m_settings, this, QStringLiteral("Question"), text) == 0;
    };
    askName = [this]() {
        const InfoTextAnswer a = InfoPages::newFilterName(m_settings, this, QString());
        // A cancelled dialog gives an empty name, which OnNew and OnSave take as no filter.
        return a.result == 0 ? a.text : QString();
    };

    // Choosing a condition loads the editors; choosing a filter rebuilds the tree.
    connect(entryTree, &QTreeWidget::currentItemChanged, this, &CDataFilterDlg::OnItemChanged);
    connect(filterList, &QListWidget::itemSelectionChanged, this, &CDataFilterDlg::OnFilterItemChanged);
    connect(newButton, &QPushButton::clicked, this, &CDataFilterDlg::OnNew);
    connect(deleteButton, &QPushButton::clicked, this, &CDataFilterDlg::OnDelete);
    connect(addButton, &QPushButton::clicked, this, &CDataFilterDlg::OnAddElem);
    connect(addGroupButton, &QPushButton::clicked, this, &CDataFilterDlg::OnAddGroup);
    connect(saveButton, &QPushButton::clicked, this, &CDataFilterDlg::OnSave);
    connect(deleteEntryButton, &QPushButton::clicked, this, &CDataFilterDlg::OnDelElem);
    connect(updateButton, &QPushButton::clicked, this, &CDataFilterDlg::OnUpdateElem);

    fillFilterList();
    updateEnabled();
    adjustSize();
}

void CDataFilterDlg::fillFilterList()
{
    // Signals stay blocked during the refill, and OnFilterItemChanged is called once at the end
    // instead.
    const QSignalBlocker block(filterList);
    filterList->clear();
    filterList->addItem(tr(QStringLiteral("None")));
    filterList->addItem(tr(QStringLiteral("Search")));
    for (const FilterDef &f : std::as_const(m_db->filters))
        filterList->addItem(f.name);
    // No row stays selected, so the tree is empty and editing is disabled until the user picks a
    // filter.
    filterList->setCurrentRow(-1);
    filterList->clearSelection();
    OnFilterItemChanged();
}

void CDataFilterDlg::selectRow(int row)
{
    // A row outside the list is ignored.
    if (row >= 0 && row < filterList->count())
        filterList->setCurrentRow(row);
}

int CDataFilterDlg::selectedRow() const
{
    const QList<QListWidgetItem *> sel = filterList->selectedItems();
    // Goes by the selection, not the current row, so a cleared selection counts as no row.
    return sel.isEmpty() ? -1 : filterList->row(sel.first());
}

int CDataFilterDlg::savedFilter() const
{
    const int row = selectedRow();
    // Row 4 gives filter 2; rows 0 and 1 (None, Search) and rows past the filters give -1.
    return row >= 2 && row - 2 < m_db->filters.size() ? row - 2 : -1;
}

int CDataFilterDlg::currentEntry() const
{
    const int f = savedFilter();
    QTreeWidgetItem *cur = entryTree->currentItem();
    if (f < 0 || !cur)
        return -1;
    const int i = cur->data(0, Qt::UserRole).toInt();
    // The index is read back from the item and checked, so an item that names no condition gives
    // -1.
    return i >= 0 && i < m_db->filters.at(f).conds.size() ? i : -1;
}

namespace {
// Holds a group member's index; UserRole holds the top-level index on group lines and members
// alike.
constexpr int kChildRole = Qt::UserRole + 1;
}

int CDataFilterDlg::currentChild() const
{
    const int e = currentEntry();
    QTreeWidgetItem *cur = entryTree->currentItem();
    if (e < 0 || !cur)
        return -1;
    const int c = cur->data(0, kChildRole).toInt();
    // Reached only when currentEntry is at least 0, so savedFilter is valid here as well.
    return c >= 0 && c < m_db->filters.at(savedFilter()).conds.at(e).children.size() ? c : -1;
}

void CDataFilterDlg::OnFilterItemChanged()
{
    // Blocks currentItemChanged while the tree is cleared and rebuilt, so OnItemChanged never sees
    // a half-built tree.
    const QSignalBlocker block(entryTree);
    entryTree->clear();
    const int f = savedFilter();
    if (f >= 0) {
        QStringList joiners, ops;
        // Takes the texts the boxes show, so the tree's lines use the same, translated words.
        for (int i = 0; i < joinerBox->count(); ++i)
            joiners << joinerBox->itemText(i);
        for (int i = 0; i < operatorBox->count(); ++i)
            ops << operatorBox->itemText(i);
        const QList<FilterCond> &conds = m_db->filters.at(f).conds;
        for (int i = 0; i < conds.size(); ++i) {
            const FilterCond &c = conds.at(i);
            // A group's line names it; its conditions follow below it.
            const QString text = c.isGroup()
                                     ? (i == 0 ? QString() : joiners.value(joinerRow(c.joiner)) + QLatin1Char(' '))
                                           + tr(QStringLiteral("Group"))
                                     : filterEntryText(*m_db, c, i == 0, joiners, ops);
            auto *line = new QTreeWidgetItem(entryTree, QStringList{text});
            line->setData(0, Qt::UserRole, i);
            // -1 marks a top-level line, which currentChild reports as no child.
            line->setData(0, kChildRole, -1);
            for (int k = 0; k < c.children.size(); ++k) {
                auto *member = new QTreeWidgetItem(
                    line, QStringList{filterEntryText(*m_db, c.children.at(k), k == 0, joiners, ops)});
                member->setData(0, Qt::UserRole, i);
                member->setData(0, kChildRole, k);
            }
        }
        // All groups open, so every condition shows.
        entryTree->expandAll();
    }
    // The rebuilt tree has no current item, so Update and Delete stay disabled until a condition
    // is picked.
    updateEnabled();
}

void CDataFilterDlg::selectEntry(int index)
{
    if (index >= 0 && index < entryTree->topLevelItemCount())
        entryTree->setCurrentItem(entryTree->topLevelItem(index));
}

void CDataFilterDlg::selectEntry(int index, int child)
{
    // Without a child, or with a bad index, it falls back to the top-level line, which ignores a
    // bad index too.
    if (child < 0 || index < 0 || index >= entryTree->topLevelItemCount()) {
        selectEntry(index);
        return;
    }
    QTreeWidgetItem *group = entryTree->topLevelItem(index);
    // A child past the group's end leaves the selection as it was.
    if (child < group->childCount())
        entryTree->setCurrentItem(group->child(child));
}

void CDataFilterDlg::OnItemChanged(QTreeWidgetItem *, QTreeWidgetItem *)
{
    const int f = savedFilter();
    const int e = currentEntry();
    const int k = currentChild();
    // On a group's own line only the joiner box is loaded; the other editors keep their last
    // values.
    if (f >= 0 && e >= 0 && k < 0 && m_db->filters.at(f).conds.at(e).isGroup()) {
        // A group's line: its joiner only.
        joinerBox->setCurrentIndex(joinerRow(m_db->filters.at(f).conds.at(e).joiner));
    } else if (f >= 0 && e >= 0) {
        // A group member or a top-level condition, whichever the current item is.
        const FilterCond &c = k >= 0 ? m_db->filters.at(f).conds.at(e).children.at(k) : m_db->filters.at(f).conds.at(e);
        // A field the box does not list gives findData -1 and an empty field box; OnUpdateElem
        // then keeps the old field.
        fieldBox->setCurrentIndex(fieldBox->findData(c.field));
        operatorBox->setCurrentIndex(operatorRow(c.op));
        joinerBox->setCurrentIndex(joinerRow(c.joiner));
        valueEdit->setText(c.value);
        caseBox->setChecked(c.caseSensitive);
    }
    updateEnabled();
}

void CDataFilterDlg::updateEnabled()
{
    // The editors work only on a saved filter; Update and Delete also need a current condition.
    const bool saved = savedFilter() >= 0;
    const bool entry = saved && currentEntry() >= 0;
    for (QWidget *w : std::initializer_list<QWidget *>{entryTree, fieldBox, joinerBox, operatorBox, valueEdit, caseBox,
                                                       addButton, addGroupButton})
        w->setEnabled(saved);
    // A filter with entries (the search's too) can be saved under a name.
    const int row = selectedRow();
    // Save is enabled for a saved filter with conditions, or for the Search row while the search
    // has conditions; the None row never.
    saveButton->setEnabled(saved ? !m_db->filters.at(savedFilter()).conds.isEmpty()
                                 : row == 1 && !m_db->searchFilter.conds.isEmpty());
    updateButton->setEnabled(entry);
    deleteEntryButton->setEnabled(entry);
}

FilterCond CDataFilterDlg::entryFromWidgets() const
{
    FilterCond c;
    bool ok = false;
    const int field = fieldBox->currentData().toInt(&ok);
    // No field chosen gives -1.
    c.field = ok ? field : -1;
    const int opRow = operatorBox->currentIndex();
    // Rows 0 to 9 give operators 1 to 10; any other row, -1 for an empty box included, gives 1.
    c.op = opRow >= 0 && opRow < 10 ? opRow + 1 : 1;
    const int jRow = joinerBox->currentIndex();
    // Rows 0 to 3 give joiners 1 to 4; any other row gives 1.
    c.joiner = jRow >= 0 && jRow <= 3 ? jRow + 1 : 1;
    c.value = valueEdit->text();
    c.caseSensitive = caseBox->isChecked();
    return c;
}

void CDataFilterDlg::OnAddElem()
{
    const int f = savedFilter();
    if (f < 0)
        return;
    const int e = currentEntry();
    QList<FilterCond> &conds = m_db->filters[f].conds;
    // Groups nest one level: a condition added on a group's line or member goes into that group's
    // children.
    if (e >= 0 && conds.at(e).isGroup()) {
        // On a group's line or one of its conditions: a condition of the group.
        const int k = currentChild();
        QList<FilterCond> &members = conds[e].children;
        // After the current member, or at the end when the group's line itself is current.
        const int at = k >= 0 ? k + 1 : members.size();
        members.insert(at, entryFromWidgets());
        // Rebuilds the tree, then selects the new member, which loads it back into the editors.
        OnFilterItemChanged();
        selectEntry(e, at);
        return;
    }
    // After the current entry, or at the end when none is current.
    const int at = e >= 0 ? e + 1 : conds.size();
    conds.insert(at, entryFromWidgets());
    OnFilterItemChanged();
    selectEntry(at);
}

void CDataFilterDlg::OnUpdateElem()
{
    const int f = savedFilter();
    const int e = currentEntry();
    if (f < 0 || e < 0)
        return;
    const FilterCond n = entryFromWidgets();
    const int k = currentChild();
    FilterCond &entry = m_db->filters[f].conds[e];
    // On a group's line only the joiner changes; its conditions are left as they are.
    if (k < 0 && entry.isGroup()) {
        entry.joiner = n.joiner; // a group's line has its joiner only
        OnFilterItemChanged();
        selectEntry(e);
        return;
    }
    // A reference into the filter's list, so the assignments below change it in place.
    FilterCond &c = k >= 0 ? entry.children[k] : entry;
    // A field the box cannot show (an index that names no field) is kept.
    if (fieldBox->currentIndex() >= 0)
        c.field = n.field;
    c.op = n.op;
    c.joiner = n.joiner;
    c.value = n.value;
    c.caseSensitive = n.caseSensitive;
    OnFilterItemChanged();
    // With k at -1 the top-level line is selected again.
    selectEntry(e, k);
}

void CDataFilterDlg::OnDelElem()
{
    const int f = savedFilter();
    const int e = currentEntry();
    if (f < 0 || e < 0)
        return;
    const int k = currentChild();
    // The indexes are read before the question and used after it.
    if (!confirm(tr(QStringLiteral("Do you want to delete selected Equation?"))))
        return;
    QList<FilterCond> &conds = m_db->filters[f].conds;
    // A group's last condition takes the group with it.
    if (k >= 0 && conds.at(e).children.size() > 1)
        conds[e].children.removeAt(k);
    else
        conds.removeAt(e);
    // The rebuilt tree has no current item, so nothing is selected after a delete.
    OnFilterItemChanged();
}

void CDataFilterDlg::OnAddGroup()
{
    const int f = savedFilter();
    if (f < 0)
        return;
    // A group of one condition (more are added on its lines), joined to the
    // entries before it as the joiner box says; after the current entry.
    const FilterCond first = entryFromWidgets();
    FilterCond group;
    // The group and its first condition share the joiner, though the first member is shown without
    // one.
    group.joiner = first.joiner;
    group.children = {first};
    QList<FilterCond> &conds = m_db->filters[f].conds;
    const int e = currentEntry();
    const int at = e >= 0 ? e + 1 : conds.size();
    // Inserted after the current entry, or at the end; its only member is then selected.
    conds.insert(at, group);
    OnFilterItemChanged();
    selectEntry(at, 0);
}

void CDataFilterDlg::OnSave()
{
    const int row = selectedRow();
    const int f = savedFilter();
    // A copy of the conditions, so the new filter does not change with its source; the None row or
    // an empty source saves nothing.
    const QList<FilterCond> conds = f >= 0     ? m_db->filters.at(f).conds
                                    : row == 1 ? m_db->searchFilter.conds
                                               : QList<FilterCond>();
    if (conds.isEmpty())
        return;
    const QString name = askName();
    if (name.isEmpty())
        return;
    FilterDef def;
    def.name = name;
    def.conds = conds;
    m_db->filters.append(def);
    fillFilterList();
    // The new filter is last, at row filters.size() - 1 + 2: with 3 filters after the append, row
    // 4.
    selectRow(int(m_db->filters.size()) + 1);
}

void CDataFilterDlg::OnNew()
{
    const QString name = askName();
    if (name.isEmpty())
        return;
    FilterDef def;
    def.name = name;
    // A new filter with no conditions; the list is refilled with nothing selected.
    m_db->filters.append(def);
    fillFilterList();
}

void CDataFilterDlg::OnDelete()
{
    const int f = savedFilter();
    if (f < 0)
        return;
    if (!confirm(tr(QStringLiteral("Do you want to delete selected Filter?"))))
        return;
    entryTree->clear();
    // Later filters move up one index, so the list is refilled with no row selected.
    m_db->filters.removeAt(f);
    fillFilterList();
}

CDataFilterDlgWin::CDataFilterDlgWin(CAppSettings *settings, CCollectionDB *db, QWidget *parent) : CDialogFrame(parent)
{
    // The dialog body is made a child of this frame and shown as its content.
    dlg = new CDataFilterDlg(settings, db, this);
    setContent(dlg);
}
