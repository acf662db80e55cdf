// The quick-add dialog as a user meets it: typing, the list with covers,
// Auto-Add and Manual, failures; and the window's Add through it into the
// item form and the grid. A local server stands in for the sources.
#include "app/appsettings.h"
#include "app/th.h"
#include "collectionbuilder.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "data/storage.h"
#include "dialogdriver.h"
#include "editing/entrydlg.h"
#include "lookup/adddlg.h"
#include "lookup/lookupprefs.h"
#include "lookup/lookupsession.h"
#include "lookupserver.h"
#include "testenv.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "window/listwidget.h"

#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

namespace {

// Encodes a solid-colour image of the given size as JPEG bytes in memory, so the local server can
// answer cover requests with real pictures whose size and colour the tests can check afterwards.
QByteArray jpeg(QSize size, const QColor &colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPG");
    return bytes;
}

// The exact path of the Fox ISBN search; the server matches answers and counts hits by the whole
// path, so any change in the query or in the order of the requested fields makes this answer miss.
const QByteArray kSearchFox = "/search.json?q=isbn%3A9780140328721&limit=20&fields=key,title,author_name,"
                              "first_publish_year,cover_i,isbn,publisher,language,number_of_pages_median";
// The detail request for the same ISBN, which in these tests is only sent after a row is chosen
// and Add is pressed.
const QByteArray kDetailFox = "/api/books?bibkeys=ISBN:9780140328721&format=json&jscmd=data";

// Serves the whole Fox lookup: the search, a blue 60 x 90 thumbnail, the detail record and a red
// 200 x 300 cover. The different colours and sizes let a test tell which picture went where: the
// list icon should read blue, and the stored item image should be 200 x 300.
void serveFox(LookupServer &server)
{
    server.answers.insert(kSearchFox, Answer(200, readFixture(QStringLiteral("openlibrary-search.json"))));
    server.answers.insert("/b/id/6498519-M.jpg", Answer(200, jpeg(QSize(60, 90), Qt::blue), "image/jpeg"));
    server.answers.insert(kDetailFox, Answer(200, readFixture(QStringLiteral("openlibrary-detail.json"))));
    server.answers.insert("/b/id/6498519-L.jpg", Answer(200, jpeg(QSize(200, 300), Qt::red), "image/jpeg"));
}

} // namespace

// The settings object is shared by every test. Tests that switch the source set it back to
// openlibrary at the end, because the choice is kept under appDataFolder and the other tests
// expect Open Library.
class TestQuickAdd : public QObject
{
    Q_OBJECT
    TestHome *home = nullptr;
    // Holds the collection files the window tests write; it is removed with the test object.
    QTemporaryDir work;
    std::unique_ptr<CAppSettings> settings;

    // A dialog over a collection of the default structure.
    struct Fixture {
        // Declared before db because db is built with its address, and members are initialized in
        // declaration order.
        CStorage storage;
        CCollectionDB db{&storage};
        // Declared after db and storage, so it is destroyed before the collection it was given,
        // since members are destroyed in reverse order.
        std::unique_ptr<CAddDlg> dlg;
        // Collects what the dialog would show in a message box, so tests can count reports without
        // a modal box blocking the run.
        QStringList errors;
        // Counts duplicate questions; each question is answered with the current value of answer.
        int questions = 0;
        bool answer = false;
        // Each fixture gets its own temporary directory for the collection's file location.
        QTemporaryDir folder;
        // Fills the collection with the given titles, gives it a file, builds the dialog, swaps
        // its error box and duplicate question for recorders, and shortens the lookup time limit.
        // The lambdas capture this, so the fixture must stay where it was built while the dialog
        // lives.
        Fixture(CAppSettings *settings, const QStringList &titles = {QStringLiteral("Emma")})
        {
            makeBooks(&db, titles);
            // A collection has a file, and its pictures a folder beside it.
            db.location = CollectionLocation::ofFile(folder.filePath(QStringLiteral("quick.bth")), CPictureFolder::New);
            dlg = std::make_unique<CAddDlg>(settings, &db);
            dlg->showError = [this](const QString &t) { errors << t; };
            dlg->askDuplicate = [this](const QString &) {
                ++questions;
                return answer;
            };
            // A 1500 ms limit: silentServerTimesOut expects its error after at least 1400 ms, and
            // failedDetailReportsOnceAndSearchesAgain waits 1600 ms to be sure the limit passes
            // without a second report.
            dlg->session()->setTimeout(1500);
            dlg->show();
        }
        // Row texts in list order; a status such as "Searching online ..." or an error also
        // appears as a single row, so tests compare those through here too.
        QStringList rows() const
        {
            QStringList r;
            for (int i = 0; i < dlg->resultList->count(); ++i)
                r << dlg->resultList->item(i)->text();
            return r;
        }
    };

private slots:
    // Settings are loaded once, after writeQuietSettings has written them, and every test reads
    // appDataFolder from this one object.
    void initTestCase()
    {
        home = new TestHome;
        writeQuietSettings();
        settings = std::make_unique<CAppSettings>();
        settings->load();
    }
    // Releases the settings before deleting home, the reverse of the order they were created in.
    void cleanupTestCase()
    {
        settings.reset();
        delete home;
    }

