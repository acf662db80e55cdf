// bth list, show, set, remove and add without a lookup, info and verify of
// several files, and import-csv from standard input and with a column map:
// run as a script runs them.
#include "testkit/testenv.h"
#include "bthprocess.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"
#include "filters/filtereval.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

// Qt Test class that runs the bth tool as a script would. Each case is a separate process call
// through runBth, and the tool's exit code, standard output and standard error are checked. Most
// cases work on their own fresh copy of the sample collection, so a case that changes a file
// cannot disturb another. The expected codes are 0 for success, 1 when a file or item fails and 2
// when the command line itself is refused.
class TestBthItems : public QObject
{
    Q_OBJECT
    TestHome home;
    // Holds every collection copy and CSV the cases write. QTemporaryDir deletes it when the test
    // object is destroyed.
    QTemporaryDir dir;
    // Counts the copies made so far, so each copy gets a new name: copy1.bth, copy2.bth and so on.
    int copies = 0;

    using Run = BthRun;
    // The second argument is written to the tool's standard input. The default empty array gives
    // the tool an empty input, which importCsvFromStandardInput relies on for its empty case.
    static Run bth(const QStringList &args, const QByteArray &input = {}) { return runBth(args, input); }
    QString path(const QString &name) const { return dir.filePath(name); }
    // Gives an empty array when the file cannot be opened. Cases compare the whole bytes of a file
    // before and after a refused command, to show that nothing was written.
    static QByteArray bytesOf(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A fresh copy of the sample collection (31 classics with covers).
    QString sampleCopy()
    {
        // The counter is incremented before use, so the first copy is copy1.bth and no two calls
        // share a name.
        const QString file = path(QStringLiteral("copy%1.bth").arg(++copies));
        const Run r = bth({QStringLiteral("create-sample"), file});
        // An empty path means create-sample failed. Callers that go on to use the file would then
        // fail on their next command.
        return r.code == 0 ? file : QString();
    }
    // A CSV file whose header names one field of the book structure.
    QString shelfCsv()
    {
        // The file is written only on the first call; later calls return the same path with the
        // same content. The header names Book, Writer, Shelf and Pages, and each line ends in
        // CRLF.
        const QString csv = path(QStringLiteral("shelf.csv"));
        QFile f(csv);
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.write("Book,Writer,Shelf,Pages\r\nEmma,Jane Austen,B3,474\r\nPersuasion,Jane Austen,B3,249\r\n");
        return csv;
    }
    // If the output is not a JSON array, array() gives an empty array, so a size or content check
    // fails instead of crashing.
    static QJsonArray jsonArray(const Run &r) { return QJsonDocument::fromJson(r.out.toUtf8()).array(); }
    static QJsonObject jsonObject(const Run &r) { return QJsonDocument::fromJson(r.out.toUtf8()).object(); }
    // The item as show --json gives it.
    static QJsonObject shown(const QString &file, int id)
    {
        // Returns an empty object when the ID does not exist or the output is not JSON.
        return jsonObject(bth({QStringLiteral("show"), file, QString::number(id), QStringLiteral("--json")}));
    }
    // A file counts as sound when verify exits with 0.
    static bool sound(const QString &file) { return bth({QStringLiteral("verify"), file}).code == 0; }
    static int itemCount(const QString &file)
    {
        // Reads the "items" count from info --json. It is 0 when the key is missing.
        return jsonObject(bth({QStringLiteral("info"), file, QStringLiteral("--json")})).value("items").toInt();
    }
    // The picture files in a collection's folder.
    static QStringList pictures(const QString &file)
    {
        // chop(4) removes the ".bth" ending, so ".../copy3.bth" becomes the folder ".../copy3",
        // where the pictures are looked for.
        QString folder = file;
        folder.chop(4);
        // Only .jpg, .png and .jpeg names are counted, and QDir::Files leaves out subfolders.
        return QDir(folder).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.jpeg")},
                                      QDir::Files);
    }

private slots:
    // Every case writes into dir, so an invalid temporary folder stops the whole run here.
    void initTestCase() { QVERIFY(dir.isValid()); }

    void listShowsItemsByFieldKey();
    void listSearchesAsTheWindowDoes();
    void listFilterAndSort();
    void listRefusesUnknownNames_data();
    void listRefusesUnknownNames();
    void infoAndVerifyOfSeveralFiles();
    void showOneItem();
    void setTypesValuesAsTheForm_data();
    void setTypesValuesAsTheForm();
    void setSeveralItems();
    void removeAsksOrNeedsYes();
    void removeAnsweredOnATerminal_data();
    void removeAnsweredOnATerminal();
    void addWithoutLookup();
    void importCsvFromStandardInput();
    void importCsvWithAMap();
    void importCsvMapRefusals_data();
    void importCsvMapRefusals();
};

