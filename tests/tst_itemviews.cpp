// The item views, the category tree, the Category Manager and the filter
// editor, driven offscreen.
#include "testenv.h"

#include "findingfixture.h"
#include "app/appsettings.h"
#include "filters/datafilterdlg.h"
#include "filters/filtereval.h"
#include "window/categorylist.h"
#include "editing/categorymanager.h"
#include "editing/catmanagerdlg.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "window/listwidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using namespace Fx;

// Qt Test runs each private slot as one test, in declaration order, with initTestCase first; a
// slot ending in _data supplies the rows for the test of the same name. Each test builds its own
// collection through sample(), so no test sees another's edits. Filter rows in the views and the
// editor are counted as 0 for "None", 1 for "Search", then 2 onward for the saved filters, so
// activeFilter 2 picks db->filters[0].
class TestItemViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsHiddenNotRemoved();
    void hiddenRowsFollowSort();
    void columnOrderAndSortRestored();
    void fieldsMenuHidesAndShows();
    void firstColumnCannotBeHidden();
    void columnMovesAndResizesWrittenBack();
    void rowHeightToggle();
    void toolRowByWidth_data();
    void toolRowByWidth();
    void thumbnails();
    void categoryTree();
    void categoryManagerNames_data();
    void categoryManagerNames();
    void categoryManagerDeleteRenumbers();
    void filterEditorInsertsAfterCurrent();
    void filterEditorOperatorZero();
    void filterEditorStates();
    void filterEditorGroups();
    void filterEditorSavesUnderAName();

private:
    // Returns a fresh four-item collection on each call, so a test may change fields, filters and
    // items freely.
    std::unique_ptr<CCollectionDB> sample();
    TestHome m_home;
    // Created once in initTestCase and handed to every view, dialog and editor the tests build.
    CAppSettings *m_settings = nullptr;
};

void TestItemViews::initTestCase()
{
    // Parenting to the test object lets Qt delete the settings when the test object goes away.
    m_settings = new CAppSettings(this);
}

// Dune (Red, Blue), Emma (Green), Dracula (none), Ulysses (Blue).
std::unique_ptr<CCollectionDB> TestItemViews::sample()
{
    auto db = make();
    // Each row gives a title, the choice indexes stored in the Colours field and a packed date;
    // index 0 is Red, 1 Green and 2 Blue, so Dune's {0, 2} means Red and Blue.
    const struct {
        const char *t;
        QList<qint32> c;
        int date;
    } rows[] = {{"Dune", {0, 2}, makeDateWord(1965, 8, 1)},
                {"Emma", {1}, makeDateWord(1815, 12, 23)},
                {"Dracula", {}, makeDateWord(1897, 5, 26)},
                {"Ulysses", {2}, makeDateWord(1922, 2, 2)}};
    for (const auto &r : rows) {
        ItemRec *it = add(*db, QString::fromLatin1(r.t));
        it->values[Colours].setIntList(r.c);
        it->values[Date].setInt(r.date);
    }
    return db;
}

namespace {

// Walks the model rows in row order and keeps column 0 of every row the grid does not hide, so the
// result follows the current sort and leaves out filtered rows.
QStringList shownTitles(CDataGrid *grid)
{
    QStringList out;
    for (int r = 0; r < grid->gridModel()->rowCount(); ++r)
        if (!grid->isRowHidden(r))
            out << grid->gridModel()->cellTextAt(r, 0);
    return out;
}

// One condition, Title starts with lower-case "d"; the tests expect it to pass both "Dune" and
// "Dracula", so matching here does not depend on case.
FilterDef startsWithD()
{
    FilterDef f;
    f.name = QStringLiteral("D books");
    f.conds = {cond(1, FilterOp::StartsWith, Title, QStringLiteral("d"))};
    return f;
}

} // namespace

void TestItemViews::rowsHiddenNotRemoved()
{
    auto db = sample();
    db->filters = {startsWithD()};
    db->activeFilter = 2;
    CListWidget views(m_settings, db.get());
    views.fillItemViews(true);
    // The filter must not shrink the model: all four items stay as rows, and only "Dune" and
    // "Dracula" are left visible.
    QCOMPARE(views.grid->gridModel()->rowCount(), 4);
    QStringList shown = shownTitles(views.grid);
    shown.sort();
    QCOMPARE(shown, (QStringList{"Dracula", "Dune"}));
    // After toggleFilter and a refill, the tests expect every one of the four rows to be visible
    // again.
    toggleFilter(*db);
    views.fillItemViews(true);
    QCOMPARE(shownTitles(views.grid).size(), 4);
}

