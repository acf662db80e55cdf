// Grid cell texts, category grouping, the category manager's edits and the
// grid's table (sorting by displayed text, filter state per row).
#include "testenv.h"

#include "findingfixture.h"
#include "filters/filtereval.h"
#include "editing/categorygroups.h"
#include "window/celltext.h"
#include "window/gridmodel.h"

#include <QtTest>

#include <algorithm>
#include <numeric>

using namespace Fx;

// QtTest runs each private slot as a test function; a slot named X_data fills the rows that QFETCH
// reads in X, and X then runs once per row.
class TestCategories : public QObject
{
    Q_OBJECT
private slots:
    void cells_data();
    void cells();
    void categorySetInTwoGroups();
    void fixedCategoryGroups();
    void categoryValuesSortedAsText();
    void countsUnderActiveFilter();
    void noCategoryField();
    void newChoiceName_data();
    void newChoiceName();
    void deleteRenumbers();
    void usageCount();
    void gridSortsByDisplayedText_data();
    void gridSortsByDisplayedText();
    void gridSortsAsTextsCompare_data();
    void gridSortsAsTextsCompare();
    void gridRowsKeepFilterState();

private:
    // A member rather than a local, so it exists for the whole life of the test object and spans
    // every test function.
    TestHome m_home;
};

// Each row gives a field type, a raw value and the exact text cellText must produce when the
// choices are Red, Green and Blue (the list cells passes in).
void TestCategories::cells_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    const QStringList colours{"Red", "Green", "Blue"};
    // Builds a QVariantList of ints, which cells turns back into the qint32 list for Category Set
    // and Image List values.
    auto set = [](std::initializer_list<int> l) {
        QVariantList v;
        for (int i : l)
            v.append(i);
        return QVariant(v);
    };
    QTest::newRow("number") << int(FT::Number) << QVariant(3.14159265) << "3.14159265";
    // 1e7 comes out as "1e+07" while 3.14159265 keeps every digit it was given, so large numbers
    // switch to exponent form.
    QTest::newRow("number large") << int(FT::Number) << QVariant(1e7) << "1e+07";
    QTest::newRow("integer") << int(FT::Integer) << QVariant(-42) << "-42";
    // The date word for 5 March 2012 shows as "05.03.2012": day first, with day and month padded
    // to two digits.
    QTest::newRow("date padded day first") << int(FT::Date) << QVariant(makeDateWord(2012, 3, 5)) << "05.03.2012";
    QTest::newRow("date default") << int(FT::Date) << QVariant(kDefaultDateWord) << "01.01.2000";
    // A String keeps its leading and trailing spaces unchanged.
    QTest::newRow("string") << int(FT::String) << QVariant(" Dune ") << " Dune ";
    QTest::newRow("category") << int(FT::Category) << QVariant("Ace") << "Ace";
    // Indexes 0 and 2 name Red and Blue; each name is followed by ";", and the names are separated
    // by a space.
    QTest::newRow("category set") << int(FT::CategorySet) << set({0, 2}) << "Red; Blue;";
    // Index 9 is outside the three choices and is dropped without leaving a gap, so only "Green;"
    // remains.
    QTest::newRow("category set skips outside") << int(FT::CategorySet) << set({9, 1}) << "Green;";
    QTest::newRow("category set empty") << int(FT::CategorySet) << set({}) << "";
    // Text list entries are joined by "; " with no semicolon at the end, and runs of blanks inside
    // an entry collapse: " Crime  Noir" becomes "Crime Noir".
    QTest::newRow("text list") << int(FT::TextList) << QVariant(QStringList{"Drama", " Crime  Noir"})
                               << "Drama; Crime Noir";
    // A rating of zero or below shows nothing; a positive rating shows one U+2605 star per point.
    QTest::newRow("rating 0") << int(FT::Rating) << QVariant(0) << "";
    QTest::newRow("rating negative") << int(FT::Rating) << QVariant(-2) << "";
    QTest::newRow("rating 3") << int(FT::Rating) << QVariant(3) << QString(3, QChar(0x2605));
    // A very large rating does not build a huge string; the stars stop at kMaxRatingStars.
    QTest::newRow("rating huge is bounded")
        << int(FT::Rating) << QVariant(2000000000) << QString(kMaxRatingStars, QChar(0x2605));
    // Image lists, icons and code 12 values have no cell text at all.
    QTest::newRow("image list") << int(FT::ImageList) << set({1}) << "";
    QTest::newRow("icon") << int(FT::Icon) << QVariant() << "";
    QTest::newRow("code 12") << int(FT::Code12) << QVariant(5) << "";
}

