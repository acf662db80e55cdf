/*
 * Runs the bth tool as a child process while a LookupServer in this process answers fixed request
 * paths with canned bodies. pointHosts makes the tool send its requests to that server. Each case
 * registers its answers, runs "lookup" or "add", and checks the exit code and output; cases of
 * "add" also load the saved collection through CollectionFile into a CCollectionDB to check the
 * stored values. The server records every requested path in "paths", so a case can check which
 * requests were and were not made. The child is awaited through a QSignalSpy, so this process's
 * event loop keeps serving the tool's requests while it runs.
 */
#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"
#include "data/thumbnails.h"
#include "collectionbuilder.h"
#include "lookupserver.h"
#include "testenv.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

// "bth lookup" and "bth add" as a user runs them, against a local server
// that the tool finds through hosts.cfg in its application-data folder.
namespace {
// Computes the ISBN-13 check digit from the first 12 digits, weighting them 1 and 3 in turn. For
// "978014032872" the weighted sum is 99, so the digit is (10 − 9) % 10 = 1, which gives
// 9780140328721.
int isbn13Check(const QString &first12)
{
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += first12.at(i).digitValue() * (i % 2 ? 3 : 1);
    // The outer % 10 turns a sum ending in 0 into a check digit of 0 instead of 10.
    return (10 - sum % 10) % 10;
}
} // namespace

class TestBthLookup : public QObject
{
    Q_OBJECT
    TestHome home;
    QTemporaryDir dir;

    // Holds the raw bytes of both output streams, so they can be parsed as JSON or printed
    // directly as the failure message.
    struct Run {
        int code;
        QByteArray out;
        QByteArray err;
    };
    // Runs the tool while this process's event loop serves the requests.
    Run bth(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(TH_BIN_DIR "/bth"), args);
        // Closing the child's standard input means it reads end-of-file instead of waiting for
        // input.
        p.closeWriteChannel();
        QSignalSpy finished(&p, &QProcess::finished);
        // QSignalSpy::wait runs this event loop for up to 60 seconds, so the server can answer
        // while the child runs.
        if (!finished.wait(60000)) {
            // On timeout the child is killed and reaped, and -1 is returned as a code that no case
            // expects.
            p.kill();
            p.waitForFinished();
            return {-1, {}, {}};
        }
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }
    // Encodes a one-colour JPEG of the given size. Cases later check the stored image's size to
    // tell which cover was saved.
    static QByteArray jpeg(QSize size)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer b(&bytes);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "JPG");
        return bytes;
    }
    // Registers answers for exact request paths. The search and details for 9780140328721 come
    // from fixtures, with a cover for them. A search for 9780306406157 finds no books, and a
    // search for 9780131103627 gets status 500. A path matches only if it is the same byte for
    // byte.
    void serveOpenLibrary(LookupServer &server)
    {
        server.answers.insert("/search.json?q=isbn%3A9780140328721&limit=20&fields=key,title,author_name,"
                              "first_publish_year,cover_i,isbn,publisher,language,number_of_pages_median",
                              Answer(200, readFixture(QStringLiteral("openlibrary-search.json"))));
        server.answers.insert("/api/books?bibkeys=ISBN:9780140328721&format=json&jscmd=data",
                              Answer(200, readFixture(QStringLiteral("openlibrary-detail.json"))));
        server.answers.insert("/b/id/6498519-L.jpg", Answer(200, jpeg(QSize(180, 270)), "image/jpeg"));
        server.answers.insert("/search.json?q=isbn%3A9780306406157&limit=20&fields=key,title,author_name,"
                              "first_publish_year,cover_i,isbn,publisher,language,number_of_pages_median",
                              Answer(200, R"({"numFound": 0, "docs": []})"));
        server.answers.insert("/search.json?q=isbn%3A9780131103627&limit=20&fields=key,title,author_name,"
                              "first_publish_year,cover_i,isbn,publisher,language,number_of_pages_median",
                              Answer(500, "{}"));
    }

