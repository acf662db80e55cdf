// The online lookup against a server on 127.0.0.1 (the answers come at once,
// so the times are the program's own):
//  - a search answered with 20 books: until the quick-add list shows them,
//    and until all 20 covers are shown;
//  - Auto-Add: from asking for the book (details and cover) until the item
//    is built and loaded into the open item form.
#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "editing/entrydlg.h"
#include "lookup/adddlg.h"
#include "lookup/lookupitem.h"
#include "lookup/lookupsession.h"
#include "testkit/collectionbuilder.h"
#include "testkit/testenv.h"
#include "tests/lookupserver.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>

#include <benchmark/benchmark.h>

namespace {

// Set by main before any benchmark runs and points at the TestHome on main's stack;
// BM_AutoAddToForm builds its collection file path from it.
TestHome *g_home = nullptr;

// Builds one 180×270 JPEG cover filled with a single colour whose hue steps 17 degrees per index,
// modulo 360: i = 3 gives hue 51 and i = 22 gives 374 % 360 = 14.
QByteArray cover(int i)
{
    QImage image(QSize(180, 270), QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 17) % 360, 200, 200));
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPG");
    return bytes;
}

// A server answering a search with 20 books, each with a cover.
struct Books {
    // Answers requests by matching their path and query against the keys in answers; the
    // constructor fills every key before pointHosts is called.
    LookupServer server;
    CAppSettings settings;
    Books()
    {
        QJsonArray docs;
        for (int i = 0; i < 20; ++i) {
            QJsonObject d;
            d.insert(QStringLiteral("key"), QStringLiteral("/works/OL%1W").arg(i));
            d.insert(QStringLiteral("title"), QStringLiteral("Book number %1").arg(i));
            d.insert(QStringLiteral("author_name"), QJsonArray{QStringLiteral("Some Writer")});
            // Cover ids run from 1000 to 1019, and each id gets both a -M and a -L picture path in
            // the loop body.
            d.insert(QStringLiteral("cover_i"), 1000 + i);
            // The ISBN suffixes run from 10 to 29, so only i = 0 gives the ISBN used in the
            // bibkeys request further down.
            d.insert(QStringLiteral("isbn"), QJsonArray{QStringLiteral("97801403287%1").arg(10 + i)});
            docs.append(d);
            server.answers.insert("/b/id/" + QByteArray::number(1000 + i) + "-M.jpg",
                                  Answer(200, cover(i), "image/jpeg"));
            server.answers.insert("/b/id/" + QByteArray::number(1000 + i) + "-L.jpg",
                                  Answer(200, cover(i), "image/jpeg"));
        }
        // The key must match the request byte for byte, including %20 for the space in "some
        // books", limit=20 and this exact field list; any other search text finds no answer.
        server.answers.insert("/search.json?q=some%20books&limit=20&fields=key,title,author_name,first_publish_year,"
                              "cover_i,isbn,publisher,language,number_of_pages_median",
                              Answer(200, QJsonDocument(QJsonObject{{QStringLiteral("docs"), docs}}).toJson()));
        // Details are served only for book 0, the first doc in the search answer, and its cover
        // points at the -L picture of id 1000 set up in the loop.
        server.answers.insert(
            "/api/books?bibkeys=ISBN:9780140328710&format=json&jscmd=data",
            Answer(200, R"({"ISBN:9780140328710": {"title": "Book number 0", "publishers": [{"name": "P"}],
                                  "cover": {"large": "/b/id/1000-L.jpg"}}})"));
        // Called last, once every answer is in place.
        server.pointHosts(settings.appDataFolder);
    }
};

// Arg covers=0 stops the clock as soon as the result list holds 20 rows, while covers=1 also waits
// for 20 thumbnailReady signals; only that wait is reported, through manual time.
void BM_SearchListed(benchmark::State &state)
{
    Books books;
    const bool covers = state.range(0) != 0;
    CStorage storage;
    CCollectionDB db(&storage);
    // The collection holds 1000 books while the search runs; they are built once, outside the
    // timed loop.
    makeBooks(&db, 1000);
    CAddDlg dlg(&books.settings, &db);
    dlg.show();
    int shown = 0;
    // Connected once and reset at the start of each iteration; the lambda captures shown by
    // reference.
    QObject::connect(dlg.session(), &CLookupSession::thumbnailReady, [&shown](int, const QImage &) { ++shown; });
    for (auto _ : state) {
        shown = 0;
        QElapsedTimer t;
        t.start();
        dlg.search(QStringLiteral("some books"), QString());
        // Each processEvents call waits at most 5 ms, so the condition is checked again at least
        // that often; more than 10 s aborts the whole program with qFatal.
        while (dlg.resultList->count() != 20 || (covers && shown < 20)) {
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (t.elapsed() > 10000)
                qFatal("no answer");
        }
        // nsecsElapsed divided by 1e9 gives the seconds that SetIterationTime expects.
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_SearchListed)->Arg(0)->Arg(1)->ArgName("covers")->UseManualTime()->Unit(benchmark::kMillisecond);

// The search runs once before timing and its hits are kept, so each iteration measures only
// fetchItem, LookupItem::build and loadItem into the form that is already built.
void BM_AutoAddToForm(benchmark::State &state)
{
    Books books;
    CStorage storage;
    CCollectionDB db(&storage);
    makeBooks(&db, 1000);
    // Gives the collection a file under the test home so that storage.imageFolder() has a path;
    // the folder is created on the next line.
    db.location = CollectionLocation::ofFile(g_home->path() + QStringLiteral("/Bench.bth"), CPictureFolder::New);
    QDir().mkpath(storage.imageFolder());
    CLookupSession session(books.settings.folders());
    QList<LookupHit> hits;
    QObject::connect(&session, &CLookupSession::searchDone, [&hits](const QList<LookupHit> &h) { hits = h; });
    session.search(QStringLiteral("some books"), QString());
    // Waits until searchDone has delivered a non-empty list.
    while (hits.isEmpty())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    session.cancelSearch();
    CEntryDlgWin form(&books.settings);
    form.dlg->buildForm(&db);
    form.show();
    StoreItemInfo found;
    bool ready = false;
    // Captures found and ready by reference; each itemReady overwrites found.
    QObject::connect(&session, &CLookupSession::itemReady, [&](const StoreItemInfo &i) {
        found = i;
        ready = true;
    });
    for (auto _ : state) {
        ready = false;
        QElapsedTimer t;
        t.start();
        // Fetches the same first hit in every iteration.
        session.fetchItem(hits.first());
        while (!ready)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        ItemPtr item = LookupItem::build(db, found);
        form.dlg->loadItem(&db, item.get());
        // One more event pass runs work queued by loadItem before the clock stops.
        QApplication::processEvents();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_AutoAddToForm)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // A platform set by the caller is kept; otherwise the offscreen one lets the benchmark run
    // without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Lives until main returns, so g_home stays valid through every benchmark.
    TestHome home;
    g_home = &home;
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