void TestItemViews::hiddenRowsFollowSort()
{
    auto db = sample();
    db->filters = {startsWithD()};
    db->activeFilter = 2;
    CListWidget views(m_settings, db.get());
    views.fillItemViews(false);
    views.grid->sortByColumn(Date, Qt::AscendingOrder); // day first: 01.08.1965, 02.02.1922, 23.12.1815, 26.05.1897
    QStringList all;
    for (int r = 0; r < 4; ++r)
        all << views.grid->gridModel()->cellTextAt(r, 0);
    QCOMPARE(all, (QStringList{"Dune", "Ulysses", "Emma", "Dracula"}));
    // The hidden flags move with their items through the sort: Dune lands on row 0 and Dracula on
    // row 3, so both stay shown while Ulysses and Emma stay hidden.
    QCOMPARE(shownTitles(views.grid), (QStringList{"Dune", "Dracula"}));
}

void TestItemViews::columnOrderAndSortRestored()
{
    auto db = sample();
    // Show only Title (3), Date (1) and Rating (2); store a descending sort on Title.
    for (FieldDef &f : db->fields)
        f.columnOrder = 0;
    // A zero columnOrder hides a column, and a positive one gives its place; with these values the
    // left-to-right order is Date, Rating, Title.
    db->fields[Title].columnOrder = 3;
    db->fields[Date].columnOrder = 1;
    db->fields[Rating].columnOrder = 2;
    db->rebuildVisibleColumns();
    // The low bits hold the sort column and 0x10000 marks a descending sort, as the check after
    // storeViewState shows.
    db->sortState = Title | 0x10000;
    CCategoryList cats(m_settings, db.get());
    cats.fill();
    CListWidget views(m_settings, db.get());
    views.setCategoryList(&cats);
    views.fillItemViews(false);
    views.restoreSort();
    QHeaderView *h = views.grid->horizontalHeader();
    QVERIFY(h->visualIndex(Date) < h->visualIndex(Rating));
    QVERIFY(h->visualIndex(Rating) < h->visualIndex(Title));
    QVERIFY(views.grid->isColumnHidden(Number));
    QCOMPARE(views.grid->columnWidth(Title), db->fields.at(Title).columnWidth);
    // A descending sort on Title gives Ulysses, Emma, Dune, Dracula, so "Ulysses" is expected in
    // row 0.
    QCOMPARE(views.grid->gridModel()->cellTextAt(0, 0), QStringLiteral("Ulysses"));
    // A stored sort column past the end is clamped to the last column.
    db->sortState = 500;
    views.restoreSort();
    // With 500 stored as the sort state, the sort indicator is expected on the last column,
    // FieldCount - 1.
    QCOMPARE(h->sortIndicatorSection(), int(FieldCount) - 1);
    // Storing the state writes the sort and the grouping choice.
    views.grid->sortByColumn(Date, Qt::DescendingOrder);
    cats.activateChoice(2);
    views.storeViewState();
    // The descending Date sort is written back as Date with the 0x10000 flag, and the chosen
    // grouping, index 2, goes to currentCategory.
    QCOMPARE(db->sortState, int(Date) | 0x10000);
    QCOMPARE(db->currentCategory, 2);
}

void TestItemViews::fieldsMenuHidesAndShows()
{
    auto db = sample();
    // Columns 0..13 have orders 1..14; hide Number and Integer first.
    db->fields[Number].columnOrder = 0;
    db->fields[Integer].columnOrder = 0;
    db->rebuildVisibleColumns();
    CListWidget views(m_settings, db.get());
    views.fillItemViews(true);
    QVERIFY(views.grid->isColumnHidden(Number));

    // The fields menu has one checkable action per field, and the action's index equals the
    // column, so actions[Date] controls the Date column.
    QMenu *menu = views.buildFieldsMenu();
    QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), int(FieldCount));
    QVERIFY(!actions.at(Number)->isChecked());
    QVERIFY(actions.at(Date)->isChecked());
    // Hide Date, show Integer and Number in one use: P is 14.
    actions[Date]->setChecked(false);
    actions[Integer]->setChecked(true);
    actions[Number]->setChecked(true);
    // All checkbox changes are applied in one call. Date is unchecked and gets order 0. Number and
    // Integer are newly shown and get orders after the highest one in use, 14, which gives 15 and
    // 16.
    views.OnGridRowListChange();
    QVERIFY(views.grid->isColumnHidden(Date));
    QCOMPARE(db->fields.at(Date).columnOrder, 0);
    QCOMPARE(db->fields.at(Number).columnOrder, 15);
    QCOMPARE(db->fields.at(Integer).columnOrder, 16);
    QCOMPARE(db->visibleColumns.at(Integer).columnOrder, 16);
    QVERIFY(!views.grid->isColumnHidden(Number));
    QCOMPARE(views.grid->columnWidth(Number), db->fields.at(Number).columnWidth);
    // Changing which columns are shown does not mark the collection as modified.
    QVERIFY(!db->modified);
    // After a refill the shown columns keep their order: Number then Integer at the end.
    views.fillItemViews(true);
    QHeaderView *h = views.grid->horizontalHeader();
    QVERIFY(h->visualIndex(Number) < h->visualIndex(Integer));
    QVERIFY(h->visualIndex(Code12) < h->visualIndex(Number));
    // A new menu replaces the old one.
    QPointer<QMenu> old = menu;
    views.buildFieldsMenu();
    // Building the menu again deletes the previous one, so the QPointer goes null.
    QVERIFY(old.isNull());
}

