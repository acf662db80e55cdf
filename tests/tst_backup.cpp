// Backup rotation, the daily check and restoring.
#include "testenv.h"

#include "app/appsettings.h"
#include "data/backup.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/time.h>

namespace {
// Creates every missing parent folder first, so one call can seed a nested file such as
// MyBooks.bth0/mark; a file that cannot be opened is left unwritten and no error is reported.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}
// Gives an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Sets both the access time and the modification time to whole seconds of when through utimes,
// which lets a test make a backup copy look older than today.
void setModified(const QString &path, const QDateTime &when)
{
    const struct timeval tv[2] = {{time_t(when.toSecsSinceEpoch()), 0}, {time_t(when.toSecsSinceEpoch()), 0}};
    utimes(QFile::encodeName(path).constData(), tv);
}
} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
    TestHome home;
    // One temporary folder serves every test function; each uses its own subfolders (rot, lower,
    // daily, rest and c1 to c4), so copies made in one test never turn up in another.
    QTemporaryDir dir;

    // A saved collection "MyBooks" with one picture, in its own folder.
    void makeCollection(CCollectionDB &db, CStorage &st, const QString &folder)
    {
        db.clear();
        db.name = QStringLiteral("My books");
        db.collectionId = QStringLiteral("b4c");
        FieldDef f;
        f.type = FT::ImageList;
        db.fields = {f};
        db.initItem(&db.defaults);
        db.location = CollectionLocation::ofFile(folder + QLatin1Char('/') + QStringLiteral("MyBooks.bth"),
                                                 CPictureFolder::New);
        // With CPictureFolder::New the picture folder is expected to sit next to the file, named
        // after it without the suffix; it is created here so addImage has somewhere to write.
        QCOMPARE(st.imageFolder(), folder + QStringLiteral("/MyBooks/"));
        QDir().mkpath(st.imageFolder());
        QImage img(4, 4, QImage::Format_RGB32);
        img.fill(Qt::white);
        auto *item = new ItemRec;
        db.initItem(item);
        // The single field holds a list of picture ids; the tests expect the first stored picture
        // under the file name img00000001.jpg, both in the source and in its copies.
        item->values[0].setIntList({st.addImage(img)});
        db.appendItem(item);
        QVERIFY(CollectionFile::save(db));
    }

