// The current book is always one the user sees: a filter, a delete, an edit
// and a change of view never leave a hidden book current, the preview always
// shows the current book, and the delete question names it.
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "editing/entrydlg.h"
#include "filters/filtereval.h"
#include "output/itempreview.h"
#include "setup/dbstructuredlg.h"
#include "testenv.h"
#include "window/categorylist.h"
#include "window/collectoractions.h"
#include "windowfixtures.h"

#include <QListWidget>
#include <QRegularExpression>
#include <QSplitter>
#include <QMenu>
#include <QPointer>
#include <QTableWidget>
#include <QTreeWidget>
#include <QUndoStack>

namespace {

// The books of these tests, in the grid's order; the filter "with x" shows
// Alex, Dex and Fox only.
const QStringList kBooks{QStringLiteral("Alex"), QStringLiteral("Bert"), QStringLiteral("Carl"),
                         QStringLiteral("Dex"),  QStringLiteral("Eve"),  QStringLiteral("Fox")};

QString titleOf(CCollector *c, int index)
{
    return index >= 0 && index < c->collection()->items.size() ? c->collection()->items.at(index)->values.first().text()
                                                               : QString();
}

// The title of the current book, or "" without one.
QString currentTitle(CCollector *c)
{
    return titleOf(c, c->views()->currentItemIndex());
}

QStringList titles(CCollector *c)
{
    QStringList out;
    for (const ItemPtr &item : c->collection()->items)
        out << item->values.first().text();
    return out;
}

// The book the preview shows once its page is made: its title, "Welcome"
// for the welcome page.
QString previewed(CCollector *c)
{
    CItemPreview *p = c->preview();
    if (!QTest::qWaitFor([p] { return !p->isBusy(); }, 10000))
        return QStringLiteral("(busy)");
    const QString html = p->pageHtml();
    if (html.contains(QLatin1String("Welcome to")))
        return QStringLiteral("Welcome");
    QStringList found;
    for (const QString &t : kBooks + QStringList{QStringLiteral("Dan")})
        if (html.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(t))))
            found << t;
    return found.size() == 1 ? found.first() : QStringLiteral("(%1)").arg(found.join(QLatin1Char(',')));
}

// Saves the filter "with x" into the collection, switched off.
void addFilter(CCollectionDB *db)
{
    FilterCond cond;
    cond.op = 3; // Contains
    cond.field = 0;
    cond.value = QStringLiteral("x");
    db->filters = {FilterDef{QStringLiteral("All"), {}}, FilterDef{QStringLiteral("With x"), {cond}}};
    db->activeFilter = 0;
    db->lastFilter = 3; // the second saved filter ("None" and "Search" come first)
}

// Presses a key where the keyboard sends it in the window.
void press(QWidget *window, Qt::Key key)
{
    QWidget *target = QApplication::focusWidget();
    QTest::keyClick(target && target->window() == window ? target : window, key);
}

// Answers the next question page with the keyboard (Enter on its default
// button) and keeps its text.
struct KeyAnswer {
    QObject guard;
    QStringList messages;
    void enterOnNext()
    {
        whenShown<CInfoDlg>(
            [this](CInfoDlg *d) {
                messages << d->messageLabel->text();
                QTest::keyClick(d->window()->focusWidget() ? d->window()->focusWidget() : d, Qt::Key_Return);
            },
            200, &guard);
    }
};

} // namespace

class TestCurrentItem : public QObject
{
    Q_OBJECT
private:
    TestHome *home = nullptr;
    QTemporaryDir work;
    std::unique_ptr<TH> th;