void TestItemViews::firstColumnCannotBeHidden()
{
    auto db = sample();
    CListWidget views(m_settings, db.get());
    views.fillItemViews(true);
    QList<QAction *> actions = views.buildFieldsMenu()->actions();
    // Column 0 has its action disabled. Even with every action unchecked, the column stays shown
    // and keeps a positive order, while every other column is hidden.
    QVERIFY(!actions.at(0)->isEnabled());
    for (QAction *a : actions)
        a->setChecked(false);
    views.OnGridRowListChange();
    QVERIFY(!views.grid->isColumnHidden(0));
    QVERIFY(db->fields.at(0).columnOrder >= 1);
    for (int c = 1; c < FieldCount; ++c)
        QVERIFY(views.grid->isColumnHidden(c));
}

void TestItemViews::columnMovesAndResizesWrittenBack()
{
    auto db = sample();
    CListWidget views(m_settings, db.get());
    views.fillItemViews(true);
    // A moved column changes the collection; a wider one only its view.
    QSignalSpy changed(&views, &CListWidget::columnsChanged);
    QHeaderView *h = views.grid->horizontalHeader();
    // Moving Rating to the front gives it order 1 and pushes Title, which was first, to order 2.
    h->moveSection(h->visualIndex(Rating), 0);
    QCOMPARE(db->fields.at(Rating).columnOrder, 1);
    QCOMPARE(db->fields.at(Title).columnOrder, 2);
    QCOMPARE(changed.count(), 1);
    // A resize writes the new width into both the field list and visibleColumns, but it does not
    // emit columnsChanged.
    views.grid->setColumnWidth(Publisher, 133);
    QCOMPARE(db->fields.at(Publisher).columnWidth, 133);
    QCOMPARE(db->visibleColumns.at(Publisher).columnWidth, 133);
    QCOMPARE(changed.count(), 1);
}

void TestItemViews::rowHeightToggle()
{
    auto db = sample();
    db->filters = {startsWithD()};
    db->activeFilter = 2;
    CListWidget views(m_settings, db.get());
    views.fillItemViews(false);
    // rowOfItem maps item index 0 (Dune) to its grid row, which starts at the tall height of 64.
    QCOMPARE(views.grid->rowHeight(views.grid->gridModel()->rowOfItem(0)), 64);
    // OnRowList switches between the 64-pixel and the 22-pixel row heights; at 22 the icons are 20
    // by 20.
    views.OnRowList();
    QCOMPARE(views.rowHeight(), 22);
    QCOMPARE(views.grid->iconSize(), QSize(20, 20));
    // Rows hidden now come back at the new height.
    toggleFilter(*db);
    views.fillItemViews(false);
    for (int r = 0; r < 4; ++r)
        QCOMPARE(views.grid->rowHeight(r), 22);
    views.OnRowList();
    QCOMPARE(views.rowHeight(), 64);
    // Neither switch of row height marks the collection as modified.
    QVERIFY(!db->modified);
}

void TestItemViews::toolRowByWidth_data()
{
    // Each row gives the widget width and the letters of the tool buttons that must be visible at
    // that width, in button order.
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("shown"); // T thumbs, L list, R row height, F filter, O on/off
    // The table sets the thresholds. At 310 pixels or more all five buttons show; from 195 to 309
    // the two filter buttons go; from 111 to 194 the thumbnail button also goes; at 110 or less no
    // button shows.
    QTest::newRow("400") << 400 << "TLRFO";
    QTest::newRow("310") << 310 << "TLRFO";
    QTest::newRow("309") << 309 << "TLR";
    QTest::newRow("195") << 195 << "TLR";
    QTest::newRow("194") << 194 << "LR";
    QTest::newRow("111") << 111 << "LR";
    QTest::newRow("110") << 110 << "";
}

void TestItemViews::toolRowByWidth()
{
    QFETCH(int, width);
    QFETCH(QString, shown);
    auto db = sample();
    CListWidget views(m_settings, db.get());
    views.resize(width, 300);
    // The widget must be shown, because QWidget::isVisible reports false for any widget whose
    // window has not been shown.
    views.show();
    QString got;
    const std::pair<QPushButton *, char> buttons[] = {{views.thumbsButton, 'T'},
                                                      {views.listButton, 'L'},
                                                      {views.rowButton, 'R'},
                                                      {views.filterButton, 'F'},
                                                      {views.filterTrigButton, 'O'}};
    for (const auto &[b, c] : buttons)
        if (b->isVisible())
            got += QLatin1Char(c);
    QCOMPARE(got, shown);
    // At every width the grid fills the area under a 26-pixel tool row, so a 300-pixel-high widget
    // leaves 274 pixels for the grid.
    QCOMPARE(views.grid->geometry(), QRect(0, 26, width, 300 - 26));
}

