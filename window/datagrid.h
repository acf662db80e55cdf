#pragma once

#include <QHeaderView>
#include <QTableView>

class CCollectionDB;
class CGridModel;

// The grid's column header: reports every mouse press after handling it. A
// caption too long for its column is shortened at its end (its tooltip holds
// it whole).
class CCustomHeaderView : public QHeaderView
{
    Q_OBJECT
public:
    explicit CCustomHeaderView(QWidget *parent = nullptr);

signals:
    void mousePressEventSignal(QMouseEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
};

// The item grid: one row per item, one column per visible-columns entry,
// single selection, sortable by a click on a header, movable columns. Its
// table is a CGridModel that makes cell texts from the items on demand.
class CDataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit CDataGrid(CCollectionDB *db, QWidget *parent = nullptr);

    CGridModel *gridModel() const { return m_model; }
    CCustomHeaderView *header() const { return m_header; }

    // Hides every row whose item fails the filter, shows the others.
    void applyRowFilter();
    // Shows every row.
    void showAllRows();
    // All rows get this height; icons are the height minus 2, square.
    void setRowHeight(int height);

signals:
    void mousePressEventSignal(QMouseEvent *event);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    CGridModel *m_model;
    CCustomHeaderView *m_header;
};
