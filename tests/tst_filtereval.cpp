// Filter evaluation: the text form of values, conditions, the two precedences,
// the active-filter selection and the search and on/off commands.
#include "testenv.h"

#include "findingfixture.h"
#include "filters/filtereval.h"

#include <QtTest>

using namespace Fx;

class TestFilterEval : public QObject
{
    Q_OBJECT
private slots:
    void filterText_data();
    void filterText();
    void condition_data();
    void condition();
    void unknownFieldAccepts();
    void precedence_data();
    void precedence();
    void firstJoinerSixInverts_data();
    void firstJoinerSixInverts();
    void otherJoinersSkip();
    void activeFilterSelection_data();
    void activeFilterSelection();
    void search();
    void onOff();
    void editorLineText();

private:
    TestHome m_home;
};

namespace {

// Puts a value of the field's kind into a fresh item.
void setValue(ItemRec *item, int field, const QVariant &v)
{
    FieldValue &fv = item->values[field];
    switch (field) {
    case Number:
        fv.setDouble(v.toDouble());
        break;
    case Integer:
    case Rating:
    case Date:
    case Single:
    case Code12:
        fv.setInt(v.toInt());
        break;
    case Colours:
    case Pictures: {
        QList<qint32> l;
        for (const QVariant &x : v.toList())
            l.append(x.toInt());
        fv.setIntList(l);
        break;
    }
    case Authors:
        fv.setTextList(v.toStringList());
        break;
    case Thumb:
        fv.setIcon({7, 9, QImage(4, 4, QImage::Format_RGB32)});
        break;
    default:
        fv.setText(v.toString());
        break;
    }
}

QVariant ints(std::initializer_list<int> l)
{
    QVariantList out;
    for (int i : l)
        out.append(i);
    return out;
}

} // namespace

void TestFilterEval::filterText_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("number, every digit") << int(Number) << QVariant(3.14159265) << "3.14159265";
    QTest::newRow("number large") << int(Number) << QVariant(1234567.0) << "1234567";
    QTest::newRow("number whole") << int(Number) << QVariant(12.0) << "12";
    QTest::newRow("integer") << int(Integer) << QVariant(10) << "10";
    QTest::newRow("integer negative") << int(Integer) << QVariant(-7) << "-7";
    QTest::newRow("date unpadded") << int(Date) << QVariant(makeDateWord(2012, 3, 5)) << "2012.3.5";
    QTest::newRow("date default") << int(Date) << QVariant(kDefaultDateWord) << "2000.1.1";
    QTest::newRow("string") << int(Title) << QVariant("Dune") << "Dune";
    QTest::newRow("text kept") << int(Text) << QVariant("a\nb ") << "a\nb ";
    QTest::newRow("category") << int(Publisher) << QVariant("Ace") << "Ace";
    QTest::newRow("fixed category") << int(Status) << QVariant("On loan") << "On loan";
    QTest::newRow("category set") << int(Colours) << ints({0, 2}) << "Red; Blue; ";
    QTest::newRow("category set skips outside") << int(Colours) << ints({5, 1, -1}) << "Green; ";
    QTest::newRow("category set empty") << int(Colours) << ints({}) << "";
    QTest::newRow("rating") << int(Rating) << QVariant(3) << "3";
    QTest::newRow("text list") << int(Authors) << QVariant(QStringList{"Drama", "Crime"}) << "Drama; Crime; ";
    QTest::newRow("image list") << int(Pictures) << ints({1, 2}) << "";
    QTest::newRow("icon") << int(Thumb) << QVariant() << "";
    QTest::newRow("code 5") << int(Single) << QVariant(4) << "";
    QTest::newRow("code 12") << int(Code12) << QVariant(4) << "";
}

void TestFilterEval::filterText()
{
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    auto db = make();
    ItemRec *item = add(*db);
    setValue(item, field, value);
    QCOMPARE(fieldFilterText(*db, item, field), text);
    QCOMPARE(fieldFilterText(*db, nullptr, field), QString());
    QCOMPARE(fieldFilterText(*db, item, FieldCount), QString());
}

