/*
 * Holds the collection window's item views: a CDataGrid table and a thumbnail list over the same
 * items, shown one at a time below a row of picture buttons. Fills, single-item edits, inserts and
 * removals keep the grid model, the hidden rows and the thumbnail entries in step. They also keep
 * the current item on a shown row, moving it to the nearest shown one when needed. The current
 * item lives in the grid's selection model. The thumbnails mirror it through syncThumbnail(), and
 * a thumbnail click selects the matching grid row. Header moves and resizes are written back to
 * the collection's fields.
 */
#include "window/listwidget.h"
#include "setup/shownvalues.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "data/thumbnails.h"
#include "window/categorylist.h"
#include "window/celltext.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "filters/filtereval.h"
#include "app/translator.h"

#include <QKeyEvent>
#include <QAction>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyledItemDelegate>

namespace {

// The picture and cache key of an entry whose thumbnail is made when painted.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kKeyRole = Qt::UserRole + 2;

// Gives every thumbnail the whole of its grid cell, so that a title wraps
// onto the lines below the picture (and is elided only on the last of them).
class CThumbDelegate : public QStyledItemDelegate
{
public:
    CThumbDelegate(QListView *view, CCollectionDB *db) : QStyledItemDelegate(view), m_view(view), m_db(db) {}

    // The item is ignored: every entry gets the grid size less the spacing on both sides. With the
    // constructor's 88 by 144 grid and spacing 2, that is 84 by 140.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        const int margin = 2 * m_view->spacing();
        return m_view->gridSize() - QSize(margin, margin);
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignHCenter | Qt::AlignTop; // the title starts under the picture
        // An entry with a picture gets its thumbnail when it is painted.
        IconValue icon;
        // An entry with no kImageRole data reads as 0 and keeps the icon set on it directly.
        icon.imageNo = index.data(kImageRole).toInt();
        CStorage *store = m_db->storage();
        if (icon.imageNo != 0 && store) {
            icon.cacheKey = index.data(kKeyRole).toLongLong();
            const QImage image = store->thumbnails()->thumbnail(icon);
            option->features |= QStyleOptionViewItem::HasDecoration;
            option->decorationSize = m_view->iconSize();
            // A picture not made yet gives a null image, and the entry shows an empty icon until
            // CThumbnails::ready repaints the viewport.
            option->icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
        }
    }

private:
    QListView *m_view;
    CCollectionDB *m_db;
};

} // namespace

