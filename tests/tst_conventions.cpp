// Desktop conventions of the collection window: keys shown in the menus, the
// title the desktop shows, the item count and filter, what an empty window
// says, and a word when no browser or mail program can be started.
#include "app/appsettings.h"
#include "app/settingsdlg.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "filters/filtereval.h"
#include "setup/defaultstructure.h"
#include "testenv.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "ui/infodlg.h"
#include "window/listwidget.h"
#include "windowfixtures.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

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

    void keysAreShownInTheMenus()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        const std::pair<QAction *, QString> keys[] = {
            {c->ui()->actNew, "Ctrl+N"},   {c->ui()->actOpen, "Ctrl+O"},   {c->ui()->actSave, "Ctrl+S"},
            {c->ui()->actSaveAs, "Ctrl+Shift+S"}, {c->ui()->actExit, "Ctrl+Q"}, {c->ui()->actDelete, "Del"},
            {c->ui()->actManual, "F1"},    {c->ui()->actRefresh, "F5"},
        };
        const QList<QMenu *> menus{c->ui()->fileMenu, c->ui()->toolsMenu, c->ui()->helpMenu, c->ui()->itemMenu};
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
    }

    void keysWorkInTheWindow()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), 3);
        c->collection()->location = CollectionLocation::ofFile(work.path() + QLatin1Char('/') + QStringLiteral("Keys.bth"), CPictureFolder::New);
        c->refreshViews();
        th.show();
        th.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&th));

        // Ctrl+S saves.
        c->collection()->modified = true;
        QTest::keyClick(&th, Qt::Key_S, Qt::ControlModifier);
        QVERIFY(QFile::exists(work.path() + QStringLiteral("/Keys.bth")));
        QVERIFY(!c->collection()->modified);

        // Ctrl+F asks what to search for.
        PageAnswers pages;
        pages.answerNext(false);
        QTest::keyClick(&th, Qt::Key_F, Qt::ControlModifier);
        QTRY_COMPARE(pages.titles.size(), 1);

        // F1 opens the manual.
        QList<QUrl> opened;
        c->openUrl = [&opened](const QUrl &url) {
            opened.append(url);
            return true;
        };
        th.activateWindow(); // back from the search page
        QVERIFY(QTest::qWaitForWindowActive(&th));
        QTest::keyClick(&th, Qt::Key_F1);
        QCOMPARE(opened.size(), 1);
        QVERIFY(opened.first().path().endsWith(QStringLiteral("/books-collecting-software-manual.html")));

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
        c->collection()->location = CollectionLocation::ofFile(work.path() + QLatin1Char('/') + QStringLiteral("Title.bth"), CPictureFolder::New);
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

    void helpSaysWhenNothingCanBeStarted_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Manual") << 0 << "https://vorlix.example/books-collecting-software-manual.html";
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
