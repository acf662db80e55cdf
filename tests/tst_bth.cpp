// The bth tool, run as a program on real files.
#include "app/appsettings.h"
#include "collectionbytes.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"
#include "testenv.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QImage>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>
#include <sys/inotify.h>
#include <poll.h>
#include <csignal>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Reads the whole file, or gives an empty array when it cannot be opened, so a missing file and an
// empty file compare equal here.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Files left beside a collection by saves that did not finish.
QStringList leftovers(const QString &folder)
{
    // Only the top level of folder is searched, with hidden names included.
    // "Shelf.bth.000.12345678.tmp" matches both patterns, while the kept previous file
    // "Shelf.bth.000" matches neither, since "*.000.*" needs a dot after "000".
    return QDir(folder).entryList({QStringLiteral("*.tmp"), QStringLiteral("*.000.*")}, QDir::Files | QDir::Hidden);
}

// Every file below folder with its content, to tell that nothing changed.
QMap<QString, QByteArray> treeOf(const QString &folder)
{
    // Keys are paths relative to folder, with their leading slash, for example "/img01.jpg". Two
    // maps are equal only when the same files hold the same bytes, so a pruned, added or rewritten
    // picture shows up. Empty folders are not recorded.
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
    // A bound Unix socket leaves an entry of socket type on disk that stays after the descriptor
    // is closed, so a later backup or restore meets a file it cannot copy.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // sun_path must also hold the terminating zero, hence ">=": a{} is zero-filled, so the byte
    // after the copied name is already zero.
    if (fd < 0 || size_t(name.size()) >= sizeof(a.sun_path))
        return false;
    memcpy(a.sun_path, name.constData(), size_t(name.size()));
    // bind is what creates the socket file at path; closing the descriptor afterwards leaves that
    // file in place.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// Each test slot runs the built bth program as a child process on files in a temporary folder and
// checks its exit code, its output and what it left on disk.
class TestBth : public QObject
{
    Q_OBJECT
    TestHome home;
    // Holds the shared sample, every per-test folder and the files the tests write; it is deleted
    // when the test object goes away.
    QTemporaryDir dir;

    // code is the exit code of a normal exit, -1 when the tool did not finish within a minute, and
    // -2 when a signal ended it, so any expected code of 0 to 3 fails in those cases.
    struct Run {
        int code;
        QByteArray out;
        QByteArray err;
    };
    // The tool's environment when not empty; else the test's own.
    QProcessEnvironment toolEnv;
    // childSetup runs in the child after the fork and before bth starts, which is where resource
    // limits and redirected descriptors must be set. input is written to standard input, which is
    // then closed.
    Run bth(const QStringList &args, const std::function<void()> &childSetup = {},
            const QByteArray &input = QByteArray())
    {
        QProcess p;
        if (childSetup)
            p.setChildProcessModifier(childSetup);
        if (!toolEnv.isEmpty())
            p.setProcessEnvironment(toolEnv);
        p.start(QStringLiteral(TH_BIN_DIR "/bth"), args);
        p.write(input);
        // Closing standard input lets a tool that reads a password from "-" see end of file
        // instead of waiting until the one-minute timeout.
        p.closeWriteChannel();
        // On timeout the child is killed and reaped before returning, so no stray bth keeps
        // running into the next test.
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return {-1, {}, {}};
        }
        if (p.exitStatus() != QProcess::NormalExit)
            return {-2, p.readAllStandardOutput(), p.readAllStandardError()}; // killed by a signal
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }
    // One gibibyte (2^30 bytes) of address space: enough for the sample, far below what the
    // memory-bomb files would need.
    static constexpr qint64 kMemoryLimit = qint64(1) << 30;
    // Limits the address space of the tool to bytes: a file that makes it
    // take more fails.
    static std::function<void()> memoryLimit(qint64 bytes)
    {
        // Runs in the child. The soft and hard limits are both set, so the tool cannot raise them
        // again, and an allocation beyond the limit fails inside the tool instead of reaching the
        // system.
        return [bytes] {
            const rlimit r{rlim_t(bytes), rlim_t(bytes)};
            ::setrlimit(RLIMIT_AS, &r);
        };
    }

    // A collection whose header is followed by the given fields and groups.
    static QByteArray collection(const QByteArray &fields, qint32 fieldCount, const QByteArray &groups,
                                 qint32 groupCount, qint32 items)
    {
        // Builds the collection bytes with the Bytes helper in the order the reader takes them.
        // The same items count is written both in the header and before the item records, so the
        // two agree.
        Bytes b;
        b.magic(516).str(QStringLiteral("Bomb")).str(QStringLiteral("1")).i32(0).str(QString()).i32(100).i32(items);
        b.i32(0); // no picture
        b.i32(fieldCount).bytes(fields).i32(groupCount).bytes(groups);
        b.i32(items).i32(fieldCount); // items hold no bytes
        b.i32(0).i32(0); // persons, filters
        b.i32(22).str(QString()).i32(0).i32(0).str(QString()).i32(0).i32(0);
        return b.data();
    }
    // Every field is written with the same arguments. With 1000 fields and 1 000 000 items the
    // file stays tens of kilobytes, yet a reader holding one value slot per field per item would
    // need 10^9 slots.
    static QByteArray emptyFields(int fields, int items)
    {
        Bytes f;
        for (int i = 0; i < fields; ++i)
            f.field(516, 14, QString(), QString(), QString(), {}, 80);
        return collection(f.data(), fields, QByteArray(), 0, items);
    }
    static QByteArray bigIcons(int count, int side)
    {
        // A one-bit image filled with a single colour compresses to a small PNG. At side 5000 each
        // icon has 25 million pixels, so 40 of them describe a billion pixels once decoded.
        QImage img(side, side, QImage::Format_Mono);
        img.fill(0);
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        Bytes g;
        for (int i = 0; i < count; ++i) {
            // Each group gets its own name, "Tab 0", "Tab 1" and so on, followed by the same PNG
            // as its icon.
            g.str(QStringLiteral("Tab %1").arg(i)).str(QStringLiteral("QPixmapIconEngine")).i32(1);
            g.i32(1).bytes(png).str(QString()).i32(side).i32(side).i32(0).i32(1);
        }
        // No fields and no items: only the groups and their icons carry the load.
        return collection(QByteArray(), 0, g.data(), count, 0);
    }

    // A fresh folder holding a copy of the sample under name, already resaved
    // once, so that its bytes are what a resave writes.
    QString resavedCopy(const QString &folder, const QString &name)
    {
        // The folder is emptied first, so nothing from an earlier run or row is seen. Only the
        // collection file is copied, not its picture folder. Removing the .000 made by the resave
        // lets a test check whether a later save makes one. An empty result means the copy or the
        // resave failed, and callers check it.
        const QString d = dir.path() + QLatin1Char('/') + folder;
        QDir(d).removeRecursively();
        QDir().mkpath(d);
        const QString file = d + QLatin1Char('/') + name;
        if (!QFile::copy(sample(), file) || bth({QStringLiteral("resave"), file}).code != 0)
            return QString();
        QFile::remove(file + QStringLiteral(".000"));
        return file;
    }
    // Written once by initTestCase, read by most slots, and expected to stay unchanged by those
    // that check its bytes.
    QString sample() const { return dir.path() + QStringLiteral("/Classics.bth"); }
    // The path is returned even when the file could not be written, so a failure shows up later as
    // a wrong exit code or content.
    QString writeText(const QString &name, const QByteArray &bytes) const
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
        return path;
    }
    // Every file and folder below root, with its size and time of change.
    static QStringList tree(const QString &root)
    {
        // Each line is "path size time". Folders count as size 0, so only their time of change
        // marks a change inside them. Sorting makes the list independent of the order of the walk,
        // so two calls compare equal exactly when nothing was added, removed, resized or touched.
        QStringList l;
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo fi(it.next());
            l << fi.filePath() + QLatin1Char(' ') + QString::number(fi.isDir() ? 0 : fi.size()) + QLatin1Char(' ')
                     + QString::number(fi.lastModified().toMSecsSinceEpoch());
        }
        l.sort();
        return l;
    }
    // Backup and restore use this folder. The callers append names to it directly, such as
    // "Backup/", so it is expected to end in a slash.
    QString docs() const { return CStorage::documentsFolder(); }
    // A fresh folder for one test.
    QString fresh(const QString &name) const
    {
        // Removes whatever a previous row of the same test left, so each run starts from an empty
        // folder.
        const QString f = dir.path() + QLatin1Char('/') + name;
        QDir(f).removeRecursively();
        QDir().mkpath(f);
        return f;
    }
    // A file counts as sound when "verify" exits with 0.
    bool sound(const QString &file) { return bth({QStringLiteral("verify"), file}).code == 0; }
    // An empty collection whose picture folder is gone, as earlier versions
    // left a dotted name that shared the first-dot folder of another.
    void makeEarlyEmpty(const QString &file)
    {
        // "new" gives the file its own folder, named with everything before the last dot
        // ("Old.2.bth" gives "Old.2"). Removing that folder leaves a file whose pictures live
        // nowhere.
        QCOMPARE(bth({QStringLiteral("new"), file, QStringLiteral("--name"), QStringLiteral("Early")}).code, 0);
        QDir(ownFolder(file)).removeRecursively();
    }
    // The folder a new file of that name keeps its pictures in.
    static QString ownFolder(const QString &file)
    {
        // completeBaseName drops only the last suffix: "Vol.1.bth" gives "Vol.1", whereas baseName
        // would give "Vol".
        const QFileInfo fi(file);
        return fi.absolutePath() + QLatin1Char('/') + fi.completeBaseName();
    }
    // The sample, with its pictures moved to the folder named with the part of
    // its name before the first dot, as earlier versions kept them.
    void makeEarlySample(const QString &file)
    {
        // For "Old.1.bth", early is the folder "Old" and the own folder is "Old.1". When the name
        // has no inner dot, the two are one folder, which already exists, so the rename is skipped
        // and only the check that the pictures are there remains.
        QCOMPARE(bth({QStringLiteral("create-sample"), file}).code, 0);
        const QFileInfo fi(file);
        const QString early = fi.absolutePath() + QLatin1Char('/') + fi.baseName();
        if (!QFileInfo::exists(early))
            QVERIFY(QDir().rename(ownFolder(file), early));
        QVERIFY(!QDir(early).isEmpty());
    }

