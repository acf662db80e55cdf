// Reading and writing collections of the default book structure with 1 000,
// 20 000, 50 000 and 100 000 varied items, the same files parsed by a plain
// QDataStream (the yardstick for reading), and opening 20 000 items whose
// thumbnails all come from the icon cache. Peak memory is the process's maximum resident
// size; run one size per process to read it for that size, e.g.
//   bench_storage --benchmark_filter='/100000'
#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"
#include "testkit/collectionbuilder.h"
#include "testkit/testenv.h"

#include "plainparse.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TestHome *g_home = nullptr;
CAppSettings *g_settings = nullptr;

double peakMegabytes()
{
    struct rusage ru {
    };
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss) / 1024.0;
}

// One saved collection per size, made once.
QString savedCollection(int count, bool thumbnails)
{
    static std::map<std::pair<int, bool>, QString> made;
    const auto key = std::make_pair(count, thumbnails);
    auto it = made.find(key);
    if (it != made.end())
        return it->second;
    const QString folder = g_home->path() + QStringLiteral("/c%1%2").arg(count).arg(thumbnails ? "t" : "");
    const QString path = folder + QStringLiteral("/Books.bth");
    QDir().mkpath(folder);
    // Made in a child process, so that building it does not count towards
    // the peak memory of reading and writing.
    const pid_t child = fork();
    if (child < 0)
        qFatal("fork failed");
    if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            qFatal("could not make the benchmark collection");
        made[key] = path;
        return path;
    }
    _exit(writeLargeCollection(g_settings, path, QStringLiteral("be%1").arg(count), count, thumbnails) ? 0 : 1);
}

void BM_Read(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = savedCollection(count, false);
    CStorage st;
    qsizetype items = 0;
    for (auto _ : state) {
        // Each read opens into an empty collection, as at start-up.
        auto db = std::make_unique<CCollectionDB>(&st, g_settings->folders());
        const int r = CollectionFile::load(*db, path);
        if (r != CollectionFile::Ok)
            state.SkipWithError("read failed");
        items = db->items.size();
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.counters["items"] = double(items);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1048576.0;
    state.counters["peak_MB"] = peakMegabytes();
}

// The yardsticks for BM_Read: the same file parsed with a plain QDataStream
// into QStrings that are dropped at once (keep 0), or kept until the parse is
// done, as a collection keeps its texts (keep 1).
void BM_PlainStreamParse(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool keep = state.range(1) != 0;
    const QString path = savedCollection(count, false);
    qint64 items = 0;
    for (auto _ : state) {
        QStringList kept;
        items = plainParse(path, keep ? &kept : nullptr);
        if (items != count)
            state.SkipWithError("parse failed");
        state.PauseTiming();
        kept = QStringList();
        state.ResumeTiming();
    }
    state.counters["items"] = double(items);
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_Write(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = savedCollection(count, false);
    CStorage st;
    CCollectionDB db(&st, g_settings->folders());
    if (CollectionFile::load(db, path) != CollectionFile::Ok) {
        state.SkipWithError("read failed");
        return;
    }
    for (auto _ : state) {
        // The whole safe save: temporary file, sync, ".000", rename, prune.
        if (!CollectionFile::save(db))
            state.SkipWithError("save failed");
    }
    state.counters["items"] = double(db.items.size());
    state.counters["peak_MB"] = peakMegabytes();
}

void BM_OpenWithThumbnails(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = savedCollection(count, true);
    CStorage st;
    CCollectionDB db(&st, g_settings->folders());
    for (auto _ : state) {
        if (CollectionFile::load(db, path) != CollectionFile::Ok)
            state.SkipWithError("read failed");
    }
    const int thumb = db.findField(QStringLiteral("thumb"));
    int loaded = 0;
    for (const ItemPtr &item : db.items)
        if (thumb >= 0 && !item->values.at(thumb).icon().icon.isNull())
            ++loaded;
    state.counters["thumbnails"] = loaded;
    state.counters["peak_MB"] = peakMegabytes();
}

} // namespace

BENCHMARK(BM_Read)->Arg(1000)->Arg(20000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainStreamParse)
    ->ArgsProduct({{1000, 20000, 50000, 100000}, {0, 1}})
    ->ArgNames({"", "keep"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_Write)->Arg(1000)->Arg(20000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenWithThumbnails)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char **argv)
{
    TestHome home;
    g_home = &home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QGuiApplication app(qargc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("TomeharbourageBench"));
    CAppSettings settings;
    g_settings = &settings;

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
