// The Debian packages: built with cpack from this build, their files and
// control fields checked, unpacked into a temporary root and run from there.
#include "app/appsettings.h"
#include "app/instanceserver.h"
#include "testenv.h"

#include <QDirIterator>
#include <QLocalSocket>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Result of one child process; code stays -1 when it did not start, ran past its timeout or
// crashed, so one check on code == 0 catches all three.
struct Run {
    int code = -1;
    QByteArray out;
    QByteArray err;
};

// Runs program synchronously with the given environment, allowing ten seconds to start and
// timeoutMs to finish; the four-minute default leaves room for cpack building both packages.
Run run(const QString &program, const QStringList &args,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int timeoutMs = 240000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    Run r;
    if (!p.waitForStarted(10000))
        return r;
    // On timeout the process is killed and reaped before returning, so no child outlives the call;
    // its output is dropped.
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    // After a crash the exit code means nothing, so it is reported as -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Output is read only after exit, so all of it stays buffered in QProcess until then.
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// The command names of the tool's help, in its order.
QStringList bthCommands(const QString &help)
{
    QStringList names;
    // Takes the text between a line "Commands:" and the next blank line; a command line is two
    // spaces then a lowercase name, so "  export-csv  Write ..." yields export-csv, while lines
    // indented further, whose third character is a space, are not taken.
    const QString section = help.section(QStringLiteral("\nCommands:\n"), 1).section(QStringLiteral("\n\n"), 0, 0);
    static const QRegularExpression command(QStringLiteral("^  ([a-z][a-z-]*)"), QRegularExpression::MultilineOption);
    for (auto it = command.globalMatch(section); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

class TestPackage : public QObject
{
    Q_OBJECT
private:
    TestHome *home = nullptr;
    // cpack writes both .deb files here.
    QTemporaryDir out;
    // Both packages are unpacked into this one root, side by side as an install would lay them.
    QTemporaryDir root;
    QString deb; // the program
    QString cliDeb; // bth and the shared data

private slots:
    void initTestCase()
    {
        // The home replacement lives for the whole run and is deleted in cleanupTestCase.
        home = new TestHome;
        QVERIFY(out.isValid() && root.isValid());
        // Builds the Debian packages from this build's cpack config, writing them into out.
        const Run r = run(QStringLiteral(TH_CPACK),
                          {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                           QStringLiteral(TH_BUILD_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out.path()});
        // Only the last 2000 bytes of each stream go into the failure message.
        QVERIFY2(r.code == 0, r.out.right(2000) + r.err.right(2000));
        // Expected file names: package name, version and architecture joined by underscores.
        deb = out.path() + QStringLiteral("/tomeharbourage_" TH_VERSION "_amd64.deb");
        cliDeb = out.path() + QStringLiteral("/tomeharbourage-cli_" TH_VERSION "_amd64.deb");
        for (const QString &made : {deb, cliDeb}) {
            // On failure the message lists what cpack did write, so a changed file name shows at
            // once.
            QVERIFY2(QFile::exists(made), qPrintable(QDir(out.path()).entryList().join(QLatin1Char(' '))));
            // dpkg -x unpacks without installing or running package scripts; both go into root so
            // the program can reach the data the tool's package brings.
            QCOMPARE(run(QStringLiteral("dpkg"), {QStringLiteral("-x"), made, root.path()}).code, 0);
        }
    }
    void cleanupTestCase() { delete home; }

    void fileList_data()
    {
        QTest::addColumn<bool>("cli");
        QTest::addColumn<QStringList>("paths");
        // Files each package must contain; paths ending in a slash are the directory lines of the
        // listing.
        QTest::newRow("tomeharbourage-cli") << true
                                            << QStringList{"./usr/bin/bth",
                                                           "./usr/share/tomeharbourage/thdata/languages/deutsch.lng",
                                                           "./usr/share/tomeharbourage/thdata/images/thicon.png",
                                                           "./usr/share/tomeharbourage/thdata/templates/",
                                                           "./usr/share/tomeharbourage/thdata/samples/",
                                                           "./usr/share/man/man1/bth.1.gz",
                                                           "./usr/share/bash-completion/completions/bth",
                                                           "./usr/share/zsh/vendor-completions/_bth",
                                                           "./usr/share/fish/vendor_completions.d/bth.fish",
                                                           "./usr/share/doc/tomeharbourage-cli/copyright",
                                                           "./usr/share/doc/tomeharbourage-cli/changelog.gz",
                                                           "./usr/share/lintian/overrides/tomeharbourage-cli"};
        QTest::newRow("tomeharbourage") << false
                                        << QStringList{
                                               "./usr/bin/tomeharbourage",
                                               "./usr/share/applications/tomeharbourage.desktop",
                                               "./usr/share/icons/hicolor/16x16/apps/tomeharbourage.png",
                                               "./usr/share/icons/hicolor/48x48/apps/tomeharbourage.png",
                                               "./usr/share/icons/hicolor/256x256/apps/tomeharbourage.png",
                                               "./usr/share/icons/hicolor/512x512/apps/tomeharbourage.png",
                                               "./usr/share/icons/hicolor/scalable/apps/tomeharbourage.svg",
                                               "./usr/share/mime/packages/tomeharbourage.xml",
                                               "./usr/share/metainfo/example.vorlix.Tomeharbourage.metainfo.xml",
                                               "./usr/share/man/man1/tomeharbourage.1.gz",
                                               "./usr/share/doc/tomeharbourage/copyright",
                                               "./usr/share/tomeharbourage/thdata/manual/english.html",
                                               "./usr/share/tomeharbourage/thdata/manual/deutsch.html",
                                               "./usr/share/doc/tomeharbourage/changelog.gz"};
    }

    void fileList()
    {
        QFETCH(bool, cli);
        QFETCH(QStringList, paths);
        const Run r = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), cli ? cliDeb : deb});
        QCOMPARE(r.code, 0);
        QStringList files;
        // dpkg-deb -c prints one tar-style line per entry with the path last, so the last
        // space-separated field is taken.
        for (const QString &line : QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            files << line.section(QLatin1Char(' '), -1);
        for (const QString &path : paths)
            QVERIFY2(files.contains(path), qPrintable(path));
        // Each file is in one package only, and nothing of the build or the tests goes in.
        const QString other = cli ? QStringLiteral("./usr/bin/tomeharbourage") : QStringLiteral("./usr/bin/bth");
        // Neither package may carry the other's program.
        QVERIFY(!files.contains(other));
        // filter matches substrings, so any path with tst_ or README.md anywhere in it fails.
        QVERIFY(!files.filter(QStringLiteral("tst_")).size());
        QVERIFY(!files.filter(QStringLiteral("README.md")).size());
    }

    void controlFields()
    {
        // Returns the package's control text, or empty when dpkg-deb fails, which makes every
        // field check below fail.
        auto control = [](const QString &file) {
            const Run r = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), file});
            return r.code == 0 ? QString::fromUtf8(r.out) : QString();
        };
        // Value of a one-line field: the text after "\nName: " up to the next newline.
        auto field = [](const QString &text, const QString &name) {
            return text.section(QLatin1Char('\n') + name + QStringLiteral(": "), 1).section(QLatin1Char('\n'), 0, 0);
        };
        // The added newline lets Package, the first line of the control text, be found like every
        // other field.
        const QString gui = QLatin1Char('\n') + control(deb);
        const QString cli = QLatin1Char('\n') + control(cliDeb);
        QCOMPARE(field(gui, QStringLiteral("Package")), QStringLiteral("tomeharbourage"));
        QCOMPARE(field(cli, QStringLiteral("Package")), QStringLiteral("tomeharbourage-cli"));
        for (const QString &c : {gui, cli}) {
            QCOMPARE(field(c, QStringLiteral("Version")), QStringLiteral(TH_VERSION));
            QCOMPARE(field(c, QStringLiteral("Architecture")), QStringLiteral("amd64"));
            QVERIFY(!field(c, QStringLiteral("Maintainer")).isEmpty());
            // The synopsis is not repeated as the first line of the long text.
            const QString synopsis = field(c, QStringLiteral("Description"));
            QVERIFY(!synopsis.isEmpty());
            // Everything after the Description line is the long text, and it must not contain the
            // synopsis again.
            QVERIFY(!c.section(QStringLiteral("Description: "), 1).section(QLatin1Char('\n'), 1).contains(synopsis));
        }
        QCOMPARE(field(gui, QStringLiteral("Description")), QStringLiteral("catalogue for book collectors"));
        QCOMPARE(field(gui, QStringLiteral("Recommends")), QStringLiteral("xdg-utils"));
        // Dependencies computed from the programs' libraries; the program needs
        // the tool's package for its data, the tool needs no widget or web engine.
        const QString guiDepends = field(gui, QStringLiteral("Depends"));
        // The program's package must pin the tool's package to this same version.
        QVERIFY2(guiDepends.contains(QStringLiteral("tomeharbourage-cli (= " TH_VERSION ")")), qPrintable(guiDepends));
        // Qt's own translations: its dialogs and key names in the program's language.
        for (const char *lib : {"libc6", "libqt6core6", "libqt6widgets6", "libqt6network6", "qt6-translations-l10n"})
            QVERIFY2(guiDepends.contains(QLatin1String(lib)), qPrintable(guiDepends));
        const QString cliDepends = field(cli, QStringLiteral("Depends"));
        for (const char *lib : {"libc6", "libqt6core6", "libqt6sql6-sqlite"})
            QVERIFY2(cliDepends.contains(QLatin1String(lib)), qPrintable(cliDepends));
        // None of these libraries may appear among the tool's dependencies.
        for (const char *lib : {"libqt6widgets6", "libqt6webengine", "libqt6multimedia", "libopencv"})
            QVERIFY2(!cliDepends.contains(QLatin1String(lib)), qPrintable(cliDepends));
    }

    // Debian's package checker finds nothing beyond what the overrides explain.
    void lintianIsClean()
    {
        // Skipped, not failed, where lintian is absent.
        if (QStandardPaths::findExecutable(QStringLiteral("lintian")).isEmpty())
            QSKIP("lintian is not installed");
        // --fail-on turns errors and warnings into a non-zero exit; the output is also scanned for
        // E: and W: tags, an error tag counting at the very start or after a newline.
        const Run r = run(QStringLiteral("lintian"),
                          {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), deb, cliDeb});
        QVERIFY2(r.code == 0, r.out + r.err);
        QVERIFY2(!r.out.contains("\nE: ") && !r.out.startsWith("E: ") && !r.out.contains("W: "), r.out);
    }

    // The packaged manual page has the parts a reader looks for (that it names
    // every command and option of the help is checked with the tool's tests).
    void manualPageHasItsSections()
    {
        // gzip -dc writes the unpacked page to stdout and leaves the file as it is.
        const Run page = run(QStringLiteral("gzip"),
                             {QStringLiteral("-dc"), root.path() + QStringLiteral("/usr/share/man/man1/bth.1.gz")});
        QCOMPARE(page.code, 0);
        const QString man = QString::fromUtf8(page.out);
        for (const char *section :
             {".SH COMMANDS", ".SH OPTIONS", ".SH EXAMPLES", ".SH ENVIRONMENT", ".SH EXIT STATUS"})
            QVERIFY2(man.contains(QLatin1String(section)), section);
        // These words must appear somewhere in the page text.
        for (const char *word : {"TH_CAMERA_SOURCE", "hosts.cfg", "XDG_DATA_HOME"})
            QVERIFY2(man.contains(QLatin1String(word)), word);
    }

    // Shell completion asks the installed tool for its commands and options.
    void shellCompletion()
    {
        const QString share = root.path() + QStringLiteral("/usr/share/");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The unpacked bin directory comes first in PATH, so the completion script reaches the
        // packaged bth when it asks for commands and options.
        env.insert(QStringLiteral("PATH"),
                   root.path() + QStringLiteral("/usr/bin:") + env.value(QStringLiteral("PATH")));
        // Calls the completion function _bth as bash would: COMP_WORDS holds the words, COMP_CWORD
        // the index of the one being completed, and COMPREPLY is printed one entry per line. The
        // first arg fills %1 and %2, the second %3.
        auto complete = [&](const QString &words, int index) {
            const QString script
                = QStringLiteral(
                      "source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; _bth; printf '%s\\n' \"${COMPREPLY[@]}\"")
                      .arg(share + QStringLiteral("bash-completion/completions/bth"), words)
                      .arg(index);
            return QString::fromUtf8(run(QStringLiteral("bash"), {QStringLiteral("-c"), script}, env, 30000).out)
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        };
        // The expected commands come from the packaged tool's own help, so completion is checked
        // against it rather than a copied list.
        const QStringList commands = bthCommands(
            QString::fromUtf8(run(root.path() + QStringLiteral("/usr/bin/bth"), {QStringLiteral("--help")}).out));
        QVERIFY(!commands.isEmpty());
        // Completing an empty second word must offer every command.
        QStringList offered = complete(QStringLiteral("bth ''"), 1);
        for (const QString &command : commands)
            QVERIFY2(offered.contains(command), qPrintable(offered.join(QLatin1Char(' '))));
        // A prefix narrows the offer: ex gives export-csv but not info.
        offered = complete(QStringLiteral("bth ex"), 1);
        QVERIFY2(offered.contains(QStringLiteral("export-csv")) && !offered.contains(QStringLiteral("info")),
                 qPrintable(offered.join(QLatin1Char(' '))));
        // Index 2 is "--p" after the report command; the matching options must come back exactly,
        // in this order.
        offered = complete(QStringLiteral("bth report --p"), 2);
        QCOMPARE(offered, QStringList({QStringLiteral("--password"), QStringLiteral("--password-file"),
                                       QStringLiteral("--pdf")}));
        // Index 4 is "go", the value of --source, so the offer is source names, here only
        // googlebooks.
        offered = complete(QStringLiteral("bth add x.bth --source go"), 4);
        QCOMPARE(offered, QStringList{QStringLiteral("googlebooks")});

        // The other shells' files at least parse, where those shells exist.
        for (const auto &[shell, file] : {std::pair{"zsh", "zsh/vendor-completions/_bth"},
                                          std::pair{"fish", "fish/vendor_completions.d/bth.fish"}}) {
            // A shell that is not installed is skipped; -n only parses the file without running
            // it.
            if (QStandardPaths::findExecutable(QLatin1String(shell)).isEmpty())
                continue;
            const Run r = run(QLatin1String(shell), {QStringLiteral("-n"), share + QLatin1String(file)}, env, 30000);
            QVERIFY2(r.code == 0, r.err);
        }
    }

    void unpackedProgramsFindTheirData()
    {
        const QString bin = root.path() + QStringLiteral("/usr/bin/");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // offscreen lets the programs start where no display exists.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        Run r = run(bin + QStringLiteral("bth"), {QStringLiteral("--version")}, env, 30000);
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.startsWith("bth " TH_VERSION "\n"));
        // The tool reports its data folder with the unpacked root resolved, so the expected line
        // uses the canonical path.
        const QByteArray data = QFile::encodeName(QDir(root.path()).canonicalPath())
                                + "/usr/share/tomeharbourage/thdata/\n";
        QVERIFY2(r.out.contains("data: " + data), r.out);

        // A new collection is made in the test home and must pass the tool's own verify.
        const QString made = home->path() + QStringLiteral("/Made.bth");
        r = run(bin + QStringLiteral("bth"),
                {QStringLiteral("new"), made, QStringLiteral("--name"), QStringLiteral("Made")}, env, 30000);
        QVERIFY2(r.code == 0, r.err);
        r = run(bin + QStringLiteral("bth"), {QStringLiteral("verify"), made}, env, 30000);
        QVERIFY2(r.code == 0, r.out + r.err);

        // With no platform and no display set, the program's --version must still answer and exit
        // 0.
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
            // The inner scope ends this settings object right after save, before the program is
            // started.
            CAppSettings s;
            s.startupAnimation = 2;
            s.updateCheck = 0;
            s.backupCount = 0;
            s.save();
        }
        const QString bin = root.path() + QStringLiteral("/usr/bin/");
        const QString file = home->path() + QStringLiteral("/Handed.bth");
        // The file is made with the packaged tool, so the second start names a valid collection.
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
        // True once the first instance accepts a connection on its local socket; each probe waits
        // up to 100 ms and the QTRY macro repeats it for up to 20 s.
        auto listening = [] {
            QLocalSocket probe;
            probe.connectToServer(CInstanceServer::socketPath());
            return probe.waitForConnected(100);
        };
        QTRY_VERIFY_WITH_TIMEOUT(listening(), 20000);
        // The second start, given the file, must exit 0 while the first keeps running.
        const Run second = run(bin + QStringLiteral("tomeharbourage"), {file}, env, 20000);
        QCOMPARE(second.code, 0);
        // Loads the settings afresh on each poll, so a list saved since the last poll is seen.
        auto known = [] {
            CAppSettings s;
            s.load();
            return s.knownCollections;
        };
        QTRY_VERIFY_WITH_TIMEOUT(known().contains(file), 15000);
        // The hand-over must not have ended the first instance.
        QCOMPARE(first.state(), QProcess::Running);
        // terminate asks the process to quit; kill follows only if it has not exited within five
        // seconds.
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
        // Exec takes one file through %f and MimeType ends with a semicolon; both lines are
        // matched whole between newlines.
        QVERIFY(entry.contains("\nExec=tomeharbourage %f\n"));
        QVERIFY(entry.contains("\nMimeType=application/x-tomeharbourage;\n"));

        // --no-net keeps appstreamcli from checking anything online, so the result does not depend
        // on the network.
        const Run r = run(QStringLiteral("appstreamcli"),
                          {QStringLiteral("validate"), QStringLiteral("--no-net"),
                           share + QStringLiteral("metainfo/example.vorlix.Tomeharbourage.metainfo.xml")});
        QVERIFY2(r.code == 0, r.out + r.err);
    }

    // The MIME definition recognises a collection by its name and by its bytes.
    void mimeTypeByNameAndContent()
    {
        const QString mime = root.path() + QStringLiteral("/usr/share/mime");
        // Builds the MIME cache inside the unpacked mime folder, where QMimeDatabase then reads
        // it.
        const Run r = run(QStringLiteral("update-mime-database"), {mime});
        QVERIFY2(r.code == 0, r.err);
        // Only the unpacked definitions count from here on.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(root.path() + QStringLiteral("/usr/share")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + QStringLiteral("/nothing")));

        // The first sample listed is copied under a .dat name, so only its bytes can identify it.
        const QString sample = QDir(root.path() + QStringLiteral("/usr/share/tomeharbourage/thdata/samples"))
                                   .entryList({QStringLiteral("*.bth")})
                                   .value(0);
        QVERIFY(!sample.isEmpty());
        const QString renamed = home->path() + QStringLiteral("/collection.dat");
        QVERIFY(
            QFile::copy(root.path() + QStringLiteral("/usr/share/tomeharbourage/thdata/samples/") + sample, renamed));
        // This file has the marker text away from the start and a .txt ending, so neither its name
        // nor its content may make it a collection.
        const QString text = home->path() + QStringLiteral("/notes.bth.txt");
        QFile notes(text);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write("BooksTomeharbourageFile-> is not at the start here\n");
        notes.close();

        QMimeDatabase db;
        // MatchExtension looks at the name only, so the path need not exist.
        QCOMPARE(db.mimeTypeForFile(QStringLiteral("/nowhere/Shelf.bth"), QMimeDatabase::MatchExtension).name(),
                 QStringLiteral("application/x-tomeharbourage"));
        QCOMPARE(db.mimeTypeForFile(renamed, QMimeDatabase::MatchContent).name(),
                 QStringLiteral("application/x-tomeharbourage"));
        QVERIFY(db.mimeTypeForFile(text, QMimeDatabase::MatchContent).name()
                != QStringLiteral("application/x-tomeharbourage"));
    }
};

// Runs with a QCoreApplication, since the test shows no widgets of its own.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
