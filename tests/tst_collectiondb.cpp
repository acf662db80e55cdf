/*
 * Tests the collection database: construction that touches no files, the starting value of each
 * field type, item setup and clearing, the protection check, copying values, rebuilding the
 * visible column list, type names, and matching person names from text. Every test function builds
 * its own CStorage and CCollectionDB, so no state passes between tests. The only shared object is
 * the TestHome, created in initTestCase before the first test and deleted in cleanupTestCase after
 * the last. The last test runs the same texts through personFromText on one database and through
 * Csv::PersonNames on a copy, and expects identical answers and identical person lists after every
 * text.
 */
#include "data/collectiondb.h"
#include "data/storage.h"
#include "output/csvreader.h"
#include "testenv.h"

#include <QtTest>

namespace {

// Test field with its caption set to the key in upper case. Column mode 1 is the mode the
// visible-column test expects to be listed.
FieldDef field(FieldType type, const QString &key, qint32 columnMode = 1)
{
    FieldDef f;
    f.type = type;
    f.key = key;
    f.caption = key.toUpper();
    f.columnMode = columnMode;
    return f;
}

// The pseudonym defaults to a null string, which is how most test persons are built.
PersonRec person(const QString &first, const QString &last, const QString &pseudonym = QString())
{
    PersonRec p;
    p.firstName = first;
    p.lastName = last;
    p.pseudonym = pseudonym;
    return p;
}

// Joins last and first name with a bare comma, so a person with no first name reads "Homer,".
// Comparing these lists checks order as well as content.
QStringList lastFirst(const QList<PersonRec> &persons)
{
    QStringList out;
    for (const PersonRec &p : persons)
        out.append(p.lastName + QLatin1Char(',') + p.firstName);
    return out;
}

} // namespace

class TestCollectionDB : public QObject
{
    Q_OBJECT
private:
    // Created once in initTestCase before any test runs and deleted in cleanupTestCase after all
    // of them.
    TestHome *home = nullptr;

private slots:
    void initTestCase() { home = new TestHome; }
    void cleanupTestCase() { delete home; }

    // The documents path ends in a fixed folder name but is not created. The database is empty,
    // its location unset, and the storage's image and cache folders are empty.
    void constructionTouchesNoDisk()
    {
        CStorage storage;
        CCollectionDB db(&storage);
        QVERIFY(db.folders().documents.endsWith(QLatin1String("/Vorlix Tomeharbourage Docs/")));
        QVERIFY(!QFileInfo::exists(db.folders().documents));
        QVERIFY(db.isEmpty());
        QVERIFY(!db.location.isSet());
        QVERIFY(storage.imageFolder().isEmpty());
        QVERIFY(storage.cacheFolder().isEmpty());
    }