    // A window with the six books open, the filter saved and switched on when asked.
    CCollector *open(const QString &name, bool filtered)
    {
        const QString path = work.path() + QLatin1Char('/') + name + QStringLiteral(".bth");
        if (!writeBooks(path, kBooks))
            return nullptr;
        th = std::make_unique<TH>(nullptr, false);
        th->show();
        if (!QTest::qWaitForWindowExposed(th.get()))
            return nullptr;
        th->activateWindow();
        (void)QTest::qWaitForWindowActive(th.get());
        CCollector *c = th->collector();
        if (!c->openPath(path))
            return nullptr;
        addFilter(c->collection());
        if (filtered)
            c->views()->filterTrigButton->click();
        return c;
    }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        writeQuietSettings();
    }
    void cleanup() { th.reset(); }
    void cleanupTestCase() { delete home; }

    // With a filter on, Delete (the key, answered with Enter) only ever
    // takes books the user sees: after each one the nearest shown book is
    // current and previewed, and once none is shown Delete does nothing.
    void deleteUnderAFilterTakesOnlyShownBooks()
    {
        CCollector *c = open(QStringLiteral("Delete"), true);
        QVERIFY(c);
        clickRow(c, 3); // Dex
        QCOMPARE(currentTitle(c), QStringLiteral("Dex"));
        KeyAnswer answer;
        const QStringList expected{QStringLiteral("Alex"), QStringLiteral("Fox"), QString()};
        QStringList deleted;
        for (const QString &next : expected) {
            const QString current = currentTitle(c);
            answer.enterOnNext();
            press(th.get(), Qt::Key_Delete);
            QTRY_COMPARE(answer.messages.size(), deleted.size() + 1);
            QVERIFY2(answer.messages.last().startsWith(QStringLiteral("Delete \"%1\"?").arg(current)),
                     qPrintable(answer.messages.last()));
            deleted << current;
            QCOMPARE(currentTitle(c), next);
            QCOMPARE(c->ui()->actDelete->isEnabled(), !next.isEmpty());
            QCOMPARE(previewed(c), next.isEmpty() ? QStringLiteral("Welcome") : next);
        }
        QCOMPARE(deleted, (QStringList{"Dex", "Alex", "Fox"}));
        // Nothing is shown: Delete asks nothing and removes nothing.
        answer.enterOnNext();
        press(th.get(), Qt::Key_Delete);
        QTest::qWait(300);
        QCOMPARE(answer.messages.size(), 3);
        QCOMPARE(titles(c), (QStringList{"Bert", "Carl", "Eve"}));
        QCOMPARE(c->countText().left(13), QStringLiteral("0 of 3 items "));
        // Undo brings the last one back.
        c->document()->undoStack()->undo();
        QCOMPARE(titles(c).size(), 4);
        QVERIFY(c->countText().startsWith(QStringLiteral("1 of 4 items")));
    }

    // The book the grid makes current by itself when it takes the keyboard
    // (no row was current) is highlighted as a whole row, as is every book
    // the arrow keys reach: what Delete would take is always marked.
    void theCurrentBookIsHighlighted()
    {
        CCollector *c = open(QStringLiteral("Highlight"), false);
        QVERIFY(c);
        CDataGrid *grid = c->views()->grid;
        grid->setFocus();
        QTRY_VERIFY(grid->hasFocus());
        auto marked = [grid] {
            const QModelIndex cur = grid->currentIndex();
            return !cur.isValid() || grid->selectionModel()->isRowSelected(cur.row(), QModelIndex());
        };
        QVERIFY(marked());
        press(th.get(), Qt::Key_Down);
        QVERIFY(grid->currentIndex().isValid());
        QVERIFY(marked());
        QCOMPARE(previewed(c), currentTitle(c));
    }

    // An edit in the item form that makes the current book fail the filter
    // moves the current to the nearest shown book.
    void editThatHidesTheCurrentBookMovesTheCurrent()
    {
        CCollector *c = open(QStringLiteral("Edit"), true);
        QVERIFY(c);
        clickRow(c, 3); // Dex
        bool edited = false;
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            for (QLineEdit *e : d->findChildren<QLineEdit *>())
                if (e->text() == QLatin1String("Dex")) {
                    e->selectAll();
                    QTest::keyClicks(e, QStringLiteral("Dan"));
                    edited = true;
                }
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        press(th.get(), Qt::Key_Return);
        QVERIFY(edited);
        QVERIFY(titles(c).contains(QStringLiteral("Dan")));
        // Rows Carl and Eve beside it are hidden; Fox is nearer than Alex.
        QCOMPARE(currentTitle(c), QStringLiteral("Fox"));
        QCOMPARE(previewed(c), QStringLiteral("Fox"));
        QVERIFY(c->ui()->actDelete->isEnabled());
    }

    // The thumbnails highlight the grid's current book, a thumbnail chosen
    // makes its book current everywhere, Delete there deletes the highlighted
    // one, and the grid shows the same current book again.
    void thumbnailsShareTheCurrentBook()
    {
        CCollector *c = open(QStringLiteral("Thumbs"), true);
        QVERIFY(c);
        CListWidget *v = c->views();
        clickRow(c, 3); // Dex
        QTest::mouseClick(v->thumbsButton, Qt::LeftButton);
        QVERIFY(v->thumbs->isVisible());
        QCOMPARE(v->thumbs->count(), 3);
        QVERIFY(v->thumbs->currentItem());
        QCOMPARE(v->thumbs->currentItem()->text(), QStringLiteral("Dex"));
        QVERIFY(v->thumbs->currentItem()->isSelected());

        QListWidgetItem *fox = v->thumbs->item(2);
        QCOMPARE(fox->text(), QStringLiteral("Fox"));
        QTest::mouseClick(v->thumbs->viewport(), Qt::LeftButton, Qt::NoModifier,
                          v->thumbs->visualItemRect(fox).center());
        QCOMPARE(currentTitle(c), QStringLiteral("Fox"));
        QCOMPARE(previewed(c), QStringLiteral("Fox"));

        v->thumbs->setFocus();
        KeyAnswer answer;
        answer.enterOnNext();
        press(th.get(), Qt::Key_Delete);
        QTRY_COMPARE(answer.messages.size(), 1);
        QVERIFY(answer.messages.first().startsWith(QStringLiteral("Delete \"Fox\"?")));
        QVERIFY(!titles(c).contains(QStringLiteral("Fox")));
        QCOMPARE(currentTitle(c), QStringLiteral("Dex"));
        QVERIFY(v->thumbs->currentItem());
        QCOMPARE(v->thumbs->currentItem()->text(), QStringLiteral("Dex"));

        QTest::mouseClick(v->listButton, Qt::LeftButton);
        QVERIFY(v->grid->isVisible());
        QCOMPARE(currentTitle(c), QStringLiteral("Dex"));
        QCOMPARE(v->grid->gridModel()->cellTextAt(v->grid->currentIndex().row(), 0), QStringLiteral("Dex"));
    }

    // Switching the filter on and off, and a refresh, keep the current book
    // (or move to a shown one) and the preview shows it; a click on the
    // current book in the grid or the category tree shows it as well.
    void previewFollowsThroughFilterAndRefresh()
    {
        CCollector *c = open(QStringLiteral("Preview"), false);
        QVERIFY(c);
        clickRow(c, 1); // Bert
        QCOMPARE(previewed(c), QStringLiteral("Bert"));
        c->views()->filterTrigButton->click(); // on: Bert is hidden
        QCOMPARE(currentTitle(c), QStringLiteral("Alex"));
        QCOMPARE(previewed(c), QStringLiteral("Alex"));
        c->views()->filterTrigButton->click(); // off
        QCOMPARE(currentTitle(c), QStringLiteral("Alex"));
        QCOMPARE(previewed(c), QStringLiteral("Alex"));
        clickRow(c, 4); // Eve
        press(th.get(), Qt::Key_F5);
        QCOMPARE(currentTitle(c), QStringLiteral("Eve"));
        QCOMPARE(previewed(c), QStringLiteral("Eve"));
        clickRow(c, 4);
        QCOMPARE(previewed(c), QStringLiteral("Eve"));

        // The category tree: a click on a book shows it; on the current one too.
        QTreeWidget *tree = c->categories()->tree;
        c->outerSplitter->setSizes({250, 750});
        QTreeWidgetItem *book = nullptr;
        for (int t = 0; t < tree->topLevelItemCount() && !book; ++t) {
            tree->topLevelItem(t)->setExpanded(true);
            for (int i = 0; i < tree->topLevelItem(t)->childCount(); ++i)
                if (tree->topLevelItem(t)->child(i)->text(0) == QLatin1String("Carl"))
                    book = tree->topLevelItem(t)->child(i);
        }
        QVERIFY(book);
        tree->scrollToItem(book);
        QVERIFY(tree->isVisible() && tree->viewport()->rect().contains(tree->visualItemRect(book).center()));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(book).center());
        QVERIFY(tree->currentItem());
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Carl"));
        QCOMPARE(currentTitle(c), QStringLiteral("Carl"));
        QCOMPARE(previewed(c), QStringLiteral("Carl"));
        clickRow(c, 0); // Alex in the grid, Carl still current in the tree
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, tree->visualItemRect(book).center());
        QCOMPARE(currentTitle(c), QStringLiteral("Carl"));
        QCOMPARE(previewed(c), QStringLiteral("Carl"));
    }

    // A caption renamed in the structure editor shows at once in the grid
    // and in the item form, and undo takes it back in both.
    void renamedFieldReachesTheItemForm()
    {
        CCollector *c = open(QStringLiteral("Structure"), false);
        QVERIFY(c);
        const int title = c->collection()->findField(QStringLiteral("title"));
        const QString old = c->collection()->fields.at(title).caption;
        auto formLabels = [c] {
            QStringList labels;
            whenShown<CEntryDlg>([&labels](CEntryDlg *d) {
                for (QLabel *l : d->findChildren<QLabel *>())
                    labels << l->text();
                QTest::mouseClick(d->cancelButton, Qt::LeftButton);
            });
            c->editItem(0);
            return labels;
        };
        QVERIFY(formLabels().contains(old));

        whenShown<CDBStructureDlg>([](CDBStructureDlg *d) {
            QTest::mouseClick(d->nextButton, Qt::LeftButton);
            QTableWidget *t = d->structTable;
            t->setCurrentCell(0, 1);
            t->editItem(t->item(0, 1));
            QLineEdit *editor = nullptr;
            for (QLineEdit *e : t->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    editor = e;
            QVERIFY(editor);
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("Book title"));
            QPointer<QLineEdit> open(editor);
            QTest::keyClick(editor, Qt::Key_Return);
            // Return closes the editor from the event loop, as it runs for a
            // user; only then does the table hold the new caption.
            QTRY_VERIFY(!open || !open->isVisible());
            QCOMPARE(t->item(0, 1)->text(), QStringLiteral("Book title"));
            QTest::mouseClick(d->finishButton, Qt::LeftButton);
        });
        c->OnChangeStructure();
        QCOMPARE(c->collection()->fields.at(title).caption, QStringLiteral("Book title"));
        QCOMPARE(c->views()->grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Book title"));
        QVERIFY(formLabels().contains(QStringLiteral("Book title")));
        QVERIFY(c->collection()->modified);

        c->document()->undoStack()->undo();
        QCOMPARE(c->views()->grid->model()->headerData(0, Qt::Horizontal).toString(), old);
        const QStringList labels = formLabels();
        QVERIFY(labels.contains(old));
        QVERIFY(!labels.contains(QStringLiteral("Book title")));
    }

    // "Generate series..." is in the Item menu, enabled with a current book.
    void itemMenuGeneratesSeries()
    {
        CCollector *c = open(QStringLiteral("Series"), false);
        QVERIFY(c);
        QAction *series = nullptr;
        for (QAction *a : c->ui()->itemMenu->actions())
            if (a->text() == QLatin1String("Generate series..."))
                series = a;
        QVERIFY(series);
        QVERIFY(!series->isEnabled());
        clickRow(c, 0);
        QVERIFY(series->isEnabled());
        bool asked = false;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            asked = d->findChildren<QLineEdit *>().size() == 5;
            QTest::mouseClick(d->cancelButton, Qt::LeftButton);
        });
        series->trigger();
        QVERIFY(asked);
        QCOMPARE(titles(c), kBooks);
    }

    // The count says "1 item", not "1 items", in English and in German.
    void countNamesOneItem_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<int>("books");
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<QString>("count");
        QTest::newRow("one") << false << 1 << false << "1 item";
        QTest::newRow("two") << false << 2 << false << "2 items";
        QTest::newRow("one of one") << false << 1 << true << "1 of 1 item ";
        QTest::newRow("German one") << true << 1 << false << "1 Eintrag";
        QTest::newRow("German three") << true << 3 << false << "3 Einträge";
        QTest::newRow("German one of one") << true << 1 << true << "1 von 1 Eintrag ";
    }
    void countNamesOneItem()
    {
        QFETCH(bool, german);
        QFETCH(int, books);
        QFETCH(bool, filtered);
        QFETCH(QString, count);
        const QString path = work.path() + QStringLiteral("/Count.bth");
        QVERIFY(writeBooks(
            path, QStringList{QStringLiteral("Rex"), QStringLiteral("Max"), QStringLiteral("Lux")}.mid(0, books)));
        th = std::make_unique<TH>(nullptr, false);
        CCollector *c = th->collector();
        if (german)
            c->settings()->loadTranslation(QStringLiteral(TH_SOURCE_DIR "/thdata/languages/deutsch.lng"));
        QVERIFY(c->openPath(path));
        addFilter(c->collection());
        if (filtered)
            c->views()->filterTrigButton->click();
        const QString text = c->countText();
        if (german) // back to English for the next tests
            c->settings()->loadTranslation(QString());
        QVERIFY2(text == count || (count.endsWith(QLatin1Char(' ')) && text.startsWith(count)), qPrintable(text));
    }
};

QTEST_MAIN(TestCurrentItem)
#include "tst_currentitem.moc"