// Checks the three output forms of list: JSON, the text table and CSV.
void TestBthItems::listShowsItemsByFieldKey()
{
    const QString file = sampleCopy();
    QVERIFY(!file.isEmpty());
    // With --fields, only the named keys appear in each object, plus the "item" ID.
    const Run json = bth({"list", file, "--json", "--fields", "title,authors,pages,genre"});
    QCOMPARE(json.code, 0);
    const QJsonArray items = jsonArray(json);
    QCOMPARE(items.size(), 31);
    for (int i = 0; i < items.size(); ++i) {
        const QJsonObject o = items.at(i).toObject();
        // QJsonObject::keys() returns keys in sorted order, so this compares the exact set of
        // keys, with "item" always present.
        QCOMPARE(o.keys(), (QStringList{"authors", "genre", "item", "pages", "title"}));
        // In the sample the IDs run from 1 to 31 in list order, so the i-th object has ID i + 1.
        QCOMPARE(o.value("item").toInt(), i + 1);
        QVERIFY(o.value("authors").isArray());
        QVERIFY(o.value("genre").isArray());
        QVERIFY(o.value("pages").isDouble());
        QVERIFY(!o.value("title").toString().isEmpty());
    }
    // The table: a line of keys over a line per item, the grid's columns.
    const Run table = bth({"list", file});
    QCOMPARE(table.code, 0);
    const QStringList lines = table.out.split('\n', Qt::SkipEmptyParts);
    // One header line plus one line for each of the 31 items gives 32 lines.
    QCOMPARE(lines.size(), 32);
    QVERIFY2(lines.first().startsWith("item  "), qPrintable(lines.first()));
    QVERIFY(lines.first().contains("title"));
    QVERIFY(lines.at(1).startsWith("1 "));
    // Only the first 30 characters of the title are looked for, so the check still holds if the
    // table shortens a long title.
    QVERIFY(lines.at(1).contains(items.first().toObject().value("title").toString().left(30)));
    // CSV as export-csv writes it, the IDs first.
    const Run csv = bth({"list", file, "--csv", "--fields", "title"});
    QCOMPARE(csv.code, 0);
    // The CSV starts with a row of keys, then a row of field captions, then the data. Every row
    // ends with a comma and CRLF.
    QVERIFY2(csv.out.startsWith("\"item\",\"title\",\r\n\"Item\",\"Title\",\r\n\"1\",\""), qPrintable(csv.out));
    // Two header rows plus 31 item rows give 33 CRLF endings.
    QCOMPARE(csv.out.count("\r\n"), 33);
}

void TestBthItems::listSearchesAsTheWindowDoes()
{
    const QString file = sampleCopy();
    // The expected results are computed from this unfiltered list, so the test does not rely on
    // fixed titles.
    const QJsonArray all = jsonArray(bth({"list", file, "--json", "--fields", "title,publ"}));
    QCOMPARE(all.size(), 31);
    // The Search of the program: the first field it offers (the title), the
    // text anywhere in it, ignoring case.
    for (const QString &text : {QStringLiteral("THE"), QStringLiteral("of")}) {
        QList<int> expected;
        for (const QJsonValue &v : all)
            if (v.toObject().value("title").toString().contains(text, Qt::CaseInsensitive))
                expected << v.toObject().value("item").toInt();
        // The text must match some items but not all of them, otherwise the comparison below would
        // prove nothing.
        QVERIFY(!expected.isEmpty() && expected.size() < 31);
        const Run r = bth({"list", file, "--json", "--search", text});
        QCOMPARE(r.code, 0);
        QList<int> found;
        for (const QJsonValue &v : jsonArray(r))
            found << v.toObject().value("item").toInt();
        // The search must keep list order as well as pick the same IDs.
        QCOMPARE(found, expected);
    }
    // The first item's publisher is searched in lower case inside the named field "publ", which
    // checks that --search-field also ignores case.
    const QString publisher = all.first().toObject().value("publ").toString();
    QVERIFY(!publisher.isEmpty());
    const Run r = bth(
        {"list", file, "--json", "--search", publisher.toLower(), "--search-field", "publ", "--fields", "publ"});
    QCOMPARE(r.code, 0);
    QVERIFY(!jsonArray(r).isEmpty());
    for (const QJsonValue &v : jsonArray(r))
        QVERIFY(v.toObject().value("publ").toString().contains(publisher, Qt::CaseInsensitive));
}

