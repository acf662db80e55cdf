// The item preview as the user meets it: real pages in the web engine
// (offscreen), with JavaScript off and no way to the network, the template
// menu, the statistics view, saving as PDF, the layout manager, and the
// collection window's preview following the current item.
#include "testenv.h"

#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "data/documentcommands.h"
#include "data/storage.h"
#include "output/itempreview.h"
#include "output/layoutmanagerdlg.h"
#include "setup/defaultstructure.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "window/listwidget.h"
#include "window/statuswidget.h"
#include "windowfixtures.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QtTest>

namespace {

// A listener on 127.0.0.1 that counts every connection made to it.
class CountingServer : public QTcpServer
{
public:
    // Connects the slot before listen(), so a connection that arrives as soon as the server
    // listens is still counted.
    CountingServer()
    {
        // Drains every pending connection in a loop, so the count stays right even when several
        // connections are queued before the slot runs.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection()) {
                ++connections;
                s->close();
                // deleteLater() leaves the socket alive until control is back in the event loop,
                // instead of freeing it inside the signal handler.
                s->deleteLater();
            }
        });
        // Port 0 is passed by default, so the system picks a free port; tests that depend on the
        // listener check isListening() first.
        listen(QHostAddress::LocalHost);
    }
    QString address(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
    }
    // Counts every accepted connection. The preview tests expect it to stay 0, which shows that no
    // request left the page.
    int connections = 0;
};

// A collection of the default structure in a temporary folder, with pictures.
struct Shelf {
    // Members are built in declaration order, so the folder and the storage exist before db
    // receives a pointer to the storage.
    QTemporaryDir dir;
    CStorage storage;
    CCollectionDB db{&storage};

    // Item i gets the title "Book i+1", so item(0) is "Book 1" and, with 60 items, the last is
    // "Book 60". Shelf(0) gives the structure with no items.
    explicit Shelf(int items = 3)
    {
        // The default structure is built first, so findField in set() can find keys such as
        // "title", "publ" and "notes".
        buildDefaultStructure(db);
        db.location = CollectionLocation::ofFile(dir.path() + QStringLiteral("/Shelf.bth"));
        // mkpath also creates missing parents and succeeds if the folder already exists.
        QDir().mkpath(storage.imageFolder());
        for (int i = 0; i < items; ++i) {
            auto *item = new ItemRec;
            // initItem runs before set(), so the record's values are laid out for this database's
            // fields before one is indexed by field number.
            db.initItem(item);
            set(item, "title", QStringLiteral("Book %1").arg(i + 1));
            // The record is not freed here; item() later reads it back from db.items.
            db.appendItem(item);
        }
    }
    void set(ItemRec *item, const char *key, const QString &text)
    {
        // The key is looked up by name on each call, and the text goes into the value at that
        // field's index.
        item->values[db.findField(QLatin1String(key))].setText(text);
    }
    // Uses at(), so i must be a valid index into the items appended so far.
    ItemRec *item(int i) const { return db.items.at(i).get(); }
};

// Waits until no page is loading or waiting to be made.
bool settle(CItemPreview *p)
{
    // Polls isBusy() and processes events for up to 15 seconds; on timeout it returns false, which
    // each caller's QVERIFY turns into a failure.
    return QTest::qWaitFor([p] { return !p->isBusy(); }, 15000);
}

// The start and the end of the page's text, for pages too large to hand over whole.
QString pageTextEnds(CItemPreview *p)
{
    // The script returns the first 200 and the last 200 characters joined by '|'. JavaScript's
    // substring clamps a negative start to 0, so a short text such as "abc" comes back as
    // "abc|abc".
    QVariant text;
    bool done = false;
    p->view->page()->runJavaScript(
        QStringLiteral("var t = document.body.innerText; t.substring(0, 200) + '|' + t.substring(t.length - 200)"),
        QWebEngineScript::ApplicationWorld, [&](const QVariant &v) {
            text = v;
            done = true;
        });
    // An empty string on timeout makes the caller's endsWith check fail, so QTRY_VERIFY simply
    // tries again.
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QString();
    return text.toString();
}

QString plainText(CItemPreview *p)
{
    QString text;
    bool done = false;
    // toPlainText is asynchronous: the result arrives only in the callback, which is why the flag
    // is polled below.
    p->view->page()->toPlainText([&](const QString &t) {
        text = t;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 10000))
        return QStringLiteral("(no text within 10 s)");
    return text;
}

// Writes a three-entry template list of name, folder and file. Tests trigger entry 1 ("Own"),
// whose t/t.html holds the given page. Entry 2 names m/m.html, which is never written. The
// returned path ends in '/', as loadTemplates receives it.
QString writeTemplates(const QString &folder, const QString &page)
{
    QDir().mkpath(folder + QStringLiteral("/t"));
    QFile list(folder + QStringLiteral("/templates.cfg"));
    list.open(QIODevice::WriteOnly);
    list.write("Custom Layout,default/,default.html\nOwn,t/,t.html\nMissing,m/,m.html\n");
    list.close();
    QFile t(folder + QStringLiteral("/t/t.html"));
    t.open(QIODevice::WriteOnly);
    t.write(page.toUtf8());
    return folder + QLatin1Char('/');
}

} // namespace