void TestItemViews::thumbnails()
{
    auto db = sample();
    db->filters = {startsWithD()};
    db->activeFilter = 2;
    db->items.at(0)->values[Thumb].setIcon({1, 2, QImage(16, 16, QImage::Format_RGB32)});
    CListWidget views(m_settings, db.get());
    views.fillItemViews(true);
    // Hidden thumbnails are made when they are shown.
    QVERIFY(!views.thumbnailsShown());
    // Thumbnails are not built while the thumbnail view is hidden, so this call leaves the list
    // empty.
    views.fillThumbnails();
    QCOMPARE(views.thumbs->count(), 0);
    views.OnThumb();
    QVERIFY(views.thumbnailsShown());
    // Once OnThumb shows the view, only the two filtered items get thumbnails: Dune with its
    // image, and Dracula with the stock picture.
    QCOMPARE(views.thumbs->count(), 2);
    QCOMPARE(views.thumbs->item(0)->text(), QStringLiteral("Dune"));
    // Each thumbnail stores the item id under Qt::UserRole, so row 1 holds the id of items[2],
    // Dracula.
    QCOMPARE(views.thumbs->item(1)->data(Qt::UserRole).toInt(), db->items.at(2)->id);
    QVERIFY(!views.thumbs->item(0)->icon().isNull());
    QVERIFY(!views.thumbs->item(1)->icon().isNull()); // the "noimage" picture
    QSignalSpy current(&views, &CListWidget::currentItemChanged);
    views.thumbs->setCurrentRow(1);
    // Choosing thumbnail row 1 reports the item index 2, not the row number, and emits
    // currentItemChanged once with 2.
    QCOMPARE(views.currentItemIndex(), 2);
    QCOMPARE(current.size(), 1);
    QCOMPARE(current.first().first().toInt(), 2);
    QVERIFY(views.hasSelection());
    QSignalSpy edit(&views, &CListWidget::editItemRequested);
    views.OnThumbItemDoubleClicked(views.thumbs->item(0));
    QCOMPARE(edit.size(), 1);
    // A double-click on Dune's thumbnail asks to edit item index 0.
    QCOMPARE(edit.first().first().toInt(), 0);
    views.OnList();
    QVERIFY(!views.thumbnailsShown());
}

