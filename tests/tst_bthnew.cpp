// Creating a collection file without the wizard: the core function and `bth new`.
#include "testenv.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"
#include "setup/createcollection.h"
#include "setup/defaultstructure.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QtTest>

// Tests creating a collection file in two ways: calling createCollectionFile directly, and running
// the built bth program with its "new" command. Each slot works in a subfolder of the shared
// TestHome folder.
class TestBthNew : public QObject
{
    Q_OBJECT
    TestHome home;

    // Returns the SHA-256 of the whole file, or an empty array if the file cannot be opened. The
    // refusal tests compare this digest before and after to prove that old.bth keeps its bytes.
    static QByteArray digest(const QString &path)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    }

    // Runs the bth binary from the build folder and returns its exit code. Standard output and
    // standard error are joined, in that order, into one string. A run that passes 60 seconds
    // returns -1, a value no data row expects.
    int runBth(const QStringList &args, QString *output = nullptr)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TH_BIN_DIR "/bth"), args);
        if (!p.waitForFinished(60000))
            return -1;
        if (output)
            *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitCode();
    }

private slots:
    // A bare path "shelf" gains the .bth extension, and a picture folder named "shelf" is made
    // beside the file.
    void createsAReadableCollection()
    {
        const QString dir = home.path() + QStringLiteral("/made");
        QVERIFY(QDir().mkpath(dir));
        CAppSettings settings(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        CStorage storage;
        CCollectionDB db(&storage, settings.folders());
        QString created, error;
        QCOMPARE(createCollectionFile(db, dir + QStringLiteral("/shelf"), QStringLiteral("My shelf"), &created, &error),
                 CreateResult::Created);
        QCOMPARE(created, dir + QStringLiteral("/shelf.bth"));
        QVERIFY(QFileInfo(dir + QStringLiteral("/shelf")).isDir()); // the picture folder
        QVERIFY(!settings.knownCollections.contains(created)); // the program's job, not the core's
        QVERIFY(!db.modified);

        // This database has no storage and only receives the default structure, so its field list
        // is what a new file must hold.
        CCollectionDB expected(nullptr);
        buildDefaultStructure(expected);
        CStorage storage2;
        CCollectionDB back(&storage2, settings.folders());
        // Loading into a second, separate database checks that what is on disk matches: the name,
        // a header value of 100, the same id, a 96×96 image, the default fields, two groups, no
        // items, and the defaults for quantity and stat.
        QCOMPARE(CollectionFile::load(back, created), int(CollectionFile::Ok));
        QCOMPARE(back.name, QStringLiteral("My shelf"));
        QCOMPARE(back.headerValue, 100);
        QCOMPARE(back.collectionId, db.collectionId);
        QVERIFY(!back.collectionId.isEmpty());
        QCOMPARE(back.image.size(), QSize(96, 96));
        QCOMPARE(back.fields, expected.fields);
        QCOMPARE(back.groups.size(), 2);
        QCOMPARE(back.groups.at(1).name, QStringLiteral("Item details"));
        QVERIFY(back.items.isEmpty());
        QCOMPARE(back.defaults.values.at(back.findField(QStringLiteral("quantity"))).toInt(), 1);
        QCOMPARE(back.defaults.values.at(back.findField(QStringLiteral("stat"))).text(),
                 QStringLiteral("In collection"));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("path"); // relative to the test folder
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        // Every row must fail with a non-empty error text. It must also leave the folder holding
        // only the untouched old.bth.
        QTest::newRow("blank name") << "fresh"
                                    << "   " << int(CreateResult::BadName);
        QTest::newRow("file exists") << "old.bth"
                                     << "n" << int(CreateResult::Exists);
        // A bare "old" becomes "old.bth" once the extension is added, so it collides with the
        // existing file.
        QTest::newRow("file exists, typed bare") << "old"
                                                 << "n" << int(CreateResult::Exists);
        // The parent folder does not exist, so saving fails; the entry check below shows that no
        // picture folder was made either.
        QTest::newRow("folder missing") << "nowhere/new"
                                        << "n" << int(CreateResult::SaveFailed);
    }

    void refusals()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(int, expected);
        const QString dir = home.path() + QStringLiteral("/refused");
        // The folder is shared across rows, so it is wiped before each one.
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir));
        {
            QFile old(dir + QStringLiteral("/old.bth"));
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("precious");
        }
        const QByteArray before = digest(dir + QStringLiteral("/old.bth"));
        CStorage storage;
        CCollectionDB db(&storage);
        QString error;
        // A null pointer for the created path is accepted; only the error text is asked for.
        QCOMPARE(int(createCollectionFile(db, dir + QLatin1Char('/') + path, name, nullptr, &error)), expected);
        QVERIFY(!error.isEmpty());
        QCOMPARE(digest(dir + QStringLiteral("/old.bth")), before);
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("old.bth")});
    }

    // Exit code 0 means a file was made, 2 means a missing or blank name, and 1 means the target
    // already exists.
    void command_data()
    {
        QTest::addColumn<QStringList>("args"); // %D is the test folder
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("file"); // made, or empty
        QTest::addColumn<QString>("name"); // shown by info
        QTest::newRow("bare name") << QStringList{"new", "%D/a", "--name", "Alpha books"} << 0 << "a.bth"
                                   << "Alpha books";
        QTest::newRow("with extension") << QStringList{"new", "%D/b.bth", "--name=Beta"} << 0 << "b.bth"
                                        << "Beta";
        // The extension check is case-sensitive, so "c.BTH" still gets ".bth" appended and becomes
        // "c.BTH.bth".
        QTest::newRow("upper-case extension") << QStringList{"new", "%D/c.BTH", "--name", "C"} << 0 << "c.BTH.bth"
                                              << "C";
        QTest::newRow("no name") << QStringList{"new", "%D/d"} << 2 << ""
                                 << "";
        QTest::newRow("blank name") << QStringList{"new", "%D/d", "--name", " "} << 2 << ""
                                    << "";
        QTest::newRow("name without value") << QStringList{"new", "%D/d", "--name"} << 2 << ""
                                            << "";
        // "taken" already exists as a folder (made below), so creating "taken.bth" is refused.
        QTest::newRow("exists") << QStringList{"new", "%D/taken", "--name", "T"} << 1 << ""
                                << "";
    }

    void command()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, file);
        QFETCH(QString, name);
        const QString dir = home.path() + QStringLiteral("/cli");
        QDir(dir).removeRecursively();
        QVERIFY(QDir().mkpath(dir + QStringLiteral("/taken")));
        args.replaceInStrings(QStringLiteral("%D"), dir);
        QString output;
        QCOMPARE(runBth(args, &output), exitCode);
        QStringList expectedEntries{QStringLiteral("taken")};
        if (!file.isEmpty()) {
            const QString made = dir + QLatin1Char('/') + file;
            QVERIFY2(output.contains(made), qPrintable(output));
            QString info;
            // verify runs first, then info overwrites the captured text; only info's output is
            // checked.
            QCOMPARE(runBth({QStringLiteral("verify"), made}, &info), 0);
            QCOMPARE(runBth({QStringLiteral("info"), made}, &info), 0);
            // 34 is the field count of the default structure that every new file starts with.
            QVERIFY(info.contains(QStringLiteral("fields: 34")));
            QVERIFY(info.contains(QStringLiteral("items: 0")));
            QVERIFY2(info.contains(QStringLiteral("name: ") + name + QLatin1Char('\n')), qPrintable(info));
            // completeBaseName drops only the last suffix, so "c.BTH.bth" gives a picture folder
            // named "c.BTH" and "a.bth" gives "a".
            expectedEntries << file << QFileInfo(file).completeBaseName(); // and its picture folder
        }
        expectedEntries.sort();
        // Comparing the full entry list proves that nothing else was created, including after a
        // refusal.
        QCOMPARE(QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name), expectedEntries);
    }
};

QTEST_MAIN(TestBthNew)
#include "tst_bthnew.moc"
