/*
 * Presents the collection's items as a table without copying cells. Two index maps, row to item
 * and item to row, are kept as inverses of each other, so sorting can reorder rows while item
 * indexes stay put. A flag per item holds the last filter result. refill() rebuilds all three from
 * the collection, refillItem(), removeItemAt() and insertItemAt() keep them in step with single
 * edits, and sort() permutes the rows and moves the persistent indexes. Texts, icons and ids are
 * produced in data() each time a view asks.
 */
#include "window/gridmodel.h"
#include "setup/shownvalues.h"
#include "app/translator.h"

#include "data/storage.h"
#include "data/thumbnails.h"
#include "filters/filtereval.h"
#include "window/celltext.h"

#include <QIcon>
#include <QPixmap>
#include <algorithm>
#include <numeric>

CGridModel::CGridModel(CCollectionDB *db, QObject *parent) : QAbstractTableModel(parent), m_db(db)
{
    // Thumbnails made after the rows were painted: the views paint them again.
    if (CStorage *store = m_db->storage())
        connect(store->thumbnails(), &CThumbnails::ready, this, &CGridModel::thumbnailsReady);
}

void CGridModel::thumbnailsReady()
{
    const int rows = rowCount();
    if (rows == 0)
        return;
    for (int c = 0; c < m_columns; ++c) {
        const int f = fieldOfColumn(c);
        // Only Icon columns are reported, and only their decoration role, so cell texts are not
        // asked for again.
        if (f >= 0 && f < m_db->fields.size() && m_db->fields.at(f).type == FT::Icon)
            emit dataChanged(index(0, c), index(rows - 1, c), {Qt::DecorationRole});
    }
}

void CGridModel::refill()
{
    beginResetModel();
    m_columns = m_db->visibleColumns.size();
    const int n = m_db->items.size();
    m_rowItem.resize(n);
    // Row r holds item r here.
    std::iota(m_rowItem.begin(), m_rowItem.end(), 0);
    // Because the identity map is its own inverse, the two maps start equal.
    m_itemRow = m_rowItem;
    m_pass.resize(n);
    for (int i = 0; i < n; ++i)
        m_pass[i] = passesFilter(*m_db, m_db->items.at(i).get());
    // The rows are now in item order, so the model counts as unsorted until sort() runs.
    m_sortColumn = -1;
    endResetModel();
}

void CGridModel::refilter()
{
    // Bounded by both sizes, so neither list is read past its end when the collection's size
    // differs from the last refill().
    const int n = qMin(int(m_pass.size()), int(m_db->items.size()));
    for (int i = 0; i < n; ++i)
        m_pass[i] = passesFilter(*m_db, m_db->items.at(i).get());
}

void CGridModel::refillItem(int itemIndex)
{
    if (itemIndex < 0 || itemIndex >= m_pass.size() || itemIndex >= m_db->items.size())
        return;
    m_pass[itemIndex] = passesFilter(*m_db, m_db->items.at(itemIndex).get());
    // Only the row's cells are reported changed. Hiding or showing the row is left to the caller.
    const int row = m_itemRow.at(itemIndex);
    if (m_columns > 0)
        emit dataChanged(index(row, 0), index(row, m_columns - 1));
}

void CGridModel::removeItemAt(int itemIndex)
{
    if (itemIndex < 0 || itemIndex >= m_itemRow.size())
        return;
    // Both maps lose one entry, and every item index above the removed one and every row below it
    // shift down by one, so the maps stay inverse. Example: items 0, 1, 2 at rows 2, 0, 1.
    // Removing item 1 (row 0) leaves item 0 at row 1 and the former item 2, now item 1, at row 0.
    const int row = m_itemRow.at(itemIndex);
    beginRemoveRows(QModelIndex(), row, row);
    m_rowItem.removeAt(row);
    m_pass.removeAt(itemIndex);
    m_itemRow.removeAt(itemIndex);
    for (int &i : m_rowItem)
        if (i > itemIndex)
            --i;
    for (int &r : m_itemRow)
        if (r > row)
            --r;
    endRemoveRows();
}

