// Long work in the collection window: an open that takes its time shows its
// progress and can be cancelled without changing anything, and the day's
// backup is made on a worker thread once the open is done, from the file as
// it was, with every picture it names.
#include "app/appsettings.h"
#include "app/th.h"
#include "data/backup.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "data/fieldtypes.h"
#include "data/storage.h"
#include "testenv.h"
#include "window/collector.h"
#include "window/openfiledlg.h"
#include "window/statuswidget.h"
#include "windowfixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QListWidget>
#include <QtTest>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString newestStatus(CCollector *c)
{
    const auto &m = c->statusWidget()->messages().messages();
    return m.isEmpty() ? QString() : m.first().text;
}

// Every file below a folder with its size, to see that nothing changed.
QStringList filesIn(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f = it.nextFileInfo();
        out << QDir(folder).relativeFilePath(f.filePath()) + QLatin1Char(' ') + QString::number(f.size());
    }
    out.sort();
    return out;
}

// Holds a worker that reads a named pipe at its open until release(); a
// reader that never comes (the copy made inside the open, which waits for
// the pipe itself) is let go by the watchdog after a while, so that such a
// program fails the test instead of hanging it.
class PipeGate
{
public:
    explicit PipeGate(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        m_watchdog = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_done.wait_for(lock, std::chrono::seconds(150), [this] { return m_released; })) {
                m_watchdogReleased = true;
                lock.unlock();
                const int fd = ::open(m_path.constData(), O_WRONLY);
                if (fd >= 0)
                    ::close(fd);
            }
        });
    }
    ~PipeGate()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_done.notify_all();
        m_watchdog.join();
        ::unlink(m_path.constData());
    }
    bool made() const { return m_made; }
    bool releasedByWatchdog() const { return m_watchdogReleased; }
    // True once a reader waiting at the pipe was given its end.
    bool release()
    {
        const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
        if (fd < 0)
            return false; // no reader yet
        const bool written = ::write(fd, "gate", 4) == 4;
        ::close(fd);
        return written;
    }

private:
    QByteArray m_path;
    bool m_made = false;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_released = false;
    std::atomic_bool m_watchdogReleased{false};
    std::thread m_watchdog;
};

} // namespace

class TestLongWork : public QObject
{
    Q_OBJECT
private:
    TestHome *home = nullptr;
    QTemporaryDir work;

