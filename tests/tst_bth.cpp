// The bth tool, run as a program on real files.
#include "testenv.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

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
    Run bth(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(TH_BIN_DIR "/bth"), args);
        if (!p.waitForFinished(60000))
            return {-1, {}, {}};
        return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
    }
    QString sample() const { return dir.path() + QStringLiteral("/Classics.bth"); }

private slots:
    void initTestCase()
    {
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

    void usageErrors()
    {
        QCOMPARE(bth({}).code, 2);
        QCOMPARE(bth({QStringLiteral("frobnicate"), sample()}).code, 2);
        QCOMPARE(bth({QStringLiteral("info")}).code, 2);
        QCOMPARE(bth({QStringLiteral("dump"), sample(), QStringLiteral("--password")}).code, 2);
        const Run help = bth({QStringLiteral("--help")});
        QCOMPARE(help.code, 0);
        for (const char *c : {"info", "dump", "verify", "resave", "backup", "restore", "--password"})
            QVERIFY(help.out.contains(c));
    }
};

QTEST_MAIN(TestBth)
#include "tst_bth.moc"
