// The safe save and the load: the collection file is never missing or partial.
#include "testenv.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// An unreadable or missing file gives an empty array, so comparisons with saved contents fail
// instead of throwing.
QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestSafeSave : public QObject
{
    Q_OBJECT
    TestHome home;
    // One folder is shared by all slots, which is why each test uses its own collection name.
    QTemporaryDir dir;
    CAppSettings settings{nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/")};

    // Clears the collection first, then sets two fields, a string title at index 0 and an image
    // list at index 1, which the tests reach as values[0] and values[1].
    void makeCollection(CCollectionDB &db, const QString &name, int items)
    {
        db.clear();
        db.name = name;
        db.collectionId = QStringLiteral("5afe");
        FieldDef title;
        title.type = FT::String;
        title.key = QStringLiteral("title");
        FieldDef images;
        images.type = FT::ImageList;
        db.fields = {title, images};
        db.initItem(&db.defaults);
        for (int i = 0; i < items; ++i) {
            auto *item = new ItemRec;
            db.initItem(item);
            // Long titles give each item enough bytes that 2000 more items push the file well past
            // the 8192-byte limit used below.
            item->values[0].setText(QStringLiteral("Book number %1 with a fairly long title").arg(i));
            db.appendItem(item);
        }
        // With CPictureFolder::New the picture folder is named after the collection, for example
        // <dir>/Full/.
        db.location = CollectionLocation::ofFile(dir.path() + QLatin1Char('/') + name + QStringLiteral(".bth"),
                                                 CPictureFolder::New);
    }

private slots:
    void keepsThePreviousFileAsDot000()
    {
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        makeCollection(db, QStringLiteral("Keep"), 3);
        const QString path = dir.path() + QStringLiteral("/Keep.bth");
        QVERIFY(CollectionFile::save(db));
        // The first save has no previous file to keep, so no .000 appears.
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".000")));
        const QByteArray first = contents(path);
        db.modified = true;
        db.name = QStringLiteral("Changed");
        QVERIFY(CollectionFile::save(db));
        QVERIFY(!db.modified);
        // The second save keeps the previous contents as .000, writes the new contents, clears
        // modified and leaves no .tmp file.
        QCOMPARE(contents(path + QStringLiteral(".000")), first);
        QVERIFY(contents(path) != first);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
        // Adding the file to the known collections is the program's job, not the save's.
        QVERIFY(!settings.knownCollections.contains(path));
    }

    void aWriteThatFailsLeavesTheFileIntact()
    {
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        makeCollection(db, QStringLiteral("Full"), 5);
        QCOMPARE(st.imageFolder(), dir.path() + QStringLiteral("/Full/"));
        QDir().mkpath(st.imageFolder());
        QImage img(10, 10, QImage::Format_RGB32);
        img.fill(Qt::green);
        // addImage returns the picture's number, which is stored in item 0's image list.
        const qint32 pic = st.addImage(img);
        db.items.at(0)->values[1].setIntList({pic});
        QVERIFY(CollectionFile::save(db));
        const QString path = dir.path() + QStringLiteral("/Full.bth");
        // Saving twice makes both the file and its .000 exist, so both can be checked to be
        // unchanged later.
        QVERIFY(CollectionFile::save(db)); // now there is a .000 too
        const QByteArray before = contents(path);
        const QByteArray before000 = contents(path + QStringLiteral(".000"));

        // The child grows the collection and saves under a file-size limit
        // smaller than the new file, as on a full disk.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // With SIGXFSZ ignored, going over the size limit makes the write fail with an error
            // instead of ending the process.
            std::signal(SIGXFSZ, SIG_IGN);
            // Removing item 0 drops the only use of the picture, so the check below that its file
            // still exists shows a failed save prunes nothing.
            db.removeItem(0); // its picture would be pruned by a successful save
            for (int i = 0; i < 2000; ++i) {
                auto *item = new ItemRec;
                db.initItem(item);
                item->values[0].setText(QStringLiteral("More and more books %1").arg(i));
                db.appendItem(item);
            }
            struct rlimit lim {
                // The soft and hard limits are both 8192 bytes.
                8192, 8192
            };
            setrlimit(RLIMIT_FSIZE, &lim);
            QString error;
            const bool ok = CollectionFile::save(db, &error);
            // Exit 0 means saved, 1 refused with a message, 2 refused without one; _exit leaves at
            // once without the normal process exit steps.
            _exit(ok ? 0 : (error.isEmpty() ? 2 : 1));
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 1); // refused, with a reason
        QCOMPARE(contents(path), before);
        QCOMPARE(contents(path + QStringLiteral(".000")), before000);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".tmp")));
        QVERIFY(QFileInfo::exists(st.imageFileName(pic)));
        CStorage st2;
        CCollectionDB back(&st2, settings.folders());
        // Load returns 0 on success, and the items are the five from before the failed save.
        QCOMPARE(CollectionFile::load(back, path), 0);
        QCOMPARE(back.items.size(), 5);
    }

    // A file replaced by someone else after it was read here is overwritten
    // only when asked to.
    void aFileChangedByOthersIsNotOverwritten()
    {
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        makeCollection(db, QStringLiteral("Theirs"), 2);
        QVERIFY(CollectionFile::save(db));
        const QString path = dir.path() + QStringLiteral("/Theirs.bth");
        // Loading after the save records the file as it was read, before another collection
        // replaces it.
        QCOMPARE(CollectionFile::load(db, path), 0);
        {
            CStorage st2;
            CCollectionDB other(&st2, settings.folders());
            QCOMPARE(CollectionFile::load(other, path), 0);
            other.name = QStringLiteral("Changed elsewhere");
            QVERIFY(CollectionFile::save(other));
        }
        const QByteArray theirs = contents(path), previous = contents(path + QStringLiteral(".000"));
        db.modified = true;
        // The file changed since it was read, so saveFile refuses, leaves modified set, and
        // touches neither the file nor its .000.
        const CollectionFile::SaveReport refused = CollectionFile::saveFile(db);
        QCOMPARE(int(refused.result), int(CollectionFile::SaveResult::ChangedOnDisk));
        QVERIFY(db.modified);
        QCOMPARE(contents(path), theirs);
        QCOMPARE(contents(path + QStringLiteral(".000")), previous);
        CollectionFile::SaveOptions overwrite;
        overwrite.overwriteChanged = true;
        QCOMPARE(int(CollectionFile::saveFile(db, overwrite).result), int(CollectionFile::SaveResult::Saved));
        // Once overwriting is allowed the save goes through, and the other copy's version becomes
        // the .000.
        QCOMPARE(contents(path + QStringLiteral(".000")), theirs);
    }

    void aFileThatCannotBeCreatedIsReported()
    {
        CCollectionDB db(nullptr, settings.folders());
        makeCollection(db, QStringLiteral("Nowhere"), 1);
        db.location = CollectionLocation::ofFile(dir.path() + QStringLiteral("/no/such/folder/Nowhere.bth"));
        QString error;
        QVERIFY(!CollectionFile::save(db, &error));
        // The message starts with a fixed text and includes the system's reason.
        QVERIFY2(error.startsWith(QStringLiteral("Can't open file!")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("No such file or directory")), qPrintable(error));
        // With no location at all, the save fails as well.
        db.location = CollectionLocation();
        QVERIFY(!CollectionFile::save(db, &error));
    }

    void aFailedLoadKeepsTheOpenCollection()
    {
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        makeCollection(db, QStringLiteral("Open"), 2);
        QVERIFY(CollectionFile::save(db));
        QCOMPARE(CollectionFile::load(db, dir.path() + QStringLiteral("/Open.bth")), 0);
        QFile bad(dir.path() + QStringLiteral("/Bad.bth"));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // Only the first 200 bytes of a valid file are written, to make a cut file.
        bad.write(contents(dir.path() + QStringLiteral("/Open.bth")).left(200));
        bad.close();
        // A cut file shows as cut short, or as damaged when a count now
        // reaches beyond its end.
        const int cut = CollectionFile::load(db, bad.fileName());
        QVERIFY2(cut == CollectionFile::Truncated || cut == CollectionFile::Damaged, qPrintable(QString::number(cut)));
        QCOMPARE(CollectionFile::load(db, dir.path() + QStringLiteral("/Missing.bth")),
                 int(CollectionFile::CannotOpen));
        // After both failed loads the open collection keeps its location, its items and its image
        // folder.
        QCOMPARE(db.location.fileName(), QStringLiteral("Open.bth"));
        QCOMPARE(db.items.size(), 2);
        QCOMPARE(st.imageFolder(), dir.path() + QStringLiteral("/Open/"));
    }
};

QTEST_MAIN(TestSafeSave)
#include "tst_safesave.moc"