// Each private slot is one test; initTestCase and cleanupTestCase run once around them, and a slot
// ending in _data fills the rows for the slot of the same name.
class TestItemPreview : public QObject
{
    Q_OBJECT
private:
    // Created before any settings are written and deleted last in cleanupTestCase.
    TestHome *home = nullptr;
    CAppSettings *settings = nullptr;

private slots:
    // The application names are set before the first CAppSettings is saved. The saved values are
    // then loaded into the single settings object that every test hands to the preview.
    void initTestCase()
    {
        home = new TestHome;
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        CAppSettings s;
        s.startupAnimation = 2;
        s.backupCount = 0;
        s.save();
        settings = new CAppSettings;
        settings->load();
    }
    void cleanupTestCase()
    {
        delete settings;
        delete home;
    }

    // Before any item is set, the preview shows a welcome page built from the application names
    // given in initTestCase.
    void templateMenuAndPages()
    {
        Shelf shelf;
        shelf.set(shelf.item(0), "publ", QStringLiteral("Ace & Co"));
        // The test expects the first picture added to fresh storage to get id 1, which
        // imageFileName(1) below relies on.
        shelf.item(0)->values[shelf.db.findField(QStringLiteral("images"))].setIntList(
            {shelf.storage.addImage(QImage(40, 60, QImage::Format_RGB32))});
        CItemPreview p(settings);
        p.resize(600, 500);
        p.show();
        p.loadTemplates(settings->templatesFolder, QStringLiteral("templates.cfg"));
        QVERIFY(p.templateActions.size() >= 4);
        QVERIFY(p.templateActions.first()->isChecked());
        QCOMPARE(p.layoutMenu->actions().size(), p.templateActions.size());
        QVERIFY(settle(&p));
        QVERIFY(p.pageHtml().contains(QLatin1String("<h3>Welcome to Vorlix Tomeharbourage!</h3>")));

        // With the first template action checked, the page is generated: "&" in a value appears as
        // "&amp;" in the HTML and as a plain "&" in the rendered text.
        p.setItem(&shelf.db, shelf.item(0));
        QVERIFY(settle(&p));
        // The generated template: its own head, the escaped values.
        QVERIFY(p.pageHtml().contains(QLatin1String("XHTML 1.0 Transitional")));
        QVERIFY(p.pageHtml().contains(QLatin1String("Ace &amp; Co")));
        QVERIFY(plainText(&p).contains(QLatin1String("Ace & Co")));
        // The picture is a local file the page was allowed to ask for.
        const QString picture = QUrl::fromLocalFile(shelf.storage.imageFileName(1)).toString();
        QVERIFY(p.pageHtml().contains(picture));
        // Loading the picture is asynchronous, so the test retries until the guard has recorded
        // the file URL as let through.
        QTRY_VERIFY_WITH_TIMEOUT(p.guard()->passed.contains(QUrl(picture)), 10000);

        // Every template after the first is triggered in turn: the text in use must equal the file
        // read from disk, the base URL must match that entry, and the item's title must be
        // rendered.
        for (int i = 1; i < p.templateActions.size(); ++i) {
            p.templateActions.at(i)->trigger();
            QVERIFY(settle(&p));
            QString file;
            QVERIFY(Preview::readTemplateFile(p.templateFiles.at(i), &file));
            QCOMPARE(p.templateText, file);
            QCOMPARE(p.baseUrl, p.baseUrls.at(i));
            QVERIFY2(plainText(&p).contains(QLatin1String("Book 1")), qPrintable(p.templateActions.at(i)->text()));
        }
        // A null item clears the page to empty HTML.
        p.setItem(&shelf.db, nullptr);
        QVERIFY(settle(&p));
        QVERIFY(p.pageHtml().isEmpty());
    }

    void missingTemplateKeepsThePrevious()
    {
        QTemporaryDir dir;
        // The %%%VARtitle,1%%% placeholder is replaced by the item's title; item(1) is "Book 2".
        const QString folder = writeTemplates(dir.path(), QStringLiteral("<p>own %%%VARtitle,1%%%</p>"));
        Shelf shelf;
        CItemPreview p(settings);
        p.loadTemplates(folder, QStringLiteral("templates.cfg"));
        p.setItem(&shelf.db, shelf.item(1));
        p.templateActions.at(1)->trigger();
        QVERIFY(settle(&p));
        QVERIFY(p.pageHtml().contains(QLatin1String("<p>own Book 2</p>")));
        // Entry 2 names a file that does not exist, so the page of entry 1 must stay as it was.
        p.templateActions.at(2)->trigger();
        QVERIFY(settle(&p));
        QVERIFY(p.pageHtml().contains(QLatin1String("<p>own Book 2</p>")));
        CItemPreview none(settings);
        // A list file that does not exist gives no actions and an empty menu, with no fallback
        // entries.
        none.loadTemplates(folder, QStringLiteral("nothing.cfg"));
        QVERIFY(none.templateActions.isEmpty());
        QVERIFY(none.layoutMenu->actions().isEmpty());
    }

