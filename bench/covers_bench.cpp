// Opening collections whose books all have covers, through the window's own
// open path: 20 000 and 100 000 books, each with its own 300 x 450 JPEG cover
// (made by this benchmark), with an empty thumbnail cache ("cold") and with
// the cache the first open left ("warm"), and the same books without covers
// as the yardstick.
//
//   paint_ms    choosing the file until the window has painted the grid
//   visible_ms  until every visible row of the grid shows its thumbnail
//   all_ms      until every thumbnail of the collection is made (cold) or
//               known (warm); the window takes input all the while
//   added_MB    what the process holds more once the visible thumbnails show
//   done_MB     the same once every thumbnail is made
//
// The collections and covers are written once into TH_COVERS_BENCH (default
// /tmp/th-covers-bench) and kept there for later runs; the settings and
// thumbnail cache live in a home folder of the run's own.
//
//   build/bin/bench_covers --benchmark_filter='Covers/items:20000'
#include "app/appsettings.h"
#include "app/th.h"
#include "benchcover.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"
#include "testkit/collectionbuilder.h"
#include "testkit/testenv.h"
#include "window/collector.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "window/listwidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

namespace {

QString benchFolder()
{
    const QString f = qEnvironmentVariable("TH_COVERS_BENCH", QStringLiteral("/tmp/th-covers-bench"));
    QDir().mkpath(f);
    return f;
}

double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

// The collection of count books in the bench folder (written once), with a
// cover for every book when covers is set.
QString collection(int count, bool covers)
{
    const QString folder = benchFolder() + QStringLiteral("/%1%2").arg(covers ? "covers" : "plain").arg(count);
    const QString path = folder + QStringLiteral("/Books.bth");
    const QString done = folder + QStringLiteral("/complete");
    if (QFileInfo::exists(done))
        return path;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    CAppSettings settings;
    CStorage st;
    st.keepIconCache = false;
    CCollectionDB db(&st, settings.folders());
    db.collectionId = QStringLiteral("covers%1%2").arg(covers ? "c" : "p").arg(count);
    db.location = CollectionLocation::ofFile(path, CPictureFolder::New);
    makeLargeCollection(db, count, false);
    const int thumb = db.findField(QStringLiteral("thumb"));
    const int images = db.findField(QStringLiteral("images"));
    if (covers) {
        QDir().mkpath(db.location.pictureFolder());
        for (int i = 0; i < db.items.size(); ++i) {
            const qint32 n = i + 1;
            if (!benchCover(n).save(st.imageFileName(quint32(n)), "JPG", 85))
                qFatal("could not write a cover");
            QList<FieldValue> &v = db.items[i]->values;
            if (images >= 0)
                v[images].setIntList({n});
            IconValue ic;
            ic.imageNo = n;
            ic.cacheKey = 1800000000000LL + i;
            v[thumb].setIcon(ic);
        }
    }
    if (!CollectionFile::save(db))
        qFatal("could not write the benchmark collection");
    QFile f(done);
    f.open(QIODevice::WriteOnly);
    return path;
}

// Whether every row the grid shows has its thumbnail (true at once without
// a thumbnail column on screen).
bool visibleThumbnailsShown(CCollector *c)
{
    CDataGrid *grid = c->views()->grid;
    auto *model = qobject_cast<CGridModel *>(grid->model());
    if (!model)
        return true;
    const int thumb = c->collection()->findField(QStringLiteral("thumb"));
    int column = -1;
    for (int k = 0; k < model->columnCount(); ++k)
        if (model->fieldOfColumn(k) == thumb)
            column = k;
    if (column < 0)
        return true;
    const int first = grid->rowAt(0);
    int last = grid->rowAt(grid->viewport()->height() - 1);
    if (first < 0)
        return true;
    if (last < 0)
        last = model->rowCount() - 1;
    for (int r = first; r <= last; ++r) {
        if (grid->isRowHidden(r))
            continue;
        // Only a book with a cover has a thumbnail to wait for.
        const ItemRec *item = c->collection()->items.value(model->itemIndexOfRow(r)).get();
        const IconValue *icon = item && thumb < item->values.size() ? item->values.at(thumb).iconPtr() : nullptr;
        if (!icon || icon->imageNo == 0)
            continue;
        const QVariant d = model->data(model->index(r, column), Qt::DecorationRole);
        if (d.isNull() || d.value<QIcon>().isNull())
            return false;
    }
    return true;
}

// Whether every thumbnail of the collection is made (or known) by now.
bool allThumbnailsMade(CCollector *c)
{
    CStorage *st = c->collection()->storage();
    return !st || st->thumbnailsPending() == 0;
}

void BM_Covers(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool covers = state.range(1) != 0;
    const bool warm = state.range(2) != 0;
    const QString path = collection(count, covers);
    double paint = 0, visible = 0, all = 0, added = 0, done = 0;
    for (auto _ : state) {
        if (warm) {
            // A first open fills the cache.
            TH first(nullptr, false);
            first.show();
            QApplication::processEvents();
            if (!first.collector()->openPath(path))
                state.SkipWithError("open failed");
            while (!allThumbnailsMade(first.collector()))
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        } else {
            CAppSettings settings;
            CStorage st;
            CCollectionDB db(&st, settings.folders());
            db.location = CollectionLocation::ofFile(path);
            db.collectionId = QStringLiteral("covers%1%2").arg(covers ? "c" : "p").arg(count);
            QDir(db.location.iconCacheFolder(settings.folders().appData, db.collectionId)).removeRecursively();
        }
        QApplication::processEvents();
        TH th(nullptr, false);
        th.resize(1200, 800);
        th.show();
        QApplication::processEvents();
        CCollector *c = th.collector();
        malloc_trim(0);
        const double before = residentMegabytes();
        QElapsedTimer t;
        t.start();
        if (!c->openPath(path))
            state.SkipWithError("open failed");
        QApplication::processEvents(); // the first paint of the filled views
        paint = double(t.nsecsElapsed()) / 1e6;
        while (!visibleThumbnailsShown(c))
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        visible = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(paint / 1000);
        state.PauseTiming();
        malloc_trim(0);
        added = residentMegabytes() - before;
        state.ResumeTiming();
        while (!allThumbnailsMade(c))
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        all = double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        malloc_trim(0);
        done = residentMegabytes() - before;
        state.ResumeTiming();
    }
    state.counters["paint_ms"] = paint;
    state.counters["visible_ms"] = visible;
    state.counters["all_ms"] = all;
    state.counters["added_MB"] = added;
    state.counters["done_MB"] = done;
}

} // namespace

BENCHMARK(BM_Covers)
    ->Args({20000, 0, 0})
    ->Args({20000, 1, 0})
    ->Args({20000, 1, 1})
    ->Args({100000, 0, 0})
    ->Args({100000, 1, 0})
    ->Args({100000, 1, 1})
    ->ArgNames({"items", "covers", "warm"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    TestHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    writeQuietSettings();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
