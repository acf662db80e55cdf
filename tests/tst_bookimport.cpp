// Books from Tellico and calibre: File > Import from Tellico or calibre,
// driven offscreen as the user drives it, and bth import run as a process.
// The fixtures were written by the real programs (tests/data/imports/README).
#include "app/appsettings.h"
#include "app/th.h"
#include "app/translator.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "data/fieldvalue.h"
#include "data/storage.h"
#include "data/thumbnails.h"
#include "data/valuetext.h"
#include "output/bookimport.h"
#include "bthprocess.h"
#include "collectionbuilder.h"
#include "testenv.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "windowfixtures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QFileDialog>
#include <QIcon>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <memory>

namespace {

// Every fixture path is built by appending a file name to this; the trailing slash makes that
// possible, and the source directory is fixed when the test is compiled.
const QString kData = QStringLiteral(TH_SOURCE_DIR "/tests/data/imports/");

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare equal; the tests use it to show that a source or a collection file stayed byte for byte
// the same.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below a folder (or the file itself) with its bytes' hash.
QMap<QString, QByteArray> treeOf(const QString &folder)
{
    // Keys are full paths and values are SHA-1 hashes, so comparing two maps catches a changed,
    // added or removed file alike.
    QMap<QString, QByteArray> tree;
    // A single-file source such as tellico.tc is hashed on its own here; the directory walk below
    // adds nothing for a plain file.
    if (QFileInfo(folder).isFile())
        tree.insert(folder, QCryptographicHash::hash(bytesOf(folder), QCryptographicHash::Sha1));
    // Hidden files and every subfolder count, so a lock file or a cover written next to a calibre
    // book would also show up as a change.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        tree.insert(p, QCryptographicHash::hash(bytesOf(p), QCryptographicHash::Sha1));
    }
    return tree;
}

// Declared ahead so the const char* overload below can forward to it.
QString textOf(const CCollectionDB *db, const ItemRec *item, const QString &key);
// Lets the tests pass field keys as plain literals; the key goes through Latin-1, so only such
// keys can be passed this way.
QString textOf(const CCollectionDB *db, const ItemRec *item, const char *key)
{
    return textOf(db, item, QString::fromLatin1(key));
}

// An unknown key gives an empty string instead of failing, so a comparison with a non-empty
// expected value still fails visibly. Values are rendered as CSV cells using the field's type and
// choices, which is how the rating comes out as the stars the tests expect.
QString textOf(const CCollectionDB *db, const ItemRec *item, const QString &key)
{
    const int f = db->findField(key);
    return f < 0 ? QString() : csvCellText(db->fields.at(f).type, db->fields.at(f).choices, item->values.at(f));
}

// Scans the items in order and returns the first whose title text matches exactly, or nullptr. The
// collection must have a "title" field, because the index is used without a check.
const ItemRec *itemTitled(const CCollectionDB *db, const QString &title)
{
    const int f = db->findField(QStringLiteral("title"));
    for (const ItemPtr &item : db->items)
        if (item->values.at(f).text() == title)
            return item.get();
    return nullptr;
}

// A picture's file bytes in format (quality 85 for JPEG).
QByteArray pictureBytes(QSize size, const char *format, QColor colour = QColor(200, 30, 40))
{
    // A solid colour lets the checks sample any pixel; the default red is what coverPictures and
    // importThroughWindow look for after storing and thumbnailing.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The quality of 85 is passed whatever the format, and Qt applies it only where the format
    // supports it.
    image.save(&buffer, format, 85);
    return bytes;
}

// A JPEG whose EXIF block asks for a quarter turn (orientation 6).
QByteArray turnedJpeg()
{
    // Built from a real encoded picture so that everything after the inserted segment is valid
    // JPEG data.
    const QByteArray jpeg = pictureBytes(QSize(60, 90), "JPG");
    // The explicit length of 36 is needed because the literal holds zero bytes, and without it the
    // array would stop at the first of them.
    const QByteArray exif("\xFF\xE1\x00\x22"
                          "Exif\0\0"
                          "II\x2A\x00\x08\x00\x00\x00"
                          "\x01\x00"
                          "\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00"
                          "\x00\x00\x00\x00",
                          36);
    // The first two bytes are the start-of-image marker; the new segment goes right after them and
    // before the encoder's own segments.
    return jpeg.left(2) + exif + jpeg.mid(2);
}

// A JPEG whose frame header claims 40 000 x 40 000 pixels.
QByteArray hugeJpeg()
{
    // Only the size in the frame header changes, and the compressed data still describes a 60 x 90
    // picture, so a reader must refuse the file on its stated size rather than on damaged data.
    QByteArray jpeg = pictureBytes(QSize(60, 90), "JPG");
    // A baseline frame header is the marker, two length bytes and one precision byte, followed by
    // height and width as two bytes each; the four writes below replace those.
    const qsizetype sof = jpeg.indexOf("\xFF\xC0");
    jpeg[sof + 5] = char(0x9C);
    jpeg[sof + 6] = char(0x40);
    jpeg[sof + 7] = char(0x9C);
    jpeg[sof + 8] = char(0x40);
    return jpeg;
}

// A JPEG whose compressed data is overwritten in the middle.
QByteArray damagedJpeg()
{
    // Blue instead of the default red, and bigger, so the middle of the file lies inside the
    // compressed data while the headers stay intact. A reader still sees a 300 x 450 JPEG, which
    // is the size coverPictures expects for the stored damaged file.
    QByteArray jpeg = pictureBytes(QSize(300, 450), "JPG", QColor(20, 120, 200));
    // Overwrites 200 bytes from the middle with a pattern derived from each position.
    for (qsizetype i = jpeg.size() / 2; i < jpeg.size() / 2 + 200; ++i)
        jpeg[i] = char(i * 7);
    return jpeg;
}

// Counts a short write as a failure, not only a failed open.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Copies only regular files, unlike treeOf, and keeps the relative layout below the target.
void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        // The target path is the part of the source path after the from folder, put under to, so
        // "from/A/b.jpg" becomes "to/A/b.jpg".
        const QString target = to + p.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(p, target);
        // Gives the owner write access, so a copy of a read-only fixture can be overwritten, as
        // coverPictures does with the Dune cover.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
}

} // namespace

