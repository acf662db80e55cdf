// bth export-csv, import-csv and report, run as the user runs them.
#include "testkit/testenv.h"
#include "bthprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

// Runs the bth command-line program as a separate process, through runBth or directly with
// QProcess, and checks its exit code, its output and error text, and the files it leaves behind.
// initTestCase builds one sample collection of 31 items in a temporary directory. Most tests read
// that sample, and each import test first creates its own empty target with "new". Round trips are
// checked by exporting again and comparing the CSV text byte for byte, or by comparing the items
// section of bth dump. Refused or failing commands are checked by comparing the target's bytes
// before and after. Table-driven tests pair a _data function with rows read back through QFETCH.
class TestBthCsv : public QObject
{
    Q_OBJECT
    TestHome home;
    // Every file a test writes goes under this directory through path(), so a run leaves nothing
    // behind once the object is destroyed.
    QTemporaryDir dir;

    using Run = BthRun;
    Run bth(const QStringList &args) { return runBth(args); }
    QString path(const QString &name) const { return dir.filePath(name); }
    static QString readAll(const QString &file)
    {
        QFile f(file);
        // Returns an empty string when the file cannot be opened, so two missing files compare
        // equal.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // The items of a collection as bth dump shows them.
    QString items(const QString &file, const QStringList &more = {})
    {
        const Run r = bth(QStringList{"dump", file} + more);
        // Cuts the dump text from the "items" key up to the "persons" key. If "persons" is absent,
        // end is -1 and mid gets a negative length, which returns the rest of the text; for
        // example at=100 gives mid(100, -101). If "items" is absent, the result is empty.
        const qsizetype at = r.out.indexOf(QLatin1String("\"items\""));
        const qsizetype end = r.out.indexOf(QLatin1String("\"persons\""));
        return at < 0 ? QString() : r.out.mid(at, end - at);
    }

private slots:
    void initTestCase();
    void exportImportRoundTrip();
    void dryRunChangesNothing();
    void goodreads();
    void strayQuotesNamed();
    void filesOfOtherPrograms_data();
    void filesOfOtherPrograms();
    void refusedFiles_data();
    void refusedFiles();
    void choicesAddedOnRequest();
    void numberTableRoundTrip();
    void exportUnderFileSizeLimit();
    void exportToFullDevice();
    void passwords_data();
    void passwords();
    void reports();
    void usage_data();
    void usage();
};

// Runs once before all tests; sample.bth is shared by the round trip, export, password and report
// tests.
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
        // 31 is the number of items in the sample.
        QVERIFY2(e.out.startsWith("exported 31 items"), qPrintable(e.out));
        QVERIFY(readAll(csv).startsWith("\"title\","));
        QCOMPARE(readAll(csv).contains("\"plot\""), all);
        QCOMPARE(bth({"new", target, "--name", "Copy"}).code, 0);
        const Run i = bth({"import-csv", target, csv});
        QCOMPARE(i.code, 0);
        QVERIFY2(i.out.contains("the line of captions was skipped"), qPrintable(i.out));
        QVERIFY(i.out.contains("imported 31 items"));
        QVERIFY(i.out.contains("saved " + target));
        // Import is expected to leave a file named after the target plus ".000"; the dry-run test
        // expects it to be absent.
        QVERIFY(QFile::exists(target + ".000"));
        QVERIFY(bth({"info", target}).out.contains("items: 31"));
        // Exporting the copy gives the same file.
        const QString again = path(all ? "all2.csv" : "grid2.csv");
        // Reuses the same argument list, including --all-fields when set, so the copy is exported
        // exactly as the sample was.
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
    // The open result is not checked; the captured bytes are simply empty if the file cannot be
    // read.
    const QByteArray before = [&] {
        QFile f(target);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const Run r = bth({"import-csv", target, csv.fileName(), "--dry-run"});
    QCOMPARE(r.code, 0);
    // The line break inside the quoted title is expected to appear as a space in the listing.
    QVERIFY2(r.out.contains("  + First book\n  + Second book\n"), qPrintable(r.out));
    QVERIFY2(r.out.contains("1 line was skipped (line 5)"), qPrintable(r.out));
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

void TestBthCsv::strayQuotesNamed()
{
    const QString target = path("stray.bth");
    QCOMPARE(bth({"new", target, "--name", "Stray"}).code, 0);
    const Run r = bth({"import-csv", target, QStringLiteral(TH_SOURCE_DIR "/tests/data/csv/stray_quote.csv")});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains("2 lines were skipped (lines 202, 294)"), qPrintable(r.out));
    QVERIFY(r.out.contains("imported 298 items"));
    QVERIFY(bth({"info", target}).out.contains("items: 298"));
    // A value with an embedded double quote, as it looks after JSON escaping in the dump.
    QVERIFY(items(target).contains("\"290\\\" Vinyl Records\""));
}

void TestBthCsv::filesOfOtherPrograms_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QString>("value"); // as bth dump shows it
    // Each row gives the source file, the item count expected, the column mapping bth should print
    // in order, and one value that must reach the dump.
    QTest::newRow("python") << "python_books.csv" << 4 << QStringList{"-> title", "-> genre", "-> price", "-> authors"}
                            << "\"Chu, Cy\"";
    QTest::newRow("tellico") << "tellico_export.csv" << 4
                             << QStringList{"-> title", "-> authors", "-> publ", "-> pages", "-> genre"}
                             << "\"Neil Gaiman\"";
    QTest::newRow("spreadsheet unicode text")
        << "spreadsheet_unicode.txt" << 2 << QStringList{"-> title", "-> authors", "-> price"}
        << "\"Émile Zola, Germinal\"";
}