// Starts from the fresh value of the row's type, then stores the raw value with the setter
// matching that type's storage. Number takes a double, the two list types take int lists, Text
// List takes strings, String and Category take text, and Icon stays fresh. Every other type
// (Integer, Date, Rating, Code12) takes an int.
void TestCategories::cells()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    FieldValue v = FieldValue::fresh(type);
    switch (type) {
    case FT::Number:
        v.setDouble(value.toDouble());
        break;
    case FT::CategorySet:
    case FT::ImageList: {
        QList<qint32> l;
        for (const QVariant &x : value.toList())
            l.append(x.toInt());
        v.setIntList(l);
        break;
    }
    case FT::TextList:
        v.setTextList(value.toStringList());
        break;
    case FT::String:
    case FT::Category:
        v.setText(value.toString());
        break;
    case FT::Icon:
        break;
    default:
        v.setInt(value.toInt());
        break;
    }
    // This choice list must match the indexes used in cells_data, or the Category Set rows would
    // name other colours.
    QCOMPARE(cellText(type, {"Red", "Green", "Blue"}, v), text);
}

// A takes {0, 2, 2}, B takes {7} and C takes {2}. B holds only an index outside the three colours,
// so it lands in the leading uncategorized group. A appears once in Blue despite its duplicate 2.
// Green stays as an empty group, giving one group per choice plus the uncategorized one: 4.
void TestCategories::categorySetInTwoGroups()
{
    auto db = make();
    add(*db, QStringLiteral("A"))->values[Colours].setIntList({0, 2, 2});
    add(*db, QStringLiteral("B"))->values[Colours].setIntList({7});
    add(*db, QStringLiteral("C"))->values[Colours].setIntList({2});
    const QList<CategoryGroup> g = buildCategoryGroups(*db, Colours);
    QCOMPARE(g.size(), 4);
    QVERIFY(g.at(0).uncategorized);
    QCOMPARE(g.at(0).items, QList<int>{1});
    QCOMPARE(g.at(1).name, QStringLiteral("Red"));
    QCOMPARE(g.at(1).items, QList<int>{0});
    QCOMPARE(g.at(2).name, QStringLiteral("Green"));
    QVERIFY(g.at(2).items.isEmpty());
    QCOMPARE(g.at(3).name, QStringLiteral("Blue"));
    QCOMPARE(g.at(3).items, (QList<int>{0, 2}));
}

// A holds "Wanted", B holds "wanted" and C holds no status. Only A reaches the "Wanted" group. B's
// lowercase text joins C in the first group, so matching a fixed category is case-sensitive.
void TestCategories::fixedCategoryGroups()
{
    auto db = make();
    add(*db, QStringLiteral("A"))->values[Status].setText(QStringLiteral("Wanted"));
    add(*db, QStringLiteral("B"))->values[Status].setText(QStringLiteral("wanted"));
    add(*db, QStringLiteral("C"));
    const QList<CategoryGroup> g = buildCategoryGroups(*db, Status);
    QCOMPARE(g.size(), 4);
    QCOMPARE(g.at(0).items, (QList<int>{1, 2}));
    QCOMPARE(g.at(3).name, QStringLiteral("Wanted"));
    QCOMPARE(g.at(3).items, QList<int>{0});
}

// Free-text category values form one group per distinct text, sorted as text. Uppercase comes
// before lowercase, giving Ace, Zeta, b. The empty value forms the first group, which has a null
// name and holds item 2. Both "b" items (0 and 4) share one group.
void TestCategories::categoryValuesSortedAsText()
{
    auto db = make();
    for (const char *p : {"b", "Zeta", "", "Ace", "b"})
        add(*db)->values[Publisher].setText(QString::fromLatin1(p));
    const QList<CategoryGroup> g = buildCategoryGroups(*db, Publisher);
    QStringList names;
    for (const CategoryGroup &x : g)
        names << x.name;
    QCOMPARE(names, (QStringList{QString(), "Ace", "Zeta", "b"}));
    QCOMPARE(g.at(0).items, QList<int>{2});
    QCOMPARE(g.at(3).items, (QList<int>{0, 4}));
}