void TestBthItems::listFilterAndSort()
{
    const QString file = sampleCopy();
    {
        // A saved filter, as the filter editor stores one: titles holding "the".
        CStorage storage;
        CCollectionDB db(&storage);
        // load returns an int status, which is why it is compared with CollectionFile::Ok cast to
        // int. The block ends before bth runs, so storage and db are gone before the tool opens
        // the saved file.
        QCOMPARE(CollectionFile::load(db, file), int(CollectionFile::Ok));
        FilterCond c;
        c.op = FilterOp::Contains;
        c.field = db.findField(QStringLiteral("title"));
        c.value = QStringLiteral("the");
        // One named filter with one Contains condition on the title. save writes it into the file,
        // where --filter finds it by name.
        db.filters.append(FilterDef{QStringLiteral("With the"), {c}});
        QVERIFY(CollectionFile::save(db));
    }
    const QJsonArray all = jsonArray(bth({"list", file, "--json", "--fields", "title"}));
    QStringList expected;
    for (const QJsonValue &v : all)
        if (v.toObject().value("title").toString().contains("the", Qt::CaseInsensitive))
            expected << v.toObject().value("title").toString();
    // As in the search case, the filter must keep some titles but not all of them for the check to
    // mean anything.
    QVERIFY(!expected.isEmpty() && expected.size() < 31);
    const Run filtered = bth({"list", file, "--json", "--fields", "title", "--filter", "With the"});
    QCOMPARE(filtered.code, 0);
    QStringList titles;
    for (const QJsonValue &v : jsonArray(filtered))
        titles << v.toObject().value("title").toString();
    // The filtered list keeps the items in their list order.
    QCOMPARE(titles, expected);
    // Sorted by the grid's text of the field, as the grid sorts.
    const Run sorted = bth({"list", file, "--json", "--fields", "title", "--filter", "With the", "--sort", "title"});
    QCOMPARE(sorted.code, 0);
    titles.clear();
    for (const QJsonValue &v : jsonArray(sorted))
        titles << v.toObject().value("title").toString();
    // QString's operator< compares UTF-16 code units, so the expected order is case-sensitive.
    // stable_sort keeps equal titles in list order.
    std::stable_sort(expected.begin(), expected.end());
    QCOMPARE(titles, expected);
}

// Each row gives the extra arguments for list, the expected exit code and a piece of text that
// standard error must contain.
void TestBthItems::listRefusesUnknownNames_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::newRow("field") << QStringList{"--fields", "title,autors"} << 2
                           << "no field has the key 'autors'; did you mean: authors";
    QTest::newRow("sort") << QStringList{"--sort", "pgaes"} << 2 << "did you mean: pages";
    // "zzzzzzzz" is close to no key, so the message lists the searchable keys instead of offering
    // a suggestion.
    QTest::newRow("search field") << QStringList{"--search", "x", "--search-field", "zzzzzzzz"} << 2
                                  << "the keys are: title, thumb, images";
    // images is a field of pictures, and search refuses it even though it is a valid key.
    QTest::newRow("search in pictures") << QStringList{"--search", "x", "--search-field", "images"} << 2
                                        << "the search cannot look in the field 'images'";
    QTest::newRow("filter") << QStringList{"--filter", "Nothing"} << 2
                            << "the collection has no filter named \"Nothing\"; it has no saved filters";
    // --json and --csv cannot both be given; the command is refused before the file is read.
    QTest::newRow("both outputs") << QStringList{"--json", "--csv"} << 2 << "--json and --csv cannot be given together";
}

void TestBthItems::listRefusesUnknownNames()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, said);
    // The static local is set up on the first row only, so all rows share one copy. That works
    // because list never changes the file.
    static const QString file = sampleCopy();
    const Run r = bth(QStringList{"list", file} + args);
    QCOMPARE(r.code, code);
    // A refusal writes nothing to standard output, only its message on standard error.
    QVERIFY(r.out.isEmpty());
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
}