void TestItemViews::categoryTree()
{
    auto db = sample();
    db->filters = {startsWithD()};
    db->activeFilter = 2;
    CCategoryList cats(m_settings, db.get());
    cats.fill();
    QCOMPARE(cats.choiceCount(), 4); // Publisher, Status, Colours, then the Text List Authors
    // Indexes past the end are clamped, so 99 becomes 3, the last of the four choices.
    cats.activateChoice(99); // clamped to the last: Authors
    QCOMPARE(cats.currentChoice(), 3);
    cats.activateChoice(2); // Colours
    QCOMPARE(cats.currentChoice(), 2);
    QTreeWidget *t = cats.tree;
    // A choice no shown item has is left out, until the setting shows it.
    QCOMPARE(t->topLevelItemCount(), 3);
    QCOMPARE(t->topLevelItem(2)->text(0), QStringLiteral("Blue (1)"));
    cats.setShowEmptyGroups(true);
    QCOMPARE(t->topLevelItemCount(), 4);
    // With empty groups shown, the lines run Uncategorized, then Red, Green, Blue in choice order.
    // Each count covers only the items the filter lets through: Emma is hidden, so Green has 0,
    // and Dune and Dracula are counted once each.
    QCOMPARE(t->topLevelItem(0)->text(0), QStringLiteral("Uncategorized (1)"));
    QCOMPARE(t->topLevelItem(1)->text(0), QStringLiteral("Red (1)"));
    QCOMPARE(t->topLevelItem(2)->text(0), QStringLiteral("Green (0)"));
    QCOMPARE(t->topLevelItem(3)->text(0), QStringLiteral("Blue (1)")); // Ulysses filtered out
    // A group's entries are made when it opens; an empty one cannot open.
    QCOMPARE(t->topLevelItem(3)->childCount(), 0);
    QCOMPARE(t->topLevelItem(3)->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
    QCOMPARE(t->topLevelItem(2)->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        t->topLevelItem(i)->setExpanded(true);
    QCOMPARE(t->topLevelItem(3)->childCount(), 1);
    QCOMPARE(t->topLevelItem(3)->child(0)->text(0), QStringLiteral("Dune"));
    // An item with more than one choice is listed under each of them, so Dune appears under both
    // Red and Blue.
    QCOMPARE(t->topLevelItem(1)->child(0)->text(0), QStringLiteral("Dune"));

    // Choosing a child selects that item's grid row.
    CListWidget views(m_settings, db.get());
    views.fillItemViews(true);
    // The connection lets the tree's item selection move the grid's current item.
    connect(&cats, &CCategoryList::itemSelected, &views, &CListWidget::OnCatItemSelected);
    QSignalSpy spy(&cats, &CCategoryList::itemSelected);
    t->setCurrentItem(t->topLevelItem(0)->child(0));
    QCOMPARE(spy.size(), 1);
    // Picking Dracula under "Uncategorized" emits the item id, and the grid moves to item index 2.
    QCOMPARE(spy.first().first().toInt(), db->items.at(2)->id);
    QCOMPARE(views.currentItemIndex(), 2);
    t->setCurrentItem(t->topLevelItem(1));
    // Picking a group line emits nothing, so the count stays at 1.
    QCOMPARE(spy.size(), 1);

    // A refill keeps the grouping by caption.
    db->activeFilter = 0;
    // After a refill with the filter set to "None", the Colours grouping stays chosen, and Blue
    // now counts both Dune and Ulysses.
    cats.fill();
    QCOMPARE(cats.currentChoice(), 2);
    QCOMPARE(t->topLevelItem(3)->text(0), QStringLiteral("Blue (2)"));

    // No category field: empty menu, empty tree.
    db->fields = {field("Title", FT::String)};
    cats.fill();
    // With only a String field left there is nothing to group by, so the choice count and the tree
    // are both empty.
    QCOMPARE(cats.choiceCount(), 0);
    QCOMPARE(t->topLevelItemCount(), 0);
}

void TestItemViews::categoryManagerNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // 21 characters is the longest name accepted. A 22-character name, an empty name and an
    // existing name ("Blue") are all refused.
    QTest::newRow("21 characters") << QString(21, QLatin1Char('a')) << true;
    QTest::newRow("22 characters") << QString(22, QLatin1Char('a')) << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("duplicate") << "Blue" << false;
}

void TestItemViews::categoryManagerNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    auto db = sample();
    CCatManagerDlgWin win(m_settings, db.get());
    CCatManagerDlg *dlg = win.dlg;
    QStringList errors;
    // The error hook is replaced so the test can collect the messages and compare them.
    dlg->showError = [&](const QString &t) { errors << t; };
    QCOMPARE(dlg->fieldBox->count(), 1);
    QCOMPARE(dlg->list->count(), 3);
    // The dialog lists the Colours choices with item counts; Blue is used by Dune and Ulysses, so
    // it shows 2.
    QCOMPARE(dlg->list->item(2)->text(), QStringLiteral("Blue (2)"));
    dlg->nameEdit->setText(name);
    dlg->addButton->click();
    QCOMPARE(db->fields.at(Colours).choices.size(), accepted ? 4 : 3);
    QCOMPARE(dlg->list->count(), accepted ? 4 : 3);
    QCOMPARE(errors, accepted ? QStringList() : QStringList{"Wrong category name!"});
    // An accepted name clears the edit box, and a refused one stays in it for correcting.
    QCOMPARE(dlg->nameEdit->text(), accepted ? QString() : name);
}

void TestItemViews::categoryManagerDeleteRenumbers()
{
    auto db = sample();
    CCatManagerDlgWin win(m_settings, db.get());
    CCatManagerDlg *dlg = win.dlg;
    int asked = 0;
    bool answer = false;
    // The confirm hook counts its calls and returns the answer the test sets, so both replies can
    // be checked.
    dlg->confirm = [&] {
        ++asked;
        return answer;
    };
    dlg->delButton->click(); // nothing checked: no question
    QCOMPARE(asked, 0);
    dlg->list->item(0)->setCheckState(Qt::Checked);
    dlg->delButton->click(); // answered no
    QCOMPARE(db->fields.at(Colours).choices.size(), 3);
    answer = true;
    dlg->delButton->click();
    // Deleting Red (index 0) moves every later index down by one: Green 1 becomes 0 and Blue 2
    // becomes 1. So Dune's {0, 2} becomes {1}, and Ulysses' {2} becomes {1}.
    QCOMPARE(db->fields.at(Colours).choices, (QStringList{"Green", "Blue"}));
    QCOMPARE(db->items.at(0)->values.at(Colours).intList(), QList<qint32>{1}); // Dune: Blue
    QCOMPARE(db->items.at(3)->values.at(Colours).intList(), QList<qint32>{1}); // Ulysses: Blue
    QCOMPARE(db->items.at(1)->values.at(Colours).intList(), QList<qint32>{0}); // Emma: Green
    QCOMPARE(dlg->list->item(1)->text(), QStringLiteral("Blue (2)"));

    // The value editor keeps the checks of the choices that remain.
    CCategoryManager editor(m_settings);
    // The editor loads the Colours choices with index 1 (Blue) checked; OnSelAll checks both
    // remaining choices and OnSelNone clears them all.
    editor.load(db.get(), Colours, {1});
    QCOMPARE(editor.chosen(), QList<qint32>{1});
    editor.OnSelAll();
    QCOMPARE(editor.chosen(), (QList<qint32>{0, 1}));
    editor.OnSelNone();
    QVERIFY(editor.chosen().isEmpty());
}

