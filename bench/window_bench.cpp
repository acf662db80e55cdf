// The collection window's own part of starting and opening:
//  - from the end of the start-up animation to the open-collection dialog
//    showing (status text, fade-in, reading the headers of the known
//    collections, building the dialog);
//  - from choosing a 20 000-item collection to the window being ready (reading
//    the file, then the category tree, the grid, the thumbnails, the stored
//    grouping and sort), with and without thumbnails in every item.
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"
#include "testkit/collectionbuilder.h"
#include "testkit/testenv.h"
#include "window/collector.h"
#include "window/openfiledlg.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <map>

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

void BM_OpenInWindow(benchmark::State &state)
{
    const bool thumbnails = state.range(0) != 0;
    const QString path = savedCollection(20000, thumbnails);
    for (auto _ : state) {
        TH th(nullptr, false);
        th.show();
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        if (!th.collector()->openPath(path))
            state.SkipWithError("open failed");
        QApplication::processEvents(); // the first paint of the filled views
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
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
BENCHMARK(BM_OpenInWindow)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
        s.load();
        s.addKnownCollection(savedCollection(20000, false), true);
        s.addKnownCollection(savedCollection(1000, false), true);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