void TestBthItems::infoAndVerifyOfSeveralFiles()
{
    const QString a = sampleCopy();
    // A new collection with no items, for comparing with the full sample.
    const QString b = path("empty.bth");
    QCOMPARE(bth({"new", b, "--name", "Empty"}).code, 0);
    const QString broken = path("broken.bth");
    {
        QFile f(broken);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The broken file holds only the first 300 bytes of a good collection, so it is cut short.
        f.write(bytesOf(a).left(300));
    }
    const Run one = bth({"info", a, "--json"});
    QCOMPARE(one.code, 0);
    const QJsonObject o = jsonObject(one);
    // "file" repeats the path exactly as it was given on the command line.
    QCOMPARE(o.value("file").toString(), a);
    QCOMPARE(o.value("items").toInt(), 31);
    QCOMPARE(o.value("protected").toBool(), false);
    QVERIFY(o.value("fields").toInt() > 20);

    const Run two = bth({"info", a, b, "--json"});
    QCOMPARE(two.code, 0);
    // With more than one file, info --json prints an array of objects in argument order instead of
    // a single object.
    const QJsonArray both = QJsonDocument::fromJson(two.out.toUtf8()).array();
    QCOMPARE(both.size(), 2);
    QCOMPARE(both.at(1).toObject().value("name").toString(), QStringLiteral("Empty"));
    QCOMPARE(both.at(1).toObject().value("items").toInt(), 0);

    const Run text = bth({"info", a, b});
    QCOMPARE(text.code, 0);
    // The text form prints one block per file, starting with "file: " and then "name: ".
    QVERIFY2(text.out.startsWith("file: " + a + "\nname: "), qPrintable(text.out));
    QVERIFY(text.out.contains("file: " + b + "\nname: Empty\n"));

    // The worst of the files decides the exit code; every file is still read.
    const Run info = bth({"info", broken, a});
    // The broken file makes the exit code 1, yet the good file given after it is still reported.
    QCOMPARE(info.code, 1);
    QVERIFY(info.err.contains(broken + ": The collection file is cut short."));
    QVERIFY(info.out.contains("file: " + a));
    const Run verify = bth({"verify", a, broken, b});
    QCOMPARE(verify.code, 1);
    QVERIFY(verify.out.contains(a + ": sound"));
    QVERIFY(verify.out.contains(b + ": sound"));
    QVERIFY(verify.err.contains(broken));
    // When every file is sound, the exit code is 0.
    QCOMPARE(bth({"verify", a, b}).code, 0);
    // With no file at all, verify refuses with the usage code 2.
    QCOMPARE(bth({"verify"}).code, 2);
}

void TestBthItems::showOneItem()
{
    const QString file = sampleCopy();
    // --fields all gives every key, so item 1 of the list can be compared key by key with show
    // --json.
    const QJsonObject first = jsonArray(bth({"list", file, "--json", "--fields", "all"})).first().toObject();
    const QJsonObject o = shown(file, 1);
    QCOMPARE(o.value("item").toInt(), 1);
    for (const QString &key : first.keys())
        QCOMPARE(o.value(key), first.value(key));
    // "images" holds an array of image numbers, and the first sample book has at least one cover.
    QVERIFY(o.contains("images"));
    QVERIFY(o.value("images").toArray().size() >= 1);
    const Run text = bth({"show", file, "1"});
    QCOMPARE(text.code, 0);
    // The text form of show prints "key (Caption): value" lines after the "item:" line.
    QVERIFY2(text.out.startsWith("item: 1\ntitle (Title): " + first.value("title").toString() + "\n"),
             qPrintable(text.out));
    const Run missing = bth({"show", file, "99"});
    QCOMPARE(missing.code, 1);
    // When the ID is unknown, the message gives the range of valid IDs: 1 to 31 in the sample.
    QVERIFY2(missing.err.contains("no item has the ID 99 (the collection has IDs 1 to 31)"), qPrintable(missing.err));
    // An ID that is not a number is a usage error (code 2), not a missing item (code 1).
    QCOMPARE(bth({"show", file, "one"}).code, 2);
}