    QString docsPath(const QString &name) const { return work.path() + QLatin1Char('/') + name; }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        CAppSettings s;
        s.startupAnimation = 2;
        s.backupCount = 0;
        s.updateCheck = 0;
        s.save();
    }
    void cleanupTestCase() { delete home; }

    // An open that takes its time shows "Loading database..." with its
    // progress; Cancel brings back the list of known collections and leaves
    // the window as it was (no collection, or the one that was open) and the
    // files as they were.
    void cancelledOpenChangesNothing_data()
    {
        QTest::addColumn<bool>("oneOpen");
        QTest::newRow("nothing open") << false;
        QTest::newRow("a collection open") << true;
    }
    void cancelledOpenChangesNothing()
    {
        QFETCH(bool, oneOpen);
        const QString folder = docsPath(QStringLiteral("cancel"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString big = folder + QStringLiteral("/Big.bth");
        const QString small = folder + QStringLiteral("/Small.bth");
        {
            CAppSettings s;
            s.load();
            QVERIFY(writeLargeCollection(&s, big, QStringLiteral("b19b19"), 20000, false));
        }
        QVERIFY(writeBooks(small, {QStringLiteral("Emma"), QStringLiteral("Dune")}));

        TH th(nullptr, false);
        CCollector *c = th.collector();
        c->loadingProgressAfterMs = 0; // the progress shows at once
        c->settings()->knownCollections = {big, small};
        if (oneOpen)
            QVERIFY(c->openPath(small));
        const QStringList known = c->settings()->knownCollections;
        const QByteArray bigBefore = fileBytes(big);
        const QStringList filesBefore = filesIn(work.path());

        CancelProgress canceller(QStringLiteral("loadingProgress"), 1);
        int lists = 0;
        QStringList listedAgain;
        std::function<void(COpenFileDlg *)> onList = [&](COpenFileDlg *d) {
            ++lists;
            if (lists == 1) {
                whenShown<COpenFileDlg>(onList, 400);
                d->list->setCurrentRow(known.indexOf(big));
                QTest::mouseClick(d->openButton, Qt::LeftButton);
                return;
            }
            for (const OpenFileEntry &e : std::as_const(d->entries))
                listedAgain << e.path;
            QTest::keyClick(d, Qt::Key_Escape);
        };
        whenShown<COpenFileDlg>(onList);
        c->OnOpenDoc();

        QVERIFY(canceller.pressed);
        QCOMPARE(canceller.label, QStringLiteral("Loading database..."));
        QVERIFY2(canceller.value > 0 && canceller.value < 1000, qPrintable(QString::number(canceller.value)));
        QCOMPARE(lists, 2);
        QCOMPARE(listedAgain, known);
        QCOMPARE(newestStatus(c), QStringLiteral("Loading database...cancelled"));
        if (oneOpen) {
            QCOMPARE(c->collection()->location.filePath(), small);
            QCOMPARE(gridTitles(c), (QStringList{QStringLiteral("Dune"), QStringLiteral("Emma")}));
        } else {
            QVERIFY(!c->document()->hasCollection());
            QVERIFY(gridTitles(c).isEmpty());
        }
        QVERIFY(!c->collection()->modified);
        QCOMPARE(c->settings()->knownCollections, known);
        QCOMPARE(fileBytes(big), bigBefore);
        QCOMPARE(filesIn(work.path()), filesBefore);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The day's backup is made after the open, on a worker thread: while it
    // copies, the window has painted the collection and takes input, and a
    // save meanwhile removes no picture the copied file names. The copy then
    // holds the file as it was opened and all of its pictures.
    void backupRunsBesideTheWindow()
    {
        const QString folder = docsPath(QStringLiteral("daily"));
        QDir(folder).removeRecursively();
        CStorage::copyFolder(QStringLiteral(TH_SOURCE_DIR "/thdata/samples"), folder);
        const QString file = folder + QStringLiteral("/Classics.bth");
        const QString pictures = folder + QStringLiteral("/Classics/");
        const QString backups = docsPath(QStringLiteral("daily-backups"));
        // The copy of the pictures waits at this pipe (its name comes before theirs).
        PipeGate gate(pictures + QStringLiteral("a-gate"));
        QVERIFY(gate.made());
        const QByteArray opened = fileBytes(file);

        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        c->settings()->backupCount = 2;
        c->settings()->backupFolder = backups;
        QVERIFY(c->openPath(file));

        // The open is done while the copy waits; the collection file is
        // copied first (the worker may get its turn late on a busy machine).
        QVERIFY(c->document()->backupRunning());
        QVERIFY(!QFileInfo::exists(backups + QStringLiteral("/Classics.bth0")));
        auto stagedFile = [&] {
            const QStringList staged = QDir(backups).entryList({QStringLiteral(".Classics.bth-*")}, QDir::Dirs | QDir::Hidden);
            return staged.size() == 1 ? backups + QLatin1Char('/') + staged.first() + QStringLiteral("/Classics.bth") : QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!stagedFile().isEmpty() && QFileInfo::exists(stagedFile()), 60000);
        QVERIFY(!gate.releasedByWatchdog());
        // The window shows the collection and takes keys.
        const QStringList titles = gridTitles(c);
        QVERIFY(titles.size() > 1);
        clickRow(c, 0);
        const int first = c->views()->currentItemIndex();
        QTest::keyClick(c->views()->grid, Qt::Key_Down);
        QVERIFY(c->views()->currentItemIndex() != first);

        // A change made outside the undo stack (as the structure editor
        // makes) leaves a picture unused; the save keeps it while the copy runs.
        CCollectionDB *db = c->collection();
        quint32 dropped = 0;
        for (const ItemPtr &item : std::as_const(db->items)) {
            for (int f = 0; f < db->fields.size() && !dropped; ++f) {
                if (!fieldTypeInfo(db->fields.at(f).type).holdsPictures || f >= item->values.size())
                    continue;
                CCollectionDB one(nullptr);
                one.fields = db->fields;
                one.items = {item};
                const QSet<quint32> before = CStorage::picturesOf(one);
                const FieldValue kept = item->values.at(f);
                item->values[f] = FieldValue();
                const QSet<quint32> after = CStorage::picturesOf(*db);
                for (quint32 n : before)
                    if (n != 0 && !after.contains(n) && QFileInfo::exists(c->storage()->imageFileName(n)))
                        dropped = n;
                if (!dropped)
                    item->values[f] = kept;
            }
            if (dropped)
                break;
        }
        QVERIFY(dropped != 0);
        const QString droppedName = c->storage()->imageFileName(dropped, true);
        c->document()->markModified();
        c->OnSaveDoc();
        QVERIFY(!c->collection()->modified);
        QVERIFY(fileBytes(file) != opened);
        QVERIFY(QFile::exists(pictures + droppedName));

        QTRY_VERIFY_WITH_TIMEOUT(gate.release(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!c->document()->backupRunning(), 60000);
        QVERIFY(!gate.releasedByWatchdog());
        const QString copy = backups + QStringLiteral("/Classics.bth0/");
        QCOMPARE(fileBytes(copy + QStringLiteral("Classics.bth")), opened);
        for (const QString &name : QDir(pictures).entryList({QStringLiteral("img*.jpg")}, QDir::Files))
            QCOMPARE(fileBytes(copy + QStringLiteral("Classics/") + name), fileBytes(pictures + name));
        QVERIFY(QFile::exists(copy + QStringLiteral("Classics/") + droppedName));
        QCOMPARE(newestStatus(c), QStringLiteral("Backing up database...done"));

        // The next save, with no copy running, removes the unused picture.
        c->document()->markModified();
        c->OnSaveDoc();
        QVERIFY(!QFile::exists(pictures + droppedName));
    }
};

QTEST_MAIN(TestLongWork)
#include "tst_longwork.moc"
