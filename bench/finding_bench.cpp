// Speed and memory of finding items with a 100 000-item collection of the
// default book structure: filter evaluation, the grid, the category tree and
// the thumbnail list. Memory figures are the growth of the resident set.
#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "filters/filtereval.h"
#include "window/categorylist.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "testkit/collectionbuilder.h"
#include "window/listwidget.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Every benchmark here shares one collection of this many items; BM_TableWidgetCells20k uses only
// its first 20 000.
constexpr int kItems = 100000;

// Reads the VmRSS line, which the kernel gives in kB, and turns it into MB. For example "VmRSS:
// 204800 kB" becomes "204800 kB" once the label is dropped and the rest trimmed, its first word is
// 204800, and that divided by 1024 gives 200.0. If the file cannot be opened or has no such line
// the result is 0, so a difference of two readings is then 0 too.
double residentMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// The settings are made before the collection, and as members they are destroyed after it.
struct Fixture {
    Fixture()
    {
        settings = std::make_unique<CAppSettings>();
        db = makeFindingCollection(kItems);
    }
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CCollectionDB> db;
};

// A function-local static, so the 100 000-item collection is built only once; main calls this
// before any benchmark runs so that no benchmark's time includes the build. The benchmarks change
// db.filters and activeFilter on this shared object, and those that set activeFilter put it back
// to 0.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Title contains "7", or status "Wanted" and a rating above "2".
FilterDef threeConditions(const CCollectionDB &db)
{
    FilterDef def;
    FilterCond a;
    a.joiner = 1;
    a.op = FilterOp::Contains;
    a.field = db.findField(QStringLiteral("title"));
    a.value = QStringLiteral("7");
    FilterCond b;
    b.joiner = FilterJoin::Or;
    b.op = FilterOp::Equal;
    b.field = db.findField(QStringLiteral("stat"));
    b.value = QStringLiteral("wanted");
    FilterCond c;
    c.joiner = FilterJoin::And;
    c.op = FilterOp::Greater;
    c.field = db.findField(QStringLiteral("rating"));
    c.value = QStringLiteral("2");
    def.conds = {a, b, c};
    def.name = QStringLiteral("bench");
    return def;
}

// Sets the same one-filter list and activeFilter 2 that BM_FillGrid's filter:2 case uses, and
// resets activeFilter to 0 at the end for the benchmarks that follow on the shared fixture.
void BM_PassesFilter(benchmark::State &state)
{
    CCollectionDB &db = *fixture().db;
    db.filters = {threeConditions(db)};
    db.activeFilter = 2;
    int passed = 0;
    for (auto _ : state) {
        passed = 0;
        // std::as_const keeps the range-for from calling the non-const begin(), which could detach
        // the implicitly shared QList.
        for (const ItemPtr &item : std::as_const(db.items))
            passed += passesFilter(db, item);
        benchmark::DoNotOptimize(passed);
    }
    // Holds the count from the last iteration; each iteration computes the same count.
    state.counters["passed"] = passed;
    db.activeFilter = 0;
}
BENCHMARK(BM_PassesFilter)->Unit(benchmark::kMillisecond);

// Fills the grid with every row and the default columns and paints it once.
void BM_FillGrid(benchmark::State &state)
{
    Fixture &fx = fixture();
    // The filter choice and the list are set before the views are built, so the first fill already
    // sees them.
    fx.db->activeFilter = int(state.range(0));
    fx.db->filters = {threeConditions(*fx.db)};
    CListWidget views(fx.settings.get(), fx.db.get());
    views.resize(900, 600);
    views.show();
    for (auto _ : state) {
        views.fillItemViews(true);
        // repaint() paints at once rather than scheduling a paint, so each iteration's time
        // includes painting the grid.
        views.grid->viewport()->repaint();
    }
    // Read after the last fill: the rows the grid holds with this filter.
    state.counters["rows"] = views.grid->gridModel()->rowCount();
    state.counters["columns"] = views.grid->gridModel()->columnCount();
    fx.db->activeFilter = 0;
}
BENCHMARK(BM_FillGrid)->Arg(0)->Arg(2)->ArgNames({"filter"})->Unit(benchmark::kMillisecond);

