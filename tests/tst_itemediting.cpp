// Adding and editing books through the item form as a user does: the form
// opened by the window's commands, filled with the mouse and keyboard,
// confirmed or left; the result saved, reopened and undone.
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/collectionlocation.h"
#include "data/document.h"
#include "data/fieldtypes.h"
#include "data/numbertext.h"
#include "data/storage.h"
#include "data/thumbnails.h"
#include "data/valuetext.h"
#include "editing/entrydlg.h"
#include "editing/imagemanager.h"
#include "editing/ratingwidget.h"
#include "editing/slmanager.h"
#include "lookup/adddlg.h"
#include "lookupserver.h"
#include "testenv.h"
#include "editing/categorymanager.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "window/listwidget.h"
#include "window/statuswidget.h"
#include "windowfixtures.h"

#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QDateEdit>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Every value of an item in its JSON form, to compare items whole.
QString valuesOf(const CCollectionDB *db, const ItemRec *item)
{
    // Walks the fields by index so each array slot lines up with one field number; values.value(f)
    // yields a default FieldValue where the item holds fewer values than there are fields, so a
    // short value list still gives a comparable string instead of an out-of-range read.
    QJsonArray values;
    for (int f = 0; f < db->fields.size(); ++f)
        values.append(valueJson(db->fields.at(f).type, item->values.value(f)));
    // Compact JSON turns the whole item into one string, so a single QCOMPARE checks every field
    // and prints both versions when they differ.
    return QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
}

// Goes from the field key to the field number, from that to the form row, and from the row to its
// editor widget; qobject_cast gives nullptr when the editor is not a W.
template<typename W>
W *editorFor(CEntryDlg *d, const CCollectionDB *db, const char *key)
{
    // findField and rowOfField are chained here, so a key that names no field ends in whatever
    // editorOf returns for that row.
    return qobject_cast<W *>(d->editorOf(d->rowOfField(db->findField(QString::fromLatin1(key)))));
}

// Types text into a line edit as a user does, replacing what it held.
void retype(QLineEdit *edit, const QString &text)
{
    // Selecting everything first makes the typed keys replace the old text: "Emma" retyped as
    // "Dune" gives "Dune", not "EmmaDune".
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Presses "Ok" from the keyboard: the button takes the focus, Return presses it.
void pressOk(CEntryDlg *d)
{
    // Focus goes to the button before the key press, so Return acts on "Ok" itself rather than on
    // whatever editor last had the focus.
    d->okButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(d->okButton, Qt::Key_Return);
}

// Two books, "Dune" and "Emma", with values that an item form could easily
// change on its way back: the number given in every Number field, "Custom
// field 2" made a Date field holding 0 (no date), a Status that is not among
// the choices, texts beyond the editors' limits, and authors written
// "Last, First", two of them known persons, one not. Emma has no authors.
bool writeAwkwardBooks(const QString &path, double number)
{
    // A fresh settings object only supplies the folders the collection needs; nothing here is
    // loaded or saved.
    CAppSettings settings;
    CStorage storage;
    CCollectionDB db(&storage, settings.folders());
    // Dune is created first, so items.first() further down is Dune and Emma is the second item.
    makeBooks(&db, {QStringLiteral("Dune"), QStringLiteral("Emma")});
    // The field becomes a Date field in three places, its type, the default value and every item's
    // value, so no value of the old type is left behind for the form to load.
    const int date = db.findField(QStringLiteral("custom2"));
    db.fields[date].type = FT::Date;
    db.defaults.values[date] = FieldValue::fresh(FT::Date);
    for (const ItemPtr &item : std::as_const(db.items))
        item->values[date] = FieldValue::fresh(FT::Date);
    // Two known persons, stored as first and last name; "Nobody, Anne" in Dune's authors has no
    // person entry.
    PersonRec herbert;
    herbert.firstName = QStringLiteral("Frank");
    herbert.lastName = QStringLiteral("Herbert");
    PersonRec leGuin;
    leGuin.firstName = QStringLiteral("Ursula K.");
    leGuin.lastName = QStringLiteral("Le Guin");
    db.persons = {herbert, leGuin};

    // A reference, so the setters below change the item held by the collection, not a copy.
    ItemRec &dune = *db.items.first();
    // The lambda returns a reference to the stored value, so every call below writes into Dune
    // directly.
    auto value = [&](const char *key) -> FieldValue & { return dune.values[db.findField(QString::fromLatin1(key))]; };
    // The same double goes into all three number fields, so the test can check each one bit for
    // bit against the single data-row value.
    for (const char *key : {"price", "length", "value"})
        value(key).setDouble(number);
    value("custom2").setInt(0);
    // -1 pages and the largest 32-bit int as quantity are values an editor with a narrower range
    // could clamp on the way back.
    value("pages").setInt(-1);
    value("quantity").setInt(2147483647);
    value("stat").setText(QStringLiteral("Lost in the attic"));
    // Lengths of 2500, 300 and 5000 characters; the test later checks that code1 still holds all
    // 2500.
    value("code1").setText(QString(2500, u'x'));
    value("series").setText(QString(300, u'z'));
    value("plot").setText(QString(5000, u'y'));
    value("authors").setTextList(
        {QStringLiteral("Herbert, Frank"), QStringLiteral("Le Guin, Ursula K."), QStringLiteral("Nobody, Anne")});
    value("rating").setInt(4);
    // The location is set before saving so the save writes to the given path.
    db.location = CollectionLocation::ofFile(path, CPictureFolder::New);
    // The save result is returned so the caller can wrap the whole setup in one QVERIFY.
    return CollectionFile::save(db);
}

// The language the program starts in next.
void setSessionLanguage(const QString &language)
{
    // Loading first keeps every other stored setting; only the language is replaced before saving
    // again.
    CAppSettings settings;
    settings.load();
    settings.language = language;
    settings.save();
}

// The book of that title.
ItemRec *bookTitled(const CCollectionDB *db, const QString &title)
{
    // The title is field 0; the first match is returned, and nullptr when no book has that title.
    for (const ItemPtr &item : db->items)
        if (item->values.value(0).text() == title)
            return item.get();
    return nullptr;
}

// The persons, "last,first" each.
QStringList personNames(const CCollectionDB *db)
{
    QStringList names;
    // No space after the comma, so "Le Guin,Ursula K." is one entry; the list keeps the stored
    // order, so comparing two of them also checks order.
    for (const PersonRec &p : db->persons)
        names << p.lastName + QLatin1Char(',') + p.firstName;
    return names;
}

// Colours equal but for what storing as JPEG may change.
bool nearColour(const QColor &a, const QColor &b)
{
    // Up to 4 per channel may differ: a red of 128 read back as 125 passes, one read back as 122
    // fails. Alpha is not compared.
    return qAbs(a.red() - b.red()) <= 4 && qAbs(a.green() - b.green()) <= 4 && qAbs(a.blue() - b.blue()) <= 4;
}

// Writes a 60x90 picture in one colour; QImage picks the file format from the suffix, so ".jpg"
// gives a JPEG and ".png" a PNG. The path is returned so the call can sit inside a list.
QString writePicture(const QString &path, const QColor &colour)
{
    QImage picture(60, 90, QImage::Format_RGB32);
    picture.fill(colour);
    picture.save(path);
    return path;
}

} // namespace