    void typedIsbnListsTheBookAndAutoAddFillsTheItem()
    {
        LookupServer server;
        serveFox(server);
        QVERIFY(server.pointHosts(settings->appDataFolder));
        Fixture f(settings.get());
        QCOMPARE(f.dlg->sourceCombo->currentText(), QStringLiteral("Open Library")); // the first start
        // Types 17 characters with hyphens; the search path carries only the 13 digits, so the
        // dialog strips the hyphens before searching.
        QTest::keyClicks(f.dlg->isbnEdit, QStringLiteral("978-0-14-032872-1"));
        QTRY_COMPARE_WITH_TIMEOUT(f.rows().value(0), QStringLiteral("Fantastic Mr Fox - Roald Dahl"), 5000);
        // A single search after 17 keystrokes shows that typing does not start a search on each
        // key.
        QCOMPARE(server.paths.count(kSearchFox), 1);
        // The cover arrives after the list.
        QTRY_VERIFY_WITH_TIMEOUT(
            f.dlg->resultList->item(0)->icon().pixmap(44, 64).toImage().pixelColor(20, 30).blue() > 200, 5000);
        // No second search for the same input.
        QTest::qWait(1000);
        // After a further second of idling the count is still 1: unchanged input is not searched
        // again.
        QCOMPARE(server.paths.count(kSearchFox), 1);

        f.dlg->resultList->setCurrentRow(0);
        QTest::mouseClick(f.dlg->addButton, Qt::LeftButton);
        // While the detail is fetched, the title field is disabled so the input cannot change
        // under the pending lookup.
        QVERIFY(!f.dlg->titleEdit->isEnabled());
        // In these tests lookupResult is 1 after a lookup filled the item, 0 for a manual item,
        // and -1 when the add failed or was refused.
        QTRY_COMPARE_WITH_TIMEOUT(f.dlg->lookupResult, 1, 5000);
        QVERIFY(f.dlg->newItem);
        const ItemRec &item = *f.dlg->newItem;
        auto value = [&](const char *key) { return item.values.at(f.db.findField(QString::fromLatin1(key))); };
        // The list row said "Mr Fox" from the search, but the item takes "Mr. Fox", so detail
        // values win over search values.
        QCOMPARE(value("title").text(), QStringLiteral("Fantastic Mr. Fox"));
        QCOMPARE(value("id").text(), QStringLiteral("9780140328721"));
        QCOMPARE(value("publ").text(), QStringLiteral("Puffin"));
        QCOMPARE(value("authors").textList(), QStringList{QStringLiteral("Roald Dahl")});
        QCOMPARE(value("images").intList().size(), 1);
        // The stored picture is the 200 x 300 red cover from the detail step, not the 60 x 90
        // thumbnail shown in the list.
        QCOMPARE(f.storage.getImage(value("images").intList().first()).size(), QSize(200, 300));
        QVERIFY(f.errors.isEmpty());
    }