// Sorting the grid by a column header (titles, as text).
void BM_SortGrid(benchmark::State &state)
{
    Fixture &fx = fixture();
    CListWidget views(fx.settings.get(), fx.db.get());
    // The grid is filled but never shown, so only the sort itself is timed.
    views.fillItemViews(false);
    Qt::SortOrder order = Qt::AscendingOrder;
    for (auto _ : state) {
        views.grid->sortByColumn(0, order);
        // The order flips each time, so every iteration reverses the previous result instead of
        // sorting rows that are already in order.
        order = order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    }
}
BENCHMARK(BM_SortGrid)->Unit(benchmark::kMillisecond);

void BM_CategoryTree(benchmark::State &state)
{
    Fixture &fx = fixture();
    CCategoryList cats(fx.settings.get(), fx.db.get());
    cats.resize(250, 600);
    cats.show();
    // fill() comes before choiceCount() so that the count reflects the filled list. An argument of
    // -1 maps to the last choice, and any other argument is used as it stands.
    cats.fill();
    // -1: the last choice, the authors (a Text List: one group per person).
    const int choice = state.range(0) < 0 ? cats.choiceCount() - 1 : int(state.range(0));
    for (auto _ : state) {
        cats.activateChoice(choice);
        cats.tree->viewport()->repaint();
    }
    state.counters["groups"] = cats.tree->topLevelItemCount();
}
// 0 Publisher (300 values), 2 Status (fixed choices), 5 Genre (several groups per item), -1 Authors.
BENCHMARK(BM_CategoryTree)->Arg(0)->Arg(2)->Arg(5)->Arg(-1)->ArgNames({"choice"})->Unit(benchmark::kMillisecond);

void BM_Thumbnails(benchmark::State &state)
{
    Fixture &fx = fixture();
    CListWidget views(fx.settings.get(), fx.db.get());
    views.resize(900, 600);
    views.show();
    views.OnThumb();
    for (auto _ : state) {
        views.fillThumbnails();
        // Laying out the items at once, before the repaint, puts the layout cost inside the
        // iteration.
        views.thumbs->doItemsLayout();
        views.thumbs->viewport()->repaint();
    }
    state.counters["entries"] = views.thumbs->count();
}
BENCHMARK(BM_Thumbnails)->Unit(benchmark::kMillisecond);

// Memory the views add: grid, thumbnails and category tree filled from the collection.
void BM_ViewsMemory(benchmark::State &state)
{
    Fixture &fx = fixture();
    double added = 0;
    for (auto _ : state) {
        const double before = residentMB();
        // The widgets are made inside the iteration and freed only when it ends, after the
        // reading, so the growth measured still includes them. Choice 5 is the Genre grouping.
        auto views = std::make_unique<CListWidget>(fx.settings.get(), fx.db.get());
        auto cats = std::make_unique<CCategoryList>(fx.settings.get(), fx.db.get());
        views->resize(900, 600);
        views->show();
        views->fillItemViews(true);
        views->fillThumbnails();
        views->thumbs->doItemsLayout();
        cats->fill();
        cats->activateChoice(5);
        // Runs any posted events before the second reading so that their allocations are counted.
        QApplication::processEvents();
        added = residentMB() - before;
    }
    state.counters["added_MB"] = added;
}
BENCHMARK(BM_ViewsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// For comparison: the same grid made of one QTableWidgetItem per cell, with
// 20 000 items (time and memory grow linearly with the items).
void BM_TableWidgetCells20k(benchmark::State &state)
{
    Fixture &fx = fixture();
    const CCollectionDB &db = *fx.db;
    // Needs at least this many items in the collection, which kItems provides.
    const int rows = 20000;
    double added = 0;
    for (auto _ : state) {
        const double before = residentMB();
        auto table = std::make_unique<QTableWidget>();
        table->setColumnCount(db.visibleColumns.size());
        table->setRowCount(rows);
        // The grid model is used only to get the same cell texts as the grid; the table is never
        // shown.
        CGridModel texts(fx.db.get());
        texts.refill();
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < db.visibleColumns.size(); ++c) {
                auto *cell = new QTableWidgetItem(texts.cellTextAt(r, c));
                cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                if (c == 0)
                    cell->setData(Qt::UserRole, db.items.at(r)->id);
                table->setItem(r, c, cell);
            }
        added = residentMB() - before;
    }
    state.counters["added_MB"] = added;
}
BENCHMARK(BM_TableWidgetCells20k)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Offscreen is forced here even when QT_QPA_PLATFORM is already set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    // HOME and the XDG folders point into the temporary directory before QApplication exists, so
    // settings and data go there. The directory is removed when main returns.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Builds the shared collection before benchmarking starts.
    fixture();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