// Each row gives an assignment, the key it changes and the JSON value show must then give. An
// undefined value marks a refused assignment, and for those rows "said" is the text standard error
// must contain.
void TestBthItems::setTypesValuesAsTheForm_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QJsonValue>("stored"); // undefined: refused
    QTest::addColumn<QString>("said");
    QTest::newRow("text") << "title=A New Title"
                          << "title" << QJsonValue("A New Title") << "";
    // A space between digit groups is accepted, so "1 250" is stored as 1250.
    QTest::newRow("whole number") << "pages=1 250"
                                  << "pages" << QJsonValue(1250) << "";
    QTest::newRow("number") << "price=12.5"
                            << "price" << QJsonValue(12.5) << "";
    QTest::newRow("rating") << "rating=4"
                            << "rating" << QJsonValue(4) << "";
    // A row of star characters is read as a rating by counting the stars, so two stars give 2.
    QTest::newRow("stars") << "rating=\u2605\u2605"
                           << "rating" << QJsonValue(2) << "";
    // Choices are matched ignoring case, and the stored value takes the choice's own spelling, so
    // "wanted" is stored as "Wanted".
    QTest::newRow("fixed choice") << "stat=wanted"
                                  << "stat" << QJsonValue("Wanted") << "";
    // A semicolon separates several values. Each value is matched on its own, so "FANTASY" becomes
    // "Fantasy".
    QTest::newRow("choices") << "genre=crime; FANTASY"
                             << "genre" << QJsonValue(QJsonArray{"Crime", "Fantasy"}) << "";
    // Only semicolons split the names, so the comma in "Brontë, Emily" stays inside one name.
    QTest::newRow("names") << "authors=Jane Austen; Brontë, Emily"
                           << "authors" << QJsonValue(QJsonArray{"Jane Austen", "Brontë, Emily"}) << "";
    // Keys are matched ignoring case.
    QTest::newRow("key in upper case") << "PAGES=7"
                                       << "pages" << QJsonValue(7) << "";
    QTest::newRow("not a number") << "pages=many"
                                  << "pages" << QJsonValue(QJsonValue::Undefined)
                                  << "pages (Pages): \"many\" is not a whole number; nothing was changed";
    // A decimal comma is refused; only a decimal point is read as a number.
    QTest::newRow("decimal comma") << "price=12,50"
                                   << "price" << QJsonValue(QJsonValue::Undefined)
                                   << "price (Price): \"12,50\" is not a number";
    QTest::newRow("too many stars") << "rating=6"
                                    << "rating" << QJsonValue(QJsonValue::Undefined)
                                    << "rating (Rating): \"6\" is not a rating (a number of stars from 0 to 5)";
    QTest::newRow("no such choice") << "stat=Lent"
                                    << "stat" << QJsonValue(QJsonValue::Undefined)
                                    << "stat (Status): \"Lent\" is not one of its choices; the choices are: In "
                                       "collection, On loan";
    QTest::newRow("one choice unknown") << "genre=Crime; Gardening"
                                        << "genre" << QJsonValue(QJsonValue::Undefined)
                                        << "genre (Genre): \"Gardening\" is not one of its choices";
    // 201 characters is one more than the 200 the field accepts.
    QTest::newRow("too long") << "publ=" + QString(201, 'x') << "publ" << QJsonValue(QJsonValue::Undefined)
                              << "publ (Publisher): longer than the 200 characters the field takes";
    QTest::newRow("pictures") << "images=3"
                              << "images" << QJsonValue(QJsonValue::Undefined)
                              << "images (Images): a field of pictures cannot be given as text";
    QTest::newRow("unknown key") << "autors=X"
                                 << "" << QJsonValue(QJsonValue::Undefined)
                                 << "no field has the key 'autors'; did you mean: authors; nothing was changed";
    QTest::newRow("no equals sign") << "pages"
                                    << "" << QJsonValue(QJsonValue::Undefined) << "'pages' is not KEY=VALUE";
}

// Every row works on its own fresh copy and changes item 2. The set of "notes" next to the tested
// assignment shows that set is all or nothing.
void TestBthItems::setTypesValuesAsTheForm()
{
    QFETCH(QString, assignment);
    QFETCH(QString, key);
    QFETCH(QJsonValue, stored);
    QFETCH(QString, said);
    const QString file = sampleCopy();
    const QJsonObject before = shown(file, 2);
    // These bytes are the state the file must keep if the set is refused.
    const QByteArray bytes = bytesOf(file);
    // A good value beside it is not written either when one is refused.
    const Run r = bth({"set", file, "2", "notes=changed", assignment});
    if (stored.isUndefined()) {
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
        QCOMPARE(bytesOf(file), bytes);
        // A refused set also leaves no backup file beside the collection.
        QVERIFY(!QFile::exists(file + ".000"));
        return;
    }
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // notes plus the tested key make 2 fields, on the one item 2.
    QVERIFY2(r.out.startsWith("set 2 fields of 1 item\nsaved " + file), qPrintable(r.out));
    const QJsonObject after = shown(file, 2);
    QCOMPARE(after.value(key), stored);
    QCOMPARE(after.value("notes").toString(), QStringLiteral("changed"));
    // Every key other than the two that were set must be left unchanged.
    for (const QString &k : before.keys())
        if (k != key && k != QLatin1String("notes"))
            QCOMPARE(after.value(k), before.value(k));
    // A successful save leaves the previous version in file.000, a collection that show can read.
    // Item 1 was not touched, so it must look the same in both files.
    QCOMPARE(shown(file, 1), jsonObject(bth({"show", file + ".000", "1", "--json"})));
}

