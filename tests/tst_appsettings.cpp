/*
 * Tests CAppSettings against real files in a temporary data folder. The binary settings file is
 * built byte by byte with StreamBytes, then either compared with what save writes or fed to load.
 * The UTF-16 language list and translation files are written with the helpers below. Before each
 * test, init removes the settings file and the data folder, so every test starts as a first run.
 * The later tests check that the most recently loaded settings object answers thTr and
 * QCoreApplication::translate for the whole program, and that the shipped translation files keep
 * the line rules the loader enforces.
 */
#include "app/appsettings.h"
#include "app/translator.h"
#include "streambytes.h"
#include "testenv.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

namespace {

// Writes text as UTF-16 with a byte order mark, creating missing parent folders first; the
// language list and translation files are read in that encoding. A failed QVERIFY here records the
// failure but returns only from this helper.
void writeUtf16(const QString &path, const QString &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QTextStream ts(&f);
    ts.setEncoding(QStringConverter::Utf16);
    ts.setGenerateByteOrderMark(true);
    ts << text;
}

// Writes raw bytes, creating parent folders first, and checks that every byte was written, so a
// short file is never mistaken for a deliberately cut one.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The settings file of the documented layout, up to the known collections.
StreamBytes settingsHead(const QString &header = QStringLiteral("THSET"))
{
    StreamBytes b;
    // Field order, as saveWritesTheDocumentedLayout sets it: header, backup folder, language,
    // colour scheme, and the save-geometry flag.
    b.str(header).str(QStringLiteral("/backups")).str(QStringLiteral("Deutsch")).i32(7).boolean(true);
    // Window x, y, width and height, then autosave minutes, backup count and layout mode.
    b.i32(11).i32(22).i32(1111).i32(777).i32(15).i32(5).i32(3);
    // The four splitter sizes, then the startup animation value.
    b.i32(120).i32(640).i32(310).i32(290).i32(1);
    return b;
}

} // namespace