// With activeFilter 2 the first entry of db->filters applies. Its lowercase "d" still admits Dune
// and Dracula, and Emma drops out of every group. Dracula has no colours and lands in the
// uncategorized group, so Red and Green hold only Dune. With activeFilter 0 nothing is filtered
// and Red holds Dune and Emma again.
void TestCategories::countsUnderActiveFilter()
{
    auto db = make();
    add(*db, QStringLiteral("Dune"))->values[Colours].setIntList({0, 1});
    add(*db, QStringLiteral("Emma"))->values[Colours].setIntList({0});
    add(*db, QStringLiteral("Dracula"));
    FilterDef f;
    f.conds = {cond(1, FilterOp::StartsWith, Title, QStringLiteral("d"))};
    db->filters = {f};
    db->activeFilter = 2;
    const QList<CategoryGroup> g = buildCategoryGroups(*db, Colours);
    QCOMPARE(g.at(0).items, QList<int>{2});
    QCOMPARE(g.at(1).items, QList<int>{0});
    QCOMPARE(g.at(2).items, QList<int>{0});
    db->activeFilter = 0;
    QCOMPARE(buildCategoryGroups(*db, Colours).at(1).items, (QList<int>{0, 1}));
}

// A field that is not a category field, and the index -1, both give no groups. A structure with
// only a String field has no category fields.
void TestCategories::noCategoryField()
{
    auto db = make();
    add(*db, QStringLiteral("x"));
    QVERIFY(buildCategoryGroups(*db, Title).isEmpty());
    QVERIFY(buildCategoryGroups(*db, -1).isEmpty());
    db->fields = {field("Title", FT::String)};
    QVERIFY(categoryFields(*db).isEmpty());
}

// Names of 1 to 21 characters are accepted and 22 are not. An empty name is refused. An existing
// choice is refused only when the case matches, so "green" is accepted next to "Green".
void TestCategories::newChoiceName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one character") << "A" << true;
    QTest::newRow("21 characters") << QString(21, QLatin1Char('x')) << true;
    QTest::newRow("22 characters") << QString(22, QLatin1Char('x')) << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("existing") << "Green" << false;
    QTest::newRow("existing in other case") << "green" << true;
}

void TestCategories::newChoiceName()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    auto db = make();
    // A copy taken before the call, so a refused name can be shown to leave the choices unchanged.
    const QStringList before = db->fields.at(Colours).choices;
    QCOMPARE(addCategoryChoice(*db, Colours, name), accepted);
    // An accepted name is appended after the existing choices, not inserted in order.
    QCOMPARE(db->fields.at(Colours).choices, accepted ? before + QStringList{name} : before);
    // The column list carries the choices too.
    QCOMPARE(db->visibleColumns.at(Colours).choices, db->fields.at(Colours).choices);
    // Only Category Set fields take new choices here.
    QVERIFY(!addCategoryChoice(*db, Status, QStringLiteral("Sold")));
}

// Deleting choices renumbers every stored index above the deleted ones. This covers the items, the
// defaults and the column list, so the remaining choices keep their meaning.
void TestCategories::deleteRenumbers()
{
    auto db = make();
    db->fields[Colours].choices = {"Red", "Green", "Blue", "Black"};
    ItemRec *a = add(*db, QStringLiteral("A"));
    a->values[Colours].setIntList({2});
    ItemRec *b = add(*db, QStringLiteral("B"));
    b->values[Colours].setIntList({3, 0, 1, 9});
    db->defaults.values[Colours].setIntList({0, 3});
    // The displayed text before the deletion; after Red goes, A's index 2 becomes 1 and must still
    // read as Blue.
    const QString before = cellText(FT::CategorySet, db->fields.at(Colours).choices, a->values.at(Colours));

    QVERIFY(deleteCategoryChoices(*db, Colours, {0}));
    QCOMPARE(db->fields.at(Colours).choices, (QStringList{"Green", "Blue", "Black"}));
    QCOMPARE(a->values.at(Colours).intList(), QList<qint32>{1});
    QCOMPARE(cellText(FT::CategorySet, db->fields.at(Colours).choices, a->values.at(Colours)), before);

    // These indexes use the new numbering (Green 0, Blue 1) and name two choices in descending
    // order; both are removed.
    QVERIFY(deleteCategoryChoices(*db, Colours, {1, 0}));
    QCOMPARE(db->fields.at(Colours).choices, QStringList{"Black"});
    // Black (3 -> 2 -> 0) survives; the index outside the list never names a choice.
    QCOMPARE(b->values.at(Colours).intList().first(), 0);
    // The filter text ends with "; " after each name, unlike cellText's "Black;". The index 9 adds
    // no name.
    QCOMPARE(fieldFilterText(*db, b, Colours), QStringLiteral("Black; "));
    // The defaults held {0, 3}: Red was deleted and Black moved from 3 to 0, leaving {0}.
    QCOMPARE(db->defaults.values.at(Colours).intList(), QList<qint32>{0});
    QCOMPARE(db->visibleColumns.at(Colours).choices, QStringList{"Black"});

    // An empty selection, or an index past the single remaining choice, changes nothing and
    // returns false.
    QVERIFY(!deleteCategoryChoices(*db, Colours, {}));
    QVERIFY(!deleteCategoryChoices(*db, Colours, {5}));
}