void TestItemViews::filterEditorInsertsAfterCurrent()
{
    auto db = sample();
    FilterDef f = startsWithD();
    // In cond the arguments run joiner, operator, field, value; joiner 3 shows as "AND" and
    // operator 1 as "Equal".
    f.conds = {cond(1, 1, Title, "a"), cond(3, 1, Title, "b"), cond(1, 1, Title, "c"), cond(1, 1, Title, "d")};
    db->filters = {f};
    CDataFilterDlgWin win(m_settings, db.get());
    CDataFilterDlg *dlg = win.dlg;
    // Row 2 is the first saved filter, so its four conditions fill the entry tree.
    dlg->selectRow(2);
    QCOMPARE(dlg->entryTree->topLevelItemCount(), 4);
    QCOMPARE(dlg->entryTree->topLevelItem(1)->text(0), QStringLiteral("AND \"Title\" Equal \"b\""));
    dlg->entryTree->setCurrentItem(dlg->entryTree->topLevelItem(2));
    // Box positions are one less than the stored codes: joinerBox 3 stores joiner 4 ("AND NOT"),
    // and operatorBox 6 stores op 7 ("<"). The field is found by the column index held as item
    // data.
    dlg->joinerBox->setCurrentIndex(3);
    dlg->fieldBox->setCurrentIndex(dlg->fieldBox->findData(int(Rating)));
    dlg->operatorBox->setCurrentIndex(6);
    dlg->valueEdit->setText(QStringLiteral("3"));
    dlg->caseBox->setChecked(true);
    // The current line is index 2 ("c"), so the new condition goes to index 3 and "d" moves to
    // index 4.
    dlg->addButton->click();
    const QList<FilterCond> &c = db->filters.at(0).conds;
    QCOMPARE(c.size(), 5);
    QCOMPARE(c.at(3).value, QStringLiteral("3"));
    QCOMPARE(c.at(3).joiner, 4);
    QCOMPARE(c.at(3).op, 7);
    QCOMPARE(c.at(3).field, int(Rating));
    QVERIFY(c.at(3).caseSensitive);
    QCOMPARE(c.at(4).value, QStringLiteral("d"));
    QCOMPARE(dlg->entryTree->topLevelItem(3)->text(0), QStringLiteral("AND NOT \"Rating\" < \"3\""));
    // With no current line the entry is appended.
    dlg->entryTree->setCurrentItem(nullptr);
    dlg->valueEdit->setText(QStringLiteral("last"));
    // With no current line, the new condition, which reuses the other box values, goes to the end,
    // making six.
    dlg->addButton->click();
    QCOMPARE(db->filters.at(0).conds.last().value, QStringLiteral("last"));
    // Deleting asks first.
    bool answer = false;
    dlg->confirm = [&](const QString &) { return answer; };
    dlg->entryTree->setCurrentItem(dlg->entryTree->topLevelItem(0));
    // Saying no to the question leaves all six conditions; saying yes removes the current first
    // line, "a", so "b" becomes first.
    dlg->deleteEntryButton->click();
    QCOMPARE(db->filters.at(0).conds.size(), 6);
    answer = true;
    dlg->deleteEntryButton->click();
    QCOMPARE(db->filters.at(0).conds.size(), 5);
    QCOMPARE(db->filters.at(0).conds.first().value, QStringLiteral("b"));
}

void TestItemViews::filterEditorOperatorZero()
{
    auto db = sample();
    FilterDef f;
    f.name = QStringLiteral("old");
    f.conds = {cond(1, 0, Title, "x"), cond(7, 1, 99, "y")};
    db->filters = {f};
    CDataFilterDlgWin win(m_settings, db.get());
    CDataFilterDlg *dlg = win.dlg;
    dlg->selectRow(2);
    // The first condition shows no joiner, and op 0 shows as "Equal". Field 99 does not exist, so
    // it shows as "?", and joiner 7 shows as "OR".
    QCOMPARE(dlg->entryTree->topLevelItem(0)->text(0), QStringLiteral("\"Title\" Equal \"x\""));
    QCOMPARE(dlg->entryTree->topLevelItem(1)->text(0), QStringLiteral("OR \"?\" Equal \"y\""));
    dlg->entryTree->setCurrentItem(dlg->entryTree->topLevelItem(0));
    QCOMPARE(dlg->operatorBox->currentIndex(), 0);
    QCOMPARE(dlg->operatorBox->currentText(), QStringLiteral("Equal"));
    dlg->updateButton->click();
    // Updating an entry with op 0 stores op 1, because box position 0 maps to code 1.
    QCOMPARE(db->filters.at(0).conds.at(0).op, 1);
    // An entry on a field that no longer exists keeps its field when updated.
    dlg->entryTree->setCurrentItem(dlg->entryTree->topLevelItem(1));
    // With no matching field, fieldBox has no current entry (-1), yet Update keeps field 99,
    // stores the new value "z" and stores joiner 1.
    QCOMPARE(dlg->fieldBox->currentIndex(), -1);
    dlg->valueEdit->setText(QStringLiteral("z"));
    dlg->updateButton->click();
    QCOMPARE(db->filters.at(0).conds.at(1).field, 99);
    QCOMPARE(db->filters.at(0).conds.at(1).value, QStringLiteral("z"));
    QCOMPARE(db->filters.at(0).conds.at(1).joiner, 1);
}

