// The collection window's own part of starting and opening:
//  - from the end of the start-up animation to the open-collection dialog
//    showing (status text, fade-in, reading the headers of the known
//    collections, building the dialog);
//  - from choosing a 20 000-item collection to the window being ready (reading
//    the file, then the category tree, the grid, the thumbnails, the stored
//    grouping and sort), with and without thumbnails in every item, and the
//    same for 50 000 and 100 000 items, with the memory the open collection
//    adds;
//  - at 100 000 items: the whole refresh after a search or the filter turned
//    on or off (one grid fill, one sort, one tree fill, the thumbnails), and
//    deleting one item and undoing it, each until the window has painted;
//    and one keystroke of the quick search (over all fields or the title),
//    from the search running after the pause until the window has painted,
//    with the books' search texts made already and while the first search
//    over all fields makes them.
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/document.h"
#include "data/documentcommands.h"
#include "data/storage.h"
#include "testkit/collectionbuilder.h"
#include "testkit/testenv.h"
#include "filters/filtereval.h"
#include "filters/searchtexts.h"
#include "window/collector.h"
#include "window/datagrid.h"
#include "window/listwidget.h"
#include "window/collectoractions.h"
#include "window/quicksearch.h"
#include "window/openfiledlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <map>

#include <malloc.h>
#include <unistd.h>

namespace {

TestHome *g_home = nullptr;

QString savedCollection(int count, bool thumbnails)
{
    static std::map<std::pair<int, bool>, QString> made;
    const auto key = std::make_pair(count, thumbnails);
    if (made.count(key))
        return made[key];
    CAppSettings settings;
    const QString folder = g_home->path() + QStringLiteral("/c%1%2").arg(count).arg(thumbnails ? "t" : "");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Books.bth");
    if (!writeLargeCollection(&settings, path, QStringLiteral("w%1").arg(count), count, thumbnails))
        qFatal("could not write the benchmark collection");
    made[key] = path;
    return path;
}

void BM_AnimationEndToOpenDialog(benchmark::State &state)
{
    // The known list holds the sample and two large collections.
    savedCollection(20000, false);
    savedCollection(1000, false);
    for (auto _ : state) {
        TH th(nullptr, false);
        th.show();
        QApplication::processEvents();
        QElapsedTimer t;
        bool seen = false;
        // Polls for the dialog and closes it as soon as it shows.
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&]() {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->findChild<COpenFileDlg *>()) {
                    if (!seen)
                        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
                    seen = true;
                    w->close();
                }
            }
        });
        poll.start(1);
        t.start();
        th.collector()->beginFadeIn();
        while (!seen)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

// The resident memory of the process in megabytes.
double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

// Opening through the window's own open path until the views have painted.
// added_MB: what the process holds more once the collection is open (freed
// memory handed back to the system before and after).
void BM_OpenInWindow(benchmark::State &state)
{
    const bool thumbnails = state.range(0) != 0;
    const QString path = savedCollection(int(state.range(1)), thumbnails);
    double added = 0;
    for (auto _ : state) {
        TH th(nullptr, false);
        th.show();
        QApplication::processEvents();
        malloc_trim(0);
        const double before = residentMegabytes();
        QElapsedTimer t;
        t.start();
        if (!th.collector()->openPath(path))
            state.SkipWithError("open failed");
        QApplication::processEvents(); // the first paint of the filled views
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        malloc_trim(0);
        added = residentMegabytes() - before;
        state.ResumeTiming();
    }
    state.counters["added_MB"] = added;
}

// A window showing the 100 000-item collection, with a filter to turn on
// and off (books whose title contains "a").
struct BigWindow {
    TH th{nullptr, false};
    CCollector *c = th.collector();
    BigWindow()
    {
        th.show();
        QApplication::processEvents();
        if (!c->openPath(savedCollection(100000, false)))
            qFatal("could not open the benchmark collection");
        FilterDef f;
        f.name = QStringLiteral("With a");
        FilterCond cond;
        cond.op = 3;
        cond.field = 0;
        cond.value = QStringLiteral("a");
        f.conds << cond;
        c->collection()->filters = {FilterDef{QStringLiteral("All"), {}}, f};
        QApplication::processEvents();
    }
};