// Each private slot is one test; all files are written into one temporary directory that lives as
// long as the test object, and each test opens its own window, so no window state carries over
// between tests.
class TestItemEditing : public QObject
{
    Q_OBJECT
    TestHome *home = nullptr;
    // Holds every collection and picture file the tests write; QTemporaryDir removes it when the
    // object is destroyed.
    QTemporaryDir work;

    // Every test names its file here, so tests never write outside the temporary directory.
    QString path(const QString &name) const { return work.filePath(name); }

private slots:
    void initTestCase()
    {
        // Created once before the first test and deleted after the last one, so all tests share
        // it.
        home = new TestHome;
        writeQuietSettings();
    }
    void cleanupTestCase() { delete home; }
    // Every test starts in English, whatever the one before chose.
    void cleanup() { setSessionLanguage(QStringLiteral("English")); }

    // A book added by hand with two pictures from files is there, with its
    // pictures and thumbnail, after a save and a new start.
    void addedBookSurvivesARestart()
    {
        // A file of its own for this test, so no other test's save can change what is reopened.
        const QString file = path(QStringLiteral("Add.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma")}));
        // Two colours so that after the restart each stored picture can be matched to the file it
        // came from.
        const QStringList pictures = {writePicture(path(QStringLiteral("front.png")), Qt::darkRed),
                                      writePicture(path(QStringLiteral("back.png")), Qt::darkBlue)};
        // Filled inside the block and compared after the restart, when the first window no longer
        // exists.
        QList<qint32> stored;
        {
            TH th(nullptr, false);
            th.show();
            // Waits until the window is on screen, since the mouse clicks below need visible
            // widgets.
            QVERIFY(QTest::qWaitForWindowExposed(&th));
            CCollector *c = th.collector();
            QVERIFY(c->openPath(file));
            QVERIFY(c->ui()->addButton->isEnabled());
            bool shown = false;
            // Both handlers are registered before the click on Add, because the quick-add dialog
            // and the form are both opened inside that click; once it returns, shown proves the
            // form handler ran.
            whenShown<CEntryDlg>([&](CEntryDlg *d) {
                shown = true;
                const CCollectionDB *db = c->collection();
                retype(editorFor<QLineEdit>(d, db, "title"), QStringLiteral("Dune"));
                QComboBox *publisher = editorFor<QComboBox>(d, db, "publ");
                publisher->setFocus();
                // The publisher is an editable combo box, so keys typed into it set its text.
                QTest::keyClicks(publisher, QStringLiteral("Chilton Books"));
                CImageManager *images = d->mainImages();
                // A copy, so each click on the add button takes the next path: first front.png,
                // then back.png.
                QStringList queue = pictures;
                images->chooseFile = [&queue] { return queue.takeFirst(); };
                QTest::mouseClick(images->addButton, Qt::LeftButton);
                QTest::mouseClick(images->addButton, Qt::LeftButton);
                // "Ok" by mouse here; other tests press it from the keyboard.
                QTest::mouseClick(d->okButton, Qt::LeftButton);
            });
            // Add opens the quick-add dialog first; "Manual" goes on to the form.
            whenShown<CAddDlg>([](CAddDlg *a) { QTest::mouseClick(a->manualButton, Qt::LeftButton); });
            QTest::mouseClick(c->ui()->addButton, Qt::LeftButton);
            QVERIFY(shown);
            // The grid lists both titles, the new Dune first.
            QCOMPARE(gridTitles(c), (QStringList{"Dune", "Emma"}));
            const CCollectionDB *db = c->collection();
            // The added book is the last item of the collection.
            const ItemRec *dune = db->items.last().get();
            QCOMPARE(dune->values.at(db->findField(QStringLiteral("publ"))).text(), QStringLiteral("Chilton Books"));
            stored = dune->values.at(db->findField(QStringLiteral("images"))).intList();
            QCOMPARE(stored.size(), 2);
            // Field 1 holds the thumbnail, taken from the first of the two stored pictures.
            QCOMPARE(dune->values.at(1).icon().imageNo, stored.first());
            QVERIFY(!dune->values.at(1).icon().icon.isNull());
            // The expected text goes through tr, so the check holds in whatever language the
            // settings carry.
            QCOMPARE(c->statusWidget()->messages().messages().first().text,
                     c->settings()->tr(QStringLiteral("New item added")));
            // Adding sets the modified flag and saving clears it; without the save the restart
            // below would find no Dune.
            QVERIFY(c->collection()->modified);
            c->OnSaveDoc();
            QVERIFY(!c->collection()->modified);
        }
        TH th(nullptr, false);
        CCollector *c = th.collector();
        // Reopens from disk only: nothing of the first window is left.
        QVERIFY(c->openPath(file));
        const CCollectionDB *db = c->collection();
        QCOMPARE(db->items.size(), 2);
        const ItemRec *dune = db->items.last().get();
        QCOMPARE(dune->values.at(0).text(), QStringLiteral("Dune"));
        // The picture numbers must come back the same, not just the count.
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("images"))).intList(), stored);
        // PNG keeps colours exactly, so the channels are compared without the JPEG tolerance.
        QCOMPARE(c->storage()->getImage(stored.at(0)).pixelColor(10, 10).red(), QColor(Qt::darkRed).red());
        QCOMPARE(c->storage()->getImage(stored.at(1)).pixelColor(10, 10).blue(), QColor(Qt::darkBlue).blue());
        // The thumbnail is read from the cache when it is shown.
        QVERIFY(!c->storage()->thumbnails()->thumbnailNow(dune->values.at(1).icon()).isNull());
    }

    // Pictures dropped on the form's picture list are added as chosen ones:
    // files from a file manager, pictures from a browser (fetched with the
    // lookup's limits). What is no picture, too large or not there is refused
    // with a word, and nothing is added.
    void droppedPicturesAreAdded_data()
    {
        // A leading slash marks a path on the lookup server; anything else is a file in the
        // temporary directory.
        QTest::addColumn<QString>("dropped"); // a file name, or a path on the web server
        QTest::addColumn<bool>("added");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("language");
        // Columns: what is dropped, whether one picture is added, a part of the expected error
        // text, and the session language.
        QTest::newRow("picture file") << "front.png" << true << ""
                                      << "English";
        // Stored as the file is, as an import stores its covers.
        QTest::newRow("JPEG file") << "front.jpg" << true << ""
                                   << "English";
        // A file that exists but cannot be read as a picture.
        QTest::newRow("text file") << "notes.txt" << false << "is not a picture that can be read"
                                   << "English";
        // Served as PNG bytes with an image type.
        QTest::newRow("picture from a browser") << "/cover.png" << true << ""
                                                << "English";
        // Served, but as an HTML page.
        QTest::newRow("web page, not a picture") << "/page.html" << false << "is not a picture that can be read"
                                                 << "English";
        QTest::newRow("answer too large") << "/huge.png" << false << "larger than 20 MB"
                                          << "English";
        // No answer is registered for this path on the server.
        QTest::newRow("not on the server") << "/gone.png" << false << "status 404"
                                           << "English";
        // The reason in the user's language, after the lead-in.
        QTest::newRow("answer too large, German")
            << "/huge.png" << false << QStringLiteral("geholt werden: die Antwort ist größer als 20 MB") << "Deutsch";
        QTest::newRow("not on the server, German")
            << "/gone.png" << false << "geholt werden: der Server antwortete mit dem Status 404"
            << "Deutsch";
    }
    void droppedPicturesAreAdded()
    {
        QFETCH(QString, dropped);
        QFETCH(bool, added);
        QFETCH(QString, message);
        QFETCH(QString, language);
        // The language in effect before this row, read from the stored settings.
        const QString languageBefore = [] {
            CAppSettings settings;
            settings.load();
            return settings.language;
        }();
        setSessionLanguage(language);
        // The deleter runs on every way out of the function, including a failed QVERIFY, so the
        // next row or test starts in the language it had; the pointer is this only so that it is
        // not null and the deleter is called.
        const std::unique_ptr<void, std::function<void(void *)>> restore(
            this, [languageBefore](void *) { setSessionLanguage(languageBefore); });
        // The server lives for this one row; its answers are set below before anything is fetched.
        LookupServer server;
        QByteArray png;
        {
            QImage cover(40, 60, QImage::Format_RGB32);
            cover.fill(Qt::darkGreen);
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            cover.save(&buffer, "PNG");
        }
        // Answers are keyed by path, so each web row fetches exactly one of these.
        server.answers.insert("/cover.png", Answer(200, png, "image/png"));
        server.answers.insert("/page.html", Answer(200, "<html><body>A page</body></html>", "text/html"));
        server.answers.insert("/huge.png", Answer(200, QByteArray(1024 * 1024, 'x'), "image/png", false, {}, 21));
        // All local files are written in every row, whichever one the row drops.
        writePicture(path(QStringLiteral("front.png")), Qt::darkGreen);
        writePicture(path(QStringLiteral("front.jpg")), Qt::darkGreen);
        QFile notes(path(QStringLiteral("notes.txt")));
        // Five bytes of plain text, which no picture reader accepts.
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("notes") == 5);
        notes.close();
        // The slash decides between a web URL on the server and a local file URL.
        const QUrl url = dropped.startsWith(QLatin1Char('/')) ? QUrl(QString::fromLatin1(server.base()) + dropped)
                                                              : QUrl::fromLocalFile(path(dropped));

        const QString file = path(QStringLiteral("Drop.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        const CCollectionDB *db = c->collection();
        // Selects the first row; the Return pressed on the grid further down opens the form on it.
        clickRow(c, 0);
        QStringList errors;
        int count = -1;
        QColor colour;
        QString storedFile;
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            CImageManager *images = editorFor<CImageManager>(d, db, "images");
            // Collects the error texts instead of showing them, so the test can count and read
            // them.
            images->showError = [&errors](const QString &text) { errors << text; };
            QMimeData data;
            data.setUrls({url});
            QWidget *target = images->list->viewport();
            const QPoint at = target->rect().center();
            // A drag must be accepted on enter before a real drop would arrive, so both events are
            // sent and both acceptances are checked.
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            QVERIFY(drop.isAccepted());
            // Fetching from the web runs in the background; the check retries until no fetch is
            // left.
            QTRY_VERIFY(images->fetchesRunning() == 0);
            // Read while the form is still open, before "Ok" closes it.
            count = int(images->imageNumbers().size());
            if (count > 0) {
                colour = c->storage()->getImage(images->imageNumbers().last()).pixelColor(5, 5);
                storedFile = c->storage()->imageFileName(quint32(images->imageNumbers().last()));
            }
            // "Ok" closes the form so the Return on the grid returns.
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        CDataGrid *grid = c->views()->grid;
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        // Set inside the form handler; -1 there would mean the form never opened.
        QCOMPARE(count, added ? 1 : 0);
        if (added) {
            QVERIFY(errors.isEmpty());
            QVERIFY(nearColour(colour, QColor(Qt::darkGreen)));
            QCOMPARE(db->items.at(0)->values.at(db->findField(QStringLiteral("images"))).intList().size(), 1);
            // For a JPEG the stored file must be the same bytes as the dropped one, not a
            // re-encoded copy.
            if (dropped.endsWith(QLatin1String(".jpg"))) {
                QFile source(path(dropped)), stored(storedFile);
                QVERIFY(source.open(QIODevice::ReadOnly) && stored.open(QIODevice::ReadOnly));
                QCOMPARE(stored.readAll(), source.readAll());
            }
        } else {
            // Exactly one message, holding both the reason and the dropped file's path or the URL.
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().contains(message), qPrintable(errors.first()));
            QVERIFY2(errors.first().contains(url.isLocalFile() ? url.toLocalFile() : url.toString()),
                     qPrintable(errors.first()));
        }
    }

    // Ctrl+V in the picture list adds the picture on the clipboard, stored as
    // a chosen one is; in a text field of the form it still pastes text.
    void pastedPictureIsAdded()
    {
        const QString file = path(QStringLiteral("Paste.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        const CCollectionDB *db = c->collection();
        // First row selected; the Return on the grid opens the form.
        clickRow(c, 0);
        QImage picture(70, 50, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        QList<qint32> numbers;
        QStringList errors;
        QString title;
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            CImageManager *images = editorFor<CImageManager>(d, db, "images");
            images->showError = [&errors](const QString &text) { errors << text; };
            // Waits until the form's window is active before any key is pressed.
            d->window()->activateWindow();
            QTRY_VERIFY(d->window()->isActiveWindow());
            // Text on the clipboard goes into the text field with the focus.
            QGuiApplication::clipboard()->setText(QStringLiteral("Persuasion"));
            QLineEdit *titleEdit = editorFor<QLineEdit>(d, db, "title");
            titleEdit->setFocus();
            // Selecting all makes the pasted text replace "Emma".
            titleEdit->selectAll();
            QTest::keyClick(titleEdit, Qt::Key_V, Qt::ControlModifier);
            title = titleEdit->text();
            // Pasting text into the title adds no picture.
            QVERIFY(images->imageNumbers().isEmpty());
            // Text is no picture: the list says so.
            images->list->setFocus();
            // With text still on the clipboard, Ctrl+V in the picture list reports an error and
            // adds nothing.
            QTest::keyClick(images->list, Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(errors.size(), 1);
            QVERIFY(images->imageNumbers().isEmpty());
            // A picture is added.
            QGuiApplication::clipboard()->setImage(picture);
            QTest::keyClick(images->list, Qt::Key_V, Qt::ControlModifier);
            numbers = images->imageNumbers();
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        CDataGrid *grid = c->views()->grid;
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(title, QStringLiteral("Persuasion"));
        // English text is expected here because cleanup sets English after every test.
        QCOMPARE(errors, QStringList{QStringLiteral("The clipboard holds no picture.")});
        QCOMPARE(numbers.size(), 1);
        const QImage stored = c->storage()->getImage(numbers.first());
        // The 70x50 size comes back unchanged; the colour gets the lossy tolerance.
        QCOMPARE(stored.size(), picture.size());
        QVERIFY(nearColour(stored.pixelColor(10, 10), QColor(Qt::darkMagenta)));
        QCOMPARE(db->items.at(0)->values.at(db->findField(QStringLiteral("images"))).intList(), numbers);
        // The pasted title was stored as well.
        QCOMPARE(db->items.at(0)->values.at(0).text(), QStringLiteral("Persuasion"));
    }

    // "Ok" makes one step: undo puts every value back, the authors list too,
    // and clears the modified flag again.
    void editThenUndoRestoresEveryValue()
    {
        const QString file = path(QStringLiteral("Edit.bth"));
        // Emma is written first, yet Dune is grid row 0, so the grid row and the item index
        // differ.
        QVERIFY(writeBooks(file, {QStringLiteral("Emma"), QStringLiteral("Dune")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        const CCollectionDB *db = c->collection();
        clickRow(c, 0); // Dune
        // Dune is items.at(1) while it is row 0 in the grid.
        const ItemRec *dune = db->items.at(1).get();
        // The whole book as one string, to compare after undo.
        const QString before = valuesOf(db, dune);
        const qsizetype persons = db->persons.size();
        // Copied before editing so the expected text does not depend on the collection after the
        // change.
        const QStringList statusChoices = db->fields.at(db->findField(QStringLiteral("stat"))).choices;

        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            retype(editorFor<QLineEdit>(d, db, "title"), QStringLiteral("Dune Messiah"));
            // The third choice of the status list.
            editorFor<QComboBox>(d, db, "stat")->setCurrentIndex(2);
            CSLManager *authors = editorFor<CSLManager>(d, db, "authors");
            // Typed text added through the list's add button.
            authors->combo->setEditText(QStringLiteral("Frank Herbert"));
            QTest::mouseClick(authors->addButton, Qt::LeftButton);
            CCategoryManager *genre = editorFor<CCategoryManager>(d, db, "genre");
            // Ticks the fourth genre in the category list.
            genre->list->item(3)->setCheckState(Qt::Checked);
            editorFor<CRatingWidget>(d, db, "rating")->setStars(5);
            // The pages field sits on the form's second page, so that page is shown before typing.
            d->pageList->setCurrentRow(1);
            retype(editorFor<QLineEdit>(d, db, "pages"), QStringLiteral("412"));
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        // The form opens inside this trigger, on the selected book, and has been confirmed when it
        // returns.
        c->ui()->actEdit->trigger();
        QCOMPARE(gridTitles(c), (QStringList{"Dune Messiah", "Emma"}));
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("stat"))).text(), statusChoices.at(2));
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("authors"))).textList(), QStringList{"Frank Herbert"});
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("pages"))).toInt(), 412);
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("rating"))).toInt(), 5);
        // Adding "Frank Herbert" to the authors also adds one person to the collection.
        QCOMPARE(db->persons.size(), persons + 1);
        QVERIFY(db->modified);

        // A single undo reverses the whole edit, which shows that "Ok" made one step.
        c->document()->undoStack()->undo();
        QCOMPARE(valuesOf(db, dune), before);
        QCOMPARE(db->persons.size(), persons);
        QCOMPARE(gridTitles(c), (QStringList{"Dune", "Emma"}));
        // Undoing the only step brings the collection back to its saved state, so it is no longer
        // modified.
        QVERIFY(!db->modified);
        // Redo applies the edit again.
        c->document()->undoStack()->redo();
        QCOMPARE(gridTitles(c), (QStringList{"Dune Messiah", "Emma"}));
    }

    // Leaving the form changes nothing, however it is left; Enter and a
    // double click open it on the current book.
    void leavingTheFormChangesNothing_data()
    {
        // One row for each way of leaving; each row also opens the form in its own way.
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
        // Row 1 of the grid is Emma, which is items.at(0).
        clickRow(c, 1); // Emma
        const QString before = valuesOf(db, db->items.at(0).get());
        QString shownTitle;
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            QLineEdit *title = editorFor<QLineEdit>(d, db, "title");
            shownTitle = title->text();
            // Changes made and then thrown away: a new title and no pictures.
            retype(title, QStringLiteral("Persuasion"));
            editorFor<CImageManager>(d, db, "images")->clear();
            // The cast gives both branches one pointer type, which the conditional needs.
            QTest::mouseClick(how == QLatin1String("exit") ? static_cast<QAbstractButton *>(d->exitButton)
                                                           : d->cancelButton,
                              Qt::LeftButton);
        });
        CDataGrid *grid = c->views()->grid;
        // The exit row opens the form with Return on the grid, the cancel row with a double click
        // on Emma's cell.
        if (how == QLatin1String("exit")) {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Return);
        } else {
            // Row 1, column 0: the title cell of Emma.
            const QModelIndex index = grid->gridModel()->index(1, 0);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(index).center());
        }
        // Shows that both ways opened the form on Emma.
        QCOMPARE(shownTitle, QStringLiteral("Emma"));
        // Leaving by either button leaves cancelled at -1, where an "Ok" elsewhere leaves it at 0.
        QCOMPARE(c->entryDialog()->dlg->cancelled, -1);
        QCOMPARE(valuesOf(db, db->items.at(0).get()), before);
        // No undo step was made and nothing is to be saved.
        QCOMPARE(c->document()->undoStack()->count(), 0);
        QVERIFY(!db->modified);
    }

    // "Ok" on a book nobody touched leaves every value as it was, bit for
    // bit: numbers the form shows in full, a date that is none, a status not
    // among the choices, texts beyond the editors' limits, the authors.
    void untouchedOkKeepsEveryValue_data()
    {
        // Values that printing and reading back could alter: 0.1 + 0.2 is 0.30000000000000004,
        // which must not return as 0.3; 1e-7 and 1e300 must survive as exponents.
        QTest::addColumn<double>("number");
        QTest::newRow("12345.67") << 12345.67;
        QTest::newRow("99999.99") << 99999.99;
        QTest::newRow("0.123456789") << 0.123456789;
        QTest::newRow("1e-7") << 1e-7;
        QTest::newRow("123456789012.5") << 123456789012.5;
        QTest::newRow("-0.5") << -0.5;
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2;
        QTest::newRow("1e300") << 1e300;
    }
    void untouchedOkKeepsEveryValue()
    {
        QFETCH(double, number);
        const QString file = path(QStringLiteral("Untouched.bth"));
        // The awkward books are written with this row's number.
        QVERIFY(writeAwkwardBooks(file, number));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        const CCollectionDB *db = c->collection();
        // Found by title, since the test does not rely on the item order.
        const ItemRec *dune = bookTitled(db, QStringLiteral("Dune"));
        QVERIFY(dune);
        const QString before = valuesOf(db, dune);
        const QStringList persons = personNames(db);
        // Dune is grid row 0.
        clickRow(c, 0);
        QString priceShown;
        QDate dateShown;
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            // What the form shows, read before "Ok".
            priceShown = editorFor<QLineEdit>(d, db, "price")->text();
            dateShown = editorFor<QDateEdit>(d, db, "custom2")->date();
            pressOk(d);
        });
        // Opens the form on Dune; the handler confirms it at once.
        c->ui()->actEdit->trigger();
        CEntryDlg *d = c->entryDialog()->dlg;
        // 0 after "Ok", where leaving the form gives -1.
        QCOMPARE(d->cancelled, 0);
        QVERIFY(!d->isVisible());
        // The price field shows the number as NumberText::shortest writes it.
        QCOMPARE(priceShown, NumberText::shortest(number));
        // A date of 0 is shown as the first of January 2000, yet 0 is still stored afterwards.
        QCOMPARE(dateShown, QDate(2000, 1, 1));
        // An untouched form writes no field back.
        QVERIFY(d->writtenFields().isEmpty());
        QCOMPARE(valuesOf(db, dune), before);
        for (const char *key : {"price", "length", "value"}) {
            const double stored = dune->values.at(db->findField(QString::fromLatin1(key))).toDouble();
            // QCOMPARE on doubles allows a fuzzy difference, so memcmp checks that each stored
            // double has the very same bits.
            QCOMPARE(std::memcmp(&stored, &number, sizeof number), 0);
        }
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("custom2"))).toInt(), 0);
        // A status outside the choice list survives the combo box.
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("stat"))).text(), QStringLiteral("Lost in the attic"));
        QCOMPARE(dune->values.at(db->findField(QStringLiteral("code1"))).text().size(), 2500);
        QCOMPARE(personNames(db), persons);
        // Nothing changed: no step to undo, nothing to save.
        QVERIFY(!db->modified);
        QVERIFY(!c->ui()->actUndo->isEnabled());
    }

    // Authors keep the form they were written in: untouched while another
    // field changes, and when a known person is chosen from the list.
    void authorsKeepTheirForm_data()
    {
        // Columns: which book, what is done to it, and the authors expected afterwards.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("authors");
        // Dune's three authors must stay "Last, First" while only the publisher changes.
        QTest::newRow("only the publisher changed")
            << "Dune"
            << "publisher" << QStringList{"Herbert, Frank", "Le Guin, Ursula K.", "Nobody, Anne"};
        // Emma starts without authors; a known person picked from the list is stored as listed.
        QTest::newRow("chosen from the list") << "Emma"
                                              << "chosen" << QStringList{"Le Guin, Ursula K."};
        // "frank HERBERT" typed gives "Frank Herbert" in the authors list.
        QTest::newRow("typed first name first, another case") << "Emma"
                                                              << "typed" << QStringList{"Frank Herbert"};
    }
    void authorsKeepTheirForm()
    {
        QFETCH(QString, title);
        QFETCH(QString, how);
        QFETCH(QStringList, authors);
        const QString file = path(QStringLiteral("Authors.bth"));
        QVERIFY(writeAwkwardBooks(file, 12345.67));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        const CCollectionDB *db = c->collection();
        // Found by title; the grid row is chosen from the title below.
        const ItemRec *book = bookTitled(db, title);
        QVERIFY(book);
        // The persons before, to show that no row adds or changes one.
        const QStringList persons = personNames(db);
        // A copy of every value, to compare each field after the edit.
        QList<FieldValue> before = book->values;
        // Dune is grid row 0 and Emma row 1.
        clickRow(c, title == QLatin1String("Dune") ? 0 : 1);
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            // Opened on an existing book, the form carries the edit title.
            QCOMPARE(d->titleLabel->text(), c->settings()->tr(QStringLiteral("Edit Item")));
            CSLManager *list = editorFor<CSLManager>(d, db, "authors");
            if (how == QLatin1String("publisher")) {
                QComboBox *publisher = editorFor<QComboBox>(d, db, "publ");
                publisher->setFocus();
                QTest::keyClicks(publisher, QStringLiteral("Gollancz"));
            } else if (how == QLatin1String("chosen")) {
                // Picks the known person from the combo's list, not by typing.
                list->combo->setCurrentIndex(list->combo->findText(QStringLiteral("Le Guin, Ursula K.")));
                QTest::mouseClick(list->addButton, Qt::LeftButton);
            } else {
                list->combo->setFocus();
                // Typed into the combo, then added with the button.
                QTest::keyClicks(list->combo, QStringLiteral("frank HERBERT"));
                QTest::mouseClick(list->addButton, Qt::LeftButton);
            }
            pressOk(d);
        });
        c->ui()->actEdit->trigger();
        QCOMPARE(book->values.at(db->findField(QStringLiteral("authors"))).textList(), authors);
        // No row adds a person, even the typed one in another case.
        QCOMPARE(personNames(db), persons);
        // Nothing else of the book changed but the field edited.
        const int publisher = db->findField(QStringLiteral("publ"));
        const int authorsField = db->findField(QStringLiteral("authors"));
        // Field by field, so a failure shows which field changed.
        for (int f = 0; f < db->fields.size(); ++f) {
            // Skips the authors, and the publisher only in the row that changed it.
            if (f == authorsField || (f == publisher && how == QLatin1String("publisher")))
                continue;
            const FieldType type = db->fields.at(f).type;
            QCOMPARE(QJsonDocument(QJsonArray{valueJson(type, book->values.at(f))}).toJson(),
                     QJsonDocument(QJsonArray{valueJson(type, before.at(f))}).toJson());
        }
        if (how == QLatin1String("publisher"))
            QCOMPARE(book->values.at(publisher).text(), QStringLiteral("Gollancz"));
    }

    // Numbers typed as people write them are read in the session's language;
    // one that cannot be read keeps the form open with the field marked and a
    // message, and nothing is stored until it is put right.
    void typedNumbers_data()
    {
        // Columns: session language, field key, what is typed, whether it can be read, and the
        // value expected then.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("stored");
        QTest::newRow("German decimal comma") << "Deutsch"
                                              << "price"
                                              << "12,50" << true << 12.5;
        QTest::newRow("German, no-break space between thousands")
            << "Deutsch"
            << "price" << QStringLiteral("1\u00A0250,00") << true << 1250.0;
        QTest::newRow("blank between thousands") << "English"
                                                 << "price"
                                                 << "1 250.00" << true << 1250.0;
        QTest::newRow("whole number, blank between thousands") << "English"
                                                               << "pages"
                                                               << "1 250" << true << 1250.0;
        // Rows marked unreadable expect 0.0 here, but the test checks 8.0 for them, typed after
        // the refusal.
        QTest::newRow("a currency") << "English"
                                    << "price"
                                    << "12.50 EUR" << false << 0.0;
        QTest::newRow("a decimal comma in English") << "English"
                                                    << "price"
                                                    << "12,50" << false << 0.0;
        QTest::newRow("German, point and comma") << "Deutsch"
                                                 << "price"
                                                 << "1.250,00" << false << 0.0;
        // German writes thousands with a point, so "1.250" could be 1250 or 1,25.
        QTest::newRow("German, a point before three digits") << "Deutsch"
                                                             << "price"
                                                             << "1.250" << false << 0.0;
        QTest::newRow("whole number with a unit") << "English"
                                                  << "pages"
                                                  << "412 pages" << false << 0.0;
    }
    void typedNumbers()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(bool, readable);
        QFETCH(double, stored);
        const QString file = path(QStringLiteral("Typed.bth"));
        // Base value 7.25; every row changes it.
        QVERIFY(writeAwkwardBooks(file, 7.25));
        // Set before the window is made, since the program reads the language when it starts.
        setSessionLanguage(language);
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        CAppSettings *settings = c->settings();
        // Checks the new start took the language.
        QCOMPARE(settings->language, language);
        QVERIFY(c->openPath(file));
        const CCollectionDB *db = c->collection();
        const ItemRec *dune = bookTitled(db, QStringLiteral("Dune"));
        // The field under test, looked up by its key.
        const int field = db->findField(key);
        const QString before = valuesOf(db, dune);
        clickRow(c, 0);
        PageAnswers pages;
        bool refused = false;
        bool markedThenCleared = false;
        QWidget *focused = nullptr;
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            QLineEdit *edit = editorFor<QLineEdit>(d, db, key.toLatin1());
            // The title changes too, so the readable rows show the whole edit stored and the
            // refused rows show the title kept back until the second "Ok".
            retype(editorFor<QLineEdit>(d, db, "title"), QStringLiteral("Dune Messiah"));
            // The number fields are on the second page: the test types there and goes back to the
            // first, so a refusal must bring that page back.
            d->pageList->setCurrentRow(1);
            retype(edit, typed);
            d->pageList->setCurrentRow(0);
            // Only the refused rows prepare pages for an answer; readable rows expect
            // pages.messages to stay empty.
            if (!readable)
                pages.answerNext(true);
            pressOk(d);
            // Readable rows end here: the form closed on "Ok".
            if (readable)
                return;
            // Refused: the form is still open on the marked field.
            refused = d->isVisible() && d->cancelled == -1 && d->writtenFields().isEmpty();
            focused = d->window()->focusWidget();
            // Marked means the "unreadable" property set, the second page shown and the typed text
            // selected.
            const bool marked = edit->property("unreadable").toBool() && d->pages->currentIndex() == 1
                                && edit->selectedText() == typed;
            // Typing takes the mark away; the form then stores what was typed.
            QTest::keyClicks(edit, QStringLiteral("8"));
            markedThenCleared = marked && !edit->property("unreadable").toBool();
            pressOk(d);
        });
        c->ui()->actEdit->trigger();
        CEntryDlg *d = c->entryDialog()->dlg;
        QCOMPARE(d->cancelled, 0);
        QCOMPARE(dune->values.at(0).text(), QStringLiteral("Dune Messiah"));
        const FieldValue &v = dune->values.at(field);
        if (readable) {
            QVERIFY(pages.messages.isEmpty());
            QCOMPARE(v.holdsDouble() ? v.toDouble() : double(v.toInt()), stored);
            return;
        }
        QVERIFY(refused);
        // Compared with a fresh lookup of the editor after the form has closed.
        QCOMPARE(focused, editorFor<QLineEdit>(d, db, key.toLatin1()));
        QVERIFY(markedThenCleared);
        QCOMPARE(pages.titles, QStringList{settings->tr(QStringLiteral("Error"))});
        QCOMPARE(pages.messages.size(), 1);
        const QString message = pages.messages.first();
        // The message names the field caption in the session language and quotes what was typed.
        QVERIFY2(message.contains(settings->tr(db->fields.at(field).caption)), qPrintable(message));
        QVERIFY2(message.contains(typed), qPrintable(message));
        // Both readings are named: 1250 and 1,250.
        if (typed == QLatin1String("1.250")) // both readings are offered
            QVERIFY2(message.contains(QLatin1String("1250")) && message.contains(QLatin1String("1,250")),
                     qPrintable(message));
        QVERIFY2(message.contains(settings->tr(
                     QStringLiteral("The item was not changed. Correct the marked fields and press Ok again."))),
                 qPrintable(message));
        // 8 stored after the second "Ok", held as a double or as an int depending on the field.
        QCOMPARE(v.holdsDouble() ? v.toDouble() : double(v.toInt()), 8.0);
        // One step for the one "Ok" that stored; undo brings the book back whole.
        QCOMPARE(c->document()->undoStack()->count(), 1);
        c->document()->undoStack()->undo();
        QCOMPARE(valuesOf(db, dune), before);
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
        // The publisher field index, used for the defaults and for the new book.
        const int publisher = db->findField(QStringLiteral("publ"));
        QString title;
        // The picture that becomes part of the default values.
        const QString cover = writePicture(path(QStringLiteral("default.png")), Qt::darkGreen);
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            title = d->titleLabel->text();
            editorFor<QComboBox>(d, db, "publ")->setEditText(QStringLiteral("Penguin"));
            d->mainImages()->chooseFile = [cover] { return cover; };
            QTest::mouseClick(d->mainImages()->addButton, Qt::LeftButton);
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        // The same form, opened on the default values, sets the title read in the handler.
        c->ui()->actDefValues->trigger();
        QCOMPARE(title, c->settings()->tr(QStringLiteral("Default Fields Values")));
        // The defaults changed, not any book.
        QCOMPARE(db->defaults.values.at(publisher).text(), QStringLiteral("Penguin"));

        QString offered;
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            // What the new book's form offers before anything is typed.
            offered = editorFor<QComboBox>(d, db, "publ")->currentText();
            retype(editorFor<QLineEdit>(d, db, "title"), QStringLiteral("Dune"));
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        // The quick-add dialog comes first; "Manual" goes on to the form.
        whenShown<CAddDlg>([](CAddDlg *a) { QTest::mouseClick(a->manualButton, Qt::LeftButton); });
        c->OnAddItem();
        QCOMPARE(offered, QStringLiteral("Penguin"));
        QCOMPARE(db->items.size(), 2);
        QCOMPARE(db->items.last()->values.at(publisher).text(), QStringLiteral("Penguin"));

        const int images = db->findField(QStringLiteral("images"));
        // The new book gets the same picture numbers as the defaults.
        QCOMPARE(db->items.last()->values.at(images).intList(), db->defaults.values.at(images).intList());

        // Two undos: first the added book, then the change of defaults.
        c->document()->undoStack()->undo();
        c->document()->undoStack()->undo();
        QCOMPARE(db->items.size(), 1);
        QCOMPARE(db->defaults.values.at(publisher).text(), QString());
        // Redo brings back the defaults only, leaving just Emma.
        c->document()->undoStack()->redo();

        // The default picture outlives saves once no step holds it.
        const qint32 picture = db->defaults.values.at(images).intList().value(0);
        QVERIFY(picture > 0);
        // Save, reopen and save again after markModified, so the second save runs when no undo
        // step refers to the picture.
        c->OnSaveDoc();
        QVERIFY(c->openPath(file));
        c->document()->markModified();
        c->OnSaveDoc();
        // The default picture file is kept, and the defaults still name it.
        QVERIFY(QFile::exists(c->storage()->imageFileName(quint32(picture))));
        QCOMPARE(c->collection()->defaults.values.at(images).intList(), QList<qint32>{picture});
    }

    // The main picture list goes along to the first page and the two fixed
    // pages; camera snapshots go into it up to its limit.
    void mainPicturesAndSnapshots()
    {
        // The form is driven by direct calls here, with no window shown.
        const QString file = path(QStringLiteral("Snap.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        CEntryDlg *d = c->entryDialog()->dlg;
        // A copy, so loading it into the form leaves the collection's item alone.
        ItemRec scratch = *c->collection()->items.first();
        d->loadItem(c->collection(), &scratch);
        const CEntryForm &form = d->form();
        // On the first page the main picture list belongs to page 0.
        QCOMPARE(d->mainImagesPage(), 0);
        d->pageList->setCurrentRow(form.imagesPage());
        QCOMPARE(d->mainImagesPage(), form.imagesPage());
        // Going to page 1 leaves it on the pictures page where it was before.
        d->pageList->setCurrentRow(1);
        QCOMPARE(d->mainImagesPage(), form.imagesPage());
        // The web search page takes it as well.
        d->pageList->setCurrentRow(form.webSearchPage());
        QCOMPARE(d->mainImagesPage(), form.webSearchPage());

        QStringList errors;
        d->mainImages()->showError = [&](const QString &text) { errors << text; };
        // The number of pictures an image list holds, from the field type.
        const int limit = fieldTypeInfo(FT::ImageList).maxImages;
        for (int i = 0; i < limit; ++i) {
            auto *snapshot = new QImage(32, 32, QImage::Format_RGB32);
            // Each snapshot a different shade, stored through the form's capture slot.
            snapshot->fill(QColor(i * 10, 0, 0));
            d->OnImageCaptured(snapshot);
        }
        // Exactly the limit is added, without a message, and the last one is written to a file.
        QCOMPARE(d->mainImages()->images().count(), limit);
        QVERIFY(errors.isEmpty());
        QVERIFY(QFile::exists(c->storage()->imageFileName(d->mainImages()->imageNumbers().last())));
        // One snapshot past the limit is refused: the count stays and one message is given.
        d->OnImageCaptured(new QImage(32, 32, QImage::Format_RGB32));
        QCOMPARE(d->mainImages()->images().count(), limit);
        QCOMPARE(errors, QStringList{c->settings()->tr(QStringLiteral("You have added max number of images!"))});
    }
};

// Creates the application and runs every private slot of the test class in order.
QTEST_MAIN(TestItemEditing)
#include "tst_itemediting.moc"