void TestBthItems::setSeveralItems()
{
    const QString file = sampleCopy();
    const Run r = bth({"set", file, "3,5", "7", "loc=Shelf 2"});
    // The IDs must be one argument, so "7" is read as an assignment and refused, and nothing is
    // set.
    QCOMPARE(r.code, 2); // "7" is no KEY=VALUE: the IDs are one argument
    // The repeated ID 3 is counted once, which is why the output reports 2 items.
    const Run ok = bth({"set", file, "3,5,3", "loc=Shelf 2", "quantity=2"});
    QVERIFY2(ok.code == 0, qPrintable(ok.err));
    QVERIFY(ok.out.startsWith("set 2 fields of 2 items\n"));
    const QJsonArray items = jsonArray(bth({"list", file, "--json", "--fields", "loc,quantity"}));
    for (const QJsonValue &v : items) {
        const QJsonObject o = v.toObject();
        // Only items 3 and 5 may carry the new values; every other item must keep its old ones.
        const bool set = o.value("item").toInt() == 3 || o.value("item").toInt() == 5;
        QCOMPARE(o.value("loc").toString() == QLatin1String("Shelf 2"), set);
        QCOMPARE(o.value("quantity").toInt() == 2, set);
    }
    const QByteArray bytes = bytesOf(file);
    // The sample has IDs 1 to 31, so 32 makes the whole command fail with code 1. Item 3 is not
    // changed either, as the byte comparison shows.
    const Run missing = bth({"set", file, "3,32", "loc=Nowhere"});
    QCOMPARE(missing.code, 1);
    QVERIFY(missing.err.contains("no item has the ID 32"));
    QCOMPARE(bytesOf(file), bytes);
}

void TestBthItems::removeAsksOrNeedsYes()
{
    const QString file = sampleCopy();
    const QByteArray bytes = bytesOf(file);
    const QStringList before = pictures(file);
    QVERIFY(!before.isEmpty());
    // The first and the sixth book have a cover each, the second none.
    const QJsonObject first = shown(file, 1), sixth = shown(file, 6);
    QCOMPARE(first.value("images").toArray().size(), 1);
    QCOMPARE(sixth.value("images").toArray().size(), 1);
    // No terminal to ask on (standard input is a pipe) and no --yes.
    const Run refused = bth({"remove", file, "1"}, "y\n");
    QCOMPARE(refused.code, 2);
    QVERIFY2(refused.err.contains("there is no terminal to ask on; give --yes"), qPrintable(refused.err));
    QCOMPARE(bytesOf(file), bytes);

    // The IDs are given as "6,1", and the output reports the removals in that same order.
    const Run removed = bth({"remove", file, "6,1", "--yes"});
    QVERIFY2(removed.code == 0, qPrintable(removed.err));
    QVERIFY2(removed.out.startsWith("removed 6 \"" + sixth.value("title").toString() + "\"\nremoved 1 \""
                                    + first.value("title").toString() + "\"\nsaved " + file),
             qPrintable(removed.out));
    // 31 items minus the 2 removed leaves 29.
    QCOMPARE(itemCount(file), 29);
    // The IDs after them moved down; the removed items' pictures went.
    QCOMPARE(shown(file, 1).value("title"), jsonObject(bth({"show", file + ".000", "2", "--json"})).value("title"));
    // Old item 7 moves down by two to 5, because items 1 and 6 before it were both removed.
    QCOMPARE(shown(file, 5).value("title"), jsonObject(bth({"show", file + ".000", "7", "--json"})).value("title"));
    const QStringList after = pictures(file);
    QCOMPARE(after.size(), before.size() - 2);
    for (const QJsonObject &o : {first, sixth}) {
        // The expected picture name is "img", the image number padded with zeros to 8 digits, and
        // a dot. For example, image 5 gives "img00000005.".
        const QString name = QStringLiteral("img%1.").arg(o.value("images").toArray().first().toInt(), 8, 10,
                                                          QLatin1Char('0'));
        // The names are joined so that one substring test covers every file name in the folder.
        QVERIFY2(before.join(' ').contains(name), qPrintable(name));
        QVERIFY2(!after.join(' ').contains(name), qPrintable(name));
    }
    // After renumbering and removing the pictures, the file must still pass verify.
    QVERIFY(sound(file));
}

