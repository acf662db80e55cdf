/*
 * Drives the program's main window through its real dialogs, menus and shortcuts, and checks
 * saving, loading, undo, views, styling and stored settings. Each test builds its own TH window
 * and works through its CCollector, usually after writing a collection file into the temporary
 * folder. Dialogs are answered by whenShown callbacks or PageAnswers, and these are always set up
 * before the call that opens them. Settings are shared between tests through CAppSettings, so a
 * test that changes a stored setting puts it back before it ends. Tests that need the event loop
 * start their command from a zero-delay timer and then read the exit code of
 * QCoreApplication::exec.
 */
#include "app/appsettings.h"
#include "app/settingsdlg.h"
#include "setup/newfiledlg.h"
#include "app/th.h"
#include "data/backup.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/document.h"
#include "data/documentcommands.h"
#include "data/storage.h"
#include "setup/defaultstructure.h"
#include "testenv.h"
#include "window/categorylist.h"
#include "editing/catmanagerdlg.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "ui/infodlg.h"
#include "window/listwidget.h"
#include "window/openfiledlg.h"
#include "window/statuswidget.h"
#include "windowfixtures.h"

#include <QActionGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Reads a whole file. A file that cannot be opened and an empty file both give an empty array, and
// the load test relies on this when it compares a missing file with an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Everything the views show: each grid row's title and whether it is hidden,
// each tree group with its items, and the thumbnails' titles.
QStringList viewsShown(CCollector *c)
{
    // Rows are listed in grid order with the text of column 0, so comparing two results also
    // compares the sort order. Calling this after an edit, then again after refreshViews, compares
    // the incremental update with a full fill.
    QStringList out;
    CGridModel *m = c->views()->grid->gridModel();
    for (int r = 0; r < m->rowCount(); ++r)
        out << QStringLiteral("row %1%2").arg(m->cellTextAt(r, 0), c->views()->grid->isRowHidden(r) ? " (hidden)" : "");
    QTreeWidget *tree = c->categories()->tree;
    for (int t = 0; t < tree->topLevelItemCount(); ++t) {
        QTreeWidgetItem *top = tree->topLevelItem(t);
        // Each group is expanded before its children are read, so both sides of a comparison see
        // the tree in the same state.
        top->setExpanded(true);
        out << QStringLiteral("group ") + top->text(0);
        for (int i = 0; i < top->childCount(); ++i)
            out << QStringLiteral("  ") + top->child(i)->text(0);
        for (qint32 id : c->categories()->groupIds(t))
            out << QStringLiteral("  id %1").arg(id);
    }
    for (int i = 0; i < c->views()->thumbs->count(); ++i)
        out << QStringLiteral("thumb ") + c->views()->thumbs->item(i)->text();
    return out;
}

// Opens a known collection through File > Open and its dialog.
void openThroughDialog(CCollector *c, const QString &path)
{
    // Registering the path as a known collection, with false as the second argument, puts it among
    // the dialog's entries. The callback selects the entry whose path matches; if none matches,
    // the current row stays as the dialog set it.
    c->settings()->addKnownCollection(path, false);
    // The callback is armed before OnOpenDoc is called. The callers check the open collection
    // right after OnOpenDoc returns, so the Open click has been handled by then.
    whenShown<COpenFileDlg>([path](COpenFileDlg *d) {
        for (int i = 0; i < d->entries.size(); ++i)
            if (d->entries.at(i).path == path)
                d->list->setCurrentRow(i);
        QTest::mouseClick(d->openButton, Qt::LeftButton);
    });
    c->OnOpenDoc();
}

// Takes the addresses handed to the desktop in place of a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL passed to the handler, in the order it arrived.
    QList<QUrl> urls;
public slots:
    // The slot's name must match the "open" given to QDesktopServices::setUrlHandler, which
    // invokes the slot by that name with the URL.
    void open(const QUrl &url) { urls.append(url); }
};

// The colour in the middle of a thumbnail's icon.
QColor iconColour(const QListWidgetItem *entry)
{
    // Renders the icon at 32 by 32 and samples pixel (16, 16). An icon that renders nothing gives
    // a null image and an invalid QColor, so "no icon" can still be compared before an edit and
    // after its undo.
    const QImage image = entry->icon().pixmap(QSize(32, 32)).toImage();
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

QString newestStatus(CCollector *c)
{
    // Returns the text of the first entry in the status widget's message list, which is taken as
    // the newest. With no messages the result is an empty QString.
    const auto &m = c->statusWidget()->messages().messages();
    return m.isEmpty() ? QString() : m.first().text;
}

} // namespace

// Each private slot is one test and runs in declaration order. initTestCase runs before all of
// them and cleanupTestCase after them all. A slot with a _data twin runs once per row that the
// twin adds.
class TestWindow : public QObject
{
    Q_OBJECT
private:
    // A private home folder for the whole run. It is made in initTestCase and deleted in
    // cleanupTestCase, and workingFolderIsTheUsersOwn checks that the working folder lies under
    // its path.
    TestHome *home = nullptr;
    // Removed with all its contents when the test object is destroyed. Every test writes its
    // collections here, so file names differ per test or per data row to keep tests from reading
    // each other's files.
    QTemporaryDir work;

