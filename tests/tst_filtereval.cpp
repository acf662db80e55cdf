// Filter evaluation: the text form of values, conditions, the two precedences,
// the active-filter selection, the search and on/off commands, and the quick
// search over all fields through the items' search texts.
#include "testenv.h"

#include "findingfixture.h"
#include "filters/filtereval.h"
#include "filters/searchtexts.h"

#include <QtTest>

using namespace Fx;

// Slots are declared here and defined below. QtTest runs each one, feeding the *_data rows to the
// slot of the same name.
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
    void searchTextsFindWhatTheFieldsFind_data();
    void searchTextsFindWhatTheFieldsFind();
    void searchTextsFollowDrops();

private:
    TestHome m_home;
};

namespace {

// Puts a value of the field's kind into a fresh item.
void setValue(ItemRec *item, int field, const QVariant &v)
{
    FieldValue &fv = item->values[field];
    // The switch is on the field constant itself. Each fixture field has one type, so the constant
    // decides which setter receives the converted QVariant.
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
        // The icon does not depend on v: every Thumb value gets the same 4 by 4 image.
        fv.setIcon({7, 9, QImage(4, 4, QImage::Format_RGB32)});
        break;
    default:
        fv.setText(v.toString());
        break;
    }
}

// Wraps ints as a QVariantList, the form setValue reads back with toList() for Colours and
// Pictures.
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

    // A double keeps every significant digit and drops a zero fraction: 12.0 gives "12".
    QTest::newRow("number, every digit") << int(Number) << QVariant(3.14159265) << "3.14159265";
    QTest::newRow("number large") << int(Number) << QVariant(1234567.0) << "1234567";
    QTest::newRow("number whole") << int(Number) << QVariant(12.0) << "12";
    QTest::newRow("integer") << int(Integer) << QVariant(10) << "10";
    QTest::newRow("integer negative") << int(Integer) << QVariant(-7) << "-7";
    // Dates are written year.month.day with no zero padding.
    QTest::newRow("date unpadded") << int(Date) << QVariant(makeDateWord(2012, 3, 5)) << "2012.3.5";
    QTest::newRow("date default") << int(Date) << QVariant(kDefaultDateWord) << "2000.1.1";
    QTest::newRow("string") << int(Title) << QVariant("Dune") << "Dune";
    QTest::newRow("text kept") << int(Text) << QVariant("a\nb ") << "a\nb ";
    QTest::newRow("category") << int(Publisher) << QVariant("Ace") << "Ace";
    QTest::newRow("fixed category") << int(Status) << QVariant("On loan") << "On loan";
    // Set indexes are turned into the choice names, each followed by "; ", so even the last name
    // ends with the separator.
    QTest::newRow("category set") << int(Colours) << ints({0, 2}) << "Red; Blue; ";
    // Indexes outside the choices (5 and -1) are skipped, and only index 1 gives a name.
    QTest::newRow("category set skips outside") << int(Colours) << ints({5, 1, -1}) << "Green; ";
    QTest::newRow("category set empty") << int(Colours) << ints({}) << "";
    QTest::newRow("rating") << int(Rating) << QVariant(3) << "3";
    QTest::newRow("text list") << int(Authors) << QVariant(QStringList{"Drama", "Crime"}) << "Drama; Crime; ";
    // Pictures, icons and the two code types have no filter text at all.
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
    // A null item or a field one past the last gives an empty text instead of failing.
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
    // Each table row becomes two test rows, with the expected result for each case mode.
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
    // The list's text ends with "; ", so EndsWith "Crime" fails while Contains succeeds.
    QTest::newRow("text list ends with") << int(Authors) << list << int(FilterOp::EndsWith) << "Crime" << false
                                         << false;
    QTest::newRow("text list contains") << int(Authors) << list << int(FilterOp::Contains) << "Crime" << false << true;
    QTest::newRow("text list equal without separator")
        << int(Authors) << list << int(FilterOp::Equal) << "Drama; Crime" << false << false;
    QTest::newRow("text list equal with separator")
        << int(Authors) << list << int(FilterOp::Equal) << "drama; crime; " << false << true;
    QTest::newRow("category set contains")
        << int(Colours) << ints({2}) << int(FilterOp::Contains) << "blue" << false << true;
    // With case counting, "blue" no longer matches the choice name "Blue".
    QTest::newRow("category set with case")
        << int(Colours) << ints({2}) << int(FilterOp::Contains) << "blue" << true << false;
    QTest::newRow("fixed category starts with")
        << int(Status) << QVariant("On loan") << int(FilterOp::StartsWith) << "on" << false << true;
    // Contains also matches across a line break, ignoring case: "onE\nTwo".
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
    // A field index outside the structure (past the last, 99, or negative) always accepts.
    for (int f : {int(FieldCount), 99, -1})
        QVERIFY(testCondition(*db, cond(1, FilterOp::Equal, f, QStringLiteral("nothing")), item));
    // As part of a filter it counts as true.
    FilterDef def;
    // The unknown field counts as true, and AND NOT with Title "x" (true) gives true AND false, so
    // the filter rejects.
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

    // The topLevel column folds AND before OR: for "T |F &F" that is T or (F and F) = T. The
    // grouped column folds strictly left to right: ((T or F) and F) = F.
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
    // Each space-separated token is one entry. A two-character token names its joiner with the
    // first character, and a lone letter is joined with OR.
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
    // Plain top-level entries, where AND binds tighter than OR.
    QCOMPARE(evaluate(*db, flat, item), topLevel);

    // The same entries as children of one group. The group's own condition
    // would reject: evaluation must not read it.
    FilterDef group;
    FilterCond g = cond(FilterJoin::Or, FilterOp::Equal, Title, QStringLiteral("never"));
    g.children = entriesFrom(entries);
    group.conds = {g};
    // The group uses only its children, folded left to right, which is why the grouped column
    // differs from topLevel.
    QCOMPARE(evaluate(*db, group, item), grouped);

    // A group between plain entries takes part in the top-level fold as one entry.
    FilterDef mixed;
    FilterCond g2 = g;
    g2.joiner = FilterJoin::And;
    mixed.conds = {cond(1, FilterOp::Equal, Title, QStringLiteral("x")), g2};
    // The leading entry is true, so "true AND group" reduces to the group's own result.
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
    // Joiner 6 on the first entry inverts the whole filter's result.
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
    // Had the true entry been taken with any known joiner, F would have become T (with OR) or
    // stayed F, so only skipping keeps F in both cases.
    def.conds.append(cond(5, FilterOp::Equal, Title, QStringLiteral("x")));
    QVERIFY(!evaluate(*db, def, item));
    // A group with operator 0 and field 0, whose own condition is never read.
    FilterCond g = cond(1, 0, 0, QString());
    g.children = entriesFrom(QStringLiteral("F"));
    // Inside a group, joiner 0 is unknown as well, so the true child is skipped and the group
    // stays false.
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
    // A null item passes whatever filter is active.
    QVERIFY(passesFilter(*db, nullptr));
}