CListWidget::CListWidget(CAppSettings *settings, CCollectionDB *db, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_db(db)
{
    const QString img = settings ? settings->imagesFolder : QString();
    // The picture for items with no icon. The folder path is prefixed as it stands, so it has to
    // end with a separator.
    m_noImage = QIcon(img + QStringLiteral("noimage.png"));

    m_toolRow = new QWidget(this);
    auto *row = new QHBoxLayout(m_toolRow);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(3);
    // Pictures only: the tip names each button for a screen reader too.
    // Reached by Tab; a click leaves the keyboard in the view.
    auto makeButton = [&](const QString &picture, const QString &tip) {
        auto *b = new QPushButton(m_toolRow);
        b->setIcon(QIcon(picture));
        b->setIconSize(QSize(16, 16));
        b->setFixedSize(24, 22);
        b->setToolTip(tr(tip));
        b->setAccessibleName(tr(tip));
        b->setFocusPolicy(Qt::TabFocus);
        row->addWidget(b);
        return b;
    };
    thumbsButton = makeButton(img + QStringLiteral("thumb.png"), QStringLiteral("Thumbs"));
    listButton = makeButton(img + QStringLiteral("list.png"), QStringLiteral("List"));
    rowButton = makeButton(img + QStringLiteral("details.png"), QStringLiteral("Row height"));
    filterButton = makeButton(img + QStringLiteral("filter.png"), QStringLiteral("Filter"));
    filterTrigButton = makeButton(settings ? settings->schemes.shOffImage : QString(), QStringLiteral("Filter on/off"));
    row->addStretch(1);

    grid = new CDataGrid(db, this);
    grid->setAccessibleName(tr(QStringLiteral("Items")));
    thumbs = new QListWidget(this);
    thumbs->setAccessibleName(tr(QStringLiteral("Thumbnails")));
    thumbs->setViewMode(QListView::IconMode);
    thumbs->setMovement(QListView::Static);
    thumbs->setFlow(QListView::LeftToRight);
    thumbs->setWrapping(true);
    thumbs->setResizeMode(QListView::Adjust);
    thumbs->setSelectionMode(QAbstractItemView::SingleSelection);
    // Icons of 80 square in cells 88 wide and 144 high leave room under each picture for several
    // lines of title.
    thumbs->setIconSize(QSize(80, 80));
    thumbs->setGridSize(QSize(88, 144));
    thumbs->setSpacing(2);
    thumbs->setWordWrap(true);
    thumbs->setTextElideMode(Qt::ElideRight);
    thumbs->setUniformItemSizes(true);
    thumbs->setItemDelegate(new CThumbDelegate(thumbs, m_db));
    // The whole thumbnail viewport is repainted when thumbnails become ready, so deferred pictures
    // appear.
    if (CStorage *store = m_db->storage())
        connect(store->thumbnails(), &CThumbnails::ready, thumbs->viewport(), qOverload<>(&QWidget::update));
    thumbs->hide();
    // Sets the starting row height and icon size on the grid before any fill.
    grid->setRowHeight(m_rowHeight);

    connect(thumbsButton, &QPushButton::clicked, this, &CListWidget::OnThumb);
    connect(listButton, &QPushButton::clicked, this, &CListWidget::OnList);
    connect(rowButton, &QPushButton::clicked, this, &CListWidget::OnRowList);
    connect(filterButton, &QPushButton::clicked, this, &CListWidget::filterEditorRequested);
    connect(filterTrigButton, &QPushButton::clicked, this, &CListWidget::filterToggleRequested);
    // The grid's selection model exists because CDataGrid's constructor already set the model. A
    // later setModel would replace it and cut this connection.
    connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this, &CListWidget::OnGridItemChanged);
    connect(grid, &CDataGrid::mousePressEventSignal, this, &CListWidget::OnGridListMouseClick);
    connect(grid->header(), &CCustomHeaderView::mousePressEventSignal, this, &CListWidget::OnGridMouseClick);
    connect(grid->header(), &QHeaderView::sectionMoved, this, &CListWidget::OnSectionMoved);
    connect(grid->header(), &QHeaderView::sectionResized, this, &CListWidget::OnSectionResized);
    connect(grid, &QAbstractItemView::doubleClicked, this, &CListWidget::OnGridItemDoubleClicked);
    connect(thumbs, &QListWidget::itemDoubleClicked, this, &CListWidget::OnThumbItemDoubleClicked);
    // Enter in either view edits the current item, as a double click does.
    grid->installEventFilter(this);
    thumbs->installEventFilter(this);
    applyStyle();
}

bool CListWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == grid || watched == thumbs)) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Keypad Enter carries KeypadModifier, and masking it lets that key count. With any other
        // modifier, the press goes on to the view.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (const int index = currentItemIndex(); index >= 0)
                emit editItemRequested(index);
            // The key is consumed even when no item is current, so the view does not act on it.
            return true;
        }
        // The Menu key and Shift+F10: the item menu at the current item.
        if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
            auto *view = static_cast<QAbstractItemView *>(watched);
            QRect cell = view->visualRect(view->currentIndex());
            if (!cell.isValid() || !view->viewport()->rect().intersects(cell))
                cell = QRect(view->viewport()->rect().topLeft(), QSize(1, 1));
            emit itemMenuRequested(view->viewport()->mapToGlobal(cell.center()));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString CListWidget::tr(const QString &text) const
{
    return thTr(text);
}

void CListWidget::applyStyle()
{
    if (!m_settings)
        return;
    // The form-control sheet styles table widgets; the grid is a table view.
    QString controls = m_settings->schemes.sheet(0);
    controls.replace(QStringLiteral("QTableWidget"), QStringLiteral("QTableView"));
    setStyleSheet(controls + m_settings->schemes.sheet(6)
                  + QStringLiteral("QPushButton { padding: 0px; border-radius: 3px; }"));
}

