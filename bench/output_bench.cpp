// Output of a collection of the default book structure with varied values:
// CSV export of 50 000 books, CSV import of 100 000 rows (with the memory it
// adds: the resident size with the new items held, less the size before),
// the browsable HTML collection of 10 000, 50 000 and 100 000 books and the
// PDF list report of 10 000 and 50 000 (with when the first progress came and
// the longest time without one).
#include "data/collectiondb.h"
#include "output/csvexchange.h"
#include "output/previewtemplate.h"
#include "output/reportbuilder.h"
#include "setup/defaultstructure.h"
#include "testkit/collectionbuilder.h"
#include "testkit/testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>

#include <unistd.h>

namespace {

// Set by main before any benchmark runs; every output path below is built from it.
TestHome *g_home = nullptr;

// Reads the second field of /proc/self/statm, the resident page count, and scales it by the page
// size: 25600 pages of 4096 bytes give 100 MB. It returns 0 when the file cannot be opened or has
// fewer than two fields.
double residentMegabytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? double(parts.at(1).toLongLong()) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Builds a collection without storage and rebuilds its visible columns after filling it, before
// any export reads them.
std::unique_ptr<CCollectionDB> large(int count)
{
    auto db = std::make_unique<CCollectionDB>(nullptr);
    makeLargeCollection(*db, count, false);
    db->rebuildVisibleColumns();
    return db;
}

void BM_ExportCsv(benchmark::State &state)
{
    auto db = large(int(state.range(0)));
    const QString path = g_home->path() + QStringLiteral("/export.csv");
    // range(1) = 1 exports all fields and 0 the grid columns; range(2) = 1 builds the text in
    // memory only.
    const Csv::Columns columns = state.range(1) ? Csv::Columns::AllFields : Csv::Columns::Grid;
    for (auto _ : state) {
        if (state.range(2)) {
            // The text only, without the file.
            benchmark::DoNotOptimize(Csv::exportBytes(*db, columns));
        } else if (!Csv::exportFile(*db, path, columns)) {
            state.SkipWithError("the export failed");
        }
    }
    // The in-memory run writes no file, so it reports whatever an earlier run left at the path; in
    // the Args order below, that is the all-fields file of the second row.
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

void BM_ImportCsv(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString path = g_home->path() + QStringLiteral("/import%1.csv").arg(count);
    // The source file is made once per count and reused by later runs with the same test home, and
    // making it happens before the loop, so it is never timed.
    if (!QFile::exists(path)) {
        auto db = large(count);
        Csv::exportFile(*db, path, Csv::Columns::AllFields);
    }
    double added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh target is built in each iteration so items never pile up across iterations;
        // building it and taking the first reading stay paused.
        CCollectionDB target(nullptr);
        buildDefaultStructure(target);
        const double before = residentMegabytes();
        state.ResumeTiming();
        const Csv::ImportResult r = Csv::readFile(target, path);
        state.PauseTiming();
        if (r.items.size() != count)
            state.SkipWithError("not every row was imported");
        // Measured while r still holds the imported items, so they count; the largest rise over
        // all iterations is kept.
        added = std::max(added, residentMegabytes() - before);
        state.ResumeTiming();
    }
    state.counters["added_MB"] = added;
}

// A progress that notes when it was first called and how often.
struct ProgressWatch {
    QElapsedTimer started;
    // -1 means no progress call has come yet.
    qint64 firstMs = -1;
    qint64 longestGapMs = 0;
    // Starts at 0, so the first gap equals the time to the first call: calls at 120, 130 and 400
    // ms give firstMs 120 and longestGapMs 270.
    qint64 lastMs = 0;
    int calls = 0;
    // Restarts the timer but leaves firstMs, longestGapMs, lastMs and calls as they are, so the
    // figures span every iteration; the benchmarks that use it run once. The callback captures
    // this, so the watch must outlive it.
    Report::Progress progress()
    {
        started.start();
        return [this](int, int) {
            const qint64 now = started.elapsed();
            if (firstMs < 0)
                firstMs = now;
            longestGapMs = std::max(longestGapMs, now - lastMs);
            lastMs = now;
            ++calls;
            return true;
        };
    }
    void count(benchmark::State &state) const
    {
        state.counters["first_progress_ms"] = double(firstMs);
        state.counters["longest_gap_ms"] = double(longestGapMs);
        state.counters["progress_calls"] = calls;
    }
};

void BM_HtmlCollection(benchmark::State &state)
{
    auto db = large(int(state.range(0)));
    const Report::Table table = Report::storedTable(*db);
    const QString tmpl = Preview::generatedTemplate(db->fields);
    const QString folder = g_home->path() + QStringLiteral("/html");
    ProgressWatch watch;
    for (auto _ : state) {
        // Every page is a new file, as in a new folder.
        state.PauseTiming();
        // Deleting the previous output stays outside the timed part.
        QDir(folder).removeRecursively();
        state.ResumeTiming();
        const Report::HtmlOutcome o = Report::writeHtmlCollection(*db, table, tmpl, folder, watch.progress());
        // One page is expected per item.
        if (o.pages != db->items.size())
            state.SkipWithError("pages missing");
    }
    watch.count(state);
}

void BM_PdfListReport(benchmark::State &state)
{
    auto db = large(int(state.range(0)));
    const Report::Table table = Report::storedTable(*db);
    const QString path = g_home->path() + QStringLiteral("/list.pdf");
    ProgressWatch watch;
    for (auto _ : state)
        if (!Report::writePdfListReport(*db, table, path, watch.progress()))
            state.SkipWithError("the report failed");
    watch.count(state);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

} // namespace

// Three rows: grid columns to a file, all fields to a file, and grid columns as bytes only.
BENCHMARK(BM_ExportCsv)
    ->Args({50000, 0, 0})
    ->Args({50000, 1, 0})
    ->Args({50000, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ImportCsv)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_HtmlCollection)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PdfListReport)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    TestHome home;
    g_home = &home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt sees only the program name, leaving every flag to benchmark::Initialize, which then
    // rejects unknown ones with exit code 1.
    int qargc = 1;
    QGuiApplication app(qargc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