private slots:
    void rotatesCopies()
    {
        CAppSettings settings(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        settings.backupFolder = dir.path() + QStringLiteral("/rot"); // no trailing "/"
        settings.backupCount = 3;
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        makeCollection(db, st, dir.path() + QStringLiteral("/c1"));
        const QString b = settings.backupFolder + QStringLiteral("/MyBooks.bth");
        // Seeds copies 0, 1 and 2, each with a mark file holding its own number, so the shift can
        // be traced: with backupCount 3, old 0 becomes 1, old 1 becomes 2, and old 2 has no place
        // left.
        for (int k = 0; k < 3; ++k)
            writeFile(b + QString::number(k) + QStringLiteral("/mark"), QByteArray::number(k));

        QVERIFY(CBackup::backupNow(db, settings.folders(), settings.backupCount));
        QCOMPARE(contents(b + QStringLiteral("1/mark")), QByteArray("0"));
        QCOMPARE(contents(b + QStringLiteral("2/mark")), QByteArray("1"));
        // Three copies are the limit, so no copy 3 may appear.
        QVERIFY(!QFileInfo::exists(b + QStringLiteral("3")));
        QCOMPARE(contents(b + QStringLiteral("0/MyBooks.bth")),
                 contents(dir.path() + QStringLiteral("/c1/MyBooks.bth")));
        QVERIFY(QFileInfo::exists(b + QStringLiteral("0/MyBooks/img00000001.jpg")));
        // The new copy 0 is built fresh; the mark from the old copy 0 must not linger in it.
        QVERIFY(!QFileInfo::exists(b + QStringLiteral("0/mark")));
    }

    void loweringTheCountLeavesOldCopies()
    {
        CAppSettings settings(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        // This folder has a trailing slash and the one in rotatesCopies has none; both must give
        // the same copy names.
        settings.backupFolder = dir.path() + QStringLiteral("/lower/");
        settings.backupCount = 2;
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        makeCollection(db, st, dir.path() + QStringLiteral("/c2"));
        const QString b = settings.backupFolder + QStringLiteral("MyBooks.bth");
        // Five copies exist but only two are allowed: old 0 must move to 1 and replace old 1,
        // while copies 2 to 4 keep their marks untouched.
        for (int k = 0; k < 5; ++k)
            writeFile(b + QString::number(k) + QStringLiteral("/mark"), QByteArray::number(k));
        QVERIFY(CBackup::backupNow(db, settings.folders(), settings.backupCount));
        QCOMPARE(contents(b + QStringLiteral("1/mark")), QByteArray("0"));
        for (int k = 2; k < 5; ++k)
            QCOMPARE(contents(b + QString::number(k) + QStringLiteral("/mark")), QByteArray::number(k));
        QVERIFY(QFileInfo::exists(b + QStringLiteral("0/MyBooks.bth")));
    }

    void atMostOneAutomaticBackupADay()
    {
        CAppSettings settings(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        settings.backupFolder = dir.path() + QStringLiteral("/daily");
        settings.backupCount = 5;
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        makeCollection(db, st, dir.path() + QStringLiteral("/c3"));
        const QDate today = QDate::currentDate();
        // No copy exists yet, so a backup is due.
        QVERIFY(CBackup::needsBackupToday(db, settings.folders(), settings.backupCount, today));
        QVERIFY(CBackup::backupNow(db, settings.folders(), settings.backupCount));
        QVERIFY(!CBackup::needsBackupToday(db, settings.folders(), settings.backupCount, today));
        // After a copy made today the check says no for today but yes for the next day.
        QVERIFY(CBackup::needsBackupToday(db, settings.folders(), settings.backupCount, today.addDays(1)));
        // A copy numbered 10 or above counts too.
        const QString base = settings.backupFolder + QStringLiteral("/MyBooks.bth");
        // Backdating copy 0 by three days makes a backup due again, so the check goes by the
        // copies' modification times.
        setModified(base + QStringLiteral("0"), QDateTime(today.addDays(-3), QTime(12, 0)));
        QVERIFY(CBackup::needsBackupToday(db, settings.folders(), settings.backupCount, today));
        // mkpath gives the new folder today's time, so copy 12 on its own marks today's backup as
        // done.
        QDir().mkpath(base + QStringLiteral("12"));
        QVERIFY(!CBackup::needsBackupToday(db, settings.folders(), settings.backupCount, today));
        // A count of 0 turns backups off, so no day needs one, not even tomorrow.
        settings.backupCount = 0;
        QVERIFY(!CBackup::needsBackupToday(db, settings.folders(), settings.backupCount, today.addDays(1)));
    }

    void restoresIntoTheDocumentsFolder()
    {
        CAppSettings settings(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        settings.backupFolder = dir.path() + QStringLiteral("/rest");
        settings.backupCount = 2;
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        makeCollection(db, st, dir.path() + QStringLiteral("/c4"));
        QVERIFY(CBackup::backupNow(db, settings.folders(), settings.backupCount));
        const QString docs = CStorage::documentsFolder();
        // Seeds an older file of the same name and a stray picture, so the restore has something
        // to replace.
        writeFile(docs + QStringLiteral("MyBooks.bth"), "older collection");
        writeFile(docs + QStringLiteral("MyBooks/stale.jpg"), "stale");

        const QString restored = CBackup::restoreFromPath(
            settings.backupFolder + QStringLiteral("/MyBooks.bth0/MyBooks.bth"), settings.folders());
        QCOMPARE(restored, docs + QStringLiteral("MyBooks.bth"));
        QCOMPARE(contents(restored), contents(dir.path() + QStringLiteral("/c4/MyBooks.bth")));
        QVERIFY(QFileInfo::exists(docs + QStringLiteral("MyBooks/img00000001.jpg")));
        // The picture folder is replaced as a whole rather than merged, so the stray file must be
        // gone.
        QVERIFY(!QFileInfo::exists(docs + QStringLiteral("MyBooks/stale.jpg")));
        QVERIFY(!settings.knownCollections.contains(restored)); // the Backup Manager adds it
        QVERIFY(QFileInfo::exists(dir.path() + QStringLiteral("/c4/MyBooks.bth"))); // the source stays
    }

    void removeTreeDoesNotFollowLinks()
    {
        const QString outside = dir.path() + QStringLiteral("/outside");
        writeFile(outside + QStringLiteral("/keep"), "x");
        const QString tree = dir.path() + QStringLiteral("/tree");
        writeFile(tree + QStringLiteral("/a/file"), "y");
        // The link points from inside the tree to a folder outside it.
        QVERIFY(QFile::link(outside, tree + QStringLiteral("/a/link")));
        QVERIFY(CBackup::removeTree(tree));
        QVERIFY(!QFileInfo::exists(tree));
        // Only the link itself may go; the folder it points to must keep its file.
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("/keep")));
    }
};

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