void TestBthCsv::filesOfOtherPrograms()
{
    QFETCH(QString, file);
    QFETCH(QStringList, columns);
    QFETCH(QString, value);
    const QString target = path(file + ".bth");
    QCOMPARE(bth({"new", target, "--name", "Other"}).code, 0);
    const Run r = bth({"import-csv", target, QStringLiteral(TH_SOURCE_DIR "/tests/data/csv/") + file});
    QCOMPARE(r.code, 0);
    // Column numbers in the output are 1-based, hence i + 1.
    for (int i = 0; i < columns.size(); ++i)
        QVERIFY2(r.out.contains(QStringLiteral("  column %1: %2\n").arg(i + 1).arg(columns.at(i))), qPrintable(r.out));
    // Every column of these files must be mapped to some field.
    QVERIFY(!r.out.contains("not used"));
    QFETCH(int, count);
    QVERIFY2(r.out.contains(QStringLiteral("imported %1 items").arg(count)), qPrintable(r.out));
    QVERIFY(!r.out.contains("skipped"));
    QVERIFY2(items(target).contains(value), qPrintable(items(target)));
}

void TestBthCsv::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("why");
    // A failed QVERIFY here aborts the data function, so no rows are run.
    QFile random(QStringLiteral(TH_SOURCE_DIR "/tests/data/csv/random.bin"));
    QVERIFY(random.open(QIODevice::ReadOnly));
    QTest::newRow("random bytes") << random.readAll() << "not a text file";
    QTest::newRow("no field named") << QByteArray("colour,weight\nred,3\n") << "names a field";
}

