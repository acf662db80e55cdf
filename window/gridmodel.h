#pragma once

#include "data/collectiondb.h"

#include <QAbstractTableModel>
#include <QList>

// The item grid's table: one row per item of the collection, one column per
// entry of its visible-columns list. Texts are made from the items when asked
// for, so a grid of a large collection holds no copy of its cells. Rows are
// never removed for filtering: rowPasses() tells the view which to hide.
// Sorting orders the rows by the displayed texts of a column.
class CGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CGridModel(CCollectionDB *db, QObject *parent = nullptr);

    // Rebuilds rows (row r = item r) and columns from the collection and
    // tests every item against the active filter.
    void refill();
    // Tests every item against the filters again; rows, order and columns stay.
    void refilter();
    // Re-reads one item's row and filter state (row indexes stay).
    void refillItem(int itemIndex);
    // The item that was at itemIndex left the collection: its row goes.
    void removeItemAt(int itemIndex);
    // An item was put in at itemIndex: it gets a row where the sort puts it
    // (after rows of equal text), or at its place when the grid is unsorted.
    // Returns the row.
    int insertItemAt(int itemIndex);

    int itemIndexOfRow(int row) const;
    int rowOfItem(int itemIndex) const;
    int rowOfId(qint32 id) const;
    bool rowPasses(int row) const;
    // The displayed text of a cell.
    QString cellTextAt(int row, int column) const;
    // The field a column shows, or -1.
    int fieldOfColumn(int column) const;

    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Stable sort by displayed text (ordinal comparison), as a click on a header does.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // Emitted by sort() before the rows move (views show hidden rows then, so
    // that the move need not carry every hidden row along).
    void aboutToSort();

private:
    const ItemRec *itemAtRow(int row) const;
    void thumbnailsReady();

    CCollectionDB *m_db;
    int m_columns = 0;
    QList<int> m_rowItem; // row -> item index
    QList<int> m_itemRow; // item index -> row
    QList<bool> m_pass; // per item
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
