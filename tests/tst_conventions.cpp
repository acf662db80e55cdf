// Desktop conventions of the collection window: keys shown in the menus, the
// title the desktop shows, the item count and filter, what an empty window
// says, and a word when no browser or mail program can be started. And the
// conventions of the sources: the core includes no widget, and no folder
// includes the windows and dialogs above it.
#include "app/appsettings.h"
#include "app/settingsdlg.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "filters/filtereval.h"
#include "setup/defaultstructure.h"
#include "testenv.h"
#include "window/collector.h"
#include "window/manualwindow.h"
#include "window/collectoractions.h"
#include "ui/infodlg.h"
#include "window/listwidget.h"
#include "window/quicksearch.h"
#include "windowfixtures.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include <functional>

namespace {

// The sources a list of the build names: "folder/name.cpp" for each entry of
// the CORE_SOURCES or GUI_SOURCES lists of every folder's .cmake files.
QStringList listedSources(const QString &list)
{
    QStringList out;
    const QDir root(QStringLiteral(TH_SOURCE_DIR));
    const QRegularExpression block(QStringLiteral("list\\(APPEND %1([^)]*)\\)").arg(list));
    const QRegularExpression entry(QStringLiteral("\\$\\{CMAKE_CURRENT_LIST_DIR\\}/(\\S+\\.cpp)"));
    for (const QString &folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const QString &cmake : QDir(root.filePath(folder)).entryList({QStringLiteral("*.cmake")}, QDir::Files)) {
            QFile f(root.filePath(folder + QLatin1Char('/') + cmake));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto b = block.globalMatch(text); b.hasNext();)
                for (auto e = entry.globalMatch(b.next().captured(1)); e.hasNext();)
                    out << folder + QLatin1Char('/') + e.next().captured(1);
        }
    }
    return out;
}

// The includes of a file: "name" for <name>, and "x/y.h" for "x/y.h".
QStringList includesOf(const QString &relative)
{
    QFile f(QStringLiteral(TH_SOURCE_DIR "/") + relative);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*[<\"]([^>\"]+)[>\"]"),
                                            QRegularExpression::MultilineOption);
    QStringList out;
    for (auto m = include.globalMatch(QString::fromUtf8(f.readAll())); m.hasNext();)
        out << m.next().captured(1);
    return out;
}

QString withoutExtension(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('.')));
}

// A Qt header of the widget, printing, multimedia-widget or web-engine modules.
bool isWidgetHeader(const QString &name)
{
    static const QStringList modules{QStringLiteral("QtWidgets"),           QStringLiteral("QtPrintSupport"),
                                     QStringLiteral("QtMultimediaWidgets"), QStringLiteral("QtWebEngineWidgets"),
                                     QStringLiteral("QtWebEngineCore"),     QStringLiteral("QtWebEngineQuick")};
    const QString headers = QLibraryInfo::path(QLibraryInfo::HeadersPath);
    for (const QString &module : modules) {
        if (name == module || name.startsWith(module + QLatin1Char('/')))
            return true;
        if (!name.contains(QLatin1Char('/'))
            && QFile::exists(headers + QLatin1Char('/') + module + QLatin1Char('/') + name))
            return true;
    }
    return false;
}

// What a source reaches through the program's own headers: the first include
// of each file that breaks the rule, with the way there.
QStringList reachedBreaks(const QString &source, const std::function<QString(const QString &)> &breaks)
{
    QStringList found;
    QSet<QString> seen;
    QList<QStringList> todo{{source}};
    while (!todo.isEmpty()) {
        const QStringList way = todo.takeFirst();
        const QString file = way.last();
        if (seen.contains(file))
            continue;
        seen.insert(file);
        for (const QString &inc : includesOf(file)) {
            if (const QString why = breaks(inc); !why.isEmpty()) {
                found << (way + QStringList{inc}).join(QStringLiteral(" > ")) + QStringLiteral(" (") + why
                             + QLatin1Char(')');
                continue;
            }
            if (inc.endsWith(QLatin1String(".h")) && QFile::exists(QStringLiteral(TH_SOURCE_DIR "/") + inc))
                todo.append(way + QStringList{inc});
        }
    }
    return found;
}

} // namespace

class TestConventions : public QObject
{
    Q_OBJECT
private:
    TestHome *home = nullptr;
    QTemporaryDir work;

private slots:
    void initTestCase()
    {
        home = new TestHome;
        writeQuietSettings();
    }
    void cleanupTestCase() { delete home; }

