// The item form's "Web search" page: searches of the auction site and the
// bookstore reduced to their pictures, the lookup source's covers, and
// picking a picture into the main picture list; a local server stands in.
#include "app/appsettings.h"
#include "collectionbuilder.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "editing/entrydlg.h"
#include "editing/imagemanager.h"
#include "lookup/lookupprefs.h"
#include "lookup/websearchpanel.h"
#include "lookupserver.h"
#include "testenv.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QtTest>

namespace {

QByteArray jpeg(const QColor &colour)
{
    // One-colour 50x70 JPEG encoded in memory; picking it later must store a picture of this size.
    QImage image(QSize(50, 70), QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPG");
    return bytes;
}

QString pageHtml(QWebEnginePage *page)
{
    // toHtml answers through a callback, so the loop spins the event loop in 10 ms steps for up to
    // 5 s. On timeout it returns an empty string, which the QTRY checks simply retry.
    QString html;
    bool done = false;
    page->toHtml([&](const QString &h) {
        html = h;
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 5000)
        QTest::qWait(10);
    return html;
}

} // namespace

class TestWebSearch : public QObject
{
    Q_OBJECT
    TestHome *home = nullptr;
    QTemporaryDir work;
    // One settings object shared by all slots; it is created after the application names are set
    // and destroyed before the home.
    std::unique_ptr<CAppSettings> settings;

    struct Fixture {
        // storage is declared before db because db takes its address during construction, and
        // members are built in declaration order.
        CStorage storage;
        CCollectionDB db{&storage};
        QWidget window;
        CImageManager *images;
        CWebSearchPanel *panel;
        QStringList errors;
        Fixture(CAppSettings *settings, const QString &folder, int maximum = 4)
        {
            // One book in the collection, stored as Web.bth in the work folder; the image folder
            // is created so picked pictures can be saved.
            makeBooks(&db, 1);
            db.location = CollectionLocation::ofFile(folder + QStringLiteral("/Web.bth"), CPictureFolder::New);
            QDir().mkpath(storage.imageFolder());
            window.resize(670, 530);
            panel = new CWebSearchPanel(settings, &window);
            panel->setGeometry(8, 8, 654, 386);
            // A short time limit makes a server that never answers fail the search after about 1.5
            // s.
            panel->timeoutMs = 1500;
            // maximum caps the picture list, 4 by default. Errors are collected in a list instead
            // of being shown, and the panel reaches the manager through the images callback.
            images = new CImageManager(maximum, &storage, settings, &window);
            images->setGeometry(8, 400, 640, 128);
            images->showError = [this](const QString &t) { errors << t; };
            panel->images = [this]() { return images; };
            // Shown so the web view lays out its page and the mouse events in
            // pickingAddsToTheMainList land on it.
            window.show();
        }
    };

private slots:
    void initTestCase()
    {
        home = new TestHome;
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        settings = std::make_unique<CAppSettings>();
    }
    void cleanupTestCase()
    {
        settings.reset();
        delete home;
    }

    void auctionSearchShowsThePictures()
    {
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        Fixture f(settings.get(), work.path());
        // The double space collapses to one "+" in the search path.
        f.panel->searchEdit->setText(QStringLiteral("dune  herbert"));
        // The address holds random numbers: every path gets the page.
        server.fallback = Answer(200,
                                 "<html><body><img src='/thumbs/a.jpg'><img src='/x.jpg'>"
                                 "<div><img src='thumbs/b.jpg'></div></body></html>",
                                 "text/html");
        QSignalSpy ended(f.panel, &CWebSearchPanel::searchEnded);
        f.panel->ebayButton->click();
        // The button stays disabled while the search runs and is enabled again once searchEnded
        // fires.
        QVERIFY(!f.panel->ebayButton->isEnabled());
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.first().first().toBool(), true);
        QVERIFY(f.panel->ebayButton->isEnabled());
        // 0 marks the auction site; the bookstore search sets 1.
        QCOMPARE(f.panel->searchSite, 0);
        const QRegularExpression path(QStringLiteral(
            "^/sch/i\\.html\\?_nkw=dune\\+herbert&_sacat=See-All-Categories&_trksid=p[0-9]{1,4}\\.c0\\.m[0-9]{1,3}\\.l[0-9]{1,4}$"));
        QVERIFY2(path.match(QString::fromLatin1(server.paths.first())).hasMatch(), server.paths.first().constData());
        // The root-relative picture is resolved against the server, and thumbs/b.jpg against
        // /sch/i.html, which gives /sch/thumbs/b.jpg. /x.jpg is left out, so not every img of the
        // page is taken.
        QCOMPARE(f.panel->foundImages(), (QStringList{QString::fromLatin1(server.base() + "/thumbs/a.jpg"),
                                                      QString::fromLatin1(server.base() + "/sch/thumbs/b.jpg")}));
        // The panel rewrites its page to show just the found pictures, two img tags here.
        QTRY_VERIFY_WITH_TIMEOUT(pageHtml(f.panel->webView()->page()).count(QStringLiteral("<img")) == 2, 5000);

        // A failed search says so, and the buttons are back.
        server.fallback = Answer(500, "oops", "text/plain");
        f.panel->ebayButton->click();
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.last().first().toBool(), false);
        QVERIFY(f.panel->ebayButton->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(
            pageHtml(f.panel->webView()->page()).contains(QStringLiteral("Unable to complete request!")), 5000);
    }

    // Auction pages shaped to take the reader down: the pictures before the
    // nesting are found; a page the reader refuses ends the search as failed.
    void hostileAuctionPage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("found");
        QTest::newRow("cells in SVG") << QStringLiteral("svg-cells.html") << true;
        QTest::newRow("div closed by a slash") << QStringLiteral("div-slash.html") << true;
        QTest::newRow("formatting rebuilt") << QStringLiteral("formatting-rebuilt.html") << false;
    }
    void hostileAuctionPage()
    {
        QFETCH(QString, file);
        QFETCH(bool, found);
        // Each page of the corpus is appended after a picture, so that picture is found whenever
        // the reader accepts the page.
        QFile hostile(QStringLiteral(TH_SOURCE_DIR "/fuzz/corpus/pages/") + file);
        QVERIFY(hostile.open(QIODevice::ReadOnly));
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        Fixture f(settings.get(), work.path());
        // Raised so a slow parse of the page is judged on its own result and not cut off by the
        // time limit.
        f.panel->timeoutMs = 20000;
        f.panel->searchEdit->setText(QStringLiteral("dune"));
        server.fallback = Answer(200, "<html><body><img src='/thumbs/a.jpg'>" + hostile.readAll(), "text/html");
        QSignalSpy ended(f.panel, &CWebSearchPanel::searchEnded);
        f.panel->ebayButton->click();
        QVERIFY(ended.wait(20000));
        QCOMPARE(ended.first().first().toBool(), found);
        QVERIFY(f.panel->ebayButton->isEnabled());
        QCOMPARE(f.panel->foundImages(),
                 found ? QStringList{QString::fromLatin1(server.base() + "/thumbs/a.jpg")} : QStringList());
    }

