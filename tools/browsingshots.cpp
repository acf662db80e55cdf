// Makes the screenshots of browsing a collection in docs/screenshots/: the
// quick search in the command row, the category tree grouped by the authors,
// and the "System" scheme on a light and on a dark desktop palette (the
// window follows a palette change of the desktop at once). Run under a
// display; with TH_SCREEN_SHOT set to a shell command holding %1 each shot is
// taken from the whole screen too, e.g.
//   TH_SCREEN_SHOT='XN=63 /work/tools/xrun.sh shot %1' build/bin/th_browsingshots docs/screenshots
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "window/categorylist.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/quicksearch.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

namespace {

void settle(int ms = 500)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window into file, and the whole screen into file-screen.png when
// TH_SCREEN_SHOT says how.
void shoot(QWidget *window, const QString &file)
{
    settle();
    window->grab().save(file);
    const QString command = qEnvironmentVariable("TH_SCREEN_SHOT");
    if (command.isEmpty())
        return;
    QString screen = file;
    screen.replace(QLatin1String(".png"), QLatin1String("-screen.png"));
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command.arg(screen)});
}

// A dark desktop palette, as a dark theme of the desktop gives the program.
QPalette darkPalette()
{
    QPalette p(QColor(0x31, 0x36, 0x3b), QColor(0x2a, 0x2e, 0x32));
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, QColor(0x1b, 0x1e, 0x20));
        p.setColor(g, QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
        p.setColor(g, QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
        p.setColor(g, QPalette::ButtonText, QColor(0xfc, 0xfc, 0xfc));
        p.setColor(g, QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    }
    return p;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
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
    const QString sample = QDir(CAppSettings::locateDataFolder() + QStringLiteral("samples"))
                               .entryList({QStringLiteral("*.bth")})
                               .value(0);
    const QString copy = home.path() + QStringLiteral("/") + sample;
    QFile::copy(CAppSettings::locateDataFolder() + QStringLiteral("samples/") + sample, copy);
    th.show();
    settle();
    c->openGivenFile(copy);
    settle();

    // The quick search, typed and searched.
    CQuickSearch *search = c->ui()->quickSearch;
    search->focusText();
    search->edit->setText(QStringLiteral("the"));
    search->searchNow();
    shoot(&th, out + QStringLiteral("/quick-search.png"));
    search->edit->clear();
    search->searchNow();

    // Grouped by the authors, the first two groups open, the tree in view
    // (Settings > Layout > Vertical).
    c->ui()->layoutGroup->actions().at(0)->trigger();
    CCategoryList *cats = c->categories();
    for (QAction *a : cats->sortMenu->actions())
        if (a->text() == QLatin1String("Authors"))
            a->trigger();
    for (int t = 0; t < 2 && t < cats->tree->topLevelItemCount(); ++t)
        cats->tree->topLevelItem(t)->setExpanded(true);
    shoot(&th, out + QStringLiteral("/author-grouping.png"));

    // "System" on the desktop's palette, then on a dark one.
    const QList<QAction *> styles = c->ui()->styleGroup->actions();
    styles.at(CColourSchemes::kSystem)->trigger();
    shoot(&th, out + QStringLiteral("/system-scheme-light.png"));
    QApplication::setPalette(darkPalette());
    shoot(&th, out + QStringLiteral("/system-scheme-dark.png"));
    styles.at(0)->trigger();
    return 0;
}