void TestFilterEval::search()
{
    auto db = make();
    ItemRec *dune = add(*db, QStringLiteral("Dune"));
    ItemRec *emma = add(*db, QStringLiteral("Emma"));
    db->activeFilter = 3;
    // Starting state that an empty search must leave exactly as it is.
    db->searchFilter.conds = {cond(3, 1, 2, QStringLiteral("old")), cond(1, 1, 2, QStringLiteral("old"))};

    // An empty text returns false and changes neither the active filter nor the search conditions.
    QVERIFY(!applySearch(*db, Title, QString()));
    QCOMPARE(db->activeFilter, 3);
    QCOMPARE(db->searchFilter.conds.size(), 2);
    QCOMPARE(db->searchFilter.conds.at(0).joiner, 3);

    // A non-empty text replaces the search filter with one Contains condition on the field,
    // ignoring case, and makes the search filter active (1).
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
    // Turning off remembers the active filter in lastFilter, and the next toggle restores it.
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
    // true marks a first entry, which is written without its joiner. Operator 9 reads "Starts
    // with".
    QCOMPARE(filterEntryText(*db, cond(3, 9, Title, QStringLiteral("Du")), true, joiners, ops),
             QStringLiteral("\"Title\" Starts with \"Du\""));
    // Joiner 4 reads "AND NOT" and operator 5 reads ">".
    QCOMPARE(filterEntryText(*db, cond(4, 5, Rating, QStringLiteral("3")), false, joiners, ops),
             QStringLiteral("AND NOT \"Rating\" > \"3\""));
    // Codes outside the lists show as the first entries; an unknown field as "?".
    QCOMPARE(filterEntryText(*db, cond(6, 0, 77, QString()), false, joiners, ops),
             QStringLiteral("OR \"?\" Equal \"\""));
}

