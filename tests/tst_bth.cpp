// The bth tool, run as a program on real files.
#include "testenv.h"

#include "app/appsettings.h"
#include "data/storage.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Files left beside a collection by saves that did not finish.
QStringList leftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.000.*")}, QDir::Files | QDir::Hidden);
}

// Every file below folder with its content, to tell that nothing changed.
QMap<QString, QByteArray> treeOf(const QString &folder)
{
    QMap<QString, QByteArray> m;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        m.insert(p.mid(folder.size()), bytesOf(p));
    }
    return m;
}

// Leaves a Unix socket at path: a file no copy can read.
bool plantSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (fd < 0 || size_t(name.size()) >= sizeof(a.sun_path))
        return false;
    memcpy(a.sun_path, name.constData(), size_t(name.size()));
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0;
    ::close(fd);
    return ok;
}

} // namespace

class TestBth : public QObject
{
    Q_OBJECT
    TestHome home;
    QTemporaryDir dir;

    struct Run {
        int code;
        QByteArray out;
        QByteArray err;
    };
    Run bth(const QStringList &args, const std::function<void()> &childSetup = {})
    {
        QProcess p;
        if (childSetup)
            p.setChildProcessModifier(childSetup);
        p.start(QStringLiteral(TH_BIN_DIR "/bth"), args);
        if (!p.waitForFinished(60000))
            return {-1, {}, {}};
        if (p.exitStatus() != QProcess::NormalExit)
            return {-2, p.readAllStandardOutput(), p.readAllStandardError()}; // killed by a signal
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }
    // A fresh folder holding a copy of the sample under name, already resaved
    // once, so that its bytes are what a resave writes.
    QString resavedCopy(const QString &folder, const QString &name)
    {
        const QString d = dir.path() + QLatin1Char('/') + folder;
        QDir(d).removeRecursively();
        QDir().mkpath(d);
        const QString file = d + QLatin1Char('/') + name;
        if (!QFile::copy(sample(), file) || bth({QStringLiteral("resave"), file}).code != 0)
            return QString();
        QFile::remove(file + QStringLiteral(".000"));
        return file;
    }
    QString sample() const { return dir.path() + QStringLiteral("/Classics.bth"); }
    QString docs() const { return CStorage::documentsFolder(); }
    // A fresh folder for one test.
    QString fresh(const QString &name) const
    {
        const QString f = dir.path() + QLatin1Char('/') + name;
        QDir(f).removeRecursively();
        QDir().mkpath(f);
        return f;
    }
    bool sound(const QString &file) { return bth({QStringLiteral("verify"), file}).code == 0; }
    // An empty collection whose picture folder is gone, as earlier versions
    // left a dotted name that shared the first-dot folder of another.
    void makeEarlyEmpty(const QString &file)
    {
        QCOMPARE(bth({QStringLiteral("new"), file, QStringLiteral("--name"), QStringLiteral("Early")}).code, 0);
        QDir(ownFolder(file)).removeRecursively();
    }
    // The folder a new file of that name keeps its pictures in.
    static QString ownFolder(const QString &file)
    {
        const QFileInfo fi(file);
        return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    }
    // The sample, with its pictures moved to the folder named with the part of
    // its name before the first dot, as earlier versions kept them.
    void makeEarlySample(const QString &file)
    {
        QCOMPARE(bth({QStringLiteral("create-sample"), file}).code, 0);
        const QFileInfo fi(file);
        const QString early = fi.absolutePath() + QLatin1Char('/') + fi.baseName();
        if (!QFileInfo::exists(early))
            QVERIFY(QDir().rename(ownFolder(file), early));
        QVERIFY(!QDir(early).isEmpty());
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        CAppSettings settings(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        settings.backupCount = 3;
        settings.save();
        QCOMPARE(bth({QStringLiteral("create-sample"), sample()}).code, 0);
    }

    void infoAndVerify()
    {
        const Run info = bth({QStringLiteral("info"), sample()});
        QCOMPARE(info.code, 0);
        QVERIFY(info.out.contains("name: Classics\n"));
        QVERIFY(info.out.contains("version: 516\n"));
        QVERIFY(info.out.contains("fields: 34\n"));
        QVERIFY(info.out.contains("protected: no\n"));
        QCOMPARE(bth({QStringLiteral("verify"), sample()}).code, 0);
    }

    void dumpIsJson()
    {
        const Run r = bth({QStringLiteral("dump"), sample()});
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o.value(QStringLiteral("header")).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Classics"));
        QCOMPARE(o.value(QStringLiteral("fields")).toArray().size(), 34);
        const QJsonArray first = o.value(QStringLiteral("items")).toArray().at(0).toArray();
        QCOMPARE(first.at(0).toString(), QStringLiteral("Pride and Prejudice"));
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<int>("cut");
        QTest::newRow("header only") << 40;
        QTest::newRow("half") << -2;
        QTest::newRow("last byte missing") << -1;
    }
    void damagedFilesAreRefused()
    {
        QFETCH(int, cut);
        QFile src(sample());
        QVERIFY(src.open(QIODevice::ReadOnly));
        const QByteArray all = src.readAll();
        const int n = cut == -2 ? int(all.size() / 2) : cut == -1 ? int(all.size() - 1) : cut;
        const QString bad = dir.path() + QStringLiteral("/bad.bth");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(all.left(n));
        f.close();
        for (const char *cmd : {"info", "verify", "dump", "resave"}) {
            const Run r = bth({QString::fromLatin1(cmd), bad});
            QCOMPARE(r.code, 1);
            QVERIFY(r.err.contains("bth: "));
        }
        // resave touched nothing
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), all.left(n));
        QVERIFY(!QFileInfo::exists(bad + QStringLiteral(".000")));
        QVERIFY(!QFileInfo::exists(bad + QStringLiteral(".tmp")));
    }

    void trailingBytesAreUnsound()
    {
        QFile src(sample());
        QVERIFY(src.open(QIODevice::ReadOnly));
        const QString extra = dir.path() + QStringLiteral("/extra.bth");
        QFile f(extra);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(src.readAll() + QByteArray("tail"));
        f.close();
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/extra")));
        const QStringList pics = QDir(dir.path() + QStringLiteral("/Classics")).entryList(QDir::Files);
        for (const QString &p : pics)
            QFile::copy(dir.path() + QStringLiteral("/Classics/") + p, dir.path() + QStringLiteral("/extra/") + p);
        const Run r = bth({QStringLiteral("verify"), extra});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("4 bytes follow"));
    }

    void resaveKeepsThePreviousFile()
    {
        const QString copy = dir.path() + QStringLiteral("/Again.bth");
        QVERIFY(QFile::copy(sample(), copy));
        QCOMPARE(bth({QStringLiteral("resave"), copy}).code, 0);
        QVERIFY(QFileInfo::exists(copy + QStringLiteral(".000")));
        QFile a(copy), b(sample());
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(a.readAll(), b.readAll());
    }

    // Several resaves of one file at once: every one waits for the others or
    // says it could not save; the file and its .000 always hold the whole
    // collection and no temporary file is left.
    void concurrentResavesKeepTheFileWhole()
    {
        const QString file = resavedCopy(QStringLiteral("busy"), QStringLiteral("Busy.bth"));
        QVERIFY(!file.isEmpty());
        const QByteArray expected = bytesOf(file);
        for (int round = 0; round < 12; ++round) {
            QList<QProcess *> runs;
            for (int i = 0; i < 4; ++i) {
                auto *p = new QProcess(this);
                p->start(QStringLiteral(TH_BIN_DIR "/bth"), {QStringLiteral("resave"), file});
                runs.append(p);
            }
            int saved = 0;
            for (QProcess *p : std::as_const(runs)) {
                QVERIFY(p->waitForFinished(60000));
                QCOMPARE(p->exitStatus(), QProcess::NormalExit);
                const QByteArray out = p->readAllStandardOutput(), err = p->readAllStandardError();
                if (p->exitCode() == 0) {
                    QVERIFY2(out.startsWith("saved "), out.constData());
                    ++saved;
                } else {
                    QCOMPARE(p->exitCode(), 1);
                    QVERIFY2(err.contains("Another program is saving"), err.constData());
                }
                delete p;
            }
            QVERIFY(saved > 0);
            QVERIFY2(bytesOf(file) == expected, qPrintable(QStringLiteral("round %1: the file was damaged").arg(round)));
            QVERIFY2(bytesOf(file + QStringLiteral(".000")) == expected, qPrintable(QStringLiteral("round %1: .000").arg(round)));
            QCOMPARE(leftovers(QFileInfo(file).absolutePath()), QStringList());
        }
    }

    // A resave waits for another saver holding the lock, and then saves what
    // that saver left, not what was there before.
    void resaveWaitsForTheLockAndReadsAfterIt()
    {
        const QString file = resavedCopy(QStringLiteral("locked"), QStringLiteral("Locked.bth"));
        QVERIFY(!file.isEmpty());
        const QByteArray before = bytesOf(file);

        const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        QCOMPARE(::flock(fd, LOCK_EX), 0);
        // Without waiting, the resave gives up at once and changes nothing.
        const Run refused = bth({QStringLiteral("resave"), QStringLiteral("--wait=0"), file});
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains("Another program is saving"), refused.err.constData());
        QCOMPARE(bytesOf(file), before);
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".000")));

        // Another saver puts a different collection in place while it holds the lock.
        const QString other = dir.path() + QStringLiteral("/locked/Other.bth");
        QCOMPARE(bth({QStringLiteral("new"), other, QStringLiteral("--name"), QStringLiteral("Other")}).code, 0);
        const QByteArray newer = bytesOf(other);
        QVERIFY(!newer.isEmpty() && newer != before);
        QProcess waiting;
        waiting.start(QStringLiteral(TH_BIN_DIR "/bth"), {QStringLiteral("resave"), file});
        QVERIFY(waiting.waitForStarted());
        QCOMPARE(::rename(QFile::encodeName(other).constData(), QFile::encodeName(file).constData()), 0);
        ::close(fd);
        QVERIFY(waiting.waitForFinished(60000));
        QCOMPARE(waiting.exitCode(), 0);
        // The resave read the file it found once the lock was free.
        QCOMPARE(bytesOf(file + QStringLiteral(".000")), newer);
        QVERIFY(bth({QStringLiteral("info"), file}).out.contains("name: Other\n"));
    }

    // A save keeps the mode, owner and group of the file it replaces, saves
    // through a link into the file it points to, and refuses a read-only file.
    void resaveKeepsModeAndLinks_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("viaLink");
        QTest::newRow("private 0600") << 0600 << false;
        QTest::newRow("group 0640") << 0640 << false;
        QTest::newRow("private through a link") << 0600 << true;
    }
    void resaveKeepsModeAndLinks()
    {
        QFETCH(int, mode);
        QFETCH(bool, viaLink);
        const QString file = resavedCopy(QStringLiteral("modes"), QStringLiteral("Private.bth"));
        QVERIFY(!file.isEmpty());
        const QByteArray name = QFile::encodeName(file);
        QCOMPARE(::chmod(name.constData(), mode_t(mode)), 0);
        struct stat before{};
        QCOMPARE(::stat(name.constData(), &before), 0);
        gid_t group = before.st_gid;
        if (::getuid() == 0) { // the group is kept where the saver may set it
            group = 4242;
            QCOMPARE(::chown(name.constData(), uid_t(-1), group), 0);
        }
        QString saved = file;
        if (viaLink) {
            saved = dir.path() + QStringLiteral("/modes-link.bth");
            QFile::remove(saved);
            QVERIFY(QFile::link(file, saved));
        }
        const Run r = bth({QStringLiteral("resave"), saved});
        QCOMPARE(r.code, 0);
        struct stat after{};
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_mode & 07777, mode_t(mode));
        QCOMPARE(after.st_gid, group);
        QCOMPARE(after.st_uid, before.st_uid);
        QVERIFY(after.st_ino != before.st_ino); // a new file, put in place
        QVERIFY(QFileInfo::exists(file + QStringLiteral(".000")));
        if (viaLink) {
            QVERIFY(QFileInfo(saved).isSymLink());
            QCOMPARE(QFileInfo(saved).symLinkTarget(), file);
            QVERIFY(!QFileInfo::exists(saved + QStringLiteral(".000")));
            QVERIFY2(r.out.contains(QFile::encodeName(file + QStringLiteral(".000"))), r.out.constData());
        }
        QCOMPARE(leftovers(dir.path() + QStringLiteral("/modes")), QStringList());
    }

    void readOnlyFileIsRefused()
    {
        const QString file = resavedCopy(QStringLiteral("readonly"), QStringLiteral("Kept.bth"));
        QVERIFY(!file.isEmpty());
        const QByteArray before = bytesOf(file);
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        const Run r = bth({QStringLiteral("resave"), file});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("read-only"), r.err.constData());
        struct stat now{};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &now), 0);
        QCOMPARE(now.st_ino, st.st_ino);
        QCOMPARE(now.st_mode, st.st_mode);
        QCOMPARE(bytesOf(file), before);
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".000")));
    }

    // A write that fails (here: beyond the file-size limit, as on a full
    // disk) is reported with the system's reason and leaves the file as it was.
    void failedWriteNamesTheReason_data()
    {
        QTest::addColumn<int>("percent"); // the limit, as a share of the file's size
        QTest::newRow("a quarter") << 25;
        QTest::newRow("half") << 50;
        QTest::newRow("three quarters") << 75;
        QTest::newRow("nearly all") << 95;
    }
    void failedWriteNamesTheReason()
    {
        QFETCH(int, percent);
        const QString file = resavedCopy(QStringLiteral("full"), QStringLiteral("Full.bth"));
        QVERIFY(!file.isEmpty());
        QCOMPARE(bth({QStringLiteral("resave"), file}).code, 0); // now with a .000 as well
        const QByteArray before = bytesOf(file), before000 = bytesOf(file + QStringLiteral(".000"));
        const rlim_t limit = rlim_t(before.size() * percent / 100);
        const Run r = bth({QStringLiteral("resave"), file}, [limit] {
            struct rlimit lim{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &lim);
        });
        QCOMPARE(r.code, 1); // not killed by the size limit
        QVERIFY2(r.err.contains("File too large"), r.err.constData());
        QVERIFY(!r.out.contains("saved"));
        QCOMPARE(bytesOf(file), before);
        QCOMPARE(bytesOf(file + QStringLiteral(".000")), before000);
        QCOMPARE(leftovers(dir.path() + QStringLiteral("/full")), QStringList());
    }

    // A .000 that cannot be replaced (a folder has its name): the save goes
    // on and says truthfully that the previous file was not kept.
    void previousFileNotKeptIsSaid()
    {
        const QString file = resavedCopy(QStringLiteral("nokeep"), QStringLiteral("NoKeep.bth"));
        QVERIFY(!file.isEmpty());
        QVERIFY(QDir().mkpath(file + QStringLiteral(".000/inside")));
        const Run r = bth({QStringLiteral("resave"), file});
        QCOMPARE(r.code, 0);
        QVERIFY2(!r.out.contains("kept as"), r.out.constData());
        QVERIFY2(r.err.contains("could not be kept") && r.err.contains("Is a directory"), r.err.constData());
        QVERIFY(QFileInfo(file + QStringLiteral(".000/inside")).isDir());
        QCOMPARE(bth({QStringLiteral("info"), file}).code, 0);
        QCOMPARE(leftovers(dir.path() + QStringLiteral("/nokeep")), QStringList());
    }

    // Names that share the part before the first dot have pictures of their own.
    void dottedNamesKeepTheirOwnPictures()
    {
        const QString c = fresh(QStringLiteral("dotted"));
        for (const char *n : {"Vol.1", "Vol.2", "Dr. Seuss", "Dr. Who"})
            QCOMPARE(bth({QStringLiteral("create-sample"), c + QLatin1Char('/') + QLatin1String(n) + QStringLiteral(".bth")}).code, 0);
        QCOMPARE(bth({QStringLiteral("resave"), c + QStringLiteral("/Vol.1.bth")}).code, 0);
        QCOMPARE(bth({QStringLiteral("resave"), c + QStringLiteral("/Dr. Who.bth")}).code, 0);
        for (const char *n : {"Vol.1", "Vol.2", "Dr. Seuss", "Dr. Who"}) {
            QVERIFY2(sound(c + QLatin1Char('/') + QLatin1String(n) + QStringLiteral(".bth")), n);
            QVERIFY(!QDir(c + QLatin1Char('/') + QLatin1String(n)).isEmpty());
        }
        QVERIFY(!QFileInfo::exists(c + QStringLiteral("/Vol")));
    }

    // Files of earlier versions whose pictures share the first-dot folder keep
    // opening with them, and saving one deletes nothing the other uses.
    void earlierSharedFolderIsKept()
    {
        const QString c = fresh(QStringLiteral("early"));
        makeEarlyEmpty(c + QStringLiteral("/Old.2.bth"));
        makeEarlySample(c + QStringLiteral("/Old.1.bth"));
        const auto before = treeOf(c + QStringLiteral("/Old"));
        QVERIFY(sound(c + QStringLiteral("/Old.1.bth")));
        QCOMPARE(bth({QStringLiteral("resave"), c + QStringLiteral("/Old.2.bth")}).code, 0);
        QCOMPARE(bth({QStringLiteral("resave"), c + QStringLiteral("/Old.1.bth")}).code, 0);
        QCOMPARE(treeOf(c + QStringLiteral("/Old")), before);
        QVERIFY(sound(c + QStringLiteral("/Old.1.bth")));
        QVERIFY(!QFileInfo::exists(c + QStringLiteral("/Old.1")));
    }

    // A new "Old.bth" would take the folder an earlier version's "Old.1.bth"
    // keeps its pictures in: refused.
    void newFileDoesNotTakeAnEarlierSharedFolder()
    {
        const QString c = fresh(QStringLiteral("taken"));
        makeEarlySample(c + QStringLiteral("/Old.1.bth"));
        const auto before = treeOf(c + QStringLiteral("/Old"));
        const Run r = bth({QStringLiteral("create-sample"), c + QStringLiteral("/Old.bth")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("Old.1.bth"));
        QVERIFY(!QFileInfo::exists(c + QStringLiteral("/Old.bth")));
        QCOMPARE(treeOf(c + QStringLiteral("/Old")), before);
    }

    // A "Shelf.bth" beside owns "Shelf": an older "Shelf.2024.bth" whose own
    // folder is missing does not take it, and never prunes it.
    void firstDotFolderOfAnotherFileIsNotTaken()
    {
        const QString c = fresh(QStringLiteral("claimed"));
        makeEarlyEmpty(c + QStringLiteral("/Shelf.2024.bth"));
        QCOMPARE(bth({QStringLiteral("create-sample"), c + QStringLiteral("/Shelf.bth")}).code, 0);
        const auto before = treeOf(c + QStringLiteral("/Shelf"));
        QCOMPARE(bth({QStringLiteral("resave"), c + QStringLiteral("/Shelf.2024.bth")}).code, 0);
        QCOMPARE(treeOf(c + QStringLiteral("/Shelf")), before);
        QVERIFY(sound(c + QStringLiteral("/Shelf.bth")));
        QVERIFY(QFileInfo(c + QStringLiteral("/Shelf.2024")).isDir());
    }

    // Only files named as the store names its pictures are pruned.
    void pruneKeepsFilesItDidNotName()
    {
        const QString c = fresh(QStringLiteral("own"));
        QCOMPARE(bth({QStringLiteral("create-sample"), c + QStringLiteral("/Mine.bth")}).code, 0);
        for (const char *n : {"img_cover.jpg", "imgcafe.jpg", "img000000FF.jpg", "img00000aaa.jpg.jpg"}) {
            QFile f(c + QStringLiteral("/Mine/") + QLatin1String(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QFile unused(c + QStringLiteral("/Mine/img000000ee.jpg"));
        QVERIFY(unused.open(QIODevice::WriteOnly));
        unused.close();
        QCOMPARE(bth({QStringLiteral("resave"), c + QStringLiteral("/Mine.bth")}).code, 0);
        for (const char *n : {"img_cover.jpg", "imgcafe.jpg", "img000000FF.jpg", "img00000aaa.jpg.jpg"})
            QVERIFY2(QFileInfo::exists(c + QStringLiteral("/Mine/") + QLatin1String(n)), n);
        QVERIFY(!unused.exists()); // a picture of the store's own that nothing uses
        QVERIFY(sound(c + QStringLiteral("/Mine.bth")));
    }

    void backupOfADottedName_data()
    {
        QTest::addColumn<bool>("early"); // pictures in the first-dot folder
        QTest::newRow("new file") << false;
        QTest::newRow("earlier version's file") << true;
    }
    void backupOfADottedName()
    {
        QFETCH(bool, early);
        const QString c = fresh(QStringLiteral("bk"));
        const QString file = c + (early ? QStringLiteral("/Vol.3.bth") : QStringLiteral("/Vol.2.bth"));
        if (early)
            makeEarlySample(file);
        else
            QCOMPARE(bth({QStringLiteral("create-sample"), file}).code, 0);
        const QString base = QFileInfo(file).completeBaseName();
        const Run r = bth({QStringLiteral("backup"), file});
        QCOMPARE(r.code, 0);
        const QString copy = docs() + QStringLiteral("Backup/") + base + QStringLiteral(".bth0/");
        QCOMPARE(bytesOf(copy + base + QStringLiteral(".bth")), bytesOf(file));
        QVERIFY(sound(copy + base + QStringLiteral(".bth")));
    }

    // A copy that cannot be made complete is reported and not left behind.
    void failedBackupLeavesNoCopy()
    {
        const QString c = fresh(QStringLiteral("bkfail"));
        QCOMPARE(bth({QStringLiteral("create-sample"), c + QStringLiteral("/Broken.bth")}).code, 0);
        QVERIFY(plantSocket(c + QStringLiteral("/Broken/sock")));
        const Run r = bth({QStringLiteral("backup"), c + QStringLiteral("/Broken.bth")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("bth: "));
        const QStringList left = QDir(docs() + QStringLiteral("Backup")).entryList({QStringLiteral("*Broken*")},
                                                                             QDir::AllEntries | QDir::Hidden);
        QCOMPARE(left, QStringList());
    }

    // Restoring "shelf.2024.bth" neither touches "shelf.bth" nor fails.
    void restoreOfADottedName()
    {
        const QString x = fresh(QStringLiteral("x"));
        QDir().mkpath(docs());
        QCOMPARE(bth({QStringLiteral("create-sample"), docs() + QStringLiteral("shelf.bth")}).code, 0);
        const QByteArray shelf = bytesOf(docs() + QStringLiteral("shelf.bth"));
        const auto shelfPictures = treeOf(docs() + QStringLiteral("shelf"));
        QCOMPARE(bth({QStringLiteral("create-sample"), x + QStringLiteral("/shelf.2024.bth")}).code, 0);
        const Run r = bth({QStringLiteral("restore"), x + QStringLiteral("/shelf.2024.bth")});
        QCOMPARE(r.code, 0);
        QCOMPARE(bytesOf(docs() + QStringLiteral("shelf.bth")), shelf);
        QCOMPARE(treeOf(docs() + QStringLiteral("shelf")), shelfPictures);
        QCOMPARE(bytesOf(docs() + QStringLiteral("shelf.2024.bth")), bytesOf(x + QStringLiteral("/shelf.2024.bth")));
        QVERIFY(sound(docs() + QStringLiteral("shelf.2024.bth")));
        QVERIFY(sound(docs() + QStringLiteral("shelf.bth")));
    }

    // A restore onto itself is refused and deletes nothing.
    void restoreOntoItselfIsRefused()
    {
        QDir().mkpath(docs());
        const QString mine = docs() + QStringLiteral("Mine.bth");
        QFile::remove(mine);
        QDir(docs() + QStringLiteral("Mine")).removeRecursively();
        QCOMPARE(bth({QStringLiteral("create-sample"), mine}).code, 0);
        const QByteArray before = bytesOf(mine);
        const auto pictures = treeOf(docs() + QStringLiteral("Mine"));
        const Run r = bth({QStringLiteral("restore"), mine});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("nothing was restored"));
        QCOMPARE(bytesOf(mine), before);
        QCOMPARE(treeOf(docs() + QStringLiteral("Mine")), pictures);
        QVERIFY(sound(mine));
    }

    // A restore whose copy cannot be completed leaves the collection it would
    // have replaced as it was.
    void failedRestoreKeepsTheTarget()
    {
        const QString x = fresh(QStringLiteral("y"));
        QDir().mkpath(docs());
        const QString keep = docs() + QStringLiteral("Keep.bth");
        QCOMPARE(bth({QStringLiteral("create-sample"), keep}).code, 0);
        const QByteArray before = bytesOf(keep);
        const auto pictures = treeOf(docs() + QStringLiteral("Keep"));
        QCOMPARE(bth({QStringLiteral("new"), x + QStringLiteral("/Keep.bth"), QStringLiteral("--name"), QStringLiteral("Other")}).code, 0);
        QVERIFY(plantSocket(x + QStringLiteral("/Keep/sock")));
        QCOMPARE(bth({QStringLiteral("restore"), x + QStringLiteral("/Keep.bth")}).code, 1);
        QCOMPARE(bytesOf(keep), before);
        QCOMPARE(treeOf(docs() + QStringLiteral("Keep")), pictures);
        QCOMPARE(QDir(docs()).entryList({QStringLiteral(".Keep*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    void usageErrors()
    {
        QCOMPARE(bth({}).code, 2);
        QCOMPARE(bth({QStringLiteral("frobnicate"), sample()}).code, 2);
        QCOMPARE(bth({QStringLiteral("info")}).code, 2);
        QCOMPARE(bth({QStringLiteral("dump"), sample(), QStringLiteral("--password")}).code, 2);
        QCOMPARE(bth({QStringLiteral("resave"), sample(), QStringLiteral("--wait=soon")}).code, 2);
        const Run help = bth({QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        for (const char *c : {"info", "dump", "verify", "resave", "backup", "restore", "--password", "--wait"})
            QVERIFY(help.out.contains(c));
    }
};

QTEST_MAIN(TestBth)
#include "tst_bth.moc"