    // Each row gives the starting value FieldValue::fresh must hold for a type. Rating starts at 1
    // and code 12 at -1, not 0.
    void freshValuesFollowTheType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("Number") << int(FT::Number) << QVariant(0.0);
        QTest::newRow("Integer") << int(FT::Integer) << QVariant(0);
        QTest::newRow("Date") << int(FT::Date) << QVariant(0x07D00101);
        QTest::newRow("Rating") << int(FT::Rating) << QVariant(1);
        QTest::newRow("code 5") << int(FT::SingleImage) << QVariant(0);
        QTest::newRow("code 12") << int(FT::Code12) << QVariant(-1);
        QTest::newRow("String") << int(FT::String) << QVariant(QString());
        QTest::newRow("Category Set") << int(FT::CategorySet) << QVariant(QVariantList());
    }
    // The check is chosen by the expected value's type. A double is compared as a double. An int
    // must also be held as an int. A string only has to be held as text. Anything else must be an
    // empty int list.
    void freshValuesFollowTheType()
    {
        QFETCH(int, type);
        QFETCH(QVariant, expected);
        const FieldValue v = FieldValue::fresh(type);
        QVERIFY(!v.isNull());
        switch (expected.typeId()) {
        case QMetaType::Double:
            QCOMPARE(v.toDouble(), expected.toDouble());
            break;
        case QMetaType::Int:
            QVERIFY(v.holdsInt());
            QCOMPARE(v.toInt(), expected.toInt());
            break;
        case QMetaType::QString:
            QVERIFY(v.holdsText());
            break;
        default:
            QVERIFY(v.holdsIntList());
            QVERIFY(v.intList().isEmpty());
            break;
        }
        // Type codes outside 0 to 13 give a null value; every row repeats this check.
        QVERIFY(FieldValue::fresh(14).isNull());
        QVERIFY(FieldValue::fresh(-1).isNull());
    }

    // initItem gives 0 for the defaults and 1 for the first item. That 1 is the id findItem(1)
    // maps to index 0, and findField matches keys only in exact case.
    void initItemAndClear()
    {
        CStorage storage;
        CCollectionDB db(&storage);
        db.fields = {field(FT::String, QStringLiteral("title")), field(FT::Number, QStringLiteral("price"))};
        QCOMPARE(db.initItem(&db.defaults), 0);
        auto *item = new ItemRec;
        QCOMPARE(db.initItem(item), 1);
        QCOMPARE(item->values.size(), 2);
        db.appendItem(item);
        QCOMPARE(db.findItem(1), 0);
        QCOMPARE(db.findItem(7), -1);
        QCOMPARE(db.findField(QStringLiteral("price")), 1);
        QCOMPARE(db.findField(QStringLiteral("Price")), -1);
        db.passwordFlag = 1;
        db.rowHeight = 64;
        db.activeFilter = 3;
        db.name = QStringLiteral("Kept");
        // clear empties items and fields and resets the password flag, row height and active
        // filter, but leaves the name as it was.
        db.clear();
        QVERIFY(db.items.isEmpty());
        QVERIFY(db.fields.isEmpty());
        QVERIFY(db.isEmpty());
        QCOMPARE(db.passwordFlag, 0);
        QCOMPARE(db.rowHeight, 0);
        QCOMPARE(db.activeFilter, 0);
        QCOMPARE(db.name, QStringLiteral("Kept")); // the loader or the wizard overwrites it
        ItemRec again;
        // After clear the next initItem gives 0 again.
        QCOMPARE(db.initItem(&again), 0);
    }

    // The database counts as unable to be protected when it has no items, or when its location is
    // the default-constructed one. A file location with one item passes.
    void cannotBeProtected()
    {
        CStorage storage;
        CCollectionDB db(&storage);
        db.fields = {field(FT::String, QStringLiteral("title"))};
        db.initItem(&db.defaults);
        db.location = CollectionLocation::ofFile(QStringLiteral("/x") + QLatin1Char('/') + QStringLiteral("a.bth"),
                                                 CPictureFolder::New);
        QVERIFY(db.cannotBeProtected()); // no items
        auto *item = new ItemRec;
        db.initItem(item);
        db.appendItem(item);
        QVERIFY(!db.cannotBeProtected());
        db.location = CollectionLocation();
        QVERIFY(db.cannotBeProtected());
    }

    void copyValuesCopiesEveryType()
    {
        CStorage storage;
        CCollectionDB db(&storage);
        // One field per type code 0 to 13, so each value's index equals its type, including codes
        // 5 and 12.
        for (FieldType t = 0; t <= 13; ++t)
            db.fields.append(field(t, QStringLiteral("f%1").arg(t)));
        ItemRec a, b;
        db.initItem(&a);
        db.initItem(&b);
        a.values[FT::Number].setDouble(12.375);
        a.values[FT::Integer].setInt(-42);
        a.values[FT::Date].setInt(makeDateWord(1999, 12, 31));
        a.values[FT::String].setText(QStringLiteral("Dune"));
        a.values[FT::Text].setText(QStringLiteral("line 1\nline 2"));
        a.values[FT::SingleImage].setInt(26);
        a.values[FT::ImageList].setIntList({3, 4, 5});
        a.values[FT::Category].setText(QStringLiteral("Novel"));
        a.values[FT::FixedCategory].setText(QStringLiteral("Hardcover"));
        a.values[FT::CategorySet].setIntList({0, 2});
        a.values[FT::Rating].setInt(5);
        QImage icon(8, 8, QImage::Format_RGB32);
        icon.fill(Qt::red);
        // An icon value carries an image number, a 64-bit cache key and the image; all three must
        // survive the copy.
        a.values[FT::Icon].setIcon({9, 1234567890123LL, icon});
        a.values[FT::Code12].setInt(77);
        a.values[FT::TextList].setTextList({QStringLiteral("x"), QStringLiteral("y")});

        db.copyValues(&a, &b);
        QCOMPARE(b.values[FT::Number].toDouble(), 12.375);
        QCOMPARE(b.values[FT::Integer].toInt(), -42);
        QCOMPARE(b.values[FT::Date].toInt(), makeDateWord(1999, 12, 31));
        QCOMPARE(b.values[FT::String].text(), QStringLiteral("Dune"));
        QCOMPARE(b.values[FT::Text].text(), QStringLiteral("line 1\nline 2"));
        QCOMPARE(b.values[FT::SingleImage].toInt(), 26);
        QCOMPARE(b.values[FT::ImageList].intList(), QList<qint32>({3, 4, 5}));
        QCOMPARE(b.values[FT::Category].text(), QStringLiteral("Novel"));
        QCOMPARE(b.values[FT::FixedCategory].text(), QStringLiteral("Hardcover"));
        QCOMPARE(b.values[FT::CategorySet].intList(), QList<qint32>({0, 2}));
        QCOMPARE(b.values[FT::Rating].toInt(), 5);
        QCOMPARE(b.values[FT::Icon].icon().imageNo, 9);
        QCOMPARE(b.values[FT::Icon].icon().cacheKey, 1234567890123LL);
        QCOMPARE(b.values[FT::Icon].icon().icon, icon);
        QCOMPARE(b.values[FT::Code12].toInt(), 77);
        QCOMPARE(b.values[FT::TextList].textList(), QStringList({QStringLiteral("x"), QStringLiteral("y")}));

        // The copy is independent of its source.
        a.values[FT::ImageList].setIntList({});
        a.values[FT::String].setText(QStringLiteral("Other"));
        QCOMPARE(b.values[FT::ImageList].intList().size(), 3);
        QCOMPARE(b.values[FT::String].text(), QStringLiteral("Dune"));
    }

    // With no fields, the rebuild gives no columns and a null 16-pixel icon.
    void rebuildVisibleColumns()
    {
        CStorage storage;
        CCollectionDB db(&storage);
        db.rebuildVisibleColumns();
        QVERIFY(db.visibleColumns.isEmpty());
        QVERIFY(db.icon16.isNull());

        // A non-empty database image, which the rebuild turns into the 16 by 16 icon16.
        db.image = QImage(96, 64, QImage::Format_ARGB32);
        db.image.fill(Qt::blue);
        db.fields = {field(FT::String, QStringLiteral("title"), 1), field(FT::Icon, QStringLiteral("thumb"), 0),
                     field(FT::ImageList, QStringLiteral("images"), 3), field(FT::Number, QStringLiteral("price"), 1),
                     field(FT::Text, QStringLiteral("plot"), 2)};
        db.fields[3].columnOrder = 2;
        db.fields[3].columnWidth = 55;
        db.fields[0].choices = {QStringLiteral("a")};
        db.initItem(&db.defaults);
        // The rebuild resets currentItem to -1, whatever it held before.
        db.currentItem = 4;
        db.rebuildVisibleColumns();
        QCOMPARE(db.currentItem, -1);
        QCOMPARE(db.icon16.size(), QSize(16, 16));
        // Only title, thumb and price become columns. The image list (mode 3) and the plot (mode
        // 2) are left out. Each column copies its field's index, key, choices, order and width.
        QCOMPARE(db.visibleColumns.size(), 3);
        QCOMPARE(db.visibleColumns[0].fieldIndex, 0);
        QCOMPARE(db.visibleColumns[0].choices, QStringList({QStringLiteral("a")}));
        QCOMPARE(db.visibleColumns[1].fieldIndex, 1); // icons are always listed
        QCOMPARE(db.visibleColumns[1].type, FT::Icon);
        QCOMPARE(db.visibleColumns[2].fieldIndex, 3);
        QCOMPARE(db.visibleColumns[2].key, QStringLiteral("price"));
        QCOMPARE(db.visibleColumns[2].columnOrder, 2);
        QCOMPARE(db.visibleColumns[2].columnWidth, 55);

        // An empty structure empties the list again.
        db.clear();
        db.rebuildVisibleColumns();
        QVERIFY(db.visibleColumns.isEmpty());
        QVERIFY(db.icon16.isNull());
    }

    // Names for type codes 0 to 13. Codes 5 and 12 read "-", as do the out-of-range codes -1 and
    // 14.
    void typeNames_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        const char *names[] = {"Number",   "Integer",        "Date",         "String", "Text", "-", "Image List",
                               "Category", "Fixed Category", "Category Set", "Rating", "Icon", "-", "Text List"};
        for (int t = 0; t <= 13; ++t)
            QTest::addRow("%d", t) << t << QString::fromLatin1(names[t]);
        QTest::newRow("-1") << -1 << QStringLiteral("-");
        QTest::newRow("14") << 14 << QStringLiteral("-");
    }
    void typeNames()
    {
        QFETCH(int, type);
        QFETCH(QString, name);
        QCOMPARE(CCollectionDB::typeName(type), name);
    }

    // Each row gives the known persons, the text typed, the text personFromText returns and the
    // persons list afterwards.
    void personFromText_data()
    {
        QTest::addColumn<QList<PersonRec>>("known");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("returned");
        QTest::addColumn<QStringList>("after"); // last,first of every person afterwards

        const QList<PersonRec> none;
        const QList<PersonRec> herbert = {person(QStringLiteral("Frank"), QStringLiteral("Herbert"))};
        const QList<PersonRec> twain = {
            person(QStringLiteral("Samuel"), QStringLiteral("Clemens"), QStringLiteral("Mark Twain"))};
        // Blanks around the parts are trimmed. A new person written as "Last, First" comes back in
        // that form with ", ".
        QTest::newRow("comma form adds") << none << QStringLiteral(" Herbert ,  Frank ")
                                         << QStringLiteral("Herbert, Frank")
                                         << QStringList{QStringLiteral("Herbert,Frank")};
        // In the blank form the last word is the last name and the rest the first name, with inner
        // runs of blanks collapsed.
        QTest::newRow("blank form adds") << none << QStringLiteral("  Jules   Gabriel  Verne ")
                                         << QStringLiteral("Jules Gabriel Verne")
                                         << QStringList{QStringLiteral("Verne,Jules Gabriel")};
        // A single word, with or without a trailing comma, is a last name with an empty first
        // name.
        QTest::newRow("single word is a last name")
            << none << QStringLiteral("Homer") << QStringLiteral("Homer") << QStringList{QStringLiteral("Homer,")};
        const QList<PersonRec> homer = {person(QString(), QStringLiteral("Homer"))};
        QTest::newRow("single word again")
            << homer << QStringLiteral("Homer") << QStringLiteral("Homer") << QStringList{QStringLiteral("Homer,")};
        QTest::newRow("single word in another case")
            << homer << QStringLiteral("HOMER") << QStringLiteral("Homer") << QStringList{QStringLiteral("Homer,")};
        QTest::newRow("single word with a comma")
            << none << QStringLiteral("Homer,") << QStringLiteral("Homer") << QStringList{QStringLiteral("Homer,")};
        QTest::newRow("found in another case, own spelling")
            << herbert << QStringLiteral("frank HERBERT") << QStringLiteral("Frank Herbert")
            << QStringList{QStringLiteral("Herbert,Frank")};
        // A known person comes back in the form that was written, in the record's spelling.
        QTest::newRow("found by comma form")
            << herbert << QStringLiteral("herbert, frank") << QStringLiteral("Herbert, Frank")
            << QStringList{QStringLiteral("Herbert,Frank")};
        const QList<PersonRec> leGuin = {person(QStringLiteral("Ursula K."), QStringLiteral("Le Guin"))};
        QTest::newRow("two-word last name, comma form")
            << leGuin << QStringLiteral("Le Guin, Ursula K.") << QStringLiteral("Le Guin, Ursula K.")
            << QStringList{QStringLiteral("Le Guin,Ursula K.")};
        QTest::newRow("two-word last name, comma form in another case")
            << leGuin << QStringLiteral("le guin,ursula k.") << QStringLiteral("Le Guin, Ursula K.")
            << QStringList{QStringLiteral("Le Guin,Ursula K.")};
        // A known two-word last name is still found when written first name first, and no second
        // person is added.
        QTest::newRow("two-word last name, first name first")
            << leGuin << QStringLiteral("ursula k. le guin") << QStringLiteral("Ursula K. Le Guin")
            << QStringList{QStringLiteral("Le Guin,Ursula K.")};
        // Written in either form, a pseudonym comes back as the pseudonym and adds nobody.
        QTest::newRow("pseudonym in comma form")
            << twain << QStringLiteral("Twain, Mark") << QStringLiteral("Mark Twain")
            << QStringList{QStringLiteral("Clemens,Samuel")};
        QTest::newRow("single word known, with a comma")
            << homer << QStringLiteral("homer,") << QStringLiteral("Homer") << QStringList{QStringLiteral("Homer,")};
        QTest::newRow("pseudonym") << twain << QStringLiteral("mark twain") << QStringLiteral("Mark Twain")
                                   << QStringList{QStringLiteral("Clemens,Samuel")};
        QTest::newRow("inserted in order")
            << QList<PersonRec>{person(QStringLiteral("Jane"), QStringLiteral("Austen")),
                                person(QStringLiteral("Leo"), QStringLiteral("Tolstoy"))}
            << QStringLiteral("Charles Dickens") << QStringLiteral("Charles Dickens")
            << QStringList{QStringLiteral("Austen,Jane"), QStringLiteral("Dickens,Charles"),
                           QStringLiteral("Tolstoy,Leo")};
        // Persons are inserted ordered by last name ignoring case. "bronte" precedes "Brontë"
        // because 'e' comes before 'ë'.
        QTest::newRow("order ignores case")
            << QList<PersonRec>{person(QStringLiteral("anne"), QStringLiteral("bronte"))}
            << QStringLiteral("Brontë, Emily") << QStringLiteral("Brontë, Emily")
            << QStringList{QStringLiteral("bronte,anne"), QStringLiteral("Brontë,Emily")};
        // Blank text returns a null string and leaves the list unchanged.
        QTest::newRow("blank text adds nobody") << none << QStringLiteral("   ") << QString() << QStringList();
    }
    // Each row starts from a new database holding only the row's known persons.
    void personFromText()
    {
        QFETCH(QList<PersonRec>, known);
        QFETCH(QString, text);
        QFETCH(QString, returned);
        QFETCH(QStringList, after);
        CStorage storage;
        CCollectionDB db(&storage);
        db.persons = known;
        QCOMPARE(db.personFromText(text), returned);
        QCOMPARE(lastFirst(db.persons), after);
    }

    // Each name is inserted in place, so the list stays sorted by last name and then first name,
    // ignoring case. "Austen, Cassandra" comes before "austen, jane".
    void personsAddedOneByOneStaySorted()
    {
        CStorage storage;
        CCollectionDB db(&storage);
        for (const char *name :
             {"Tolstoy, Leo", "austen, jane", "Dickens, Charles", "Austen, Cassandra", "Zola, Emile"})
            db.personFromText(QString::fromUtf8(name));
        QCOMPARE(lastFirst(db.persons), QStringList({QStringLiteral("Austen,Cassandra"), QStringLiteral("austen,jane"),
                                                     QStringLiteral("Dickens,Charles"), QStringLiteral("Tolstoy,Leo"),
                                                     QStringLiteral("Zola,Emile")}));
        // Given again as first name and last name, the same person is found.
        QCOMPARE(db.personFromText(QStringLiteral("Leo TOLSTOY")), QStringLiteral("Leo Tolstoy"));
        // Finding Tolstoy added nobody; the list still holds the five persons.
        QCOMPARE(db.persons.size(), 5);
    }

    // Many names at once (an import) go through an index instead of the
    // walk: every answer and the list afterwards must be the walk's, also
    // where case folding is unusual, a name is ambiguous or the list is out
    // of order.
    void manyNamesAnswerAsOne_data()
    {
        QTest::addColumn<QList<PersonRec>>("known");
        QTest::addColumn<QStringList>("texts");
        // Known persons in last-name order; the last two data rows use lists of their own.
        const QList<PersonRec> some = {
            person(QStringLiteral("Jane"), QStringLiteral("Austen")),
            person(QStringLiteral("Samuel"), QStringLiteral("Clemens"), QStringLiteral("Mark Twain")),
            person(QString(), QStringLiteral("Homer")), person(QStringLiteral("Leo"), QStringLiteral("Tolstoy"))};
        // The texts include known names in both forms, a new name written three ways, blank and
        // comma-only texts, and case-folding oddities. They also include a lone surrogate and
        // names that sort before and after every other.
        const QStringList texts = {
            QStringLiteral("Mark Twain"), QStringLiteral("twain, mark"), QStringLiteral("JANE austen"),
            QStringLiteral("Austen,Jane"), QStringLiteral("homer"), QStringLiteral("Homer,"),
            QStringLiteral("  Gabriel  García Márquez "), QStringLiteral("García Márquez, Gabriel"),
            QStringLiteral("gabriel garcía márquez"), QStringLiteral("Zola, Émile"), QStringLiteral("Anna Dahl"),
            QStringLiteral("Dahl, Anna"), QStringLiteral("Dahl Anna"), QStringLiteral("   "), QStringLiteral(","),
            // The Kelvin sign and the sharp s fold as compare() folds them.
            QStringLiteral("\u212Aarl Straße"), QStringLiteral("karl STRASSE"), QStringLiteral("Karl Straße"),
            QStringLiteral("KARL STRAẞE"), QStringLiteral("İlhan Irem"), QStringLiteral("ilhan irem"),
            QStringLiteral("ΣΟΦΊΑ Σ"), QStringLiteral("σοφία ς"), QStringLiteral("𐐀𐐁 𐐂"), QStringLiteral("𐐨𐐩 𐐪"),
            QString(QChar(0xD800)) + QStringLiteral(" Lone"), QString(QChar(0xD800)) + QStringLiteral(" LONE"),
            QStringLiteral("Charles Dickens"), QStringLiteral("Aaron Aa"), QStringLiteral("Zed Zz")};
        QTest::newRow("ordered list") << some << texts;
        QTest::newRow("empty list") << QList<PersonRec>() << texts;
        QList<PersonRec> unordered = some;
        // Swapping the first and last persons breaks the list's order.
        std::swap(unordered[0], unordered[3]);
        QTest::newRow("list out of order") << unordered << texts;
        // One text naming two persons: the first in the list answers.
        QTest::newRow("a pseudonym that is another's name")
            << QList<PersonRec>{person(QStringLiteral("Anna"), QStringLiteral("Berg")),
                                person(QStringLiteral("Carl"), QStringLiteral("Dahl"), QStringLiteral("Berg Anna")),
                                person(QStringLiteral("Berg"), QStringLiteral("Anna"))}
            << QStringList{QStringLiteral("Berg Anna"), QStringLiteral("Anna, Berg"), QStringLiteral("Anna Berg"),
                           QStringLiteral("Berg, Anna")};
        // Two records of one person, differing only in case.
        QTest::newRow("the same person twice")
            << QList<PersonRec>{person(QStringLiteral("Anna"), QStringLiteral("Berg")),
                                person(QStringLiteral("ANNA"), QStringLiteral("BERG"))}
            << QStringList{QStringLiteral("anna berg"), QStringLiteral("Berg, Anna")};
    }
    // Both databases start with the same persons. Each text goes to one through personFromText and
    // to the other through the PersonNames object. After every text the two lists must match, so
    // persons added by earlier texts shape the later answers in both.
    void manyNamesAnswerAsOne()
    {
        QFETCH(QList<PersonRec>, known);
        QFETCH(QStringList, texts);
        CStorage storage;
        CCollectionDB one(&storage);
        CCollectionDB many(&storage);
        one.persons = known;
        many.persons = known;
        Csv::PersonNames names(many);
        for (const QString &text : std::as_const(texts)) {
            QString expected = one.personFromText(text);
            // The import keeps the comma form a text was written in.
            if (text.contains(QLatin1Char(',')) && !expected.contains(QLatin1Char(',')))
                for (const PersonRec &p : std::as_const(one.persons))
                    if (!p.firstName.isEmpty() && !p.lastName.isEmpty()
                        && expected == p.firstName + QLatin1Char(' ') + p.lastName)
                        expected = p.lastName + QStringLiteral(", ") + p.firstName;
            QCOMPARE(names(text), expected);
            QCOMPARE(lastFirst(many.persons), lastFirst(one.persons));
        }
        // Asked again, the same answers.
        for (const QString &text : std::as_const(texts))
            QCOMPARE(names(text), names(text));
    }
};

QTEST_MAIN(TestCollectionDB)
#include "tst_collectiondb.moc"
