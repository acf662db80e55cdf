#pragma once

#include <QIcon>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

class CAppSettings;
#include "window/categorylist.h"
class CCollectionDB;
class CDataGrid;
struct ItemRec;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QMouseEvent;
class QPushButton;

// The item views of the collection window: a tool row (thumbnails, list, row
// height, filter editor, filter on/off), the item grid and the thumbnail list.
// Both views hide the items that fail the active filter; the grid is the one
// source of the current item in both.
class CListWidget : public QWidget
{
    Q_OBJECT
public:
    CListWidget(CAppSettings *settings, CCollectionDB *db, QWidget *parent = nullptr);

    static constexpr int kToolRowHeight = 26;

    // Rebuilds the grid from the collection and sorts it once, as it was
    // sorted; with rebuildColumns the grouping choice and sort state are
    // stored in the collection first.
    void fillItemViews(bool rebuildColumns);
    // Rebuilds the grid of a collection just opened or created, sorted once by
    // the sort state the collection stores.
    void fillAsStored();
    // Rebuilds the thumbnail list; while the thumbnails are hidden, when
    // they are shown next.
    void fillThumbnails();
    // Shows the items that pass the filters now and hides the others, in
    // both views; nothing is filled or sorted again. The current item stays,
    // or its nearest shown neighbour when it is hidden now.
    void refilter();
    // Refreshes one item's row and thumbnail after it was edited (row order
    // stays); the thumbnail comes or goes as the item passes the filter.
    void refillItem(int itemIndex);
    // The item with this id left the collection from itemIndex: its row and
    // its thumbnail go; nothing else is rebuilt.
    void removeItem(qint32 id, int itemIndex);
    // The item at itemIndex came into the collection: it gets its row (where
    // the sort puts it) and, when it passes the filter, its thumbnail.
    void insertItem(int itemIndex);

    // Index into the collection's items of the grid's current row, or -1
    // (also while that row is hidden). The current item is always one the
    // views show: both views show the same one.
    int currentItemIndex() const;
    // Whether the grid has a selected cell.
    bool hasSelection() const;
    // Makes the row of the item current, selecting the whole row.
    void selectItemIndex(int itemIndex);
    // Makes grid row row current, selecting the whole row.
    void selectGridRow(int row) { selectRow(row); }
    // Puts the keyboard into the view shown (grid or thumbnails); without a
    // current item the first one shown becomes current.
    void focusResults();

    int rowHeight() const { return m_rowHeight; }
    // Sets the height of every grid row (the window does this after a load).
    void setRowHeight(int height);

    // Writes the grid's sort column and order (and the category list's grouping
    // choice, when a category list is set) into the collection.
    void storeViewState();
    // Sorts by the collection's stored sort state (column clamped to the last).
    void restoreSort();

    bool thumbnailsShown() const;
    // The filter on/off button's picture for an active or inactive filter.
    void setFilterActive(bool active);
    // Enables or disables the tool row.
    void setControlsEnabled(bool enabled);
    // Re-applies the colour scheme's sheets (after a style change).
    void applyStyle();
    // The category list whose grouping choice storeViewState stores.
    void setCategoryList(CCategoryList *list) { m_categoryList = list; }

    // Builds the "Fields" menu (one checkable entry per visible-columns entry).
    QMenu *buildFieldsMenu();

    CDataGrid *grid = nullptr;
    QListWidget *thumbs = nullptr;
    QPushButton *thumbsButton = nullptr;
    QPushButton *listButton = nullptr;
    QPushButton *rowButton = nullptr;
    QPushButton *filterButton = nullptr;
    QPushButton *filterTrigButton = nullptr;
    QPointer<QMenu> fieldsMenu;

signals:
    // The current item changed to the item at this index (show it in the preview).
    void currentItemChanged(int itemIndex);
    // The user asked to edit the item at this index (double click).
    void editItemRequested(int itemIndex);
    // Right-button press on a grid cell, or the Menu key (Shift+F10) in a
    // view: pop up the Item menu here.
    void itemMenuRequested(const QPoint &globalPos);
    // The user moved, hid or showed a column: a change to the collection.
    void columnsChanged();
    // Selection or view state changed: the window runs UpdateControls.
    void controlsChanged();
    // The "Filter" and filter on/off buttons.
    void filterEditorRequested();
    void filterToggleRequested();

public slots:
    void OnList();
    void OnThumb();
    void OnRowList();
    void OnGridItemChanged(const QModelIndex &current, const QModelIndex &previous);
    void OnGridMouseClick(QMouseEvent *event);
    void OnGridListMouseClick(QMouseEvent *event);
    void OnGridRowListChange();
    void OnSectionMoved(int logicalIndex, int oldVisualIndex, int newVisualIndex);
    void OnSectionResized(int logicalIndex, int oldSize, int newSize);
    void OnThumbItemChanged();
    void OnThumbItemDoubleClicked(QListWidgetItem *item);
    void OnGridItemDoubleClicked(const QModelIndex &index);
    void OnCatItemSelected(int id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr(const QString &text) const;
    void restoreColumnOrder();
    QListWidgetItem *thumbnailEntry(const ItemRec *item) const;
    // The thumbnail row of the item with this id, or -1.
    int thumbnailRowOf(qint32 id) const;
    // Where the thumbnail of the item at itemIndex goes among the others.
    int thumbnailPlace(int itemIndex) const;
    void makeThumbnails();
    void fillGrid(int sortColumn, Qt::SortOrder order);
    // Makes a shown row current (a hidden one is refused).
    void selectRow(int row);
    // As selectRow; -1 leaves no current item.
    void setCurrentRow(int row);
    // The shown row nearest to row (row itself, then outwards, above first); -1 when none is shown.
    int nearestShownRow(int row) const;
    // When the current row is hidden, its nearest shown row becomes current (none when none is shown).
    void keepCurrentShown();
    // Highlights the current item's thumbnail (none without one).
    void syncThumbnail();

    CAppSettings *m_settings;
    CCollectionDB *m_db;
    QPointer<CCategoryList> m_categoryList;
    QWidget *m_toolRow = nullptr;
    QIcon m_noImage;
    int m_rowHeight = 64;
    bool m_filling = false;
    bool m_thumbsStale = false;
};
