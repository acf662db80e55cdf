// bth export-csv, import-csv and report, run as the user runs them.
#include "testkit/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestBthCsv : public QObject
{
    Q_OBJECT
    TestHome home;
    QTemporaryDir dir;

    struct Run {
        int code;
        QString out;
        QString err;
    };
    Run bth(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral(TH_BIN_DIR "/bth"), args);
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            return {-1, {}, {}};
        }
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2,
                QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    static QString readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The items of a collection as bth dump shows them.
    QString items(const QString &file, const QStringList &more = {})
    {
        const Run r = bth(QStringList{"dump", file} + more);
        const qsizetype at = r.out.indexOf(QLatin1String("\"items\""));
        const qsizetype end = r.out.indexOf(QLatin1String("\"persons\""));
        return at < 0 ? QString() : r.out.mid(at, end - at);
    }

private slots:
    void initTestCase();
    void exportImportRoundTrip();
    void dryRunChangesNothing();
    void goodreads();
    void passwords_data();
    void passwords();
    void reports();
    void usage_data();
    void usage();
};

void TestBthCsv::initTestCase()
{
    QVERIFY(dir.isValid());
    QCOMPARE(bth({"create-sample", path("sample.bth")}).code, 0);
}

void TestBthCsv::exportImportRoundTrip()
{
    for (const bool all : {false, true}) {
        const QString csv = path(all ? "all.csv" : "grid.csv");
        const QString target = path(all ? "all.bth" : "grid.bth");
        QStringList args{"export-csv", path("sample.bth"), csv};
        if (all)
            args << "--all-fields";
        const Run e = bth(args);
        QCOMPARE(e.code, 0);
        QVERIFY2(e.out.startsWith("exported 31 items"), qPrintable(e.out));
        QVERIFY(readAll(csv).startsWith("\"title\","));
        QCOMPARE(readAll(csv).contains("\"plot\""), all);
        QCOMPARE(bth({"new", target, "--name", "Copy"}).code, 0);
        const Run i = bth({"import-csv", target, csv});
        QCOMPARE(i.code, 0);
        QVERIFY2(i.out.contains("the line of captions was skipped"), qPrintable(i.out));
        QVERIFY(i.out.contains("imported 31 items"));
        QVERIFY(i.out.contains("saved " + target));
        QVERIFY(QFile::exists(target + ".000"));
        QVERIFY(bth({"info", target}).out.contains("items: 31"));
        // Exporting the copy gives the same file.
        const QString again = path(all ? "all2.csv" : "grid2.csv");
        args[1] = target;
        args[2] = again;
        QCOMPARE(bth(args).code, 0);
        QCOMPARE(readAll(again), readAll(csv));
    }
}

void TestBthCsv::dryRunChangesNothing()
{
    const QString target = path("dry.bth");
    QCOMPARE(bth({"new", target, "--name", "Dry"}).code, 0);
    QFile csv(path("dry.csv"));
    QVERIFY(csv.open(QIODevice::WriteOnly));
    csv.write("title;authors;\r\nFirst book;Anna Adler;\r\n\"Second\r\nbook\";Boris Berg;\r\nbad;line;;\r\n");
    csv.close();
    const QByteArray before = [&] { QFile f(target); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    const Run r = bth({"import-csv", target, csv.fileName(), "--dry-run"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains("  + First book\n  + Second book\n"), qPrintable(r.out));
    QVERIFY(r.out.contains("1 lines with another number of cells were skipped"));
    QVERIFY(r.out.contains("would import 2 items"));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QVERIFY(!QFile::exists(target + ".000"));
}

void TestBthCsv::goodreads()
{
    const QString target = path("goodreads.bth");
    QCOMPARE(bth({"new", target, "--name", "Goodreads"}).code, 0);
    const Run r = bth({"import-csv", target, QStringLiteral(TH_SOURCE_DIR "/tests/data/goodreads_library_export.csv")});
    QCOMPARE(r.code, 0);
    QVERIFY(r.out.contains("a Goodreads library export"));
    QVERIFY(r.out.contains("imported 3 items"));
    const QString dump = items(target);
    QVERIFY2(dump.contains("\"9780345391803\""), qPrintable(dump));
    QVERIFY(dump.contains("\"Pratchett, Terry\""));
    QVERIFY(dump.contains("\"Gaiman, Neil\""));
    QVERIFY(dump.contains("Les Misérables"));
    QVERIFY(!dump.contains("=\\\""));
}

void TestBthCsv::passwords_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("export-csv") << "export-csv";
    QTest::newRow("import-csv") << "import-csv";
    QTest::newRow("report") << "report";
}

void TestBthCsv::passwords()
{
    QFETCH(QString, command);
    const QString locked = path("locked-" + command + ".bth");
    QVERIFY(QFile::copy(path("sample.bth"), locked));
    QCOMPARE(bth({"set-password", locked, "--new-password", "secret"}).code, 0);
    QStringList args{command, locked};
    if (command == "report")
        args << "--pdf" << path("locked.pdf");
    else
        args << path("grid.csv");
    QCOMPARE(bth(args).code, 3);
    QCOMPARE(bth(args + QStringList{"--password", "wrong"}).code, 3);
    const Run ok = bth(args + QStringList{"--password", "secret"});
    QVERIFY2(ok.code == 0, qPrintable(ok.err));
}

void TestBthCsv::reports()
{
    const Run h = bth({"report", path("sample.bth"), "--html", path("html/out")});
    QCOMPARE(h.code, 0);
    QVERIFY2(h.out.contains("31 item pages"), qPrintable(h.out));
    const QString index = readAll(path("html/out/index.html"));
    QVERIFY(index.contains("<a href=\"items/item0.html\">"));
    QCOMPARE(QDir(path("html/out/items")).entryList({"item*.html"}).size(), 31);
    const Run p = bth({"report", path("sample.bth"), "--pdf", path("list")});
    QCOMPARE(p.code, 0);
    QFile pdf(path("list.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
}

void TestBthCsv::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("export needs two files") << QStringList{"export-csv", "a.bth"} << "export-csv needs FILE OUT.csv";
    QTest::newRow("report needs a kind") << QStringList{"report", "a.bth"} << "either --html DIR or --pdf OUT.pdf";
    QTest::newRow("report takes one kind") << QStringList{"report", "a.bth", "--html", "x", "--pdf", "y"}
                                           << "either --html DIR or --pdf OUT.pdf";
    QTest::newRow("dry-run is import's") << QStringList{"export-csv", "a.bth", "b.csv", "--dry-run"}
                                         << "unknown option '--dry-run'";
}

void TestBthCsv::usage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = bth(args);
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

QTEST_GUILESS_MAIN(TestBthCsv)
#include "tst_bthcsv.moc"