// Counts the items whose list contains the index: 2 is in both items, 0 in one and 1 in none.
void TestCategories::usageCount()
{
    auto db = make();
    add(*db)->values[Colours].setIntList({0, 2});
    add(*db)->values[Colours].setIntList({2});
    QCOMPARE(choiceUsageCount(*db, Colours, 2), 2);
    QCOMPARE(choiceUsageCount(*db, Colours, 0), 1);
    QCOMPARE(choiceUsageCount(*db, Colours, 1), 0);
}

void TestCategories::gridSortsByDisplayedText_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("titles");
    // Items: a 05.03.2012 / 9 / 2.5; b 01.12.2013 / 10 / 10; c 20.01.2011 / 100 / 9; d 01.12.2013 / 9 / -1
    QTest::newRow("date by day first") << int(Date) << false << QStringList{"b", "d", "a", "c"};
    // Descending keeps the equal b and d in insertion order too, so this is not the ascending list
    // reversed.
    QTest::newRow("date descending, equal keep order") << int(Date) << true << QStringList{"c", "a", "b", "d"};
    // As text, "10" < "100" < "9": b, c, then a and d (both "9") in insertion order.
    QTest::newRow("integer as text") << int(Integer) << false << QStringList{"b", "c", "a", "d"};
    // As text, "-1" < "10" < "2.5" < "9": d, b, a, c.
    QTest::newRow("number as text") << int(Number) << false << QStringList{"d", "b", "a", "c"};
}

void TestCategories::gridSortsByDisplayedText()
{
    QFETCH(int, field);
    QFETCH(bool, descending);
    QFETCH(QStringList, titles);
    auto db = make();
    // One row per item, holding title, date parts, integer and number; the four rows match the
    // comment in the data function.
    struct {
        const char *t;
        int y, m, d, i;
        double n;
    } rows[] = {{"a", 2012, 3, 5, 9, 2.5},
                {"b", 2013, 12, 1, 10, 10},
                {"c", 2011, 1, 20, 100, 9},
                {"d", 2013, 12, 1, 9, -1}};
    for (const auto &r : rows) {
        ItemRec *it = add(*db, QString::fromLatin1(r.t));
        it->values[Date].setInt(makeDateWord(r.y, r.m, r.d));
        it->values[Integer].setInt(r.i);
        it->values[Number].setDouble(r.n);
    }
    CGridModel model(db.get());
    // Rows are read only after refill, which fills the model from the database.
    model.refill();
    const int column = field; // every field is a column here, in structure order
    QCOMPARE(model.fieldOfColumn(column), field);
    model.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    QStringList got;
    // Column 0 is the title. After sorting, each row's item index, the id in the first cell's
    // UserRole and rowOfId must all agree.
    for (int r = 0; r < model.rowCount(); ++r) {
        got << model.data(model.index(r, 0)).toString();
        // The first cell carries the item's id wherever the row went.
        const qint32 id = model.data(model.index(r, 0), Qt::UserRole).toInt();
        QCOMPARE(db->items.at(model.itemIndexOfRow(r))->id, id);
        QCOMPARE(model.rowOfId(id), r);
    }
    QCOMPARE(got, titles);
}