void TestFilterEval::condition_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("operand");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("accepted");

    const QVariant abc("ABC");
    struct Row {
        const char *name;
        int op;
        const char *v;
        bool insensitive;
        bool sensitive;
    };
    // Field text ABC against each operator, without and with case.
    const Row rows[] = {
        {"equal same case", FilterOp::Equal, "ABC", true, true},
        {"equal other case", FilterOp::Equal, "abc", true, false},
        {"equal prefix", FilterOp::Equal, "AB", false, false},
        {"not equal other case", FilterOp::NotEqual, "abc", false, true},
        {"not equal other text", FilterOp::NotEqual, "ABD", true, true},
        {"contains other case", FilterOp::Contains, "b", true, false},
        {"contains same case", FilterOp::Contains, "BC", true, true},
        {"contains absent", FilterOp::Contains, "x", false, false},
        {"contains empty", FilterOp::Contains, "", true, true},
        {"not contains other case", FilterOp::NotContains, "b", false, true},
        {"not contains absent", FilterOp::NotContains, "x", true, true},
        {"not contains empty", FilterOp::NotContains, "", false, false},
        // Ordinal: upper case sorts before lower case when case counts.
        {"greater lower-case operand", FilterOp::Greater, "abb", true, false},
        {"greater equal text", FilterOp::Greater, "ABC", false, false},
        {"greater or equal same", FilterOp::GreaterEqual, "abc", true, false},
        {"greater or equal smaller", FilterOp::GreaterEqual, "ABB", true, true},
        {"less lower-case operand", FilterOp::Less, "abd", true, true},
        {"less smaller", FilterOp::Less, "ABB", false, false},
        {"less or equal other case", FilterOp::LessEqual, "abc", true, true},
        {"less or equal smaller", FilterOp::LessEqual, "AB", false, false},
        {"starts with other case", FilterOp::StartsWith, "ab", true, false},
        {"starts with same", FilterOp::StartsWith, "AB", true, true},
        {"starts with suffix", FilterOp::StartsWith, "BC", false, false},
        {"ends with other case", FilterOp::EndsWith, "bc", true, false},
        {"ends with prefix", FilterOp::EndsWith, "AB", false, false},
        {"operator 0 accepts", 0, "zzz", true, true},
        {"operator 11 accepts", 11, "zzz", true, true},
        {"operator -1 accepts", -1, "zzz", true, true},
    };
    for (const Row &r : rows) {
        QTest::addRow("%s, ignoring case", r.name) << int(Title) << abc << r.op << r.v << false << r.insensitive;
        QTest::addRow("%s, with case", r.name) << int(Title) << abc << r.op << r.v << true << r.sensitive;
    }
    // Values are compared as their filter text, never as numbers or dates.
    QTest::newRow("integer 10 > 9 is false")
        << int(Integer) << QVariant(10) << int(FilterOp::Greater) << "9" << false << false;
    QTest::newRow("integer 10 < 9 is true")
        << int(Integer) << QVariant(10) << int(FilterOp::Less) << "9" << false << true;
    QTest::newRow("number equal text") << int(Number) << QVariant(2.5) << int(FilterOp::Equal) << "2.5" << false
                                       << true;
    QTest::newRow("rating equal") << int(Rating) << QVariant(4) << int(FilterOp::Equal) << "4" << true << true;
    QTest::newRow("date in filter form") << int(Date) << QVariant(makeDateWord(2012, 3, 5)) << int(FilterOp::Equal)
                                         << "2012.3.5" << false << true;
    QTest::newRow("date in grid form") << int(Date) << QVariant(makeDateWord(2012, 3, 5)) << int(FilterOp::Equal)
                                       << "05.03.2012" << false << false;
    const QVariant list(QStringList{"Drama", "Crime"});
    QTest::newRow("text list ends with") << int(Authors) << list << int(FilterOp::EndsWith) << "Crime" << false
                                         << false;
    QTest::newRow("text list contains") << int(Authors) << list << int(FilterOp::Contains) << "Crime" << false << true;
    QTest::newRow("text list equal without separator")
        << int(Authors) << list << int(FilterOp::Equal) << "Drama; Crime" << false << false;
    QTest::newRow("text list equal with separator")
        << int(Authors) << list << int(FilterOp::Equal) << "drama; crime; " << false << true;
    QTest::newRow("category set contains")
        << int(Colours) << ints({2}) << int(FilterOp::Contains) << "blue" << false << true;
    QTest::newRow("category set with case")
        << int(Colours) << ints({2}) << int(FilterOp::Contains) << "blue" << true << false;
    QTest::newRow("fixed category starts with")
        << int(Status) << QVariant("On loan") << int(FilterOp::StartsWith) << "on" << false << true;
    QTest::newRow("text across lines") << int(Text) << QVariant("one\ntwo") << int(FilterOp::Contains) << "E\nT"
                                       << false << true;
    QTest::newRow("image list equal empty")
        << int(Pictures) << ints({1}) << int(FilterOp::Equal) << "" << false << true;
    QTest::newRow("icon not equal empty")
        << int(Thumb) << QVariant() << int(FilterOp::NotEqual) << "" << false << false;
}