// "y" or "YES" removes the item. "n" or a bare Enter keeps it, because the prompt's default is No.
void TestBthItems::removeAnsweredOnATerminal_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("removes");
    QTest::newRow("yes") << QByteArray("y\n") << true;
    QTest::newRow("YES") << QByteArray("YES\n") << true;
    QTest::newRow("no") << QByteArray("n\n") << false;
    QTest::newRow("just Enter") << QByteArray("\n") << false;
}

// Runs the tool directly instead of through bth(), so that its standard input is a terminal and it
// asks its question.
void TestBthItems::removeAnsweredOnATerminal()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, removes);
    const QString file = sampleCopy();
    const QString title = shown(file, 1).value("title").toString();
    const QByteArray bytes = bytesOf(file);
    // A terminal: the tool reads the answer typed into it.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    // The scope guard closes the master on every exit, including an early return from a failed
    // QVERIFY.
    auto closeMaster = qScopeGuard([master] { ::close(master); });
    // The slave side of the terminal can only be opened after grantpt and unlockpt succeed.
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    QProcess p;
    // QProcess opens the slave path as the child's standard input, so the tool sees a terminal.
    p.setStandardInputFile(slave);
    p.start(QStringLiteral(TH_BIN_DIR "/bth"), {"remove", file, "1"});
    QVERIFY(p.waitForStarted());
    // The answer is written after the process starts. The bytes wait in the terminal's buffer
    // until the tool reads them.
    QVERIFY(::write(master, answer.constData(), size_t(answer.size())) == answer.size());
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // The list of items and the question are written to standard error.
    QVERIFY2(
        err.contains("these items will be removed from " + file + ":\n  1 \"" + title + "\"\nRemove 1 item? [y/N] "),
        qPrintable(err));
    if (removes) {
        QCOMPARE(p.exitCode(), 0);
        QCOMPARE(itemCount(file), 30);
    } else {
        // A declined removal exits with 1 and leaves the file byte for byte as it was.
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(err.contains("nothing was removed"));
        QCOMPARE(bytesOf(file), bytes);
    }
}

void TestBthItems::addWithoutLookup()
{
    const QString file = sampleCopy();
    // --title and --authors give the main values, and KEY=VALUE gives any other field. No ISBN
    // means no lookup is made.
    const Run r = bth({"add", file, "--title", "The Quiet Shelf", "--authors", "Mara Lind; Olav Berg", "pages=212",
                       "genre=Fantasy", "rating=3"});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    // The new item takes ID 32, the next one after the sample's 31 items.
    QVERIFY2(r.out.startsWith("added 32 \"The Quiet Shelf\"\nsaved " + file), qPrintable(r.out));
    const QJsonObject o = shown(file, 32);
    QCOMPARE(o.value("title").toString(), QStringLiteral("The Quiet Shelf"));
    QCOMPARE(o.value("authors").toArray(), (QJsonArray{"Mara Lind", "Olav Berg"}));
    QCOMPARE(o.value("pages").toInt(), 212);
    // A single choice is still stored as an array.
    QCOMPARE(o.value("genre").toArray(), QJsonArray{"Fantasy"});
    QCOMPARE(o.value("rating").toInt(), 3);
    // The new names are among the collection's persons, as the form adds them.
    const QString dump = bth({"dump", file}).out;
    QVERIFY(dump.contains("\"lastName\": \"Lind\""));

    const QByteArray bytes = bytesOf(file);
    // A bad value refuses the whole add with code 2 and no item is written.
    const Run bad = bth({"add", file, "--title", "Another", "pages=lots"});
    QCOMPARE(bad.code, 2);
    QVERIFY(bad.err.contains("pages (Pages): \"lots\" is not a whole number; nothing was changed"));
    // An ISBN and item values cannot be given together.
    const Run both = bth({"add", file, "--isbn", "9780141439518", "--title", "Another"});
    QCOMPARE(both.code, 2);
    QVERIFY(both.err.contains("add takes either --isbn or the values of an item"));
    const Run none = bth({"add", file});
    QCOMPARE(none.code, 2);
    QVERIFY(none.err.contains("add needs --isbn ISBN, or --title, --authors or KEY=VALUE"));
    // None of the three refused adds changed the file.
    QCOMPARE(bytesOf(file), bytes);
}

