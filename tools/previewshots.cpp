// Makes the item preview's screenshots in docs/screenshots/: the collection
// window with the sample collection, one shot per template in a light and a
// dark colour scheme, and the statistics view. The web page is drawn by the
// web engine, so the shots are taken from the screen:
//   xvfb-run -a -s "-screen 0 1400x900x24" build/bin/th_previewshots docs/screenshots
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "output/itempreview.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/listwidget.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Polls isBusy every 25 ms, giving up after 200 polls (about 5 s), then waits another 500 ms so
// the finished page has time to be drawn.
void waitForPage(CItemPreview *p)
{
    for (int i = 0; i < 200 && p->isBusy(); ++i)
        settle(25);
    settle(500);
}

// Window id 0 grabs the whole screen, cut to the widget's global rectangle, so anything lying over
// the widget is in the shot too.
void shoot(QWidget *w, const QString &file)
{
    const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(file);
}

// Turns a template name into a file-name part: "Card View" becomes "card-view".
QString slug(QString text)
{
    text = text.toLower();
    text.replace(QLatin1Char(' '), QLatin1Char('-'));
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    // HOME and the XDG folders point into a temporary folder, so the settings and data written
    // here never touch the user's own.
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // Must be set before the QApplication exists for the web engine to draw its pages.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    const QString out = app.arguments().value(1, QStringLiteral("."));
    QDir().mkpath(out);
    {
        CAppSettings s;
        s.startupAnimation = 2;
        s.updateCheck = 0;
        s.save();
    }
    TH th(nullptr, false);
    CCollector *c = th.collector();
    const QString folder = CAppSettings::locateDataFolder() + QStringLiteral("samples/");
    const QString sample = QDir(folder).entryList({QStringLiteral("*.bth")}).value(0);
    const QString copy = home.path() + QStringLiteral("/") + sample;
    QFile::copy(folder + sample, copy);
    // Pictures are copied from the sample's folder of the same base name ("x.bth" has "x/") next
    // to the copy, so the preview finds them.
    QDir().mkpath(home.path() + QStringLiteral("/") + QFileInfo(sample).completeBaseName());
    for (const QString &f : QDir(folder + QFileInfo(sample).completeBaseName()).entryList(QDir::Files))
        QFile::copy(folder + QFileInfo(sample).completeBaseName() + QStringLiteral("/") + f,
                    home.path() + QStringLiteral("/") + QFileInfo(sample).completeBaseName() + QStringLiteral("/") + f);

    th.resize(1360, 860);
    th.move(20, 20);
    th.show();
    settle(600);
    c->openGivenFile(copy);
    settle(600);
    c->innerSplitter->setSizes({560, 640});

    // The item with the most pictures, and a rating.
    CCollectionDB *db = c->collection();
    const int images = db->findField(QStringLiteral("images"));
    const int rating = db->findField(QStringLiteral("rating"));
    // Keeps the first item with the most pictures; later items replace it only when they have
    // strictly more.
    int best = 0;
    for (int i = 0; i < db->items.size(); ++i)
        if (db->items.at(i)->values.value(images).intList().size()
            > db->items.at(best)->values.value(images).intList().size())
            best = i;
    // A missing rating field gives a negative index and is left alone; a rating below 3 is raised
    // to 4 in memory only, never saved.
    if (rating >= 0 && db->items.at(best)->values.value(rating).toInt() < 3)
        db->items.at(best)->values[rating].setInt(4);
    c->views()->selectItemIndex(best);
    CItemPreview *p = c->preview();

    // The numbers are positions in the style group's actions; each name goes into the shot's file
    // name.
    const QList<QPair<int, QString>> schemes{{0, QStringLiteral("silver")}, {8, QStringLiteral("blackberry")}};
    for (const auto &[scheme, name] : schemes) {
        c->ui()->styleGroup->actions().at(scheme)->trigger();
        for (int t = 0; t < p->templateActions.size(); ++t) {
            p->templateActions.at(t)->trigger();
            waitForPage(p);
            // Template 0 is the generated page; the others are named after their files, so "Card
            // View.html" gives "preview-card-view-silver.png".
            const QString label = t == 0 ? QStringLiteral("generated")
                                         : slug(QFileInfo(p->templateFiles.at(t)).completeBaseName());
            shoot(p, out + QStringLiteral("/preview-%1-%2.png").arg(label, name));
        }
        p->OnStat();
        settle(400);
        shoot(p, out + QStringLiteral("/preview-statistics-%1.png").arg(name));
        // Leaves the statistics for the item view before the next scheme's templates are shot.
        p->OnDetails();
    }
    // The window shot uses scheme 0 with the second template.
    c->ui()->styleGroup->actions().at(0)->trigger();
    p->templateActions.at(1)->trigger();
    waitForPage(p);
    shoot(&th, out + QStringLiteral("/main-window-preview.png"));
    return 0;
}