void TestItemViews::filterEditorStates()
{
    auto db = sample();
    db->filters = {startsWithD()};
    CDataFilterDlgWin win(m_settings, db.get());
    CDataFilterDlg *dlg = win.dlg;
    // The list holds "None", "Search" and the one saved filter; nothing is selected at first.
    QCOMPARE(dlg->filterList->count(), 3);
    QCOMPARE(dlg->selectedRow(), -1);
    dlg->selectRow(1); // "Search": nothing to edit
    QVERIFY(!dlg->addButton->isEnabled());
    // On the "Search" row both the Add button and a direct OnAddElem call leave the search
    // conditions empty.
    dlg->OnAddElem();
    QVERIFY(db->searchFilter.conds.isEmpty());
    dlg->selectRow(2);
    QVERIFY(dlg->addButton->isEnabled());
    // Update and Delete entry need a current line in the entry tree; Add needs only an editable
    // filter.
    QVERIFY(!dlg->updateButton->isEnabled());
    dlg->entryTree->setCurrentItem(dlg->entryTree->topLevelItem(0));
    QVERIFY(dlg->updateButton->isEnabled());
    QVERIFY(dlg->deleteEntryButton->isEnabled());
    // New filter: an empty name does nothing, a name appends.
    QString name;
    dlg->askName = [&] { return name; };
    // The askName hook returns an empty name here, so no filter is made; "Wanted" is then appended
    // as row 3, and the selection is cleared.
    dlg->newButton->click();
    QCOMPARE(db->filters.size(), 1);
    name = QStringLiteral("Wanted");
    dlg->newButton->click();
    QCOMPARE(db->filters.size(), 2);
    QCOMPARE(dlg->filterList->item(3)->text(), QStringLiteral("Wanted"));
    QCOMPARE(dlg->selectedRow(), -1);
    dlg->confirm = [](const QString &) { return true; };
    dlg->selectRow(2);
    dlg->deleteButton->click();
    QCOMPARE(db->filters.size(), 1);
    QCOMPARE(db->filters.first().name, QStringLiteral("Wanted"));
    dlg->selectRow(0);
    // Row 0, "None", is never deleted, even with the confirm hook answering yes.
    dlg->deleteButton->click(); // "None" cannot be deleted
    QCOMPARE(db->filters.size(), 1);
    // Closing applies the selected row.
    dlg->selectRow(2);
    // applyFilterEditorRow with row 2 sets activeFilter to 2, the first saved filter.
    applyFilterEditorRow(*db, dlg->selectedRow());
    QCOMPARE(db->activeFilter, 2);
}