    // The core library (thcore, which bth and the core tests link) reaches
    // no widget, printing or web-engine header and no header of a window or
    // dialog, also not through the program's own headers.
    void coreIncludesNoWidget()
    {
        const QStringList core = listedSources(QStringLiteral("CORE_SOURCES"));
        const QStringList gui = listedSources(QStringLiteral("GUI_SOURCES"));
        QVERIFY(core.contains(QStringLiteral("data/collectiondb.cpp")));
        QVERIFY(gui.contains(QStringLiteral("ui/dialogframe.cpp")));
        QSet<QString> guiHeaders;
        for (const QString &g : gui)
            guiHeaders.insert(withoutExtension(g) + QStringLiteral(".h"));
        const auto breaks = [&guiHeaders](const QString &inc) {
            if (isWidgetHeader(inc))
                return QStringLiteral("a widget header");
            if (guiHeaders.contains(inc))
                return QStringLiteral("a window or dialog");
            return QString();
        };
        QStringList found;
        for (const QString &source : core)
            found << reachedBreaks(source, breaks);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));

        // The rule itself catches what it is there for.
        QVERIFY(isWidgetHeader(QStringLiteral("QWidget")));
        QVERIFY(isWidgetHeader(QStringLiteral("QDialog")));
        QVERIFY(isWidgetHeader(QStringLiteral("QtWidgets/QLabel")));
        QVERIFY(isWidgetHeader(QStringLiteral("QWebEngineView")));
        QVERIFY(isWidgetHeader(QStringLiteral("QWebEnginePage")));
        QVERIFY(!isWidgetHeader(QStringLiteral("QImage")));
        QVERIFY(!isWidgetHeader(QStringLiteral("QString")));
        QVERIFY(!breaks(QStringLiteral("window/collector.h")).isEmpty());
        QVERIFY(!breaks(QStringLiteral("editing/entrydlg.h")).isEmpty());
        QVERIFY(breaks(QStringLiteral("editing/entryform.h")).isEmpty());
    }

    // The lookup's core takes the folders it reads hosts.cfg from as a
    // value: it reaches nothing of the program's settings.
    void lookupCoreNeedsNoSettings()
    {
        QStringList found;
        for (const QString &source : listedSources(QStringLiteral("CORE_SOURCES"))) {
            if (!source.startsWith(QLatin1String("lookup/")))
                continue;
            found << reachedBreaks(source, [](const QString &inc) {
                return inc == QLatin1String("app/appsettings.h") ? QStringLiteral("the settings") : QString();
            });
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // OpenCV stays inside the .cpp files: no header of the program's own
    // folders includes it, so that the camera code's users build without it.
    void headersIncludeNoOpenCv()
    {
        const auto isOpenCv = [](const QString &inc) {
            return inc.startsWith(QLatin1String("opencv2/")) || inc.startsWith(QLatin1String("opencv/"));
        };
        const QDir root(QStringLiteral(TH_SOURCE_DIR));
        QStringList found;
        int headers = 0;
        for (const char *folder :
             {"app", "cli", "data", "editing", "filters", "lookup", "output", "setup", "ui", "window"}) {
            const QString dir = QString::fromLatin1(folder);
            for (const QString &name : QDir(root.filePath(dir)).entryList({QStringLiteral("*.h")}, QDir::Files)) {
                ++headers;
                for (const QString &inc : includesOf(dir + QLatin1Char('/') + name))
                    if (isOpenCv(inc))
                        found << dir + QLatin1Char('/') + name + QStringLiteral(" includes ") + inc;
            }
        }
        QVERIFY(headers > 100);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
        // The rule itself catches what it is there for.
        QVERIFY(isOpenCv(QStringLiteral("opencv2/core.hpp")));
        QVERIFY(!isOpenCv(QStringLiteral("QImage")));
        QVERIFY(includesOf(QStringLiteral("lookup/camframes.cpp")).contains(QStringLiteral("opencv2/imgproc.hpp")));
    }

    // The folders in layers: ui/ (the dialog frame, the message pages) over
    // the core; the dialogs of editing/, lookup/, output/, filters/, setup/
    // and data/ over ui/; the collection window (window/) over them. A
    // folder's windows and dialogs include nothing of a layer above them.
    void foldersIncludeNothingAbove()
    {
        const QHash<QString, int> layer{
            {QStringLiteral("ui"), 1},     {QStringLiteral("editing"), 2}, {QStringLiteral("lookup"), 2},
            {QStringLiteral("output"), 2}, {QStringLiteral("filters"), 2}, {QStringLiteral("setup"), 2},
            {QStringLiteral("data"), 2},   {QStringLiteral("window"), 3},
        };
        const QStringList gui = listedSources(QStringLiteral("GUI_SOURCES"));
        QSet<QString> guiHeaders;
        for (const QString &g : gui)
            guiHeaders.insert(withoutExtension(g) + QStringLiteral(".h"));
        QStringList found;
        for (const QString &source : gui) {
            const int own = layer.value(source.section(QLatin1Char('/'), 0, 0), 0);
            if (own == 0)
                continue; // app/: the program's start (over everything) and its dialogs (layer 2)
            for (const QString &file : {source, withoutExtension(source) + QStringLiteral(".h")}) {
                for (const QString &inc : includesOf(file)) {
                    const QString folder = inc.section(QLatin1Char('/'), 0, 0);
                    const bool dialogOrWindow = guiHeaders.contains(inc) || folder == QLatin1String("window");
                    if (inc.contains(QLatin1Char('/')) && dialogOrWindow
                        && (layer.value(folder, 2) > own || (own == 1 && folder != QLatin1String("ui"))))
                        found << file + QStringLiteral(" includes ") + inc;
                }
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    void keysAreShownInTheMenus()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        const std::pair<QAction *, QString> keys[] = {
            {c->ui()->actNew, "Ctrl+N"},
            {c->ui()->actOpen, "Ctrl+O"},
            {c->ui()->actSave, "Ctrl+S"},
            {c->ui()->actSaveAs, "Ctrl+Shift+S"},
            {c->ui()->actExit, "Ctrl+Q"},
            {c->ui()->actDelete, "Del"},
            {c->ui()->actManual, "F1"},
            {c->ui()->actRefresh, "F5"},
            {c->ui()->actAdd, "Ins"},
            {c->ui()->actFilter, "Ctrl+J"},
            {c->ui()->actFilterToggle, "Ctrl+Shift+J"},
            {c->ui()->actGrid, "Ctrl+1"},
            {c->ui()->actThumbnails, "Ctrl+2"},
            {c->ui()->actPreferences, "Ctrl+,"},
            {c->ui()->actAuthors, "Ctrl+U"},
            {c->ui()->actReport, "Ctrl+R"},
        };
        const QList<QMenu *> menus{c->ui()->fileMenu, c->ui()->toolsMenu, c->ui()->helpMenu, c->ui()->itemMenu,
                                   c->ui()->settingsMenu};
        for (const auto &[action, key] : keys) {
            QCOMPARE(action->shortcut().toString(), key);
            bool inMenu = false;
            for (QMenu *m : menus)
                inMenu = inMenu || m->actions().contains(action);
            QVERIFY2(inMenu, qPrintable(key));
            // The keys work while the menus are closed.
            QVERIFY(c->actions().contains(action));
        }
        bool search = false;
        for (QAction *a : c->actions())
            search = search || a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F);
        QVERIFY(search);
        // No key is claimed twice in the window.
        QSet<QString> seen;
        for (QAction *a : c->actions()) {
            for (const QKeySequence &key : a->shortcuts()) {
                QVERIFY2(!seen.contains(key.toString()), qPrintable(key.toString()));
                seen.insert(key.toString());
            }
        }
    }

    void keysWorkInTheWindow()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), 3);
        c->collection()->location = CollectionLocation::ofFile(
            work.path() + QLatin1Char('/') + QStringLiteral("Keys.bth"), CPictureFolder::New);
        c->refreshViews();
        th.show();
        th.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&th));

        // Ctrl+S saves.
        c->collection()->modified = true;
        QTest::keyClick(&th, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(work.path() + QStringLiteral("/Keys.bth")));
        QVERIFY(!c->collection()->modified);

        // Ctrl+F goes to the quick search; Ctrl+Shift+F asks what to search for.
        QTest::keyClick(&th, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), c->ui()->quickSearch->edit);
        PageAnswers pages;
        pages.answerNext(false);
        QTest::keyClick(&th, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(pages.titles.size(), 1);

        // F1 shows the manual inside the program; Escape closes it.
        th.activateWindow(); // back from the search page
        QVERIFY(QTest::qWaitForWindowActive(&th));
        QTest::keyClick(&th, Qt::Key_F1);
        auto *manual = th.findChild<CManualWindow *>();
        QVERIFY(manual);
        QTRY_VERIFY(manual->isVisible());
        QVERIFY(manual->browser()->toPlainText().contains(QStringLiteral("Getting started")));
        QVERIFY(QTest::qWaitForWindowActive(manual));
        QTest::keyClick(manual, Qt::Key_Escape);
        QTRY_VERIFY(!th.findChild<CManualWindow *>());

        // Delete asks before deleting the selected item.
        c->views()->selectItemIndex(0);
        c->UpdateControls();
        PageAnswers ask;
        ask.answerNext(true);
        th.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&th));
        QTest::keyClick(&th, Qt::Key_Delete);
        QTRY_COMPARE(c->collection()->items.size(), 2);
        QCOMPARE(ask.titles, QStringList{QStringLiteral("Question")});
    }

    void titleShowsCollectionAndUnsavedMark()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QCOMPARE(th.windowTitle(), QStringLiteral("Vider Tomeharbourage"));
        makeBooks(c->collection(), 2);
        c->refreshViews();
        QCOMPARE(th.windowTitle(), QStringLiteral("Shelf[*] \u2014 Vider Tomeharbourage"));
        QVERIFY(!th.isWindowModified());
        c->collection()->modified = true; // as every editing command does
        QTRY_VERIFY(th.isWindowModified());
        c->collection()->location = CollectionLocation::ofFile(
            work.path() + QLatin1Char('/') + QStringLiteral("Title.bth"), CPictureFolder::New);
        c->OnSaveDoc();
        QTRY_VERIFY(!th.isWindowModified());
    }

    void countAndFilterInTheStatusArea()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->ui()->emptyHint->isVisibleTo(&th));
        QVERIFY(c->ui()->emptyHint->text().contains(QStringLiteral("File > Open")));
        QVERIFY(!c->ui()->countLabel->isVisibleTo(&th));

        makeBooks(c->collection(), 31);
        c->refreshViews();
        QVERIFY(!c->ui()->emptyHint->isVisibleTo(&th));
        QVERIFY(c->ui()->countLabel->isVisibleTo(&th));
        QCOMPARE(c->ui()->countLabel->text(), QStringLiteral("31 items"));

        // "Book 1" matches Book 1 and Book 10 to Book 19.
        QVERIFY(applySearch(*c->collection(), c->collection()->findField(QStringLiteral("title")),
                            QStringLiteral("Book 1")));
        c->refreshViews();
        QCOMPARE(c->ui()->countLabel->text(), QStringLiteral("11 of 31 items   Filter: Search"));

        c->OnFilterTrig(); // filter off
        QCOMPARE(c->ui()->countLabel->text(), QStringLiteral("31 items"));
    }

    // Before a language is chosen, the language box shows the one in use.
    void languageBoxShowsTheLanguageInUse()
    {
        CAppSettings s;
        s.load();
        QVERIFY(s.language.isEmpty());
        QString shown;
        whenShown<CSettingsDlg>([&shown](CSettingsDlg *d) {
            shown = d->languageCombo->currentText();
            d->window()->close();
        });
        CSettingsDlg::run(&s, nullptr);
        QCOMPARE(shown, QStringLiteral("English"));
    }

    // The manual needs no browser, and comes in the interface's language.
    void manualIsShownWithoutABrowser_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heading");
        QTest::newRow("English") << QString() << "Getting started";
        QTest::newRow("Deutsch") << "Deutsch"
                                 << "Erste Schritte";
    }
    void manualIsShownWithoutABrowser()
    {
        QFETCH(QString, language);
        QFETCH(QString, heading);
        TH th(nullptr, false);
        CCollector *c = th.collector();
        // The window saves its settings when it closes: the next test must not
        // start in this one's language.
        const QString before = c->settings()->language;
        c->settings()->language = language;
        const auto restore = qScopeGuard([&] { c->settings()->language = before; });
        bool asked = false;
        c->openUrl = [&asked](const QUrl &) { return asked = true, false; };
        PageAnswers pages;
        c->ui()->actManual->trigger();
        auto *manual = th.findChild<CManualWindow *>();
        QVERIFY(manual && manual->isVisible());
        QVERIFY(manual->isWindow() && manual->parentWidget() == &th && !manual->isModal());
        QVERIFY2(manual->browser()->toPlainText().contains(heading),
                 qPrintable(manual->browser()->toPlainText().left(300)));
        // A second F1 shows the same window.
        c->ui()->actManual->trigger();
        QCOMPARE(th.findChildren<CManualWindow *>().size(), 1);
        QVERIFY(!asked);
        QVERIFY(pages.titles.isEmpty());
        manual->close();
    }

    void helpSaysWhenNothingCanBeStarted_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Support") << 1 << "support@vorlix.example";
        QTest::newRow("Feature request") << 2 << "support@vorlix.example";
    }
    void helpSaysWhenNothingCanBeStarted()
    {
        QFETCH(int, entry);
        QFETCH(QString, expected);
        TH th(nullptr, false);
        CCollector *c = th.collector();
        c->openUrl = [](const QUrl &) { return false; };
        PageAnswers pages;
        pages.answerNext(true);
        QAction *action = entry == 0 ? c->ui()->actManual : entry == 1 ? c->ui()->actSupport : c->ui()->actRequest;
        action->trigger();
        QCOMPARE(pages.titles, QStringList{QStringLiteral("Warning")});
        QVERIFY2(pages.messages.value(0).contains(expected), qPrintable(pages.messages.value(0)));
        QVERIFY(pages.messages.value(0).contains(entry == 0 ? QStringLiteral("browser") : QStringLiteral("e-mail")));
    }
};

QTEST_MAIN(TestConventions)
#include "tst_conventions.moc"