int CGridModel::insertItemAt(int itemIndex)
{
    const int n = m_rowItem.size();
    // itemIndex may equal the row count (an append), but the collection must already hold the new
    // item there.
    if (itemIndex < 0 || itemIndex > n || itemIndex >= m_db->items.size())
        return -1;
    // The rows' items after the new one have moved up by one in the collection.
    for (int &i : m_rowItem)
        if (i >= itemIndex)
            ++i;
    // The shift above must come before the search, because cellTextAt reads items through
    // m_rowItem, and the collection already has the new item at itemIndex.
    int row = itemIndex;
    const int f = m_sortColumn >= 0 ? fieldOfColumn(m_sortColumn) : -1;
    if (m_sortColumn >= 0) {
        // The rows are in the order of the sort: the new one goes after the
        // last row whose text does not come after its own.
        const ItemRec *item = m_db->items.at(itemIndex).get();
        QString text;
        if (f >= 0 && f < item->values.size())
            text = shownCellText(m_db->fields.at(f), item->values.at(f));
        // A binary search for the first row that comes after the new text. Equal texts count as
        // before, so the new row lands after them. Example: ascending rows "a", "b", "b", "c" and
        // the text "b" end with lo = 3.
        int lo = 0, hi = n;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const int c = QString::compare(cellTextAt(mid, m_sortColumn), text);
            const bool before = m_sortOrder == Qt::AscendingOrder ? c <= 0 : c >= 0;
            if (before)
                lo = mid + 1;
            else
                hi = mid;
        }
        row = lo;
    } else {
        // Unsorted rows are in the order of the items.
        row = itemIndex < n ? m_itemRow.at(itemIndex) : n;
    }
    beginInsertRows(QModelIndex(), row, row);
    // Every row at or after the new one moves down by one.
    for (int &r : m_itemRow)
        if (r >= row)
            ++r;
    m_rowItem.insert(row, itemIndex);
    // The new entry goes at itemIndex, which matches the shift of item indexes made above.
    m_itemRow.insert(itemIndex, row);
    m_pass.insert(itemIndex, passesFilter(*m_db, m_db->items.at(itemIndex).get()));
    endInsertRows();
    return row;
}

int CGridModel::itemIndexOfRow(int row) const
{
    if (row < 0 || row >= m_rowItem.size())
        return -1;
    const int i = m_rowItem.at(row);
    // A stored index past the collection's end gives -1 as well.
    return i < m_db->items.size() ? i : -1;
}

int CGridModel::rowOfItem(int itemIndex) const
{
    return itemIndex >= 0 && itemIndex < m_itemRow.size() ? m_itemRow.at(itemIndex) : -1;
}

int CGridModel::rowOfId(qint32 id) const
{
    return rowOfItem(m_db->findItem(id));
}

bool CGridModel::rowPasses(int row) const
{
    const int i = itemIndexOfRow(row);
    return i >= 0 && i < m_pass.size() && m_pass.at(i);
}

const ItemRec *CGridModel::itemAtRow(int row) const
{
    const int i = itemIndexOfRow(row);
    return i >= 0 ? m_db->items.at(i).get() : nullptr;
}

int CGridModel::fieldOfColumn(int column) const
{
    if (column < 0 || column >= m_columns || column >= m_db->visibleColumns.size())
        return -1;
    const int f = m_db->visibleColumns.at(column).fieldIndex;
    // A column whose fieldIndex is out of range has empty cells.
    return f >= 0 && f < m_db->fields.size() ? f : -1;
}

QString CGridModel::cellTextAt(int row, int column) const
{
    const ItemRec *item = itemAtRow(row);
    const int f = fieldOfColumn(column);
    if (!item || f < 0 || f >= item->values.size())
        return QString();
    const FieldDef &fd = m_db->fields.at(f);
    return shownCellText(fd, item->values.at(f));
}

int CGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rowItem.size();
}

int CGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant CGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cellTextAt(index.row(), index.column());
    case Qt::DecorationRole: {
        const int f = fieldOfColumn(index.column());
        const ItemRec *item = itemAtRow(index.row());
        if (f < 0 || !item || f >= item->values.size() || m_db->fields.at(f).type != FT::Icon)
            return QVariant();
        const auto *icon = item->values.at(f).iconPtr();
        if (!icon)
            return QVariant();
        // Made or read when the row is painted (and held while it is painted lately).
        CStorage *store = m_db->storage();
        // With storage, the thumbnail cache supplies the picture. Without it, the image held in
        // the value is used.
        const QImage image = store ? store->thumbnails()->thumbnail(*icon) : icon->icon;
        if (image.isNull())
            return QVariant();
        return QIcon(QPixmap::fromImage(image));
    }
    case Qt::UserRole:
        // The item id is given for column 0 only, and CListWidget reads it there to find the item.
        if (index.column() == 0)
            if (const ItemRec *item = itemAtRow(index.row()))
                return item->id;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant CGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns || section >= m_db->visibleColumns.size())
        return QVariant();
    const VisibleColumn &c = m_db->visibleColumns.at(section);
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return thTr(c.caption);
    if (role == Qt::UserRole)
        return c.fieldIndex;
    return QVariant();
}

Qt::ItemFlags CGridModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void CGridModel::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column is ignored and leaves the remembered sort unchanged.
    if (column < 0 || column >= m_columns)
        return;
    m_sortColumn = column;
    m_sortOrder = order;
    // An empty grid records the column and order but emits nothing.
    const int n = m_rowItem.size();
    if (n == 0)
        return;
    // aboutToSort comes before layoutAboutToBeChanged, so the view shows its hidden rows before
    // the persistent indexes are captured.
    emit aboutToSort();
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    QList<QString> texts(n);
    for (int r = 0; r < n; ++r)
        texts[r] = cellTextAt(r, column);
    // The rows are ordered as QString::compare orders their texts. Each entry
    // carries the first 12 UTF-16 units of its text packed into three numbers
    // (missing units as 0), so that most comparisons are decided by the
    // entries alone: where the numbers differ, the texts differ in the same
    // order (a text that ends first is the smaller). Only where they are equal,
    // or where a text has a unit from 0xD800 on within them (whose order the
    // numbers do not promise), are the texts themselves compared.
    struct Entry {
        quint64 key[3];
        bool keyed;
        int row;
    };
    QList<Entry> entries(n);
    for (int r = 0; r < n; ++r) {
        const QString &t = texts.at(r);
        Entry &e = entries[r];
        e.row = r;
        e.keyed = true;
        for (int k = 0; k < 12; ++k) {
            // Example: "ab" gives key[0] = 0x0061006200000000, and key[1] and key[2] are 0.
            const quint64 unit = k < t.size() ? t.at(k).unicode() : 0;
            if (unit >= 0xD800)
                e.keyed = false;
            e.key[k / 4] = (k % 4 == 0 ? 0 : e.key[k / 4] << 16) | unit;
        }
    }
    auto less = [&](const Entry &a, const Entry &b) {
        if (a.keyed && b.keyed) {
            for (int k = 0; k < 3; ++k)
                if (a.key[k] != b.key[k])
                    return a.key[k] < b.key[k];
        }
        // Reached when either entry is unkeyed or all three numbers are equal. A text longer than
        // 12 units is then ordered by its whole content.
        return QString::compare(texts.at(a.row), texts.at(b.row)) < 0;
    };
    // For descending order the arguments are swapped rather than the result negated, so rows with
    // equal texts keep their previous order in both directions.
    if (order == Qt::AscendingOrder)
        std::stable_sort(entries.begin(), entries.end(), less);
    else
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) { return less(b, a); });
    QList<int> rows(n);
    for (int r = 0; r < n; ++r)
        rows[r] = entries.at(r).row;

    // oldToNew maps each row's place before the sort to its place after, and it is used to move
    // the persistent indexes.
    QList<int> oldToNew(n);
    QList<int> newRowItem(n);
    for (int r = 0; r < n; ++r) {
        newRowItem[r] = m_rowItem.at(rows.at(r));
        oldToNew[rows.at(r)] = r;
    }
    m_rowItem = newRowItem;
    // m_itemRow is rewritten from the new m_rowItem so that the two stay inverse.
    for (int r = 0; r < n; ++r)
        m_itemRow[m_rowItem.at(r)] = r;

    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    // value() with the old row as its default leaves an out-of-range index where it is.
    for (const QModelIndex &i : from)
        to.append(index(oldToNew.value(i.row(), i.row()), i.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
