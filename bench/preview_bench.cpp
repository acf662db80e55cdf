// The item preview: making the page of an item with 16 pictures (text only,
// per template), the page shown after a selection change (offscreen, until
// the web engine says it has loaded) and the statistics of 100 000 items.
#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "output/collectionstats.h"
#include "output/itempreview.h"
#include "output/previewtemplate.h"
#include "setup/defaultstructure.h"
#include "testkit/collectionbuilder.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

constexpr int kPictures = 16;

// A shelf of the default structure with real pictures in its picture folder;
// every item has 16 of them and its texts filled.
struct Shelf {
    // Holds the collection file and picture folder; QTemporaryDir deletes it when the Shelf is
    // destroyed.
    QTemporaryDir dir;
    CStorage storage;
    // Declared after storage, so storage is already built when db receives its address.
    CCollectionDB db{&storage};

    // The 16 pictures are stored once and the same list of ids is given to every item, so item
    // count does not multiply picture files.
    explicit Shelf(int items)
    {
        buildDefaultStructure(db);
        db.location = CollectionLocation::ofFile(dir.path() + QStringLiteral("/Shelf.bth"));
        QDir().mkpath(storage.imageFolder());
        QList<qint32> pictures;
        for (int i = 0; i < kPictures; ++i) {
            QImage cover(300, 420, QImage::Format_RGB32);
            // With i * 22 the hues run from 0 to 330 for the 16 pictures, all below 360.
            cover.fill(QColor::fromHsv(i * 22, 120, 160));
            QPainter(&cover).drawEllipse(40, 60, 220, 300);
            pictures.append(storage.addImage(cover));
        }
        auto text = [this](ItemRec *item, const char *key, const QString &t) {
            item->values[db.findField(QLatin1String(key))].setText(t);
        };
        for (int i = 0; i < items; ++i) {
            auto *item = new ItemRec;
            db.initItem(item);
            text(item, "title", QStringLiteral("The Book of %1 & Other <Stories>").arg(i));
            text(item, "publ", QStringLiteral("Harbour Press"));
            text(item, "plot", QStringLiteral("A long plot. ").repeated(40));
            item->values[db.findField(QStringLiteral("authors"))].setTextList(
                {QStringLiteral("Ann Author"), QStringLiteral("Bo Writer")});
            item->values[db.findField(QStringLiteral("genre"))].setIntList({1, 4, 7});
            item->values[db.findField(QStringLiteral("rating"))].setInt(1 + i % 5);
            item->values[db.findField(QStringLiteral("price"))].setDouble(12.5 + i);
            item->values[db.findField(QStringLiteral("images"))].setIntList(pictures);
            db.appendItem(item);
        }
        db.currencyPosition = 2;
        db.currencyFormat = 1;
        db.currencySymbol = QStringLiteral("EUR");
    }
};

// Index 0 gives the template generated from the fields; any other index reads the file of that
// entry in templates.cfg, and an index past the list's end yields a default-constructed entry.
QString templateText(int index, const CCollectionDB &db)
{
    if (index == 0)
        return Preview::generatedTemplate(db.fields);
    const QList<Preview::TemplateEntry> list = Preview::readTemplateList(
        CAppSettings::locateDataFolder() + QStringLiteral("templates/"), QStringLiteral("templates.cfg"));
    QString text;
    Preview::readTemplateFile(list.value(index).filePath, &text);
    return text;
}

// The template file is read once before the loop, while the generated template is made again in
// each iteration; the page size of the last pass is reported as page_chars.
void BM_RenderPage16Pictures(benchmark::State &state)
{
    Shelf shelf(1);
    const int index = int(state.range(0));
    const QString fileTemplate = templateText(index, shelf.db);
    const Preview::ImagePath paths = Preview::storeImagePath(shelf.db);
    qsizetype size = 0;
    for (auto _ : state) {
        // The generated template is made again for every page, as the panel does.
        const QString tmpl = index == 0 ? Preview::generatedTemplate(shelf.db.fields) : fileTemplate;
        const QString page = Preview::withPageColours(
            Preview::renderPage(tmpl, shelf.db, shelf.db.items.first().get(), paths), Preview::PageColours());
        size = page.size();
        benchmark::DoNotOptimize(page);
    }
    state.counters["page_chars"] = double(size);
}
// DenseRange(0, 3) runs templates 0, 1, 2 and 3.
BENCHMARK(BM_RenderPage16Pictures)->DenseRange(0, 3)->ArgNames({"template"})->Unit(benchmark::kMillisecond);

// From setItem until the page has loaded, each time the next item (so no
// page is served from before).
void BM_PageAfterSelection(benchmark::State &state)
{
    // Static, so the 200-item shelf and the settings are built on the first call and shared by all
    // four template runs.
    static Shelf shelf(200);
    static CAppSettings settings;
    CItemPreview preview(&settings);
    preview.resize(640, 760);
    preview.show();
    preview.loadTemplates(settings.templatesFolder, QStringLiteral("templates.cfg"));
    // Selects the template by its position in templateActions, matching the benchmark argument.
    preview.templateActions.value(int(state.range(0)))->trigger();
    // Polls isBusy and waits at most 5 ms per event pass.
    auto waitIdle = [&preview] {
        while (preview.isBusy())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    };
    // Lets the template switch finish before the first timed selection.
    waitIdle();
    int next = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // next++ % 200 cycles through the items; with 60 iterations per run, no item is shown
        // twice within a run.
        preview.setItem(&shelf.db, shelf.db.items.at(next++ % shelf.db.items.size()).get());
        waitIdle();
        // duration<double> converts the steady clock span to seconds for SetIterationTime.
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_PageAfterSelection)
    ->DenseRange(0, 3)
    ->ArgNames({"template"})
    ->UseManualTime()
    ->Iterations(60)
    ->Unit(benchmark::kMillisecond);

void BM_Statistics100k(benchmark::State &state)
{
    // Static and filled only while still empty, so the 100 000 items are built once, whatever the
    // repetitions.
    static CCollectionDB db(nullptr);
    if (db.items.isEmpty())
        makeLargeCollection(db, 100000, false);
    for (auto _ : state) {
        const CollectionStats s = collectionStats(db);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_Statistics100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Always offscreen, whatever the caller has set.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    QTemporaryDir home;
    // HOME and the XDG folders point into the temporary directory, so settings and data resolved
    // through them stay there and are removed when main returns.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toLocal8Bit());
    // Must be set before the QApplication is constructed on the next line.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
