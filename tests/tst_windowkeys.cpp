// The collection window from the keyboard alone: the menu buttons open with
// Alt and their letter (in English and German), F10 opens the first menu,
// Left and Right go from menu to menu as in a menu bar,
// the Menu key and Shift+F10 the item menu, Ctrl+Tab leaves the grid, every
// button is reached by Tab, the shortcuts run their commands without any
// being ambiguous, Delete keeps the grid's keyboard, and a second start of
// the program brings an open dialog to the front with its window.
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/document.h"
#include "editing/entrydlg.h"
#include "filters/filtereval.h"
#include "testenv.h"
#include "ui/dialogframe.h"
#include "ui/focusring.h"
#include "ui/infodlg.h"
#include "output/itempreview.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/datagrid.h"
#include "window/listwidget.h"
#include "window/quicksearch.h"
#include "windowfixtures.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// Warnings of the toolkit about a key that more than one command claims.
QStringList g_ambiguous;
QtMessageHandler g_previousHandler = nullptr;

void recordAmbiguous(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("Ambiguous shortcut")))
        g_ambiguous << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

void setLanguage(const QString &language)
{
    CAppSettings s;
    s.load();
    s.language = language;
    s.save();
}

enum class Menu { File, Item, Tools, Settings, Help };

QMenu *menuOf(CCollector *c, Menu m)
{
    switch (m) {
    case Menu::File:
        return c->ui()->fileMenu;
    case Menu::Item:
        return c->ui()->itemMenu;
    case Menu::Tools:
        return c->ui()->toolsMenu;
    case Menu::Settings:
        return c->ui()->settingsMenu;
    case Menu::Help:
        return c->ui()->helpMenu;
    }
    return nullptr;
}

