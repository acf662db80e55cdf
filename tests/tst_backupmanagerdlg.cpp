// The Backup Manager dialog: what it lists and what it restores.
#include "testenv.h"

#include "app/appsettings.h"
#include "app/backupmanagerdlg.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"
#include "dialogdriver.h"
#include "ui/infodlg.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class TestBackupManagerDlg : public QObject
{
    Q_OBJECT
    TestHome home;
    QTemporaryDir dir;
    // Shared by every test function: initTestCase sets backupFolder, and saveWithCopies leaves
    // backupCount at the last count it was given, 1.
    CAppSettings settings{nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/")};

    // Saves a collection called name as file base and makes copies 0..count-1.
    void saveWithCopies(const QString &name, const QString &base, int count)
    {
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        db.name = name;
        db.collectionId = base;
        FieldDef f;
        f.type = FT::String;
        db.fields = {f};
        db.initItem(&db.defaults);
        db.appendItem(new ItemRec);
        // The item is appended bare and initialised afterwards through items.first(), which holds
        // it in a smart pointer, as get() shows.
        db.initItem(db.items.first().get());
        // Copies are named after this file, as in Poems.bth0 and Poems.bth1.
        db.location = CollectionLocation::ofFile(dir.path() + QLatin1Char('/') + base + QStringLiteral(".bth"),
                                                 CPictureFolder::New);
        QVERIFY(CollectionFile::save(db));
        settings.backupCount = count;
        // Each backupNow shifts the earlier copies up by one, so count calls leave copies 0 to
        // count-1.
        for (int k = 0; k < count; ++k)
            QVERIFY(CBackup::backupNow(db, settings.folders(), settings.backupCount));
    }

private slots:
    void initTestCase()
    {
        settings.backupFolder = dir.path() + QStringLiteral("/backups");
        // Poetry gets two copies and Novels one: the three entries the list tests expect.
        saveWithCopies(QStringLiteral("Poetry"), QStringLiteral("Poems"), 2);
        saveWithCopies(QStringLiteral("Novels"), QStringLiteral("Novels"), 1);
        // Not offered: a copy numbered 10, a foreign file, a newer version.
        QDir().mkpath(settings.backupFolder + QStringLiteral("/Poems.bth10"));
        // The real Poems.bth goes into copy 10, so that copy is left out only because of its
        // number.
        QFile::copy(dir.path() + QStringLiteral("/Poems.bth"),
                    settings.backupFolder + QStringLiteral("/Poems.bth10/Poems.bth"));
        QDir().mkpath(settings.backupFolder + QStringLiteral("/Junk.bth0"));
        QFile junk(settings.backupFolder + QStringLiteral("/Junk.bth0/Junk.bth"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // Plain text, so the file fails as a collection although its folder and name fit the
        // pattern.
        junk.write("not a collection at all, just some text");
    }

    // While backups are off the manager says so and where to turn them on;
    // with backups on it shows no such line.
    void saysWhenBackupsAreOff_data()
    {
        QTest::addColumn<qint32>("count");
        QTest::addColumn<bool>("shown");
        QTest::newRow("off") << 0 << true;
        QTest::newRow("one copy") << 1 << false;
        QTest::newRow("three copies") << 3 << false;
    }
    void saysWhenBackupsAreOff()
    {
        QFETCH(qint32, count);
        QFETCH(bool, shown);
        // settings is shared, so the count is put back for the later tests.
        const qint32 before = settings.backupCount;
        settings.backupCount = count;
        CBackupManagerDlgWin win(nullptr, &settings, nullptr);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        // Put back as soon as the window is shown; the label's state is settled by then.
        settings.backupCount = before;
        QLabel *line = win.dlg->offLabel;
        QCOMPARE(line->isVisible(), shown);
        // The text is the same in every row; only its visibility follows the count.
        QCOMPARE(line->text(),
                 QStringLiteral("Backups are off. Turn them on in Settings > Preferences > Backup's count."));
        // The copies there are are listed all the same.
        QCOMPARE(win.dlg->list->count(), 3);
        // When shown, the line must end above the top of the collection selector.
        if (shown)
            QVERIFY(line->geometry().bottom() < win.dlg->selector->geometry().top());
    }

    void listsCopiesByCollection()
    {
        CBackupManagerDlg dlg(&settings, nullptr);
        // Two Poetry copies and one Novels copy; copy 10 and the Junk file are not among the
        // entries.
        QCOMPARE(dlg.entries.size(), 3);
        QCOMPARE(dlg.selector->count(), 3);
        QCOMPARE(dlg.selector->itemText(dlg.selector->count() - 1), QStringLiteral("All"));
        // "All" is the last selector entry and is told apart by its item data 1000, not by a
        // collection's position.
        QCOMPARE(dlg.selector->itemData(dlg.selector->count() - 1).toInt(), 1000);
        QCOMPARE(dlg.list->count(), 3); // "All" is chosen when no collection is open
        const int poetry = dlg.selector->findText(QStringLiteral("Poetry"));
        QVERIFY(poetry >= 0);
        dlg.selector->setCurrentIndex(poetry);
        QCOMPARE(dlg.list->count(), 2);
        // Every copy was made during this run, so the entry shows the collection name followed by
        // today's date in Qt::TextDate.
        const QString expected = QStringLiteral("Poetry(") + QDate::currentDate().toString(Qt::TextDate)
                                 + QStringLiteral(")");
        QCOMPARE(dlg.list->item(0)->text(), expected);
    }

    void restoresTheChosenCopy()
    {
        CBackupManagerDlg dlg(&settings, nullptr);
        dlg.selector->setCurrentIndex(dlg.selector->findText(QStringLiteral("Novels")));
        QCOMPARE(dlg.list->count(), 1);
        bool asked = false;
        // confirm and chooseFile stand in for the dialog's questions, so the test runs without
        // user input; a confirm that returns false must stop the restore after it has asked.
        dlg.confirm = [&] {
            asked = true;
            return false;
        };
        dlg.OnRestore();
        QVERIFY(asked);
        QVERIFY(!dlg.restored);
        QVERIFY(!QFileInfo::exists(CStorage::documentsFolder() + QStringLiteral("Novels.bth")));
        dlg.confirm = [] { return true; };
        dlg.OnRestore();
        QVERIFY(dlg.restored);
        QCOMPARE(dlg.restoredPath, CStorage::documentsFolder() + QStringLiteral("Novels.bth"));
        QVERIFY(QFileInfo::exists(dlg.restoredPath));
        // Unlike CBackup::restoreFromPath alone, the dialog adds the restored file to
        // knownCollections.
        QVERIFY(settings.knownCollections.contains(dlg.restoredPath));
    }

    void restoresFromAChosenPath()
    {
        CBackupManagerDlg dlg(&settings, nullptr);
        dlg.confirm = [] { return true; };
        // An empty path means the file choice was cancelled, and nothing is restored.
        dlg.chooseFile = [] { return QString(); };
        dlg.OnRestoreFromPath();
        QVERIFY(!dlg.restored);
        // The source here is the saved collection itself rather than a numbered copy.
        dlg.chooseFile = [this] { return dir.path() + QStringLiteral("/Poems.bth"); };
        dlg.OnRestoreFromPath();
        QVERIFY(dlg.restored);
        QVERIFY(QFileInfo::exists(CStorage::documentsFolder() + QStringLiteral("Poems.bth")));
    }

    // A restore that fails is reported, and the dialog does not say it restored.
    void failedRestoreIsNotReportedAsDone()
    {
        QDir().mkpath(CStorage::documentsFolder());
        const QString own = CStorage::documentsFolder() + QStringLiteral("Poems.bth");
        // Removed first because restoresFromAChosenPath may already have put Poems.bth there; the
        // fresh copy then gives known bytes to compare against.
        QFile::remove(own);
        QVERIFY(QFile::copy(dir.path() + QStringLiteral("/Poems.bth"), own));
        QFile f(own);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        CBackupManagerDlg dlg(&settings, nullptr);
        dlg.confirm = [] { return true; };
        QStringList shown;
        QObject guard;
        // Each CInfoDlg that appears has its text recorded and is closed with OK, so the message
        // does not hold up OnRestoreFromPath.
        whenShown<CInfoDlg>(
            [&](CInfoDlg *d) {
                shown << d->messageLabel->text();
                QTest::mouseClick(d->okButton, Qt::LeftButton);
            },
            200, &guard);
        // Choosing the documents copy makes source and destination the same file, and the test
        // expects that restore to fail.
        dlg.chooseFile = [own] { return own; }; // the collection it would replace
        dlg.OnRestoreFromPath();
        QVERIFY(!dlg.restored);
        QVERIFY(dlg.restoredPath.isEmpty());
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().startsWith(QStringLiteral("The collection could not be restored.")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The failed attempt must leave the existing collection byte for byte as it was.
        QCOMPARE(f.readAll(), before);
    }
};

QTEST_MAIN(TestBackupManagerDlg)
#include "tst_backupmanagerdlg.moc"
