// Browsing a collection in the window: the quick search beside the command
// buttons filters as the user types, and the category tree groups the books
// by any field whose values name groups (authors too).
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/document.h"
#include "data/storage.h"
#include "editing/categorygroups.h"
#include "editing/entrydlg.h"
#include "filters/filtereval.h"
#include "filters/searchtexts.h"
#include "filters/searchtexts.h"
#include "testenv.h"
#include "window/categorylist.h"
#include "window/collectoractions.h"
#include "window/quicksearch.h"
#include "windowfixtures.h"

#include <QActionGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

namespace {

struct Book {
    QString title;
    QStringList authors;
    QString format; // a value of the format field, or ""
};

// Three books: two with one author each, one by both.
const QList<Book> kBooks{
    {QStringLiteral("River Song"), {QStringLiteral("Anna Adler")}, QStringLiteral("Paperback")},
    {QStringLiteral("Winter Light"), {QStringLiteral("Boris Berg")}, QString()},
    {QStringLiteral("Garden Letters"),
     {QStringLiteral("Boris Berg"), QStringLiteral("Anna Adler")},
     QStringLiteral("Paperback")},
};

// Saves the books at path, with the saved filter "With r" (titles with an "r").
bool writeShelf(const QString &path)
{
    CAppSettings s;
    CStorage storage;
    CCollectionDB db(&storage, s.folders());
    QStringList titles;
    for (const Book &b : kBooks)
        titles << b.title;
    makeBooks(&db, titles);
    const int authors = db.findField(QStringLiteral("authors"));
    const int format = db.findField(QStringLiteral("format"));
    for (int i = 0; i < kBooks.size(); ++i) {
        db.items[i]->values[authors].setTextList(kBooks.at(i).authors);
        db.items[i]->values[format].setText(kBooks.at(i).format);
    }
    FilterCond cond;
    cond.op = FilterOp::Contains;
    cond.field = db.findField(QStringLiteral("title"));
    cond.value = QStringLiteral("r");
    db.filters = {FilterDef{QStringLiteral("All"), {}}, FilterDef{QStringLiteral("With r"), {cond}}};
    db.location = CollectionLocation::ofFile(path, CPictureFolder::New);
    return CollectionFile::save(db);
}

// The titles of the grid's shown rows, top to bottom (the grid is sorted by title).
QStringList shownTitles(CCollector *c)
{
    CGridModel *m = c->views()->grid->gridModel();
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        if (!c->views()->grid->isRowHidden(r))
            out << m->cellTextAt(r, 0);
    return out;
}

// The category tree's group labels, top to bottom.
QStringList groupLabels(CCategoryList *list)
{
    QStringList out;
    for (int t = 0; t < list->tree->topLevelItemCount(); ++t)
        out << list->tree->topLevelItem(t)->text(0);
    return out;
}

// The titles under a group, opened as a click on its arrow does.
QStringList groupTitles(CCategoryList *list, const QString &label)
{
    for (int t = 0; t < list->tree->topLevelItemCount(); ++t) {
        QTreeWidgetItem *top = list->tree->topLevelItem(t);
        if (top->text(0) != label)
            continue;
        top->setExpanded(true);
        QStringList out;
        for (int i = 0; i < top->childCount(); ++i)
            out << top->child(i)->text(0);
        return out;
    }
    return {QStringLiteral("(no group %1)").arg(label)};
}

} // namespace

class TestBrowsing : public QObject
{
    Q_OBJECT
private:
    TestHome *home = nullptr;
    QTemporaryDir work;
    std::unique_ptr<TH> th;

    CCollector *open()
    {
        const QString path = work.path() + QStringLiteral("/Shelf.bth");
        if (!QFile::exists(path) && !writeShelf(path))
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
        // The category tree in view (Settings > Layout > Vertical).
        c->ui()->layoutGroup->actions().at(0)->trigger();
        QApplication::processEvents();
        return c;
    }

    QLineEdit *searchField() const { return th->collector()->ui()->quickSearch->edit; }