    // Values are shown as text: nothing in them runs or loads, the template's
    // own script does not run either, and no address outside the disk is
    // asked for.
    void valuesRunNothingAndNothingIsFetched_data()
    {
        // Rows holding "%1" are filled with the counting server's address in the test itself.
        QTest::addColumn<QString>("value");
        QTest::newRow("script") << "<script>document.title='value ran'</script>";
        QTest::newRow("attribute break-out") << "\"><img src=x onerror=\"document.title='value ran'\">";
        QTest::newRow("remote picture") << "<img src=\"%1\">";
        QTest::newRow("remote style") << "<link rel=\"stylesheet\" href=\"%1\"><style>@import '%1';</style>";
    }
    void valuesRunNothingAndNothingIsFetched()
    {
        QFETCH(QString, value);
        CountingServer server;
        QVERIFY(server.isListening());
        // QString::arg replaces every "%1", so both the link and the @import in the style row
        // point at the server.
        if (value.contains(QLatin1String("%1")))
            value = value.arg(server.address(QStringLiteral("value.png")));
        QTemporaryDir dir;
        const QString folder = writeTemplates(
            dir.path(),
            QStringLiteral("<html><head><title>fixed</title><script>document.title='template ran'</script></head>"
                           "<body><p>[%%%VARtitle,1%%%]</p><p>%%%VARauthors,1%%%</p>"
                           "<img src=\"%1\"><link rel=\"stylesheet\" href=\"%2\"></body></html>")
                .arg(server.address(QStringLiteral("template.png")), server.address(QStringLiteral("t.css"))));
        Shelf shelf;
        // The same hostile value goes into the title and into the authors list, so it is checked
        // in two different template slots.
        shelf.set(shelf.item(0), "title", value);
        shelf.item(0)->values[shelf.db.findField(QStringLiteral("authors"))].setTextList({value});
        CItemPreview p(settings);
        p.resize(500, 400);
        p.show();
        p.loadTemplates(folder, QStringLiteral("templates.cfg"));
        p.templateActions.at(1)->trigger();
        p.setItem(&shelf.db, shelf.item(0));
        QVERIFY(settle(&p));
        const QString text = plainText(&p);
        // The brackets from the template must surround the value verbatim, which shows the markup
        // was rendered as text, not parsed.
        QVERIFY2(text.contains(QLatin1Char('[') + value + QLatin1Char(']')), qPrintable(text));
        // The title stays "fixed" only if neither the template's own script nor any script in the
        // value ran.
        QCOMPARE(p.view->title(), QStringLiteral("fixed"));
        // Gives a late request time to reach the server before the connection count is read.
        QTest::qWait(300);
        QCOMPARE(server.connections, 0);
        // refused is also 0, so the engine never even asked the guard for a remote address;
        // blocking was not left to the guard alone.
        QCOMPARE(p.guard()->refused, 0); // not even asked for
        QVERIFY(!p.view->page()->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled));
        QVERIFY(!p.view->page()->settings()->testAttribute(QWebEngineSettings::PluginsEnabled));
        QVERIFY(!p.view->page()->settings()->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
    }

    // Should a page be allowed to reach remote addresses after all, the
    // profile's guard still refuses them on the way out.
    void guardStopsWhatThePageLetsThrough()
    {
        CountingServer server;
        QTemporaryDir dir;
        const QString folder = writeTemplates(
            dir.path(), QStringLiteral("<html><body><p>%%%VARtitle,1%%%</p><img src=\"%1\"></body></html>")
                            .arg(server.address(QStringLiteral("template.png"))));
        Shelf shelf;
        CItemPreview p(settings);
        p.show();
        // Deliberately allows remote requests from local content, so the template's remote image
        // is requested and reaches the guard.
        p.view->page()->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        p.loadTemplates(folder, QStringLiteral("templates.cfg"));
        p.templateActions.at(1)->trigger();
        p.setItem(&shelf.db, shelf.item(0));
        QVERIFY(settle(&p));
        // Waits until the guard has refused at least one request; the short wait below lets any
        // connection that did get out be counted.
        QTRY_VERIFY_WITH_TIMEOUT(p.guard()->refused >= 1, 10000);
        QTest::qWait(200);
        QCOMPARE(server.connections, 0);
    }