class TestAppSettings : public QObject
{
    Q_OBJECT
private:
    // Created once before the first test and deleted after the last, so it lives across every test
    // function.
    TestHome *home = nullptr;
    QTemporaryDir data;
    // The trailing slash matters: the expected folders and file paths below are formed by
    // appending "images/", "languages/" and similar straight onto this string.
    QString dataFolder() const { return data.path() + QStringLiteral("/thdata/"); }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        // These are set before any CAppSettings exists, because the default backup folder is
        // derived from them (see defaultsOfANewObject).
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    }
    void cleanupTestCase() { delete home; }
    void init()
    {
        // The settings file path is taken from a throwaway object and removed separately from the
        // data folder, so each test starts with no settings file and with firstRun true.
        QFile::remove(CAppSettings(nullptr, dataFolder()).settingsFilePath());
        QDir(dataFolder()).removeRecursively();
    }

    void defaultsOfANewObject()
    {
        CAppSettings s(nullptr, dataFolder());
        QVERIFY(s.firstRun);
        QCOMPARE(s.backupCount, 3);
        QCOMPARE(s.windowWidth, 1024);
        QCOMPARE(s.windowHeight, 650);
        QCOMPARE(s.layoutMode, 2);
        QCOMPARE(s.autoSaveMinutes, 3);
        QCOMPARE(s.updateCheck, 1);
        QVERIFY(s.backupFolder.endsWith(QLatin1String("/Vorlix Tomeharbourage Docs/Backup")));
        QVERIFY(!QFileInfo::exists(s.backupFolder)); // making the object touches no disk
        QCOMPARE(s.imagesFolder, dataFolder() + QStringLiteral("images/"));
        QCOMPARE(s.templatesFolder, dataFolder() + QStringLiteral("templates/"));
    }

    // Backups: a user without a settings file has three copies kept; a
    // settings file keeps the count it holds, off (0) included.
    void backupCountOfNewAndExistingSettings_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<qint32>("stored");
        QTest::addColumn<qint32>("loaded");
        QTest::newRow("no settings file") << false << 0 << 3;
        QTest::newRow("a file with backups off") << true << 0 << 0;
        QTest::newRow("a file with one copy") << true << 1 << 1;
        QTest::newRow("a file with ten copies") << true << 10 << 10;
    }
    void backupCountOfNewAndExistingSettings()
    {
        QFETCH(bool, fileThere);
        QFETCH(qint32, stored);
        QFETCH(qint32, loaded);
        // Used only to learn where the settings file lives; the object under test is made after
        // the file is written.
        CAppSettings probe(nullptr, dataFolder());
        if (fileThere) {
            StreamBytes b;
            // A complete layout with zero known collections and the null date-time, but without
            // the trailing category-tree byte; only the backup count differs between rows.
            b.str(QStringLiteral("THSET")).str(QStringLiteral("/backups")).str(QString()).i32(0).boolean(false);
            b.i32(10).i32(20).i32(1024).i32(650).i32(3).i32(stored).i32(2);
            b.i32(100).i32(600).i32(300).i32(300).i32(0);
            b.i32(0).u32(0).u32(0xFFFFFFFFu).i8(-1);
            writeBytes(probe.settingsFilePath(), b.data());
        }
        CAppSettings s(nullptr, dataFolder());
        s.load();
        // firstRun stays true only when no file existed; any readable file clears it.
        QCOMPARE(s.firstRun, !fileThere);
        QCOMPARE(s.backupCount, loaded);
        // Saved and read again, the count stays.
        s.save();
        CAppSettings again(nullptr, dataFolder());
        again.load();
        QCOMPARE(again.backupCount, loaded);
    }

    void saveWritesTheDocumentedLayout()
    {
        CAppSettings s(nullptr, dataFolder());
        s.backupFolder = QStringLiteral("/backups");
        s.language = QStringLiteral("Deutsch");
        s.colourScheme = 7;
        s.saveGeometry = true;
        s.windowX = 11;
        s.windowY = 22;
        s.windowWidth = 1111;
        s.windowHeight = 777;
        s.autoSaveMinutes = 15;
        s.backupCount = 5;
        s.layoutMode = 3;
        s.splitterSizes[0] = 120;
        s.splitterSizes[1] = 640;
        s.splitterSizes[2] = 310;
        s.splitterSizes[3] = 290;
        s.startupAnimation = 1;
        s.knownCollections = {QStringLiteral("/a/One.bth"), QStringLiteral("/b/Two.bth")};
        // The time is given in UTC so that the expected bytes below do not depend on the machine's
        // time zone.
        s.lastUpdateCheck = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
        s.save();

        StreamBytes want = settingsHead();
        want.i32(2).str(QStringLiteral("/a/One.bth")).str(QStringLiteral("/b/Two.bth"));
        // The date-time is written as a day number, milliseconds since midnight, and a one-byte
        // marker; for 05:06:07 that is 18367 seconds, or 18367000 ms.
        want.u32(quint32(QDate(2026, 3, 4).toJulianDay())).u32((5 * 3600 + 6 * 60 + 7) * 1000).i8(2);
        want.boolean(false); // empty groups of the category tree hidden
        QFile f(s.settingsFilePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Comparing the hex dumps with spaces makes a failure show which byte differs, rather than
        // two unreadable blobs.
        QCOMPARE(f.readAll().toHex(' '), want.data().toHex(' '));
        f.close();

        // The recent list, when there is one, follows.
        s.recentCollections = {QStringLiteral("/b/Two.bth")};
        s.save();
        // The recent list comes after the category-tree byte, so appending its count and path to
        // the old expectation must give the new file exactly.
        want.i32(1).str(QStringLiteral("/b/Two.bth"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll().toHex(' '), want.data().toHex(' '));
    }

    void loadReadsAHandBuiltFile()
    {
        CAppSettings probe(nullptr, dataFolder());
        StreamBytes b = settingsHead();
        // The count is 4, yet the expected list has two entries: backslashes become slashes, and
        // the copies made equal that way are dropped, keeping the first-seen order.
        b.i32(4).str(QStringLiteral("C:\\Books\\One.bth")).str(QStringLiteral("/x/Two.bth"));
        b.str(QStringLiteral("C:/Books/One.bth")).str(QStringLiteral("/x/Two.bth"));
        b.u32(0).u32(0xFFFFFFFFu).i8(-1); // a null date-time
        writeBytes(probe.settingsFilePath(), b.data());

        CAppSettings s(nullptr, dataFolder());
        s.load();
        QVERIFY(!s.firstRun);
        QCOMPARE(s.backupFolder, QStringLiteral("/backups"));
        QCOMPARE(s.language, QStringLiteral("Deutsch"));
        QCOMPARE(s.colourScheme, 7);
        QCOMPARE(s.schemes.currentIndex(), 7);
        QVERIFY(s.saveGeometry);
        QCOMPARE(s.windowX, 11);
        QCOMPARE(s.windowY, 22);
        QCOMPARE(s.windowWidth, 1111);
        QCOMPARE(s.windowHeight, 777);
        QCOMPARE(s.autoSaveMinutes, 15);
        QCOMPARE(s.backupCount, 5);
        QCOMPARE(s.layoutMode, 3);
        QCOMPARE(s.splitterSizes[0], 120);
        QCOMPARE(s.splitterSizes[3], 290);
        QCOMPARE(s.startupAnimation, 1);
        // The stored Windows path comes back with forward slashes, which proves the paths are
        // normalised on load.
        QCOMPARE(s.knownCollections, QStringList({QStringLiteral("C:/Books/One.bth"), QStringLiteral("/x/Two.bth")}));
        QVERIFY(s.lastUpdateCheck.isNull());
        // A file written before the category tree's setting existed ends before it.
        QVERIFY(!s.showEmptyGroups);
    }

    void roundTrip()
    {
        CAppSettings a(nullptr, dataFolder());
        a.language = QStringLiteral("English");
        a.windowX = -40; // a window partly off the left edge
        a.autoSaveMinutes = 0;
        a.knownCollections = {QStringLiteral("/p/A.bth")};
        a.recentCollections = {QStringLiteral("/p/B.bth"), QStringLiteral("/p/A.bth")};
        a.lastUpdateCheck = QDateTime(QDate(2025, 12, 31), QTime(23, 59, 58), Qt::UTC);
        a.showEmptyGroups = true;
        a.save();
        CAppSettings b(nullptr, dataFolder());
        b.load();
        QCOMPARE(b.language, a.language);
        QCOMPARE(b.windowX, -40);
        QCOMPARE(b.autoSaveMinutes, 0);
        QCOMPARE(b.knownCollections, a.knownCollections);
        QCOMPARE(b.recentCollections, a.recentCollections);
        // Compared in UTC, because the loaded value may carry a different time spec for the same
        // instant.
        QCOMPARE(b.lastUpdateCheck.toUTC(), a.lastUpdateCheck);
        QVERIFY(b.showEmptyGroups);
    }

    void badFilesLeaveTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A well-formed file with one known path and the null date-time, whose last 9 bytes are
        // the date-time (4 + 4 + 1); the cuts below are measured from it.
        const QByteArray whole = [] {
            StreamBytes b = settingsHead();
            b.i32(1).str(QStringLiteral("/p/A.bth")).u32(0).u32(0xFFFFFFFFu).i8(-1);
            return b.data();
        }();
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("foreign header") << settingsHead(QStringLiteral("NOTSET")).data();
        QTest::newRow("cut in the header") << whole.left(7);
        QTest::newRow("cut in the window size") << whole.left(40);
        // Dropping 14 bytes removes the 9 date-time bytes and the last 5 bytes of the path string,
        // so the file ends inside the path.
        QTest::newRow("cut in the paths") << whole.left(whole.size() - 14);
        // Dropping 3 bytes removes the marker byte and 2 bytes of the milliseconds, so the file
        // ends inside the date-time.
        QTest::newRow("cut in the date") << whole.left(whole.size() - 3);
        // The count claims about two billion paths but only one string follows; load must give up
        // and keep the defaults.
        QTest::newRow("huge count") << StreamBytes(settingsHead()).i32(0x7FFFFFFF).str(QStringLiteral("/p")).data();
        QTest::newRow("negative count") << StreamBytes(settingsHead()).i32(-5).data();
        QTest::newRow("random bytes") << QByteArrayLiteral("\x12\x34\x56\x78 not a settings file at all");
    }
    void badFilesLeaveTheDefaults()
    {
        QFETCH(QByteArray, bytes);
        CAppSettings probe(nullptr, dataFolder());
        // An empty QByteArray still creates the file, so the "empty" row tests a zero-length file
        // and not a missing one.
        writeBytes(probe.settingsFilePath(), bytes);
        CAppSettings s(nullptr, dataFolder());
        s.load();
        QVERIFY(!s.firstRun); // the file exists: no agreement again
        // These are the constructor defaults from defaultsOfANewObject, which shows that a failed
        // load leaves no fields half-read.
        QCOMPARE(s.windowWidth, 1024);
        QCOMPARE(s.windowHeight, 650);
        QCOMPARE(s.autoSaveMinutes, 3);
        QCOMPARE(s.colourScheme, 0);
        QVERIFY(s.knownCollections.isEmpty());
        QVERIFY(s.language.isEmpty());
    }

    void missingFileKeepsFirstRun()
    {
        CAppSettings s(nullptr, dataFolder());
        s.load();
        QVERIFY(s.firstRun);
        // This save creates the file, yet the object keeps firstRun true for the rest of its life;
        // only a later load sees the file and clears it.
        s.save();
        QVERIFY(s.firstRun); // set by save: the file did not exist before
        CAppSettings t(nullptr, dataFolder());
        t.load();
        QVERIFY(!t.firstRun);
    }

    void addKnownCollection()
    {
        CAppSettings s(nullptr, dataFolder());
        // The first two calls name the same file once the backslashes are turned into slashes, so
        // only one entry is added; the third differs only in case and is kept, so the comparison
        // is case-sensitive.
        s.addKnownCollection(QStringLiteral("C:\\Docs\\Books.bth"), false);
        s.addKnownCollection(QStringLiteral("C:/Docs/Books.bth"), false);
        s.addKnownCollection(QStringLiteral("C:/Docs/books.bth"), false);
        QCOMPARE(s.knownCollections,
                 QStringList({QStringLiteral("C:/Docs/Books.bth"), QStringLiteral("C:/Docs/books.bth")}));
        // A false second argument only changes the list in memory; nothing is written until a call
        // passes true.
        QVERIFY(!QFile::exists(s.settingsFilePath()));
        s.addKnownCollection(QStringLiteral("/new/One.bth"), true);
        QVERIFY(QFile::exists(s.settingsFilePath()));
    }

    void languageList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("two languages") << QStringLiteral("English,english.lng\r\nDeutsch,deutsch.lng\r\n")
                                       << QStringList{QStringLiteral("English"), QStringLiteral("Deutsch")}
                                       << QStringList{QStringLiteral("english.lng"), QStringLiteral("deutsch.lng")};
        // Each line of lang.cfg must split on commas into exactly two parts; other lines are
        // skipped, and the rest of the file is still read.
        QTest::newRow("no comma and two commas skipped")
            << QStringLiteral("Nothing here\nA,b,c\nFrançais,francais.lng\n") << QStringList{QStringLiteral("Français")}
            << QStringList{QStringLiteral("francais.lng")};
        QTest::newRow("empty") << QString() << QStringList() << QStringList();
    }
    void languageList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        QFETCH(QStringList, files);
        writeUtf16(dataFolder() + QStringLiteral("languages/lang.cfg"), text);
        CAppSettings s(nullptr, dataFolder());
        // The constructor alone reads lang.cfg; no load call is needed for the language lists.
        QCOMPARE(s.languageNames, names);
        QStringList want;
        for (const QString &f : files)
            want.append(dataFolder() + QStringLiteral("languages/") + f);
        // Each file name is stored as a full path under the data folder's languages directory.
        QCOMPARE(s.languageFiles, want);
    }

    void missingLanguageListIsEmpty()
    {
        CAppSettings s(nullptr, dataFolder());
        QVERIFY(s.languageNames.isEmpty());
        // With no table loaded, tr returns its input unchanged.
        QCOMPARE(s.tr(QStringLiteral("Save")), QStringLiteral("Save"));
    }

    void translationLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        QTest::newRow("pair") << QStringLiteral("Save##Speichern") << QStringLiteral("Save")
                              << QStringLiteral("Speichern");
        // Lookup is case-sensitive: "save" finds no entry for "Save".
        QTest::newRow("other case untranslated")
            << QStringLiteral("Save##Speichern") << QStringLiteral("save") << QStringLiteral("save");
        QTest::newRow("three parts ignored")
            << QStringLiteral("Save##Speichern##x") << QStringLiteral("Save") << QStringLiteral("Save");
        QTest::newRow("empty translation ignored")
            << QStringLiteral("Save##") << QStringLiteral("Save") << QStringLiteral("Save");
        // A line with an empty source adds nothing, and tr of an empty string gives an empty
        // string back.
        QTest::newRow("empty source ignored") << QStringLiteral("##Speichern") << QString() << QString();
        // Only the double hash separates; a single hash is part of the text.
        QTest::newRow("single hash is no separator")
            << QStringLiteral("A#B") << QStringLiteral("A#B") << QStringLiteral("A#B");
        QTest::newRow("punctuation kept")
            << QStringLiteral("Saving database...##Datenbank wird gespeichert...")
            << QStringLiteral("Saving database...") << QStringLiteral("Datenbank wird gespeichert...");
    }
    void translationLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, source);
        QFETCH(QString, shown);
        const QString path = data.path() + QStringLiteral("/t.lng");
        writeUtf16(path, line + QStringLiteral("\r\n"));
        CAppSettings s(nullptr, dataFolder());
        // loadTranslation reads any path; it need not be listed in lang.cfg.
        s.loadTranslation(path);
        QCOMPARE(s.tr(source), shown);
    }

    void translationFirstPairWinsAndReloadEmpties()
    {
        const QString path = data.path() + QStringLiteral("/t.lng");
        writeUtf16(path, QStringLiteral("Open##Öffnen\nOpen##Aufmachen\nExit##Beenden\n"));
        CAppSettings s(nullptr, dataFolder());
        s.loadTranslation(path);
        QCOMPARE(s.tr(QStringLiteral("Open")), QStringLiteral("Öffnen"));
        // Both lines for "Open" are kept in the table, so its size counts the accepted lines, but
        // lookup returns the first match.
        QCOMPARE(s.translations.size(), 3);
        // Loading a file that does not exist empties the table instead of keeping the old one.
        s.loadTranslation(data.path() + QStringLiteral("/missing.lng"));
        QVERIFY(s.translations.isEmpty());
        QCOMPARE(s.tr(QStringLiteral("Exit")), QStringLiteral("Exit"));
    }

    void longLinesAreReadInPiecesOf4096()
    {
        // A line is read at most 4096 characters at a time: the source of an
        // over-long line never matches whole, and the following lines still do.
        const QString longSource(5000, QLatin1Char('a'));
        const QString path = data.path() + QStringLiteral("/t.lng");
        writeUtf16(path, longSource + QStringLiteral("##long\nNew##Neu\n"));
        CAppSettings s(nullptr, dataFolder());
        s.loadTranslation(path);
        QCOMPARE(s.tr(longSource), longSource);
        // 5000 − 4096 = 904: the first 4096 characters hold no separator and are dropped, while
        // the remaining 904 characters followed by "##long" form a valid pair.
        QCOMPARE(s.tr(QString(5000 - 4096, QLatin1Char('a'))), QStringLiteral("long"));
        QCOMPARE(s.tr(QStringLiteral("New")), QStringLiteral("Neu"));
    }

    void loadUsesTheStoredLanguage()
    {
        writeUtf16(dataFolder() + QStringLiteral("languages/lang.cfg"),
                   QStringLiteral("English,english.lng\nDeutsch,deutsch.lng\n"));
        writeUtf16(dataFolder() + QStringLiteral("languages/deutsch.lng"), QStringLiteral("Help##Hilfe\n"));
        CAppSettings a(nullptr, dataFolder());
        a.language = QStringLiteral("Deutsch");
        a.save();
        CAppSettings b(nullptr, dataFolder());
        // load reads the stored language name, finds its file through lang.cfg, and loads that
        // table.
        b.load();
        QCOMPARE(b.tr(QStringLiteral("Help")), QStringLiteral("Hilfe"));
    }

    // The settings that loaded last answer every translation in the
    // application, through thTr and QCoreApplication::translate alike; the
    // application's answers follow the settings' lives.
    void theLoadedTableAnswersTheApplication()
    {
        writeUtf16(dataFolder() + QStringLiteral("languages/lang.cfg"),
                   QStringLiteral("English,english.lng\nDeutsch,deutsch.lng\n"));
        writeUtf16(dataFolder() + QStringLiteral("languages/deutsch.lng"),
                   QStringLiteral("Help##Hilfe\nOpen##Öffnen\n"));
        const QString help = QStringLiteral("Help");
        // Objects from earlier tests are gone, so no table answers and thTr returns the text
        // itself.
        QCOMPARE(thTr(help), help);
        {
            CAppSettings german(nullptr, dataFolder());
            german.language = QStringLiteral("Deutsch");
            german.save();
            // Saving first writes the chosen language, so that load finds it again and makes this
            // object the one that answers.
            german.load();
            QCOMPARE(thTr(help), QStringLiteral("Hilfe"));
            QCOMPARE(QCoreApplication::translate(CTranslator::kContext, "Open"), QStringLiteral("Öffnen"));
            // Texts of other contexts are not the program's table's (the
            // toolkit's own come from Qt's translation, in the same language).
            QCOMPARE(QCoreApplication::translate("QNoSuchToolkitClass", "Help"), help);
            QStringList missing;
            // The hook is a static that captures a local list, so it is cleared straight after
            // use; otherwise later code could call into a lambda whose list has gone out of scope.
            CAppSettings::missingTextHook = [&missing](const QString &text) { missing << text; };
            QCOMPARE(thTr(QStringLiteral("Unknown text")), QStringLiteral("Unknown text"));
            CAppSettings::missingTextHook = nullptr;
            QCOMPARE(missing, QStringList{QStringLiteral("Unknown text")});
            {
                // Settings loaded later answer, even without an entry: no
                // older table answers in another language.
                CAppSettings english(nullptr, dataFolder());
                english.language = QStringLiteral("English");
                english.save();
                // No english.lng exists, so this object's table is empty, yet it still answers as
                // the newest loaded settings.
                english.load();
                QCOMPARE(thTr(help), help);
            }
            // Once the newer object is destroyed, the earlier one answers again.
            QCOMPARE(thTr(help), QStringLiteral("Hilfe"));
            // A table read later replaces the one that answered.
            writeUtf16(data.path() + QStringLiteral("/other.lng"), QStringLiteral("Help##Aide\n"));
            german.loadTranslation(data.path() + QStringLiteral("/other.lng"));
            QCOMPARE(thTr(help), QStringLiteral("Aide"));
        }
        // With every settings object destroyed, translation falls back to the text itself.
        QCOMPARE(thTr(help), help);
    }

    void shippedTranslationsAreWellFormed()
    {
        // Every line of the shipped files must follow the rules, or it is silently lost.
        CAppSettings s(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        QVERIFY(s.languageNames.contains(QStringLiteral("English")));
        QVERIFY(s.languageNames.size() >= 2);
        bool someTranslated = false;
        for (const QString &file : std::as_const(s.languageFiles)) {
            QFile f(file);
            // Entries in the list whose file is not present are skipped rather than failed.
            if (!f.exists())
                continue;
            QVERIFY(f.open(QIODevice::ReadOnly));
            QTextStream ts(&f);
            ts.setEncoding(QStringConverter::Utf16);
            int lines = 0;
            while (!ts.atEnd()) {
                const QString line = ts.readLine();
                if (!line.contains(QStringLiteral("##")))
                    continue; // a comment
                ++lines;
                // Lines of 4096 characters or more would be read in pieces (see
                // longLinesAreReadInPiecesOf4096) and their pairs lost.
                QVERIFY2(line.size() < 4096, qPrintable(file));
                const QStringList parts = line.split(QStringLiteral("##"));
                QVERIFY2(parts.size() == 2 && !parts[0].isEmpty() && !parts[1].isEmpty(), qPrintable(line));
            }
            s.loadTranslation(file);
            // Each line containing the separator must have been accepted, so the count of accepted
            // lines must equal the count found here.
            QCOMPARE(s.translations.size(), lines);
            // At least one shipped file must hold more than 100 pairs, so that near-empty files do
            // not all pass.
            someTranslated = someTranslated || lines > 100;
        }
        QVERIFY(someTranslated);
    }
};

// Runs the tests with a QCoreApplication and no GUI; the moc include below is needed because this
// Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