    void bookstoreSearchAndFailures()
    {
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        const QByteArray base = server.base();
        // Of the four img tags only /p/1.jpg and the absolute /p/3.jpg are expected. The class
        // test ignores case, a tag with another class is skipped, and a src that is not a web
        // address is dropped.
        server.answers.insert(
            "/s/ref=nb_sb_noss?url=search-alias=stripbooks&field-keywords=+dune+messiah",
            Answer(200,
                   "<html><body><img class='productImage' src='/p/1.jpg'>"
                   "<img class='other' src='/p/2.jpg'><img class='ProductImage' src='"
                       + base + "/p/3.jpg'><img class='productImage' src='javascript:alert(1)'></body></html>",
                   "text/html"));
        server.answers.insert("/p/1.jpg", Answer(200, jpeg(Qt::red), "image/jpeg"));
        Fixture f(settings.get(), work.path());
        // The leading space is kept as the leading "+" in field-keywords.
        f.panel->searchEdit->setText(QStringLiteral(" dune messiah"));
        QSignalSpy ended(f.panel, &CWebSearchPanel::searchEnded);
        f.panel->amazonButton->click();
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.first().first().toBool(), true);
        QCOMPARE(f.panel->searchSite, 1);
        QCOMPARE(f.panel->foundImages(),
                 (QStringList{QString::fromLatin1(base + "/p/1.jpg"), QString::fromLatin1(base + "/p/3.jpg")}));
        QTRY_VERIFY_WITH_TIMEOUT(pageHtml(f.panel->webView()->page()).count(QStringLiteral("<img")) == 2, 5000);

