// Adding and editing books through the item form as a user does: the form
// opened by the window's commands, filled with the mouse and keyboard,
// confirmed or left; the result saved, reopened and undone.
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "data/fieldtypes.h"
#include "data/storage.h"
#include "data/valuetext.h"
#include "editing/entrydlg.h"
#include "editing/imagemanager.h"
#include "editing/ratingwidget.h"
#include "editing/slmanager.h"
#include "lookup/adddlg.h"
#include "testenv.h"
#include "window/categorymanager.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "window/listwidget.h"
#include "window/statuswidget.h"
#include "windowfixtures.h"

#include <QComboBox>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

namespace {

// Every value of an item in its JSON form, to compare items whole.
QString valuesOf(const CCollectionDB *db, const ItemRec *item)
{
    QJsonArray values;
    for (int f = 0; f < db->fields.size(); ++f)
        values.append(valueJson(db->fields.at(f).type, item->values.value(f)));
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

template <typename W>
W *editorFor(CEntryDlg *d, const CCollectionDB *db, const char *key)
{
    return qobject_cast<W *>(d->editorOf(d->rowOfField(db->findField(QString::fromLatin1(key)))));
}

// Types text into a line edit as a user does, replacing what it held.
void retype(QLineEdit *edit, const QString &text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

QString writePicture(const QString &path, const QColor &colour)
{
    QImage picture(60, 90, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(path);
    return path;
}

} // namespace

class TestItemEditing : public QObject
{
    Q_OBJECT
    TestHome *home = nullptr;
    QTemporaryDir work;

    QString path(const QString &name) const { return work.filePath(name); }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        writeQuietSettings();
    }
    void cleanupTestCase() { delete home; }

    // A book added by hand with two pictures from files is there, with its
    // pictures and thumbnail, after a save and a new start.
    void addedBookSurvivesARestart()
    {
        const QString file = path(QStringLiteral("Add.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma")}));
        const QStringList pictures = {writePicture(path(QStringLiteral("front.png")), Qt::darkRed),
                                      writePicture(path(QStringLiteral("back.png")), Qt::darkBlue)};
        QList<qint32> stored;
        {
            TH th(nullptr, false);
            th.show();
            QVERIFY(QTest::qWaitForWindowExposed(&th));
            CCollector *c = th.collector();
            QVERIFY(c->openPath(file));
            QVERIFY(c->ui()->addButton->isEnabled());
            bool shown = false;
            whenShown<CEntryDlg>([&](CEntryDlg *d) {
                shown = true;
                const CCollectionDB *db = c->collection();
                retype(editorFor<QLineEdit>(d, db, "title"), QStringLiteral("Dune"));
                QComboBox *publisher = editorFor<QComboBox>(d, db, "publ");
                publisher->setFocus();
                QTest::keyClicks(publisher, QStringLiteral("Chilton Books"));
                CImageManager *images = d->mainImages();
                QStringList queue = pictures;
                images->chooseFile = [&queue] { return queue.takeFirst(); };
                QTest::mouseClick(images->addButton, Qt::LeftButton);
                QTest::mouseClick(images->addButton, Qt::LeftButton);
                QTest::mouseClick(d->okButton, Qt::LeftButton);
            });
            // Add opens the quick-add dialog first; "Manual" goes on to the form.
            whenShown<CAddDlg>([](CAddDlg *a) { QTest::mouseClick(a->manualButton, Qt::LeftButton); });
            QTest::mouseClick(c->ui()->addButton, Qt::LeftButton);
            QVERIFY(shown);
            QCOMPARE(gridTitles(c), (QStringList{"Dune", "Emma"}));
            const CCollectionDB *db = c->collection();
            const ItemRec *dune = db->items.last().get();
            QCOMPARE(dune->values.at(db->findField(QStringLiteral("publ"))).text(), QStringLiteral("Chilton Books"));
            stored = dune->values.at(db->findField(QStringLiteral("images"))).intList();
            QCOMPARE(stored.size(), 2);
            QCOMPARE(dune->values.at(1).icon().imageNo, stored.first());
            QVERIFY(!dune->values.at(1).icon().icon.isNull());
            QCOMPARE(c->statusWidget()->messages().messages().first().text, c->settings()->tr(QStringLiteral("New item added")));
            QVERIFY(c->collection()->modified);
            c->OnSaveDoc();
            QVERIFY(!c->collection()->modified);
        }
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        const CCollectionDB *db = c->collection();
        QCOMPARE(db->items.size(), 2);
        const ItemRec *dune = db->items.last().get();
        QCOMPARE(dune->values.at(0).text(), QStringLiteral("Dune"));
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("images"))).intList(), stored);
        QCOMPARE(c->storage()->getImage(stored.at(0)).pixelColor(10, 10).red(), QColor(Qt::darkRed).red());
        QCOMPARE(c->storage()->getImage(stored.at(1)).pixelColor(10, 10).blue(), QColor(Qt::darkBlue).blue());
        QVERIFY(!dune->values.at(1).icon().icon.isNull());
    }

    // "Ok" makes one step: undo puts every value back, the authors list too,
    // and clears the modified flag again.
    void editThenUndoRestoresEveryValue()
    {
        const QString file = path(QStringLiteral("Edit.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma"), QStringLiteral("Dune")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        const CCollectionDB *db = c->collection();
        clickRow(c, 0); // Dune
        const ItemRec *dune = db->items.at(1).get();
        const QString before = valuesOf(db, dune);
        const qsizetype persons = db->persons.size();
        const QStringList statusChoices = db->fields.at(db->findField(QStringLiteral("stat"))).choices;

        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            retype(editorFor<QLineEdit>(d, db, "title"), QStringLiteral("Dune Messiah"));
            editorFor<QComboBox>(d, db, "stat")->setCurrentIndex(2);
            CSLManager *authors = editorFor<CSLManager>(d, db, "authors");
            authors->combo->setEditText(QStringLiteral("Frank Herbert"));
            QTest::mouseClick(authors->addButton, Qt::LeftButton);
            CCategoryManager *genre = editorFor<CCategoryManager>(d, db, "genre");
            genre->list->item(3)->setCheckState(Qt::Checked);
            editorFor<CRatingWidget>(d, db, "rating")->setStars(5);
            d->pageList->setCurrentRow(1);
            retype(editorFor<QLineEdit>(d, db, "pages"), QStringLiteral("412"));
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        c->ui()->actEdit->trigger();
        QCOMPARE(gridTitles(c), (QStringList{"Dune Messiah", "Emma"}));
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("stat"))).text(), statusChoices.at(2));
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("authors"))).textList(), QStringList{"Frank Herbert"});
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("pages"))).toInt(), 412);
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("rating"))).toInt(), 5);
        QCOMPARE(db->persons.size(), persons + 1);
        QVERIFY(db->modified);

        c->document()->undoStack()->undo();
        QCOMPARE(valuesOf(db, dune), before);
        QCOMPARE(db->persons.size(), persons);
        QCOMPARE(gridTitles(c), (QStringList{"Dune", "Emma"}));
        QVERIFY(!db->modified);
        c->document()->undoStack()->redo();
        QCOMPARE(gridTitles(c), (QStringList{"Dune Messiah", "Emma"}));
    }

    // Leaving the form changes nothing, however it is left; Enter and a
    // double click open it on the current book.
    void leavingTheFormChangesNothing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("exit button, from Enter") << "exit";
        QTest::newRow("Cancel, from a double click") << "cancel";
    }
    void leavingTheFormChangesNothing()
    {
        QFETCH(QString, how);
        const QString file = path(QStringLiteral("Leave.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma"), QStringLiteral("Dune")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        const CCollectionDB *db = c->collection();
        clickRow(c, 1); // Emma
        const QString before = valuesOf(db, db->items.at(0).get());
        QString shownTitle;
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            QLineEdit *title = editorFor<QLineEdit>(d, db, "title");
            shownTitle = title->text();
            retype(title, QStringLiteral("Persuasion"));
            editorFor<CImageManager>(d, db, "images")->clear();
            QTest::mouseClick(how == QLatin1String("exit") ? static_cast<QAbstractButton *>(d->exitButton)
                                                           : d->cancelButton,
                              Qt::LeftButton);
        });
        CDataGrid *grid = c->views()->grid;
        if (how == QLatin1String("exit")) {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
        } else {
            const QModelIndex index = grid->gridModel()->index(1, 0);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(index).center());
        }
        QCOMPARE(shownTitle, QStringLiteral("Emma"));
        QCOMPARE(c->entryDialog()->dlg->cancelled, -1);
        QCOMPARE(valuesOf(db, db->items.at(0).get()), before);
        QCOMPARE(c->document()->undoStack()->count(), 0);
        QVERIFY(!db->modified);
    }

    // Default values: new books start from them; undo puts the old ones back.
    void defaultValuesGoIntoNewBooks()
    {
        const QString file = path(QStringLiteral("Defaults.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        const CCollectionDB *db = c->collection();
        const int publisher = db->findField(QStringLiteral("publ"));
        QString title;
        const QString cover = writePicture(path(QStringLiteral("default.png")), Qt::darkGreen);
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            title = d->titleLabel->text();
            editorFor<QComboBox>(d, db, "publ")->setEditText(QStringLiteral("Penguin"));
            d->mainImages()->chooseFile = [cover] { return cover; };
            QTest::mouseClick(d->mainImages()->addButton, Qt::LeftButton);
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        c->ui()->actDefValues->trigger();
        QCOMPARE(title, c->settings()->tr(QStringLiteral("Default Fields Values")));
        QCOMPARE(db->defaults.values.at(publisher).text(), QStringLiteral("Penguin"));

        QString offered;
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            offered = editorFor<QComboBox>(d, db, "publ")->currentText();
            retype(editorFor<QLineEdit>(d, db, "title"), QStringLiteral("Dune"));
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        whenShown<CAddDlg>([](CAddDlg *a) { QTest::mouseClick(a->manualButton, Qt::LeftButton); });
        c->OnAddItem();
        QCOMPARE(offered, QStringLiteral("Penguin"));
        QCOMPARE(db->items.size(), 2);
        QCOMPARE(db->items.last()->values.at(publisher).text(), QStringLiteral("Penguin"));

        const int images = db->findField(QStringLiteral("images"));
        QCOMPARE(db->items.last()->values.at(images).intList(), db->defaults.values.at(images).intList());

        c->document()->undoStack()->undo();
        c->document()->undoStack()->undo();
        QCOMPARE(db->items.size(), 1);
        QCOMPARE(db->defaults.values.at(publisher).text(), QString());
        c->document()->undoStack()->redo();

        // The default picture outlives saves once no step holds it.
        const qint32 picture = db->defaults.values.at(images).intList().value(0);
        QVERIFY(picture > 0);
        c->OnSaveDoc();
        QVERIFY(c->openPath(file));
        c->document()->markModified();
        c->OnSaveDoc();
        QVERIFY(QFile::exists(c->storage()->imageFileName(quint32(picture))));
        QCOMPARE(c->collection()->defaults.values.at(images).intList(), QList<qint32>{picture});
    }

    // The main picture list goes along to the first page and the two fixed
    // pages; camera snapshots go into it up to its limit.
    void mainPicturesAndSnapshots()
    {
        const QString file = path(QStringLiteral("Snap.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        CEntryDlg *d = c->entryDialog()->dlg;
        ItemRec scratch = *c->collection()->items.first();
        d->loadItem(c->collection(), &scratch);
        const CEntryForm &form = d->form();
        QCOMPARE(d->mainImagesPage(), 0);
        d->pageList->setCurrentRow(form.imagesPage());
        QCOMPARE(d->mainImagesPage(), form.imagesPage());
        d->pageList->setCurrentRow(1);
        QCOMPARE(d->mainImagesPage(), form.imagesPage());
        d->pageList->setCurrentRow(form.webSearchPage());
        QCOMPARE(d->mainImagesPage(), form.webSearchPage());

        QStringList errors;
        d->mainImages()->showError = [&](const QString &text) { errors << text; };
        const int limit = fieldTypeInfo(FT::ImageList).maxImages;
        for (int i = 0; i < limit; ++i) {
            auto *snapshot = new QImage(32, 32, QImage::Format_RGB32);
            snapshot->fill(QColor(i * 10, 0, 0));
            d->OnImageCaptured(snapshot);
        }
        QCOMPARE(d->mainImages()->images().count(), limit);
        QVERIFY(errors.isEmpty());
        QVERIFY(QFile::exists(c->storage()->imageFileName(d->mainImages()->imageNumbers().last())));
        d->OnImageCaptured(new QImage(32, 32, QImage::Format_RGB32));
        QCOMPARE(d->mainImages()->images().count(), limit);
        QCOMPARE(errors, QStringList{c->settings()->tr(QStringLiteral("You have added max number of images!"))});
    }
};

QTEST_MAIN(TestItemEditing)
#include "tst_itemediting.moc"