    // A page that asks to go elsewhere (a refresh to a local file, which the
    // guard would let through) stays where it is: the preview shows the book.
    void pageNavigatesNowhere()
    {
        QTemporaryDir dir;
        QFile secret(dir.path() + QStringLiteral("/secret.txt"));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("not for the page");
        secret.close();
        // The meta refresh with delay 0 would load the local file at once; the guard alone would
        // allow a file URL, so only the page's navigation rule can stop it.
        const QString folder = writeTemplates(
            dir.path(), QStringLiteral("<html><head><meta http-equiv=\"refresh\" content=\"0; url=%1\"></head>"
                                       "<body><p>%%%VARtitle,1%%%</p></body></html>")
                            .arg(QUrl::fromLocalFile(secret.fileName()).toString()));
        Shelf shelf;
        CItemPreview p(settings);
        p.show();
        p.loadTemplates(folder, QStringLiteral("templates.cfg"));
        p.templateActions.at(1)->trigger();
        p.setItem(&shelf.db, shelf.item(0));
        QVERIFY(settle(&p));
        // Waits long past the refresh delay before reading the text, so a refresh that happened
        // would already show.
        QTest::qWait(800);
        const QString text = plainText(&p);
        QVERIFY2(!text.contains(QLatin1String("not for the page")), qPrintable(text));
        // The rendered text must still hold the first value of item 0, so the item's page is the
        // one shown.
        QVERIFY2(text.contains(shelf.item(0)->values.first().text()), qPrintable(text));
    }