// Every test works in one temporary folder for the whole run, so each test and each data row picks
// its own file names to avoid sharing a collection or a picture folder.
class TestBookImport : public QObject
{
    Q_OBJECT
    TestHome *home = nullptr;
    // Exists from construction until the test object is destroyed; initTestCase only checks that
    // it could be created.
    QTemporaryDir work;
    QString path(const QString &name) const { return work.filePath(name); }

    // A window with two books saved at name.
    void open(CCollector *c, const QString &name)
    {
        // Two books give the imports a non-empty collection to add to, which is why the tests
        // expect 2 plus the number imported.
        makeBooks(c->collection(), {"Emma", "Ulysses"});
        // A new picture folder belongs to the collection file, so covers stored by an import land
        // in the storage's image folder that the tests list.
        c->collection()->location = CollectionLocation::ofFile(path(name), CPictureFolder::New);
        // Saving and reopening makes the window work on the collection as a file on disk. A
        // failing QVERIFY here returns only from this helper; QtTest still records the failure.
        QVERIFY(c->SaveCollection());
        QVERIFY(c->openPath(path(name)));
    }

    using Run = BthRun;
    // Runs the command-line program through runBth; tests read code, out and err from the result.
    Run bth(const QStringList &args) { return runBth(args); }

private slots:
    void initTestCase()
    {
        // Stops the whole run at once if the shared working folder could not be made.
        QVERIFY(work.isValid());
        // The TestHome lives for the whole run and is deleted in cleanupTestCase.
        home = new TestHome;
        writeQuietSettings();
    }
    void cleanupTestCase() { delete home; }

    // Each real source through the menu: the books with their values,
    // non-ASCII names, series, rating and cover; one undo step takes them
    // all back; the source is left byte for byte as it was.
    void importThroughWindow_data()
    {
        // The source is what the file dialog is given; for calibre that is metadata.db, while the
        // whole library folder is watched because the covers lie beside it.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("watched"); // the file or folder that must stay unchanged
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("authors");
        QTest::addColumn<QString>("series");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<QString>("rating");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("other"); // the title of a book with a Cyrillic author
        QTest::addColumn<QString>("otherAuthor");
        // Tellico keeps authors as written, while the calibre row expects the "last, first" form,
        // so the two rows differ only in the author columns.
        QTest::newRow("tellico") << kData + "tellico.tc" << kData + "tellico.tc" << 3
                                 << QStringLiteral("Cien años de soledad") << QStringLiteral("Gabriel García Márquez")
                                 << QStringLiteral("Biblioteca Sudamericana") << QStringLiteral("3")
                                 << QStringLiteral("★★★★★") << QStringLiteral("Spanish")
                                 << QStringLiteral("Мастер и Маргарита") << QStringLiteral("Михаил Булгаков");
        QTest::newRow("calibre metadata.db")
            << kData + "calibre/metadata.db" << kData + "calibre" << 3 << QStringLiteral("Cien años de soledad")
            << QStringLiteral("Márquez, Gabriel García") << QStringLiteral("Biblioteca Sudamericana")
            << QStringLiteral("3") << QStringLiteral("★★★★★") << QStringLiteral("Spanish")
            << QStringLiteral("Мастер и Маргарита") << QStringLiteral("Булгаков, Михаил");
    }
    // Drives the import as a user would: the file dialog and the import page are answered in
    // advance, then the menu action is triggered.
    void importThroughWindow()
    {
        QFETCH(QString, source);
        QFETCH(QString, watched);
        QFETCH(int, added);
        // Hashed before any window is opened, so later access by the import itself would be caught
        // by the final comparison.
        const QMap<QString, QByteArray> before = treeOf(watched);
        QVERIFY(!before.isEmpty());

        TH th(nullptr, false);
        CCollector *c = th.collector();
        // The data tag names the collection file, with spaces replaced: the row "calibre
        // metadata.db" saves to "calibre_metadata.db.bth".
        open(c, QStringLiteral("%1.bth")
                    .arg(QString::fromLatin1(QTest::currentDataTag()))
                    .replace(QLatin1Char(' '), QLatin1Char('_')));
        CCollectionDB *db = c->collection();
        // Remembered so that the import can be shown to add exactly one undo step.
        const int undoBefore = c->document()->undoStack()->index();
        PageAnswers pages;
        // The answers are queued before the action is triggered, because the dialog and the page
        // are modal and would otherwise wait for input.
        pages.answerNext(true);
        answerFileDialog(source);
        c->ui()->actImportBooks->trigger();
        // QTRY_COMPARE keeps processing events until the single report message arrives or the
        // timeout passes.
        QTRY_COMPARE(pages.messages.size(), 1);
        QVERIFY2(pages.messages.first().startsWith(thTr("%1 books were added").arg(added)),
                 qPrintable(pages.messages.first()));
        // The two books from open plus the imported ones; nothing already present is replaced.
        QCOMPARE(db->items.size(), 2 + added);

        QFETCH(QString, title);
        const ItemRec *book = itemTitled(db, title);
        QVERIFY(book);
        QFETCH(QString, authors);
        QFETCH(QString, series);
        QFETCH(QString, volume);
        QFETCH(QString, rating);
        QFETCH(QString, language);
        QCOMPARE(textOf(db, book, "authors"), authors);
        QCOMPARE(textOf(db, book, "series"), series);
        QCOMPARE(textOf(db, book, "vol"), volume);
        QCOMPARE(textOf(db, book, "rating"), rating);
        QCOMPARE(textOf(db, book, "lang"), language);
        // Hyphens are removed first, so an ISBN stored hyphenated or bare both pass; the actual
        // value is printed on failure.
        QVERIFY2(textOf(db, book, "id").remove(QLatin1Char('-')) == QLatin1String("9780060883287"),
                 qPrintable(textOf(db, book, "id")));
        QCOMPARE(textOf(db, book, "publ"), QStringLiteral("Editorial Sudamericana"));
        QCOMPARE(textOf(db, book, "date"), QStringLiteral("1970"));
        // contains rather than equality, because the genre may hold more choices than this one.
        QVERIFY(textOf(db, book, "genre").contains(QLatin1String("Magic Realism")));
        QVERIFY2(textOf(db, book, "plot").contains(QStringLiteral("Buendía")), qPrintable(textOf(db, book, "plot")));
        // The cover: stored in the collection's picture folder, the thumbnail made from it.
        const QList<qint32> pictures = book->values.at(db->findField(QStringLiteral("images"))).intList();
        // The images field holds a list of picture numbers, and the fixture has exactly one cover
        // for this book.
        QCOMPARE(pictures.size(), 1);
        const QImage cover = db->storage()->getImage(pictures.first());
        QVERIFY(!cover.isNull());
        QVERIFY(QFileInfo::exists(db->storage()->imageFileName(quint32(pictures.first()))));
        // The fixture cover is red near its bottom edge, so this sample tells the right picture
        // from a blank or wrong one.
        QVERIFY(cover.pixelColor(cover.width() / 2, cover.height() - 2).red() > 150);
        // The thumbnail field must refer to the same picture number as the first image.
        QCOMPARE(book->values.at(db->findField(QStringLiteral("thumb"))).icon().imageNo, pictures.first());
        // The grid's thumbnail, made from the cover once the row shows.
        CGridModel *grid = c->views()->grid->gridModel();
        // Grid rows and columns need not follow the collection's order, so both are found through
        // the model's own mapping.
        int row = -1, column = -1;
        for (int r = 0; r < grid->rowCount(); ++r)
            if (db->items.at(grid->itemIndexOfRow(r)).get() == book)
                row = r;
        for (int k = 0; k < grid->columnCount(); ++k)
            if (grid->fieldOfColumn(k) == db->findField(QStringLiteral("thumb")))
                column = k;
        QVERIFY(row >= 0 && column >= 0);
        // Returns an empty image while the icon has no sizes yet; the thumbnail is made only once
        // the row is shown, so callers poll with QTRY_VERIFY.
        auto shown = [&] {
            const QIcon icon = grid->data(grid->index(row, column), Qt::DecorationRole).value<QIcon>();
            return icon.availableSizes().isEmpty() ? QImage() : icon.pixmap(icon.availableSizes().first()).toImage();
        };
        QTRY_VERIFY(!shown().isNull());
        QVERIFY(shown().pixelColor(shown().width() / 2, shown().height() - 2).red() > 150);

        QFETCH(QString, other);
        QFETCH(QString, otherAuthor);
        const ItemRec *russian = itemTitled(db, other);
        QVERIFY(russian);
        QCOMPARE(textOf(db, russian, "authors"), otherAuthor);
        // The empty last name is excluded because every string contains the empty string, which
        // would make any person match.
        QVERIFY(std::any_of(db->persons.cbegin(), db->persons.cend(), [&](const PersonRec &p) {
            return otherAuthor.contains(p.lastName) && !p.lastName.isEmpty();
        }));

        // One undo step takes every book, person and new choice back.
        QCOMPARE(c->document()->undoStack()->index(), undoBefore + 1);
        // The single undo step carries the text "Import books".
        QCOMPARE(c->document()->undoStack()->undoText(), QStringLiteral("Import books"));
        c->ui()->actUndo->trigger();
        // After one undo only the two original books remain.
        QCOMPARE(db->items.size(), 2);
        QVERIFY(!itemTitled(db, other));
        // The undo also removes the genre choice the import added to the field.
        QVERIFY(
            !db->fields.at(db->findField(QStringLiteral("genre"))).choices.contains(QStringLiteral("Magic Realism")));
        // Undoing back to the saved state leaves the document unmodified.
        QVERIFY(!c->document()->isModified());

        // While the import can be redone its pictures stay, saves between
        // the steps included.
        c->ui()->actRedo->trigger();
        // Saving while the import is redone, then again after undoing it, must not delete its
        // pictures, since the final redo needs them.
        c->ui()->actSave->trigger();
        QVERIFY(!c->document()->isModified());
        c->ui()->actUndo->trigger();
        c->ui()->actSave->trigger();
        QVERIFY(!c->document()->isModified());
        c->ui()->actRedo->trigger();
        // The redone import brings the books back, and the checks below show the picture file and
        // its image are still there.
        QVERIFY(itemTitled(db, other));
        QVERIFY(QFileInfo::exists(db->storage()->imageFileName(quint32(pictures.first()))));
        QVERIFY(!db->storage()->getImage(pictures.first()).isNull());

        // The source is compared with its hashes from before the import, path by path.
        QCOMPARE(treeOf(watched), before);
    }

