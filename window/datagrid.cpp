#include "window/datagrid.h"

#include "window/gridmodel.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionHeader>

CCustomHeaderView::CCustomHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
}

void CCustomHeaderView::mousePressEvent(QMouseEvent *event)
{
    QHeaderView::mousePressEvent(event);
    emit mousePressEventSignal(event);
}

void CCustomHeaderView::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    if (textElideMode() == Qt::ElideNone || option->text.isEmpty())
        return;
    // Under the window's style sheet the style draws a caption whole, centred
    // in its section and cut at both ends: the elide mode does not reach the
    // style. The caption is shortened here to the room the style gives it,
    // clear of the sort arrow, which the style sheet draws over the label.
    QStyleOptionHeader section(*option);
    section.rect = orientation() == Qt::Horizontal
                       ? QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex), height())
                       : QRect(0, sectionViewportPosition(logicalIndex), width(), sectionSize(logicalIndex));
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &section, this);
    QRect room = label;
    if (option->sortIndicator != QStyleOptionHeader::None && orientation() == Qt::Horizontal) {
        const QRect arrow = style()->subElementRect(QStyle::SE_HeaderArrow, &section, this);
        if (arrow.isValid() && arrow.intersects(label)) {
            if (arrow.center().x() >= label.center().x())
                room.setRight(arrow.left() - 1);
            else
                room.setLeft(arrow.right() + 1);
        }
    }
    option->text = option->fontMetrics.elidedText(option->text, textElideMode(), qMax(0, room.width()));
    // Centred in the label, a caption that would reach into the arrow's place
    // is put at the label's other end.
    const int advance = option->fontMetrics.horizontalAdvance(option->text);
    const int left = label.left() + (label.width() - advance) / 2;
    if ((option->textAlignment & Qt::AlignHCenter) && (left < room.left() || left + advance > room.right() + 1)) {
        option->textAlignment &= ~Qt::AlignHorizontal_Mask;
        option->textAlignment |= room.left() == label.left() ? Qt::AlignLeft : Qt::AlignRight;
    }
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