private slots:
    // Qt builds its application-data locations from these two names, so they are set before any
    // case runs.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    }

    void lookupPrintsBooks()
    {
        LookupServer server;
        serveOpenLibrary(server);
        // The tool only reaches the local server once this has written its hosts setting.
        QVERIFY(server.pointHosts(home.appData()));
        // An ISBN-10 is asked for as its ISBN-13.
        const Run r = bth({QStringLiteral("lookup"), QStringLiteral("0-14-032872-6")});
        QVERIFY2(r.code == 0, r.err.constData());
        const QJsonArray books = QJsonDocument::fromJson(r.out).array();
        // The search fixture gives two books, and each one is printed as a JSON object.
        QCOMPARE(books.size(), 2);
        const QJsonObject first = books.first().toObject();
        QCOMPARE(first.value(QStringLiteral("title")).toString(), QStringLiteral("Fantastic Mr. Fox"));
        QCOMPARE(first.value(QStringLiteral("authors")).toArray().first().toString(), QStringLiteral("Roald Dahl"));
        QCOMPARE(first.value(QStringLiteral("year")).toInt(), 1988);
        QCOMPARE(first.value(QStringLiteral("pages")).toInt(), 96);
        QCOMPARE(first.value(QStringLiteral("isbn")).toString(), QStringLiteral("9780140328721"));
        QVERIFY(first.value(QStringLiteral("cover")).toString().endsWith(QStringLiteral("/b/id/6498519-L.jpg")));
        // Details only: no picture is fetched for a listing.
        QVERIFY(!server.paths.contains("/b/id/6498519-L.jpg"));

        const Run none = bth({QStringLiteral("lookup"), QStringLiteral("--source"), QStringLiteral("openlibrary"),
                              QStringLiteral("9780306406157")});
        // When no book is found, the tool still prints an empty JSON array but exits with 1.
        QCOMPARE(none.code, 1);
        QCOMPARE(QJsonDocument::fromJson(none.out).array().size(), 0);

        const Run bad = bth(
            {QStringLiteral("lookup"), QStringLiteral("--source"), QStringLiteral("nowhere"), QStringLiteral("x")});
        // An unknown --source is a usage error.
        QCOMPARE(bad.code, 2);
    }

    // Hostile bookstore pages: what comes before the nesting is read and
    // listed; a page the reader refuses fails the lookup with the reason.
    // The tool never dies of a page.
    void hostileStorePages_data()
    {
        // Each row names a corpus page, the expected exit code and, when the lookup fails, the
        // exact message standard error must contain.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("told");
        QTest::newRow("cells in SVG") << QStringLiteral("svg-cells.html") << 0 << QByteArray();
        QTest::newRow("div closed by a slash") << QStringLiteral("div-slash.html") << 0 << QByteArray();
        QTest::newRow("stray end tags") << QStringLiteral("div-stray-end.html") << 0 << QByteArray();
        QTest::newRow("formatting rebuilt")
            << QStringLiteral("formatting-rebuilt.html") << 1
            << QByteArray("bth: the lookup failed: the page needs more than 256 MB to read\n");
    }
    void hostileStorePages()
    {
        QFETCH(QString, file);
        QFETCH(int, code);
        QFETCH(QByteArray, told);
        // The hostile fixture is taken from the source tree's fuzz corpus.
        QFile hostile(QStringLiteral(TH_SOURCE_DIR "/fuzz/corpus/pages/") + file);
        QVERIFY(hostile.open(QIODevice::ReadOnly));
        // A well-formed result for "Kept Book" comes before the hostile markup, so a lookup that
        // succeeds must still list that one book.
        const QByteArray page = "<html><body><div class='result'><img class='productImage' src='/thumbs/k.jpg'>"
                                "<a class='title' href='/Kept/dp/1'>x</a><h3 class='title'>Kept Book</h3></div>"
                                + hostile.readAll();
        LookupServer server;
        // This is the search path the tool requests for the term "kept" from this source.
        server.answers.insert("/s/ref=nb_sb_noss?url=search-alias=stripbooks&field-keywords=kept",
                              Answer(200, page, "text/html"));
        QVERIFY(server.pointHosts(home.appData()));
        const Run r = bth(
            {QStringLiteral("lookup"), QStringLiteral("--source"), QStringLiteral("amazon"), QStringLiteral("kept")});
        QVERIFY2(r.code == code, r.err.constData());
        if (code == 0) {
            const QJsonArray books = QJsonDocument::fromJson(r.out).array();
            QCOMPARE(books.size(), 1);
            QCOMPARE(books.first().toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Kept Book"));
        } else {
            QVERIFY2(r.err.contains(told), r.err.constData());
        }
    }

    void addLooksUpEachIsbn()
    {
        LookupServer server;
        serveOpenLibrary(server);
        QVERIFY(server.pointHosts(home.appData()));
        const QString file = dir.path() + QStringLiteral("/Shelf.bth");
        // writeBooks creates the collection with a single item, so the first added book becomes
        // the second item.
        QVERIFY(writeBooks(file, {QStringLiteral("Already here")}));

        // Four ISBNs, one per --isbn, including the "--isbn=" form: a hyphenated ISBN-13 that is
        // found, one that is not found, one whose server answers 500, and one too short to be an
        // ISBN.
        const Run r = bth({QStringLiteral("add"), file, QStringLiteral("--isbn"), QStringLiteral("978-0-14-032872-1"),
                           QStringLiteral("--isbn"), QStringLiteral("9780306406157"), QStringLiteral("--isbn"),
                           QStringLiteral("9780131103627"), QStringLiteral("--isbn=12345")});
        // Any ISBN that fails makes the exit code 1, yet the book that was found is still added
        // and saved.
        QCOMPARE(r.code, 1); // one failed
        QVERIFY2(r.out.contains("978-0-14-032872-1: added \"Fantastic Mr. Fox\"\n"), r.out.constData());
        QVERIFY(r.out.contains("9780306406157: not found\n"));
        QVERIFY(r.out.contains("9780131103627: failed: the server answered with status 500\n"));
        QVERIFY(r.out.contains("12345: not an ISBN\n"));
        QVERIFY(r.out.contains("1 of 4 added\n"));

        CStorage storage;
        CCollectionDB db(&storage);
        QCOMPARE(CollectionFile::load(db, file), int(CollectionFile::Ok));
        QCOMPARE(db.items.size(), 2);
        const ItemRec &item = *db.items.last();
        // findField gives the field's index into the item's values, for a key such as "title".
        auto value = [&](const char *key) { return item.values.at(db.findField(QString::fromLatin1(key))); };
        QCOMPARE(value("title").text(), QStringLiteral("Fantastic Mr. Fox"));
        QCOMPARE(value("id").text(), QStringLiteral("9780140328721"));
        QCOMPARE(value("publ").text(), QStringLiteral("Puffin"));
        QCOMPARE(value("date").text(), QStringLiteral("1988"));
        QCOMPARE(value("pages").toInt(), 96);
        // The stored link points at the local server the tool was directed to.
        QVERIFY(value("links").text().startsWith(QStringLiteral("Open Library: http://127.0.0.1:")));
        QCOMPARE(value("authors").textList(), QStringList{QStringLiteral("Roald Dahl")});
        QCOMPARE(value("images").intList().size(), 1);
        // The stored cover keeps the 180×270 size of the served JPEG.
        QCOMPARE(storage.getImage(value("images").intList().first()).size(), QSize(180, 270));
        // The grid shows its thumbnail, made from the cover.
        QVERIFY(value("thumb").holdsIcon());
        const IconValue thumb = value("thumb").icon();
        // The thumbnail refers to the same image number as the stored cover.
        QCOMPARE(thumb.imageNo, value("images").intList().first());
        QVERIFY(thumb.cacheKey != 0);
        // (A read decodes no thumbnail: it is made or read when it is painted.)
        QCOMPARE(storage.thumbnails()->thumbnailNow(thumb).size(), QSize(53, 80));

        // The same ISBN again is skipped, written as its ISBN-10.
        const Run again = bth({QStringLiteral("add"), file, QStringLiteral("--isbn"), QStringLiteral("0140328726")});
        QCOMPARE(again.code, 0);
        QVERIFY2(again.out.contains("0140328726: skipped, already in the collection"), again.out.constData());
        // A database without storage is enough for counting items.
        CCollectionDB reread(nullptr);
        QCOMPARE(CollectionFile::load(reread, file), int(CollectionFile::Ok));
        QCOMPARE(reread.items.size(), 2);

        // --allow-duplicates adds the same book again, as a third item.
        const Run twice = bth({QStringLiteral("add"), file, QStringLiteral("--allow-duplicates"),
                               QStringLiteral("--isbn=9780140328721")});
        QCOMPARE(twice.code, 0);
        CCollectionDB third(nullptr);
        QCOMPARE(CollectionFile::load(third, file), int(CollectionFile::Ok));
        QCOMPARE(third.items.size(), 3);
    }

    // --isbn takes one value, as every option does: the collection may come
    // after it.
    void addTakesOneIsbnPerOption()
    {
        LookupServer server;
        serveOpenLibrary(server);
        QVERIFY(server.pointHosts(home.appData()));
        const QString file = dir.path() + QStringLiteral("/After.bth");
        QVERIFY(writeBooks(file, {QStringLiteral("Already here")}));
        // The option comes before the file, showing that --isbn consumes only its own value.
        const Run r = bth({QStringLiteral("add"), QStringLiteral("--isbn"), QStringLiteral("9780140328721"), file});
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY2(r.out.contains("9780140328721: added \"Fantastic Mr. Fox\"\n"), r.out.constData());
        CCollectionDB db(nullptr);
        QCOMPARE(CollectionFile::load(db, file), int(CollectionFile::Ok));
        QCOMPARE(db.items.size(), 2);

        // A second value is a second file, not a second ISBN.
        const Run two = bth({QStringLiteral("add"), file, QStringLiteral("--isbn"), QStringLiteral("9780140328721"),
                             QStringLiteral("9780306406157")});
        QCOMPARE(two.code, 2);
        QVERIFY2(two.err.contains("add needs exactly one FILE"), two.err.constData());
    }

    // The details of many books come a few at a time, and the whole lookup
    // ends within --timeout however many hosts stay silent.
    void lookupFetchesDetailsAtOnceWithinItsTime()
    {
        LookupServer server;
        QByteArray docs;
        // Builds nine search results titled "Silent 1" to "Silent 9", each with an ISBN whose
        // check digit comes from isbn13Check.
        for (int i = 1; i <= 9; ++i) {
            QString isbn = QStringLiteral("978000000000%1").arg(i);
            isbn = isbn.left(12) + QString::number(isbn13Check(isbn));
            docs += (i > 1 ? "," : "")
                    + QStringLiteral(R"({"key": "/works/OL%1W", "title": "Silent %1", "isbn": ["%2"]})")
                          .arg(i)
                          .arg(isbn)
                          .toUtf8();
        }
        server.answers.insert("/search.json?q=isbn%3A9780140328721&limit=20&fields=key,title,author_name,"
                              "first_publish_year,cover_i,isbn,publisher,language,number_of_pages_median",
                              Answer(200, "{\"numFound\": 9, \"docs\": [" + docs + "]}"));
        // Any path not registered, including every details request, gets an answer whose body
        // never arrives. The lookup can then only end through --timeout.
        server.fallback = Answer(200, {}, "application/json", true); // the details never come
        QVERIFY(server.pointHosts(home.appData()));
        const Run r = bth({QStringLiteral("lookup"), QStringLiteral("--timeout"), QStringLiteral("3"),
                           QStringLiteral("9780140328721")});
        QVERIFY2(r.code == 0, r.err.constData());
        const QJsonArray books = QJsonDocument::fromJson(r.out).array();
        QCOMPARE(books.size(), 9);
        QCOMPARE(books.at(8).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Silent 9"));
        // Each of the nine books reports that its details were not read within the 3 seconds.
        QCOMPARE(r.err.count("details not read: no answer within 3 seconds"), 9);
        int details = 0;
        for (const QByteArray &path : std::as_const(server.paths))
            details += path.startsWith("/api/books") ? 1 : 0;
        // At least one batch of four details requests must have gone out, and fewer than nine
        // shows the details were not all requested at once.
        QVERIFY2(details >= 4 && details <= 8, QByteArray::number(details).constData()); // four at a time

        const Run bad = bth({QStringLiteral("lookup"), QStringLiteral("--timeout"), QStringLiteral("0"),
                             QStringLiteral("9780140328721")});
        // A timeout of 0 is refused as a usage error.
        QCOMPARE(bad.code, 2);
        QVERIFY(bad.err.contains("--timeout needs a number of seconds"));
    }

    // A cover that does not come costs the book nothing but its cover.
    void addKeepsABookWithoutItsCover()
    {
        LookupServer server;
        serveOpenLibrary(server);
        // The cover's answer never arrives, so only the timeout ends the wait for it.
        server.answers.insert("/b/id/6498519-L.jpg", Answer(200, {}, "image/jpeg", true));
        QVERIFY(server.pointHosts(home.appData()));
        const QString file = dir.path() + QStringLiteral("/NoCover.bth");
        QVERIFY(writeBooks(file, {QStringLiteral("Already here")}));
        // --timeout 4 bounds the wait for the cover, and the book is then saved without it.
        const Run r = bth({QStringLiteral("add"), file, QStringLiteral("--timeout"), QStringLiteral("4"),
                           QStringLiteral("--isbn"), QStringLiteral("9780140328721")});
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY2(r.out.contains("9780140328721: added \"Fantastic Mr. Fox\" (without its cover: "), r.out.constData());
        CCollectionDB db(nullptr);
        QCOMPARE(CollectionFile::load(db, file), int(CollectionFile::Ok));
        QCOMPARE(db.items.size(), 2);
        const ItemRec &item = *db.items.last();
        QCOMPARE(item.values.at(db.findField(QStringLiteral("title"))).text(), QStringLiteral("Fantastic Mr. Fox"));
        // The book is stored with an empty list of images.
        QVERIFY(item.values.at(db.findField(QStringLiteral("images"))).intList().isEmpty());
    }

    // A work lists the ISBNs of all its editions: the edition asked for is
    // the one stored, with its own details, not the first edition listed.
    void addStoresTheEditionAskedFor_data()
    {
        // The same edition is asked for by its ISBN-13 and by its ISBN-10.
        QTest::addColumn<QString>("asked");
        QTest::newRow("ISBN-13") << QStringLiteral("9780141439518");
        QTest::newRow("ISBN-10") << QStringLiteral("0-14-143951-3");
    }
    void addStoresTheEditionAskedFor()
    {
        QFETCH(QString, asked);
        LookupServer server;
        const QByteArray fields = "&limit=20&fields=key,title,author_name,first_publish_year,cover_i,isbn,publisher,"
                                  "language,number_of_pages_median";
        // The work lists several ISBNs, and the one asked for is only the third. Its work-level
        // data has publisher Vintage, 480 pages and cover 111.
        server.answers.insert("/search.json?q=isbn%3A9780141439518" + fields,
                              Answer(200, R"({"numFound": 1, "docs": [{"key": "/works/OL66554W",
                                  "title": "Pride and Prejudice", "author_name": ["Jane Austen"], "cover_i": 111,
                                  "isbn": ["9780307386861", "0141439513", "9780141439518", "9781503290563"],
                                  "publisher": ["Vintage"], "language": ["ger"], "number_of_pages_median": 480}]})"));
        // The details for the edition asked for give different values: Penguin Classics, 435 pages
        // and cover 222. These are the values the stored item must carry.
        server.answers.insert("/api/books?bibkeys=ISBN:9780141439518&format=json&jscmd=data",
                              Answer(200, R"({"ISBN:9780141439518": {"title": "Pride and Prejudice",
                                  "identifiers": {"isbn_13": ["9780141439518"]}, "number_of_pages": 435,
                                  "publishers": [{"name": "Penguin Classics"}], "publish_date": "2003",
                                  "cover": {"large": "/b/id/222-L.jpg"}}})"));
        // The details for the first ISBN listed; the request must never be made.
        server.answers.insert("/api/books?bibkeys=ISBN:9780307386861&format=json&jscmd=data",
                              Answer(200, R"({"ISBN:9780307386861": {"title": "Pride and Prejudice",
                                  "number_of_pages": 400, "publishers": [{"name": "Vintage"}]}})"));
        // The two covers have different sizes, so the stored image's size shows which one was
        // fetched: 50×80 for the edition, 30×30 for the work.
        server.answers.insert("/b/id/222-L.jpg", Answer(200, jpeg(QSize(50, 80)), "image/jpeg"));
        server.answers.insert("/b/id/111-L.jpg", Answer(200, jpeg(QSize(30, 30)), "image/jpeg"));
        QVERIFY(server.pointHosts(home.appData()));
        const QString file = dir.path() + QStringLiteral("/Editions.bth");
        // All rows use the same file name, so the file is removed first and each row starts again
        // from one item.
        QFile::remove(file);
        QVERIFY(writeBooks(file, {QStringLiteral("Already here")}));

        const Run r = bth({QStringLiteral("add"), file, QStringLiteral("--isbn"), asked});
        QVERIFY2(r.code == 0, r.out + r.err);
        QVERIFY(server.paths.contains("/api/books?bibkeys=ISBN:9780141439518&format=json&jscmd=data"));
        QVERIFY(!server.paths.contains("/api/books?bibkeys=ISBN:9780307386861&format=json&jscmd=data"));
        CStorage storage;
        CCollectionDB db(&storage);
        QCOMPARE(CollectionFile::load(db, file), int(CollectionFile::Ok));
        QCOMPARE(db.items.size(), 2);
        const ItemRec &item = *db.items.last();
        auto value = [&](const char *key) { return item.values.at(db.findField(QString::fromLatin1(key))); };
        QCOMPARE(value("id").text(), QStringLiteral("9780141439518"));
        QCOMPARE(value("publ").text(), QStringLiteral("Penguin Classics"));
        QCOMPARE(value("pages").toInt(), 435);
        // The search's language code "ger" is stored as the language name.
        QCOMPARE(value("lang").text(), QStringLiteral("German")); // not the code "ger"
        QCOMPARE(value("images").intList().size(), 1);
        QCOMPARE(storage.getImage(value("images").intList().first()).size(), QSize(50, 80));
    }

    void addRefusesWithoutIsbn()
    {
        // Without --isbn and without item values, add refuses with code 2.
        const Run r = bth({QStringLiteral("add"), dir.path() + QStringLiteral("/x.bth")});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("add needs --isbn"));
    }
};

QTEST_MAIN(TestBthLookup)
#include "tst_bthlookup.moc"