void TestFilterEval::condition()
{
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(int, op);
    QFETCH(QString, operand);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, accepted);
    auto db = make();
    ItemRec *item = add(*db);
    setValue(item, field, value);
    QCOMPARE(testCondition(*db, cond(1, op, field, operand, caseSensitive), item), accepted);
}

void TestFilterEval::unknownFieldAccepts()
{
    auto db = make();
    ItemRec *item = add(*db, QStringLiteral("x"));
    for (int f : {int(FieldCount), 99, -1})
        QVERIFY(testCondition(*db, cond(1, FilterOp::Equal, f, QStringLiteral("nothing")), item));
    // As part of a filter it counts as true.
    FilterDef def;
    def.conds = {cond(1, FilterOp::Equal, 40, QStringLiteral("a")),
                 cond(FilterJoin::AndNot, FilterOp::Equal, Title, QStringLiteral("x"))};
    QVERIFY(!evaluate(*db, def, item));
}

// Entries are written as joiner letters and truth values: "T", "&F", "|T", "!T" (OR NOT), "-F" (AND NOT).
void TestFilterEval::precedence_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<bool>("topLevel");
    QTest::addColumn<bool>("grouped");

    QTest::newRow("T and F or T") << "T &F |T" << true << true;
    QTest::newRow("T or F and F") << "T |F &F" << true << false;
    QTest::newRow("F or T and T") << "F |T &T" << true << true;
    QTest::newRow("F or T and F") << "F |T &F" << false << false;
    QTest::newRow("T and F") << "T &F" << false << false;
    QTest::newRow("F or not F") << "F !F" << true << true;
    QTest::newRow("T and not T or F") << "T -T |F" << false << false;
    QTest::newRow("T or F and not T") << "T |F -T" << true << false;
    QTest::newRow("F or F or T and F or T") << "F |F |T &F |T" << true << true;
    QTest::newRow("T or T and F and T") << "T |T &F &T" << true << false;
    QTest::newRow("single false") << "F" << false << false;
}

namespace {

QList<FilterCond> entriesFrom(const QString &spec)
{
    QList<FilterCond> out;
    for (const QString &e : spec.split(QLatin1Char(' '))) {
        int joiner = FilterJoin::Or;
        if (e.size() == 2) {
            switch (e.at(0).toLatin1()) {
            case '&':
                joiner = FilterJoin::And;
                break;
            case '!':
                joiner = FilterJoin::OrNot;
                break;
            case '-':
                joiner = FilterJoin::AndNot;
                break;
            default:
                joiner = FilterJoin::Or;
                break;
            }
        }
        // The item's title is "x": Equal "x" is true, Equal "y" false.
        const bool truth = e.endsWith(QLatin1Char('T'));
        out.append(cond(joiner, FilterOp::Equal, Title, truth ? QStringLiteral("x") : QStringLiteral("y")));
    }
    return out;
}

} // namespace

