#include "window/datagrid.h"

#include "window/gridmodel.h"

#include <QMouseEvent>

CCustomHeaderView::CCustomHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
}

void CCustomHeaderView::mousePressEvent(QMouseEvent *event)
{
    QHeaderView::mousePressEvent(event);
    emit mousePressEventSignal(event);
}

CDataGrid::CDataGrid(CCollectionDB *db, QWidget *parent)
    : QTableView(parent), m_model(new CGridModel(db, this)), m_header(new CCustomHeaderView(this))
{
    setHorizontalHeader(m_header);
    setModel(m_model);
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The current book is marked as a whole row, by a click and by the keys.
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    m_header->setSortIndicatorShown(true);
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(true);
    m_header->setHighlightSections(false);
    // A caption longer than its column is elided where the style allows it;
    // its tooltip holds it whole.
    m_header->setTextElideMode(Qt::ElideRight);
    // Sorting moves rows; the hidden state follows each row's item.
    connect(m_model, &CGridModel::aboutToSort, this, &CDataGrid::showAllRows);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &CDataGrid::applyRowFilter);
}

void CDataGrid::applyRowFilter()
{
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    const int n = m_model->rowCount();
    for (int r = 0; r < n; ++r)
        setRowHidden(r, !m_model->rowPasses(r));
    setUpdatesEnabled(updates);
}

void CDataGrid::showAllRows()
{
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    const int n = m_model->rowCount();
    for (int r = 0; r < n; ++r)
        setRowHidden(r, false);
    setUpdatesEnabled(updates);
}

void CDataGrid::setRowHeight(int height)
{
    // A hidden row keeps the height it had when it was hidden: show all rows
    // while the height changes, then hide again.
    const bool updates = updatesEnabled();
    setUpdatesEnabled(false);
    showAllRows();
    verticalHeader()->setDefaultSectionSize(height);
    setIconSize(QSize(height - 2, height - 2));
    applyRowFilter();
    setUpdatesEnabled(updates);
}

void CDataGrid::mousePressEvent(QMouseEvent *event)
{
    QTableView::mousePressEvent(event);
    emit mousePressEventSignal(event);
}