    void threeWordsSearchOnceSteady()
    {
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        // Set before the Fixture is built, because the dialog reads the remembered source when it
        // is constructed.
        QVERIFY(LookupPrefs::setSource(settings->appDataFolder, QStringLiteral("amazon")));
        // The typed "Dahl, Roald, fox" becomes "Dahl+Roald+fox": commas are dropped and the words
        // are joined with + for the store query.
        server.answers.insert("/s/ref=nb_sb_noss?url=search-alias=stripbooks&field-keywords=Dahl+Roald+fox",
                              Answer(200, readFixture(QStringLiteral("store-results.html")), "text/html"));
        Fixture f(settings.get());
        QCOMPARE(f.dlg->sourceCombo->currentText(), QStringLiteral("Amazon")); // remembered
        QTest::keyClicks(f.dlg->titleEdit, QStringLiteral("Dahl, Roald, fox"));
        QTRY_COMPARE_WITH_TIMEOUT(f.rows(), (QStringList{QStringLiteral("First Book"), QStringLiteral("Second Book")}),
                                  5000);
        // The search, then the one thumbnail on this server (asked for once the rows show).
        QTRY_COMPARE_WITH_TIMEOUT(server.paths.size(), 2, 5000);
        // Restores the default source for the tests that follow.
        QVERIFY(LookupPrefs::setSource(settings->appDataFolder, QStringLiteral("openlibrary")));
    }