void CListWidget::fillItemViews(bool rebuildColumns)
{
    // Saves the category choice and the header's sort into the collection before the rebuild.
    if (rebuildColumns)
        storeViewState();
    const QHeaderView *header = grid->horizontalHeader();
    fillGrid(header->sortIndicatorSection(), header->sortIndicatorOrder());
}

void CListWidget::fillAsStored()
{
    // sortState holds the column in its low 16 bits and the descending flag in bit 16. For
    // example, 0x10003 sorts column 3 descending.
    fillGrid(m_db->sortState & 0xFFFF, (m_db->sortState & 0x10000) ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CListWidget::fillGrid(int sortColumn, Qt::SortOrder order)
{
    CGridModel *model = grid->gridModel();
    QHeaderView *header = grid->horizontalHeader();
    // The current item stays current through the fill (a filter, a refresh,
    // a structure change), or its nearest shown neighbour when it is hidden now.
    const int keptItem = currentItemIndex();
    // Taken before refill() resets the model. It serves as the search start only when the kept
    // item has no row afterwards.
    const int keptRow = grid->currentIndex().row();
    // m_filling makes OnSectionMoved and OnSectionResized ignore the header changes the fill makes
    // itself.
    m_filling = true;
    grid->setUpdatesEnabled(false);
    // Sorting is off while the model and header change, so none of the steps below sorts on its
    // own.
    grid->setSortingEnabled(false);
    model->refill();
    const QList<VisibleColumn> &cols = m_db->visibleColumns;
    for (int i = 0; i < model->columnCount() && i < cols.size(); ++i) {
        grid->setColumnWidth(i, cols.at(i).columnWidth);
        // A columnOrder of 0 marks a hidden column.
        grid->setColumnHidden(i, cols.at(i).columnOrder == 0);
    }
    grid->clearSelection();
    header->setSortIndicatorShown(true);
    header->setSectionsClickable(true);
    header->setSectionsMovable(true);
    restoreColumnOrder();
    grid->verticalHeader()->setDefaultSectionSize(m_rowHeight);
    grid->setIconSize(QSize(m_rowHeight - 2, m_rowHeight - 2));
    // The indicator is set while sorting is off; switching sorting on then
    // sorts once, by that column (clamped to the last one).
    const int columns = model->columnCount();
    if (columns > 0 && sortColumn >= 0)
        header->setSortIndicator(std::min(sortColumn, columns - 1), order);
    // Turning sorting on makes the view sort by the indicator. The model's aboutToSort and
    // layoutChanged signals then let CDataGrid show the rows and hide them again.
    grid->setSortingEnabled(true);
    // A sort hides the rows that fail the filter when it is done; without one
    // the rows are hidden here.
    if (model->sortColumn() < 0)
        grid->applyRowFilter();
    grid->setUpdatesEnabled(true);
    m_filling = false;
    if (keptItem >= 0 && keptItem < m_db->items.size()) {
        const int row = model->rowOfItem(keptItem);
        if (row >= 0 && !grid->isRowHidden(row))
            selectRow(row);
        else
            selectRow(nearestShownRow(row >= 0 ? row : keptRow));
    } else {
        // No item was current or it is gone. The selection is cleared and listeners are told, or
        // only the thumbnails are synced when nothing was selected.
        setCurrentRow(-1);
    }
}

void CListWidget::restoreColumnOrder()
{
    QHeaderView *header = grid->horizontalHeader();
    const QList<VisibleColumn> &cols = m_db->visibleColumns;
    struct Shown {
        int visual;
        qint32 order;
    };
    QList<Shown> shown;
    // Only shown sections take part, and their visual positions are sorted so that the pairs below
    // are compared from left to right.
    for (int i = 0; i < header->count() && i < cols.size(); ++i)
        if (!header->isSectionHidden(i))
            shown.append({header->visualIndex(i), cols.at(i).columnOrder});
    std::sort(shown.begin(), shown.end(), [](const Shown &a, const Shown &b) { return a.visual < b.visual; });
    // Exchange sort: every out-of-order pair swaps its header sections.
    for (int i = 0; i < shown.size(); ++i)
        for (int j = i + 1; j < shown.size(); ++j)
            if (shown.at(i).order > shown.at(j).order) {
                // Swapping the sections at the two visual positions puts the smaller order on the
                // left. The orders are swapped too, so shown follows the header's new arrangement.
                // Example: orders 3, 1, 2 from left to right end as 1, 2, 3 after two swaps.
                header->swapSections(shown.at(i).visual, shown.at(j).visual);
                std::swap(shown[i].order, shown[j].order);
            }
}

void CListWidget::storeViewState()
{
    if (m_categoryList)
        m_db->currentCategory = std::max(0, m_categoryList->currentChoice());
    const QHeaderView *header = grid->horizontalHeader();
    // A negative section is stored as column 0.
    const int column = std::max(0, header->sortIndicatorSection());
    m_db->sortState = (column & 0xFFFF) | (header->sortIndicatorOrder() == Qt::DescendingOrder ? 0x10000 : 0);
}

void CListWidget::restoreSort()
{
    const int columns = grid->gridModel()->columnCount();
    if (columns == 0)
        return;
    // A stored column past the last one is clamped to the last. sortByColumn then sorts the model
    // through the header.
    const int column = std::min(m_db->sortState & 0xFFFF, columns - 1);
    grid->sortByColumn(column, (m_db->sortState & 0x10000) ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void CListWidget::refilter()
{
    grid->gridModel()->refilter();
    grid->applyRowFilter();
    fillThumbnails();
    // The filter may have hidden the current row, and the current then moves to the nearest shown
    // one.
    keepCurrentShown();
}

void CListWidget::fillThumbnails()
{
    // Hidden thumbnails are filled when they are shown.
    if (!thumbnailsShown()) {
        // m_thumbsStale marks the list as out of date. OnThumb rebuilds it before showing it, and
        // the per-item methods leave it alone until then.
        m_thumbsStale = true;
        return;
    }
    makeThumbnails();
}

void CListWidget::makeThumbnails()
{
    m_thumbsStale = false;
    thumbs->setUpdatesEnabled(false);
    thumbs->clear();
    // Thumbnails follow item order, not the grid's sort, and only items that pass the filter get
    // an entry.
    for (const ItemPtr &item : std::as_const(m_db->items))
        if (passesFilter(*m_db, item.get()))
            thumbs->addItem(thumbnailEntry(item.get()));
    thumbs->setUpdatesEnabled(true);
}

QListWidgetItem *CListWidget::thumbnailEntry(const ItemRec *item) const
{
    // The caption comes from field 0, and the picture from field 1 when that field is an Icon
    // field.
    const bool hasIcon = m_db->fields.size() > 1 && m_db->fields.at(1).type == FT::Icon;
    const FieldDef *first = m_db->fields.isEmpty() ? nullptr : &m_db->fields.first();
    QString text;
    if (first && !item->values.isEmpty())
        text = shownCellText(*first, item->values.first());
    auto *entry = new QListWidgetItem(text);
    const IconValue *icon = hasIcon && item->values.size() > 1 ? item->values.at(1).iconPtr() : nullptr;
    // A picture held in the value is set at once. A numbered stored picture is left for the
    // delegate to make when painted. Anything else gets the no-image picture.
    if (icon && !icon->icon.isNull()) {
        entry->setIcon(QIcon(QPixmap::fromImage(icon->icon)));
    } else if (icon && icon->imageNo != 0 && m_db->storage()) {
        // Made or read when the entry is painted (see CThumbDelegate).
        entry->setData(kImageRole, icon->imageNo);
        entry->setData(kKeyRole, icon->cacheKey);
    } else {
        entry->setIcon(m_noImage);
    }
    // The item id in UserRole links the entry back to its item and its grid row.
    entry->setData(Qt::UserRole, item->id);
    return entry;
}

void CListWidget::removeItem(qint32 id, int itemIndex)
{
    CGridModel *model = grid->gridModel();
    const int row = model->rowOfItem(itemIndex);
    // The row and its current state are read before removeItemAt shifts the rows.
    const bool wasCurrent = row >= 0 && row == grid->currentIndex().row();
    // A stale list is rebuilt whole later, so no entry is taken out of it now.
    const int at = m_thumbsStale ? -1 : thumbnailRowOf(id);
    if (at >= 0) {
        // Blocking the list's signals keeps OnThumbItemChanged from reacting to the removal.
        const QSignalBlocker quiet(thumbs);
        delete thumbs->takeItem(at);
    }
    // Example: removing current row 5 then tries row 4, then 3, then 5 (the former row 6), and so
    // on outwards for a shown row.
    model->removeItemAt(itemIndex);
    // The row above the removed one becomes current, or the nearest row the
    // views show; none when nothing is shown.
    if (wasCurrent)
        selectRow(nearestShownRow(row - 1));
    else
        keepCurrentShown();
}

int CListWidget::thumbnailRowOf(qint32 id) const
{
    // A linear scan by item id. It gives -1 when the item has no entry, for example when the item
    // fails the filter.
    for (int i = 0; i < thumbs->count(); ++i)
        if (thumbs->item(i)->data(Qt::UserRole).toInt() == id)
            return i;
    return -1;
}

int CListWidget::thumbnailPlace(int itemIndex) const
{
    // Thumbnails are in the order of the items: the first entry of an item
    // after this one is where it goes.
    int lo = 0, hi = thumbs->count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // Binary search over the entries by their items' places in the collection, which holds
        // only while the entries are in item order. Each probe looks up the item by its id.
        if (m_db->findItem(thumbs->item(mid)->data(Qt::UserRole).toInt()) < itemIndex)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void CListWidget::insertItem(int itemIndex)
{
    CGridModel *model = grid->gridModel();
    const int row = model->insertItemAt(itemIndex);
    if (row < 0)
        return;
    // The new row is hidden at once when its item fails the filter, as a fill would do.
    grid->setRowHidden(row, !model->rowPasses(row));
    const ItemRec *item = m_db->items.at(itemIndex).get();
    if (!m_thumbsStale && passesFilter(*m_db, item)) {
        const QSignalBlocker quiet(thumbs);
        thumbs->insertItem(thumbnailPlace(itemIndex), thumbnailEntry(item));
    }
    keepCurrentShown();
}

void CListWidget::refillItem(int itemIndex)
{
    grid->gridModel()->refillItem(itemIndex);
    const int row = grid->gridModel()->rowOfItem(itemIndex);
    if (row >= 0)
        grid->setRowHidden(row, !grid->gridModel()->rowPasses(row));
    // An edit that hides the current item moves the current to its nearest
    // shown neighbour.
    keepCurrentShown();
    if (m_thumbsStale || itemIndex < 0 || itemIndex >= m_db->items.size())
        return;
    // The thumbnail shows what a fill would: caption and icon made anew, and
    // there only while the item passes the filter. The grid keeps the
    // current item.
    const ItemRec *item = m_db->items.at(itemIndex).get();
    const int at = thumbnailRowOf(item->id);
    const QSignalBlocker quiet(thumbs);
    if (!passesFilter(*m_db, item)) {
        if (at >= 0)
            delete thumbs->takeItem(at);
        return;
    }
    QListWidgetItem *fresh = thumbnailEntry(item);
    if (at < 0) {
        thumbs->insertItem(thumbnailPlace(itemIndex), fresh);
        // The entry only appears now, so the list's selection is set again for the current item.
        syncThumbnail();
        return;
    }
    // An existing entry is updated in place from the fresh one, keeping its place and selection.
    // The fresh entry was never added to the list and is deleted.
    QListWidgetItem *entry = thumbs->item(at);
    entry->setText(fresh->text());
    entry->setIcon(fresh->icon());
    entry->setData(kImageRole, fresh->data(kImageRole));
    entry->setData(kKeyRole, fresh->data(kKeyRole));
    delete fresh;
}

int CListWidget::currentItemIndex() const
{
    const QModelIndex cur = grid->currentIndex();
    // A row the filter hides is never the current item.
    if (!cur.isValid() || grid->isRowHidden(cur.row()))
        return -1;
    // The id is read from column 0's UserRole and looked up again, so the result is the item's
    // present place in the collection.
    const QVariant id = grid->gridModel()->index(cur.row(), 0).data(Qt::UserRole);
    bool ok = false;
    const int value = id.toInt(&ok);
    return ok ? m_db->findItem(value) : -1;
}

bool CListWidget::hasSelection() const
{
    return grid->selectionModel()->hasSelection();
}

void CListWidget::selectRow(int row)
{
    // A hidden row is never made current: the current stays where it was
    // (or moves to a shown row when it is hidden too).
    if (row < 0 || row >= grid->gridModel()->rowCount() || grid->isRowHidden(row)) {
        keepCurrentShown();
        return;
    }
    const QModelIndex first = grid->gridModel()->index(row, 0);
    // ClearAndSelect with Rows selects the whole row with column 0 current. When the current index
    // changes, OnGridItemChanged hears it.
    grid->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    grid->scrollTo(first);
}

void CListWidget::focusResults()
{
    // With no shown current item, the first shown row is made current before the focus moves.
    if (currentItemIndex() < 0)
        selectRow(nearestShownRow(0));
    QWidget *view = thumbnailsShown() ? static_cast<QWidget *>(thumbs) : static_cast<QWidget *>(grid);
    view->setFocus(Qt::OtherFocusReason);
}

void CListWidget::setCurrentRow(int row)
{
    if (row >= 0) {
        selectRow(row);
        return;
    }
    // Nothing current and nothing selected: only the thumbnails are brought in line, and no signal
    // is sent.
    if (!grid->currentIndex().isValid() && !grid->selectionModel()->hasSelection()) {
        syncThumbnail();
        return;
    }
    grid->selectionModel()->clear();
    // Clearing tells no one: the views and the window hear it here.
    OnGridItemChanged(QModelIndex(), QModelIndex());
}

int CListWidget::nearestShownRow(int row) const
{
    const int rows = grid->gridModel()->rowCount();
    if (rows == 0)
        return -1;
    // A row out of range is clamped first, so -1 starts from the top row and a row past the end
    // starts from the last one.
    row = std::clamp(row, 0, rows - 1);
    // The row itself, then outwards, the row above first.
    for (int d = 0; row - d >= 0 || row + d < rows; ++d) {
        if (row - d >= 0 && !grid->isRowHidden(row - d))
            return row - d;
        if (d > 0 && row + d < rows && !grid->isRowHidden(row + d))
            return row + d;
    }
    // Reached only when every row is hidden.
    return -1;
}

void CListWidget::keepCurrentShown()
{
    const QModelIndex cur = grid->currentIndex();
    if (cur.isValid() && !grid->isRowHidden(cur.row())) {
        syncThumbnail();
        return;
    }
    // A hidden current row moves to its nearest shown neighbour. With no current row, or no row
    // shown, the selection is cleared.
    setCurrentRow(cur.isValid() ? nearestShownRow(cur.row()) : -1);
}

void CListWidget::syncThumbnail()
{
    // Nothing is matched while the list is stale or hidden. OnThumb syncs when it shows the list.
    if (m_thumbsStale || thumbs->isHidden())
        return;
    // Blocked so that setting the list's current row does not come back through
    // OnThumbItemChanged.
    const QSignalBlocker quiet(thumbs);
    const int index = currentItemIndex();
    const int at = index >= 0 ? thumbnailRowOf(m_db->items.at(index)->id) : -1;
    if (at < 0) {
        thumbs->clearSelection();
        thumbs->setCurrentRow(-1);
        return;
    }
    thumbs->setCurrentRow(at, QItemSelectionModel::ClearAndSelect);
    thumbs->scrollToItem(thumbs->item(at));
}

void CListWidget::selectItemIndex(int itemIndex)
{
    selectRow(grid->gridModel()->rowOfItem(itemIndex));
}

void CListWidget::setRowHeight(int height)
{
    // Stored so that the next fill applies it again.
    m_rowHeight = height;
    grid->setRowHeight(height);
}

bool CListWidget::thumbnailsShown() const
{
    return !thumbs->isHidden();
}

void CListWidget::setFilterActive(bool active)
{
    if (m_settings)
        filterTrigButton->setIcon(QIcon(active ? m_settings->schemes.shOnImage : m_settings->schemes.shOffImage));
}

void CListWidget::setControlsEnabled(bool enabled)
{
    m_toolRow->setEnabled(enabled);
}

void CListWidget::OnList()
{
    grid->show();
    thumbs->hide();
    // The list's selection is followed only while the list is shown. OnThumb reconnects with
    // UniqueConnection, so the link is never doubled.
    disconnect(thumbs, &QListWidget::itemSelectionChanged, this, &CListWidget::OnThumbItemChanged);
}

void CListWidget::OnThumb()
{
    if (m_thumbsStale)
        makeThumbnails();
    thumbs->show();
    grid->hide();
    // The thumbnails show the same current item as the grid.
    syncThumbnail();
    connect(thumbs, &QListWidget::itemSelectionChanged, this, &CListWidget::OnThumbItemChanged, Qt::UniqueConnection);
}

void CListWidget::OnRowList()
{
    // Toggles between 22 and 64: any height other than 22 goes to 22.
    setRowHeight(m_rowHeight != 22 ? 22 : 64);
}

void CListWidget::OnGridItemChanged(const QModelIndex &current, const QModelIndex &)
{
    // The current row is always highlighted, also when the grid made it
    // current by itself (taking the focus with no current row).
    if (current.isValid() && !grid->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        grid->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Every change of the current row is told, also to the item it was
    // before a fill: the preview shows what is current now.
    const int index = currentItemIndex();
    // The collection records the current item, -1 when none is current or its row is hidden.
    m_db->currentItem = index;
    syncThumbnail();
    emit currentItemChanged(index);
    emit controlsChanged();
}

void CListWidget::OnGridListMouseClick(QMouseEvent *event)
{
    // A right click on a cell asks for the item menu at the pointer. A right click on empty space
    // does not.
    if (event->button() == Qt::RightButton && grid->indexAt(event->position().toPoint()).isValid())
        emit itemMenuRequested(event->globalPosition().toPoint());
    emit controlsChanged();
}

void CListWidget::OnGridMouseClick(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        QMenu *menu = buildFieldsMenu();
        // The menu has one action per visible column, so it is empty only when there are no
        // columns.
        if (!menu->actions().isEmpty())
            menu->popup(event->globalPosition().toPoint());
    }
    emit controlsChanged();
}

QMenu *CListWidget::buildFieldsMenu()
{
    // The menu is rebuilt on every right click, and the old one and its connections go first.
    if (fieldsMenu) {
        for (QAction *a : fieldsMenu->actions())
            disconnect(a, &QAction::triggered, this, &CListWidget::OnGridRowListChange);
        delete fieldsMenu;
    }
    fieldsMenu = new QMenu(tr(QStringLiteral("Fields")), this);
    if (m_settings)
        fieldsMenu->setStyleSheet(m_settings->schemes.popupSheet());
    const QList<VisibleColumn> &cols = m_db->visibleColumns;
    for (int i = 0; i < cols.size(); ++i) {
        QAction *a = fieldsMenu->addAction(thTr(cols.at(i).caption));
        a->setCheckable(true);
        a->setChecked(cols.at(i).columnOrder >= 1);
        if (i == 0)
            a->setEnabled(false); // the first column cannot be hidden
        connect(a, &QAction::triggered, this, &CListWidget::OnGridRowListChange);
    }
    return fieldsMenu;
}

void CListWidget::OnGridRowListChange()
{
    if (!fieldsMenu)
        return;
    QList<VisibleColumn> &cols = m_db->visibleColumns;
    QHeaderView *header = grid->horizontalHeader();
    const int columns = std::min<int>(cols.size(), grid->gridModel()->columnCount());
    // next starts one past the highest order in use, so each column shown again is ordered after
    // all others and goes last.
    qint32 next = 0;
    for (const VisibleColumn &c : std::as_const(cols))
        next = std::max(next, c.columnOrder);
    ++next;
    const QList<QAction *> actions = fieldsMenu->actions();
    // m_filling keeps OnSectionMoved from rewriting the orders while sections are moved here.
    m_filling = true;
    for (int i = 0; i < actions.size() && i < columns; ++i) {
        VisibleColumn &c = cols[i];
        const bool shown = !grid->isColumnHidden(i);
        // Column 0 is never hidden, which matches its disabled action.
        if (!actions.at(i)->isChecked() && shown && i > 0) {
            c.columnOrder = 0;
            if (c.fieldIndex >= 0 && c.fieldIndex < m_db->fields.size())
                m_db->fields[c.fieldIndex].columnOrder = 0;
            grid->setColumnHidden(i, true);
        } else if (actions.at(i)->isChecked() && !shown) {
            c.columnOrder = next;
            if (c.fieldIndex >= 0 && c.fieldIndex < m_db->fields.size())
                m_db->fields[c.fieldIndex].columnOrder = next;
            ++next;
            grid->setColumnHidden(i, false);
            grid->setColumnWidth(i, c.columnWidth);
            // The newly shown column goes to the end, as its order says.
            header->moveSection(header->visualIndex(i), header->count() - 1);
        }
    }
    m_filling = false;
    emit controlsChanged();
}

void CListWidget::OnSectionMoved(int, int, int)
{
    if (m_filling)
        return;
    const QHeaderView *header = grid->horizontalHeader();
    CGridModel *model = grid->gridModel();
    for (int s = 0; s < header->count(); ++s) {
        const int f = model->fieldOfColumn(s);
        if (f < 0)
            continue;
        // Each field's order becomes its visual position plus one, or 0 when its section is
        // hidden.
        m_db->fields[f].columnOrder = header->isSectionHidden(s) ? 0 : header->visualIndex(s) + 1;
    }
    m_db->rebuildVisibleColumns();
    emit columnsChanged();
}

void CListWidget::OnSectionResized(int logicalIndex, int, int newSize)
{
    // Hiding a section reports width 0. That width and any change to a hidden column are not
    // stored, so a hidden column keeps its last width.
    if (m_filling || newSize == 0 || grid->isColumnHidden(logicalIndex))
        return;
    const int f = grid->gridModel()->fieldOfColumn(logicalIndex);
    if (f < 0)
        return;
    m_db->fields[f].columnWidth = newSize;
    m_db->rebuildVisibleColumns();
}

void CListWidget::OnThumbItemChanged()
{
    // Selecting the grid row makes the thumbnail's item current for the whole widget.
    if (QListWidgetItem *cur = thumbs->currentItem())
        selectRow(grid->gridModel()->rowOfId(cur->data(Qt::UserRole).toInt()));
    emit controlsChanged();
}

void CListWidget::OnThumbItemDoubleClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    // Selecting the grid row first makes the double-clicked item current before the edit is asked
    // for.
    selectRow(grid->gridModel()->rowOfId(item->data(Qt::UserRole).toInt()));
    const int index = currentItemIndex();
    if (index >= 0)
        emit editItemRequested(index);
}

void CListWidget::OnGridItemDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    bool ok = false;
    const int id = grid->gridModel()->index(index.row(), 0).data(Qt::UserRole).toInt(&ok);
    const int item = ok ? m_db->findItem(id) : -1;
    if (item >= 0)
        emit editItemRequested(item);
}

void CListWidget::OnCatItemSelected(int id)
{
    const int row = grid->gridModel()->rowOfId(id);
    // Only a shown row is made current. With row selection, setCurrentIndex selects the whole row.
    if (row >= 0 && !grid->isRowHidden(row)) {
        const QModelIndex first = grid->gridModel()->index(row, 0);
        grid->setCurrentIndex(first);
        grid->scrollTo(first);
    }
    emit controlsChanged();
}

void CListWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    m_toolRow->setGeometry(0, 0, w, kToolRowHeight);
    // The tool row takes a fixed strip at the top. Both views share the area below, and only one
    // of them is visible.
    grid->setGeometry(0, kToolRowHeight, w, std::max(0, h - kToolRowHeight));
    thumbs->setGeometry(0, kToolRowHeight, w, std::max(0, h - kToolRowHeight));
    // Buttons drop out as the widget narrows: first the two filter buttons, then the thumbnail
    // button, and last the list and row-height buttons.
    const bool all = w > 309;
    const bool three = w >= 195;
    const bool two = w >= 111;
    filterButton->setVisible(all);
    filterTrigButton->setVisible(all);
    thumbsButton->setVisible(three);
    listButton->setVisible(two);
    rowButton->setVisible(two);
}