void TestFilterEval::precedence()
{
    QFETCH(QString, entries);
    QFETCH(bool, topLevel);
    QFETCH(bool, grouped);
    auto db = make();
    ItemRec *item = add(*db, QStringLiteral("x"));

    FilterDef flat;
    flat.conds = entriesFrom(entries);
    QCOMPARE(evaluate(*db, flat, item), topLevel);

    // The same entries as children of one group. The group's own condition
    // would reject: evaluation must not read it.
    FilterDef group;
    FilterCond g = cond(FilterJoin::Or, FilterOp::Equal, Title, QStringLiteral("never"));
    g.children = entriesFrom(entries);
    group.conds = {g};
    QCOMPARE(evaluate(*db, group, item), grouped);

    // A group between plain entries takes part in the top-level fold as one entry.
    FilterDef mixed;
    FilterCond g2 = g;
    g2.joiner = FilterJoin::And;
    mixed.conds = {cond(1, FilterOp::Equal, Title, QStringLiteral("x")), g2};
    QCOMPARE(evaluate(*db, mixed, item), grouped);
}

void TestFilterEval::firstJoinerSixInverts_data()
{
    QTest::addColumn<QString>("entries");
    QTest::addColumn<bool>("plain");
    QTest::newRow("T and F or T") << "T &F |T" << true;
    QTest::newRow("T or F and F") << "T |F &F" << true;
    QTest::newRow("F or T and F") << "F |T &F" << false;
    QTest::newRow("single true") << "T" << true;
}

void TestFilterEval::firstJoinerSixInverts()
{
    QFETCH(QString, entries);
    QFETCH(bool, plain);
    auto db = make();
    ItemRec *item = add(*db, QStringLiteral("x"));
    FilterDef def;
    def.conds = entriesFrom(entries);
    QCOMPARE(evaluate(*db, def, item), plain);
    def.conds[0].joiner = FilterJoin::Invert;
    QCOMPARE(evaluate(*db, def, item), !plain);
    // 6 on a later entry is an unknown joiner: that entry is skipped.
    def.conds[0].joiner = FilterJoin::Or;
    def.conds.append(cond(FilterJoin::Invert, FilterOp::Equal, Title, QStringLiteral("x")));
    QCOMPARE(evaluate(*db, def, item), plain);
}

void TestFilterEval::otherJoinersSkip()
{
    auto db = make();
    ItemRec *item = add(*db, QStringLiteral("x"));
    FilterDef def;
    // F, then a true entry with joiner 5 that must be skipped.
    def.conds = entriesFrom(QStringLiteral("F"));
    def.conds.append(cond(5, FilterOp::Equal, Title, QStringLiteral("x")));
    QVERIFY(!evaluate(*db, def, item));
    FilterCond g = cond(1, 0, 0, QString());
    g.children = entriesFrom(QStringLiteral("F"));
    g.children.append(cond(0, FilterOp::Equal, Title, QStringLiteral("x")));
    def.conds = {g};
    QVERIFY(!evaluate(*db, def, item));
}

void TestFilterEval::activeFilterSelection_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<bool>("passes");
    // The search filter rejects, saved filter 0 accepts, saved filter 1 rejects,
    // saved filter 2 is empty (accepts).
    QTest::newRow("none") << 0 << true;
    QTest::newRow("negative") << -3 << true;
    QTest::newRow("search") << 1 << false;
    QTest::newRow("saved 0") << 2 << true;
    QTest::newRow("saved 1") << 3 << false;
    QTest::newRow("saved 2 empty") << 4 << true;
    QTest::newRow("one past the last") << 5 << true;
    QTest::newRow("far beyond") << 1000 << true;
}