    // Bookstore pages shaped to take the reader down: the dialog lists what
    // comes before the nesting, or says the page cannot be read; it stays
    // usable either way.
    void hostileStorePage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("shown");
        // Each row names a page file from the fuzz corpus and the single row text the list must
        // show after reading it.
        QTest::newRow("cells in SVG") << QStringLiteral("svg-cells.html") << QStringLiteral("Kept Book");
        QTest::newRow("stray end tags") << QStringLiteral("div-stray-end.html") << QStringLiteral("Kept Book");
        // The expected text carries the memory limit the reader reports; this page is expected to
        // fail as a whole rather than yield the kept book.
        QTest::newRow("formatting rebuilt")
            << QStringLiteral("formatting-rebuilt.html")
            << QStringLiteral("Amazon sent an answer that cannot be read: the page needs more than 256 MB to read");
    }
    void hostileStorePage()
    {
        QFETCH(QString, file);
        QFETCH(QString, shown);
        QFile hostile(QStringLiteral(TH_SOURCE_DIR "/fuzz/corpus/pages/") + file);
        QVERIFY(hostile.open(QIODevice::ReadOnly));
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        QVERIFY(LookupPrefs::setSource(settings->appDataFolder, QStringLiteral("amazon")));
        // A well-formed result block comes before the hostile bytes, so a reader that stops at the
        // bad nesting still has Kept Book to list.
        server.answers.insert("/s/ref=nb_sb_noss?url=search-alias=stripbooks&field-keywords=kept",
                              Answer(200,
                                     "<html><body><div><img class='productImage' src='/thumbs/k.jpg'>"
                                     "<a class='title' href='/Kept/dp/1'>x</a><h3 class='title'>Kept Book</h3></div>"
                                         + hostile.readAll(),
                                     "text/html"));
        Fixture f(settings.get());
        // Raised to 20 s, matching the wait below, so the time limit does not end the search while
        // a heavy page is still being read.
        f.dlg->session()->setTimeout(20000);
        QTest::keyClicks(f.dlg->titleEdit, QStringLiteral("kept"));
        // Waits until the searching status has been replaced by exactly one row, either the book
        // or the error.
        QTRY_VERIFY_WITH_TIMEOUT(f.rows().size() == 1 && f.rows().first() != QStringLiteral("Searching online ..."),
                                 20000);
        QCOMPARE(f.rows().first(), shown);
        QVERIFY(f.errors.isEmpty());
        // Manual stays enabled whatever the page held, so the user can still add by hand.
        QVERIFY(f.dlg->manualButton->isEnabled());
        QVERIFY(LookupPrefs::setSource(settings->appDataFolder, QStringLiteral("openlibrary")));
    }

    void manualAndAutoAddWithoutARow()
    {
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        // Runs once with Manual and once with Auto-Add; with no row chosen, both take the typed
        // fields as they are.
        for (bool viaAutoAdd : {false, true}) {
            Fixture f(settings.get());
            f.dlg->titleEdit->setText(QStringLiteral("Typed Title"));
            f.dlg->isbnEdit->setText(QStringLiteral("0-306-40615-2"));
            QTest::mouseClick(viaAutoAdd ? f.dlg->addButton : f.dlg->manualButton, Qt::LeftButton);
            // 0 marks a manual item, with no lookup made.
            QCOMPARE(f.dlg->lookupResult, 0);
            QVERIFY(f.dlg->newItem);
            QCOMPARE(f.dlg->newItem->values.at(f.db.findField(QStringLiteral("title"))).text(),
                     QStringLiteral("Typed Title"));
            // The ISBN is kept as typed, hyphens included; only lookups normalize it.
            QCOMPARE(f.dlg->newItem->values.at(f.db.findField(QStringLiteral("id"))).text(),
                     QStringLiteral("0-306-40615-2"));
        }
    }

    void failedDetailReportsOnceAndSearchesAgain()
    {
        LookupServer server;
        serveFox(server);
        // Overrides the detail answer serveFox set, so the search works but the detail request
        // gets status 500.
        server.answers.insert(kDetailFox, Answer(500, "{}"));
        QVERIFY(server.pointHosts(settings->appDataFolder));
        Fixture f(settings.get());
        f.dlg->isbnEdit->setText(QStringLiteral("9780140328721"));
        // The search fixture yields two rows.
        QTRY_COMPARE_WITH_TIMEOUT(f.dlg->resultList->count(), 2, 5000);
        f.dlg->resultList->setCurrentRow(0);
        QTest::mouseClick(f.dlg->addButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.errors.size(), 1, 5000);
        QCOMPARE(f.errors.first(), QStringLiteral("Unable to connect and get data!"));
        // After the failure the input fields and Add are enabled again, so the user can retry.
        QVERIFY(f.dlg->titleEdit->isEnabled() && f.dlg->addButton->isEnabled());
        // -1: the add did not produce an item.
        QCOMPARE(f.dlg->lookupResult, -1);
        // The same input is searched again, and the time limit reports nothing more.
        QTRY_COMPARE_WITH_TIMEOUT(server.paths.count(kSearchFox), 2, 5000);
        // Waits 1600 ms, past the 1500 ms limit, to show the failed request's timer does not
        // report a second error.
        QTest::qWait(1600);
        QCOMPARE(f.errors.size(), 1);
    }

    // A search that fails says why in the list, naming the source; one that
    // finds nothing says so. Nothing pops up, and the dialog stays usable.
    void failedSearchIsTold_data()
    {
        // server picks how the local server misbehaves; shown is the start of the single row text
        // the list must show.
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("shown");
        QTest::newRow("connection refused")
            << QStringLiteral("closed") << QStringLiteral("No connection to Open Library: Connection refused");
        QTest::newRow("status 500") << QStringLiteral(
            "500") << QStringLiteral("No connection to Open Library: the server answered with status 500");
        QTest::newRow("not JSON") << QStringLiteral(
            "garbage") << QStringLiteral("Open Library sent an answer that cannot be read: the answer is not JSON");
        QTest::newRow("JSON without books")
            << QStringLiteral("no list")
            << QStringLiteral("Open Library sent an answer that cannot be read: the answer holds no list of books");
        QTest::newRow("nothing found") << QStringLiteral("empty") << QStringLiteral("No book found");
    }
    void failedSearchIsTold()
    {
        QFETCH(QString, server);
        QFETCH(QString, shown);
        LookupServer local;
        QVERIFY(local.pointHosts(settings->appDataFolder));
        // Sets up the server's behaviour for the data row; the last branch serves a valid answer
        // with an empty docs list.
        if (server == QLatin1String("closed"))
            local.server.close(); // the port the hosts point at takes no connection
        else if (server == QLatin1String("500"))
            local.answers.insert(kSearchFox, Answer(500, "<html>Internal Server Error</html>", "text/html"));
        else if (server == QLatin1String("garbage"))
            local.answers.insert(kSearchFox, Answer(200, "\x89PNG garbage \x01\x02 not an answer", "application/json"));
        else if (server == QLatin1String("no list"))
            local.answers.insert(kSearchFox, Answer(200, R"({"numFound": 3})"));
        else
            local.answers.insert(kSearchFox, Answer(200, R"({"numFound": 0, "start": 0, "docs": []})"));
        Fixture f(settings.get());
        QTest::keyClicks(f.dlg->isbnEdit, QStringLiteral("978-0-14-032872-1"));
        QTRY_COMPARE_WITH_TIMEOUT(f.rows().size(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(f.rows().first() != QStringLiteral("Searching online ..."), 5000);
        // Matched as a prefix, and the actual row text is printed if it does not match.
        QVERIFY2(f.rows().first().startsWith(shown), qPrintable(f.rows().first()));
        // The tooltip repeats the full row text, so a long message can still be read.
        QCOMPARE(f.dlg->resultList->item(0)->toolTip(), f.rows().first());
        QVERIFY(f.errors.isEmpty());
        // With the port closed, no request reaches the server, so there is nothing to count.
        if (server != QLatin1String("closed"))
            QCOMPARE(local.paths.count(kSearchFox), 1);
        // The dialog goes on: Manual takes what was typed.
        QVERIFY(f.dlg->manualButton->isEnabled());
        // After a failed search, Add with no row chosen acts as Manual: result 0, and the ISBN is
        // kept as typed.
        QTest::mouseClick(f.dlg->addButton, Qt::LeftButton);
        QCOMPARE(f.dlg->lookupResult, 0);
        QCOMPARE(f.dlg->newItem->values.at(f.db.findField(QStringLiteral("id"))).text(),
                 QStringLiteral("978-0-14-032872-1"));
    }

    void silentServerTimesOut()
    {
        LookupServer server;
        serveFox(server);
        // An answer marked never makes the server hold the detail request open without replying,
        // so only the dialog's time limit can end it.
        Answer never;
        never.never = true;
        server.answers.insert(kDetailFox, never);
        QVERIFY(server.pointHosts(settings->appDataFolder));
        Fixture f(settings.get());
        f.dlg->isbnEdit->setText(QStringLiteral("9780140328721"));
        QTRY_COMPARE_WITH_TIMEOUT(f.dlg->resultList->count(), 2, 5000);
        f.dlg->resultList->setCurrentRow(0);
        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(f.dlg->addButton, Qt::LeftButton);
        // The list is replaced by the download status at once, inside the click, before any reply.
        QCOMPARE(f.rows(), QStringList{QStringLiteral("Downloading item info ...")});
        QTRY_COMPARE_WITH_TIMEOUT(f.errors.size(), 1, 5000);
        // A lower bound just under the 1500 ms limit, showing that the error comes from the
        // timeout and not from an early failure.
        QVERIFY(clock.elapsed() >= 1400);
        // A timed-out lookup leaves no item behind.
        QVERIFY(!f.dlg->newItem);
    }

    // An ISBN-10 whose check character is X is searched like any other:
    // as its ISBN-13 at the book services, as typed at the bookstore.
    void isbnEndingInXIsSearched_data()
    {
        // source is the remembered source to use; path is the one request expected for the typed
        // ISBN.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("path");
        // 080442957X becomes 978 + 080442957 + a new check digit: the weights 1,3 over
        // 978080442957 sum to 117, so the check is 3, giving 9780804429573.
        QTest::newRow("Open Library") << QStringLiteral("openlibrary")
                                      << QByteArray("/search.json?q=isbn%3A9780804429573&limit=20&fields=key,title,"
                                                    "author_name,first_publish_year,cover_i,isbn,publisher,language,"
                                                    "number_of_pages_median");
        // The bookstore gets the ISBN-10 with hyphens dropped and the X kept.
        QTest::newRow("bookstore") << QStringLiteral(
            "amazon") << QByteArray("/s/ref=nb_sb_noss?url=search-alias=stripbooks&field-keywords=080442957X");
    }
    void isbnEndingInXIsSearched()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, path);
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        QVERIFY(LookupPrefs::setSource(settings->appDataFolder, source));
        // The same small JSON is served for both sources; only the request count is checked.
        server.answers.insert(path, Answer(200, R"({"numFound": 0, "docs": []})"));
        Fixture f(settings.get());
        QTest::keyClicks(f.dlg->isbnEdit, QStringLiteral("0-8044-2957-X"));
        QTRY_COMPARE_WITH_TIMEOUT(server.paths.count(path), 1, 5000);
        QVERIFY(LookupPrefs::setSource(settings->appDataFolder, QStringLiteral("openlibrary")));
    }

    // A service address in hosts.cfg that is not a web address is named in
    // the list, not silently never asked.
    void hostsAddressNotHttpIsNamed()
    {
        // Writes its own hosts.cfg and truncates whatever was there, so Open Library points at an
        // ftp address.
        QFile hosts(settings->appDataFolder + QStringLiteral("/hosts.cfg"));
        QVERIFY(hosts.open(QIODevice::WriteOnly | QIODevice::Truncate));
        hosts.write("openlibrary=ftp://books.example/\n");
        hosts.close();
        Fixture f(settings.get());
        QTest::keyClicks(f.dlg->isbnEdit, QStringLiteral("978-0-14-032872-1"));
        QTRY_VERIFY_WITH_TIMEOUT(f.rows().size() == 1 && f.rows().first() != QStringLiteral("Searching online ..."),
                                 5000);
        QCOMPARE(f.rows().first(), QStringLiteral("No connection to Open Library: the address \"ftp://books.example/\" "
                                                  "in hosts.cfg is not an http or https address"));
        // The bad address is reported in the list only, not in a message box.
        QVERIFY(f.errors.isEmpty());
    }

    void barcodeAndCheckDigit()
    {
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        Fixture f(settings.get());
        f.dlg->titleEdit->setText(QStringLiteral("something"));
        // A scanned code fills the ISBN field and clears the typed title.
        f.dlg->OnCodeReady(QStringLiteral("9780306406158"));
        QCOMPARE(f.dlg->isbnEdit->text(), QStringLiteral("9780306406158"));
        QCOMPARE(f.dlg->titleEdit->text(), QString());
        // The check digits of 978030640615 sum to 93, which calls for 7; the code ending in 8 does
        // not match, and the mark shows.
        QVERIFY(f.dlg->isbnMark->isVisible());
        f.dlg->OnCodeReady(QStringLiteral("9780306406157"));
        // The code ending in 7 has the right check digit, so the mark goes away.
        QVERIFY(!f.dlg->isbnMark->isVisible());
    }

    void bookInCollectionIsMarkedAndAsked()
    {
        LookupServer server;
        serveFox(server);
        QVERIFY(server.pointHosts(settings->appDataFolder));
        Fixture f(settings.get());
        // The existing book holds the ISBN-10 form; 014032872 with 978 in front and a new check
        // digit gives 9780140328721, so the match works across both forms.
        f.db.items.first()->values[f.db.findField(QStringLiteral("id"))].setText(QStringLiteral("0-14-032872-6"));
        f.dlg->isbnEdit->setText(QStringLiteral("9780140328721"));
        QTRY_COMPARE_WITH_TIMEOUT(f.dlg->resultList->count(), 2, 5000);
        QCOMPARE(f.rows().first(), QStringLiteral("Fantastic Mr Fox - Roald Dahl (in collection)"));
        f.dlg->resultList->setCurrentRow(0);
        f.answer = false;
        QTest::mouseClick(f.dlg->addButton, Qt::LeftButton);
        // Add on a book already in the collection asks once; answering no ends the add with -1 and
        // Add enabled again.
        QCOMPARE(f.questions, 1);
        QCOMPARE(f.dlg->lookupResult, -1);
        QVERIFY(f.dlg->addButton->isEnabled());
        // Refusing sends no detail request.
        QVERIFY(!server.paths.contains(kDetailFox));
        f.answer = true;
        // The second press, answered yes, goes on to a full lookup.
        QTest::mouseClick(f.dlg->addButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(f.dlg->lookupResult, 1, 5000);
    }

    // The whole way as a new user goes: Add, an ISBN, Auto-Add, Ok in the
    // form, the book in the grid with its cover; one undo step takes it away.
    void windowAddsTheLookedUpBook()
    {
        LookupServer server;
        serveFox(server);
        QVERIFY(server.pointHosts(settings->appDataFolder));
        const QString file = work.filePath(QStringLiteral("Quick.bth"));
        // The window tests open a real collection file in the shared work folder.
        QVERIFY(writeBooks(file, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        bool listed = false;
        // Handlers are registered before the Add click below; the checks after that click rely on
        // both dialogs having been handled by the time it returns.
        whenShown<CAddDlg>([&](CAddDlg *a) {
            a->session()->setTimeout(3000);
            // The dialog's 922 x 432, with the shadow's margin where the desktop composites.
            const int margin = qobject_cast<CDialogFrame *>(a->window())->shadowMargin();
            QCOMPARE(a->window()->size(), QSize(922 + margin, 432 + margin));
            QTest::keyClicks(a->isbnEdit, QStringLiteral("9780140328721"));
            QTRY_COMPARE_WITH_TIMEOUT(a->resultList->count(), 2, 5000);
            listed = true;
            a->resultList->setCurrentRow(0);
            QTest::mouseClick(a->addButton, Qt::LeftButton);
        });
        QString formTitle;
        whenShown<CEntryDlg>(
            [&](CEntryDlg *d) {
                formTitle = d->searchEdit->text();
                QTest::mouseClick(d->okButton, Qt::LeftButton);
            },
            500);
        QTest::mouseClick(c->ui()->addButton, Qt::LeftButton);
        QVERIFY(listed);
        // The form opens already carrying the looked-up title.
        QVERIFY(formTitle.startsWith(QStringLiteral("Fantastic Mr. Fox")));
        const CCollectionDB *db = c->collection();
        QCOMPARE(db->items.size(), 2);
        const ItemRec &fox = *db->items.last();
        QCOMPARE(fox.values.at(db->findField(QStringLiteral("publ"))).text(), QStringLiteral("Puffin"));
        // Date and page count come only from the detail record, so they show that the detail step
        // reached the saved item.
        QCOMPARE(fox.values.at(db->findField(QStringLiteral("date"))).text(), QStringLiteral("1988"));
        QCOMPARE(fox.values.at(db->findField(QStringLiteral("pages"))).toInt(), 96);
        const QList<qint32> images = fox.values.at(db->findField(QStringLiteral("images"))).intList();
        QCOMPARE(images.size(), 1);
        // The stored picture is the 200 x 300 cover, read back through the window's own storage.
        QCOMPARE(c->storage()->getImage(images.first()).size(), QSize(200, 300));
        QVERIFY(!fox.values.at(1).icon().icon.isNull()); // the grid's thumbnail
        CGridModel *m = c->views()->grid->gridModel();
        QStringList titles;
        // Collects column 0 of each grid row to find the new title in the view.
        for (int r = 0; r < m->rowCount(); ++r)
            titles << m->cellTextAt(r, 0);
        QVERIFY(titles.contains(QStringLiteral("Fantastic Mr. Fox")));
        // One undo removes the whole add, leaving the one original book.
        c->document()->undoStack()->undo();
        QCOMPARE(db->items.size(), 1);
    }

    void leavingAddsNothing()
    {
        const QString file = work.filePath(QStringLiteral("Leave.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        // Exit closes the dialog without choosing anything.
        whenShown<CAddDlg>([](CAddDlg *a) { QTest::mouseClick(a->exitButton, Qt::LeftButton); });
        // Calls the add handler directly instead of clicking the button; the dialog handler above
        // still runs.
        c->OnAddItem();
        QCOMPARE(c->collection()->items.size(), 1);
        // An empty undo stack shows that leaving recorded no change at all.
        QCOMPARE(c->document()->undoStack()->count(), 0);
    }
};

// Creates the application object and runs each private slot in turn; each _data slot supplies the
// rows for the test of the same name.
QTEST_MAIN(TestQuickAdd)
#include "tst_quickadd.moc"