    // A clicked web or mail link is handed to the user's browser, never
    // followed in the preview; nothing but the program's own loads navigates.
    void linksGoToTheBrowser_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("followed");
        QTest::addColumn<bool>("handedOn");
        // Every row except the typed one uses a navigation type that the page itself could start.
        const int click = QWebEnginePage::NavigationTypeLinkClicked;
        QTest::newRow("the program's page")
            << "data:text/html,x" << int(QWebEnginePage::NavigationTypeTyped) << true << false;
        QTest::newRow("web link") << "https://example.org/book" << click << false << true;
        QTest::newRow("mail link") << "mailto:a@example.org" << click << false << true;
        // A clicked local file link is neither followed nor handed on, unlike web and mail links.
        QTest::newRow("local file link") << "file:///etc/passwd" << click << false << false;
        QTest::newRow("refresh") << "file:///etc/passwd" << int(QWebEnginePage::NavigationTypeRedirect) << false
                                 << false;
        QTest::newRow("form") << "https://example.org/" << int(QWebEnginePage::NavigationTypeFormSubmitted) << false
                              << false;
    }
    void linksGoToTheBrowser()
    {
        QFETCH(QString, url);
        QFETCH(int, type);
        QFETCH(bool, followed);
        QFETCH(bool, handedOn);
        // Probe makes the protected acceptNavigationRequest callable, always as a main-frame
        // request.
        struct Probe : CPreviewPage {
            using CPreviewPage::CPreviewPage;
            bool ask(const QUrl &u, int t) { return acceptNavigationRequest(u, NavigationType(t), true); }
        } page;
        QList<QUrl> handed;
        // Records each URL emitted as linkClicked; only web and mail link clicks must appear,
        // exactly once.
        connect(&page, &CPreviewPage::linkClicked, this, [&](const QUrl &u) { handed << u; });
        QCOMPARE(page.ask(QUrl(url), type), followed);
        QCOMPARE(handed, handedOn ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
    }

    void guardAllowsOnlyLocalAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("file") << "file:///tmp/a.jpg" << true;
        QTest::newRow("data") << "data:text/html,x" << true;
        QTest::newRow("qrc") << "qrc:/x.png" << true;
        QTest::newRow("about") << "about:blank" << true;
        QTest::newRow("http") << "http://127.0.0.1/x" << false;
        QTest::newRow("https") << "https://example.org/x" << false;
        QTest::newRow("ftp") << "ftp://host/x" << false;
        QTest::newRow("ws") << "ws://127.0.0.1/" << false;
    }
    void guardAllowsOnlyLocalAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(CPreviewGuard::allowed(QUrl(url)), allowed);
    }

    // Many item changes in a row: never two pages in flight, and the last
    // item is the one shown.
    void itemChangesAreCoalesced()
    {
        Shelf shelf(60);
        CItemPreview p(settings);
        p.resize(500, 400);
        p.show();
        // The first settle waits out the welcome page, so its load is not counted below.
        p.loadTemplates(settings->templatesFolder, QStringLiteral("templates.cfg"));
        QVERIFY(settle(&p));
        int inFlight = 0, most = 0;
        // inFlight rises on each loadStarted and falls on loadFinished; most keeps the highest
        // value reached, which must be 1.
        connect(p.view, &QWebEngineView::loadStarted, &p, [&] { most = qMax(most, ++inFlight); });
        connect(p.view, &QWebEngineView::loadFinished, &p, [&] { --inFlight; });
        const int before = p.pagesSet();
        for (int i = 0; i < 60; ++i) {
            p.setItem(&shelf.db, shelf.item(i));
            // Events are processed after each change, giving the preview the chance to start loads
            // between changes rather than seeing them all at once.
            QCoreApplication::processEvents();
        }
        QVERIFY(settle(&p));
        QCOMPARE(most, 1);
        // Fewer than 60 pages set for 60 changes shows that some intermediate items were skipped.
        QVERIFY2(p.pagesSet() - before < 60, qPrintable(QString::number(p.pagesSet() - before)));
        QVERIFY(p.pageHtml().contains(QLatin1String("Book 60")));
        // "Book 60" is item 59, the last one set; "Book 59" must be gone, so no earlier page
        // replaced the last.
        QVERIFY(!p.pageHtml().contains(QLatin1String("Book 59")));
    }

    // A page over the web view's 2 MB limit for handed-over pages (a book
    // with long notes) is shown, with its pictures and its letters intact,
    // and the preview goes on to the next book.
    void largePagesAreShown()
    {
        QTemporaryDir dir;
        const QString folder = writeTemplates(
            dir.path(), QStringLiteral("<html><head><title>own</title></head><body><img src=\"cover.png\">"
                                       "<h1>%%%VARtitle,1%%%</h1><p>%%%VARnotes,1%%%</p></body></html>"));
        Shelf shelf;
        QString notes;
        // size() counts UTF-16 units; each line is about 39 units, so roughly 90 000 lines are
        // added to pass 3 584 000.
        for (int i = 0; notes.size() < 3500 * 1024; ++i)
            notes += QStringLiteral("Zeile %1: Grüße aus Köln, « Ærø » — ").arg(i);
        notes += QStringLiteral("END-OF-NOTES");
        shelf.set(shelf.item(0), "title", QStringLiteral("Größtes Buch"));
        shelf.set(shelf.item(0), "notes", notes);
        CItemPreview p(settings);
        p.resize(500, 400);
        p.show();
        p.loadTemplates(folder, QStringLiteral("templates.cfg"));
        p.templateActions.at(1)->trigger();
        // Two rounds check that the preview recovers after a large page and can show the same
        // large page again.
        for (int round = 0; round < 2; ++round) {
            p.setItem(&shelf.db, shelf.item(0));
            QVERIFY(settle(&p));
            QCOMPARE(p.view->title(), QStringLiteral("own"));
            // A page this long may still be reading in when the next may go.
            QString text;
            // The assignment runs inside the retry, so text holds the last reading for the checks
            // that follow.
            QTRY_VERIFY_WITH_TIMEOUT((text = pageTextEnds(&p)).trimmed().endsWith(QLatin1String("END-OF-NOTES")),
                                     30000);
            QVERIFY2(text.startsWith(QStringLiteral("Größtes Buch")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("Zeile 1: Grüße aus Köln, « Ærø »")), qPrintable(text));
            // "cover.png" is relative, so it resolves against the template's folder "t/"; the
            // guard records that file URL even though no such file is written.
            const QUrl cover = QUrl::fromLocalFile(folder + QStringLiteral("t/cover.png"));
            QTRY_VERIFY_WITH_TIMEOUT(p.guard()->passed.contains(cover), 5000);
            p.setItem(&shelf.db, shelf.item(1));
            QVERIFY(settle(&p));
            // Switching to the small item afterwards must show it, proving the large page did not
            // leave the preview stuck.
            QTRY_VERIFY_WITH_TIMEOUT(plainText(&p).startsWith(QLatin1String("Book 2")), 10000);
        }
    }

    void statisticsView()
    {
        Shelf shelf(4);
        // One of the four items is marked "Wanted", so the totals below are 4 items and 1 wanted.
        shelf.set(shelf.item(0), "stat", QStringLiteral("Wanted"));
        CItemPreview p(settings);
        p.resize(400, 600);
        p.show();
        p.setItem(&shelf.db, shelf.item(0));
        QVERIFY(p.view->isVisible());
        QVERIFY(!p.statsView->isVisible());
        // OnStat swaps the web view for the statistics view and checks the button.
        p.OnStat();
        QVERIFY(!p.view->isVisible());
        QVERIFY(p.statsView->isVisible());
        QVERIFY(p.statsButton->isChecked());
        QCOMPARE(p.stats().totals[CollectionStats::Items], 4.0);
        QCOMPARE(p.stats().totals[CollectionStats::Wanted], 1.0);
        QStringList texts;
        for (QGraphicsItem *i : p.statsScene->items())
            if (auto *t = dynamic_cast<QGraphicsSimpleTextItem *>(i))
                texts.append(t->text());
        // Every statistics row label must be drawn as a text item in the scene.
        for (int r = 0; r < CollectionStats::kRows; ++r)
            QVERIFY2(texts.contains(CollectionStats::label(r)), qPrintable(CollectionStats::label(r)));
        QVERIFY(texts.contains(QStringLiteral("3"))); // in collection
        // A change while shown redraws at once.
        shelf.db.removeItem(3);
        // While the statistics are shown, updateStats recounts at once: 4 minus the removed item
        // gives 3.
        p.updateStats();
        QCOMPARE(p.stats().totals[CollectionStats::Items], 3.0);
        p.OnDetails();
        QVERIFY(p.view->isVisible());
        QVERIFY(!p.statsView->isVisible());
        // Hidden: only marked, drawn when shown next.
        shelf.db.removeItem(2);
        // While hidden, the count stays at 3 until OnStat shows the view again and recounts to 2.
        p.updateStats();
        QCOMPARE(p.stats().totals[CollectionStats::Items], 3.0);
        p.OnStat();
        QCOMPARE(p.stats().totals[CollectionStats::Items], 2.0);
    }

    void buttonsHideWhenNarrow_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shown");
        // The buttons show from 195 pixels of width up and are hidden at 194.
        QTest::newRow("194") << 194 << false;
        QTest::newRow("195") << 195 << true;
        QTest::newRow("400") << 400 << true;
    }
    void buttonsHideWhenNarrow()
    {
        QFETCH(int, width);
        QFETCH(bool, shown);
        CItemPreview p(settings);
        p.resize(width, 300);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QCOMPARE(p.settingsButton->isVisible(), shown);
        QCOMPARE(p.statsButton->isVisible(), shown);
    }

    void contextMenuIsOff()
    {
        CItemPreview p(settings);
        p.resize(300, 300);
        p.show();
        QVERIFY(QTest::qWaitForWindowExposed(&p));
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20), p.view->mapToGlobal(QPoint(20, 20)));
        // The event is sent straight to the view; afterwards no visible top-level widget may be a
        // QMenu.
        QCoreApplication::sendEvent(p.view, &event);
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!(w->isVisible() && qobject_cast<QMenu *>(w)));
    }

    void savesThePageAsPdf()
    {
        Shelf shelf;
        CItemPreview p(settings);
        p.resize(500, 400);
        p.show();
        p.loadTemplates(settings->templatesFolder, QStringLiteral("templates.cfg"));
        p.setItem(&shelf.db, shelf.item(2));
        QVERIFY(settle(&p));
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/Book 3");
        // askPdfPath is replaced so no file dialog opens; the path is given without an extension.
        p.askPdfPath = [&] { return path; };
        QSignalSpy saved(&p, &CItemPreview::pdfSaved);
        p.pdfAction->trigger();
        QVERIFY(saved.wait(20000));
        // The signal carries the path with ".pdf" appended and a success flag.
        QCOMPARE(saved.first().at(0).toString(), path + QStringLiteral(".pdf"));
        QVERIFY(saved.first().at(1).toBool());
        QFile pdf(path + QStringLiteral(".pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file begins with the bytes "%PDF-".
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    // ---- the layout manager

    void layoutManagerLoadsAndWrites()
    {
        Shelf shelf(0);
        QList<FieldDef> &f = shelf.db.fields;
        const int title = shelf.db.findField(QStringLiteral("title"));
        const int publ = shelf.db.findField(QStringLiteral("publ"));
        // These stored values are expected to show as index 0 in all three combo boxes of the
        // publisher's row.
        f[publ].previewStyle = 0x8181; // hidden and bold: no entry of the table
        f[publ].previewSection = 9;
        // A copy of the fields, compared after the dialog is cancelled and destroyed.
        const QList<FieldDef> before = f;
        {
            CLayoutManagerDlgWin win(settings, &shelf.db);
            CLayoutManagerDlg *d = win.dlg;
            const int icons = int(std::count_if(
                f.cbegin(), f.cend(), [](const FieldDef &x) { return x.type == FT::Icon || x.type == FT::Code12; }));
            // Fields of type Icon or Code12 get no table row; every other field gets one.
            QCOMPARE(d->table->rowCount(), int(f.size()) - icons);
            int publRow = -1;
            for (int r = 0; r < d->table->rowCount(); ++r)
                if (d->table->item(r, 0)->data(Qt::UserRole).toInt() == publ)
                    publRow = r;
            QVERIFY(publRow >= 0);
            QCOMPARE(d->table->item(publRow, 0)->text(), f.at(publ).caption);
            for (int c = 1; c <= 3; ++c)
                QCOMPARE(qobject_cast<QComboBox *>(d->table->cellWidget(publRow, c))->currentIndex(), 0);
            // Visual order follows the stored orders.
            QList<LayoutRows::Row> shown = d->visualRows();
            const QList<LayoutRows::Row> expected = LayoutRows::rowsOf(before);
            QCOMPARE(shown.size(), expected.size());
            for (int i = 0; i < shown.size(); ++i)
                QCOMPARE(shown.at(i).field, expected.at(i).field);
            // Cancel changes nothing.
            d->OnExit();
            QCOMPARE(d->result, 0);
        }
        // Checked after the dialog's scope ends, so neither the cancel nor the destruction wrote
        // to the fields.
        QCOMPARE(f, before);

        CLayoutManagerDlgWin win(settings, &shelf.db);
        CLayoutManagerDlg *d = win.dlg;
        QHeaderView *header = d->table->verticalHeader();
        QVERIFY(header->sectionsMovable());
        // Drag the publisher to the top and make it a header.
        int publRow = -1;
        for (int r = 0; r < d->table->rowCount(); ++r)
            if (d->table->item(r, 0)->data(Qt::UserRole).toInt() == publ)
                publRow = r;
        // Moves the header section, not the row data: the row keeps its logical index, so publRow
        // still names the publisher's row.
        header->moveSection(header->visualIndex(publRow), 0);
        qobject_cast<QComboBox *>(d->table->cellWidget(publRow, 1))->setCurrentIndex(Preview::Header);
        d->OnOk();
        QCOMPARE(d->result, 1);
        // Orders are numbered from 1 by visual position, so the row moved to the top gets order 1.
        QCOMPARE(f.at(publ).previewOrder, 1);
        QCOMPARE(f.at(publ).previewStyle, 0x0000);
        QCOMPARE(f.at(publ).previewSection, int(Preview::Header));
        QList<int> orders;
        for (const FieldDef &x : f)
            if (x.type != FT::Icon && x.type != FT::Code12)
                orders.append(x.previewOrder);
        // After sorting, the orders of the shown fields must be exactly 1 to n with no gaps or
        // repeats.
        std::sort(orders.begin(), orders.end());
        for (int i = 0; i < orders.size(); ++i)
            QCOMPARE(orders.at(i), i + 1);
        // The header area of the generated template must now start with the publisher's
        // placeholder.
        QVERIFY(Preview::templateArea(f, Preview::Header, true)
                    .startsWith(QLatin1String("<h2 class=\"title\">%%%VARpubl,0%%%")));
        QVERIFY(f.at(title).previewOrder > 1);
    }

    void layoutManagerUpAndDown_data()
    {
        QTest::addColumn<int>("visual");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("after");
        // Moving the first row up or the last row down leaves it where it is.
        QTest::newRow("up on the first row") << 0 << true << 0;
        QTest::newRow("down on the last row") << -1 << false << -1;
        QTest::newRow("up on the third") << 2 << true << 1;
        QTest::newRow("down on the first") << 0 << false << 1;
    }
    void layoutManagerUpAndDown()
    {
        QFETCH(int, visual);
        QFETCH(bool, up);
        QFETCH(int, after);
        Shelf shelf(0);
        CLayoutManagerDlgWin win(settings, &shelf.db);
        CLayoutManagerDlg *d = win.dlg;
        const int n = d->table->rowCount();
        // -1 in the data stands for the last row and is resolved against the actual row count.
        if (visual < 0)
            visual = n - 1;
        if (after < 0)
            after = n - 1;
        QHeaderView *header = d->table->verticalHeader();
        const QList<LayoutRows::Row> before = d->visualRows();
        // Rows are selected by logical index, while the buttons move them in visual order.
        const int logical = header->logicalIndex(visual);
        d->table->selectRow(logical);
        QTest::mouseClick(up ? d->upButton : d->downButton, Qt::LeftButton);
        QCOMPARE(header->visualIndex(logical), after);
        const QList<LayoutRows::Row> now = d->visualRows();
        // The moved field lands at after, and when a move happened its neighbour takes the old
        // place.
        QCOMPARE(now.at(after).field, before.at(visual).field);
        if (after != visual)
            QCOMPARE(now.at(visual).field, before.at(after).field);
        // The current row stays on the same logical row, so the selection follows the moved field.
        QCOMPARE(d->table->currentRow(), logical);
    }

    // ---- in the collection window

    void windowPreviewFollowsTheItem()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/Follow.bth");
        QVERIFY(writeBooks(path, {QStringLiteral("Alpha"), QStringLiteral("Bravo"), QStringLiteral("Charlie")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        CItemPreview *p = c->preview();
        QVERIFY(p->isVisible());
        QVERIFY(c->previewHost->isVisible());
        QVERIFY(settle(p));
        // A new main window shows the welcome page in the collector's preview before any
        // collection is open.
        QVERIFY(p->pageHtml().contains(QLatin1String("Welcome")));
        QVERIFY(c->openPath(path));
        // Looks for the exact title text in every cell of the grid and selects the first row that
        // holds it; it returns false if none does.
        auto clickTitle = [c](const QString &title) {
            CGridModel *m = c->views()->grid->gridModel();
            for (int r = 0; r < m->rowCount(); ++r) {
                for (int col = 0; col < m->columnCount(); ++col) {
                    if (m->index(r, col).data().toString() == title) {
                        c->views()->selectGridRow(r);
                        return true;
                    }
                }
            }
            return false;
        };
        QVERIFY(clickTitle(QStringLiteral("Bravo")));
        QVERIFY(settle(p));
        QVERIFY(p->pageHtml().contains(QLatin1String("Bravo")));

        // An edit of the item shown is shown.
        const int index = c->views()->currentItemIndex();
        ItemRec *bravo = c->collection()->items.at(index).get();
        // The record is edited directly, and only notifyItemChanged tells the preview to redraw
        // it; the "<edited>" markup must appear escaped.
        bravo->values[0].setText(QStringLiteral("Bravo <edited>"));
        c->document()->notifyItemChanged(bravo->id);
        QVERIFY(settle(p));
        QVERIFY(p->pageHtml().contains(QLatin1String("Bravo &lt;edited&gt;")));

        // Delete: another item is shown; undo brings the page of a current item back.
        PageAnswers pages;
        // Queued before OnDelItem, which the test expects to delete the current item without
        // stopping.
        pages.answerNext(true);
        c->OnDelItem();
        QVERIFY(settle(p));
        QVERIFY(!p->pageHtml().contains(QLatin1String("Bravo")));
        c->document()->undoStack()->undo();
        QVERIFY(settle(p));
        const int shown = c->views()->currentItemIndex();
        QVERIFY(shown >= 0);
        // Some item is current after the undo, and its escaped first value must be on the page.
        QVERIFY(p->pageHtml().contains(c->collection()->items.at(shown)->values.at(0).text().toHtmlEscaped()));

        // Statistics follow the changes.
        p->OnStat();
        QCOMPARE(p->stats().totals[CollectionStats::Items], 3.0);
        pages.answerNext(true);
        c->OnDelItem();
        // The statistics were shown before the delete, so the count drops from 3 to 2 right away.
        QCOMPARE(p->stats().totals[CollectionStats::Items], 2.0);
        p->OnDetails();

        // The preview's menu holds the layout manager and the currency settings.
        QVERIFY(p->settingsMenu->actions().contains(c->ui()->actLayoutManager));
        QVERIFY(p->settingsMenu->actions().contains(c->ui()->actCurSettings));
        QVERIFY(c->ui()->actLayoutManager->isEnabled());
    }

    void windowLayoutManagerRebuildsThePage()
    {
        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/Layout.bth");
        QVERIFY(writeBooks(path, {QStringLiteral("Alpha")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        c->views()->selectGridRow(0);
        CItemPreview *p = c->preview();
        QVERIFY(settle(p));
        QVERIFY(p->pageHtml().contains(QLatin1String("Alpha")));
        // The freshly opened file must not count as modified, so the change after the dialog can
        // be seen.
        QVERIFY(!c->document()->isModified());
        // Hide the title's value in the layout manager.
        const int title = c->collection()->findField(QStringLiteral("title"));
        // The handler is set up before the trigger, since the checks right after trigger expect
        // the dialog to have been answered by then.
        whenShown<CLayoutManagerDlg>([title](CLayoutManagerDlg *d) {
            for (int r = 0; r < d->table->rowCount(); ++r)
                if (d->table->item(r, 0)->data(Qt::UserRole).toInt() == title)
                    qobject_cast<QComboBox *>(d->table->cellWidget(r, 3))->setCurrentIndex(1);
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        c->ui()->actLayoutManager->trigger();
        // Index 1 in column 3 shows up in the bits above the low byte of previewStyle.
        QCOMPARE(c->collection()->fields.at(title).previewStyle >> 8, 1);
        QVERIFY(c->document()->isModified());
        QCOMPARE(c->statusWidget()->messages().messages().first().text, QStringLiteral("Layout updated..."));
        QVERIFY(settle(p));
        // After the layout change the page is rebuilt without the title's value "Alpha".
        QVERIFY(!p->pageHtml().contains(QLatin1String("Alpha")));

        // With another layout shown, the message says which one changed.
        p->templateActions.at(1)->trigger();
        QVERIFY(settle(p));
        whenShown<CLayoutManagerDlg>([](CLayoutManagerDlg *d) { QTest::mouseClick(d->okButton, Qt::LeftButton); });
        c->ui()->actLayoutManager->trigger();
        QCOMPARE(c->statusWidget()->messages().messages().first().text,
                 QStringLiteral("The custom layout was updated; choose \"%1\" in the preview's Layout menu to see it.")
                     .arg(p->templateActions.first()->text()));
    }
};

// QTEST_MAIN makes the application object and runs the slots. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestItemPreview)
#include "tst_itempreview.moc"