void TestFilterEval::activeFilterSelection()
{
    QFETCH(int, active);
    QFETCH(bool, passes);
    auto db = make();
    ItemRec *item = add(*db, QStringLiteral("Dune"));
    db->searchFilter.conds = {cond(1, FilterOp::Contains, Title, QStringLiteral("zzz"))};
    FilterDef a, b, empty;
    a.conds = {cond(1, FilterOp::Contains, Title, QStringLiteral("un"))};
    b.conds = {cond(1, FilterOp::Equal, Title, QStringLiteral("Emma"))};
    db->filters = {a, b, empty};
    db->activeFilter = active;
    QCOMPARE(passesFilter(*db, item), passes);
    QVERIFY(passesFilter(*db, nullptr));
}

void TestFilterEval::search()
{
    auto db = make();
    ItemRec *dune = add(*db, QStringLiteral("Dune"));
    ItemRec *emma = add(*db, QStringLiteral("Emma"));
    db->activeFilter = 3;
    db->searchFilter.conds = {cond(3, 1, 2, QStringLiteral("old")), cond(1, 1, 2, QStringLiteral("old"))};

    QVERIFY(!applySearch(*db, Title, QString()));
    QCOMPARE(db->activeFilter, 3);
    QCOMPARE(db->searchFilter.conds.size(), 2);
    QCOMPARE(db->searchFilter.conds.at(0).joiner, 3);

    QVERIFY(applySearch(*db, Title, QStringLiteral("DUN")));
    QCOMPARE(db->activeFilter, 1);
    QCOMPARE(db->searchFilter.conds.size(), 1);
    const FilterCond &c = db->searchFilter.conds.first();
    QCOMPARE(c.joiner, 1);
    QCOMPARE(c.op, int(FilterOp::Contains));
    QCOMPARE(c.field, int(Title));
    QCOMPARE(c.value, QStringLiteral("DUN"));
    QVERIFY(!c.caseSensitive);
    QVERIFY(!c.isGroup());
    QVERIFY(passesFilter(*db, dune));
    QVERIFY(!passesFilter(*db, emma));

    // Search offers every field but pictures, icons and the unnamed types.
    QCOMPARE(filterableFields(*db),
             (QList<int>{Title, Number, Integer, Date, Text, Publisher, Status, Colours, Rating, Authors}));
}

void TestFilterEval::onOff()
{
    auto db = make();
    // Nothing remembered: stays off.
    toggleFilter(*db);
    QCOMPARE(db->activeFilter, 0);
    QCOMPARE(db->lastFilter, 0);
    db->activeFilter = 3;
    toggleFilter(*db);
    QCOMPARE(db->activeFilter, 0);
    QCOMPARE(db->lastFilter, 3);
    toggleFilter(*db);
    QCOMPARE(db->activeFilter, 3);
    // Closing the editor forgets the remembered filter.
    applyFilterEditorRow(*db, 2);
    QCOMPARE(db->activeFilter, 2);
    QCOMPARE(db->lastFilter, 0);
}

void TestFilterEval::editorLineText()
{
    auto db = make();
    const QStringList joiners = filterJoinerNames();
    const QStringList ops = filterOperatorNames();
    QCOMPARE(filterEntryText(*db, cond(3, 9, Title, QStringLiteral("Du")), true, joiners, ops),
             QStringLiteral("\"Title\" Starts with \"Du\""));
    QCOMPARE(filterEntryText(*db, cond(4, 5, Rating, QStringLiteral("3")), false, joiners, ops),
             QStringLiteral("AND NOT \"Rating\" > \"3\""));
    // Codes outside the lists show as the first entries; an unknown field as "?".
    QCOMPARE(filterEntryText(*db, cond(6, 0, 77, QString()), false, joiners, ops),
             QStringLiteral("OR \"?\" Equal \"\""));
}

QTEST_GUILESS_MAIN(TestFilterEval)
#include "tst_filtereval.moc"