// The menu that is open now, or null.
QMenu *openMenu()
{
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

void closeMenus()
{
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

} // namespace

class TestWindowKeys : public QObject
{
    Q_OBJECT
    TestHome *home = nullptr;
    QTemporaryDir work;

    // A window with a saved collection of three books, shown and active,
    // the grid with the keyboard on the first book.
    struct Window : ShownWindow {
        using ShownWindow::ShownWindow;
        bool ready()
        {
            if (!QTest::qWaitForWindowActive(&th))
                return false;
            grid()->setFocus();
            return QApplication::focusWidget() == grid();
        }
        // A key as the user presses it: to the widget with the keyboard.
        void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
        {
            QWidget *target = QApplication::activePopupWidget();
            if (!target)
                target = QApplication::focusWidget();
            QTest::keyClick(target ? target : &th, key, modifiers);
        }
        // On to the next control: Tab, or Ctrl+Tab out of the grid and the
        // preview, which keep Tab for themselves.
        void pressTab()
        {
            QWidget *focus = QApplication::focusWidget();
            const bool inView = focus
                                && (focus == grid() || grid()->isAncestorOf(focus)
                                    || c->preview()->view->isAncestorOf(focus));
            press(Qt::Key_Tab, inView ? Qt::ControlModifier : Qt::NoModifier);
        }
    };

    QString path(const QString &name) { return work.filePath(name + QStringLiteral(".bth")); }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        writeQuietSettings();
        g_previousHandler = qInstallMessageHandler(recordAmbiguous);
    }
    void init()
    {
        setLanguage(QStringLiteral("English"));
        g_ambiguous.clear();
    }
    void cleanup()
    {
        closeMenus();
        QVERIFY2(g_ambiguous.isEmpty(), qPrintable(g_ambiguous.join(QLatin1Char('\n'))));
    }
    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previousHandler);
        delete home;
    }

    // Alt and the underlined letter opens the menu below its button; the
    // letters are the language's own. Escape closes it and the grid still
    // has the keyboard.
    void altLetterOpensItsMenu_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<Qt::Key>("letter");
        QTest::addColumn<Menu>("menu");
        QTest::newRow("File") << "English" << Qt::Key_F << Menu::File;
        QTest::newRow("Item") << "English" << Qt::Key_I << Menu::Item;
        QTest::newRow("Tools") << "English" << Qt::Key_T << Menu::Tools;
        QTest::newRow("Settings") << "English" << Qt::Key_S << Menu::Settings;
        QTest::newRow("Help") << "English" << Qt::Key_H << Menu::Help;
        QTest::newRow("Datei") << "Deutsch" << Qt::Key_D << Menu::File;
        QTest::newRow("Eintrag") << "Deutsch" << Qt::Key_I << Menu::Item;
        QTest::newRow("Extras") << "Deutsch" << Qt::Key_X << Menu::Tools;
        QTest::newRow("Einstellungen") << "Deutsch" << Qt::Key_E << Menu::Settings;
        QTest::newRow("Hilfe") << "Deutsch" << Qt::Key_H << Menu::Help;
    }
    void altLetterOpensItsMenu()
    {
        QFETCH(QString, language);
        QFETCH(Qt::Key, letter);
        QFETCH(Menu, menu);
        setLanguage(language);
        Window w(path(QStringLiteral("Alt")));
        QVERIFY(w.ready());
        w.press(letter, Qt::AltModifier);
        QTRY_COMPARE(openMenu(), menuOf(w.c, menu));
        w.press(Qt::Key_Escape);
        QTRY_VERIFY(!openMenu());
        QCOMPARE(w.th.focusWidget(), w.grid());
    }

    // F10 opens the first menu, as a menu bar does; its first entry is
    // chosen with the arrow keys and Enter.
    void f10OpensTheFileMenu()
    {
        Window w(path(QStringLiteral("F10")));
        QVERIFY(w.ready());
        w.press(Qt::Key_F10);
        QTRY_COMPARE(openMenu(), w.c->ui()->fileMenu);
        w.press(Qt::Key_Down);
        QCOMPARE(w.c->ui()->fileMenu->activeAction(), w.c->ui()->actNew);
        w.press(Qt::Key_Escape);
        QTRY_VERIFY(!openMenu());
        QCOMPARE(w.th.focusWidget(), w.grid());
    }

    // Left and Right close the open menu and open the neighbouring button's,
    // around the ends, as in a menu bar; only that one menu is open.
    void arrowsGoFromMenuToMenu_data()
    {
        QTest::addColumn<QString>("arrows"); // after F10: L for Left, R for Right
        QTest::addColumn<Menu>("menu");
        QTest::newRow("Right") << "R" << Menu::Item;
        QTest::newRow("Left, around") << "L" << Menu::Help;
        QTest::newRow("Left twice") << "LL" << Menu::Settings;
        QTest::newRow("Left three times") << "LLL" << Menu::Tools;
        QTest::newRow("Right twice, Left") << "RRL" << Menu::Item;
        QTest::newRow("Left, then Right around") << "LR" << Menu::File;
        // Settings starts on Style, whose submenu Right opens; Right on a
        // style goes on.
        QTest::newRow("Right through the Style submenu") << "RRRRR" << Menu::Help;
    }
    void arrowsGoFromMenuToMenu()
    {
        QFETCH(QString, arrows);
        QFETCH(Menu, menu);
        Window w(path(QStringLiteral("Arrows")));
        QVERIFY(w.ready());
        w.press(Qt::Key_F10);
        QTRY_COMPARE(openMenu(), w.c->ui()->fileMenu);
        for (QChar arrow : arrows)
            w.press(arrow == QLatin1Char('L') ? Qt::Key_Left : Qt::Key_Right);
        QTRY_COMPARE(openMenu(), menuOf(w.c, menu));
        for (Menu other : {Menu::File, Menu::Item, Menu::Tools, Menu::Settings, Menu::Help})
            QCOMPARE(menuOf(w.c, other)->isVisible(), other == menu);
        // A menu shows its own choice: no focus ring is drawn for it (one
        // drawn in the window at the menu's place on the screen was a stray
        // frame over the grid).
        QVERIFY(!CFocusRing::ringedWidget() || !CFocusRing::ringedWidget()->isWindow());
        w.press(Qt::Key_Escape);
        QTRY_VERIFY(!openMenu());
        QCOMPARE(w.th.focusWidget(), w.grid());
    }

    // Right on an entry with a submenu opens the submenu, Left there closes
    // only the submenu; Right on an entry without one goes on to the next
    // button's menu, whose first entry is chosen, as in a menu bar.
    void arrowsInASubmenu()
    {
        Window w(path(QStringLiteral("Submenu")));
        QVERIFY(w.ready());
        QMenu *file = w.c->ui()->fileMenu;
        QAction *exportEntry = nullptr;
        for (QAction *a : file->actions())
            if (a->menu() && a->text().startsWith(QLatin1String("Export")))
                exportEntry = a;
        QVERIFY(exportEntry);
        w.press(Qt::Key_F10);
        QTRY_COMPARE(openMenu(), file);
        for (int i = 0; i < 20 && file->activeAction() != exportEntry; ++i)
            w.press(Qt::Key_Down);
        QCOMPARE(file->activeAction(), exportEntry);
        w.press(Qt::Key_Right);
        QTRY_COMPARE(openMenu(), exportEntry->menu());
        QVERIFY(file->isVisible());
        w.press(Qt::Key_Left);
        QTRY_COMPARE(openMenu(), file);
        QVERIFY(!exportEntry->menu()->isVisible());
        QCOMPARE(file->activeAction(), exportEntry);

        w.press(Qt::Key_Right);
        QTRY_COMPARE(openMenu(), exportEntry->menu());
        w.press(Qt::Key_Right);
        QTRY_COMPARE(openMenu(), w.c->ui()->itemMenu);
        QVERIFY(!file->isVisible());
        QVERIFY(!exportEntry->menu()->isVisible());
        // Undo and Redo have nothing to do yet: the first entry is Add.
        QCOMPARE(w.c->ui()->itemMenu->activeAction(), w.c->ui()->actAdd);
        w.press(Qt::Key_Escape);
        QTRY_VERIFY(!openMenu());
        QCOMPARE(w.th.focusWidget(), w.grid());
    }

    // The item menu opened at the book (the Menu key) belongs to no button:
    // the arrows leave it open.
    void arrowsKeepTheMenuAtTheBook()
    {
        Window w(path(QStringLiteral("BookMenu")));
        QVERIFY(w.ready());
        w.c->views()->selectItemIndex(1);
        w.press(Qt::Key_Menu);
        QTRY_COMPARE(openMenu(), w.c->ui()->itemMenu);
        for (Qt::Key arrow : {Qt::Key_Right, Qt::Key_Left}) {
            w.press(arrow);
            QApplication::processEvents();
            QCOMPARE(openMenu(), w.c->ui()->itemMenu);
        }
        closeMenus();
    }

    // The Menu key and Shift+F10 open the item menu at the current book, in
    // the grid and among the thumbnails; Edit there opens the book.
    void menuKeyOpensTheItemMenu_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("thumbnails");
        QTest::newRow("Menu key, grid") << Qt::Key_Menu << Qt::KeyboardModifiers() << false;
        QTest::newRow("Shift+F10, grid") << Qt::Key_F10 << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
        QTest::newRow("Menu key, thumbnails") << Qt::Key_Menu << Qt::KeyboardModifiers() << true;
    }
    void menuKeyOpensTheItemMenu()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, thumbnails);
        Window w(path(QStringLiteral("MenuKey")));
        QVERIFY(w.ready());
        w.c->views()->selectItemIndex(1);
        QWidget *view = w.grid();
        if (thumbnails) {
            w.press(Qt::Key_2, Qt::ControlModifier);
            view = w.c->views()->thumbs;
            QTRY_COMPARE(QApplication::focusWidget(), view);
        }
        w.press(key, modifiers);
        QTRY_COMPARE(openMenu(), w.c->ui()->itemMenu);
        QVERIFY(w.c->ui()->actEdit->isEnabled());
        closeMenus();
    }

    // Tab moves from cell to cell in the grid; Ctrl+Tab and Ctrl+Shift+Tab
    // leave it, to either side.
    void ctrlTabLeavesTheGrid_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("leaves");
        QTest::newRow("Tab") << Qt::Key_Tab << Qt::KeyboardModifiers() << false;
        QTest::newRow("Ctrl+Tab") << Qt::Key_Tab << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Shift+Tab") << Qt::Key_Backtab
                                        << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << true;
    }
    void ctrlTabLeavesTheGrid()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, leaves);
        Window w(path(QStringLiteral("CtrlTab")));
        QVERIFY(w.ready());
        w.press(key, modifiers);
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        QCOMPARE(now == w.grid() || w.grid()->isAncestorOf(now), !leaves);
        QCOMPARE(now->window(), &w.th);
        QVERIFY(now->isVisible());
    }

    // Tab (Ctrl+Tab out of the grid) reaches every button of the window.
    void everyButtonIsReachedByTab()
    {
        Window w(path(QStringLiteral("Tab")));
        QVERIFY(w.ready());
        QSet<QWidget *> buttons;
        for (QAbstractButton *b : w.th.findChildren<QAbstractButton *>())
            if (b->isVisible() && b->isEnabled() && b->window() == &w.th)
                buttons.insert(b);
        QVERIFY(buttons.contains(w.c->ui()->fileButton));
        QVERIFY(buttons.contains(w.c->views()->thumbsButton));
        QSet<QWidget *> reached;
        for (int i = 0; i < 400 && reached.size() < buttons.size(); ++i) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (buttons.contains(focus))
                reached.insert(focus);
            w.pressTab();
        }
        QStringList missed;
        for (QWidget *b : std::as_const(buttons))
            if (!reached.contains(b))
                missed << QString::fromLatin1(b->metaObject()->className()) + QLatin1Char(' ') + b->toolTip();
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(QStringLiteral(", "))));
    }

    // Every control Tab reaches shows that it has the keyboard: around it the
    // window looks different with the focus than without. A click of the
    // mouse takes the mark away again.
    void focusIsVisible()
    {
        Window w(path(QStringLiteral("FocusShown")));
        QVERIFY(w.ready());
        QLineEdit *search = w.c->ui()->quickSearch->edit;
        auto around = [&w](QWidget *wd) {
            const QRect r(wd->mapTo(&w.th, QPoint(0, 0)), wd->size());
            return w.th.grab(r.adjusted(-3, -3, 3, 3)).toImage();
        };
        QSet<QWidget *> seen;
        QStringList unmarked;
        for (int i = 0; i < 400; ++i) {
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            if (focus != search && !seen.contains(focus) && focus->window() == &w.th) {
                seen.insert(focus);
                const QImage with = around(focus);
                search->setFocus(Qt::OtherFocusReason);
                const QImage without = around(focus);
                if (with == without)
                    unmarked << QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char(' ')
                                    + (focus->accessibleName().isEmpty() ? focus->toolTip() : focus->accessibleName());
                focus->setFocus(Qt::TabFocusReason);
            }
            w.pressTab();
            if (i > 0 && QApplication::focusWidget() == w.grid())
                break;
        }
        QVERIFY(seen.size() > 20);
        QVERIFY2(unmarked.isEmpty(), qPrintable(unmarked.join(QStringLiteral(", "))));
        // A click takes the mark away; the next key brings it back.
        QVERIFY(CFocusRing::ringedWidget());
        QTest::mouseClick(w.c->views()->grid->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!CFocusRing::ringedWidget());
        w.press(Qt::Key_Tab, Qt::ControlModifier);
        QVERIFY(CFocusRing::ringedWidget());
    }

    // Delete, answered with Enter, deletes the current book and leaves the
    // keyboard in the grid: the next Delete deletes the next book.
    void deleteTwiceDeletesTwo()
    {
        Window w(path(QStringLiteral("Delete")));
        QVERIFY(w.ready());
        for (int left : {2, 1}) {
            bool asked = false;
            whenShown<CInfoDlg>([&asked](CInfoDlg *d) {
                asked = true;
                QTest::keyClick(d->window()->focusWidget() ? d->window()->focusWidget() : d, Qt::Key_Return);
            });
            w.press(Qt::Key_Delete);
            QTRY_COMPARE(w.c->collection()->items.size(), left);
            QVERIFY(asked);
            QTRY_COMPARE(QApplication::focusWidget(), w.grid());
        }
    }

    // Enter edits the current book with the keyboard in its first field, the
    // title, and Ctrl+Enter stores what was typed.
    void enterEditsFromTheFirstField()
    {
        Window w(path(QStringLiteral("Enter")));
        QVERIFY(w.ready());
        const int current = w.c->views()->currentItemIndex();
        QVERIFY(current >= 0);
        const ItemRec *book = w.c->collection()->items.at(current).get();
        const QString title = book->values.at(0).text();
        QWidget *typedInto = nullptr;
        whenShown<CEntryDlg>([&typedInto](CEntryDlg *d) {
            typedInto = d->window()->focusWidget();
            // Selected, as a dialog's first field is: End keeps the title.
            QTest::keyClick(typedInto, Qt::Key_End);
            QTest::keyClicks(typedInto, QStringLiteral(" II"));
            QTest::keyClick(typedInto, Qt::Key_Return, Qt::ControlModifier);
        });
        w.press(Qt::Key_Return);
        QVERIFY(qobject_cast<QLineEdit *>(typedInto));
        QCOMPARE(book->values.at(0).text(), title + QStringLiteral(" II"));
    }

    // Each shortcut runs its command; none is claimed twice.
    void shortcutsRunTheirCommands_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("dialog"); // the class of the dialog's content, or empty
        const Qt::KeyboardModifiers ctrl(Qt::ControlModifier);
        QTest::newRow("Insert: add") << Qt::Key_Insert << Qt::KeyboardModifiers() << "CAddDlg";
        QTest::newRow("Ctrl+J: filter editor") << Qt::Key_J << ctrl << "CDataFilterDlg";
        QTest::newRow("Ctrl+,: preferences") << Qt::Key_Comma << ctrl << "CSettingsDlg";
        QTest::newRow("Ctrl+U: authors manager") << Qt::Key_U << ctrl << "CPersonsDlg";
        QTest::newRow("Ctrl+R: report") << Qt::Key_R << ctrl << "CReportDlg";
    }
    void shortcutsRunTheirCommands()
    {
        QFETCH(Qt::Key, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, dialog);
        Window w(path(QStringLiteral("Shortcut")));
        QVERIFY(w.ready());
        QString seen;
        whenShown<CDialogFrame>([&seen](CDialogFrame *f) {
            seen = QString::fromLatin1(f->content()->metaObject()->className());
            f->finish(QDialog::Rejected);
        });
        w.press(key, modifiers);
        QTRY_COMPARE(seen, dialog);
        QCOMPARE(w.c->collection()->items.size(), 3);
    }

    // Ctrl+1 and Ctrl+2 switch between the grid and the thumbnails, which
    // take the keyboard; Ctrl+Shift+J turns the filter off and on again.
    void viewAndFilterKeys()
    {
        Window w(path(QStringLiteral("Views")));
        QVERIFY(w.ready());
        w.press(Qt::Key_2, Qt::ControlModifier);
        QVERIFY(w.c->views()->thumbnailsShown());
        QCOMPARE(QApplication::focusWidget(), w.c->views()->thumbs);
        w.press(Qt::Key_1, Qt::ControlModifier);
        QVERIFY(!w.c->views()->thumbnailsShown());
        QCOMPARE(QApplication::focusWidget(), w.grid());

        // The search filter on one book.
        CCollectionDB *db = w.c->collection();
        QVERIFY(applySearch(*db, db->findField(QStringLiteral("title")), QStringLiteral("Book 2")));
        w.c->document()->notifyFindingChanged();
        QCOMPARE(gridTitlesShown(w.c), QStringList{QStringLiteral("Book 2")});
        w.press(Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(db->activeFilter, 0);
        QCOMPARE(gridTitlesShown(w.c).size(), 3);
        w.press(Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(db->activeFilter, 1);
        QCOMPARE(gridTitlesShown(w.c), QStringList{QStringLiteral("Book 2")});
    }

    // A second start brings the window to the front and, over it, the
    // dialog that is open, which keeps the keyboard; the dialog still works.
    void secondStartRaisesTheOpenDialog()
    {
        Window w(path(QStringLiteral("Raise")));
        QVERIFY(w.ready());
        bool shown = false, activeAfter = false, visibleAfter = false;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            QWidget *page = d->window();
            shown = true;
            w.c->openRequested(QString());
            activeAfter = QTest::qWaitFor([page] { return QApplication::activeWindow() == page; });
            visibleAfter = page->isVisible();
            QTest::keyClick(page->focusWidget() ? page->focusWidget() : page, Qt::Key_Escape);
        });
        const int answer = InfoPages::question(w.c->settings(), w.c, QStringLiteral("Question"),
                                               QStringLiteral("Sure?"));
        QVERIFY(shown);
        QVERIFY(visibleAfter);
        QVERIFY(activeAfter);
        QCOMPARE(answer, InfoPages::kCancelled);
        QTRY_COMPARE(QApplication::activeWindow(), &w.th);
    }

private:
    static QStringList gridTitlesShown(CCollector *c)
    {
        QStringList out;
        CDataGrid *grid = c->views()->grid;
        const QStringList all = gridTitles(c);
        for (int r = 0; r < all.size(); ++r)
            if (!grid->isRowHidden(r))
                out << all.at(r);
        return out;
    }
};

QTEST_MAIN(TestWindowKeys)
#include "tst_windowkeys.moc"