namespace {

// Books whose fields hold letters that fold unusually, characters beyond
// the 16-bit range, converted values (number, date, rating, category set,
// authors) and a text long enough for the long-text search.
std::unique_ptr<CCollectionDB> awkwardBooks()
{
    auto db = make();
    struct Book {
        const char16_t *title;
        const char16_t *text;
        double number;
        int date;
        QList<qint32> colours;
        QStringList authors;
    };
    // Date words are packed as (year << 16) | (month << 8) | day. Zero, -1 and small raw numbers
    // are included as values that are not dates. The colour lists hold indexes outside the
    // choices.
    const QList<Book> books{
        {u"Stra\u00dfe der Sonne", u"STRASSE", 12.5, (2021 << 16) | (3 << 8) | 9, {0, 7, -1, 2}, {"Anna Adler"}},
        {u"\u0130stanbul Nights", u"\u0131i", 0.25, (1999 << 16) | (12 << 8) | 31, {1}, {"Boris Berg", "Clara"}},
        {u"\u03a3\u038a\u03a3\u03a5\u03a6\u039f\u03a3", u"\u03c3\u03af\u03c3\u03c5\u03c6\u03bf\u03c2", -3, 0, {}, {}},
        {u"Micro \u00b5 and Kelvin \u212a", u"long \u017f, \u212bngstr\u00f6m", 1e9, 65536, {2}, {"\u00c5sa"}},
        {u"Smile \U0001F600 Deseret \U00010400", u"\U00010428 lower", 7, 1, {0}, {"\U0001F600"}},
        {u"Half \xd800 pair", u"end \xdc00", 8, 2, {}, {"Song"}},
        {u"River Song", u"", 0, -1, {}, {}},
    };
    // Every book fills the same fields. Integer takes the number truncated to an int, and Rating
    // and Publisher are equal for all, so typed texts like "3" or "press" match every item.
    for (const Book &b : books) {
        ItemRec *item = add(*db, QString::fromUtf16(b.title));
        item->values[Text].setText(QString::fromUtf16(b.text));
        item->values[Number].setDouble(b.number);
        item->values[Date].setInt(b.date);
        item->values[Integer].setInt(qint32(b.number));
        item->values[Rating].setInt(3);
        item->values[Colours].setIntList(b.colours);
        item->values[Authors].setTextList(b.authors);
        item->values[Publisher].setText(QStringLiteral("Press"));
    }
    // Sixty repetitions make a text long enough for the long-text search. The needle ends the last
    // item's title and "TAIL" ends its text, so that item is the eighth and last.
    QString notes;
    for (int i = 0; i < 60; ++i)
        notes += QStringLiteral("Lorem %1 ipsum ").arg(i);
    add(*db, notes + QStringLiteral("Needle in the haystack"))->values[Text].setText(notes + QStringLiteral("TAIL"));
    return db;
}

// Which items pass, one letter each.
QString passing(const CCollectionDB &db)
{
    // One character per item, in collection order, so an expected string such as "00000010" names
    // the passing items by position.
    QString out;
    for (const ItemPtr &item : db.items)
        out += passesFilter(db, item) ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

} // namespace

// The texts give exactly what the conditions give field by field.
void TestFilterEval::searchTextsFindWhatTheFieldsFind_data()
{
    QTest::addColumn<QString>("typed");
    for (const char16_t *typed : {u"strasse",
                                  u"STRASSE",
                                  u"stra\u00dfe",
                                  u"\u00df",
                                  u"ss",
                                  u"i",
                                  u"I",
                                  u"\u0130",
                                  u"\u0131",
                                  u"\u03c3",
                                  u"\u03c2",
                                  u"\u03a3",
                                  u"\u03c3\u03af\u03c3",
                                  u"\u00b5",
                                  u"\u03bc",
                                  u"\u212a",
                                  u"k",
                                  u"\u017f",
                                  u"s",
                                  u"\u212b",
                                  u"\u00e5",
                                  u"\u00c5sa",
                                  u"\U0001F600",
                                  u"\U00010428",
                                  u"\U00010400",
                                  u"\xd800",
                                  u"\xdc00",
                                  u"e \U0001F600",
                                  u"12.5",
                                  u"2021.3.9",
                                  u"-1.255.255",
                                  u"-3",
                                  u"1e+09",
                                  u"1000000000",
                                  u"Red; Blue; ",
                                  u"Blue; Red",
                                  u"adler; ",
                                  u"Clara; ",
                                  u"Song",
                                  u"song r",
                                  u"nights\u0131",
                                  u"3",
                                  u"press",
                                  u"ss press",
                                  u"needle in the haystack",
                                  u"ipsum lorem 59",
                                  u"tail",
                                  u"59 ipsum tail",
                                  u"e",
                                  u"\u00e9",
                                  u"zz"}) {
        const QString text = QString::fromUtf16(typed);
        // Row names are percent-encoded, keeping " ;.-+" as they are, so names stay printable even
        // for surrogates and non-Latin letters.
        QTest::newRow(qPrintable(text.toUtf8().toPercentEncoding(" ;.-+"))) << text;
    }
}

void TestFilterEval::searchTextsFindWhatTheFieldsFind()
{
    QFETCH(QString, typed);
    auto db = awkwardBooks();
    // Without kept texts, a quick search over all fields (-1) is evaluated field by field. That
    // result is the reference.
    QVERIFY(applyQuickSearch(*db, -1, typed));
    const QString fieldByField = passing(*db);
    endQuickSearch(*db);

    // From here on, search texts are made per item and reused, and the same typed text must select
    // the same items.
    SearchTexts::keep(*db);
    QVERIFY(applyQuickSearch(*db, -1, typed));
    QCOMPARE(passing(*db), fieldByField);
    // The texts were searched, unless the typed text holds a surrogate.
    bool surrogate = false;
    for (QChar ch : typed)
        surrogate = surrogate || ch.isSurrogate();
    // When texts are used, one is made for each item. A typed surrogate skips them, so none are
    // made.
    QCOMPARE(SearchTexts::count(*db), surrogate ? 0 : db->items.size());
    // Searching again uses the texts made before and finds the same.
    endQuickSearch(*db);
    // The second search reads the texts already made, without building them again.
    QVERIFY(applyQuickSearch(*db, -1, typed));
    QCOMPARE(passing(*db), fieldByField);
    endQuickSearch(*db);
    // Stops keeping texts so the collection is left as before.
    SearchTexts::stopKeeping(*db);
}

// A dropped text is made again from the values; without a drop the text made
// before is kept (so the owner must drop it), and a search over other fields
// (another structure) makes every text again.
void TestFilterEval::searchTextsFollowDrops()
{
    auto db = awkwardBooks();
    SearchTexts::keep(*db);
    // Item 6 is "River Song", the only title containing "river".
    ItemRec *river = db->items.at(6).get();
    QVERIFY(applyQuickSearch(*db, -1, QStringLiteral("river")));
    QCOMPARE(passing(*db), QStringLiteral("00000010"));
    river->values[Title].setText(QStringLiteral("Lake Song"));
    // The title changed without a drop, so the kept text still holds "River" and the item still
    // passes.
    QCOMPARE(passing(*db), QStringLiteral("00000010"));
    SearchTexts::drop(*db, river->id);
    // After the drop, the item's text is made again from "Lake Song", so "river" no longer
    // matches.
    QCOMPARE(passing(*db), QStringLiteral("00000000"));
    QVERIFY(applyQuickSearch(*db, -1, QStringLiteral("lake")));
    QCOMPARE(passing(*db), QStringLiteral("00000010"));

    river->values[Title].setText(QStringLiteral("Sea Song"));
    // dropAll rebuilds every text from the current values, so the renamed "Sea Song" no longer
    // matches "lake".
    SearchTexts::dropAll(*db);
    QCOMPARE(passing(*db), QStringLiteral("00000000"));

    // A field gone from the searchable ones: its texts are left out.
    db->items.at(7)->values[Text].setText(QStringLiteral("Sea"));
    SearchTexts::drop(*db, db->items.at(7)->id);
    QVERIFY(applyQuickSearch(*db, -1, QStringLiteral("sea")));
    // Item 6 matches by its title and item 7 by its new Text value.
    QCOMPARE(passing(*db), QStringLiteral("00000011"));
    db->fields[Text].type = FT::ImageList;
    // With Text no longer a searchable type, the texts are made again without it, and item 7,
    // which matched only through Text, drops out.
    QVERIFY(applyQuickSearch(*db, -1, QStringLiteral("sea")));
    QCOMPARE(passing(*db), QStringLiteral("00000010"));
    endQuickSearch(*db);
    SearchTexts::stopKeeping(*db);
    // Stopping discards every kept text.
    QCOMPARE(SearchTexts::count(*db), 0);
}

QTEST_GUILESS_MAIN(TestFilterEval)
#include "tst_filtereval.moc"
