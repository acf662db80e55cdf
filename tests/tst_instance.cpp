// Opening a file given on the command line, and one window for all: a second
// start hands its file to the running program over the user's local socket.
#include "app/appsettings.h"
#include "app/instanceserver.h"
#include "app/startup.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "setup/defaultstructure.h"
#include "testenv.h"
#include "window/collector.h"
#include "ui/infodlg.h"
#include "window/openfiledlg.h"
#include "windowfixtures.h"

#include <QLabel>
#include <QLocalSocket>
#include <QLineEdit>
#include <QLocalServer>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QtTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// TH_BIN_DIR comes from the build; initTestCase checks that the binary exists before any process
// is started.
const QString kProgram = QStringLiteral(TH_BIN_DIR "/tomeharbourage");

// Settings for a quiet start: no animation, no backups, no known collections.
void quietSettings()
{
    // Loads the stored settings, changes only these fields and saves them back, so every other
    // stored value survives.
    CAppSettings s;
    s.load();
    s.startupAnimation = 2;
    s.backupCount = 0;
    s.updateCheck = 0;
    // An empty list lets the tests detect an open by the file appearing in knownCollections.
    s.knownCollections.clear();
    s.save();
}

QStringList knownCollections()
{
    // A fresh object reloads storage on each call, so it sees what a started program has written
    // since.
    CAppSettings s;
    s.load();
    return s.knownCollections;
}