void TestBthCsv::refusedFiles()
{
    QFETCH(QByteArray, bytes);
    // The data tag with spaces replaced gives one target per row, for example
    // "refused-random-bytes.bth".
    const QString target = path(QStringLiteral("refused-%1.bth").arg(QTest::currentDataTag()).replace(' ', '-'));
    QCOMPARE(bth({"new", target, "--name", "Refused"}).code, 0);
    // The same refused.csv is rewritten for each row before bth reads it.
    QFile in(path("refused.csv"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write(bytes);
    in.close();
    const QByteArray before = [&] {
        QFile f(target);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const Run r = bth({"import-csv", target, in.fileName()});
    QVERIFY(r.code != 0);
    QFETCH(QString, why);
    // The message must give both the reason for this row and the statement that nothing was
    // imported.
    QVERIFY2(r.err.contains(why) && r.err.contains("nothing was imported"), qPrintable(r.err));
    QVERIFY(!r.out.contains("imported"));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestBthCsv::choicesAddedOnRequest()
{
    const QString csv = QStringLiteral(TH_SOURCE_DIR "/tests/data/csv/python_books.csv");
    const QString target = path("choices.bth");
    QCOMPARE(bth({"new", target, "--name", "Choices"}).code, 0);
    const Run dry = bth({"import-csv", target, csv, "--dry-run"});
    // The dry run lists the genre values missing from the field's choices and points to
    // --add-choices.
    QVERIFY2(dry.out.contains("  Genre: 2 values are not among the choices: Coocking, Gardening\n"),
             qPrintable(dry.out));
    QVERIFY(dry.out.contains("--add-choices"));
    const Run r = bth({"import-csv", target, csv, "--add-choices"});
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains("these values were added to the choices"), qPrintable(r.out));
    const Run d = bth({"dump", target});
    QStringList genres;
    // Walks the "fields" array of the dump JSON, finds the field whose key is genre and collects
    // its choices in order.
    for (const QJsonValue f : QJsonDocument::fromJson(d.out.toUtf8()).object().value("fields").toArray())
        if (f.toObject().value("key").toString() == QLatin1String("genre"))
            for (const QJsonValue c : f.toObject().value("choices").toArray())
                genres.append(c.toString());
    // The new values must be appended after the existing last choice, in the order the dry run
    // named them.
    QCOMPARE(genres.mid(genres.size() - 3), (QStringList{"War", "Coocking", "Gardening"}));
    // The values are kept with the items.
    const Run e = bth({"export-csv", target, path("choices.csv"), "--all-fields"});
    QCOMPARE(e.code, 0);
    const QString text = readAll(path("choices.csv"));
    // Multi-value fields are exported joined with "; ", keeping the trailing separator.
    QVERIFY2(text.contains("\"Coocking; Adventure; \""), qPrintable(text));
    QVERIFY(text.contains("\"Gardening; \""));
}

void TestBthCsv::numberTableRoundTrip()
{
    // Prices written by another program, exported and read back: every
    // number keeps its digits, none is written with an exponent.
    const QStringList prices{"1234567.89", "10000.01", "0.1", "12.5", "99999999.99", "123456789012.34", "0.07", "3"};
    QFile in(path("numbers.csv"));
    QVERIFY(in.open(QIODevice::WriteOnly));
    in.write("title,price,value\n");
    for (int i = 0; i < prices.size(); ++i)
        in.write(QStringLiteral("Book %1,%2,%3\n").arg(i).arg(prices.at(i), prices.at(prices.size() - 1 - i)).toUtf8());
    in.close();
    const QString first = path("numbers.bth");
    QCOMPARE(bth({"new", first, "--name", "Numbers"}).code, 0);
    QCOMPARE(bth({"import-csv", first, in.fileName()}).code, 0);
    QCOMPARE(bth({"export-csv", first, path("numbers-out.csv"), "--all-fields"}).code, 0);
    const QString exported = readAll(path("numbers-out.csv"));
    for (const QString &price : prices)
        QVERIFY2(exported.contains(QLatin1Char('"') + price + QLatin1Char('"')), qPrintable(price));
    QVERIFY(!exported.contains(QRegularExpression(QStringLiteral("\"[0-9.]+e[-+]?[0-9]+\""))));
    const QString second = path("numbers2.bth");
    QCOMPARE(bth({"new", second, "--name", "Numbers"}).code, 0);
    QCOMPARE(bth({"import-csv", second, path("numbers-out.csv")}).code, 0);
    // Reading the export back must give the same items, and exporting again must give the same
    // bytes.
    QCOMPARE(items(second), items(first));
    QCOMPARE(bth({"export-csv", second, path("numbers-again.csv"), "--all-fields"}).code, 0);
    QCOMPARE(readAll(path("numbers-again.csv")), exported);
}

void TestBthCsv::exportUnderFileSizeLimit()
{
    // An export that cannot be written whole fails, says why and leaves the
    // earlier file as it was.
    const QString csv = path("limited.csv");
    QFile earlier(csv);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("\"title\",\r\n\"the earlier export\",\r\n");
    earlier.close();
    const QByteArray before = readAll(csv).toUtf8();
    // Started directly rather than through runBth, so that a modifier can change the child's
    // limits.
    QProcess p;
    // Runs in the child after fork and before exec, so the signal setting and the limit carry into
    // bth.
    p.setChildProcessModifier([] {
        // A write over 2 KB fails (EFBIG) instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        // Soft and hard limits are both 2048 bytes; the --all-fields export of the sample must
        // exceed them for this test to mean anything.
        const rlimit limit{2048, 2048};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    p.start(QStringLiteral(TH_BIN_DIR "/bth"), {"export-csv", path("sample.bth"), csv, "--all-fields"});
    QVERIFY(p.waitForFinished(120000));
    // A normal exit shows the process was not killed by SIGXFSZ.
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(p.exitCode() != 0, qPrintable(out));
    QVERIFY(!out.contains("exported"));
    QVERIFY2(err.contains(csv + ": cannot be written (not all of it could be written"), qPrintable(err));
    QCOMPARE(readAll(csv).toUtf8(), before);
    // Hidden files are listed too, so any leftover file whose name starts with limited.csv makes
    // the list longer than the original alone.
    QCOMPARE(QDir(dir.path()).entryList({"limited.csv*"}, QDir::Files | QDir::Hidden), QStringList{"limited.csv"});
}

void TestBthCsv::exportToFullDevice()
{
    // A device is written to, never replaced; its failure is reported.
    const QString full = QStringLiteral("/dev/full");
    // Skipped where /dev/full is missing or is a regular file, since only a device shows the write
    // failure.
    if (!QFileInfo(full).exists() || QFileInfo(full).isFile())
        QSKIP("no /dev/full");
    const Run r = bth({"export-csv", path("sample.bth"), full});
    QVERIFY(r.code != 0);
    QVERIFY(!r.out.contains("exported"));
    QVERIFY2(r.err.contains("/dev/full: cannot be written ("), qPrintable(r.err));
    // The device must still exist and must not have been replaced by a regular file.
    QVERIFY(QFileInfo(full).exists() && !QFileInfo(full).isFile());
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
    // Each row gets its own copy, because set-password changes the file it is given.
    QVERIFY(QFile::copy(path("sample.bth"), locked));
    QCOMPARE(bth({"set-password", locked, "--new-password", "secret"}).code, 0);
    QStringList args{command, locked};
    if (command == "report")
        args << "--pdf" << path("locked.pdf");
    else
        args << path("grid.csv");
    // Exit code 3 is expected both without a password and with a wrong one; usage errors give 2
    // instead.
    QCOMPARE(bth(args).code, 3);
    QCOMPARE(bth(args + QStringList{"--password", "wrong"}).code, 3);
    const Run ok = bth(args + QStringList{"--password", "secret"});
    QVERIFY2(ok.code == 0, qPrintable(ok.err));
}

void TestBthCsv::reports()
{
    // The nested output directory html/out does not exist beforehand.
    const Run h = bth({"report", path("sample.bth"), "--html", path("html/out")});
    QCOMPARE(h.code, 0);
    QVERIFY2(h.out.contains("31 item pages"), qPrintable(h.out));
    const QString index = readAll(path("html/out/index.html"));
    QVERIFY(index.contains("<a href=\"items/item0.html\">"));
    QCOMPARE(QDir(path("html/out/items")).entryList({"item*.html"}).size(), 31);
    // The folder holds every picture its pages show and links them within
    // itself, so it can be zipped and opened anywhere.
    const QDir items(path("html/out/items"));
    // Static, so the pattern is compiled only once.
    static const QRegularExpression source(QStringLiteral("src=\"([^\"]*)\""));
    int pictures = 0;
    for (const QString &name : items.entryList({"item*.html"})) {
        const QString page = readAll(items.filePath(name));
        for (auto m = source.globalMatch(page); m.hasNext();) {
            const QString address = m.next().captured(1);
            QVERIFY2(QUrl(address).isRelative(), qPrintable(name + ": " + address));
            // Percent-decoded and resolved against the items directory; cleanPath folds "..", so
            // "../pics/a%20b.jpg" becomes html/out/pics/a b.jpg and any path leaving html/out
            // fails the startsWith check.
            const QString file = QDir::cleanPath(items.filePath(QUrl::fromPercentEncoding(address.toUtf8())));
            QVERIFY2(file.startsWith(path("html/out/")) && QFileInfo::exists(file), qPrintable(name + ": " + address));
            ++pictures;
        }
    }
    QVERIFY2(pictures > 0, "the sample's covers are shown");
    // The name is given without an extension; list.pdf is expected, so ".pdf" is appended.
    const Run p = bth({"report", path("sample.bth"), "--pdf", path("list")});
    QCOMPARE(p.code, 0);
    QFile pdf(path("list.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // Every PDF file begins with these five bytes.
    QCOMPARE(pdf.read(5), QByteArray("%PDF-"));
}

void TestBthCsv::usage_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    // Each row gives arguments bth must refuse and text its error must contain.
    QTest::newRow("export needs two files") << QStringList{"export-csv", "a.bth"} << "export-csv needs FILE OUT.csv";
    QTest::newRow("report needs a kind") << QStringList{"report", "a.bth"} << "either --html DIR or --pdf OUT.pdf";
    QTest::newRow("report takes one kind")
        << QStringList{"report", "a.bth", "--html", "x", "--pdf", "y"} << "either --html DIR or --pdf OUT.pdf";
    QTest::newRow("dry-run is import's") << QStringList{"export-csv", "a.bth", "b.csv", "--dry-run"}
                                         << "unknown option '--dry-run'";
}

void TestBthCsv::usage()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    const Run r = bth(args);
    // Exit code 2 is expected for every usage error in the table.
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
}

// Uses a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestBthCsv)
#include "tst_bthcsv.moc"