// The grid decides most comparisons by the first units of the texts; the
// order is always that of QString::compare, equal texts keeping their order.
void TestCategories::gridSortsAsTextsCompare_data()
{
    QTest::addColumn<QStringList>("titles");
    // A title with a null character inside, so comparison must read past it rather than stop
    // there.
    const QString nul = QStringLiteral("The Silent") + QChar(0) + QStringLiteral("x");
    // Mixes prefixes of one another, duplicate texts, an empty and a null QString, and a text
    // differing only in case.
    QTest::newRow("prefixes and equal texts") << QStringList{
        "The Silent mirror second", "The Silent", "The Silent mirror", "The Silent", "", "The Silent mirror a", nul,
        "The Silent mirror",        QString(),    "The Silen",         "the silent"};
    // Beginnings of 11 to 16 shared letters force the comparison past the first units.
    QTest::newRow("long equal beginnings")
        << QStringList{"abcdefghijklmnop1", "abcdefghijklmnop0", "abcdefghijklm",   "abcdefghijkl",
                       "abcdefghijklmnop0", "abcdefghijk",       "abcdefghijklmnoq"};
    // Characters beyond Latin-1, a surrogate pair, a private-use character and U+FFFF. The
    // expected order comes from QString::compare itself, so the grid has to agree with it on each
    // of them.
    QTest::newRow("beyond Latin") << QStringList{QStringLiteral("\u00e9t\u00e9"),
                                                 "z",
                                                 QStringLiteral("\u00ff"),
                                                 QStringLiteral("\u4e00"),
                                                 QStringLiteral("\uff21"),
                                                 QStringLiteral("\U0001F600 smile"),
                                                 QStringLiteral("\ue000"),
                                                 QStringLiteral("a\U0001F600"),
                                                 QStringLiteral("a\uffff"),
                                                 QStringLiteral("\uff21"),
                                                 "Z"};
}

void TestCategories::gridSortsAsTextsCompare()
{
    QFETCH(QStringList, titles);
    // Runs both directions on a fresh database each time.
    for (const bool descending : {false, true}) {
        auto db = make();
        for (const QString &t : titles)
            add(*db, t);
        QList<int> expected(titles.size());
        std::iota(expected.begin(), expected.end(), 0);
        // Expected row order, built by a stable sort of item indexes with QString::compare.
        // Descending uses c > 0, so equal titles stay in insertion order in both directions.
        std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
            const int c = QString::compare(titles.at(a), titles.at(b));
            return descending ? c > 0 : c < 0;
        });
        CGridModel model(db.get());
        model.refill();
        model.sort(Title, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
        QList<int> got;
        for (int r = 0; r < model.rowCount(); ++r)
            got << model.itemIndexOfRow(r);
        QCOMPARE(got, expected);
    }
}

// The search filter (activeFilter 1) admits titles starting with "D".
void TestCategories::gridRowsKeepFilterState()
{
    auto db = make();
    add(*db, QStringLiteral("Dune"));
    add(*db, QStringLiteral("Emma"));
    add(*db, QStringLiteral("Dracula"));
    db->searchFilter.conds = {cond(1, FilterOp::StartsWith, Title, QStringLiteral("D"))};
    db->activeFilter = 1;
    CGridModel model(db.get());
    model.refill();
    // The filter hides no rows: all three stay, and rowPasses only marks which ones pass.
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), int(FieldCount));
    QCOMPARE(model.headerData(Colours, Qt::Horizontal).toString(), QStringLiteral("Colours"));
    // The header's UserRole gives the field index of the column.
    QCOMPARE(model.headerData(Colours, Qt::Horizontal, Qt::UserRole).toInt(), int(Colours));
    QVERIFY(model.rowPasses(0));
    QVERIFY(!model.rowPasses(1));
    // Sorting moves each row's pass state with it. Emma, now row 0, fails and Dune, now row 1,
    // passes.
    model.sort(0, Qt::DescendingOrder); // Emma, Dune, Dracula
    QCOMPARE(model.cellTextAt(0, 0), QStringLiteral("Emma"));
    QVERIFY(!model.rowPasses(0));
    QVERIFY(model.rowPasses(1));
    // Grid cells cannot be edited in place.
    QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
}

QTEST_GUILESS_MAIN(TestCategories)
#include "tst_categories.moc"