void BM_RefreshAfterFinding(benchmark::State &state)
{
    BigWindow w;
    const bool search = state.range(0) != 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (search) {
            applySearch(*w.c->collection(), 0, QStringLiteral("the"));
            w.c->document()->notifyFindingChanged();
        } else {
            w.c->collection()->lastFilter = 3; // "With a"
            w.c->OnFilterTrig();
        }
        QApplication::processEvents();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

// Each keystroke adds a letter ("r", "ri", "riv", ...; then back to none):
// the time from the pause ending to the painted window. A search before the
// first makes the search texts (BM_QuickSearchFirstKeystroke times that);
// texts_MB is what they hold.
void BM_QuickSearchKeystroke(benchmark::State &state)
{
    BigWindow w;
    CQuickSearch *search = w.c->ui()->quickSearch;
    search->fieldBox->setCurrentIndex(state.range(0) != 0 ? 1 : 0);
    search->edit->setText(QStringLiteral("x"));
    search->searchNow();
    QApplication::processEvents();
    const QString word = QStringLiteral("river");
    int typed = 0;
    for (auto _ : state) {
        typed = (typed + 1) % (int(word.size()) + 1);
        search->edit->setText(word.left(typed));
        QElapsedTimer t;
        t.start();
        search->searchNow();
        QApplication::processEvents();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    state.counters["texts_MB"] = double(SearchTexts::heldBytes(*w.c->collection())) / 1048576.0;
}

// The first letter typed over all fields after the collection opened (or
// after a change of structure): every book's search text is made. added_MB:
// what the process holds more once they are made.
void BM_QuickSearchFirstKeystroke(benchmark::State &state)
{
    BigWindow w;
    CQuickSearch *search = w.c->ui()->quickSearch;
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        search->edit->clear();
        search->searchNow();
        QApplication::processEvents();
        SearchTexts::dropAll(*w.c->collection());
        search->edit->setText(QStringLiteral("r"));
        malloc_trim(0);
        const double before = residentMegabytes();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        search->searchNow();
        QApplication::processEvents();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        malloc_trim(0);
        added = residentMegabytes() - before;
        state.ResumeTiming();
    }
    state.counters["added_MB"] = added;
}

void BM_DeleteAndUndo(benchmark::State &state)
{
    BigWindow w;
    CDocument *doc = w.c->document();
    const bool undo = state.range(0) != 0;
    for (auto _ : state) {
        const qint32 id = w.c->collection()->items.at(w.c->collection()->items.size() / 2)->id;
        QElapsedTimer t;
        t.start();
        doc->push(new CRemoveItemCommand(doc, id, QStringLiteral("Delete item")));
        QApplication::processEvents();
        const double deleting = double(t.nsecsElapsed()) / 1e9;
        t.restart();
        doc->undoStack()->undo();
        QApplication::processEvents();
        state.SetIterationTime(undo ? double(t.nsecsElapsed()) / 1e9 : deleting);
    }
}

void BM_ReadOnly(benchmark::State &state)
{
    const bool thumbnails = state.range(0) != 0;
    const QString path = savedCollection(20000, thumbnails);
    CAppSettings settings;
    for (auto _ : state) {
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        QElapsedTimer t;
        t.start();
        if (CollectionFile::load(db, path) != CollectionFile::Ok)
            state.SkipWithError("read failed");
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

} // namespace

BENCHMARK(BM_AnimationEndToOpenDialog)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOnly)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenInWindow)
    ->Args({0, 20000})
    ->Args({1, 20000})
    ->Args({0, 50000})
    ->Args({0, 100000})
    ->ArgNames({"thumbnails", "items"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshAfterFinding)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"search"})
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSearchKeystroke)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"titleOnly"})
    ->UseManualTime()
    ->Iterations(6)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickSearchFirstKeystroke)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteAndUndo)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"undo"})
    ->UseManualTime()
    ->Iterations(4)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    TestHome home;
    g_home = &home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's preview is a web page: as the program does, its sandbox
    // is left off for root, and it shares the OpenGL contexts.
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    {
        CAppSettings s;
        s.startupAnimation = 2;
        s.updateCheck = 0;
        s.backupCount = 0;
        s.save();
        s.load();
        s.addKnownCollection(savedCollection(20000, false), true);
        s.addKnownCollection(savedCollection(1000, false), true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
