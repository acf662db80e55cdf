// Long work in the collection window: an open that takes its time shows its
// progress and can be cancelled without changing anything, a file handed
// over meanwhile waits for the read, and the day's backup is made once the
// open is done.
#include "app/appsettings.h"
#include "app/th.h"
#include "data/backup.h"
#include "data/collectiondb.h"
#include "data/document.h"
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

    // A file handed over by a later start of the program while a read is
    // under way waits for the read, then is opened.
    void handOverWaitsForTheRead()
    {
        const QString folder = docsPath(QStringLiteral("handover"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString big = folder + QStringLiteral("/Big.bth");
        const QString small = folder + QStringLiteral("/Small.bth");
        {
            CAppSettings s;
            s.load();
            QVERIFY(writeLargeCollection(&s, big, QStringLiteral("b19b20"), 20000, false));
        }
        QVERIFY(writeBooks(small, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->isStarted());
        bool opened = false;
        bool handedDuringRead = false;
        QTimer::singleShot(0, c, [&] {
            handedDuringRead = !opened;
            c->openRequested(small);
        });
        QVERIFY(c->openPath(big));
        opened = true;
        QVERIFY(handedDuringRead);
        QCOMPARE(c->collection()->location.filePath(), big);
        QCOMPARE(c->collection()->items.size(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(c->collection()->location.filePath(), small, 20000);
        QCOMPARE(gridTitles(c), QStringList{QStringLiteral("Emma")});
    }

    // The day's backup is made once the open is done, beside the window,
    // from the file as it was opened, with its pictures.
    void backupMadeAfterTheOpen()
    {
        const QString folder = docsPath(QStringLiteral("daily"));
        QDir(folder).removeRecursively();
        CStorage::copyFolder(QStringLiteral(TH_SOURCE_DIR "/thdata/samples"), folder);
        const QString file = folder + QStringLiteral("/Classics.bth");
        const QString pictures = folder + QStringLiteral("/Classics/");
        const QString backups = docsPath(QStringLiteral("daily-backups"));
        const QByteArray opened = fileBytes(file);

        TH th(nullptr, false);
        CCollector *c = th.collector();
        c->settings()->backupCount = 2;
        c->settings()->backupFolder = backups;
        QVERIFY(c->openPath(file));
        QVERIFY(gridTitles(c).size() > 1);
        QTRY_VERIFY_WITH_TIMEOUT(!c->document()->backupRunning(), 60000);
        const QString copy = backups + QStringLiteral("/Classics.bth0/");
        QCOMPARE(fileBytes(copy + QStringLiteral("Classics.bth")), opened);
        const QStringList names = QDir(pictures).entryList({QStringLiteral("img*.jpg")}, QDir::Files);
        QVERIFY(!names.isEmpty());
        for (const QString &name : names)
            QCOMPARE(fileBytes(copy + QStringLiteral("Classics/") + name), fileBytes(pictures + name));
        QCOMPARE(newestStatus(c), QStringLiteral("Backing up database...done"));
    }
};

QTEST_MAIN(TestLongWork)
#include "tst_longwork.moc"