    // The path of an entry directly inside the temporary folder; for example, "Shelf.bth" gives
    // the temporary path followed by "/Shelf.bth".
    QString docsPath(const QString &name) const { return work.path() + QLatin1Char('/') + name; }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        // The organisation and application names decide where CAppSettings keeps its values, so
        // they are set before any settings are read or written.
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        CAppSettings s;
        // Stored once, before any window is built. A backupCount of 0 means that opening a
        // collection makes no backup. Only statusTellsTheOutcome and oneBackupADayForWildcardNames
        // turn backups on, and they do it on their own window's settings.
        s.startupAnimation = 2;
        s.backupCount = 0;
        s.save();
    }
    void cleanupTestCase() { delete home; }

    void saveKeepsThePreviousFile()
    {
        // The window is built here and destroyed when the test returns, so no window state carries
        // over to the next test.
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), 3);
        c->collection()->location = CollectionLocation::ofFile(
            work.path() + QLatin1Char('/') + QStringLiteral("Shelf.bth"), CPictureFolder::New);
        c->collection()->modified = true;
        // The first save creates the file, clears modified and adds the path to the known
        // collections.
        QVERIFY(c->SaveCollection());
        const QByteArray first = fileBytes(docsPath(QStringLiteral("Shelf.bth")));
        QVERIFY(!first.isEmpty());
        QVERIFY(!c->collection()->modified);
        QVERIFY(c->settings()->knownCollections.contains(docsPath(QStringLiteral("Shelf.bth"))));

        // Only the name changes, and modified is not set again; the second save still writes.
        // SaveCollection writes whatever is open, whereas auto save skips an unchanged collection.
        c->collection()->name = QStringLiteral("Shelf two");
        QVERIFY(c->SaveCollection());
        // The second save keeps the first file's bytes as "Shelf.bth.000", writes new bytes to
        // "Shelf.bth" and leaves no "Shelf.bth.tmp" behind.
        QCOMPARE(fileBytes(docsPath(QStringLiteral("Shelf.bth.000"))), first);
        QVERIFY(fileBytes(docsPath(QStringLiteral("Shelf.bth"))) != first);
        QVERIFY(!QFile::exists(docsPath(QStringLiteral("Shelf.bth.tmp"))));
    }

    void saveWithoutFileDoesNothing()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), 1);
        // A collection filled by makeBooks alone has no file location, and that is the case under
        // test.
        QVERIFY(!c->collection()->location.isSet());
        c->collection()->modified = true;
        PageAnswers pages;
        // One answer is armed, so any message would be answered and recorded. The wait gives a
        // late message time to appear before titles is checked.
        pages.answerNext(true);
        QVERIFY(!c->SaveCollection());
        QTest::qWait(100);
        QVERIFY(pages.titles.isEmpty()); // no message either
        QVERIFY(c->collection()->modified);
        QVERIFY(!QFile::exists(docsPath(QStringLiteral("Loose.bth"))));
    }

    // A save that cannot be done is reported with its reason; the file on
    // disk and the modified flag stay as they were.
    void failedSaveIsReportedAndKeepsTheFile_data()
    {
        QTest::addColumn<bool>("sizeLimit");
        QTest::addColumn<QString>("reason");
        // Two ways to fail: a file-size limit makes the write itself fail, and read-only
        // permissions make opening for writing fail. Each row carries the system's reason text
        // that the error must include.
        QTest::newRow("write fails (file-size limit)") << true << QStringLiteral("File too large");
        QTest::newRow("read-only file") << false << QStringLiteral("The file is read-only");
    }
    void failedSaveIsReportedAndKeepsTheFile()
    {
        QFETCH(bool, sizeLimit);
        QFETCH(QString, reason);
        const QString dir = docsPath(QStringLiteral("locked"));
        QDir().mkpath(dir);
        // The bool becomes part of the name ("Locked1.bth" or "Locked0.bth"). This way one row's
        // read-only file never blocks the other row.
        const QString file = dir + QStringLiteral("/Locked%1.bth").arg(sizeLimit);
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), 2);
        c->collection()->location = CollectionLocation::ofFile(dir + QLatin1Char('/') + QFileInfo(file).fileName(),
                                                               CPictureFolder::New);
        // A first save that succeeds produces the bytes that the failed save must leave in place.
        QVERIFY(c->SaveCollection());
        const QByteArray before = fileBytes(file);
        c->collection()->name = QStringLiteral("Changed");
        c->collection()->modified = true;
        PageAnswers pages;
        pages.answerNext(true);
        // Holds the current limit so that it can be restored whichever way the save ends.
        struct rlimit old {
        };
        if (sizeLimit) {
            // Writing beyond the limit fails with EFBIG, as a full disk fails
            // with ENOSPC: a real failed write.
            std::signal(SIGXFSZ, SIG_IGN);
            // Without ignoring SIGXFSZ, the process would be ended by the signal instead of the
            // write returning an error.
            QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
            struct rlimit low = old;
            // The limit is half the size of the saved file. For example, a file of 4000 bytes
            // gives a limit of 2000, so writing a new file of about the same size stops partway.
            low.rlim_cur = rlim_t(before.size() / 2);
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &low), 0);
        } else {
            // Only the owner and the group may read the file, and nobody may write it, so opening
            // it for writing fails.
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
        }
        const bool saved = c->SaveCollection();
        // The limit is put back before any check runs, so a failing check cannot leave later tests
        // unable to write large files.
        if (sizeLimit)
            ::setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(!saved);
        // Exactly one message is expected. It is titled Error, starts with the fixed text and
        // includes the system's reason from the data row.
        QCOMPARE(pages.titles, QStringList{QStringLiteral("Error")});
        QVERIFY(pages.messages.first().startsWith(QStringLiteral("Can't create file!")));
        QVERIFY2(pages.messages.first().contains(reason), qPrintable(pages.messages.first()));
        QVERIFY(c->collection()->modified);
        QCOMPARE(fileBytes(file), before);
        // A failed save makes no .000 copy and leaves no temporary file anywhere in the folder.
        QVERIFY(!QFile::exists(file + QStringLiteral(".000")));
        QCOMPARE(QDir(dir).entryList({QStringLiteral("*.tmp")}, QDir::Files), QStringList());
    }

    // A save that cannot keep the previous file as .000 still saves, and says so.
    void saveSaysWhenThePreviousFileWasNotKept()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), 1);
        c->collection()->location = CollectionLocation::ofFile(
            work.path() + QLatin1Char('/') + QStringLiteral("NoCopy.bth"), CPictureFolder::New);
        QVERIFY(c->SaveCollection());
        // A folder with a child in it, sitting at the .000 path, cannot be replaced by the
        // previous file. Keeping the copy therefore fails with "Is a directory", while the new
        // file is still written.
        QVERIFY(QDir().mkpath(docsPath(QStringLiteral("NoCopy.bth.000/inside"))));
        c->collection()->name = QStringLiteral("NoCopy two");
        c->collection()->modified = true;
        PageAnswers pages;
        pages.answerNext(true);
        QVERIFY(c->SaveCollection());
        // The single warning names the copy that was not kept and gives the system's reason.
        QCOMPARE(pages.titles, QStringList{QStringLiteral("Warning")});
        QVERIFY2(pages.messages.first().contains(QStringLiteral("could not be kept")),
                 qPrintable(pages.messages.first()));
        QVERIFY(pages.messages.first().contains(QStringLiteral("Is a directory")));
        // The save still counts as done: modified is cleared even though a warning was shown.
        QVERIFY(!c->collection()->modified);
    }

    // Auto save writes only a changed collection, so that the .000 copy keeps
    // the state before the last change.
    void autoSaveSkipsAnUnchangedCollection()
    {
        // The file is written by CollectionFile directly, outside any window. The block ends
        // before the window opens the file.
        const QString path = docsPath(QStringLiteral("Quiet.bth"));
        {
            CAppSettings s;
            CStorage storage;
            CCollectionDB db(&storage, s.folders());
            makeBooks(&db, 2);
            db.location = CollectionLocation::ofFile(work.path() + QLatin1Char('/') + QStringLiteral("Quiet.bth"),
                                                     CPictureFolder::New);
            QVERIFY(CollectionFile::save(db));
        }
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        QVERIFY(!c->collection()->modified);
        const QByteArray before = fileBytes(path);
        // The identity of the file as it is on disk now. After auto save, sameFile compares
        // against it to show the file was not replaced.
        const FileIdentity id = CollectionFile::identityOf(path);
        // The collection is unchanged, so no .000 copy may appear.
        c->OnAutoSave();
        QVERIFY(!QFile::exists(path + QStringLiteral(".000")));
        QVERIFY(CollectionFile::identityOf(path).sameFile(id)); // not written again

        c->collection()->name = QStringLiteral("Quiet, changed");
        c->collection()->modified = true;
        // With modified set, auto save writes the file, the old bytes move to .000 and modified is
        // cleared.
        c->OnAutoSave();
        QVERIFY(!c->collection()->modified);
        QCOMPARE(fileBytes(path + QStringLiteral(".000")), before);
        QVERIFY(fileBytes(path) != before);
    }

    // A file changed by another program since it was opened here is not
    // overwritten by a save (auto save included) unless the user says so.
    void saveAsksBeforeOverwritingAChangedFile_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::newRow("keep theirs") << false;
        QTest::newRow("overwrite") << true;
    }
    void saveAsksBeforeOverwritingAChangedFile()
    {
        QFETCH(bool, overwrite);
        // Rows use "Shared0.bth" and "Shared1.bth", so the two rows never share a file.
        const QString name = QStringLiteral("Shared%1.bth").arg(overwrite);
        const QString path = docsPath(name);
        {
            CAppSettings s;
            CStorage storage;
            CCollectionDB db(&storage, s.folders());
            makeBooks(&db, 2);
            db.location = CollectionLocation::ofFile(work.path() + QLatin1Char('/') + name, CPictureFolder::New);
            QVERIFY(CollectionFile::save(db));
        }
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        c->collection()->name = QStringLiteral("Mine");
        c->collection()->modified = true;
        {
            // Another program saves the same file meanwhile.
            CAppSettings s;
            CStorage storage;
            CCollectionDB other(&storage, s.folders());
            // Loads the file as it is and saves it back under another name. The file on disk then
            // no longer matches what the window opened.
            QCOMPARE(CollectionFile::load(other, path), int(CollectionFile::Ok));
            other.name = QStringLiteral("Theirs");
            QVERIFY(CollectionFile::save(other));
        }
        PageAnswers pages;
        // The answer decides the outcome: Yes overwrites the other program's file, and No keeps
        // it.
        pages.answerNext(overwrite);
        // Auto save is used to show that it also asks. The warning must name the file's full path.
        c->OnAutoSave();
        QCOMPARE(pages.titles, QStringList{QStringLiteral("Warning")});
        QVERIFY2(pages.messages.first().contains(QStringLiteral("changed by another program")),
                 qPrintable(pages.messages.first()));
        QVERIFY(pages.messages.first().contains(path));
        // Declining leaves the collection modified, so a later save tries again; overwriting
        // clears the flag.
        QCOMPARE(c->collection()->modified, !overwrite);
        CAppSettings s;
        CStorage storage;
        CCollectionDB back(&storage, s.folders());
        QCOMPARE(CollectionFile::load(back, path), int(CollectionFile::Ok));
        // Reading the file back shows whose name is in it now.
        QCOMPARE(back.name, overwrite ? QStringLiteral("Mine") : QStringLiteral("Theirs"));
        if (overwrite) { // from now on the file is the one saved here again
            // After overwriting, the file holds the window's own save, so another save must not
            // ask again. The No armed here would be recorded if it did, and the wait gives such a
            // message time to appear.
            c->collection()->modified = true;
            PageAnswers none;
            none.answerNext(false);
            QVERIFY(c->SaveCollection());
            QTest::qWait(50);
            QVERIFY(none.titles.isEmpty());
        }
    }

    void rowHeightClampsOnLoad_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("shown");
        // As read back: 10 and 15 open as 22, 16 and 40 open unchanged, and 100 opens as 64. The
        // rows cover both sides of the lower bound and one value above the upper bound.
        QTest::newRow("10") << 10 << 22;
        QTest::newRow("15") << 15 << 22;
        QTest::newRow("16") << 16 << 16;
        QTest::newRow("40") << 40 << 40;
        QTest::newRow("100") << 100 << 64;
    }
    void rowHeightClampsOnLoad()
    {
        QFETCH(int, stored);
        QFETCH(int, shown);
        const QString path = docsPath(QStringLiteral("Rows%1.bth").arg(stored));
        {
            CAppSettings s;
            CStorage storage;
            CCollectionDB db(&storage, s.folders());
            makeBooks(&db, 1);
            // The stored height is written to the file as given; the clamping under test happens
            // when the window opens the file.
            db.rowHeight = stored;
            db.location = CollectionLocation::ofFile(work.path() + QLatin1Char('/') + QFileInfo(path).fileName(),
                                                     CPictureFolder::New);
            QVERIFY(CollectionFile::save(db));
        }
        TH th(nullptr, false);
        QVERIFY(th.collector()->openPath(path));
        QCOMPARE(th.collector()->views()->rowHeight(), shown);
    }

    void failedLoadKeepsTheOpenCollection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        // The rows cover a file that begins with the zip signature, an empty file, no file at all
        // ("-" makes the test write nothing) and a named pipe ("|"). The empty row's reason is an
        // empty QString, which every message contains, so for that row only the Error title is
        // checked.
        QTest::newRow("foreign") << QByteArray("PK\x03\x04 this is a zip file, not a collection")
                                 << QStringLiteral("not a collection");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("missing") << QByteArray("-") << QStringLiteral("Can't open file!");
        QTest::newRow("pipe") << QByteArray("|") << QStringLiteral("a folder, a pipe or a device");
    }
    void failedLoadKeepsTheOpenCollection()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QString good = docsPath(QStringLiteral("Good.bth"));
        {
            CAppSettings s;
            CStorage storage;
            CCollectionDB db(&storage, s.folders());
            makeBooks(&db, 4);
            db.location = CollectionLocation::ofFile(work.path() + QLatin1Char('/') + QStringLiteral("Good.bth"),
                                                     CPictureFolder::New);
            QVERIFY(CollectionFile::save(db));
        }
        const QString bad = docsPath(QStringLiteral("Bad.bth"));
        // Removes a file or pipe left by an earlier row, so each row starts without "Bad.bth";
        // mkfifo fails on a name that already exists.
        QFile::remove(bad);
        if (bytes == "|") {
            // Creates a FIFO, readable and writable by the owner only, at the place where a
            // collection file would be.
            QVERIFY(::mkfifo(QFile::encodeName(bad).constData(), 0600) == 0);
        } else if (bytes != "-") {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        TH th(nullptr, false);
        CCollector *c = th.collector();
        // The good collection is opened first, so the failed load has something to keep.
        QVERIFY(c->openPath(good));
        PageAnswers pages;
        pages.answerNext(true);
        QVERIFY(!c->openPath(bad));
        QCOMPARE(pages.titles, QStringList{QStringLiteral("Error")});
        QVERIFY2(pages.messages.first().contains(reason), qPrintable(pages.messages.first()));
        // After the failure, the window still shows Good.bth with its four items.
        QCOMPARE(c->collection()->location.fileName(), QStringLiteral("Good.bth"));
        QCOMPARE(c->collection()->items.size(), 4);
        // Saving now writes the collection that is open, to its own file.
        c->collection()->modified = true;
        QVERIFY(c->SaveCollection());
        // The save must not touch Bad.bth. The pipe stays a pipe, and any other file keeps its
        // content, which is empty only for the empty and missing rows.
        if (bytes == "|")
            QVERIFY(QFileInfo(bad).exists() && !QFileInfo(bad).isFile());
        else
            QCOMPARE(fileBytes(bad).isEmpty(), bytes.isEmpty() || bytes == "-");
        // Removed so the pipe does not stay behind in the shared folder.
        QFile::remove(bad);
    }

    // One changed byte inside the collection's picture: the collection opens
    // without that picture, and a warning names it.
    void damagedPictureIsLeftOutAndNamed()
    {
        const QString path = docsPath(QStringLiteral("Pictured.bth"));
        {
            CAppSettings s;
            CStorage storage;
            CCollectionDB db(&storage, s.folders());
            makeBooks(&db, 3);
            // Every pixel's colour depends on its x and y, so the picture the save writes contains
            // real image data to damage.
            QImage picture(32, 32, QImage::Format_RGB32);
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    picture.setPixel(x, y, qRgb(x * 8, y * 8, 100));
            db.image = picture;
            db.location = CollectionLocation::ofFile(work.path() + QLatin1Char('/') + QFileInfo(path).fileName(),
                                                     CPictureFolder::New);
            QVERIFY(CollectionFile::save(db));
        }
        QByteArray bytes = fileBytes(path);
        // "IDAT" names a PNG image data chunk, and 20 bytes past the name lies inside that chunk.
        // If the name is not found, indexOf gives -1 and at becomes 19, which the next check
        // rejects.
        const qsizetype at = bytes.indexOf("IDAT") + 20;
        QVERIFY(at > 20);
        // XOR with 0x10 flips one bit, so the byte is certain to differ from its old value while
        // the file keeps its length.
        bytes[at] = char(bytes.at(at) ^ 0x10);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(bytes);
        }
        TH th(nullptr, false);
        CCollector *c = th.collector();
        PageAnswers pages;
        pages.answerNext(true);
        QVERIFY(c->openPath(path));
        QCOMPARE(pages.titles, QStringList{QStringLiteral("Warning")});
        QVERIFY2(
            pages.messages.first().contains(QStringLiteral("collection picture in the collection file is damaged")),
            qPrintable(pages.messages.first()));
        // The warning must not say the file was cut short, because only one byte changed and the
        // length is the same.
        QVERIFY(!pages.messages.first().contains(QStringLiteral("cut short")));
        // All three books still load; only the collection picture is left out.
        QCOMPARE(c->collection()->items.size(), 3);
        QVERIFY(c->collection()->image.isNull());
    }

    void exitAsksOnceAndNoDoesNotSave()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), 2);
        c->collection()->location = CollectionLocation::ofFile(
            work.path() + QLatin1Char('/') + QStringLiteral("Exit.bth"), CPictureFolder::New);
        QVERIFY(c->SaveCollection());
        const QByteArray before = fileBytes(docsPath(QStringLiteral("Exit.bth")));
        c->collection()->name = QStringLiteral("Unsaved");
        c->collection()->modified = true;
        PageAnswers pages;
        // Two No answers are armed. If the question came twice, the second would be recorded too,
        // so a single title proves it was asked once.
        pages.answerNext(false, 2);
        // Exit ends the application's event loop with 0.
        QTimer::singleShot(0, c, &CCollector::OnExit);
        // The timer lets OnExit run inside the loop that exec starts, and exec returns the code
        // that ends that loop.
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(pages.titles, QStringList{QStringLiteral("Warning")});
        QCOMPARE(pages.messages, QStringList{QStringLiteral("Save changes?")});
        // Answering No leaves the file on disk exactly as the earlier save wrote it.
        QCOMPARE(fileBytes(docsPath(QStringLiteral("Exit.bth"))), before);
    }

    void exitWithoutChangesAsksNothing()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), 1);
        PageAnswers pages;
        // A No is armed, so that if a question appeared it would be answered and recorded rather
        // than left open.
        pages.answerNext(false);
        QTimer::singleShot(0, c, &CCollector::OnExit);
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(pages.titles.isEmpty());
    }

    void setPassword()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), 2);
        c->collection()->location = CollectionLocation::ofFile(
            work.path() + QLatin1Char('/') + QStringLiteral("Secret.bth"), CPictureFolder::New);
        // The collection needs a file, since the password change is saved to it and read back at
        // the end of the test.
        QVERIFY(c->SaveCollection());

        // Runs one password change through the dialog and returns every message shown after OK, in
        // order. An empty list means the change went through.
        auto changePassword = [&](const QString &old, const QString &fresh, const QString &repeat) {
            QStringList messages;
            // Waiting for the pages ends with this call, so that a late timer
            // never answers the next call's dialog or writes to messages gone.
            QObject scope;
            const QObject *context = &scope;
            whenShown<CInfoDlg>(
                [=, &messages](CInfoDlg *d) {
                    // The three line edits are taken by their order among the dialog's children:
                    // old password, new password, confirmation.
                    const QList<QLineEdit *> e = d->findChildren<QLineEdit *>();
                    e[0]->setText(old);
                    e[1]->setText(fresh);
                    e[2]->setText(repeat);
                    // The message page, if any, appears only after OK on the first page. Its
                    // handler is therefore armed from inside the first handler, before the click.
                    whenShown<CInfoDlg>(
                        [&messages](CInfoDlg *m) {
                            messages.append(m->messageLabel->text());
                            QTest::mouseClick(m->okButton, Qt::LeftButton);
                        },
                        10, context);
                    QTest::mouseClick(d->okButton, Qt::LeftButton);
                },
                200, context);
            c->OnSetPassword();
            // Long enough for both the first page and any message page to be handled.
            QTest::qWait(300);
            return messages;
        };

        // A confirmation that differs from the new password is refused, and the flag stays 0.
        QCOMPARE(changePassword(QString(), QStringLiteral("a"), QStringLiteral("b")),
                 QStringList{QStringLiteral("Your new password didn't match confirmation!")});
        QCOMPARE(c->collection()->passwordFlag, 0);
        // With no password set, the old field is left empty, and the first password is accepted
        // and sets the flag to 1.
        QVERIFY(changePassword(QString(), QStringLiteral("open sesame"), QStringLiteral("open sesame")).isEmpty());
        QCOMPARE(c->collection()->passwordFlag, 1);
        // A wrong old password is refused before the new one is looked at.
        QCOMPARE(changePassword(QStringLiteral("wrong"), QStringLiteral("x"), QStringLiteral("x")),
                 QStringList{QStringLiteral("Wrong old password!")});
        // Characters outside Latin-1 would be stored as "?": such a password is
        // refused, and the old one still opens the collection.
        const QString cyrillic = QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c");
        QCOMPARE(changePassword(QStringLiteral("open sesame"), cyrillic, cyrillic),
                 QStringList{CCollectionDB::passwordRefusedText()});
        // The refused change leaves the old password working. The six question marks that a lossy
        // conversion of the six characters would store do not open the collection.
        QVERIFY(c->collection()->checkPassword(QStringLiteral("open sesame")));
        QVERIFY(!c->collection()->checkPassword(QStringLiteral("??????")));

        // The protection was saved with the file.
        CAppSettings s;
        CStorage storage;
        CCollectionDB db(&storage, s.folders());
        // Reading the file into a fresh collection shows that the flag and the password were
        // written by the save.
        QCOMPARE(CollectionFile::load(db, docsPath(QStringLiteral("Secret.bth"))), int(CollectionFile::Ok));
        QCOMPARE(db.passwordFlag, 1);
        QVERIFY(db.checkPassword(QStringLiteral("open sesame")));
        // The stored password field itself is not accepted as a password, so what the file keeps
        // differs from the text typed.
        QVERIFY(!db.checkPassword(db.password));
    }

    void controlsFollowTheCollection()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        // With no items, saving, setting a password and refreshing are off, while New and Open
        // stay on.
        c->UpdateControls();
        QVERIFY(!c->ui()->actSave->isEnabled());
        QVERIFY(!c->ui()->actSaveAs->isEnabled());
        QVERIFY(!c->ui()->actSetPassword->isEnabled());
        QVERIFY(!c->ui()->actRefresh->isEnabled());
        QVERIFY(c->ui()->actNew->isEnabled());
        QVERIFY(c->ui()->actOpen->isEnabled());
        makeBooks(c->collection(), 1);
        // Adding one item turns on Save and Refresh. Report stays off because the collection has
        // no file yet.
        c->UpdateControls();
        QVERIFY(c->ui()->actSave->isEnabled());
        QVERIFY(c->ui()->actRefresh->isEnabled());
        QVERIFY(!c->ui()->actReport->isEnabled()); // no file yet
    }

    void styleMenuSelectsAndSaves()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        const QList<QAction *> styles = c->ui()->styleGroup->actions();
        QCOMPARE(styles.size(), 11); // the ten schemes and "System"
        QCOMPARE(styles.last()->text(), QStringLiteral("System"));
        // Index 8 stands for any scheme other than the first. Choosing it is written to the stored
        // settings at once, as the fresh CAppSettings shows.
        styles.at(8)->trigger();
        QCOMPARE(c->settings()->schemes.currentIndex(), 8);
        CAppSettings reread;
        reread.load();
        QCOMPARE(reread.colourScheme, 8);
        // Back to the first scheme, so later tests start from it.
        styles.at(0)->trigger();
    }

    // "System" follows the desktop when it turns dark while the program runs:
    // the window is restyled at once, and back when it turns light again.
    void systemSchemeFollowsADarkDesktop()
    {
        // The palette before the test, restored by hand below.
        const QPalette light = QApplication::palette();
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        // kSystem is the index of "System" among the style actions.
        c->ui()->styleGroup->actions().at(CColourSchemes::kSystem)->trigger();
        // The views' host, styled with the scheme's first sheet.
        QWidget *host = nullptr;
        // The host is found by its style sheet: it is the first widget whose sheet equals sheet 0
        // of the current scheme.
        for (QWidget *w : c->findChildren<QWidget *>())
            if (!host && w->styleSheet() == c->settings()->schemes.sheet(0))
                host = w;
        QVERIFY(host);
        const QString lightSheet = host->styleSheet();
        // The dark base colour must not appear in the light sheet, so finding it there later shows
        // the sheet was rebuilt from the new palette.
        const QColor darkBase(0x1b, 0x1e, 0x20);
        QVERIFY(!lightSheet.contains(darkBase.name()));
        QPalette dark(QColor(0x31, 0x36, 0x3b), QColor(0x2a, 0x2e, 0x32));
        dark.setColor(QPalette::Base, darkBase);
        dark.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
        dark.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
        // Setting the application palette stands for the desktop turning dark. No call to the
        // window follows, so the sheet must change on the palette change alone.
        QApplication::setPalette(dark);
        // Lightness runs from 0 to 255, so a value under 128 means the scheme's ground now follows
        // the dark palette.
        QVERIFY(c->settings()->schemes.windowGround(0).lightness() < 128);
        QVERIFY2(host->styleSheet().contains(darkBase.name()), qPrintable(host->styleSheet()));
        QApplication::setPalette(light);
        // Restoring the palette must give back exactly the light sheet, character for character.
        QCOMPARE(host->styleSheet(), lightSheet);
        // Back to the first scheme for later tests.
        c->ui()->styleGroup->actions().at(0)->trigger();
    }

    // Two progress messages shown together ("Loading database...done" and
    // "Saving database...done") stand apart, each readable on the window's
    // ground, in a light scheme and in "System" on a dark desktop.
    void statusMessagesAreReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("default scheme") << false;
        QTest::newRow("System on a dark desktop") << true;
    }
    void statusMessagesAreReadable()
    {
        QFETCH(bool, dark);
        const QPalette light = QApplication::palette();
        TH th(nullptr, false);
        // A fixed size gives the status area room to show both messages.
        th.resize(900, 600);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        if (dark) {
            c->ui()->styleGroup->actions().at(CColourSchemes::kSystem)->trigger();
            QPalette palette(QColor(0x31, 0x36, 0x3b), QColor(0x2a, 0x2e, 0x32));
            palette.setColor(QPalette::Base, QColor(0x1b, 0x1e, 0x20));
            palette.setColor(QPalette::Text, QColor(0xfc, 0xfc, 0xfc));
            palette.setColor(QPalette::WindowText, QColor(0xfc, 0xfc, 0xfc));
            QApplication::setPalette(palette);
        }
        CStatusWidget *status = c->statusWidget();
        // Two messages are shown one after the other. The wait lets them be painted before the
        // grab.
        status->ShowMessage(QStringLiteral("Loading database...done"));
        status->ShowMessage(QStringLiteral("Saving database...done"));
        QTest::qWait(50);
        // Grabs only the status widget's rectangle, mapped into the window's coordinates.
        const QImage shot = th.grab(QRect(status->mapTo(&th, QPoint()), status->size())).toImage();
        if (dark) {
            // The palette and scheme are put back right after the grab, before any check can fail
            // and leave later tests dark.
            QApplication::setPalette(light);
            c->ui()->styleGroup->actions().at(0)->trigger();
        }
        // The ground: the colour of most pixels; ink: what stands out from it.
        QHash<QRgb, int> counts;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                ++counts[shot.pixel(x, y)];
        // The ground starts at key 0, and counts.value gives 0 for a missing key, so the first
        // colour with a count replaces it. On a tie the colour met first wins. For example, 900
        // pixels of one colour and 100 of another make the first one the ground.
        QRgb ground = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(ground))
                ground = it.key();
        // best starts at 1, so any pixel with more contrast than that raises it.
        double best = 1;
        QList<bool> inked;
        for (int y = 0; y < shot.height(); ++y) {
            bool any = false;
            for (int x = 0; x < shot.width(); ++x) {
                const double contrast = CColourSchemes::contrast(QColor(shot.pixel(x, y)), QColor(ground));
                best = std::max(best, contrast);
                // A row counts as inked when any of its pixels reaches a contrast above 1.5
                // against the ground.
                any = any || contrast > 1.5;
            }
            inked.append(any);
        }
        int bands = 0;
        // Counts runs of inked rows. For example, rows inked no, yes, yes, no, no, yes, yes give
        // 2. Two messages separated by at least one blank row make two bands, while lines that
        // touch make one.
        for (qsizetype y = 0; y < inked.size(); ++y)
            if (inked.at(y) && (y == 0 || !inked.at(y - 1)))
                ++bands;
        // The strongest ink in the area must reach a contrast of 4.5 against the ground.
        QVERIFY2(best >= 4.5, qPrintable(QString::number(best)));
        QCOMPARE(bands, 2);
    }

    void preferencesRestartOrStopAutoSave_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("interval");
        // Combo entry 3 is 15 minutes and entry 7 turns auto save off, as the rows expect.
        QTest::newRow("15 min") << 3 << 15 * 60000;
        QTest::newRow("AutoSave OFF") << 7 << 0;
    }
    void preferencesRestartOrStopAutoSave()
    {
        QFETCH(int, entry);
        QFETCH(int, interval);
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->autoSaveTimer()->isActive()); // 3 minutes by default
        whenShown<CSettingsDlg>([entry](CSettingsDlg *d) {
            d->autoSaveCombo->setCurrentIndex(entry);
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        // After OK, the timer runs with the new interval or stops.
        c->OnPreferences();
        QCOMPARE(c->autoSaveTimer()->isActive(), interval > 0);
        if (interval > 0)
            QCOMPARE(c->autoSaveTimer()->interval(), interval);
        CAppSettings reread;
        reread.load();
        // The stored minutes are 15 for the first row and 0 for the second.
        QCOMPARE(reread.autoSaveMinutes, interval / 60000);
        // Puts back 3 minutes, so later windows start with the timer running.
        reread.autoSaveMinutes = 3;
        reread.save();
    }

    void newCollection_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("created") << true;
        QTest::newRow("cancelled") << false;
    }
    void newCollection()
    {
        QFETCH(bool, create);
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), 2); // something open before
        c->UpdateControls();
        QString path;
        // A location is set so that, after Cancel, the old file name can be checked.
        c->collection()->location = CollectionLocation::ofFile(
            work.path() + QLatin1Char('/') + QStringLiteral("Before.bth"), CPictureFolder::New);
        // Reads the path the dialog proposes after the name is typed, so the test knows which file
        // Create would write.
        whenShown<CNewFileDlg>([&](CNewFileDlg *d) {
            d->nameEdit->setText(QStringLiteral("My Library"));
            path = d->pathEdit->text();
            if (!create) {
                // Step 2 shows the structure; leaving there changes nothing.
                d->customCheck->click();
                QTest::mouseClick(d->nextButton, Qt::LeftButton);
            }
            // Create is clicked from step 1, or Cancel from step 2.
            QTest::mouseClick(create ? d->createButton : d->cancelButton, Qt::LeftButton);
        });
        c->OnNewDoc();
        CCollectionDB *db = c->collection();
        if (create) {
            QVERIFY(path.endsWith(QLatin1String(".bth")));
            QVERIFY(QFile::exists(path));
            QCOMPARE(db->name, QStringLiteral("My Library"));
            // A created collection starts with 34 fields and no items, is not modified and lies at
            // the proposed path.
            QCOMPARE(db->fields.size(), 34);
            QVERIFY(db->items.isEmpty());
            QCOMPARE(db->location.filePath(), path);
            QVERIFY(!db->modified);
            QVERIFY(c->ui()->actSave->isEnabled());
        } else {
            // The collection that was open stays open as it was.
            QCOMPARE(db->name, QStringLiteral("Shelf"));
            QCOMPARE(db->fields.size(), 34);
            QCOMPARE(db->items.size(), 2);
            QCOMPARE(db->location.fileName(), QStringLiteral("Before.bth"));
            // Cancel creates no file at the proposed path, and Save stays enabled for the old
            // collection.
            QVERIFY(!QFile::exists(path));
            QVERIFY(c->ui()->actSave->isEnabled());
        }
    }

    void saveAsCopiesThePictures()
    {
        const QString from = docsPath(QStringLiteral("orig"));
        QDir().mkpath(from);
        // Copies the sample collection, so the original can be compared byte for byte afterwards.
        CStorage::copyFolder(QStringLiteral(TH_SOURCE_DIR "/thdata/samples"), from);
        const QString original = from + QStringLiteral("/Classics.bth");
        const QByteArray before = fileBytes(original);
        // The pictures lie next to the collection file, in a folder named after it.
        const QStringList pictures = QDir(from + QStringLiteral("/Classics")).entryList({QStringLiteral("img*.jpg")});
        QVERIFY(!pictures.isEmpty());

        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->openPath(original));
        const QString oldId = c->collection()->collectionId;
        const QString target = docsPath(QStringLiteral("copy/My Classics"));
        QDir().mkpath(docsPath(QStringLiteral("copy")));
        // Qt's own file dialog names its name field "fileNameEdit", and Return accepts it. The
        // target has no extension, and the saved file must get ".bth".
        whenShown<QFileDialog>([&](QFileDialog *d) {
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(target);
            QTest::keyClick(name, Qt::Key_Return);
        });
        c->OnSaveCopy();
        CCollectionDB *db = c->collection();
        QCOMPARE(db->location.fileName(), QStringLiteral("My Classics.bth"));
        // The window switches to the copy, which gets the name "Classics New" and a new collection
        // id.
        QCOMPARE(db->name, QStringLiteral("Classics New"));
        QVERIFY(db->collectionId != oldId);
        QVERIFY(QFile::exists(target + QStringLiteral(".bth")));
        // The target's picture folder holds the same pictures, in the same listing, as the
        // original's.
        QCOMPARE(QDir(target).entryList({QStringLiteral("img*.jpg")}), pictures);
        QCOMPARE(fileBytes(original), before); // the original is left as it was

        CAppSettings s;
        CStorage storage;
        CCollectionDB copy(&storage, s.folders());
        // Reading the copy back gives the same number of items as the open collection.
        QCOMPARE(CollectionFile::load(copy, target + QStringLiteral(".bth")), int(CollectionFile::Ok));
        QCOMPARE(copy.items.size(), db->items.size());
    }

    void openRestoresStoredSortAndGrouping_data()
    {
        // In sortState, the low 16 bits are the sorted column and 0x10000 marks descending order,
        // as the header checks below read it.
        QTest::addColumn<int>("sortState");
        QTest::addColumn<int>("category");
        QTest::addColumn<int>("choice"); // -1: the last "Sort by" entry
        QTest::addColumn<QStringList>("titles");
        const QStringList up{"Beloved", "Dune", "Emma", "Ulysses"};
        const QStringList down{"Ulysses", "Emma", "Dune", "Beloved"};
        // The rows are: ascending by column 0 with grouping 2; descending by column 0 with
        // grouping 0; and grouping 99, which lies past the end and must become the last choice.
        QTest::newRow("title A to Z, Status") << 0 << 2 << 2 << up;
        QTest::newRow("title Z to A, Publisher") << 0x10000 << 0 << 0 << down;
        QTest::newRow("grouping past the end") << 0 << 99 << -1 << up;
    }
    void openRestoresStoredSortAndGrouping()
    {
        QFETCH(int, sortState);
        QFETCH(int, category);
        QFETCH(int, choice);
        QFETCH(QStringList, titles);
        const QString before = docsPath(QStringLiteral("Before.bth"));
        const QString path = docsPath(QStringLiteral("Stored.bth"));
        // The collection open before has another sort and grouping.
        QVERIFY(writeBooks(before, {QStringLiteral("Zed"), QStringLiteral("Abe")}, 0x10000 | 1, 3));
        QVERIFY(writeBooks(
            path,
            {QStringLiteral("Emma"), QStringLiteral("Dune"), QStringLiteral("Ulysses"), QStringLiteral("Beloved")},
            sortState, category));
        TH th(nullptr, false);
        CCollector *c = th.collector();
        openThroughDialog(c, before);
        QCOMPARE(c->categories()->currentChoice(), 3);
        openThroughDialog(c, path);
        QCOMPARE(c->collection()->location.fileName(), QStringLiteral("Stored.bth"));

        // A choice of -1 in the data stands for the last entry, whose index is known only once the
        // window is open.
        if (choice < 0)
            choice = c->categories()->choiceCount() - 1;
        QCOMPARE(c->categories()->currentChoice(), choice);
        const QHeaderView *header = c->views()->grid->horizontalHeader();
        QCOMPARE(header->sortIndicatorSection(), sortState & 0xFFFF);
        QCOMPARE(header->sortIndicatorOrder(), (sortState & 0x10000) ? Qt::DescendingOrder : Qt::AscendingOrder);
        QCOMPARE(gridTitles(c), titles);

        // The next save writes back what was opened.
        c->collection()->modified = true;
        // The save writes back the values actually in use. For the row stored with grouping 99,
        // that is the last choice's index, not 99.
        QVERIFY(c->SaveCollection());
        CAppSettings s;
        CStorage storage;
        CCollectionDB reread(&storage, s.folders());
        QCOMPARE(CollectionFile::load(reread, path), int(CollectionFile::Ok));
        QCOMPARE(reread.sortState, sortState);
        QCOMPARE(reread.currentCategory, choice);
    }

    void deleteMakesTheRowAboveCurrent()
    {
        const QString path = docsPath(QStringLiteral("Delete.bth"));
        // The file order is Delta, Alpha, Charlie, Bravo; the grid shows them sorted by title.
        QVERIFY(writeBooks(path, {QStringLiteral("Delta"), QStringLiteral("Alpha"), QStringLiteral("Charlie"),
                                  QStringLiteral("Bravo")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        QCOMPARE(gridTitles(c), (QStringList{"Alpha", "Bravo", "Charlie", "Delta"}));
        // Row 2 of the sorted grid is Charlie, which is item 2 in file order.
        clickRow(c, 2); // Charlie, item 2
        QCOMPARE(c->views()->currentItemIndex(), 2);
        PageAnswers pages;
        pages.answerNext(true);
        c->OnDelItem();
        // Exactly one confirmation is asked before the item goes.
        QCOMPARE(pages.messages.size(), 1);
        // Still sorted; the row above the deleted one is current: Bravo.
        QCOMPARE(gridTitles(c), (QStringList{"Alpha", "Bravo", "Delta"}));
        QCOMPARE(c->views()->grid->currentIndex().row(), 1);
        // Bravo's item index is read from the views, because deleting shifts the indexes of later
        // items. The view's current item and the collection's current item must agree.
        const int bravo = c->views()->currentItemIndex();
        QCOMPARE(c->collection()->items.at(bravo)->values.first().text(), QStringLiteral("Bravo"));
        QCOMPARE(c->collection()->currentItem, bravo);
        QVERIFY(c->collection()->modified);
        // Delete stays enabled, since a current item remains.
        QVERIFY(c->ui()->deleteButton->isEnabled());
    }

    // Deleting an item and undoing it change only its row, its thumbnail and
    // its groups: the views show what filling them anew would show, in every
    // grouping, sorted, with and without a filter.
    void deleteAndUndoShowWhatAFillShows_data()
    {
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<bool>("thumbnails");
        QTest::newRow("all items") << false << false;
        QTest::newRow("filter on") << true << false;
        QTest::newRow("thumbnails, filter on") << true << true;
    }
    void deleteAndUndoShowWhatAFillShows()
    {
        QFETCH(bool, filtered);
        QFETCH(bool, thumbnails);
        const QString folder = docsPath(QStringLiteral("sample"));
        // Copies the sample collection, so edits never touch the source tree.
        CStorage::copyFolder(QStringLiteral(TH_SOURCE_DIR "/thdata/samples"), folder);
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(folder + QStringLiteral("/Classics.bth")));
        CCollectionDB *db = c->collection();
        if (filtered) {
            FilterCond cond;
            cond.op = 3; // Contains
            cond.field = 0;
            cond.value = QStringLiteral("e");
            db->filters = {FilterDef{QStringLiteral("All"), {}}, FilterDef{QStringLiteral("With e"), {cond}}};
            db->activeFilter = 3; // the second saved filter ("None" and "Search" come first)
        }
        // Sorting descending by column 0 makes the checks also cover updates into a sorted grid.
        c->views()->grid->sortByColumn(0, Qt::DescendingOrder);
        if (thumbnails) {
            // Turns on the thumbnails, so they take part in the comparison too.
            c->views()->OnThumb();
            QVERIFY(c->views()->thumbs->count() > 0);
        }
        // At least three groupings are needed, so the loop covers more than one kind of tree.
        QVERIFY(c->categories()->choiceCount() >= 3);
        const int n = int(db->items.size());
        // For each grouping, a full refresh gives the baseline that every delete and undo is
        // compared with.
        for (int choice = 0; choice < c->categories()->choiceCount(); ++choice) {
            c->categories()->activateChoice(choice);
            c->refreshViews();
            const QStringList original = viewsShown(c);
            // "Dracula" has no e: the filter is really on.
            QCOMPARE(original.contains(QStringLiteral("row Dracula (hidden)")), filtered);
            // Items at the first, middle and last index are deleted, each undone before the next.
            // For example, n = 10 deletes items 0, 5 and 9.
            for (int at : {0, n / 2, n - 1}) {
                const qint32 id = db->items.at(at)->id;
                // Pushing the command updates the views in place. That state is captured and then
                // compared with what a full refresh shows.
                c->document()->push(new CRemoveItemCommand(c->document(), id, QStringLiteral("Delete item")));
                const QStringList afterDelete = viewsShown(c);
                c->refreshViews();
                QCOMPARE(afterDelete, viewsShown(c));
                c->document()->undoStack()->undo();
                // Undo puts the item back at its old index in items, not at the end.
                QCOMPARE(db->findItem(id), at);
                const QStringList afterUndo = viewsShown(c);
                c->refreshViews();
                QCOMPARE(afterUndo, viewsShown(c));
                // After the undo, the views show exactly what they showed before the delete.
                QCOMPARE(afterUndo, original);
            }
        }
    }

    // Copy adds the current book again with " (Copy)" after its title, as
    // one step that undo takes back.
    void copyItem()
    {
        const QString path = docsPath(QStringLiteral("Copy.bth"));
        // The file order is Emma, Dune; the grid sorts them as Dune, Emma.
        QVERIFY(writeBooks(path, {QStringLiteral("Emma"), QStringLiteral("Dune")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        clickRow(c, 0); // Dune
        QVERIFY(c->ui()->actCopy->isEnabled());
        // The copy sorts right after Dune. In items it is appended at index 2, with an id of its
        // own.
        c->ui()->actCopy->trigger();
        QCOMPARE(gridTitles(c), (QStringList{"Dune", "Dune (Copy)", "Emma"}));
        QCOMPARE(c->collection()->items.size(), 3);
        QVERIFY(c->collection()->items.at(2)->id != c->collection()->items.at(1)->id);
        QVERIFY(c->collection()->modified);
        // Undo removes the copy, and modified goes back to false: the collection is as it was
        // opened.
        c->document()->undoStack()->undo();
        QCOMPARE(gridTitles(c), (QStringList{"Dune", "Emma"}));
        QVERIFY(!c->collection()->modified);
    }

    // Generate series: 2 to 101 books from the current one, numbered into
    // the title and the id, without its pictures.
    void generateSeries_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("added"); // -1: refused
        // The rows give these counts: 1 to 3 adds 3; 5 to 5 is refused as a one-book series; 1 to
        // 101 adds 101; 1 to 102 is refused. A series therefore has 2 to 101 books. A start or end
        // that is not a whole number is refused.
        QTest::newRow("VolNr 1 to 3") << "1"
                                      << "3" << 3;
        QTest::newRow("5 to 5") << "5"
                                << "5" << -1;
        QTest::newRow("1 to 101") << "1"
                                  << "101" << 101;
        QTest::newRow("1 to 102") << "1"
                                  << "102" << -1;
        QTest::newRow("unreadable start") << "x"
                                          << "2" << -1;
        QTest::newRow("unreadable end") << "1"
                                        << "3x" << -1;
    }
    void generateSeries()
    {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, added);
        const QString path = docsPath(QStringLiteral("Series.bth"));
        QVERIFY(writeBooks(path, {QStringLiteral("Model")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        CCollectionDB *db = c->collection();
        // The model book gets picture 7 in its images field, so the check on the new books shows
        // that pictures are not carried over.
        const int images = db->findField(QStringLiteral("images"));
        db->items.at(0)->values[images].setIntList({7});
        clickRow(c, 0);
        PageAnswers pages;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            const QList<QLineEdit *> edits = d->findChildren<QLineEdit *>();
            // The series page has five line edits, filled in the order given below.
            QCOMPARE(edits.size(), 5);
            // The message about a refused series comes next.
            if (added < 0)
                pages.answerNext(true);
            // Title, Prefix, Suffix, Start Number, End Number as the page shows them.
            edits.at(0)->setText(QStringLiteral("Vol"));
            edits.at(1)->setText(QStringLiteral("Nr"));
            edits.at(2)->setText(QString());
            edits.at(3)->setText(start);
            edits.at(4)->setText(end);
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        c->OnAddSItem();
        // A refused series shows one message and leaves the collection with one book, unmodified.
        if (added < 0) {
            QCOMPARE(pages.messages.size(), 1);
            QVERIFY(pages.messages.first().contains(QStringLiteral("Incorrect series!")));
            QCOMPARE(db->items.size(), 1);
            QVERIFY(!db->modified);
            return;
        }
        QCOMPARE(db->items.size(), 1 + added);
        const int id = db->findField(QStringLiteral("id"));
        // Book k gets the title, then the prefix, then the number, and its id is the prefix and
        // the number. For example, start 1 gives "VolNr1" and "Nr1" for the first new book, stored
        // at items index 1.
        const int first = start.toInt();
        for (int k = 0; k < added; ++k) {
            const ItemRec *item = db->items.at(1 + k).get();
            QCOMPARE(item->values.at(0).text(), QStringLiteral("VolNr%1").arg(first + k));
            QCOMPARE(item->values.at(id).text(), QStringLiteral("Nr%1").arg(first + k));
            QVERIFY(item->values.at(images).intList().isEmpty());
        }
        QCOMPARE(c->views()->grid->gridModel()->rowCount(), 1 + added);
        // A single undo removes the whole series, so it was added as one step.
        c->document()->undoStack()->undo();
        QCOMPARE(db->items.size(), 1);
        QCOMPARE(c->views()->grid->gridModel()->rowCount(), 1);
    }

    // Ctrl+Z brings a deleted book back into the grid and the categories,
    // and the collection is as it was when opened: not modified.
    void undoBringsADeletedItemBack()
    {
        const QString path = docsPath(QStringLiteral("Undo.bth"));
        // The file order is Delta, Alpha, Charlie; row 1 of the sorted grid is Charlie.
        QVERIFY(writeBooks(path, {QStringLiteral("Delta"), QStringLiteral("Alpha"), QStringLiteral("Charlie")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        // Right after opening, there is nothing to undo.
        QVERIFY(!c->ui()->actUndo->isEnabled());
        clickRow(c, 1); // Charlie
        PageAnswers pages;
        pages.answerNext(true);
        c->OnDelItem();
        QCOMPARE(gridTitles(c), (QStringList{"Alpha", "Delta"}));
        QVERIFY(c->window()->isWindowModified());
        QVERIFY(c->ui()->actUndo->isEnabled());

        // Ctrl+Z reaches the undo action only through the active window, so the window is
        // activated and the test waits for that first.
        th.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&th));
        QTest::keyClick(&th, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(gridTitles(c), (QStringList{"Alpha", "Charlie", "Delta"}));
        QCOMPARE(c->collection()->items.size(), 3);
        // Charlie comes back at index 2, where it was in file order.
        QCOMPARE(c->collection()->items.at(2)->values.first().text(), QStringLiteral("Charlie"));
        QVERIFY(!c->collection()->modified);
        QVERIFY(!c->window()->isWindowModified());
        // The ids listed across all groups add up to 3, so the item is back in the categories too.
        int listed = 0;
        for (int t = 0; t < c->categories()->tree->topLevelItemCount(); ++t)
            listed += c->categories()->groupIds(t).size();
        QCOMPARE(listed, 3);

        // Redo deletes the item again, and modified is set.
        c->ui()->actRedo->trigger();
        QCOMPARE(gridTitles(c), (QStringList{"Alpha", "Delta"}));
        QVERIFY(c->collection()->modified);
    }

    void deletingTheOnlyItemLeavesNoCurrentItem()
    {
        const QString path = docsPath(QStringLiteral("Single.bth"));
        QVERIFY(writeBooks(path, {QStringLiteral("Alone")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        clickRow(c, 0);
        // Clicking the only row makes item 0 current.
        QCOMPARE(c->collection()->currentItem, 0);
        PageAnswers pages;
        pages.answerNext(true);
        c->OnDelItem();
        QVERIFY(c->collection()->items.isEmpty());
        QCOMPARE(c->views()->grid->gridModel()->rowCount(), 0);
        // With no items left, neither the collection nor the views have a current item.
        QCOMPARE(c->collection()->currentItem, -1);
        QCOMPARE(c->views()->currentItemIndex(), -1);
        QVERIFY(!c->ui()->deleteButton->isEnabled());
    }

    void unsavedChangesQuestionCancels_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("way");
        // Each row pairs a command with a way to dismiss the question: the Cancel button, the
        // page's close button or the Escape key.
        QTest::newRow("Exit, Cancel") << "Exit"
                                      << "Cancel";
        QTest::newRow("Exit, close button") << "Exit"
                                            << "close";
        QTest::newRow("Exit, Escape") << "Exit"
                                      << "Escape";
        QTest::newRow("New, Cancel") << "New"
                                     << "Cancel";
        QTest::newRow("Open, close button") << "Open"
                                            << "close";
        QTest::newRow("Backup Manager, Escape") << "Backup Manager"
                                                << "Escape";
    }
    void unsavedChangesQuestionCancels()
    {
        QFETCH(QString, command);
        QFETCH(QString, way);
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), 2);
        c->collection()->location = CollectionLocation::ofFile(
            work.path() + QLatin1Char('/') + QStringLiteral("Cancel.bth"), CPictureFolder::New);
        QVERIFY(c->SaveCollection());
        const QByteArray before = fileBytes(docsPath(QStringLiteral("Cancel.bth")));
        // A renamed field: an unsaved change.
        c->collection()->fields[0].caption = QStringLiteral("Book title");
        c->collection()->modified = true;

        // guard ends every handler below when the test returns, so a late handler cannot touch
        // titles, buttons or wentOn.
        QObject guard;
        QStringList titles, buttons;
        // The handler records the question's title and its three button texts, then dismisses it
        // in the row's way.
        whenShown<CInfoDlg>(
            [&](CInfoDlg *d) {
                titles << d->titleLabel->text();
                buttons = {d->okButton->text(), d->noButton->text(), d->cancelButton->text()};
                if (way == QLatin1String("Cancel"))
                    QTest::mouseClick(d->cancelButton, Qt::LeftButton);
                else if (way == QLatin1String("close"))
                    QTest::mouseClick(d->exitButton, Qt::LeftButton);
                else
                    QTest::keyClick(d, Qt::Key_Escape);
            },
            200, &guard);
        // Any dialog the command would go on to is recorded and closed.
        bool wentOn = false;
        whenShown<CNewFileDlg>(
            [&](CNewFileDlg *d) {
                wentOn = true;
                d->cancelButton->click();
            },
            200, &guard);
        whenShown<COpenFileDlg>(
            [&](COpenFileDlg *d) {
                wentOn = true;
                d->exitButton->click();
            },
            200, &guard);

        // The command runs inside the loop that exec starts. Then a 200 ms timer ends that loop
        // with 7. Had the command quit the program, exec would have returned 0 instead.
        QTimer::singleShot(0, c, [&] {
            if (command == QLatin1String("Exit"))
                c->OnExit();
            else if (command == QLatin1String("New"))
                c->OnNewDoc();
            else if (command == QLatin1String("Open"))
                c->OnOpenDoc();
            else
                c->OnBackupManager();
            // Still running after the command: the program did not quit.
            QTimer::singleShot(200, [] { QCoreApplication::exit(7); });
        });
        // 7 shows that the test's own timer ended the loop.
        QCOMPARE(QCoreApplication::exec(), 7);
        QCOMPARE(titles, QStringList{QStringLiteral("Warning")});
        QCOMPARE(buttons, (QStringList{"Yes", "No", "Cancel"}));
        QVERIFY(!wentOn);
        // Back to the collection, untouched.
        CCollectionDB *db = c->collection();
        // The collection is still the unsaved one, with the renamed field, and the file on disk
        // keeps its earlier bytes.
        QCOMPARE(db->fields.size(), 34);
        QCOMPARE(db->items.size(), 2);
        QCOMPARE(db->fields.at(0).caption, QStringLiteral("Book title"));
        QVERIFY(db->modified);
        QCOMPARE(fileBytes(docsPath(QStringLiteral("Cancel.bth"))), before);
    }

    void openThenCreateNewAsksOnce()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), 2);
        c->collection()->location = CollectionLocation::ofFile(
            work.path() + QLatin1Char('/') + QStringLiteral("Twice.bth"), CPictureFolder::New);
        c->collection()->modified = true;
        PageAnswers pages;
        // Two No answers are armed, and only one message may be recorded, although both Open and
        // the New that follows could ask.
        pages.answerNext(false, 2);
        bool wizard = false;
        // Inside the open dialog, the wizard's handler is armed before New is clicked, and it
        // cancels the wizard once the wizard appears.
        whenShown<COpenFileDlg>([&](COpenFileDlg *d) {
            whenShown<CNewFileDlg>([&](CNewFileDlg *w) {
                wizard = true;
                QTest::mouseClick(w->cancelButton, Qt::LeftButton);
            });
            QTest::mouseClick(d->newButton, Qt::LeftButton);
        });
        c->OnOpenDoc();
        QVERIFY(wizard);
        QCOMPARE(pages.messages, QStringList{QStringLiteral("Would you like to save changes?")});
        // After the wizard is cancelled, the collection with its changes is still open.
        QCOMPARE(c->collection()->items.size(), 2);
        QVERIFY(c->collection()->modified);
    }

    void statusTellsTheOutcome_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("page"); // start of the message shown, empty for none
        // Each row names an operation, whether it is made to fail, the status text expected as the
        // newest, and the start of the single message expected, or an empty string for none.
        QTest::newRow("save") << "save" << false << "Saving database...done" << QString();
        QTest::newRow("failed save") << "save" << true << "Saving database...failed"
                                     << "Can't create file!";
        QTest::newRow("auto save") << "auto save" << false << "Auto saving...done" << QString();
        QTest::newRow("failed auto save") << "auto save" << true << "Auto saving...failed"
                                          << "Can't create file!";
        QTest::newRow("load") << "load" << false << "Loading database...done" << QString();
        QTest::newRow("refused file") << "load" << true << "Loading database...failed"
                                      << "Can't open file!";
        QTest::newRow("backup") << "backup" << false << "Backing up database...done" << QString();
        QTest::newRow("backups off") << "backup" << true << "Backups are off"
                                     << "Backups are off.\nTurn them on in Settings > Preferences > Backup's count.";
    }
    void statusTellsTheOutcome()
    {
        QFETCH(QString, operation);
        QFETCH(bool, fails);
        QFETCH(QString, status);
        QFETCH(QString, page);
        const QString dir = docsPath(QStringLiteral("status"));
        // Removing the folder first clears any read-only Status.bth left by an earlier row, which
        // writeBooks could not otherwise replace.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/Status.bth");
        QVERIFY(writeBooks(path, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        PageAnswers pages;
        pages.answerNext(true);
        if (operation == QLatin1String("save") || operation == QLatin1String("auto save")) {
            if (fails) // a read-only file is refused
                QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
            c->collection()->modified = true;
            if (operation == QLatin1String("save"))
                c->OnSaveDoc();
            else
                c->OnAutoSave();
        } else if (operation == QLatin1String("load")) {
            QString other = dir + QStringLiteral("/Other.bth");
            if (fails) {
                QFile f(other);
                QVERIFY(f.open(QIODevice::WriteOnly));
                // A file that starts with the zip signature is refused when opened.
                f.write("PK\x03\x04 not a collection");
            } else {
                QVERIFY(writeBooks(other, {QStringLiteral("Dune")}));
            }
            // The result is not checked here; the outcome is read from the status instead.
            c->openPath(other);
        } else {
            // A backupCount of 0 makes Backup Now refuse with "Backups are off". The backup folder
            // is cleared, so whether Status.bth0 exists reflects this call alone.
            c->settings()->backupCount = fails ? 0 : 1;
            QDir(CBackup::backupFolder(c->settings()->folders())).removeRecursively();
            c->OnBackupNow();
            QCOMPARE(QDir(CBackup::backupFolder(c->settings()->folders())).exists(QStringLiteral("Status.bth0")),
                     !fails);
        }
        // Gives the status widget time to show the outcome.
        QTest::qWait(50);
        QCOMPARE(newestStatus(c), status);
        if (page.isEmpty()) {
            QVERIFY(pages.messages.isEmpty());
        } else {
            QCOMPARE(pages.messages.size(), 1);
            QVERIFY2(pages.messages.first().startsWith(page), qPrintable(pages.messages.first()));
        }
    }

    // A book deleted in the window keeps its picture for Undo, even when the
    // command-line tool saves the same collection meanwhile: after Undo and
    // Save the book still has its cover.
    void undoAfterTheToolSavedKeepsThePicture()
    {
        const QString dir = docsPath(QStringLiteral("heldpicture"));
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/Classics.bth");
        // Runs the command-line program and waits up to 60 seconds. It returns the exit code when
        // the program ends normally, and -1 when it fails to start, times out or crashes.
        auto tool = [](const QStringList &args) {
            QProcess p;
            p.start(QStringLiteral(TH_BIN_DIR "/bth"), args);
            return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        };
        // create-sample writes a sample collection to the given path.
        QCOMPARE(tool({QStringLiteral("create-sample"), path}), 0);
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        const int images = c->collection()->findField(QStringLiteral("images"));
        CGridModel *m = c->views()->grid->gridModel();
        // Maps a grid row to its collection item via itemIndexOfRow, because the row order differs
        // from the order of items.
        auto itemAt = [&](int r) { return c->collection()->items.at(m->itemIndexOfRow(r)); };
        int row = -1;
        // Finds the first row whose book has at least one picture.
        for (int r = 0; r < m->rowCount() && row < 0; ++r)
            if (!itemAt(r)->values.at(images).intList().isEmpty())
                row = r;
        QVERIFY(row >= 0);
        const qint32 id = itemAt(row)->id;
        // The picture's file name is read before the delete, while the item still exists.
        const QString picture = c->storage()->imageFileName(quint32(itemAt(row)->values.at(images).intList().first()));
        clickRow(c, row);
        PageAnswers pages;
        pages.answerNext(true);
        c->OnDelItem();
        QVERIFY(m->rowOfId(id) < 0);
        QVERIFY(c->SaveCollection()); // the undo step holds the picture
        QVERIFY(QFileInfo::exists(picture));

        // The tool rewrites the file on its own. The picture must survive this, because the
        // window's undo step still needs it.
        QCOMPARE(tool({QStringLiteral("resave"), path}), 0);
        QVERIFY(QFileInfo::exists(picture));

        c->document()->undoStack()->undo();
        QVERIFY(m->rowOfId(id) >= 0);
        pages.answerNext(true); // the file changed since the window saved it: overwrite
        QVERIFY(c->SaveCollection());
        QVERIFY(QFileInfo::exists(picture));
    }

    // While another program saves the same file, the window waits for it
    // without freezing: it says so, keeps handling events, and saves once the
    // other program is done.
    void saveWaitsForAnotherProgram_data()
    {
        QTest::addColumn<bool>("autoSave");
        QTest::newRow("save") << false;
        QTest::newRow("auto save") << true;
    }
    void saveWaitsForAnotherProgram()
    {
        QFETCH(bool, autoSave);
        const QString dir = docsPath(QStringLiteral("waiting"));
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        const QString path = dir + QStringLiteral("/Shared.bth");
        QVERIFY(writeBooks(path, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        // Changing the title lets the reread at the end show that it was the window's save that
        // reached the file.
        c->collection()->items.first()->values[c->collection()->findField(QStringLiteral("title"))].setText(
            QStringLiteral("Emma, changed"));
        c->collection()->modified = true;

        CollectionFile::Lock other; // another program's save
        // Acquiring with a wait of 0 returns Locked when it gets the lock, so the window's save
        // has to wait.
        QCOMPARE(other.acquire(path, 0), CollectionFile::Lock::Locked);
        QString shownWhileWaiting;
        bool stillModified = false;
        // Runs only if the window handles events while it waits.
        QTimer::singleShot(0, c, [&] {
            shownWhileWaiting = newestStatus(c);
            stillModified = c->collection()->modified;
            // Releasing the lock is what lets the waiting save go on.
            other.release();
        });
        if (autoSave)
            c->OnAutoSave();
        else
            c->OnSaveDoc();
        // The status shown while waiting; the ellipsis is a single character.
        QCOMPARE(shownWhileWaiting, QStringLiteral("Waiting for another program to finish saving…"));
        // While waiting, nothing has been saved yet, so the collection is still modified.
        QVERIFY(stillModified);
        QVERIFY(!c->collection()->modified);
        QCOMPARE(newestStatus(c),
                 autoSave ? QStringLiteral("Auto saving...done") : QStringLiteral("Saving database...done"));
        // A collection without storage is enough to read the file back.
        CCollectionDB reread(nullptr);
        QCOMPARE(CollectionFile::load(reread, path), int(CollectionFile::Ok));
        QCOMPARE(reread.items.first()->values.at(reread.findField(QStringLiteral("title"))).text(),
                 QStringLiteral("Emma, changed"));
    }

    void refreshFillsAndSortsOnce_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("open") << "open";
        QTest::newRow("search") << "search";
        QTest::newRow("filter on/off") << "filter on/off";
        QTest::newRow("delete") << "delete";
        QTest::newRow("category manager") << "category manager";
    }
    void refreshFillsAndSortsOnce()
    {
        QFETCH(QString, command);
        const QString path = docsPath(QStringLiteral("Refresh.bth"));
        QVERIFY(
            writeBooks(path, {QStringLiteral("Emma"), QStringLiteral("Dune"), QStringLiteral("Ulysses")}, 0x10000, 2));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        // For every command but open, the file is opened before the spies start. One stored
        // filter, "All", with lastFilter 2 and row 1 as the current row, prepare the filter switch
        // and the delete.
        if (command != QLatin1String("open")) {
            QVERIFY(c->openPath(path));
            c->collection()->filters = {FilterDef{QStringLiteral("All"), {}}};
            c->collection()->lastFilter = 2;
            clickRow(c, 1);
        }
        CGridModel *model = c->views()->grid->gridModel();
        // The spies count resets of the grid model, sorts of the grid, and resets of the tree.
        QSignalSpy gridFills(model, &QAbstractItemModel::modelReset);
        QSignalSpy sorts(model, &CGridModel::aboutToSort);
        QSignalSpy treeFills(c->categories()->tree->model(), &QAbstractItemModel::modelReset);
        PageAnswers pages;
        if (command == QLatin1String("open")) {
            QVERIFY(c->openPath(path));
        } else if (command == QLatin1String("search")) {
            whenShown<CInfoDlg>([](CInfoDlg *d) {
                // Searching for "u" matches some titles and not others.
                d->findChild<QLineEdit *>()->setText(QStringLiteral("u"));
                QTest::mouseClick(d->okButton, Qt::LeftButton);
            });
            c->OnSearch();
        } else if (command == QLatin1String("filter on/off")) {
            c->OnFilterTrig();
        } else if (command == QLatin1String("delete")) {
            pages.answerNext(true);
            c->OnDelItem();
            QCOMPARE(c->collection()->items.size(), 2);
        } else {
            // The manager adds a category named Penguin and closes with OK.
            whenShown<CCatManagerDlg>([](CCatManagerDlg *d) {
                d->nameEdit->setText(QStringLiteral("Penguin"));
                QTest::mouseClick(d->addButton, Qt::LeftButton);
                QTest::mouseClick(d->okButton, Qt::LeftButton);
            });
            c->OnCategoryManager();
        }
        // Deleting one item fills and sorts nothing: its row and its place
        // in the tree go, and the rest stays in its order.
        const int fills = command == QLatin1String("delete") ? 0 : 1;
        QCOMPARE(gridFills.size(), fills);
        QCOMPARE(sorts.size(), fills);
        QCOMPARE(treeFills.size(), fills);
        // ... and the one sort is the stored one.
        QCOMPARE(gridTitles(c).first(), QStringLiteral("Ulysses"));
        QCOMPARE(c->categories()->currentChoice(), 2);
    }

    // "Save as" gives the copy a picture folder of its own and never takes or
    // prunes the folder that an earlier version's "Vol.1.bth" keeps its
    // pictures in ("Vol", the part of its name before the first dot).
    void saveAsLeavesOtherCollectionsPictures_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("saved");
        // The rows are: "Vol.2", which must get a picture folder named "Vol.2", and "Vol", whose
        // folder would be the one Vol.1.bth uses, so saving there is refused.
        QTest::newRow("dotted name") << QStringLiteral("Vol.2") << true;
        QTest::newRow("first-dot name of another file") << QStringLiteral("Vol") << false;
    }
    void saveAsLeavesOtherCollectionsPictures()
    {
        QFETCH(QString, target);
        QFETCH(bool, saved);
        const QString from = docsPath(QStringLiteral("sa-orig"));
        const QString shelf = docsPath(QStringLiteral("sa-shelf"));
        QDir(from).removeRecursively();
        QDir(shelf).removeRecursively();
        CStorage::copyFolder(QStringLiteral(TH_SOURCE_DIR "/thdata/samples"), from);
        // The folder "Vol" in the shelf holds Vol.1.bth's pictures, copied from the sample.
        CStorage::copyFolder(from + QStringLiteral("/Classics"), shelf + QStringLiteral("/Vol"));
        QVERIFY(QFile::copy(from + QStringLiteral("/Classics.bth"), shelf + QStringLiteral("/Vol.1.bth")));
        // An extra picture that only the Vol folder has; it must still be there afterwards.
        QVERIFY(QFile::copy(QStringLiteral(TH_SOURCE_DIR "/thdata/images/appicon.png"),
                            shelf + QStringLiteral("/Vol/img000000aa.jpg"))); // a picture only Vol.1 uses
        // Lists the files in "Vol" before the save, so they can be compared afterwards.
        const QStringList shared = QDir(shelf + QStringLiteral("/Vol")).entryList(QDir::Files);
        const QStringList pictures = QDir(from + QStringLiteral("/Classics")).entryList({QStringLiteral("img*.jpg")});

        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->openPath(from + QStringLiteral("/Classics.bth")));
        whenShown<QFileDialog>([&](QFileDialog *d) {
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // The full path with ".bth" is typed in, so the name before the extension is exactly
            // the row's target.
            name->setText(shelf + QLatin1Char('/') + target + QStringLiteral(".bth"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        PageAnswers pages;
        // The refused save shows one error, which must be answered.
        if (!saved)
            pages.answerNext(true);
        c->OnSaveCopy();
        // In both rows, the files in "Vol" are exactly as they were.
        QCOMPARE(QDir(shelf + QStringLiteral("/Vol")).entryList(QDir::Files), shared);
        CCollectionDB *db = c->collection();
        if (saved) {
            QCOMPARE(db->location.fileName(), target + QStringLiteral(".bth"));
            // The picture folder is named after the whole name before ".bth", not after the part
            // before the first dot.
            QCOMPARE(QDir(shelf + QLatin1Char('/') + target).entryList({QStringLiteral("img*.jpg")}), pictures);
            QVERIFY(pages.titles.isEmpty());
        } else {
            QCOMPARE(pages.titles, QStringList{QStringLiteral("Error")});
            // The error names Vol.1.bth. No file is written, and the window stays on the original
            // collection.
            QVERIFY(pages.messages.first().contains(QStringLiteral("Vol.1.bth")));
            QVERIFY(!QFile::exists(shelf + QLatin1Char('/') + target + QStringLiteral(".bth")));
            QCOMPARE(db->location.fileName(), QStringLiteral("Classics.bth")); // still the collection it was
        }
    }

    // The daily backup finds the copies of a name holding wildcard characters.
    void oneBackupADayForWildcardNames()
    {
        const QString folder = docsPath(QStringLiteral("wild"));
        QDir(folder).removeRecursively();
        CStorage::copyFolder(QStringLiteral(TH_SOURCE_DIR "/thdata/samples"), folder);
        // The name contains brackets, an asterisk and a question mark. The picture folder is
        // renamed to match.
        const QString file = folder + QStringLiteral("/Books [old]*?.bth");
        QVERIFY(QFile::rename(folder + QStringLiteral("/Classics.bth"), file));
        QVERIFY(QDir().rename(folder + QStringLiteral("/Classics"), folder + QStringLiteral("/Books [old]*?")));
        const QString backups = docsPath(QStringLiteral("wild-backups"));
        // Three separate windows open the same file in turn, each with backups on. Only one backup
        // folder may result, named after the file with "0" appended.
        for (int open = 0; open < 3; ++open) {
            TH th(nullptr, false);
            CCollector *c = th.collector();
            // The backups go into the temporary folder, not the user's real backup place.
            c->settings()->backupCount = 5;
            c->settings()->backupFolder = backups;
            QVERIFY(c->openPath(file));
        }
        QCOMPARE(QDir(backups).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Books [old]*?.bth0")});
    }

    // The working folder is made private, and a link in place of its parent
    // is not followed.
    void workingFolderIsTheUsersOwn_data()
    {
        QTest::addColumn<bool>("linkedParent");
        QTest::newRow("left open to all") << false;
        QTest::newRow("parent is a link") << true;
    }
    void workingFolderIsTheUsersOwn()
    {
        QFETCH(bool, linkedParent);
        // The working folder must lie under the test home; its parent is the place that may be
        // swapped for a link.
        const QString w = CStorage::workingFolder();
        const QString parent = QFileInfo(w).absolutePath();
        QVERIFY(w.startsWith(home->path()));
        QDir().mkpath(w);
        const QString elsewhere = docsPath(QStringLiteral("elsewhere"));
        QDir(elsewhere).removeRecursively();
        // A file in a folder named thtemp-files under the link's target. It must survive the
        // window's start and end.
        QDir().mkpath(elsewhere + QStringLiteral("/thtemp-files"));
        QFile victim(elsewhere + QStringLiteral("/thtemp-files/victim.txt"));
        QVERIFY(victim.open(QIODevice::WriteOnly));
        victim.close();
        if (linkedParent) {
            // The real parent is moved aside, and a link to elsewhere is put in its place.
            QVERIFY(QDir().rename(parent, parent + QStringLiteral(".real")));
            QVERIFY(QFile::link(elsewhere, parent));
        } else {
            // 0x7777 sets every permission flag, for owner, user, group and others.
            QVERIFY(QFile::setPermissions(w, QFile::Permissions(0x7777)));
        }
        {
            // The window is built and destroyed within this block; its start and end do the work
            // under test.
            TH th(nullptr, false);
        }
        if (linkedParent) {
            // The link is removed and the real folder put back before the checks, so a failure
            // leaves the home folder intact.
            QVERIFY(QFile::remove(parent));
            QVERIFY(QDir().rename(parent + QStringLiteral(".real"), parent));
            QVERIFY(victim.exists());
        } else {
            // Masking with 0x0777 keeps the user, group and other bits. Only 0x0700, meaning read,
            // write and execute for the user, may remain.
            QCOMPARE(QFileInfo(w).permissions() & QFile::Permissions(0x0777), QFile::Permissions(0x0700));
        }
    }

    // Item > Find on eBay opens the auction site's search for the current
    // book in the browser: its title's and id's words, encoded, on the host
    // hosts.cfg names. Without a current book the entry is off.
    void findOnEBayOpensTheSearch()
    {
        const QString path = docsPath(QStringLiteral("EBay.bth"));
        // The title has two spaces and an ampersand, which must collapse into one separator and be
        // encoded respectively.
        QVERIFY(writeBooks(path, {QStringLiteral("Emma"), QStringLiteral("Pride  & Prejudice")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        // hosts.cfg in the app data folder gives the host for the "ebay" key, so no real site is
        // used.
        const QString hosts = c->settings()->appDataFolder + QStringLiteral("/hosts.cfg");
        {
            QFile f(hosts);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("ebay=https://auction.test/\n");
        }
        QVERIFY(c->openPath(path));
        CCollectionDB *db = c->collection();
        const int id = db->findField(QStringLiteral("id"));
        QVERIFY(id >= 0);
        // Item 1 gets the id "PP 1813", whose words also go into the search.
        db->items.at(1)->values[id].setText(QStringLiteral("PP 1813"));
        QAction *entry = c->ui()->actEBay;
        QVERIFY(c->ui()->itemMenu->actions().contains(entry));
        // The menu holds the entry, but it is off while no row is current.
        QVERIFY(!entry->isEnabled());

        UrlCatcher catcher;
        // https addresses go to the catcher instead of a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        // Sorted by title, row 1 is "Pride  & Prejudice".
        clickRow(c, 1); // Pride  & Prejudice
        QVERIFY(entry->isEnabled());
        entry->trigger();
        // The handler and hosts.cfg are removed before any check, so a failure leaves neither
        // behind.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QFile::remove(hosts);

        QCOMPARE(catcher.urls.size(), 1);
        const QUrl url = catcher.urls.first();
        QCOMPARE(url.toString(QUrl::RemoveQuery), QStringLiteral("https://auction.test/sch/i.html"));
        // The query starts with "book", followed by the title's and then the id's words joined by
        // "+", with the double space giving one "+" and the ampersand written as %26. It ends with
        // the fixed category and a tracking value whose digit groups may vary.
        static const QRegularExpression shape(QStringLiteral(
            "^_nkw=book\\+Pride\\+%26\\+Prejudice\\+PP\\+1813&_sacat=See-All-Categories&_trksid=p\\d{1,4}\\.c0\\.m\\d{1,3}\\.l\\d{1,4}$"));
        QVERIFY2(shape.match(url.query(QUrl::FullyEncoded)).hasMatch(), url.toEncoded().constData());
    }

    // The Item menu starts with Undo and Redo naming the step, in the
    // language of the program; its Undo puts a deleted book back.
    void itemMenuUndoNamesTheStep_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("undo");
        QTest::addColumn<QString>("redo");
        // An empty language stands for the program's default English.
        QTest::newRow("English") << QString() << "Undo Delete item"
                                 << "Redo Delete item";
        QTest::newRow("German") << "Deutsch" << QStringLiteral("R\u00fcckg\u00e4ngig Eintrag l\u00f6schen")
                                << QStringLiteral("Wiederholen Eintrag l\u00f6schen");
    }
    void itemMenuUndoNamesTheStep()
    {
        QFETCH(QString, language);
        QFETCH(QString, undo);
        QFETCH(QString, redo);
        const QString path = docsPath(QStringLiteral("ItemUndo.bth"));
        QVERIFY(writeBooks(path, {QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
        {
            // The language is stored before the window is built.
            CAppSettings s;
            s.load();
            s.language = language;
            s.save();
        }
        // The window picks the language up when it is built, so the setting is cleared straight
        // away and later windows are English again.
        TH th(nullptr, false);
        {
            // Later tests run in English again.
            CAppSettings s;
            s.load();
            s.language.clear();
            s.save();
        }
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        const QList<QAction *> entries = c->ui()->itemMenu->actions();
        // The Item menu starts with Undo, then Redo, then a separator. Undo is off right after
        // opening.
        QCOMPARE(entries.value(0), c->ui()->actUndo);
        QCOMPARE(entries.value(1), c->ui()->actRedo);
        QVERIFY(entries.value(2)->isSeparator());
        QVERIFY(!entries.value(0)->isEnabled());

        clickRow(c, 1); // Bravo
        PageAnswers pages;
        pages.answerNext(true);
        c->OnDelItem();
        QCOMPARE(gridTitles(c), QStringList{QStringLiteral("Alpha")});
        // After the delete, Undo is enabled, and its text joins the word for undo with the step's
        // name, both in the chosen language.
        QCOMPARE(entries.value(0)->text(), undo);
        QVERIFY(entries.value(0)->isEnabled());

        entries.value(0)->trigger();
        QCOMPARE(gridTitles(c), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Bravo")}));
        QCOMPARE(c->collection()->items.size(), 2);
        // Undo brings the collection back to how it was opened: not modified. Redo is enabled and
        // carries the step's name.
        QVERIFY(!c->collection()->modified);
        QCOMPARE(entries.value(1)->text(), redo);
        QVERIFY(entries.value(1)->isEnabled());
    }

    // A changed book's thumbnail shows its new title and icon, as filling
    // the thumbnails anew would; undo brings the old ones back. A change that
    // makes it fail the filter takes its thumbnail away.
    void thumbnailFollowsAnEdit()
    {
        const QString path = docsPath(QStringLiteral("Thumbs.bth"));
        QVERIFY(writeBooks(path, {QStringLiteral("Emma"), QStringLiteral("Dune"), QStringLiteral("Ulysses")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        CCollectionDB *db = c->collection();
        // Field 1 is an Icon field, so after[1] can hold an icon.
        QCOMPARE(db->fields.at(1).type, FieldType(FT::Icon));
        c->views()->OnThumb();
        QListWidget *thumbs = c->views()->thumbs;
        QCOMPARE(thumbs->count(), 3);
        // The colour of Dune's thumbnail before the edit; undo must bring it back.
        const QColor noIcon = iconColour(thumbs->item(1));

        const qint32 id = db->items.at(1)->id;
        const QList<FieldValue> before = db->items.at(1)->values;
        QList<FieldValue> after = before;
        after[0].setText(QStringLiteral("Dune Messiah"));
        QImage icon(32, 32, QImage::Format_RGB32);
        icon.fill(QColor(200, 20, 20));
        // The new icon is a solid red 32 by 32 image.
        after[1].setIcon(IconValue{7, 1234, icon});
        // The edit goes through a command, so that undo can take it back.
        c->document()->push(new CEditItemCommand(c->document(), id, before, after, QStringLiteral("Edit item")));
        QCOMPARE(thumbs->item(1)->text(), QStringLiteral("Dune Messiah"));
        const QColor red = iconColour(thumbs->item(1));
        // Red well above 180 and green below 60 show that the thumbnail now uses the new icon.
        QVERIFY2(red.red() > 180 && red.green() < 60, qPrintable(red.name()));
        const QStringList edited = viewsShown(c);
        // Filling the thumbnails anew changes nothing the views show, icon colour included.
        c->views()->fillThumbnails();
        QCOMPARE(viewsShown(c), edited);
        QCOMPARE(iconColour(thumbs->item(1)), red);

        c->document()->undoStack()->undo();
        QCOMPARE(thumbs->item(1)->text(), QStringLiteral("Dune"));
        QCOMPARE(iconColour(thumbs->item(1)), noIcon);

        // With a filter on titles with "u": renaming Emma to Emmu shows it,
        // renaming Dune to Done hides it, each where a fill puts it.
        FilterCond cond;
        cond.op = 3; // Contains
        cond.field = 0;
        cond.value = QStringLiteral("u");
        db->filters = {FilterDef{QStringLiteral("All"), {}}, FilterDef{QStringLiteral("With u"), {cond}}};
        db->activeFilter = 3; // the second stored filter
        // The refresh applies the filter: Dune and Ulysses contain "u", so two thumbnails remain.
        c->refreshViews();
        QCOMPARE(thumbs->count(), 2);
        // Renames one book's title through an edit command, as a user's edit would.
        auto rename = [c, db](int index, const QString &title) {
            QList<FieldValue> values = db->items.at(index)->values;
            const QList<FieldValue> old = values;
            values[0].setText(title);
            c->document()->push(
                new CEditItemCommand(c->document(), db->items.at(index)->id, old, values, QStringLiteral("Edit item")));
        };
        rename(0, QStringLiteral("Emmu"));
        rename(1, QStringLiteral("Done"));
        QStringList shown;
        for (int i = 0; i < thumbs->count(); ++i)
            shown << thumbs->item(i)->text();
        // Emmu now passes the filter and Done does not; the thumbnails keep the order a fill gives
        // them.
        QCOMPARE(shown, (QStringList{QStringLiteral("Emmu"), QStringLiteral("Ulysses")}));
        const QStringList filtered = viewsShown(c);
        c->views()->fillThumbnails();
        QCOMPARE(viewsShown(c), filtered);
    }

    void layoutMenu_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<bool>("categoriesShown");
        // Each row gives the layout action's index, the inner splitter's expected orientation, and
        // whether the categories pane has room.
        QTest::newRow("Vertical") << 0 << int(Qt::Horizontal) << true;
        QTest::newRow("Horizontal") << 1 << int(Qt::Vertical) << true;
        QTest::newRow("Combined layout") << 2 << int(Qt::Horizontal) << false;
        QTest::newRow("Horizontal Split") << 3 << int(Qt::Vertical) << false;
    }
    void layoutMenu()
    {
        QFETCH(int, mode);
        QFETCH(int, orientation);
        QFETCH(bool, categoriesShown);
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        // Triggering the action stores the mode in the settings and rearranges the splitters at
        // once.
        c->ui()->layoutGroup->actions().at(mode)->trigger();
        QCOMPARE(c->settings()->layoutMode, mode);
        QCOMPARE(int(c->innerSplitter->orientation()), orientation);
        // The categories are shown exactly when the outer splitter's first pane has a width above
        // 0.
        QCOMPARE(c->outerSplitter->sizes().value(0) > 0, categoriesShown);
    }
};

// QTEST_MAIN builds the application and runs every test slot. The moc output is included because
// TestWindow and UrlCatcher declare Q_OBJECT in this source.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