private slots:
    // The organisation and application names decide where CStorage and CAppSettings look in this
    // process, so the test finds the same documents and settings folders as the tool. The sample
    // made here is shared by the later slots.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        QCOMPARE(bth({QStringLiteral("create-sample"), sample()}).code, 0);
    }

    void infoAndVerify()
    {
        // "info" prints one "key: value" line per property. The sample is the collection
        // "Classics" with 34 fields and no password.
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
        // In the dump, items are arrays of values in field order, so the first value of the first
        // item is that book's title.
        const Run r = bth({QStringLiteral("dump"), sample()});
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        QCOMPARE(o.value(QStringLiteral("header")).toObject().value(QStringLiteral("name")).toString(),
                 QStringLiteral("Classics"));
        QCOMPARE(o.value(QStringLiteral("fields")).toArray().size(), 34);
        const QJsonArray first = o.value(QStringLiteral("items")).toArray().at(0).toArray();
        QCOMPARE(first.at(0).toString(), QStringLiteral("Pride and Prejudice"));
    }

    // Each author of the sample reads "Last, First" in every book, so grouping
    // by authors gives one group per person of the persons list.
    void sampleAuthorsLastFirst_data()
    {
        // The check runs both on the file the tool writes now and on the copy kept with the
        // sources, so the two must agree.
        QTest::addColumn<QString>("file");
        QTest::newRow("written by create-sample") << sample();
        QTest::newRow("shipped in thdata") << QStringLiteral(TH_SOURCE_DIR "/thdata/samples/Classics.bth");
    }
    void sampleAuthorsLastFirst()
    {
        QFETCH(QString, file);
        const Run r = bth({QStringLiteral("dump"), file});
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        // Finds the index of the field whose key is "authors". That index also selects the
        // authors' value in each item array.
        int authorsField = -1;
        const QJsonArray fields = o.value(QStringLiteral("fields")).toArray();
        for (int i = 0; i < fields.size(); ++i)
            if (fields.at(i).toObject().value(QStringLiteral("key")).toString() == QLatin1String("authors"))
                authorsField = i;
        QVERIFY(authorsField >= 0);
        QStringList known;
        for (const QJsonValue &p : o.value(QStringLiteral("persons")).toArray()) {
            const QJsonObject person = p.toObject();
            const QString first = person.value(QStringLiteral("firstName")).toString();
            const QString last = person.value(QStringLiteral("lastName")).toString();
            // A person with a first name becomes "Last, First", and one without becomes just
            // "Last", the forms expected in the books.
            known << (first.isEmpty() ? last : last + QStringLiteral(", ") + first);
        }
        QSet<QString> used;
        for (const QJsonValue &item : o.value(QStringLiteral("items")).toArray()) {
            const QJsonArray authors = item.toArray().at(authorsField).toArray();
            QVERIFY(!authors.isEmpty());
            for (const QJsonValue &a : authors) {
                QVERIFY2(known.contains(a.toString()), qPrintable(a.toString()));
                used.insert(a.toString());
            }
        }
        // Every person is used by some book, and no two persons give the same string. The last two
        // checks pin the order: "Dickens, Charles" must appear, "Charles Dickens" must not.
        QCOMPARE(used.size(), known.size());
        QCOMPARE(known.size(), QSet<QString>(known.begin(), known.end()).size());
        QVERIFY(used.contains(QStringLiteral("Dickens, Charles")));
        QVERIFY(!used.contains(QStringLiteral("Charles Dickens")));
    }

    // A new collection's genre choices are spelt right.
    void newCollectionGenres()
    {
        // A collection made by "new" in the shared folder. Its genre choices are read from the
        // dump's field with key "genre".
        const QString made = dir.path() + QStringLiteral("/Genres.bth");
        QCOMPARE(bth({QStringLiteral("new"), made, QStringLiteral("--name"), QStringLiteral("Genres")}).code, 0);
        const Run r = bth({QStringLiteral("dump"), made});
        QCOMPARE(r.code, 0);
        QStringList genres;
        for (const QJsonValue &f : QJsonDocument::fromJson(r.out).object().value(QStringLiteral("fields")).toArray())
            if (f.toObject().value(QStringLiteral("key")).toString() == QLatin1String("genre"))
                for (const QJsonValue &c : f.toObject().value(QStringLiteral("choices")).toArray())
                    genres << c.toString();
        QCOMPARE(genres.size(), 26);
        QCOMPARE(genres.at(4), QStringLiteral("Cooking"));
        QVERIFY(!genres.contains(QStringLiteral("Coocking")));
    }

    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<int>("cut");
        // A cut of 40 keeps only the first 40 bytes, -2 keeps half of the file and -1 drops only
        // its last byte.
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
        // For example, with a sample of 100 000 bytes, -2 writes 50 000 bytes and -1 writes 99
        // 999.
        const int n = cut == -2 ? int(all.size() / 2) : cut == -1 ? int(all.size() - 1) : cut;
        const QString bad = dir.path() + QStringLiteral("/bad.bth");
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(all.left(n));
        f.close();
        // Each command must exit with 1 and begin its message with "bth: ". resave is included so
        // that the file check below shows that a failed read wrote nothing.
        for (const char *cmd : {"info", "verify", "dump", "resave"}) {
            const Run r = bth({QString::fromLatin1(cmd), bad});
            QCOMPARE(r.code, 1);
            QVERIFY(r.err.contains("bth: "));
        }
        // resave touched nothing
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), all.left(n));
        // A failed resave must neither keep a previous copy nor leave a temporary file.
        QVERIFY(!QFileInfo::exists(bad + QStringLiteral(".000")));
        QVERIFY(!QFileInfo::exists(bad + QStringLiteral(".tmp")));
    }

    void trailingBytesAreUnsound()
    {
        // The sample's bytes plus the four bytes "tail", with the sample's pictures copied into
        // "extra", the new file's own folder. That leaves the trailing bytes as the only fault,
        // and verify must count them.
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
        // The sample was written by the tool, so resaving an unchanged copy must give the same
        // bytes, and the old file is kept beside it as ".000".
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
        // The first resave in resavedCopy already made the bytes what every later resave writes,
        // so after any number of whole saves the file and its .000 must equal expected exactly.
        const QString file = resavedCopy(QStringLiteral("busy"), QStringLiteral("Busy.bth"));
        QVERIFY(!file.isEmpty());
        const QByteArray expected = bytesOf(file);
        for (int round = 0; round < 12; ++round) {
            QList<QProcess *> runs;
            for (int i = 0; i < 4; ++i) {
                // Parented to the test object, so processes left by a failed check are deleted
                // with it.
                auto *p = new QProcess(this);
                p->start(QStringLiteral(TH_BIN_DIR "/bth"), {QStringLiteral("resave"), file});
                runs.append(p);
            }
            int saved = 0;
            // Every process must end normally: either it saved and printed "saved ...", or it
            // exited with 1 because another one held the lock.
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
            // At least one of the four must get through in every round, so waiting for the lock
            // cannot end in every run giving up.
            QVERIFY(saved > 0);
            QVERIFY2(bytesOf(file) == expected,
                     qPrintable(QStringLiteral("round %1: the file was damaged").arg(round)));
            QVERIFY2(bytesOf(file + QStringLiteral(".000")) == expected,
                     qPrintable(QStringLiteral("round %1: .000").arg(round)));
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

        // The exclusive flock stands in for another saver. O_CLOEXEC keeps the bth children from
        // inheriting the descriptor, or the lock would outlive the close below.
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
        // This resave starts while the lock is held and is expected to block on it.
        QProcess waiting;
        waiting.start(QStringLiteral(TH_BIN_DIR "/bth"), {QStringLiteral("resave"), file});
        QVERIFY(waiting.waitForStarted());
        // The path is moved onto a different collection while the old file is still locked.
        // Releasing the lock then lets the waiting resave go on. It must save what is now at the
        // path, so the .000 it keeps holds the bytes of "Other".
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
        // Each row gives a mode to set on the file, and whether the resave is given a symbolic
        // link to it instead of the file itself.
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
        struct stat before {
        };
        QCOMPARE(::stat(name.constData(), &before), 0);
        gid_t group = before.st_gid;
        // Changing to a group the user is not in needs root, so the group check otherwise uses the
        // file's own group.
        if (::getuid() == 0) { // the group is kept where the saver may set it
            group = 4242;
            QCOMPARE(::chown(name.constData(), uid_t(-1), group), 0);
        }
        QString saved = file;
        // The link sits outside the "modes" folder and points at the file, so saving through it
        // must write beside the target.
        if (viaLink) {
            saved = dir.path() + QStringLiteral("/modes-link.bth");
            QFile::remove(saved);
            QVERIFY(QFile::link(file, saved));
        }
        const Run r = bth({QStringLiteral("resave"), saved});
        QCOMPARE(r.code, 0);
        struct stat after {
        };
        QCOMPARE(::stat(name.constData(), &after), 0);
        QCOMPARE(after.st_mode & 07777, mode_t(mode));
        QCOMPARE(after.st_gid, group);
        QCOMPARE(after.st_uid, before.st_uid);
        // A different inode shows the save wrote a new file and moved it into place, so the mode,
        // owner and group above must have been copied over on purpose.
        QVERIFY(after.st_ino != before.st_ino); // a new file, put in place
        QVERIFY(QFileInfo::exists(file + QStringLiteral(".000")));
        if (viaLink) {
            // The link must still be a link to the same file, with no .000 beside it; the output
            // names the .000 beside the target.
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
        // Mode 0444: no one may write.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        struct stat st {
        };
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        const Run r = bth({QStringLiteral("resave"), file});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("read-only"), r.err.constData());
        struct stat now {
        };
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &now), 0);
        // The same inode and mode show nothing was replaced or changed, not even briefly.
        QCOMPARE(now.st_ino, st.st_ino);
        QCOMPARE(now.st_mode, st.st_mode);
        QCOMPARE(bytesOf(file), before);
        QVERIFY(!QFileInfo::exists(file + QStringLiteral(".000")));
    }

    // A write that fails (here: beyond the file-size limit, as on a full
    // disk) is reported with the system's reason and leaves the file as it was.
    void failedWriteNamesTheReason_data()
    {
        // For a file of 200 000 bytes, 25 gives a limit of 50 000 bytes, so the write fails a
        // quarter of the way through.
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
        // A second resave makes a .000, so the test can see that a failed save leaves the previous
        // file too.
        QCOMPARE(bth({QStringLiteral("resave"), file}).code, 0); // now with a .000 as well
        const QByteArray before = bytesOf(file), before000 = bytesOf(file + QStringLiteral(".000"));
        const rlim_t limit = rlim_t(before.size() * percent / 100);
        // A write past RLIMIT_FSIZE normally raises SIGXFSZ. The tool must survive it and report
        // EFBIG, whose text is "File too large".
        const Run r = bth({QStringLiteral("resave"), file}, [limit] {
            struct rlimit lim {
                limit, limit
            };
            ::setrlimit(RLIMIT_FSIZE, &lim);
        });
        QCOMPARE(r.code, 1); // not killed by the size limit
        QVERIFY2(r.err.contains("File too large"), r.err.constData());
        QVERIFY(!r.out.contains("saved"));
        // Both the file and its .000 must be exactly as before, and no temporary may be left.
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
        // A non-empty folder named like the previous file cannot be replaced by a file, so keeping
        // the old version fails with EISDIR.
        QVERIFY(QDir().mkpath(file + QStringLiteral(".000/inside")));
        const Run r = bth({QStringLiteral("resave"), file});
        QCOMPARE(r.code, 0);
        // The save still succeeds, must not claim "kept as", and must give the reason on the error
        // output. The folder is left as it was and the saved file still reads.
        QVERIFY2(!r.out.contains("kept as"), r.out.constData());
        QVERIFY2(r.err.contains("could not be kept") && r.err.contains("Is a directory"), r.err.constData());
        QVERIFY(QFileInfo(file + QStringLiteral(".000/inside")).isDir());
        QCOMPARE(bth({QStringLiteral("info"), file}).code, 0);
        QCOMPARE(leftovers(dir.path() + QStringLiteral("/nokeep")), QStringList());
    }

    // The tool has no settings: on a home where the program never ran it
    // reads and writes no settings file, and it makes no folder there but
    // the one the command writes in (reading commands none at all), so the
    // next start of the program still shows the agreement and copies the
    // sample collections.
    void commandsLeaveTheProgramsFilesAlone_data()
    {
        // The backup rows write into the Backup folder below the documents folder of the fresh
        // home, which is why they list it.
        QTest::addColumn<QStringList>("args"); // "FILE" stands for a sample collection
        QTest::addColumn<QString>("writesIn"); // below the home; empty: nothing there
        const QString file = QStringLiteral("FILE");
        const QString backups = QStringLiteral("Documents/Vorlix Tomeharbourage Docs/Backup");
        QTest::newRow("info") << QStringList{QStringLiteral("info"), file} << QString();
        QTest::newRow("dump") << QStringList{QStringLiteral("dump"), file} << QString();
        QTest::newRow("verify") << QStringList{QStringLiteral("verify"), file} << QString();
        QTest::newRow("resave") << QStringList{QStringLiteral("resave"), file} << QString();
        QTest::newRow("new") << QStringList{QStringLiteral("new"), QStringLiteral("NEW"), QStringLiteral("--name"),
                                            QStringLiteral("Fresh")}
                             << QString();
        QTest::newRow("backup") << QStringList{QStringLiteral("backup"), file} << backups;
        QTest::newRow("backup --copies") << QStringList{QStringLiteral("backup"), file, QStringLiteral("--copies=1")}
                                         << backups;
    }
    void commandsLeaveTheProgramsFilesAlone()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, writesIn);
        // The collection and its pictures are made before the home is swapped, so making them is
        // not counted as the command's work.
        const QString work = fresh(QStringLiteral("quiet"));
        const QString copy = work + QStringLiteral("/Quiet.bth");
        QCOMPARE(bth({QStringLiteral("create-sample"), copy}).code, 0); // with its pictures
        // The anchors replace only arguments that are exactly "FILE" or "NEW", never part of a
        // longer argument.
        args.replaceInStrings(QRegularExpression(QStringLiteral("^FILE$")), copy);
        args.replaceInStrings(QRegularExpression(QStringLiteral("^NEW$")), work + QStringLiteral("/Fresh"));

        // A home of its own, as on a machine where the program never ran.
        const QList<QByteArray> names{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
        QList<QByteArray> kept;
        for (const QByteArray &n : names)
            kept << qgetenv(n.constData());
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < names.size(); ++i)
                qputenv(names.at(i).constData(), kept.at(i));
        });
        TestHome newHome;
        // The whole tree, with sizes and times of change, so even a file touched without new
        // content counts.
        const QStringList before = tree(newHome.path());
        const QByteArray sampleBytes = bytesOf(copy);
        const Run r = bth(args);
        QVERIFY2(r.code == 0, r.err.constData());
        const QStringList after = tree(newHome.path());

        if (writesIn.isEmpty()) {
            QCOMPARE(after, before);
        } else {
            // Only the folder written in, its parents and what it holds are new.
            const QString root = newHome.path() + QLatin1Char('/');
            const QString target = root + writesIn;
            QSet<QString> paths;
            // Dropping the last two fields (size and time) keeps paths that contain spaces whole.
            for (const QString &line : before)
                paths.insert(line.section(QLatin1Char(' '), 0, -3));
            for (const QString &line : after) {
                const QString path = line.section(QLatin1Char(' '), 0, -3);
                if (paths.contains(path))
                    continue;
                // A new path may be the target, something inside it, or one of its parents, such
                // as "Documents", created on the way down.
                QVERIFY2(path == target || path.startsWith(target + QLatin1Char('/'))
                             || target.startsWith(path + QLatin1Char('/')),
                         qPrintable(path));
            }
            QVERIFY2(QFileInfo(target).isDir(), qPrintable(after.join(QLatin1Char('\n'))));
            // A backup is a folder named after the collection with the suffix "0", holding an
            // identical copy of the file.
            QCOMPARE(bytesOf(target + QStringLiteral("/Quiet.bth0/Quiet.bth")), sampleBytes);
        }
        // No settings file, no folder of the program's own data (not even a
        // thumbnail cache), and the program's next start is its first.
        QVERIFY(!QFileInfo::exists(newHome.appData() + QStringLiteral("/bthset.cfg")));
        QVERIFY2(!QFileInfo::exists(newHome.appData()), qPrintable(after.join(QLatin1Char('\n'))));
        // Loaded while the fresh home is still in place, so firstRun shows that nothing the tool
        // did makes the program's next start look like a later one.
        CAppSettings next;
        next.load();
        QVERIFY(next.firstRun);
    }

    void passwordOutsideLatin1IsRefused_data()
    {
        // The same password is given once on the command line and once as the first line of a
        // file.
        QTest::addColumn<bool>("fromFile");
        QTest::newRow("--new-password") << false;
        QTest::newRow("--new-password-file") << true;
    }
    void passwordOutsideLatin1IsRefused()
    {
        QFETCH(bool, fromFile);
        const QString copy = dir.path() + QStringLiteral("/Cyrillic.bth");
        QFile::remove(copy);
        QVERIFY(QFile::copy(sample(), copy));
        const QByteArray before = bytesOf(copy);
        // A password outside Latin-1, written to the file as UTF-8 with a line end.
        const QString cyrillic = QString::fromUtf8("\u043f\u0430\u0440\u043e\u043b\u044c");
        const QString pwFile = writeText(QStringLiteral("cyrillic.txt"), cyrillic.toUtf8() + "\n");
        const Run r = fromFile
                          ? bth({QStringLiteral("set-password"), copy, QStringLiteral("--new-password-file"), pwFile})
                          : bth({QStringLiteral("set-password"), copy, QStringLiteral("--new-password"), cyrillic});
        // Exit code 2 marks a refused argument; the file must be unchanged and no .000 made.
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("Latin-1"));
        QCOMPARE(bytesOf(copy), before);
        QVERIFY(!QFileInfo::exists(copy + QStringLiteral(".000")));
    }

    void passwordFromFileOrStandardInput()
    {
        const QString copy = dir.path() + QStringLiteral("/Locked.bth");
        QVERIFY(QFile::copy(sample(), copy));
        // Only the first line counts as the password, without its "\r\n". The dump with "open
        // sesame\n" on standard input below succeeds for that reason.
        const QString pwFile = writeText(QStringLiteral("pw.txt"), "open sesame\r\nsecond line\n");
        QCOMPARE(bth({QStringLiteral("set-password"), copy, QStringLiteral("--new-password-file"), pwFile}).code, 0);
        QVERIFY(bth({QStringLiteral("info"), copy}).out.contains("protected: yes\n"));
        // Exit code 3 means the password was missing or wrong, as with "open sesam" below. A
        // password file that does not exist is a usage error, 2.
        QCOMPARE(bth({QStringLiteral("dump"), copy}).code, 3);
        QCOMPARE(bth({QStringLiteral("dump"), copy, QStringLiteral("--password-file"), pwFile}).code, 0);
        QCOMPARE(bth({QStringLiteral("dump"), copy, QStringLiteral("--password-file"), QStringLiteral("-")}, {},
                     "open sesame\n")
                     .code,
                 0);
        // "--password-file=-" behaves like the option and its value as two arguments.
        QCOMPARE(bth({QStringLiteral("dump"), copy, QStringLiteral("--password-file=-")}, {}, "open sesam\n").code, 3);
        QCOMPARE(
            bth({QStringLiteral("dump"), copy, QStringLiteral("--password-file"), dir.path() + QStringLiteral("/none")})
                .code,
            2);
        // An empty name is refused in bth's own words, with nothing else said.
        const Run unnamed = bth({QStringLiteral("dump"), copy, QStringLiteral("--password-file=")});
        // The message must be a single line, so no text from a failed file open follows it.
        QCOMPARE(unnamed.code, 2);
        QCOMPARE(unnamed.err.trimmed().count('\n'), 0);
        QVERIFY2(unnamed.err.contains("needs a name"), unnamed.err.constData());
        // Old and new password from standard input, one line each; an empty
        // new password removes the protection.
        QCOMPARE(bth({QStringLiteral("set-password"), copy, QStringLiteral("--password-file"), QStringLiteral("-"),
                      QStringLiteral("--new-password-file"), QStringLiteral("-")},
                     {}, "open sesame\n\n")
                     .code,
                 0);
        QVERIFY(bth({QStringLiteral("info"), copy}).out.contains("protected: no\n"));

        // A file protected with "??????" (the form a password outside Latin-1
        // was stored in) keeps opening as it did.
        QCOMPARE(bth({QStringLiteral("set-password"), copy, QStringLiteral("--new-password"), QStringLiteral("??????")})
                     .code,
                 0);
        QCOMPARE(bth({QStringLiteral("dump"), copy, QStringLiteral("--password"), QStringLiteral("??????")}).code, 0);
    }

    // Small files that would make the reader take gigabytes are refused with
    // a message, within a memory limit that a sound collection never nears.
    void memoryBombsAreRefused_data()
    {
        // Each row is the complete bytes of a small file whose counts or pictures would need far
        // more memory than its size.
        QTest::addColumn<QByteArray>("file");
        // Fields of a type that stores no bytes: every item costs nothing in
        // the file and a value slot per field in memory.
        QTest::newRow("1 000 000 items of 1000 empty fields (94 KB)") << emptyFields(1000, 1000000);
        QTest::newRow("1 000 000 items of 200 empty fields (19 KB)") << emptyFields(200, 1000000);
        // Tab icons of 5000 x 5000 pixels of one colour, a few KB each.
        QTest::newRow("40 icons of 5000 x 5000") << bigIcons(40, 5000);
    }
    void memoryBombsAreRefused()
    {
        QFETCH(QByteArray, file);
        const QString path = writeText(QStringLiteral("bomb.bth"), file);
        // Under the 1 GiB limit both commands must exit with 1 and the memory message. A crash
        // from a failed allocation would give -2, and a long run would time out as -1.
        for (const char *cmd : {"info", "verify"}) {
            const Run r = bth({QString::fromLatin1(cmd), path}, memoryLimit(kMemoryLimit));
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains("asks for far more memory than a file of its size can need"), r.err.constData());
        }
        // A sound collection reads within the same limit.
        QCOMPARE(bth({QStringLiteral("verify"), sample()}, memoryLimit(kMemoryLimit)).code, 0);
    }

    void foreignAndSpecialFilesAreRefusedAtOnce()
    {
        // A pipe would block the reader for ever; a folder is no file either.
        const QString fifo = dir.path() + QStringLiteral("/pipe.bth");
        // The fifo and the test's own folder must both be refused before anything is read. A read
        // from the fifo would block until the one-minute timeout and give -1.
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        for (const QString &p : {fifo, dir.path()}) {
            const Run r = bth({QStringLiteral("verify"), p});
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains("is not a file but a folder, a pipe or a device"), r.err.constData());
        }
        // 2 GB with a wrong start (sparse: nothing is written) is refused from
        // its first bytes, within a memory limit far below its size.
        const QString big = writeText(QStringLiteral("big.bth"), QByteArray("not a collection file"));
        QFile f(big);
        // Resizing makes a sparse file of 2 GiB whose first bytes are the text written above.
        // Under the 1 GiB limit, exit 1 with the header message shows the tool stopped at the
        // start instead of loading the file.
        QVERIFY(f.resize(qint64(2) << 30));
        const Run r = bth({QStringLiteral("info"), big}, memoryLimit(kMemoryLimit));
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("This is not a collection file."), r.err.constData());
        // Removed at once, so the 2 GiB file does not stay in the temporary folder for the rest of
        // the run.
        QFile::remove(big);
    }

    // One byte changed inside an embedded picture: the picture is named as
    // damaged, and the file is never called cut short.
    void damagedPictureIsNamed_data()
    {
        // where is a marker to find in the bytes, optionally followed by a signed offset from it.
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("readable"); // the rest of the collection is read
        QTest::newRow("picture data") << QStringLiteral("IDAT+40") << true;
        QTest::newRow("chunk length") << QStringLiteral("IHDR-1") << true;
        QTest::newRow("signature") << QStringLiteral("PNG") << true;
        QTest::newRow("end marker") << QStringLiteral("IEND+1") << false;
    }
    void damagedPictureIsNamed()
    {
        QFETCH(QString, where);
        QFETCH(bool, readable);
        QByteArray bytes = bytesOf(sample());
        // The lookahead keeps the sign with the number: "IHDR-1" splits into "IHDR" and "-1",
        // "IDAT+40" into "IDAT" and "+40", and "PNG" stays whole with offset 0.
        const QStringList parts = where.split(QRegularExpression(QStringLiteral("(?=[+-])")));
        const qsizetype at = bytes.indexOf(parts.at(0).toLatin1()) + (parts.size() > 1 ? parts.at(1).toInt() : 0);
        const qsizetype firstPng = bytes.indexOf("\x89PNG");
        // The changed byte must lie between the first PNG signature and the second one, inside the
        // first embedded picture, which the messages call the collection picture.
        QVERIFY(at >= firstPng && at < bytes.indexOf("\x89PNG", firstPng + 1)); // inside the collection picture
        // XOR with 0x10 flips one bit, so the byte always differs from before.
        bytes[at] = char(bytes.at(at) ^ 0x10);
        const QString path = writeText(QStringLiteral("flipped.bth"), bytes);

        const Run info = bth({QStringLiteral("info"), path});
        const Run verify = bth({QStringLiteral("verify"), path});
        // Both commands must name the picture as damaged and never call the file cut short.
        for (const Run &r : {info, verify}) {
            QVERIFY2(r.err.contains("collection picture in the collection file is damaged"), r.err.constData());
            QVERIFY(!r.err.contains("cut short"));
        }
        QCOMPARE(verify.code, 1);
        // When the damage leaves the picture's end findable, info still reads all 31 items and
        // both groups and warns that the picture was dropped; the dump shows an empty header
        // image. A damaged end marker makes info fail.
        if (readable) {
            QCOMPARE(info.code, 0);
            QVERIFY(info.out.contains("items: 31\n"));
            QVERIFY(info.err.contains("was read without it"));
            const QJsonObject o = QJsonDocument::fromJson(bth({QStringLiteral("dump"), path}).out).object();
            QCOMPARE(o.value(QStringLiteral("groups")).toArray().size(), 2);
            QCOMPARE(o.value(QStringLiteral("header")).toObject().value(QStringLiteral("image")).toString(), QString());
        } else {
            QCOMPARE(info.code, 1);
        }
        // A file that does end inside the picture is cut short.
        const Run cut = bth({QStringLiteral("info"), writeText(QStringLiteral("cut.bth"), bytesOf(sample()).left(at))});
        QCOMPARE(cut.code, 1);
        QVERIFY(cut.err.contains("cut short"));
    }

    // Names that share the part before the first dot have pictures of their own.
    void dottedNamesKeepTheirOwnPictures()
    {
        // Two pairs of names share the part before their first dot, "Vol" and "Dr". After two of
        // them are resaved, each of the four must still verify with its own non-empty folder, and
        // no "Vol" folder may appear.
        const QString c = fresh(QStringLiteral("dotted"));
        for (const char *n : {"Vol.1", "Vol.2", "Dr. Seuss", "Dr. Who"})
            QCOMPARE(
                bth({QStringLiteral("create-sample"), c + QLatin1Char('/') + QLatin1String(n) + QStringLiteral(".bth")})
                    .code,
                0);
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
        // "Old.2" has no pictures and no folder of its own, while "Old.1" keeps its pictures in
        // "Old". Resaving either must leave "Old" byte for byte as it was, and must not create
        // "Old.1".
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
        // The refusal must name "Old.1.bth", the file whose pictures are in "Old", and must make
        // neither the new file nor any change in that folder.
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
        // "Shelf.2024.bth" lost its own folder, while "Shelf.bth" keeps its pictures in "Shelf".
        // Resaving the older file must leave "Shelf" as it was and give the older file a folder
        // "Shelf.2024" of its own.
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
        // These names resemble picture names but differ from a name such as "img000000ee.jpg" in
        // length, letter case or suffix, so the resave must not treat them as its pictures.
        for (const char *n : {"img_cover.jpg", "imgcafe.jpg", "img000000FF.jpg", "img00000aaa.jpg.jpg"}) {
            QFile f(c + QStringLiteral("/Mine/") + QLatin1String(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // A file with a picture's form of name that no item uses.
        QFile unused(c + QStringLiteral("/Mine/img000000ee.jpg"));
        QVERIFY(unused.open(QIODevice::WriteOnly));
        unused.close();
        QCOMPARE(bth({QStringLiteral("resave"), c + QStringLiteral("/Mine.bth")}).code, 0);
        for (const char *n : {"img_cover.jpg", "imgcafe.jpg", "img000000FF.jpg", "img00000aaa.jpg.jpg"})
            QVERIFY2(QFileInfo::exists(c + QStringLiteral("/Mine/") + QLatin1String(n)), n);
        // A picture that nothing used before the resave may be held by the
        // program for an undo step: the tool leaves it.
        QVERIFY(unused.exists());
        QVERIFY(sound(c + QStringLiteral("/Mine.bth")));
    }

    // A program that has the collection open keeps the pictures of a deleted
    // book for its undo step, and those of books it has not saved yet; no
    // command of the tool removes a picture that was unused before it ran.
    void toolKeepsPicturesUnusedBeforeIt_data()
    {
        QTest::addColumn<QStringList>("args"); // after the command, FILE is appended
        QTest::addColumn<QString>("command");
        QTest::newRow("resave") << QStringList() << QStringLiteral("resave");
        QTest::newRow("set-password") << QStringList{QStringLiteral("--new-password"), QStringLiteral("pw")}
                                      << QStringLiteral("set-password");
        QTest::newRow("import-csv") << QStringList{QStringLiteral("CSV")} << QStringLiteral("import-csv");
    }
    void toolKeepsPicturesUnusedBeforeIt()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, command);
        const QString c = fresh(QStringLiteral("held"));
        const QString file = c + QStringLiteral("/Shelf.bth");
        QCOMPARE(bth({QStringLiteral("create-sample"), file}).code, 0);
        // The pictures as the program left them: one of a book it deleted
        // (its undo step holds it), one of a book added but not saved.
        const QImage picture(40, 60, QImage::Format_RGB32);
        // Two pictures, saved as JPEG by their suffix, that no book uses when the command starts.
        for (const char *n : {"img000000ee.jpg", "img000000ef.jpg"})
            QVERIFY(picture.save(c + QStringLiteral("/Shelf/") + QLatin1String(n)));
        // One CSV row with a title and a publ column, so import-csv has a book to add.
        const QString csv = writeText(QStringLiteral("held.csv"), "title,publ\nA book from a list,Someone\n");
        QStringList line{command};
        for (const QString &a : std::as_const(args))
            line << (a == QLatin1String("CSV") ? csv : a);
        // The collection always follows the command, e.g. "import-csv FILE CSV" or "set-password
        // FILE --new-password pw".
        line.insert(1, file);
        const Run r = bth(line);
        QVERIFY2(r.code == 0, r.err.constData());
        for (const char *n : {"img000000ee.jpg", "img000000ef.jpg"})
            QVERIFY2(QFileInfo::exists(c + QStringLiteral("/Shelf/") + QLatin1String(n)), n);
        QVERIFY(sound(file));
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
        // A new file keeps its pictures in "Vol.2"; the earlier version's file "Vol.3.bth" keeps
        // them in "Vol".
        const QString file = c + (early ? QStringLiteral("/Vol.3.bth") : QStringLiteral("/Vol.2.bth"));
        if (early)
            makeEarlySample(file);
        else
            QCOMPARE(bth({QStringLiteral("create-sample"), file}).code, 0);
        const QString base = QFileInfo(file).completeBaseName();
        const Run r = bth({QStringLiteral("backup"), file});
        QCOMPARE(r.code, 0);
        // For "Vol.3.bth" the copy is "Backup/Vol.3.bth0/Vol.3.bth". It must verify there, so the
        // pictures travel with it, wherever the source kept them.
        const QString copy = docs() + QStringLiteral("Backup/") + base + QStringLiteral(".bth0/");
        QCOMPARE(bytesOf(copy + base + QStringLiteral(".bth")), bytesOf(file));
        QVERIFY(sound(copy + base + QStringLiteral(".bth")));
    }

    // The settings' backup folder and count are the tool's options.
    void backupTakesItsFolderAndCount_data()
    {
        QTest::addColumn<QString>("copies"); // the --copies value
        QTest::addColumn<int>("code"); // of each of three backups
        QTest::addColumn<QStringList>("kept"); // the copies in the folder after them
        // Three backups are made in each row. With 2 copies the rotation leaves "Rota.bth0" and
        // "Rota.bth1". With 0 each backup exits with 1 and makes nothing. 11 and "many" are usage
        // errors. The lists are in entryList's name order.
        QTest::newRow("2") << "2" << 0 << QStringList{QStringLiteral("Rota.bth0"), QStringLiteral("Rota.bth1")};
        QTest::newRow("1") << "1" << 0 << QStringList{QStringLiteral("Rota.bth0")};
        QTest::newRow("0: none made") << "0" << 1 << QStringList();
        QTest::newRow("11: refused") << "11" << 2 << QStringList();
        QTest::newRow("not a number") << "many" << 2 << QStringList();
    }
    void backupTakesItsFolderAndCount()
    {
        QFETCH(QString, copies);
        QFETCH(int, code);
        QFETCH(QStringList, kept);
        const QString c = fresh(QStringLiteral("rota"));
        QCOMPARE(bth({QStringLiteral("create-sample"), c + QStringLiteral("/Rota.bth")}).code, 0);
        const QString folder = c + QStringLiteral("/copies");
        for (int i = 0; i < 3; ++i) {
            const Run r = bth({QStringLiteral("backup"), c + QStringLiteral("/Rota.bth"), QStringLiteral("--copies"),
                               copies, QStringLiteral("--backup-folder"), folder});
            QVERIFY2(r.code == code, r.err.constData());
        }
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), kept);
        // Given --backup-folder, nothing may be written to the default Backup folder.
        QVERIFY(!QFileInfo::exists(docs() + QStringLiteral("Backup/Rota.bth0")));
    }

    // A copy that cannot be made complete is reported and not left behind.
    void failedBackupLeavesNoCopy()
    {
        const QString c = fresh(QStringLiteral("bkfail"));
        QCOMPARE(bth({QStringLiteral("create-sample"), c + QStringLiteral("/Broken.bth")}).code, 0);
        // A socket in the picture folder makes the copy fail partway. Nothing matching "*Broken*",
        // hidden names included, may remain in Backup.
        QVERIFY(plantSocket(c + QStringLiteral("/Broken/sock")));
        const Run r = bth({QStringLiteral("backup"), c + QStringLiteral("/Broken.bth")});
        QCOMPARE(r.code, 1);
        QVERIFY(r.err.contains("bth: "));
        const QStringList left = QDir(docs() + QStringLiteral("Backup"))
                                     .entryList({QStringLiteral("*Broken*")}, QDir::AllEntries | QDir::Hidden);
        QCOMPARE(left, QStringList());
    }

    // Restoring "shelf.2024.bth" neither touches "shelf.bth" nor fails.
    void restoreOfADottedName()
    {
        // "shelf.2024.bth" and "shelf.bth" share the first-dot part "shelf". The restore must copy
        // the dotted file into the documents folder without touching the other file or its "shelf"
        // pictures.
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
        // Any earlier "Mine.bth" and its folder in the documents folder are removed, so
        // create-sample starts from nothing.
        QDir().mkpath(docs());
        const QString mine = docs() + QStringLiteral("Mine.bth");
        QFile::remove(mine);
        QDir(docs() + QStringLiteral("Mine")).removeRecursively();
        QCOMPARE(bth({QStringLiteral("create-sample"), mine}).code, 0);
        const QByteArray before = bytesOf(mine);
        const auto pictures = treeOf(docs() + QStringLiteral("Mine"));
        // The file is already in the documents folder, so restoring it would copy it onto itself.
        // The restore must exit with 1, and file and pictures must be unchanged.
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
        // The source "Keep.bth" is a different collection, with a socket planted in its picture
        // folder so its copy cannot be completed.
        QCOMPARE(bth({QStringLiteral("new"), x + QStringLiteral("/Keep.bth"), QStringLiteral("--name"),
                      QStringLiteral("Other")})
                     .code,
                 0);
        QVERIFY(plantSocket(x + QStringLiteral("/Keep/sock")));
        QCOMPARE(bth({QStringLiteral("restore"), x + QStringLiteral("/Keep.bth")}).code, 1);
        QCOMPARE(bytesOf(keep), before);
        QCOMPARE(treeOf(docs() + QStringLiteral("Keep")), pictures);
        // No hidden ".Keep" work file or folder may remain in the documents folder after the
        // failed restore.
        QCOMPARE(QDir(docs()).entryList({QStringLiteral(".Keep*")}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // The tool never talks to a display and never hands its arguments to Qt:
    // from a desktop terminal, an ssh or tmux session whose display is gone,
    // or cron without a runtime folder, every command works and says nothing
    // on the error output.
    void noDisplayIsNeeded_data()
    {
        // display is the DISPLAY value the tool gets, and runtimeFolder says whether
        // XDG_RUNTIME_DIR points at an existing folder.
        QTest::addColumn<QString>("display"); // empty: unset
        QTest::addColumn<bool>("runtimeFolder");
        QTest::newRow("unreachable display") << QStringLiteral(":99") << true;
        QTest::newRow("unreachable remote display") << QStringLiteral("127.0.0.1:97") << true;
        QTest::newRow("cron") << QString() << false;
    }
    void noDisplayIsNeeded()
    {
        QFETCH(QString, display);
        QFETCH(bool, runtimeFolder);
        const QString c = fresh(QStringLiteral("display"));
        QTemporaryDir runtime;
        // The tool's environment is the test's own, less anything that selects or finds a display;
        // the guard clears it when the slot returns, so later slots use the default. Removing
        // QT_QPA_PLATFORM keeps a setting from the test run from hiding a need for a display.
        toolEnv = QProcessEnvironment::systemEnvironment();
        auto restore = qScopeGuard([this] { toolEnv = QProcessEnvironment(); });
        toolEnv.remove(QStringLiteral("QT_QPA_PLATFORM"));
        toolEnv.remove(QStringLiteral("WAYLAND_DISPLAY"));
        toolEnv.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        if (runtimeFolder)
            toolEnv.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        if (display.isEmpty())
            toolEnv.remove(QStringLiteral("DISPLAY"));
        else
            toolEnv.insert(QStringLiteral("DISPLAY"), display);

        const QString file = c + QStringLiteral("/Shelf.bth");
        const Run made = bth({QStringLiteral("new"), file, QStringLiteral("--name"), QStringLiteral("Shelf")});
        QVERIFY2(made.code == 0, made.err.constData());
        // Even "new" must write nothing at all on the error output.
        QCOMPARE(made.err, QByteArray());
        const QString classics = c + QStringLiteral("/Classics.bth");
        QCOMPARE(bth({QStringLiteral("create-sample"), classics}).code, 0);
        for (const QStringList &args :
             {QStringList{QStringLiteral("info"), file}, QStringList{QStringLiteral("dump"), classics},
              QStringList{QStringLiteral("verify"), classics}, QStringList{QStringLiteral("resave"), classics},
              QStringList{QStringLiteral("export-csv"), classics, c + QStringLiteral("/out.csv")}}) {
            const Run r = bth(args);
            // Each command must exit with 0 and write nothing on the error output, which any
            // warning about the display would break.
            QVERIFY2(r.code == 0, qPrintable(args.first() + QLatin1Char(' ') + QString::fromLocal8Bit(r.err)));
            QVERIFY2(r.err.isEmpty(), r.err.constData());
        }
        QVERIFY(bth({QStringLiteral("info"), file}).out.contains("name: Shelf\n"));
    }

    // What cannot be written to standard output is an error, with its reason;
    // a reader that went away ends the tool quietly.
    void outputThatCannotBeWrittenFails_data()
    {
        QTest::addColumn<int>("kind"); // 0 /dev/full, 1 file-size limit, 2 closed pipe
        QTest::addColumn<QByteArray>("reason");
        QTest::newRow("full disk") << 0 << QByteArray("No space left on device");
        QTest::newRow("file-size limit") << 1 << QByteArray("File too large");
        QTest::newRow("closed pipe") << 2 << QByteArray();
    }
    void outputThatCannotBeWrittenFails()
    {
        QFETCH(int, kind);
        QFETCH(QByteArray, reason);
        const QByteArray limited = QFile::encodeName(dir.path() + QStringLiteral("/limited.json"));
        QFile::remove(QString::fromLocal8Bit(limited));
        // The child modifier replaces descriptor 1 before bth starts. /dev/full fails every write
        // with ENOSPC. The file fails with EFBIG after 4096 bytes. The pipe has no reader, so
        // writing to it fails with EPIPE.
        const Run r = bth({QStringLiteral("dump"), sample()}, [kind, limited] {
            int fd = -1;
            if (kind == 0) {
                fd = ::open("/dev/full", O_WRONLY);
            } else if (kind == 1) {
                // The file is opened before the limit is set; the limit then applies to every
                // write into it.
                fd = ::open(limited.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                const rlimit l{4096, 4096};
                ::setrlimit(RLIMIT_FSIZE, &l);
            } else {
                int ends[2];
                if (::pipe(ends) == 0) {
                    ::close(ends[0]);
                    fd = ends[1];
                }
            }
            if (fd >= 0) {
                ::dup2(fd, 1);
                ::close(fd);
            }
        });
        // Exit code 1 in every row. For the closed pipe it shows that SIGPIPE did not end the
        // tool, which would give -2, and nothing may be said.
        QCOMPARE(r.code, 1);
        if (reason.isEmpty()) {
            QCOMPARE(r.err, QByteArray());
        } else {
            QVERIFY2(r.err.contains("bth: standard output could not be written: " + reason), r.err.constData());
        }
        // The whole dump would have been written otherwise.
        QVERIFY(bth({QStringLiteral("dump"), sample()}).out.size() > 4096);
    }

    // A save removes the temporary files that saves of its own collection
    // which never finished left beside it, and nothing else.
    void saveRemovesLeftoverTemporaries()
    {
        const QString c = fresh(QStringLiteral("leftovers"));
        const QString file = c + QStringLiteral("/Shelf.bth");
        QCOMPARE(bth({QStringLiteral("create-sample"), file}).code, 0);
        // The two names the test treats as the save's own: the collection's name, a dot and eight
        // lowercase hex digits, then ".tmp", also after ".000". The others differ in collection,
        // digits, case, a further suffix or an extra part.
        const QStringList ours{QStringLiteral("Shelf.bth.0badcafe.tmp"), QStringLiteral("Shelf.bth.000.12345678.tmp")};
        const QStringList others{QStringLiteral("Other.bth.0badcafe.tmp"), QStringLiteral("Shelf.bth.notes.tmp"),
                                 QStringLiteral("Shelf.bth.0BADCAFE.tmp"),
                                 QStringLiteral("Shelf.bth.0badcafe.tmp.keep"),
                                 QStringLiteral("Shelf.bth.1.0badcafe.tmp")};
        for (const QString &n : ours + others)
            writeText(QStringLiteral("leftovers/") + n, QByteArray(1000, 'x'));
        // Not while another program saves it.
        {
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
            QVERIFY(fd >= 0 && ::flock(fd, LOCK_EX) == 0);
            QCOMPARE(bth({QStringLiteral("resave"), QStringLiteral("--wait"), QStringLiteral("0"), file}).code, 1);
            ::close(fd);
            for (const QString &n : ours)
                QVERIFY2(QFileInfo::exists(c + QLatin1Char('/') + n), qPrintable(n));
        }
        QCOMPARE(bth({QStringLiteral("resave"), file}).code, 0);
        for (const QString &n : ours)
            QVERIFY2(!QFileInfo::exists(c + QLatin1Char('/') + n), qPrintable(n));
        for (const QString &n : others)
            QVERIFY2(QFileInfo::exists(c + QLatin1Char('/') + n), qPrintable(n));
        QVERIFY(sound(file));
    }

    // Ctrl+C or a SIGTERM while the tool writes the new file: its temporary
    // file goes with it, and the collection is as it was.
    void interruptedSaveLeavesNoTemporary_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("Ctrl+C") << int(SIGINT);
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void interruptedSaveLeavesNoTemporary()
    {
        QFETCH(int, sig);
        const QString c = fresh(QStringLiteral("interrupted"));
        const QString file = c + QStringLiteral("/Big.bth");
        QCOMPARE(bth({QStringLiteral("create-sample"), file}).code, 0);
        {
            // A collection large enough that writing it takes a while.
            CStorage storage;
            CCollectionDB db(&storage);
            QCOMPARE(CollectionFile::load(db, file), int(CollectionFile::Ok));
            const int notes = db.findField(QStringLiteral("title"));
            QVERIFY(notes >= 0);
            db.items.first()->values[notes].setText(QString(30'000'000, QLatin1Char('x')));
            QVERIFY(CollectionFile::save(db));
        }
        // The check below looks only at the file's bytes and at leftovers, so the previous copy is
        // removed first.
        QFile::remove(file + QStringLiteral(".000"));
        const QByteArray before = bytesOf(file);

        // Watches the folder for new entries, so the signal can be sent right after the save
        // creates its temporary file. IN_CLOEXEC keeps the watch out of the child, and the guard
        // closes it when the slot ends.
        const int watch = ::inotify_init1(IN_CLOEXEC);
        QVERIFY(watch >= 0);
        auto closeWatch = qScopeGuard([watch] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(c).constData(), IN_CREATE) >= 0);
        QProcess p;
        p.start(QStringLiteral(TH_BIN_DIR "/bth"), {QStringLiteral("resave"), file});
        QVERIFY(p.waitForStarted());
        bool signalled = false;
        while (!signalled) {
            pollfd pf{watch, POLLIN, 0};
            QVERIFY2(::poll(&pf, 1, 60000) == 1, "the save never made its temporary file");
            // inotify events have variable length: each is the fixed header followed by len bytes
            // of name. The loop steps through a read by that sum and signals once, on the first
            // new name ending in ".tmp".
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = ::read(watch, buffer, sizeof(buffer));
            for (ssize_t at = 0; at < n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                if (e->len && QByteArray(e->name).endsWith(".tmp") && !signalled) {
                    ::kill(pid_t(p.processId()), sig);
                    signalled = true;
                }
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        QVERIFY(p.waitForFinished(60000));
        // The signal must end the process, not a finished save followed by a normal exit.
        QCOMPARE(p.exitStatus(), QProcess::CrashExit); // ended by the signal, not done saving
        // No temporary may remain, and the collection must hold the same bytes as before the
        // signal.
        QCOMPARE(leftovers(c), QStringList());
        QVERIFY(bytesOf(file) == before);
    }

    // The previous file a save kept is a version of its collection: its
    // pictures are in the collection's folder.
    void previousFileUsesItsCollectionsPictures()
    {
        const QString c = fresh(QStringLiteral("previous"));
        const QString file = c + QStringLiteral("/Shelf.bth");
        QCOMPARE(bth({QStringLiteral("create-sample"), file}).code, 0);
        QCOMPARE(bth({QStringLiteral("resave"), file}).code, 0);
        // The previous file's own folder name would be "Shelf.bth", which does not exist.
        // Verifying and dumping it with items shows it reads the pictures of "Shelf".
        const Run r = bth({QStringLiteral("verify"), file + QStringLiteral(".000")});
        QVERIFY2(r.code == 0, r.err.constData());
        const QJsonArray items = QJsonDocument::fromJson(
                                     bth({QStringLiteral("dump"), file + QStringLiteral(".000")}).out)
                                     .object()
                                     .value(QStringLiteral("items"))
                                     .toArray();
        QVERIFY(!items.isEmpty());
    }

    // A password file others can read is taken, with a warning; and the tool,
    // which holds passwords, leaves no core dump.
    void passwordsStayPrivate()
    {
        const QString copy = dir.path() + QStringLiteral("/Private.bth");
        QFile::remove(copy);
        QVERIFY(QFile::copy(sample(), copy));
        QCOMPARE(
            bth({QStringLiteral("set-password"), copy, QStringLiteral("--new-password"), QStringLiteral("pw")}).code,
            0);
        const QString pwFile = writeText(QStringLiteral("private-pw.txt"), "pw\n");
        // Mode 0604: others may read the file, so the password is used but a warning naming the
        // file is printed. At 0600 the error output must stay empty.
        QVERIFY(QFile::setPermissions(pwFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        const Run open = bth({QStringLiteral("dump"), copy, QStringLiteral("--password-file"), pwFile});
        QCOMPARE(open.code, 0);
        QVERIFY2(open.err.contains("warning: " + QFile::encodeName(pwFile) + " can be read by other users"),
                 open.err.constData());
        QVERIFY(QFile::setPermissions(pwFile, QFile::ReadOwner | QFile::WriteOwner));
        const Run own = bth({QStringLiteral("dump"), copy, QStringLiteral("--password-file"), pwFile});
        QCOMPARE(own.code, 0);
        QCOMPARE(own.err, QByteArray());

        // The tool waits for the password on standard input after the warning.
        QVERIFY(QFile::setPermissions(pwFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QProcess p;
        // The core limit is raised to unlimited in the child before bth starts, so a limit of 0
        // seen later was set by the tool itself.
        p.setChildProcessModifier([] {
            const rlimit unlimited{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_CORE, &unlimited);
        });
        // The first password file is only group-readable, which again warns; the second
        // "--password-file -" makes the tool wait on standard input.
        p.start(QStringLiteral(TH_BIN_DIR "/bth"), {QStringLiteral("dump"), copy, QStringLiteral("--password-file"),
                                                    pwFile, QStringLiteral("--password-file"), QStringLiteral("-")});
        QVERIFY(p.waitForStarted());
        p.setReadChannel(QProcess::StandardError);
        QByteArray said;
        // Reads the error output until the warning arrives. At that point the tool is running and
        // waiting for input, so its /proc limits can be read before it exits.
        while (!(said += p.readAllStandardError()).contains("can be read by other users"))
            QVERIFY(p.waitForReadyRead(60000));
        const QByteArray limits = bytesOf(QStringLiteral("/proc/%1/limits").arg(p.processId()));
        p.write("pw\n");
        p.closeWriteChannel();
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // Matches a soft and a hard core size of 0.
        static const QRegularExpression core(QStringLiteral("Max core file size +0 +0 "));
        QVERIFY2(core.match(QString::fromLatin1(limits)).hasMatch(), limits.constData());
    }

    // A new collection that could not be written leaves nothing behind that
    // would stop the next try.
    void failedNewRemovesWhatItMade()
    {
        const QString c = fresh(QStringLiteral("newfails"));
        const QString file = c + QStringLiteral("/Shelf.bth");
        // A 512-byte file-size limit makes "new" fail with EFBIG partway. The folder must be empty
        // afterwards, with no file, no picture folder and no temporary, so that the same command
        // succeeds next.
        const Run failed = bth({QStringLiteral("new"), file, QStringLiteral("--name"), QStringLiteral("Shelf")}, [] {
            const rlimit l{512, 512};
            ::setrlimit(RLIMIT_FSIZE, &l);
        });
        QCOMPARE(failed.code, 1);
        QVERIFY2(failed.err.contains("File too large"), failed.err.constData());
        QCOMPARE(QDir(c).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        const Run again = bth({QStringLiteral("new"), file, QStringLiteral("--name"), QStringLiteral("Shelf")});
        QVERIFY2(again.code == 0, again.err.constData());
        QVERIFY(sound(file));
    }

    void usageErrors()
    {
        // Usage errors exit with 2: no arguments, an unknown command, a missing file, --password
        // without a value, and a --wait value that is not a number.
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

    // Each command takes its own options, shows them with --help and names
    // any other option it is given.
    void commandHelp_data()
    {
        // Each row gives a command, every option it takes, and one option of some other command
        // that it must refuse.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("foreign"); // an option of another command
        const QStringList passwords{QStringLiteral("--password"), QStringLiteral("--password-file")};
        const QString wait = QStringLiteral("--wait");
        QTest::newRow("info") << "info" << (passwords + QStringList{QStringLiteral("--json")}) << "--wait";
        QTest::newRow("dump") << "dump" << passwords << "--wait";
        QTest::newRow("verify") << "verify" << passwords << "--name";
        QTest::newRow("list") << "list"
                              << (passwords
                                  + QStringList{QStringLiteral("--json"), QStringLiteral("--csv"),
                                                QStringLiteral("--fields"), QStringLiteral("--search"),
                                                QStringLiteral("--search-field"), QStringLiteral("--filter"),
                                                QStringLiteral("--sort")})
                              << "--wait";
        QTest::newRow("show") << "show" << (passwords + QStringList{QStringLiteral("--json")}) << "--csv";
        QTest::newRow("set") << "set" << (passwords + QStringList{wait}) << "--yes";
        QTest::newRow("remove") << "remove" << (passwords + QStringList{wait, QStringLiteral("--yes")}) << "--map";
        QTest::newRow("resave") << "resave" << (passwords + QStringList{wait}) << "--copies";
        QTest::newRow("backup") << "backup"
                                << (passwords
                                    + QStringList{QStringLiteral("--copies"), QStringLiteral("--backup-folder")})
                                << "--wait";
        QTest::newRow("restore") << "restore" << passwords << "--new-password-file";
        QTest::newRow("create-sample") << "create-sample" << QStringList() << "--password-file";
        QTest::newRow("new") << "new" << QStringList{QStringLiteral("--name")} << "--password";
        QTest::newRow("set-password")
            << "set-password"
            << (passwords + QStringList{QStringLiteral("--new-password"), QStringLiteral("--new-password-file"), wait})
            << "--name";
        QTest::newRow("export-csv") << "export-csv" << (passwords + QStringList{QStringLiteral("--all-fields")})
                                    << "--dry-run";
        QTest::newRow("import-csv") << "import-csv"
                                    << (passwords
                                        + QStringList{wait, QStringLiteral("--dry-run"),
                                                      QStringLiteral("--add-choices"), QStringLiteral("--map")})
                                    << "--all-fields";
        QTest::newRow("report") << "report"
                                << (passwords + QStringList{QStringLiteral("--html"), QStringLiteral("--pdf")})
                                << "--wait";
        const QStringList lookup{QStringLiteral("--source"), QStringLiteral("--timeout")};
        QTest::newRow("lookup") << "lookup" << lookup << "--password";
        QTest::newRow("add") << "add"
                             << (lookup + passwords
                                 + QStringList{wait, QStringLiteral("--isbn"), QStringLiteral("--allow-duplicates"),
                                               QStringLiteral("--title"), QStringLiteral("--authors")})
                             << "--dry-run";
        QTest::newRow("scan") << "scan" << QStringList() << "--source";
    }
    void commandHelp()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, options);
        QFETCH(QString, foreign);
        // Every option of every command. Each one must appear in a command's help exactly when the
        // row lists it.
        static const QStringList all{QStringLiteral("--name"),
                                     QStringLiteral("--password"),
                                     QStringLiteral("--password-file"),
                                     QStringLiteral("--new-password"),
                                     QStringLiteral("--new-password-file"),
                                     QStringLiteral("--wait"),
                                     QStringLiteral("--copies"),
                                     QStringLiteral("--backup-folder"),
                                     QStringLiteral("--all-fields"),
                                     QStringLiteral("--dry-run"),
                                     QStringLiteral("--html"),
                                     QStringLiteral("--pdf"),
                                     QStringLiteral("--add-choices"),
                                     QStringLiteral("--source"),
                                     QStringLiteral("--timeout"),
                                     QStringLiteral("--isbn"),
                                     QStringLiteral("--allow-duplicates"),
                                     QStringLiteral("--json"),
                                     QStringLiteral("--csv"),
                                     QStringLiteral("--fields"),
                                     QStringLiteral("--search"),
                                     QStringLiteral("--search-field"),
                                     QStringLiteral("--filter"),
                                     QStringLiteral("--sort"),
                                     QStringLiteral("--yes"),
                                     QStringLiteral("--title"),
                                     QStringLiteral("--authors"),
                                     QStringLiteral("--map")};
        // Help is asked for three ways: "COMMAND --help", "help COMMAND" and "COMMAND FILE -h".
        // Each must exit with 0 and begin with "Usage: bth COMMAND ".
        for (const QStringList &args :
             {QStringList{command, QStringLiteral("--help")}, QStringList{QStringLiteral("help"), command},
              QStringList{command, sample(), QStringLiteral("-h")}}) {
            const Run r = bth(args);
            QCOMPARE(r.code, 0);
            const QString text = QString::fromUtf8(r.out);
            QVERIFY2(text.startsWith(QStringLiteral("Usage: bth ") + command + QLatin1Char(' ')), r.out.constData());
            // Every option it takes is listed with its text, not only named in the usage line.
            const QString listed = text.mid(text.indexOf(QStringLiteral("\nOptions:\n")));
            for (const QString &o : all) {
                // The trailing space keeps "--password" from matching "--password-file". The
                // second check also needs each option at the start of an indented line in the
                // Options section.
                QVERIFY2(text.contains(o + QLatin1Char(' ')) == options.contains(o), qPrintable(o));
                QVERIFY2(listed.contains(QStringLiteral("\n  ") + o + QLatin1Char(' ')) == options.contains(o),
                         qPrintable(o));
            }
        }
        const QByteArray before = bytesOf(sample());
        // An unknown option and a foreign one written with "=1" must both exit with 2 and be
        // named, and the sample must be unchanged.
        for (const QString &o : {QStringLiteral("--frobnicate"), foreign + QStringLiteral("=1")}) {
            const Run r = bth({command, sample(), o});
            QCOMPARE(r.code, 2);
            QVERIFY2(r.err.contains("unknown option '" + o.toUtf8() + "'"), r.err.constData());
        }
        QCOMPARE(bytesOf(sample()), before);
    }

    // The general help lists every command there is, and only those.
    void helpListsEveryCommand()
    {
        // Commands are the lines between "Commands:" and "Options" that start with two spaces and
        // a letter; the first word of each is taken. The list is compared in order.
        const Run r = bth({QStringLiteral("help")});
        QCOMPARE(r.code, 0);
        const QString text = QString::fromUtf8(r.out);
        const qsizetype from = text.indexOf(QStringLiteral("Commands:\n")),
                        to = text.indexOf(QStringLiteral("\nOptions"));
        QVERIFY(from >= 0 && to > from);
        QStringList listed;
        for (const QString &line : text.mid(from, to - from).split(QLatin1Char('\n')).mid(1))
            if (line.startsWith(QStringLiteral("  ")) && line.at(2).isLetter())
                listed << line.mid(2).section(QLatin1Char(' '), 0, 0);
        QCOMPARE(listed, (QStringList{QStringLiteral("info"),
                                      QStringLiteral("dump"),
                                      QStringLiteral("verify"),
                                      QStringLiteral("list"),
                                      QStringLiteral("show"),
                                      QStringLiteral("set"),
                                      QStringLiteral("remove"),
                                      QStringLiteral("resave"),
                                      QStringLiteral("backup"),
                                      QStringLiteral("restore"),
                                      QStringLiteral("create-sample"),
                                      QStringLiteral("new"),
                                      QStringLiteral("set-password"),
                                      QStringLiteral("export-csv"),
                                      QStringLiteral("import-csv"),
                                      QStringLiteral("import"),
                                      QStringLiteral("export-tellico"),
                                      QStringLiteral("report"),
                                      QStringLiteral("lookup"),
                                      QStringLiteral("add"),
                                      QStringLiteral("scan")}));
        // Each listed command must answer --help with 0; an unknown name given to help is a usage
        // error.
        for (const QString &c : std::as_const(listed))
            QCOMPARE(bth({c, QStringLiteral("--help")}).code, 0);
        const Run unknown = bth({QStringLiteral("help"), QStringLiteral("frobnicate")});
        QCOMPARE(unknown.code, 2);
        QVERIFY(unknown.err.contains("unknown command 'frobnicate'"));
    }

    // The manual page names every command and every option the help shows.
    void manualPageNamesEveryCommandAndOption()
    {
        QFile page(QStringLiteral(TH_SOURCE_DIR "/packaging/bth.1"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        // The manual page escapes hyphens as "\-", so they are turned into plain hyphens before
        // searching.
        const QString man = QString::fromUtf8(page.readAll()).replace(QStringLiteral("\\-"), QStringLiteral("-"));
        const QString help = QString::fromUtf8(bth({QStringLiteral("--help")}).out);
        QStringList names;
        const qsizetype from = help.indexOf(QStringLiteral("Commands:\n")),
                        to = help.indexOf(QStringLiteral("\nOptions"));
        for (const QString &line : help.mid(from, to - from).split(QLatin1Char('\n')).mid(1))
            if (line.startsWith(QStringLiteral("  ")) && line.at(2).isLetter())
                names << line.mid(2).section(QLatin1Char(' '), 0, 0);
        // A floor on the counts, so a help text the parse does not recognise cannot pass with
        // nothing to check.
        QVERIFY(names.size() > 20);
        QStringList options;
        static const QRegularExpression option(QStringLiteral("(--[a-z][a-z-]*)"));
        for (const QString &c : std::as_const(names)) {
            // A command or option counts as named when it opens a ".BI" line followed by a space,
            // or stands alone on a ".B" line.
            QVERIFY2(man.contains(QStringLiteral(".BI ") + c + QLatin1Char(' '))
                         || man.contains(QStringLiteral(".B ") + c + QLatin1Char('\n')),
                     qPrintable(c));
            const QString own = QString::fromUtf8(bth({c, QStringLiteral("--help")}).out);
            // Options are gathered from every command's Options section and from the general
            // help's own, then duplicates are dropped.
            for (auto m = option.globalMatch(own.mid(own.indexOf(QStringLiteral("\nOptions:\n")))); m.hasNext();)
                options << m.next().captured(1);
        }
        for (auto m = option.globalMatch(help.mid(to)); m.hasNext();)
            options << m.next().captured(1);
        options.removeDuplicates();
        QVERIFY(options.size() > 25);
        for (const QString &o : std::as_const(options))
            QVERIFY2(man.contains(QStringLiteral(".BI ") + o + QLatin1Char(' '))
                         || man.contains(QStringLiteral(".B ") + o + QLatin1Char('\n')),
                     qPrintable(o));
    }

    // A mistyped command is named with the one it most likely meant, and
    // nothing is done.
    void unknownCommandNamesTheNearest_data()
    {
        // meant is the command the message must suggest; "far off" expects no suggestion at all.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("meant"); // empty: none is near enough
        QTest::newRow("swapped letters") << "inof"
                                         << "info";
        QTest::newRow("letter left out") << "rsave"
                                         << "resave";
        QTest::newRow("one letter less") << "dmp"
                                         << "dump";
        QTest::newRow("two slips") << "exprt-cvs"
                                   << "export-csv";
        QTest::newRow("upper case") << "INFO"
                                    << "info";
        QTest::newRow("begun") << "create"
                               << "create-sample";
        QTest::newRow("far off") << "frobnicate" << QString();
    }
    void unknownCommandNamesTheNearest()
    {
        QFETCH(QString, typed);
        QFETCH(QString, meant);
        const QByteArray before = bytesOf(sample());
        // Both forms must exit with 2 and print nothing on standard output. The error output must
        // begin with the exact message, with or without the suggestion, followed by a blank line.
        // The sample must stay unchanged.
        for (const QStringList &args : {QStringList{typed, sample()}, QStringList{QStringLiteral("help"), typed}}) {
            const Run r = bth(args);
            QCOMPARE(r.code, 2);
            QVERIFY(r.out.isEmpty());
            const QByteArray said = "bth: unknown command '" + typed.toUtf8() + "'";
            if (meant.isEmpty())
                QVERIFY2(r.err.startsWith(said + "\n\n"), r.err.constData());
            else
                QVERIFY2(r.err.startsWith(said + ". Did you mean '" + meant.toUtf8() + "'?\n\n"), r.err.constData());
        }
        QCOMPARE(bytesOf(sample()), before);
    }
};

// Runs every private slot in the order they are declared, each _data slot supplying the rows for
// the slot of the same name.
QTEST_MAIN(TestBth)
#include "tst_bth.moc"
