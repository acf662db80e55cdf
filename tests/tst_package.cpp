// The Debian package: built with cpack from this build, its files and control
// fields checked, unpacked into a temporary root and run from there.
#include "app/appsettings.h"
#include "app/instanceserver.h"
#include "testenv.h"

#include <QDirIterator>
#include <QLocalSocket>
#include <QMimeDatabase>
#include <QProcess>
#include <QtTest>

namespace {

struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString &program, const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
        int timeoutMs = 240000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT
private:
    TestHome *home = nullptr;
    QTemporaryDir out;
    QTemporaryDir root;
    QString deb;

private slots:
    void initTestCase()
    {
        home = new TestHome;
        QVERIFY(out.isValid() && root.isValid());
        const Run r = run(QStringLiteral(TH_CPACK),
                          {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                           QStringLiteral(TH_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out.path()});
        QVERIFY2(r.code == 0, r.out.right(2000) + r.err.right(2000));
        deb = out.path() + QStringLiteral("/tomeharbourage_" TH_VERSION "_amd64.deb");
        QVERIFY2(QFile::exists(deb), qPrintable(QDir(out.path()).entryList().join(QLatin1Char(' '))));
        QCOMPARE(run(QStringLiteral("dpkg"), {QStringLiteral("-x"), deb, root.path()}).code, 0);
    }
    void cleanupTestCase() { delete home; }

    void fileList()
    {
        const Run r = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), deb});
        QCOMPARE(r.code, 0);
        const QString list = QString::fromUtf8(r.out);
        for (const char *path : {"./usr/bin/tomeharbourage", "./usr/bin/bth",
                                 "./usr/share/tomeharbourage/thdata/languages/deutsch.lng",
                                 "./usr/share/tomeharbourage/thdata/images/thicon.png",
                                 "./usr/share/tomeharbourage/thdata/templates/",
                                 "./usr/share/tomeharbourage/thdata/samples/",
                                 "./usr/share/applications/tomeharbourage.desktop",
                                 "./usr/share/icons/hicolor/256x256/apps/tomeharbourage.png",
                                 "./usr/share/mime/packages/tomeharbourage.xml",
                                 "./usr/share/metainfo/example.vorlix.Tomeharbourage.metainfo.xml",
                                 "./usr/share/man/man1/tomeharbourage.1.gz", "./usr/share/man/man1/bth.1.gz"})
            QVERIFY2(list.contains(QLatin1String(path) + QLatin1Char('\n'))
                         || list.contains(QLatin1String(path) + QLatin1Char(' ')),
                     path);
        // Nothing of the build or the tests goes in.
        QVERIFY(!list.contains(QStringLiteral("tst_")));
        QVERIFY(!list.contains(QStringLiteral("README.md")));
    }

    void controlFields()
    {
        const Run r = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), deb});
        QCOMPARE(r.code, 0);
        const QString control = QString::fromUtf8(r.out);
        QVERIFY(control.contains(QStringLiteral("Package: tomeharbourage\n")));
        QVERIFY(control.contains(QStringLiteral("Version: " TH_VERSION "\n")));
        QVERIFY(control.contains(QStringLiteral("Architecture: amd64\n")));
        QVERIFY(control.contains(QStringLiteral("Maintainer: ")));
        QVERIFY(control.contains(QStringLiteral("Description: catalogue for book collectors\n")));
        // Dependencies computed from the programs' libraries.
        const QString depends = control.section(QStringLiteral("Depends: "), 1).section(QLatin1Char('\n'), 0, 0);
        for (const char *lib : {"libc6", "libqt6core6", "libqt6widgets6", "libqt6network6"})
            QVERIFY2(depends.contains(QLatin1String(lib)), qPrintable(depends));
    }

    void unpackedProgramsFindTheirData()
    {
        const QString bin = root.path() + QStringLiteral("/usr/bin/");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        Run r = run(bin + QStringLiteral("bth"), {QStringLiteral("--version")}, env, 30000);
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("bth " TH_VERSION "\n"));
        const QByteArray data = QFile::encodeName(QDir(root.path()).canonicalPath()) + "/usr/share/tomeharbourage/thdata/\n";
        QVERIFY2(r.out.contains("data: " + data), r.out);

        const QString made = home->path() + QStringLiteral("/Made.bth");
        r = run(bin + QStringLiteral("bth"), {QStringLiteral("new"), made, QStringLiteral("--name"), QStringLiteral("Made")},
                env, 30000);
        QVERIFY2(r.code == 0, r.err);
        r = run(bin + QStringLiteral("bth"), {QStringLiteral("verify"), made}, env, 30000);
        QVERIFY2(r.code == 0, r.out + r.err);

        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("DISPLAY"));
        r = run(bin + QStringLiteral("tomeharbourage"), {QStringLiteral("--version")}, env, 30000);
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QByteArray("tomeharbourage " TH_VERSION "\n"));
        // Manual pages that man can read.
        QVERIFY(QFileInfo(root.path() + QStringLiteral("/usr/share/man/man1/bth.1.gz")).size() > 200);
    }

    // The packaged program, already running, opens a file a second start names.
    void unpackedProgramTakesAFileFromASecondStart()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        {
            CAppSettings s;
            s.startupAnimation = 2;
            s.updateCheck = 0;
            s.backupCount = 0;
            s.save();
        }
        const QString bin = root.path() + QStringLiteral("/usr/bin/");
        const QString file = home->path() + QStringLiteral("/Handed.bth");
        QCOMPARE(run(bin + QStringLiteral("bth"),
                     {QStringLiteral("new"), file, QStringLiteral("--name"), QStringLiteral("Handed")})
                     .code,
                 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(bin + QStringLiteral("tomeharbourage"));
        QVERIFY(first.waitForStarted());
        auto listening = [] {
            QLocalSocket probe;
            probe.connectToServer(CInstanceServer::socketPath());
            return probe.waitForConnected(100);
        };
        QTRY_VERIFY_WITH_TIMEOUT(listening(), 20000);
        const Run second = run(bin + QStringLiteral("tomeharbourage"), {file}, env, 20000);
        QCOMPARE(second.code, 0);
        auto known = [] {
            CAppSettings s;
            s.load();
            return s.knownCollections;
        };
        QTRY_VERIFY_WITH_TIMEOUT(known().contains(file), 15000);
        QCOMPARE(first.state(), QProcess::Running);
        first.terminate();
        if (!first.waitForFinished(5000)) {
            first.kill();
            first.waitForFinished(5000);
        }
    }

    void desktopFilesAreValid()
    {
        const QString share = root.path() + QStringLiteral("/usr/share/");
        QFile desktop(share + QStringLiteral("applications/tomeharbourage.desktop"));
        QVERIFY(desktop.open(QIODevice::ReadOnly));
        const QByteArray entry = desktop.readAll();
        QVERIFY(entry.contains("\nExec=tomeharbourage %f\n"));
        QVERIFY(entry.contains("\nMimeType=application/x-tomeharbourage;\n"));

        const Run r = run(QStringLiteral("appstreamcli"),
                          {QStringLiteral("validate"), QStringLiteral("--no-net"),
                           share + QStringLiteral("metainfo/example.vorlix.Tomeharbourage.metainfo.xml")});
        QVERIFY2(r.code == 0, r.out + r.err);
    }

    // The MIME definition recognises a collection by its name and by its bytes.
    void mimeTypeByNameAndContent()
    {
        const QString mime = root.path() + QStringLiteral("/usr/share/mime");
        const Run r = run(QStringLiteral("update-mime-database"), {mime});
        QVERIFY2(r.code == 0, r.err);
        // Only the unpacked definitions count from here on.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root.path() + QStringLiteral("/usr/share")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + QStringLiteral("/nothing")));

        const QString sample = QDir(root.path() + QStringLiteral("/usr/share/tomeharbourage/thdata/samples"))
                                   .entryList({QStringLiteral("*.bth")}).value(0);
        QVERIFY(!sample.isEmpty());
        const QString renamed = home->path() + QStringLiteral("/collection.dat");
        QVERIFY(QFile::copy(root.path() + QStringLiteral("/usr/share/tomeharbourage/thdata/samples/") + sample, renamed));
        const QString text = home->path() + QStringLiteral("/notes.bth.txt");
        QFile notes(text);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("BooksTomeharbourageFile-> is not at the start here\n");
        notes.close();

        QMimeDatabase db;
        QCOMPARE(db.mimeTypeForFile(QStringLiteral("/nowhere/Shelf.bth"), QMimeDatabase::MatchExtension).name(),
                 QStringLiteral("application/x-tomeharbourage"));
        QCOMPARE(db.mimeTypeForFile(renamed, QMimeDatabase::MatchContent).name(),
                 QStringLiteral("application/x-tomeharbourage"));
        QVERIFY(db.mimeTypeForFile(text, QMimeDatabase::MatchContent).name() != QStringLiteral("application/x-tomeharbourage"));
    }
};

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