// "Add Group" adds a group of conditions after the current entry; "Add" on
// its lines adds to it, "Update" on its line changes how it joins, and
// "Delete" on its last condition takes the group away.
void TestItemViews::filterEditorGroups()
{
    auto db = sample();
    db->filters = {startsWithD()};
    CDataFilterDlgWin win(m_settings, db.get());
    CDataFilterDlg *dlg = win.dlg;
    dlg->confirm = [](const QString &) { return true; };
    dlg->selectRow(2);
    QVERIFY(dlg->addGroupButton->isEnabled());
    dlg->entryTree->setCurrentItem(dlg->entryTree->topLevelItem(0));
    // Fills the boxes for a Title "Contains" condition; operatorBox holds op codes from 1 up, so
    // the position is FilterOp::Contains - 1.
    auto entry = [&](int joinerRow, const QString &value) {
        dlg->joinerBox->setCurrentIndex(joinerRow);
        dlg->fieldBox->setCurrentIndex(dlg->fieldBox->findData(int(Title)));
        dlg->operatorBox->setCurrentIndex(FilterOp::Contains - 1);
        dlg->valueEdit->setText(value);
    };
    // Starts with "d" AND ("un" OR "zz").
    entry(2, QStringLiteral("un"));
    // joinerBox position 2 stores joiner 3 (AND). The group line takes that joiner, its first
    // child holds the condition, and the child becomes current, so the next Add goes into the
    // group.
    QTest::mouseClick(dlg->addGroupButton, Qt::LeftButton);
    QList<FilterCond> *conds = &db->filters[0].conds;
    QCOMPARE(conds->size(), 2);
    QVERIFY(conds->at(1).isGroup());
    QCOMPARE(conds->at(1).joiner, 3);
    QCOMPARE(conds->at(1).children.size(), 1);
    QTreeWidgetItem *groupLine = dlg->entryTree->topLevelItem(1);
    QCOMPARE(groupLine->text(0), QStringLiteral("AND Group"));
    QCOMPARE(groupLine->childCount(), 1);
    QCOMPARE(groupLine->child(0)->text(0), QStringLiteral("\"Title\" Contains \"un\""));
    QCOMPARE(dlg->entryTree->currentItem(), groupLine->child(0));
    entry(0, QStringLiteral("zz"));
    // Position 0 stores joiner 1, shown as "OR"; because the current line is inside the group, the
    // condition joins the group and the top level keeps 2 entries.
    QTest::mouseClick(dlg->addButton, Qt::LeftButton);
    QCOMPARE(conds->size(), 2);
    QCOMPARE(conds->at(1).children.size(), 2);
    QCOMPARE(conds->at(1).children.at(1).value, QStringLiteral("zz"));
    QCOMPARE(conds->at(1).children.at(1).joiner, 1);
    QCOMPARE(dlg->entryTree->topLevelItem(1)->child(1)->text(0), QStringLiteral("OR \"Title\" Contains \"zz\""));
    db->activeFilter = 2;
    auto passing = [&db] {
        QStringList out;
        for (const ItemPtr &item : db->items)
            if (passesFilter(*db, item))
                out << item->values.at(Title).text();
        return out;
    };
    // "Starts with d AND (contains un OR zz)" passes only Dune: Dracula fails the group and the
    // other two fail the first condition.
    QCOMPARE(passing(), QStringList{QStringLiteral("Dune")});
    // The group's line: Update changes only its joiner.
    dlg->entryTree->setCurrentItem(dlg->entryTree->topLevelItem(1));
    dlg->joinerBox->setCurrentIndex(3); // AND NOT
    // Update on a group line changes only the joiner, to 4 (AND NOT), and leaves the children as
    // they were. That flips the group's effect, so only Dracula passes.
    QTest::mouseClick(dlg->updateButton, Qt::LeftButton);
    QCOMPARE(conds->at(1).joiner, 4);
    QCOMPARE(conds->at(1).children.size(), 2);
    QCOMPARE(conds->at(1).children.at(0).value, QStringLiteral("un"));
    QCOMPARE(passing(), QStringList{QStringLiteral("Dracula")});
    // Deleting its conditions one by one takes the group with the last.
    dlg->entryTree->setCurrentItem(dlg->entryTree->topLevelItem(1)->child(1));
    QTest::mouseClick(dlg->deleteEntryButton, Qt::LeftButton);
    QCOMPARE(conds->at(1).children.size(), 1);
    dlg->entryTree->setCurrentItem(dlg->entryTree->topLevelItem(1)->child(0));
    // Deleting the group's last child removes the group too, leaving only the plain Title
    // condition.
    QTest::mouseClick(dlg->deleteEntryButton, Qt::LeftButton);
    QCOMPARE(conds->size(), 1);
    QVERIFY(!conds->at(0).isGroup());
}

// "Save" stores the chosen filter, the search too, as a new saved filter
// under the name the user gives; without a name nothing is stored.
void TestItemViews::filterEditorSavesUnderAName()
{
    auto db = sample();
    db->filters = {startsWithD()};
    // Puts a Title "mm" search into searchFilter so the Search row has conditions to save.
    QVERIFY(applySearch(*db, Title, QStringLiteral("mm")));
    CDataFilterDlgWin win(m_settings, db.get());
    CDataFilterDlg *dlg = win.dlg;
    QString name;
    dlg->askName = [&name] { return name; };
    dlg->selectRow(0);
    // Save is off for "None" and on for "Search"; with an empty name from askName, nothing is
    // stored.
    QVERIFY(!dlg->saveButton->isEnabled());
    dlg->selectRow(1);
    QVERIFY(dlg->saveButton->isEnabled());
    QTest::mouseClick(dlg->saveButton, Qt::LeftButton);
    QCOMPARE(db->filters.size(), 1);
    name = QStringLiteral("Emma and friends");
    QTest::mouseClick(dlg->saveButton, Qt::LeftButton);
    QCOMPARE(db->filters.size(), 2);
    QCOMPARE(db->filters.at(1).name, name);
    // The saved copy holds the search conditions, shows as row 3, and becomes the selected row.
    QCOMPARE(db->filters.at(1).conds, db->searchFilter.conds);
    QCOMPARE(dlg->filterList->item(3)->text(), name);
    QCOMPARE(dlg->selectedRow(), 3);
    // A saved filter is stored again as a copy under another name.
    dlg->selectRow(2);
    name = QStringLiteral("More D books");
    QTest::mouseClick(dlg->saveButton, Qt::LeftButton);
    QCOMPARE(db->filters.size(), 3);
    QCOMPARE(db->filters.at(2).conds, db->filters.at(0).conds);
    applyFilterEditorRow(*db, dlg->selectedRow());
    // Saving row 2 under a new name copies filters[0] to filters[2], which is row 4, and applying
    // that row sets activeFilter to 4.
    QCOMPARE(db->activeFilter, 4);
}

QTEST_MAIN(TestItemViews)
#include "tst_itemviews.moc"
