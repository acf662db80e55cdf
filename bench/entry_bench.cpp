// The item form, in the program (offscreen):
//  - building the form for the default book structure (buildForm);
//  - opening it on a book: filling every editor (loadItem) and painting it,
//    the first time after the collection was opened and later,
//    in a collection of 1 000 and of 100 000 books (a "Category" box offers
//    every value the collection holds in its field);
//  - editing one book of 100 000 as "Ok" does, until the window has painted.
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "data/documentcommands.h"
#include "editing/entrydlg.h"
#include "testkit/collectionbuilder.h"
#include "testkit/testenv.h"
#include "window/collector.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QUndoStack>

#include <benchmark/benchmark.h>

#include <map>

namespace {

TestHome *g_home = nullptr;

QString savedCollection(int count)
{
    static std::map<int, QString> made;
    if (made.count(count))
        return made[count];
    CAppSettings settings;
    const QString folder = g_home->path() + QStringLiteral("/e%1").arg(count);
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/Books.bth");
    if (!writeLargeCollection(&settings, path, QStringLiteral("e%1").arg(count), count, false))
        qFatal("could not write the benchmark collection");
    made[count] = path;
    return path;
}

struct Window {
    TH th{nullptr, false};
    CCollector *c = th.collector();
    explicit Window(int count)
    {
        th.show();
        QApplication::processEvents();
        if (!c->openPath(savedCollection(count)))
            qFatal("could not open the benchmark collection");
        QApplication::processEvents();
    }
};

void BM_BuildForm(benchmark::State &state)
{
    Window w(1000);
    for (auto _ : state) {
        CEntryDlgWin win(w.c->settings(), w.c);
        QElapsedTimer t;
        t.start();
        win.dlg->buildForm(w.c->collection());
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

// The first opening after a collection was opened also counts the values
// in use of the "Category" fields (BM_FirstOpenForm); later ones only follow
// the changes.
void openForm(benchmark::State &state, bool first)
{
    Window w(int(state.range(0)));
    CEntryDlgWin *win = w.c->entryDialog();
    CCollectionDB *db = w.c->collection();
    if (!first) {
        ItemRec warm = *db->items.first();
        win->dlg->loadItem(db, &warm);
    }
    int n = 0;
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            w.c->document()->notifyStructureChanged();
            win = w.c->entryDialog();
            QApplication::processEvents();
            state.ResumeTiming();
        }
        ItemRec scratch = *db->items.at((n++ * 7919) % db->items.size());
        QElapsedTimer t;
        t.start();
        win->dlg->loadItem(db, &scratch);
        win->show();
        QApplication::processEvents(); // the first paint
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        win->hide();
        QApplication::processEvents();
    }
}

void BM_OpenForm(benchmark::State &state)
{
    openForm(state, false);
}

void BM_FirstOpenForm(benchmark::State &state)
{
    openForm(state, true);
}

void BM_EditRefresh(benchmark::State &state)
{
    Window w(100000);
    CDocument *doc = w.c->document();
    CCollectionDB *db = w.c->collection();
    int n = 0;
    for (auto _ : state) {
        const ItemRec &item = *db->items.at((n * 7919) % db->items.size());
        QList<FieldValue> after = item.values;
        after[0].setText(QStringLiteral("Edited %1").arg(n++));
        QElapsedTimer t;
        t.start();
        doc->push(new CEditItemCommand(doc, item.id, item.values, after, QStringLiteral("Edit item")));
        QApplication::processEvents();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
}

} // namespace

BENCHMARK(BM_BuildForm)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenForm)
    ->Arg(1000)
    ->Arg(100000)
    ->ArgNames({"items"})
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstOpenForm)
    ->Arg(100000)
    ->ArgNames({"items"})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditRefresh)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    TestHome home;
    g_home = &home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    {
        CAppSettings s;
        s.startupAnimation = 2;
        s.updateCheck = 0;
        s.backupCount = 0;
        s.save();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