void TestBthItems::importCsvFromStandardInput()
{
    const QString file = path("stdin.bth");
    QCOMPARE(bth({"new", file, "--name", "Piped"}).code, 0);
    // The CSV is separated by semicolons, has a semicolon at the end of each line and uses CRLF.
    // Its header names field keys.
    const QByteArray csv = "title;authors;pages;\r\nFirst book;Anna Adler;120;\r\nSecond book;Boris Berg;88;\r\n";
    // "-" means standard input. With --dry-run, each item that would be added is listed as "  +
    // title" and the file is not changed.
    const Run dry = bth({"import-csv", file, "-", "--dry-run"}, csv);
    QCOMPARE(dry.code, 0);
    QVERIFY2(dry.out.contains("  + First book\n  + Second book\n"), qPrintable(dry.out));
    const Run r = bth({"import-csv", file, "-"}, csv);
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY(r.out.contains("imported 2 items"));
    // Item 2 is "Second book", whose pages cell is 88.
    QCOMPARE(shown(file, 2).value("pages").toInt(), 88);
    // Standard input cannot give both the password and the text.
    const Run both = bth({"import-csv", file, "-", "--password-file", "-"}, "secret\n" + csv);
    QCOMPARE(both.code, 2);
    QVERIFY(both.err.contains("the CSV text and the password cannot both come from standard input"));
    // No input at all gives a CSV with no header, which fails with code 1.
    const Run empty = bth({"import-csv", file, "-"});
    QCOMPARE(empty.code, 1);
    QVERIFY2(empty.err.contains("standard input: the first line names no columns"), qPrintable(empty.err));
    // Only the one real import added items: 2 in all.
    QCOMPARE(itemCount(file), 2);
}

void TestBthItems::importCsvWithAMap()
{
    const QString file = path("mapped.bth");
    QCOMPARE(bth({"new", file, "--name", "Mapped"}).code, 0);
    const QString csv = shelfCsv();
    // Without a map only "Pages" names a field.
    const Run plain = bth({"import-csv", file, csv, "--dry-run"});
    QCOMPARE(plain.code, 0);
    QVERIFY2(plain.out.contains("could not map: Book, Writer, Shelf\n"), qPrintable(plain.out));
    // In --map, column names are matched ignoring case ("book" finds Book) and spaces after commas
    // are skipped. "Pages=" with nothing after it drops that column.
    const Run r = bth({"import-csv", file, csv, "--map", "book=title, Writer=authors,Pages="});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains("could not map: Shelf, Pages\n"), qPrintable(r.out));
    QVERIFY(
        r.out.contains("  column 1: -> title\n  column 2: -> authors\n  column 3: not used\n  column 4: not used\n"));
    const QJsonObject o = shown(file, 2);
    QCOMPARE(o.value("title").toString(), QStringLiteral("Persuasion"));
    QCOMPARE(o.value("authors").toArray(), QJsonArray{"Jane Austen"});
    // The Pages column was dropped, so no page count was imported and the value shows as 0.
    QCOMPARE(o.value("pages").toInt(), 0);
}

// Each row gives a --map text, the expected exit code and a piece of text that standard error must
// contain.
void TestBthItems::importCsvMapRefusals_data()
{
    QTest::addColumn<QString>("map");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("said");
    QTest::newRow("unknown key") << "Book=titel" << 2 << "--map: no field has the key 'titel'; did you mean: title";
    // A column name that is not in the file's header fails with code 1, because the map can only
    // be checked against the file's content.
    QTest::newRow("unknown column") << "Bok=title" << 1
                                    << "shelf.csv: the first line has no column named \"Bok\" (--map); nothing was "
                                       "imported";
    QTest::newRow("no pair") << "title" << 2 << "--map needs \"Column=key\" pairs separated by commas; 'title'";
    // When every column is mapped to nothing, no column is left to import.
    QTest::newRow("nothing mapped") << "Book=,Writer=,Shelf=,Pages=" << 1
                                    << "no cell of the first line names a field of the collection";
}

void TestBthItems::importCsvMapRefusals()
{
    QFETCH(QString, map);
    QFETCH(int, code);
    QFETCH(QString, said);
    // The rows share one file. It is created only on the first row and must stay unchanged after
    // every refusal.
    const QString file = path("refused.bth");
    if (!QFile::exists(file))
        QCOMPARE(bth({"new", file, "--name", "Refused"}).code, 0);
    const QByteArray bytes = bytesOf(file);
    const Run r = bth({"import-csv", file, shelfCsv(), "--map", map});
    QCOMPARE(r.code, code);
    QVERIFY2(r.err.contains(said), qPrintable(r.err));
    // Every refused map leaves the collection exactly as it was.
    QCOMPARE(bytesOf(file), bytes);
}

QTEST_MAIN(TestBthItems)
#include "tst_bthitems.moc"