        // A server that never answers: the page says so after the time limit.
        Answer never;
        never.never = true;
        server.answers.insert("/s/ref=nb_sb_noss?url=search-alias=stripbooks&field-keywords=slow", never);
        f.panel->searchEdit->setText(QStringLiteral("slow"));
        QElapsedTimer clock;
        clock.start();
        f.panel->amazonButton->click();
        // The "Processing request" text for the phrase must appear within a second, while the
        // search still runs.
        QTRY_VERIFY_WITH_TIMEOUT(
            pageHtml(f.panel->webView()->page()).contains(QStringLiteral("Processing request: \"slow\"")), 1000);
        QVERIFY(!f.panel->amazonButton->isEnabled());
        QVERIFY(ended.wait(5000));
        // With timeoutMs at 1500, the failure arrives no sooner than about 1.4 s after the click.
        QVERIFY(clock.elapsed() >= 1400);
        QCOMPARE(ended.last().first().toBool(), false);
        QVERIFY(f.panel->amazonButton->isEnabled());

        // An empty phrase searches nothing.
        f.panel->searchEdit->clear();
        const int before = int(server.paths.size());
        f.panel->amazonButton->click();
        QTest::qWait(200);
        // With an empty phrase no request reaches the server.
        QCOMPARE(int(server.paths.size()), before);
    }

    void pickingAddsToTheMainList()
    {
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        server.answers.insert("/p/1.jpg", Answer(200, jpeg(Qt::red), "image/jpeg"));
        server.answers.insert("/p/bad.jpg", Answer(200, "not a picture", "image/jpeg"));
        // A list of two, so the two successful picks below fill it.
        Fixture f(settings.get(), work.path(), 2);
        QSignalSpy picked(f.panel, &CWebSearchPanel::picked);
        f.panel->pickPicture(QUrl(QString::fromLatin1(server.base() + "/p/bad.jpg")));
        QVERIFY(picked.wait(5000));
        // The body is not a picture, so the pick fails and nothing is added.
        QCOMPARE(picked.last().first().toBool(), false);
        QCOMPARE(f.images->images().count(), 0);

        // A double click on a picture of the page.
        const QString grid = QStringLiteral("<html><body style='margin:0'><img id='i' src='%1/p/1.jpg' "
                                            "style='width:100px;height:100px'></body></html>")
                                 .arg(QString::fromLatin1(server.base()));
        QSignalSpy loaded(f.panel->webView(), &QWebEngineView::loadFinished);
        // Zoom 1.0 and margin 0 put the 100x100 picture at the widget's top left, so the point
        // (50, 50) hits it; the panel itself uses zoom 0.6, as openUrl shows.
        f.panel->webView()->setZoomFactor(1.0);
        f.panel->webView()->setHtml(grid, QUrl(QString::fromLatin1(server.base() + "/")));
        QVERIFY(loaded.wait(10000));
        // Double-clicked as a user does, on the widget that draws the page.
        QWidget *surface = f.panel->webView()->focusProxy();
        QVERIFY(surface);
        QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(picked.wait(5000));
        QCOMPARE(picked.last().first().toBool(), true);
        QCOMPARE(f.images->images().count(), 1);
        QCOMPARE(f.storage.getImage(f.images->imageNumbers().first()).size(), QSize(50, 70));
        // Beside the picture: nothing.
        f.panel->pickAt(QPoint(300, 200));
        QVERIFY(!picked.wait(700));
        QCOMPARE(f.images->images().count(), 1);

        // A left click does nothing; a right click adds the picture.
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(!picked.wait(700));
        QTest::mouseClick(surface, Qt::RightButton, Qt::NoModifier, QPoint(50, 50));
        QVERIFY(picked.wait(5000));
        QCOMPARE(f.images->images().count(), 2);
        // The list is full: refused with the message, nothing fetched.
        const int requests = int(server.paths.size());
        f.panel->pickPicture(QUrl(QString::fromLatin1(server.base() + "/p/1.jpg")));
        QCOMPARE(f.errors, QStringList{QStringLiteral("You have added max number of images!")});
        QCOMPARE(int(server.paths.size()), requests);
        // Only web addresses are fetched.
        f.images->clear();
        f.panel->pickPicture(QUrl(QStringLiteral("file:///etc/passwd")));
        // The result is read without waiting, because the refusal of a file address is signalled
        // during pickPicture itself.
        QCOMPARE(picked.last().first().toBool(), false);
    }

    void coversOfTheLookupSource()
    {
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        // With this source, the covers search queries the source's search endpoint on the local
        // server.
        QVERIFY(LookupPrefs::setSource(settings->appDataFolder, QStringLiteral("openlibrary")));
        server.answers.insert("/search.json?q=isbn%3A9780140328721&limit=20&fields=key,title,author_name,"
                              "first_publish_year,cover_i,isbn,publisher,language,number_of_pages_median",
                              Answer(200, readFixture(QStringLiteral("openlibrary-search.json"))));
        Fixture f(settings.get(), work.path());
        // The query uses only the ISBN, converted from the ten-digit 0-14-032872-6 to
        // 9780140328721; the title words are left out of it.
        f.panel->searchEdit->setText(QStringLiteral("Fantastic Mr Fox 0-14-032872-6"));
        QSignalSpy ended(f.panel, &CWebSearchPanel::searchEnded);
        f.panel->coversButton->click();
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.first().first().toBool(), true);
        QCOMPARE(f.panel->foundImages(), QStringList{QString::fromLatin1(server.base() + "/b/id/6498519-L.jpg")});
    }

    void openUrl()
    {
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        server.answers.insert("/", Answer(200, "<html><body>home</body></html>", "text/html"));
        Fixture f(settings.get(), work.path());
        f.panel->addressEdit->clear();
        QSignalSpy loaded(f.panel->webView(), &QWebEngineView::loadFinished);
        f.panel->openButton->click();
        QVERIFY(loaded.wait(10000));
        QCOMPARE(f.panel->webView()->url().host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(f.panel->webView()->zoomFactor(), 0.6);
        QVERIFY(server.paths.contains("/"));
    }

    // The form's "Web search" page holds the panel, with the phrase of the
    // item, and the "id" editor marks a wrong check digit.
    void entryFormPage()
    {
        CStorage storage;
        CCollectionDB db(&storage);
        makeBooks(&db, {QStringLiteral("Dune")});
        // With weights 1 and 3, the first twelve digits sum to 93, so the check digit is 7. The
        // stored 8 is wrong and the editor shows a tooltip, which clears when the value ending in
        // 7 is typed.
        db.items.first()->values[db.findField(QStringLiteral("id"))].setText(QStringLiteral("9780306406158"));
        CEntryDlg dlg(settings.get());
        dlg.buildForm(&db);
        dlg.loadItem(&db, db.items.first().get());
        QVERIFY(dlg.webSearch);
        QCOMPARE(dlg.searchEdit, dlg.webSearch->searchEdit);
        // The phrase is the title followed by the id.
        QCOMPARE(dlg.searchEdit->text(), QStringLiteral("Dune 9780306406158"));
        auto *id = qobject_cast<QLineEdit *>(dlg.editorOf(dlg.rowOfField(db.findField(QStringLiteral("id")))));
        QVERIFY(id);
        QVERIFY(!id->toolTip().isEmpty());
        id->setText(QStringLiteral("9780306406157"));
        QVERIFY(id->toolTip().isEmpty());
    }
};

// QTEST_MAIN, not the GUI-less form, because the fixture builds widgets and a web view.
QTEST_MAIN(TestWebSearch)
#include "tst_websearch.moc"