    // Chooses the field to search in as the keyboard does.
    void chooseSearchField(const QString &caption)
    {
        QComboBox *box = th->collector()->ui()->quickSearch->fieldBox;
        const int wanted = box->findText(caption);
        QVERIFY(wanted >= 0);
        box->setFocus();
        while (box->currentIndex() < wanted)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > wanted)
            QTest::keyClick(box, Qt::Key_Up);
    }

    // Chooses an entry of the category tree's "Sort by" menu with the mouse.
    void chooseInSortMenu(const QString &text)
    {
        CCategoryList *cats = th->collector()->categories();
        QTest::mouseClick(cats->sortButton, Qt::LeftButton);
        QTRY_VERIFY(cats->sortMenu->isVisible());
        QAction *wanted = nullptr;
        for (QAction *a : cats->sortMenu->actions())
            if (a->text() == text)
                wanted = a;
        QVERIFY2(wanted, qPrintable(text));
        QTest::mouseClick(cats->sortMenu, Qt::LeftButton, Qt::NoModifier,
                          cats->sortMenu->actionGeometry(wanted).center());
        QTRY_VERIFY(!cats->sortMenu->isVisible());
    }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        writeQuietSettings();
    }
    void cleanup() { th.reset(); }
    void cleanupTestCase() { delete home; }

    // The field is named for screen readers and says what it is for.
    void quickSearchIsNamed()
    {
        CCollector *c = open();
        QVERIFY(c);
        QCOMPARE(searchField()->accessibleName(), QStringLiteral("Quick search"));
        QVERIFY(!searchField()->placeholderText().isEmpty());
        QVERIFY(searchField()->isVisible());
        QVERIFY(searchField()->isEnabled());
    }

    // Typing filters the grid once the typing pauses, in any case, over every
    // field or the one chosen; the count says how many books are shown.
    void typingFiltersAfterThePause_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("title, any case") << QString() << "RIVER" << QStringList{"River Song"};
        QTest::newRow("an author, all fields") << QString() << "berg" << QStringList{"Garden Letters", "Winter Light"};
        QTest::newRow("an author, title only") << "Title"
                                               << "berg" << QStringList{};
        QTest::newRow("a format") << "Format"
                                  << "PAPER" << QStringList{"Garden Letters", "River Song"};
        QTest::newRow("nothing matches") << QString() << "zzz" << QStringList{};
    }
    void typingFiltersAfterThePause()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        CCollector *c = open();
        QVERIFY(c);
        const QStringList all{"Garden Letters", "River Song", "Winter Light"};
        QCOMPARE(shownTitles(c), all);
        if (!field.isEmpty())
            chooseSearchField(field);
        QTest::keyClick(th.get(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(searchField()->hasFocus());
        QTest::keyClicks(searchField(), typed);
        // Nothing is filtered while the user types.
        QCOMPARE(shownTitles(c), all);
        QTRY_COMPARE(shownTitles(c), shown);
        const QString count
            = QStringLiteral("%1 of 3 items   Quick search: \u201c%2\u201d").arg(shown.size()).arg(typed);
        QCOMPARE(c->countText(), count);
        QCOMPARE(c->ui()->countLabel->text(), count);
        // The category tree shows the same books.
        int inTree = 0;
        for (int t = 0; t < c->categories()->tree->topLevelItemCount(); ++t)
            inTree += int(c->categories()->groupIds(t).size());
        QVERIFY(inTree >= shown.size());
        QCOMPARE(inTree == 0, shown.isEmpty());
    }

    // Escape and the clear button end the search at once; the collection is unchanged.
    void escapeAndClearButtonEndTheSearch_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("clear button") << false;
    }
    void escapeAndClearButtonEndTheSearch()
    {
        QFETCH(bool, escape);
        CCollector *c = open();
        QVERIFY(c);
        searchField()->setFocus();
        QTest::keyClicks(searchField(), QStringLiteral("winter"));
        QTRY_COMPARE(shownTitles(c), QStringList{"Winter Light"});
        clickRow(c, 2);
        if (escape) {
            QTest::keyClick(searchField(), Qt::Key_Escape);
        } else {
            auto *clear = searchField()->findChild<QToolButton *>();
            QVERIFY(clear);
            QTRY_VERIFY(clear->isVisible());
            QTest::mouseClick(clear, Qt::LeftButton);
        }
        QCOMPARE(searchField()->text(), QString());
        QCOMPARE(shownTitles(c), (QStringList{"Garden Letters", "River Song", "Winter Light"}));
        QCOMPARE(c->countText(), QStringLiteral("3 items"));
        // The book that was current stays current; the search changed nothing to save.
        QCOMPARE(c->views()->currentItemIndex(), 1);
        QVERIFY(!c->document()->isModified());
        QVERIFY(!c->collection()->modified);
    }

    // Down in the quick search goes on to the books found, even before the
    // typing pause is over, with the first one found current.
    void downGoesToTheBooksFound_data()
    {
        QTest::addColumn<bool>("thumbnails");
        QTest::newRow("grid") << false;
        QTest::newRow("thumbnails") << true;
    }
    void downGoesToTheBooksFound()
    {
        QFETCH(bool, thumbnails);
        CCollector *c = open();
        QVERIFY(c);
        if (thumbnails)
            QTest::keyClick(th.get(), Qt::Key_2, Qt::ControlModifier);
        QTest::keyClick(th.get(), Qt::Key_F, Qt::ControlModifier);
        QTest::keyClicks(searchField(), QStringLiteral("berg"));
        QTest::keyClick(searchField(), Qt::Key_Down);
        QCOMPARE(shownTitles(c), (QStringList{"Garden Letters", "Winter Light"}));
        QWidget *view = thumbnails ? static_cast<QWidget *>(c->views()->thumbs)
                                   : static_cast<QWidget *>(c->views()->grid);
        QTRY_VERIFY(view->hasFocus());
        const int current = c->views()->currentItemIndex();
        QVERIFY(current >= 0);
        QCOMPARE(c->collection()->items.at(current)->values.at(0).text(), QStringLiteral("Garden Letters"));
        QVERIFY(!c->document()->isModified());
    }

    // Typing over all fields makes the books' search texts between the keys,
    // ahead of the search. (A typed text with a character outside the basic
    // plane is searched field by field, so here only the typing makes them.)
    void typingMakesTheSearchTextsAhead()
    {
        CCollector *c = open();
        QVERIFY(c);
        const CCollectionDB *db = c->collection();
        QCOMPARE(SearchTexts::count(*db), 0);
        searchField()->setFocus();
        // One key that types a character beyond the basic plane, as an input method sends it.
        QTest::sendKeyEvent(QTest::Click, searchField(), Qt::Key_unknown, QStringLiteral("\U0001F600"), {});
        QCOMPARE(searchField()->text(), QStringLiteral("\U0001F600"));
        QTRY_COMPARE(SearchTexts::count(*db), db->items.size());
        QTRY_COMPARE(shownTitles(c), QStringList());
    }

    // A saved filter and the quick search both apply, and the count names both.
    void quickSearchAppliesOverTheSavedFilter()
    {
        CCollector *c = open();
        QVERIFY(c);
        c->collection()->lastFilter = 3; // "With r"
        c->views()->filterTrigButton->click();
        QCOMPARE(shownTitles(c), (QStringList{"Garden Letters", "River Song", "Winter Light"}));
        searchField()->setFocus();
        QTest::keyClicks(searchField(), QStringLiteral("adler"));
        QTRY_COMPARE(shownTitles(c), (QStringList{"Garden Letters", "River Song"}));
        QCOMPARE(c->countText(), QStringLiteral("2 of 3 items   Filter: With r   Quick search: \u201c"
                                                "adler\u201d"));
        // The filter off: the quick search stays.
        c->views()->filterTrigButton->click();
        QCOMPARE(shownTitles(c), (QStringList{"Garden Letters", "River Song"}));
        QCOMPARE(c->countText(), QStringLiteral("2 of 3 items   Quick search: \u201cadler\u201d"));
        // Another collection opened starts without it.
        QVERIFY(c->openPath(work.path() + QStringLiteral("/Shelf.bth")));
        QCOMPARE(searchField()->text(), QString());
        QCOMPARE(shownTitles(c).size(), 3);
    }

    // The quick search over all fields finds an edited book by its new text
    // and no longer by the old one, whether the book was changed in the item
    // form or by undo and redo: no text made for an earlier search hides it.
    void editedBookIsFoundByItsNewText()
    {
        CCollector *c = open();
        QVERIFY(c);
        const CCollectionDB *db = c->collection();
        auto search = [this](const QString &text) {
            searchField()->setFocus();
            searchField()->selectAll();
            QTest::keyClicks(searchField(), text);
            QTest::keyClick(searchField(), Qt::Key_Return);
        };
        search(QStringLiteral("winter"));
        QCOMPARE(shownTitles(c), QStringList{"Winter Light"});
        search(QStringLiteral("summer"));
        QCOMPARE(shownTitles(c), QStringList{});
        QCOMPARE(SearchTexts::count(*db), db->items.size());

        // The item form, on the book shown while "winter" is searched.
        search(QStringLiteral("winter"));
        clickRow(c, 2);
        QCOMPARE(c->views()->currentItemIndex(), 1);
        whenShown<CEntryDlg>([db](CEntryDlg *d) {
            auto *title = qobject_cast<QLineEdit *>(d->editorOf(d->rowOfField(db->findField(QStringLiteral("title")))));
            QVERIFY(title);
            title->selectAll();
            QTest::keyClicks(title, QStringLiteral("Summer Light"));
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        c->ui()->actEdit->trigger();
        QCOMPARE(db->items.at(1)->values.at(0).text(), QStringLiteral("Summer Light"));
        QCOMPARE(shownTitles(c), QStringList{});
        search(QStringLiteral("summer"));
        QCOMPARE(shownTitles(c), QStringList{"Summer Light"});

        // Undo brings the old title back, redo the new one.
        c->ui()->actUndo->trigger();
        QCOMPARE(shownTitles(c), QStringList{});
        search(QStringLiteral("winter"));
        QCOMPARE(shownTitles(c), QStringList{"Winter Light"});
        c->ui()->actRedo->trigger();
        QCOMPARE(shownTitles(c), QStringList{});
        search(QStringLiteral("summer"));
        QCOMPARE(shownTitles(c), QStringList{"Summer Light"});
        search(QStringLiteral("light"));
        QCOMPARE(shownTitles(c), QStringList{"Summer Light"});
    }

    // Ctrl+F goes to the quick search; Ctrl+Shift+F still asks in the Search page.
    void searchPageStaysReachable()
    {
        CCollector *c = open();
        QVERIFY(c);
        PageAnswers pages;
        pages.answerNext(false);
        QTest::keyClick(th.get(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_COMPARE(pages.titles.size(), 1);
    }

    // Grouped by the authors: one group per person, written "Last, First",
    // and a book by two authors under each of them.
    void groupsByAuthor()
    {
        CCollector *c = open();
        QVERIFY(c);
        CCategoryList *cats = c->categories();
        chooseInSortMenu(QStringLiteral("Authors"));
        QCOMPARE(groupLabels(cats), (QStringList{"Adler, Anna (2)", "Berg, Boris (2)"}));
        QCOMPARE(groupTitles(cats, QStringLiteral("Adler, Anna (2)")), (QStringList{"River Song", "Garden Letters"}));
        QCOMPARE(groupTitles(cats, QStringLiteral("Berg, Boris (2)")), (QStringList{"Winter Light", "Garden Letters"}));
        // A book chosen in a group is the grid's current book.
        QTreeWidgetItem *winter = cats->tree->topLevelItem(1)->child(0);
        QTest::mouseClick(cats->tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          cats->tree->visualItemRect(winter).center());
        QCOMPARE(c->views()->currentItemIndex(), 1);
        // The quick search narrows the groups too.
        searchField()->setFocus();
        QTest::keyClicks(searchField(), QStringLiteral("winter"));
        QTRY_COMPARE(groupLabels(cats), QStringList{"Berg, Boris (1)"});
        QTest::keyClick(searchField(), Qt::Key_Escape);
        QCOMPARE(groupLabels(cats), (QStringList{"Adler, Anna (2)", "Berg, Boris (2)"}));
    }

    // A name is grouped as the persons list reads it.
    void personGroupNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        QTest::newRow("first last") << "Jane Austen"
                                    << "Austen, Jane";
        QTest::newRow("middle name") << "Arthur Conan Doyle"
                                     << "Doyle, Arthur Conan";
        QTest::newRow("already last, first") << "Austen,  Jane"
                                             << "Austen, Jane";
        QTest::newRow("one word") << "Homer"
                                  << "Homer";
        QTest::newRow("blanks") << "   "
                                << "";
    }
    void personGroupNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        QCOMPARE(personGroupName(name), group);
    }

    // Choices no shown book has are left out; the setting shows them, and
    // it is kept for the next start.
    void emptyGroupsFollowTheSetting()
    {
        CCollector *c = open();
        QVERIFY(c);
        chooseInSortMenu(QStringLiteral("Genre"));
        QCOMPARE(groupLabels(c->categories()), QStringList{"Uncategorized (3)"});
        chooseInSortMenu(QStringLiteral("Show empty groups"));
        const int genre = c->collection()->findField(QStringLiteral("genre"));
        const QStringList choices = c->collection()->fields.at(genre).choices;
        QVERIFY(choices.size() > 2);
        QStringList all{"Uncategorized (3)"};
        for (const QString &choice : choices)
            all << choice + QStringLiteral(" (0)");
        QCOMPARE(groupLabels(c->categories()), all);

        th.reset();
        c = open();
        QVERIFY(c);
        QVERIFY(c->categories()->showEmptyAction->isChecked());
        chooseInSortMenu(QStringLiteral("Genre"));
        QCOMPARE(groupLabels(c->categories()), all);
        chooseInSortMenu(QStringLiteral("Show empty groups"));
        QCOMPARE(groupLabels(c->categories()), QStringList{"Uncategorized (3)"});
        QVERIFY(!c->categories()->showsEmptyGroups());
    }

    // The count is written with the digit grouping of the user's language.
    void countUsesTheLocale()
    {
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        TH window(nullptr, false);
        CCollector *c = window.collector();
        makeBooks(c->collection(), 1234);
        c->refreshViews();
        const QString text = c->countText();
        QLocale::setDefault(before);
        QCOMPARE(text, QStringLiteral("1.234 items"));
    }
};

QTEST_MAIN(TestBrowsing)
#include "tst_browsing.moc"