void stop(QProcess &p)
{
    if (p.state() == QProcess::NotRunning)
        return;
    // Asks the program to end first and kills it only if 5 s pass without an exit. The second wait
    // collects the killed process.
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace

class TestInstance : public QObject
{
    Q_OBJECT
private:
    TestHome *home = nullptr;
    QTemporaryDir work;
    // Fixture paths. good, other and secret are saved by the program itself, damaged is a
    // truncated copy, foreign is plain text, and missing is never created.
    QString good, other, secret, damaged, foreign, missing;

    QProcessEnvironment env() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the started program run without a display.
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return e;
    }

    // Starts the program and waits until it listens for later starts.
    bool startFirst(QProcess &first, const QStringList &args = {})
    {
        first.setProcessEnvironment(env());
        first.start(kProgram, args);
        if (!first.waitForStarted())
            return false;
        QLocalSocket probe;
        // Up to 200 tries, each a 100 ms connect attempt plus a 100 ms wait, so roughly 20 to 40 s
        // before giving up.
        for (int i = 0; i < 200; ++i) {
            probe.connectToServer(CInstanceServer::socketPath());
            if (probe.waitForConnected(100))
                return true;
            QTest::qWait(100);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        // Set before quietSettings and every other settings access in this file.
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        QVERIFY(QFile::exists(kProgram));
        quietSettings();

        TH th(nullptr, false);
        CCollector *c = th.collector();
        // Empties the collection, adds count books for name, points it at name.bth and saves it.
        // Returns an empty string when the save fails.
        auto save = [&](const QString &name, int count, const QString &password) {
            c->collection()->clear();
            makeBooks(c->collection(), count, name);
            c->collection()->location = CollectionLocation::ofFile(
                work.path() + QLatin1Char('/') + name + QStringLiteral(".bth"), CPictureFolder::New);
            if (!password.isEmpty())
                c->collection()->setPassword(password);
            return c->SaveCollection() ? work.path() + QLatin1Char('/') + name + QStringLiteral(".bth") : QString();
        };
        good = save(QStringLiteral("Shelf"), 3, QString());
        other = save(QStringLiteral("Attic"), 2, QString());
        secret = save(QStringLiteral("Secret"), 2, QStringLiteral("Odysseus"));
        QVERIFY(!good.isEmpty() && !other.isEmpty() && !secret.isEmpty());
        damaged = work.path() + QStringLiteral("/Damaged.bth");
        QFile::copy(good, damaged);
        // Truncating the copy to 200 bytes gives a file that starts like a saved collection but is
        // cut short.
        QFile::resize(damaged, 200);
        foreign = work.path() + QStringLiteral("/Foreign.bth");
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("This is a shopping list, not a collection.\n");
        f.close();
        missing = work.path() + QStringLiteral("/Missing.bth");
    }
    // Resets the settings before every test, so knownCollections starts empty each time.
    void init() { quietSettings(); }
    void cleanupTestCase() { delete home; }

    // The file given at start is opened instead of the open dialog; a file that
    // cannot be opened is reported and the open dialog follows.
    void openOnStart_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QStringList>("pageTitles");
        // pageTitles lists the pages expected, in order. An empty entry skips the title check for
        // that page, as for the password request.
        QTest::newRow("good") << "good" << QString() << true << QStringList();
        QTest::newRow("protected, right password") << "secret"
                                                   << "Odysseus" << true << QStringList{QString()};
        // With the wrong password, the password page is followed by an Error page and nothing
        // opens.
        QTest::newRow("protected, wrong password")
            << "secret"
            << "Penelope" << false << QStringList{QString(), QStringLiteral("Error")};
        QTest::newRow("damaged") << "damaged" << QString() << false << QStringList{QStringLiteral("Error")};
        QTest::newRow("foreign") << "foreign" << QString() << false << QStringList{QStringLiteral("Error")};
        QTest::newRow("missing") << "missing" << QString() << false << QStringList{QStringLiteral("Error")};
    }
    void openOnStart()
    {
        QFETCH(QString, which);
        QFETCH(QString, password);
        QFETCH(bool, opens);
        QFETCH(QStringList, pageTitles);
        const QString file = which == QLatin1String("good")      ? good
                             : which == QLatin1String("secret")  ? secret
                             : which == QLatin1String("damaged") ? damaged
                             : which == QLatin1String("foreign") ? foreign
                                                                 : missing;
        PageAnswers pages;
        if (!pageTitles.isEmpty())
            pages.answerNext(true, int(pageTitles.size()), password);
        bool openDialogShown = false;
        QObject dialogGuard;
        // Closes the open dialog as soon as it appears and records that it was shown.
        whenShown<COpenFileDlg>(
            [&](COpenFileDlg *d) {
                openDialogShown = true;
                d->OnExit();
            },
            400, &dialogGuard);

        TH th; // the whole start-up, without the animation
        CCollector *c = th.collector();
        // The file is requested before show(), so it is already pending when the start-up runs.
        c->openRequested(file);
        th.show();
        QTRY_VERIFY_WITH_TIMEOUT(c->isStarted(), 10000);
        // The extra 300 ms gives pages that follow the start-up time to appear before they are
        // counted.
        QTest::qWait(300);
        if (!opens)
            QTRY_VERIFY_WITH_TIMEOUT(openDialogShown, 10000);
        QCOMPARE(pages.titles.size(), pageTitles.size());
        for (int i = 0; i < pageTitles.size(); ++i)
            if (!pageTitles.at(i).isEmpty())
                QCOMPARE(pages.titles.at(i), pageTitles.at(i));
        QCOMPARE(openDialogShown, !opens);
        // A failed open leaves the collection empty.
        QCOMPARE(c->collection()->isEmpty(), !opens);
        QCOMPARE(knownCollections().contains(file), opens);
        if (opens) {
            QCOMPARE(c->collection()->location.filePath(), file);
            QVERIFY(!c->collection()->modified);
        } else if (which != QLatin1String("secret")) {
            QVERIFY2(pages.messages.value(0).contains(QStringLiteral("Can't open file!")),
                     qPrintable(pages.messages.value(0)));
            // The error text must name the file that failed.
            QVERIFY(pages.messages.value(0).contains(file));
        }
    }

    // A file handed over while a changed collection is open: asked about first.
    void handOverAsksAboutUnsavedChanges_data()
    {
        QTest::addColumn<int>("answer"); // 0 yes, 1 no, 2 cancel
        QTest::newRow("yes") << 0;
        QTest::newRow("no") << 1;
        QTest::newRow("cancel") << 2;
    }
    void handOverAsksAboutUnsavedChanges()
    {
        QFETCH(int, answer);
        // Only Yes writes the first file; No and Cancel must leave its bytes untouched, which
        // after != before checks.
        const bool save = answer == 0;
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QVERIFY(c->openGivenFile(good));
        c->collection()->name = QStringLiteral("Shelf renamed");
        c->collection()->modified = true;
        // Snapshot of the file's bytes before the hand-over. It is compared afterwards and written
        // back when Yes rewrote the file.
        const QByteArray before = [&] {
            QFile f(good);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();

        PageAnswers pages;
        if (answer == 2)
            pages.cancelNext();
        else
            pages.answerNext(save);
        c->openRequested(other);
        // Opening another file while the collection is modified must ask exactly one Warning
        // question.
        QCOMPARE(pages.titles, QStringList{QStringLiteral("Warning")});
        QCOMPARE(pages.messages, QStringList{QStringLiteral("Would you like to save changes?")});
        // Cancel keeps the changed collection open.
        QCOMPARE(c->collection()->location.fileName(),
                 answer == 2 ? QStringLiteral("Shelf.bth") : QStringLiteral("Attic.bth"));
        // Shelf was saved with 3 books and Attic with 2, so the item count shows which collection
        // is open.
        QCOMPARE(c->collection()->items.size(), answer == 2 ? 3 : 2);
        QCOMPARE(c->collection()->modified, answer == 2);
        const QByteArray after = [&] {
            QFile f(good);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QCOMPARE(after != before, save);
        // Put the first file back as it was for the other tests.
        if (save) {
            QFile f(good);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
    }

    // The open dialog on the screen gives way to a handed-over file.
    void handOverClosesTheOpenDialog()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        bool shown = false;
        whenShown<COpenFileDlg>([&](COpenFileDlg *) {
            shown = true;
            // Requested from inside the shown dialog, while the dialog opened by OnOpenDoc is
            // still on screen.
            c->openRequested(other);
        });
        c->OnOpenDoc();
        QVERIFY(shown);
        QTRY_COMPARE_WITH_TIMEOUT(c->collection()->location.fileName(), QStringLiteral("Attic.bth"), 5000);
        // No modal widget remains, so the dialog was closed rather than left behind the opened
        // file.
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(knownCollections().contains(other));
    }

    // Two real processes: the second start hands its file to the first and ends.
    void secondStartHandsItsFileOver()
    {
        QProcess first;
        QVERIFY(startFirst(first));
        // The first start was given no file, so good must not be known yet.
        QVERIFY(!knownCollections().contains(good));

        QProcess second;
        second.setProcessEnvironment(env());
        // The second copy gets the file as its argument and must exit with 0 after handing it
        // over.
        second.start(kProgram, {good});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);

        // The first one opened it (it is added to the known collections on opening).
        QTRY_VERIFY_WITH_TIMEOUT(knownCollections().contains(good), 15000);
        QCOMPARE(first.state(), QProcess::Running);

        // A start without a file only brings the window to the front.
        QProcess third;
        third.setProcessEnvironment(env());
        third.start(kProgram);
        QVERIFY(third.waitForFinished(15000));
        QCOMPARE(third.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    // A lock and a socket left behind by a copy that died do not keep the
    // next start from becoming the running copy.
    void staleLockAndSocketAreRecovered()
    {
        // A process id that is gone.
        QProcess gone;
        // $$ prints the shell's own process id, and that process is gone once the shell exits.
        gone.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("echo $$")});
        QVERIFY(gone.waitForFinished(5000));
        const QByteArray deadPid = gone.readAllStandardOutput().trimmed();
        QVERIFY(!deadPid.isEmpty());
        {
            QDir().mkpath(QFileInfo(Startup::lockFilePath()).absolutePath());
            QFile lock(Startup::lockFilePath());
            QVERIFY(lock.open(QIODevice::WriteOnly));
            // Writes the process id, program name and host name, one per line: the layout
            // QLockFile reads when it judges whether a lock is stale.
            lock.write(deadPid + "\ntomeharbourage\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        }
        // A socket file nobody listens on.
        const QByteArray socketPath = QFile::encodeName(CInstanceServer::socketPath());
        QDir().mkpath(QFileInfo(CInstanceServer::socketPath()).absolutePath());
        // Removed first, so bind can create the socket file fresh.
        QFile::remove(CInstanceServer::socketPath());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The path must fit in sun_path with room for the terminating zero, which addr{} has
        // already set.
        QVERIFY(size_t(socketPath.size()) < sizeof(addr.sun_path));
        std::memcpy(addr.sun_path, socketPath.constData(), size_t(socketPath.size()));
        // Binding without listen and then closing leaves a socket file that no one listens on.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(CInstanceServer::socketPath()));

        QProcess first;
        QVERIFY(startFirst(first));
        QProcess second;
        second.setProcessEnvironment(env());
        second.start(kProgram, {other});
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(knownCollections().contains(other), 15000);
        stop(first);
    }

    // A running copy that does not answer: the second start says so and ends
    // with 1 instead of becoming a second writer.
    void silentRunningCopy_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("socket accepts, no answer") << true;
        QTest::newRow("no socket") << false;
    }
    void silentRunningCopy()
    {
        QFETCH(bool, listening);
        // Held by this test process, which is alive, so the lock is not stale.
        QLockFile lock(Startup::lockFilePath()); // held by this living process
        QVERIFY(Startup::takeSingleInstanceLock(lock));
        QLocalServer mute;
        // Removes any socket file left by earlier tests before optionally listening on the path.
        QLocalServer::removeServer(CInstanceServer::socketPath());
        if (listening)
            QVERIFY(mute.listen(CInstanceServer::socketPath()));

        QProcess second;
        second.setProcessEnvironment(env());
        QElapsedTimer t;
        t.start();
        second.start(kProgram, {good});
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        // At least 2.9 s must pass: the second start waited out its 3-second limit instead of
        // failing at once.
        QVERIFY(t.elapsed() >= 2900);
        QVERIFY2(second.readAllStandardError().contains("did not answer within 3 seconds"), "no message on stderr");
        // Nobody opened the file.
        QVERIFY(!knownCollections().contains(good));
    }

    // --help and --version need no display.
    void helpAndVersionWithoutDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("output");
        QTest::newRow("--help") << "--help" << 0 << "Usage: tomeharbourage [options] [FILE.bth]";
        // The -h output is checked only for listing --version.
        QTest::newRow("-h") << "-h" << 0 << "--version";
        QTest::newRow("--version") << "--version" << 0 << "tomeharbourage " TH_VERSION "\n";
        QTest::newRow("unknown option") << "--frobnicate" << 1 << "Unknown option 'frobnicate'";
    }
    void helpAndVersionWithoutDisplay()
    {
        QFETCH(QString, option);
        QFETCH(int, code);
        QFETCH(QString, output);
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        // With every display variable removed, these options must still work, so they must not
        // need a display.
        for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            e.remove(QString::fromLatin1(name));
        QProcess p;
        p.setProcessEnvironment(e);
        p.start(kProgram, {option});
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), code);
        // Success text is read from stdout, the error text from stderr.
        const QString text = QString::fromLocal8Bit(code == 0 ? p.readAllStandardOutput() : p.readAllStandardError());
        QVERIFY2(text.contains(output), qPrintable(text));
        // Passes if no lock file exists or it can be taken at once, so these options left no lock
        // held.
        QVERIFY(!QFile::exists(Startup::lockFilePath()) || QLockFile(Startup::lockFilePath()).tryLock(0));
    }
};

QTEST_MAIN(TestInstance)
#include "tst_instance.moc"