    // Tellico's fields without one of their own here go to the notes as
    // "Field: value" lines; flags and prices land where they belong.
    void tellicoDetails()
    {
        // Reads only the Tellico fixture; its book fields that the book structure lacks are
        // expected in the notes.
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c, QStringLiteral("details.bth"));
        PageAnswers pages;
        pages.answerNext(true);
        answerFileDialog(kData + "tellico.tc");
        c->ui()->actImportBooks->trigger();
        QTRY_COMPARE(pages.messages.size(), 1);
        const QString report = pages.messages.first();
        // The report names the fields that went to the notes under this translated heading.
        QVERIFY2(report.contains(thTr("Kept in the notes (no field of their own):")), qPrintable(report));
        const CCollectionDB *db = c->collection();
        const ItemRec *book = itemTitled(db, QStringLiteral("Cien años de soledad"));
        QVERIFY(book);
        const QString notes = textOf(db, book, "notes");
        // Each line is either the source's own note or a "Field: value" line written for an
        // unmapped field, including flags rendered as "yes".
        for (const char *line :
             {"Bought in Bogotá.", "Subtitle: Novela", "Editor: Jacques Joset", "Signed: yes", "Read: yes", "Gift: yes",
              "Purchase Date: 2019-05-04", "Copyright Year: 1967", "Shelf: A3"})
            QVERIFY2(notes.contains(QString::fromUtf8(line)), qPrintable(notes));
        QCOMPARE(textOf(db, book, "edition"), QStringLiteral("Primera edición"));
        QCOMPARE(textOf(db, book, "code1"), QStringLiteral("2003060290"));
        QCOMPARE(textOf(db, book, "pages"), QStringLiteral("417"));
        QCOMPARE(textOf(db, book, "format"), QStringLiteral("Hardcover"));
        QCOMPARE(textOf(db, book, "condition"), QStringLiteral("Used"));
        // The price is compared as a number, not as text.
        QCOMPARE(book->values.at(db->findField(QStringLiteral("price"))).toDouble(), 12.5);
        QVERIFY(textOf(db, book, "subj").contains(QLatin1String("Macondo")));
        const ItemRec *loaned = itemTitled(db, QStringLiteral("Мастер и Маргарита"));
        QVERIFY(loaned);
        // The loaned book gets the status "On loan".
        QCOMPARE(textOf(db, loaned, "stat"), QStringLiteral("On loan"));
        QCOMPARE(textOf(db, loaned, "series"), QStringLiteral("Классика"));
        QCOMPARE(textOf(db, loaned, "lang"), QStringLiteral("Russian"));
    }

    // File > Export to Tellico, then the file imported into another
    // collection: every value Tellico has a field for comes back, and so do
    // the fields the export wrote as fields of their own; the covers too.
    void exportRoundTrip()
    {
        // The export goes into the shared working folder and is read back by the second window.
        const QString out = path("round.tc");
        QList<QMap<QString, QString>> expected;
        QList<QSize> covers;
        // The images field's index in the book structure, taken from a fresh collection and used
        // for both windows; this relies on makeBooks giving the same layout each time.
        const int images = [] {
            CStorage s;
            CCollectionDB db(&s);
            makeBooks(&db, QStringList());
            return db.findField(QStringLiteral("images"));
        }();
        {
            TH th(nullptr, false);
            CCollector *c = th.collector();
            open(c, QStringLiteral("roundfrom.bth"));
            // Both fixtures are imported so the export carries Tellico and calibre values alike: 2
            // + 3 + 3 = 8 books.
            for (const QString &source : {kData + "tellico.tc", kData + "calibre"}) {
                PageAnswers pages;
                pages.answerNext(true);
                answerFileDialog(source == kData + "calibre" ? source + "/metadata.db" : source);
                c->ui()->actImportBooks->trigger();
                QTRY_COMPARE(pages.messages.size(), 1);
            }
            CCollectionDB *db = c->collection();
            // Fails early if either import added fewer books than expected.
            QCOMPARE(db->items.size(), 8);
            answerFileDialog(out);
            c->ui()->actExportTellico->trigger();
            QVERIFY(QFileInfo::exists(out));
            // Picture numbers will differ after the round trip, so the images and icon fields are
            // left out of the values and the cover's size is kept instead.
            for (const ItemPtr &item : db->items) {
                QMap<QString, QString> values;
                for (int f = 0; f < db->fields.size(); ++f)
                    if (f != images && db->fields.at(f).type != FT::Icon)
                        values.insert(db->fields.at(f).key, textOf(db, item.get(), db->fields.at(f).key));
                expected.append(values);
                // value(0) gives 0 for an empty list, so a positive number marks a book with a
                // cover.
                const qint32 picture = item->values.at(images).intList().value(0);
                covers.append(picture > 0 ? db->storage()->getImage(picture).size() : QSize());
            }
        }
        TH th(nullptr, false);
        CCollector *c = th.collector();
        // An empty book structure, so item i after the import must be item i of the exported
        // collection; the comparison depends on the import keeping the export's order.
        makeBooks(c->collection(), QStringList());
        c->collection()->location = CollectionLocation::ofFile(path("roundto.bth"), CPictureFolder::New);
        QVERIFY(c->SaveCollection());
        QVERIFY(c->openPath(path("roundto.bth")));
        PageAnswers pages;
        pages.answerNext(true);
        answerFileDialog(out);
        c->ui()->actImportBooks->trigger();
        QTRY_COMPARE(pages.messages.size(), 1);
        // Nothing had to go into the notes.
        QVERIFY2(!pages.messages.first().contains(thTr("Kept in the notes (no field of their own):")),
                 qPrintable(pages.messages.first()));
        const CCollectionDB *db = c->collection();
        QCOMPARE(db->items.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            for (auto it = expected.at(i).cbegin(); it != expected.at(i).cend(); ++it)
                QVERIFY2(textOf(db, db->items.at(i).get(), it.key()) == it.value(),
                         qPrintable(QStringLiteral("item %1, %2: %3 / %4")
                                        .arg(i)
                                        .arg(it.key(), textOf(db, db->items.at(i).get(), it.key()), it.value())));
            const qint32 picture = db->items.at(i)->values.at(images).intList().value(0);
            // Cover sizes must match, and a book without a cover must stay without one.
            QCOMPARE(picture > 0 ? c->collection()->storage()->getImage(picture).size() : QSize(), covers.at(i));
        }
    }

    // Sources that are not what they claim are refused with a message, and
    // nothing is added.
    void refusedSources_data()
    {
        // Each row pairs a source with a fragment of the message that refuses it.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("said");
        QTest::newRow("path leading out") << kData + "traversal.tc"
                                          << "path that leads outside it";
        QTest::newRow("unpacks too large") << kData + "bomb.tc"
                                           << "unpacks to more than 64 MB";
        QTest::newRow("not a source") << QStringLiteral(TH_SOURCE_DIR "/tests/data/goodreads_library_export.csv")
                                      << "neither a Tellico collection";
    }
    // A refused source must leave the collection, the undo stack and the source itself untouched.
    void refusedSources()
    {
        QFETCH(QString, source);
        QFETCH(QString, said);
        const QByteArray before = bytesOf(source);
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c, QStringLiteral("refused.bth"));
        PageAnswers pages;
        pages.answerNext(true);
        answerFileDialog(source);
        c->ui()->actImportBooks->trigger();
        QTRY_COMPARE(pages.messages.size(), 1);
        QVERIFY2(pages.messages.first().contains(said), qPrintable(pages.messages.first()));
        QCOMPARE(c->collection()->items.size(), 2);
        // The reopened collection starts with an empty undo stack, so a count of 0 means not even
        // an empty step was pushed.
        QCOMPARE(c->document()->undoStack()->count(), 0);
        QCOMPARE(bytesOf(source), before);
    }

    // A LibraryThing export, tab-separated or JSON: each value where the
    // book structure keeps it, the comments and collections in the notes.
    void libraryThing_data()
    {
        // Both rows hold the same three books, so one set of checks serves both formats.
        QTest::addColumn<QString>("source");
        QTest::newRow("tab-separated") << kData + "librarything.tsv";
        QTest::newRow("JSON") << kData + "librarything.json";
    }
    void libraryThing()
    {
        QFETCH(QString, source);
        // The first three letters of the tag name the file: lt-tab.bth and lt-JSO.bth.
        const QString file = path(
            QStringLiteral("lt-%1.bth").arg(QString::fromLatin1(QTest::currentDataTag()).left(3)));
        // The collection is created by the program itself, not by the test's helpers.
        QCOMPARE(bth({"new", file, "--name", "Shelf"}).code, 0);
        const QByteArray before = bytesOf(source);
        // On failure the program's error output is printed.
        const Run r = bth({"import", file, source});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("a LibraryThing export") && r.out.contains("3 books were added"), qPrintable(r.out));
        QCOMPARE(bytesOf(source), before);
        // Parses the JSON of bth show for one book; numbers 1 to 3 follow the order the export
        // lists the books in.
        auto shown = [&](int id) {
            return QJsonDocument::fromJson(bth({"show", file, QString::number(id), "--json"}).out.toUtf8()).object();
        };
        const QJsonObject cien = shown(1);
        QCOMPARE(cien.value("title").toString(), QStringLiteral("Cien años de soledad"));
        QCOMPARE(cien.value("authors").toArray(), QJsonArray{QStringLiteral("García Márquez, Gabriel")});
        QCOMPARE(cien.value("id").toString(), QStringLiteral("9780060883287"));
        QCOMPARE(cien.value("publ").toString(), QStringLiteral("Editorial Sudamericana"));
        QCOMPARE(cien.value("date").toString(), QStringLiteral("1967"));
        QCOMPARE(cien.value("pages").toInt(), 417);
        QCOMPARE(cien.value("format").toString(), QStringLiteral("Hardcover"));
        QCOMPARE(cien.value("genre").toArray(),
                 (QJsonArray{QStringLiteral("Fiction"), QStringLiteral("Magic Realism")}));
        // The exact rating is kept in the notes as well, and that line is checked below.
        QCOMPARE(cien.value("rating").toInt(), 5); // four and a half stars
        QCOMPARE(cien.value("lang").toString(), QStringLiteral("Spanish"));
        QCOMPARE(cien.value("code1").toString(), QStringLiteral("2003060290"));
        QCOMPARE(cien.value("code2").toString(), QStringLiteral("863.64"));
        QCOMPARE(cien.value("stat").toString(), QStringLiteral("In collection"));
        const QString notes = cien.value("notes").toString();
        // The description and the export's comments, private comments, collections and exact
        // rating all go into the notes, each as a line.
        for (const char *line :
             {"The Buendía family over seven generations.", "Comment: Bought in Bogotá.",
              "Private comment: Lent to Ana once.", "Collections: Your library, Favorites", "Rating: 4.5"})
            QVERIFY2(notes.contains(QString::fromUtf8(line)), qPrintable(notes));
        const QJsonObject master = shown(2);
        QCOMPARE(master.value("authors").toArray(),
                 (QJsonArray{QStringLiteral("Булгаков, Михаил"), QStringLiteral("Pevear, Richard"),
                             QStringLiteral("Volokhonsky, Larissa")}));
        QCOMPARE(master.value("lang").toString(), QStringLiteral("Russian"));
        // A book without an ISBN gives an empty id string.
        QCOMPARE(master.value("id").toString(), QString());
        const QJsonObject dune = shown(3);
        QCOMPARE(dune.value("stat").toString(), QStringLiteral("Wanted"));
        // Dune has no rating, which reads as 0.
        QCOMPARE(dune.value("rating").toInt(), 0);
        QCOMPARE(dune.value("id").toString(), QStringLiteral("9780441013593"));
        QCOMPARE(dune.value("genre").toArray(), QJsonArray{QStringLiteral("Science Fiction")});
        // The collection written by the import passes the program's own check.
        QCOMPARE(bth({"verify", file}).code, 0);
    }

    // File > Import offers every kind of source it reads (LibraryThing's
    // exports too), in the program's language.
    void importDialogOffersEverySource_data()
    {
        // Filters are compared exactly, text and order, in each language.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("filters");
        QTest::newRow("English") << "English"
                                 << QStringList{"Tellico collections, calibre libraries and LibraryThing exports (*.tc "
                                                "metadata.db *.tsv *.txt *.json)",
                                                "Tellico collections (*.tc)", "calibre libraries (metadata.db)",
                                                "LibraryThing exports (*.tsv *.txt *.json)", "All files (*)"};
        QTest::newRow("German") << "Deutsch"
                                << QStringList{QStringLiteral("Tellico-Sammlungen, calibre-Bibliotheken und "
                                                              "LibraryThing-Exporte (*.tc metadata.db *.tsv *.txt "
                                                              "*.json)"),
                                               "Tellico-Sammlungen (*.tc)", "calibre-Bibliotheken (metadata.db)",
                                               "LibraryThing-Exporte (*.tsv *.txt *.json)", "Alle Dateien (*)"};
    }
    // Changes the saved language for the run, so it must be put back whatever happens.
    void importDialogOffersEverySource()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, filters);
        // Saves the given language and returns the one saved before, so the same lambda can
        // restore it.
        auto setLanguage = [](const QString &name) {
            CAppSettings s;
            s.load();
            const QString before = s.language;
            s.language = name;
            s.save();
            return before;
        };
        const QString before = setLanguage(language);
        // A scope guard: unique_ptr calls its deleter only for a non-null pointer, and this is
        // never null, so the language is restored even when a failed QCOMPARE returns early.
        const std::unique_ptr<void, std::function<void(void *)>> restore(
            this, [setLanguage, before](void *) { setLanguage(before); });
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c, QStringLiteral("filter-%1.bth").arg(language));
        QStringList offered;
        QString chosen;
        // Records the filters and the preselected one, then types a path into the dialog's file
        // name edit and presses Return, as a user would.
        whenShown<QFileDialog>([&](QFileDialog *d) {
            offered = d->nameFilters();
            chosen = d->selectedNameFilter();
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(kData + "librarything.tsv");
            QTest::keyClick(name, Qt::Key_Return);
        });
        PageAnswers pages;
        pages.answerNext(true);
        c->ui()->actImportBooks->trigger();
        QTRY_COMPARE(pages.messages.size(), 1);
        QCOMPARE(offered, filters);
        // The combined filter comes first and is preselected.
        QCOMPARE(chosen, filters.first());
        // The export chosen through it is read.
        QCOMPARE(c->collection()->items.size(), 2 + 3);
    }

    // Covers are stored as the picture files they are where the store keeps
    // that kind (a JPEG that fits and needs no turning, byte for byte), else
    // decoded and stored as a chosen picture is; the grid's thumbnail is
    // made from them. What is no picture, is cut short or claims a size no
    // memory holds is refused and named in the report; the book still comes.
    // A JPEG damaged inside its data is kept as the source kept it (it is not
    // decoded while importing): the views show what of it decodes.
    void coverPictures_data()
    {
        // stored says whether a picture file is made; sameBytes whether it equals the source
        // bytes; an empty thumbnail skips the colour checks.
        QTest::addColumn<QByteArray>("cover");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("sameBytes");
        QTest::addColumn<QSize>("size"); // of the stored picture
        QTest::addColumn<QSize>("thumbnail");
        const QByteArray jpeg = pictureBytes(QSize(300, 450), "JPG");
        // Thumbnails keep the aspect ratio inside 80 pixels: 300 x 450 gives 300 * 80 / 450 =
        // 53.3, so 53 x 80.
        QTest::newRow("JPEG") << jpeg << true << true << QSize(300, 450) << QSize(53, 80);
        QTest::newRow("JPEG larger than the store keeps")
            << pictureBytes(QSize(1200, 1800), "JPG") << true << false << QSize(682, 1024) << QSize(53, 80);
        // The PNG is stored converted, so its bytes differ; landscape gives an 80 x 53 thumbnail.
        QTest::newRow("PNG") << pictureBytes(QSize(90, 60), "PNG") << true << false << QSize(90, 60) << QSize(80, 53);
        QTest::newRow("JPEG to be turned") << turnedJpeg() << true << false << QSize(60, 90) << QSize(53, 80);
        QTest::newRow("not a picture") << QByteArray("<html>no cover</html>") << false << false << QSize() << QSize();
        QTest::newRow("damaged JPEG") << damagedJpeg() << true << true << QSize(300, 450) << QSize();
        // Two thirds of a valid JPEG, cut in the middle of its data.
        QTest::newRow("cut short") << jpeg.left(jpeg.size() * 2 / 3) << false << false << QSize() << QSize();
        QTest::newRow("huge dimensions") << hugeJpeg() << false << false << QSize() << QSize();
    }
    // Calls BookImport::readSource directly on a copy of the calibre library whose Dune cover is
    // replaced by the row's bytes.
    void coverPictures()
    {
        QFETCH(QByteArray, cover);
        QFETCH(bool, stored);
        QFETCH(bool, sameBytes);
        QFETCH(QSize, size);
        QFETCH(QSize, thumbnail);
        // The data tag makes each row's library folder its own.
        const QString library = path(QStringLiteral("covers-%1").arg(QTest::currentDataTag()));
        copyTree(kData + "calibre", library);
        const QString dune = QStringLiteral("Frank Herbert/Dune (3)/cover.jpg");
        // Only Dune's cover changes; the other two books keep their fixture covers.
        QVERIFY(writeFile(library + QLatin1Char('/') + dune, cover));

        CAppSettings settings;
        CStorage st;
        // A collection with no window; the settings provide the folders for storage.
        CCollectionDB db(&st, settings.folders());
        makeBooks(&db, QStringList());
        db.location = CollectionLocation::ofFile(library + QStringLiteral("-books.bth"), CPictureFolder::New);
        const BookImport::Result r = BookImport::readSource(db, library);
        QCOMPARE(r.status, BookImport::Result::Ok);
        QCOMPARE(r.import.items.size(), 3);
        // The other two covers are always stored, so the count is 3 when Dune's is accepted and 2
        // when it is refused.
        QCOMPARE(r.pictures, stored ? 3 : 2);
        const QString report = BookImport::reportLines(r).join(QLatin1Char('\n'));
        // A refused cover is listed under the missing-pictures heading with its path inside the
        // library.
        QCOMPARE(report.contains(QStringLiteral("Pictures missing from the source: ") + dune), !stored);
        const ItemRec *book = nullptr;
        for (const ItemPtr &item : r.import.items)
            if (item->values.at(db.findField(QStringLiteral("title"))).text() == QLatin1String("Dune"))
                book = item.get();
        QVERIFY(book);
        const QList<qint32> pictures = book->values.at(db.findField(QStringLiteral("images"))).intList();
        const IconValue icon = book->values.at(db.findField(QStringLiteral("thumb"))).icon();
        // Only the stored pictures are in the folder.
        QCOMPARE(QDir(st.imageFolder()).entryList(QDir::Files).size(), r.pictures);
        // A refused cover leaves the book without images and with a thumbnail referring to picture
        // 0.
        if (!stored) {
            QVERIFY(pictures.isEmpty());
            QCOMPARE(icon.imageNo, 0);
            return;
        }
        QCOMPARE(pictures.size(), 1);
        const QString file = st.imageFileName(quint32(pictures.first()));
        // Only a JPEG kept as it is equals the source byte for byte.
        QCOMPARE(bytesOf(file) == cover, sameBytes);
        QImageReader reader(file);
        // Whatever the source format, the stored file is read as a JPEG of the expected size and
        // with no orientation left for readers to apply.
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), size);
        QCOMPARE(reader.transformation(), QImageIOHandler::TransformationNone);
        QCOMPARE(icon.imageNo, pictures.first());
        // The damaged row stops here, because its colours are not reliable.
        if (thumbnail.isEmpty())
            return; // damaged: nothing to compare its colours with
        const QImage picture = reader.read();
        const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        // Tolerances allow for JPEG loss around the source red of (200, 30, 40).
        QVERIFY2(std::abs(middle.red() - 200) < 8 && middle.green() < 45 && middle.blue() < 50,
                 qPrintable(middle.name()));
        // The grid's thumbnail, as the views make it when they show the book.
        const QImage shown = st.thumbnails()->thumbnailNow(icon);
        // thumbnailNow makes the thumbnail at once, as the views do when they show the book.
        QCOMPARE(shown.size(), thumbnail);
        const QColor small = shown.pixelColor(shown.width() / 2, shown.height() / 2);
        QVERIFY2(std::abs(small.red() - 200) < 8 && small.green() < 45, qPrintable(small.name()));
    }

    // bth import: a dry run changes nothing; the import saves the books
    // with their covers; a refused source changes nothing either.
    void bthImport()
    {
        // Uses the command-line program only; the collection file's bytes show whether anything
        // was written.
        const QString file = path("bth.bth");
        QCOMPARE(bth({"new", file, "--name", "Shelf"}).code, 0);
        // The bytes of the new, empty collection, compared after each run that must change
        // nothing.
        const QByteArray empty = bytesOf(file);
        Run r = bth({"import", file, kData + "calibre", "--dry-run"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // A dry run names the source kind and the count it would import.
        QVERIFY2(r.out.contains("a calibre library") && r.out.contains("would import 3 books"), qPrintable(r.out));
        QCOMPARE(bytesOf(file), empty);

        r = bth({"import", file, kData + "bomb.tc"});
        // A refused source exits with code 1, reports on standard error and leaves the file as it
        // was.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("unpacks to more than 64 MB"), qPrintable(r.err));
        QCOMPARE(bytesOf(file), empty);

        // Hashed before the real import so the library can be shown unchanged afterwards.
        const QMap<QString, QByteArray> tree = treeOf(kData + "calibre");
        r = bth({"import", file, kData + "calibre"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains("3 books were added") && r.out.contains("Pictures stored: 3"), qPrintable(r.out));
        QCOMPARE(treeOf(kData + "calibre"), tree);
        r = bth({"import", file, kData + "tellico.tc"});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The Tellico import runs on top of the calibre one; its report names the kind of source
        // and its one stored cover.
        QVERIFY2(r.out.contains("a Tellico collection") && r.out.contains("Pictures stored: 1"), qPrintable(r.out));
        r = bth({"dump", file});
        QVERIFY(r.out.contains(QStringLiteral("Мастер и Маргарита")));
        // Both fixtures hold this title and the second import adds it again, so it appears twice.
        QCOMPARE(r.out.count(QStringLiteral("Cien años de soledad")), 2);
        QCOMPARE(bth({"verify", file}).code, 0);
    }

    // A long import shows its progress and can be cancelled, while the
    // source is read and while its last pictures are written: nothing is
    // added, no message follows, and the pictures written for it go again.
    void importCancelled_data()
    {
        // The two rows press Cancel while reading and near the end, when pictures are already
        // being written.
        QTest::addColumn<int>("from"); // the progress (of 1000) at which Cancel is pressed
        QTest::newRow("reading") << 1;
        QTest::newRow("late") << 850;
    }
    // A generated source large enough that the progress dialog is shown and can be cancelled at
    // either point.
    void importCancelled()
    {
        QFETCH(int, from);
        // A Tellico file of many books, every tenth with a cover, as the
        // export writes it.
        const QString source = path(QStringLiteral("many-%1.tc").arg(from));
        {
            // The source collection is built in its own scope, so its storage and settings are
            // gone before the window opens.
            CAppSettings settings;
            CStorage st;
            CCollectionDB many(&st, settings.folders());
            many.location = CollectionLocation::ofFile(path(QStringLiteral("many-%1.bth").arg(from)),
                                                       CPictureFolder::New);
            // 30000 books make the import long enough to be cancelled at a chosen point.
            makeLargeCollection(many, 30000, false);
            QVERIFY(QDir().mkpath(many.location.pictureFolder()));
            // One picture file, numbered 1, in the new picture folder; every tenth book refers to
            // it, so the export writes 3000 covers.
            QVERIFY(writeFile(CStorage::pictureFileName(many.location.pictureFolder(), 1),
                              pictureBytes(QSize(60, 90), "JPG")));
            const int images = many.findField(QStringLiteral("images"));
            for (qsizetype i = 0; i < many.items.size(); i += 10)
                many.items[i]->values[images].setIntList({1});
            QString why;
            // On failure the reason is printed.
            QVERIFY2(BookImport::exportTellico(many, source, &why), qPrintable(why));
        }
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c, QStringLiteral("cancelled-%1.bth").arg(from));
        CCollectionDB *db = c->collection();
        const int undoBefore = c->document()->undoStack()->index();
        // The listing before the import; after a cancel it must match exactly, so pictures written
        // before Cancel must have been removed.
        const QStringList picturesBefore = QDir(db->storage()->imageFolder()).entryList(QDir::Files);
        PageAnswers pages;
        // Presses Cancel on the progress dialog named "outputProgress" once its value reaches the
        // row's value out of 1000.
        CancelProgress canceller(QStringLiteral("outputProgress"), from);
        answerFileDialog(source);
        // The action returns only after its progress loop ends, so the checks below see the final
        // state.
        c->ui()->actImportBooks->trigger();
        QVERIFY(canceller.pressed);
        QCOMPARE(canceller.label, QStringLiteral("Importing..."));
        // Cancelling adds no books, no undo step and no message, and leaves no modal window open.
        QCOMPARE(db->items.size(), 2);
        QCOMPARE(c->document()->undoStack()->index(), undoBefore);
        QVERIFY(pages.titles.isEmpty());
        QCOMPARE(QDir(db->storage()->imageFolder()).entryList(QDir::Files), picturesBefore);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A source refused after some of its books were read (here: more books
    // than the import takes, found while the covers of the first ones are
    // already being stored) leaves no picture behind.
    void refusedLateLeavesNoPictures_data()
    {
        QTest::addColumn<int>("maxItems");
        QTest::newRow("after one book") << 1;
        QTest::newRow("after two books") << 2;
    }
    // Reads tellico.tc directly with a limit on the number of books, so the refusal comes while
    // covers are already being stored.
    void refusedLateLeavesNoPictures()
    {
        QFETCH(int, maxItems);
        CAppSettings settings;
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        makeBooks(&db, QStringList());
        db.location = CollectionLocation::ofFile(path(QStringLiteral("late-%1.bth").arg(maxItems)),
                                                 CPictureFolder::New);
        BookImport::Limits limits;
        // Both values are below the book count of the fixture, so either way the source is
        // refused.
        limits.maxItems = maxItems;
        const BookImport::Result r = BookImport::readSource(db, kData + "tellico.tc", limits);
        QCOMPARE(r.status, BookImport::Result::Refused);
        // A refused read returns no items at all.
        QVERIFY(r.import.items.isEmpty());
        QCOMPARE(QDir(st.imageFolder()).entryList(QDir::Files), QStringList());
        // The same source whole stores its cover.
        const BookImport::Result whole = BookImport::readSource(db, kData + "tellico.tc");
        QCOMPARE(whole.pictures, 1);
        // Exactly one file, so the refused run left nothing that would add to it.
        QCOMPARE(QDir(st.imageFolder()).entryList(QDir::Files).size(), 1);
    }

    // Pictures that cannot be written (here: beyond the size a file may grow
    // to, as on a full disk) are named as not stored, not as missing from
    // the source; no part of them stays in the folder, the books still come.
    void picturesThatCannotBeWritten_data()
    {
        // The unwritten names to look for; the Tellico row only requires some picture to be
        // reported.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("unwritten");
        QTest::newRow("calibre") << QStringLiteral("calibre")
                                 << QStringList{QStringLiteral("Frank Herbert/Dune (3)/cover.jpg")};
        QTest::newRow("Tellico") << QStringLiteral("tellico.tc") << QStringList();
    }
    // Reads each source while the process may not write files larger than 100 bytes, so every
    // cover write fails.
    void picturesThatCannotBeWritten()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, unwritten);
        CAppSettings settings;
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        makeBooks(&db, QStringList());
        db.location = CollectionLocation::ofFile(path(QStringLiteral("full-%1.bth").arg(QTest::currentDataTag())),
                                                 CPictureFolder::New);
        BookImport::Result r;
        {
            // Writes past 100 bytes fail (EFBIG) instead of ending the process.
            const auto before = std::signal(SIGXFSZ, SIG_IGN);
            // The old limit is kept to be put back right after the read, so later tests can write
            // normally.
            rlimit old{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
            rlimit small = old;
            // Only the soft limit is lowered, which keeps setrlimit possible without privileges
            // and lets the old value be restored.
            small.rlim_cur = 100;
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
            r = BookImport::readSource(db, kData + source);
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, before);
        }
        // The read still succeeds, and its books are returned without pictures.
        QCOMPARE(r.status, BookImport::Result::Ok);
        QVERIFY(!r.import.items.isEmpty());
        QCOMPARE(r.pictures, 0);
        // A cover found in the source but not written must not be reported as missing from the
        // source.
        QVERIFY2(r.missingPictures.isEmpty(), qPrintable(r.missingPictures.join(QLatin1Char(','))));
        QVERIFY(!r.unwrittenPictures.isEmpty());
        for (const QString &name : std::as_const(unwritten))
            QVERIFY2(r.unwrittenPictures.contains(name), qPrintable(r.unwrittenPictures.join(QLatin1Char(','))));
        QVERIFY(BookImport::reportLines(r)
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Pictures that could not be stored: ")));
        // A failed write leaves no partial picture file behind.
        QCOMPARE(QDir(st.imageFolder()).entryList(QDir::Files), QStringList());
        const int images = db.findField(QStringLiteral("images"));
        // No returned book refers to a picture, since none was stored.
        for (const ItemPtr &item : std::as_const(r.import.items))
            QVERIFY(item->values.at(images).intList().isEmpty());
    }

    // The report names a picture the source lacks and one that was read but
    // could not be written into the picture folder under headings of their
    // own, ten names at most each; in German too.
    void reportNamesPicturesByWhatBefellThem_data()
    {
        // Each row gives the two name lists and the report lines expected after the first one.
        QTest::addColumn<QStringList>("missing");
        QTest::addColumn<QStringList>("unwritten");
        QTest::addColumn<QStringList>("lines"); // after the count of books
        // Twelve names, 1.jpg to 12.jpg, to exceed the limit of ten.
        QStringList twelve;
        for (int i = 1; i <= 12; ++i)
            twelve << QStringLiteral("%1.jpg").arg(i);
        const QString missingHeading = QStringLiteral("Pictures missing from the source: ");
        const QString unwrittenHeading = QStringLiteral("Pictures that could not be stored: ");
        QTest::newRow("missing from the source")
            << QStringList{"a.jpg"} << QStringList() << QStringList{missingHeading + "a.jpg"};
        QTest::newRow("not stored") << QStringList() << QStringList{"b.jpg", "c.jpg"}
                                    << QStringList{unwrittenHeading + "b.jpg, c.jpg"};
        QTest::newRow("both") << QStringList{"a.jpg"} << QStringList{"b.jpg"}
                              << QStringList{missingHeading + "a.jpg", unwrittenHeading + "b.jpg"};
        // Only the first ten names are listed, followed by an ellipsis: "1.jpg, ..., 10.jpg, …".
        QTest::newRow("more than ten not stored")
            << QStringList() << twelve
            << QStringList{unwrittenHeading + twelve.mid(0, 10).join(QStringLiteral(", "))
                           + QStringLiteral(", \u2026")};
        // With nothing missing or unwritten, the report has only its first line.
        QTest::newRow("none") << QStringList() << QStringList() << QStringList();
    }
    // Builds a result by hand and checks only the report text, with no source read.
    void reportNamesPicturesByWhatBefellThem()
    {
        QFETCH(QStringList, missing);
        QFETCH(QStringList, unwritten);
        QFETCH(QStringList, lines);
        BookImport::Result r;
        r.missingPictures = missing;
        r.unwrittenPictures = unwritten;
        // mid(1) skips the first line, which the comparison does not cover.
        QCOMPARE(BookImport::reportLines(r).mid(1), lines);

        CAppSettings german;
        // The German translation is loaded from the language file in the source tree and passed to
        // reportLines.
        german.loadTranslation(QStringLiteral(TH_SOURCE_DIR "/thdata/languages/deutsch.lng"));
        const QString report = BookImport::reportLines(r, german.translator()).join(QLatin1Char('\n'));
        // Each German heading must appear exactly when its list is non-empty.
        QCOMPARE(report.contains(QStringLiteral("In der Quelle fehlende Bilder: ")), !missing.isEmpty());
        QCOMPARE(report.contains(QStringLiteral("Bilder, die nicht gespeichert werden konnten: ")),
                 !unwritten.isEmpty());
    }
};

// Creates the application and runs every private slot; the moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBookImport)
#include "tst_bookimport.moc"
