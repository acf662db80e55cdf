// The image store: numbering, scaling, the cache, thumbnails, pruning and the
// working folder.
#include "testenv.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/picturefolder.h"
#include "data/storage.h"
#include "data/thumbnails.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// One object serves every test function and data row, so home and dir last for the whole run. dir
// is the temporary root that every collection file and folder below is made in. home.path() is the
// prefix the working folder is checked against.
class TestImageStore : public QObject
{
    Q_OBJECT
    TestHome home;
    QTemporaryDir dir;

    // Fills the whole picture with one colour, so pictures made here differ only in size unless a
    // colour is passed, as the cache test does.
    static QImage picture(int w, int h, QRgb colour = 0xff406080)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(colour);
        return img;
    }
    // Gives db the location of the collection file "<name>.bth" in dir, whose
    // picture folder ("<name>/") is made fresh and empty.
    void placeIn(CCollectionDB &db, const QString &name)
    {
        // New selects the name a newly made collection gets (see the "made anew" row of
        // pictureFolderName), so a folder left by an earlier file is never taken over.
        db.location = CollectionLocation::ofFile(dir.path() + QLatin1Char('/') + name + QStringLiteral(".bth"),
                                                 CPictureFolder::New);
        freshFolder(name);
    }
    QString freshFolder(const QString &name)
    {
        const QString f = dir.path() + QLatin1Char('/') + name + QLatin1Char('/');
        // The temporary root is shared by all tests and rows, so a folder of the same name from an
        // earlier row is removed first; its files would otherwise count as taken numbers or as
        // survivors of pruning.
        QDir(f).removeRecursively();
        QDir().mkpath(f);
        // The path ends in a slash so callers can append file names directly.
        return f;
    }

private slots:
    void fileNames()
    {
        CStorage st;
        ProgramFolders folders;
        // Thumbnail paths below start under appData, so "/c" becomes their prefix.
        folders.appData = QStringLiteral("/c");
        // db is built on st, and from here on st names its files from db's location and
        // collectionId.
        CCollectionDB db(&st, folders);
        // No file yet: no folders.
        QCOMPARE(st.imageFileName(26), QStringLiteral("img0000001a.jpg"));
        // Before any location exists the bare picture name is still formed. 26 is 0x1a, written as
        // eight lowercase hex digits after "img", giving img0000001a.jpg. A thumbnail name needs a
        // folder, so it is empty.
        QVERIFY(st.iconFileName(1).isEmpty());
        // The folders follow the collection's location and identifier.
        db.location = CollectionLocation::ofFile(QStringLiteral("/x/Vol.2.bth"), CPictureFolder::New);
        db.collectionId = QStringLiteral("a/b");
        // Passing true asks for the bare name without the folder.
        QCOMPARE(st.imageFileName(26, true), QStringLiteral("img0000001a.jpg"));
        // The picture folder is the collection file path without ".bth": "/x/Vol.2.bth" gives
        // "/x/Vol.2/", and with New the dotted name stays whole.
        QCOMPARE(st.imageFileName(26), QStringLiteral("/x/Vol.2/img0000001a.jpg"));
        // A thumbnail name joins appData, a fixed subfolder, the identifier with '/' turned into
        // '_', the folder name and ".cch", then "it" and the number as sixteen hex digits:
        // 0x18bcfe56800 is padded to 0000018bcfe56800.
        QCOMPARE(st.iconFileName(0x18bcfe56800LL), QStringLiteral("/c/VorlixTH/a_bVol.2.cch/it0000018bcfe56800"));
        db.collectionId = QStringLiteral("e5");
        // A negative number is written as its 64-bit two's complement, so -1 becomes sixteen f
        // digits and never carries a minus sign.
        QCOMPARE(st.iconFileName(-1), QStringLiteral("/c/VorlixTH/e5Vol.2.cch/itffffffffffffffff"));
        // The command-line tool keeps no thumbnail cache.
        st.keepIconCache = false;
        // With keepIconCache off, thumbnail names and the cache folder are empty while the picture
        // folder is still named.
        QVERIFY(st.iconFileName(1).isEmpty());
        QVERIFY(st.cacheFolder().isEmpty());
        QCOMPARE(st.imageFolder(), QStringLiteral("/x/Vol.2/"));
        // clear drops the location, and with it the picture folder.
        db.clear();
        QVERIFY(st.imageFolder().isEmpty());
    }

    // Rows for the size cap. The longer side is brought down to 1024 and the ratio is kept:
    // 2000x1000 halves to 1024x512, and 600x3000 gives 600*1024/3000 = 204.8, stored as 204.
    // Pictures at or under the cap keep their size.
    void scalesLargePictures_data()
    {
        QTest::addColumn<QSize>("given");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("wide") << QSize(2000, 1000) << QSize(1024, 512);
        QTest::newRow("tall") << QSize(600, 3000) << QSize(204, 1024);
        QTest::newRow("small") << QSize(800, 600) << QSize(800, 600);
        QTest::newRow("exact") << QSize(1024, 1024) << QSize(1024, 1024);
    }
    void scalesLargePictures()
    {
        QFETCH(QSize, given);
        QFETCH(QSize, stored);
        CStorage st;
        CCollectionDB db(&st);
        placeIn(db, QStringLiteral("scale"));
        // The folder is fresh, so the first picture gets number 1.
        const qint32 n = st.addImage(picture(given.width(), given.height()));
        QCOMPARE(n, 1);
        QImageReader r(st.imageFileName(1));
        // The source is an RGB32 picture in memory, yet the file reads back as JPEG.
        QCOMPARE(r.format(), QByteArray("jpeg"));
        QCOMPARE(r.size(), stored);
    }

    void numbersSkipExistingFiles()
    {
        CStorage st;
        CCollectionDB db(&st);
        placeIn(db, QStringLiteral("numbers"));
        // Files 1 and 2 are written straight to disk, bypassing the store.
        for (int n : {1, 2})
            QVERIFY(picture(10, 10).save(st.imageFileName(n), "JPG"));
        // nextNumber still reports 1 because the existing files are only found when addImage looks
        // for a free name. That search skips 1 and 2, takes 3 and leaves 4 as next.
        QCOMPARE(st.nextNumber(), 1u);
        QCOMPARE(st.addImage(picture(10, 10)), 3);
        QCOMPARE(st.nextNumber(), 4u);
        QVERIFY(QFileInfo::exists(dir.path() + QStringLiteral("/numbers/img00000003.jpg")));
        // A null picture and a file that cannot be read both give -1 and use up no number, so
        // nextNumber stays at 4.
        QCOMPARE(st.addImage(QImage()), -1);
        QCOMPARE(st.addImageFromFile(st.imageFolder() + QStringLiteral("missing.png")), -1);
        QCOMPARE(st.nextNumber(), 4u);
    }

    // A collection not saved yet has no picture folder: its first picture
    // makes it; a store without a collection writes nowhere (not into the
    // current folder).
    void firstPictureMakesTheFolder()
    {
        CStorage st;
        CCollectionDB db(&st);
        // With no location the store has no folder, so it gives -1. It must not fall back on a
        // bare relative name, which would land in the current directory.
        QCOMPARE(st.addImage(picture(10, 10)), -1);
        QVERIFY(!QFileInfo::exists(QStringLiteral("img00000001.jpg")));
        db.location = CollectionLocation::ofFile(dir.path() + QStringLiteral("/unsaved.bth"), CPictureFolder::New);
        // The location is set, but the folder is not made until a picture needs it.
        QVERIFY(!QFileInfo::exists(st.imageFolder()));
        // The first picture makes the folder and gets number 1, and getImage reads it back at its
        // full 10x10.
        QCOMPARE(st.addImage(picture(10, 10)), 1);
        QVERIFY(QFileInfo(st.imageFileName(1)).isFile());
        QCOMPARE(st.getImage(1).size(), QSize(10, 10));
    }

    void cacheKeepsAgesOnHitsAndEvictsTheOldest()
    {
        CStorage st;
        CCollectionDB db(&st);
        placeIn(db, QStringLiteral("cache"));
        // Seventeen small PNGs. The rest of the test shows the cache holds 16: after 17 is loaded,
        // 2 to 17 still come back with their files gone, while 1 does not.
        for (int n = 1; n <= 17; ++n)
            QVERIFY(picture(8, 8, qRgb(n * 10, 0, 0)).save(st.imageFileName(n), "PNG"));
        for (int n = 1; n <= 16; ++n)
            QVERIFY(!st.getImage(n).isNull());
        // A hit leaves picture 1 as old as it was; then 17 evicts the first of
        // the oldest slots, which is still picture 1.
        QVERIFY(!st.getImage(1).isNull());
        QVERIFY(!st.getImage(17).isNull());
        // With the files removed, any picture still returned can only come from the cache.
        for (int n = 1; n <= 17; ++n)
            QFile::remove(st.imageFileName(n));
        for (int n = 2; n <= 17; ++n)
            QVERIFY2(!st.getImage(n).isNull(), qPrintable(QString::number(n)));
        QVERIFY(st.getImage(1).isNull());
        // A negative number gives a null picture.
        QVERIFY(st.getImage(-1).isNull());
        // reset empties the cache, so 5, cached a moment ago, is null now that its file is gone.
        st.reset();
        QVERIFY(st.getImage(5).isNull());
    }

    void prunesOnlyWhatNothingUses()
    {
        // These settings supply the program folders that thumbnail paths are built from, as
        // appData was in fileNames.
        CAppSettings settings(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        FieldDef images;
        images.type = FT::ImageList;
        FieldDef thumb;
        thumb.type = FT::Icon;
        // Field 0 holds picture lists and field 1 a thumbnail, so values[0] and values[1] below
        // are those.
        db.fields = {images, thumb};
        // The defaults get a value for each field as well, so the default picture set further down
        // has a slot.
        db.initItem(&db.defaults);
        db.collectionId = QStringLiteral("c0");
        freshFolder(QStringLiteral("prune"));
        db.location = CollectionLocation::ofFile(dir.path() + QStringLiteral("/prune/Books.bth"), CPictureFolder::New);
        // freshFolder made only "prune/", while the picture folder lies inside it, so the folder
        // is made here.
        QDir().mkpath(st.imageFolder());
        QList<qint32> numbers;
        // Six pictures; of these, only numbers[3] is never referred to below.
        for (int k = 0; k < 6; ++k)
            numbers << st.addImage(picture(20, 20));
        auto *a = new ItemRec;
        db.initItem(a);
        // Item a keeps numbers[0] and numbers[4] in its list, and its thumbnail is of numbers[0],
        // cached under 111.
        a->values[0].setIntList({numbers[0], numbers[4]});
        IconValue ic{numbers[0], 111, QImage()};
        a->values[1].setIcon(ic);
        auto *b = new ItemRec;
        db.initItem(b);
        // Item b is the only user of numbers[1].
        b->values[0].setIntList({numbers[1]});
        db.appendItem(a);
        db.appendItem(b);
        PersonRec p;
        // A person's photo counts as a use too.
        p.photos = {numbers[2]};
        db.persons.append(p);
        db.defaults.values[0].setIntList({numbers[5]}); // a default picture: new items start with it
        QVERIFY(CollectionFile::save(db));
        // Thumbnails 111 and 222 are written after the first save; nothing refers to 222.
        st.saveIcon(picture(80, 80), 111);
        st.saveIcon(picture(80, 80), 222);

        // Index 1 is b, the item appended second.
        db.removeItem(1); // the only item using numbers[1]
        // The second save prunes the folder. It keeps numbers 0, 2, 4 and 5 (item, person, item,
        // defaults) and loses 1 and the never-used 3. Listing by name matches number order because
        // the names are fixed-width hex.
        QVERIFY(CollectionFile::save(db));
        const QStringList left = QDir(st.imageFolder()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(left, QStringList({st.imageFileName(numbers[0], true), st.imageFileName(numbers[2], true),
                                    st.imageFileName(numbers[4], true), st.imageFileName(numbers[5], true)}));
        // The same save prunes the thumbnail cache: 111 stays because a's thumbnail value names
        // it, and 222 goes.
        QVERIFY(QFileInfo::exists(st.iconFileName(111)));
        QVERIFY(!QFileInfo::exists(st.iconFileName(222)));
    }

    void rebuildsAMissingThumbnail()
    {
        CAppSettings settings(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        FieldDef thumb;
        thumb.type = FT::Icon;
        FieldDef images;
        images.type = FT::ImageList;
        // Here the thumbnail is field 0 and the list is field 1, the reverse of the pruning test.
        db.fields = {thumb, images};
        db.initItem(&db.defaults);
        db.collectionId = QStringLiteral("t1");
        freshFolder(QStringLiteral("thumbs"));
        db.location = CollectionLocation::ofFile(dir.path() + QStringLiteral("/thumbs/T.bth"), CPictureFolder::New);
        QDir().mkpath(st.imageFolder());
        // 400x200 is under the size cap, so it is stored as is, and its 2:1 ratio carries into the
        // thumbnail.
        const qint32 n = st.addImage(picture(400, 200));
        auto *a = new ItemRec;
        db.initItem(a);
        a->values[0].setIcon(IconValue{n, 4242, QImage()});
        a->values[1].setIntList({n}); // a thumbnail's own number keeps no picture alive
        db.appendItem(a);
        QVERIFY(CollectionFile::save(db));
        // Saving writes no thumbnail file, since nothing has been rendered yet.
        QVERIFY(!QFileInfo::exists(st.iconFileName(4242)));

        // A second store and database start with nothing cached in memory.
        CStorage st2;
        CCollectionDB back(&st2, settings.folders());
        // load returns 0 on success.
        QCOMPARE(CollectionFile::load(back, db.location.filePath()), 0);
        // A read decodes no thumbnail: it is made when it is first asked for.
        QVERIFY(back.items.at(0)->values.at(0).icon().icon.isNull());
        // thumbnailNow renders from picture n: 400x200 comes down to 80x40 with the ratio kept. It
        // also writes the cache file for 4242.
        const QImage icon = st2.thumbnails()->thumbnailNow(back.items.at(0)->values.at(0).icon());
        QCOMPARE(icon.size(), QSize(80, 40));
        QVERIFY(QFileInfo::exists(st2.iconFileName(4242)));
        // Read again: now from the cache file.
        CStorage st3;
        CCollectionDB third(&st3, settings.folders());
        // The picture itself is deleted before the third read, so the 80x40 result can only come
        // from the cache file st2 wrote. st and st3 share the location, so the names match.
        QFile::remove(st.imageFileName(n));
        QCOMPARE(CollectionFile::load(third, db.location.filePath()), 0);
        QCOMPARE(st3.thumbnails()->thumbnailNow(third.items.at(0)->values.at(0).icon()).size(), QSize(80, 40));
    }

    // The rule that names a collection's picture folder.
    void pictureFolderName_data()
    {
        QTest::addColumn<QStringList>("files"); // collection files present
        QTest::addColumn<QStringList>("folders"); // folders present
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("asNew");
        QTest::addColumn<QString>("expected");
        const QStringList none;
        const QStringList vol1{QStringLiteral("Vol.1.bth")};
        const QStringList vol{QStringLiteral("Vol")};
        // The folder is the file name without ".bth" unless the rows below lead to the name cut at
        // the first dot.
        QTest::newRow("plain") << none << none << "Books.bth" << false << "Books";
        QTest::newRow("dotted, new") << none << vol << "Vol.1.bth" << false << "Vol.1";
        QTest::newRow("dotted, own folder")
            << vol1 << (vol + QStringList{QStringLiteral("Vol.1")}) << "Vol.1.bth" << false << "Vol.1";
        // Vol.1.bth exists with no "Vol.1" folder, and "Vol" exists with no Vol.bth, so the
        // existing collection keeps using "Vol".
        QTest::newRow("earlier version's file") << vol1 << vol << "Vol.1.bth" << false << "Vol";
        // Once Vol.bth exists it owns "Vol", so Vol.1 falls back to its full name.
        QTest::newRow("first-dot folder owned by Vol.bth")
            << (vol1 + QStringList{QStringLiteral("Vol.bth")}) << vol << "Vol.1.bth" << false << "Vol.1";
        QTest::newRow("no folder at all") << vol1 << none << "Vol.1.bth" << false << "Vol.1";
        // New ignores the first-dot folder even where Existing would take it.
        QTest::newRow("made anew") << vol1 << vol << "Vol.1.bth" << true << "Vol.1";
        QTest::newRow("blank after a dot") << none << none << "Dr. Seuss.bth" << false << "Dr. Seuss";
        QTest::newRow("version number") << none << none << "Books 2.0.bth" << false << "Books 2.0";
        // When nothing is left before the extension, or there is no extension, the folder is the
        // whole file name plus ".pictures", so it does not take the file's own name.
        QTest::newRow("nothing before the extension")
            << QStringList{QStringLiteral(".bth")} << none << ".bth" << false << ".bth.pictures";
        QTest::newRow("no extension") << none << none << "plain" << false << "plain.pictures";
    }
    void pictureFolderName()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QString, file);
        QFETCH(bool, asNew);
        QFETCH(QString, expected);
        // Each row starts in an empty "names" folder, so the files and folders of one row do not
        // sway the next.
        const QString f = freshFolder(QStringLiteral("names"));
        for (const QString &n : files) {
            // Opening for writing creates each collection file empty; only its existence matters.
            QFile x(f + n);
            QVERIFY(x.open(QIODevice::WriteOnly));
        }
        for (const QString &n : folders)
            QVERIFY(QDir().mkpath(f + n));
        const auto use = asNew ? CPictureFolder::New : CPictureFolder::Existing;
        QCOMPARE(CPictureFolder::name(f + file, use), expected);
        // path is the containing folder plus the name, with no trailing slash.
        QCOMPARE(CPictureFolder::path(f + file, use), f + expected);
    }

    // Who else uses or may use a picture folder.
    void pictureFolderUsers()
    {
        const QString f = freshFolder(QStringLiteral("users"));
        // "Vol.4.bth.000" does not end in ".bth" and is not expected as a user. "Vol.3" has its
        // own folder, and "Other" is unrelated to "Vol".
        for (const char *n : {"Vol.1.bth", "Vol.2.bth", "Vol.3.bth", "Other.bth", "Vol.4.bth.000"}) {
            QFile x(f + QLatin1String(n));
            QVERIFY(x.open(QIODevice::WriteOnly));
        }
        for (const char *n : {"Vol", "Vol.3", "Other"})
            QVERIFY(QDir().mkpath(f + QLatin1String(n)));
        // For Vol.1.bth's folder the result lists only Vol.2.bth, which has no "Vol.2" folder of
        // its own; the asking file itself is left out.
        QCOMPARE(CPictureFolder::otherUsers(f + QStringLiteral("Vol.1.bth"), f + QStringLiteral("Vol")),
                 QStringList{f + QStringLiteral("Vol.2.bth")});
        // A trailing slash on the folder is accepted, and Vol.3 is the only user of its own
        // folder.
        QCOMPARE(CPictureFolder::otherUsers(f + QStringLiteral("Vol.3.bth"), f + QStringLiteral("Vol.3/")),
                 QStringList());
        // A new "Vol.bth" would take the folder the earlier files use.
        QCOMPARE(CPictureFolder::otherUsers(f + QStringLiteral("Vol.bth"), f + QStringLiteral("Vol")),
                 (QStringList{f + QStringLiteral("Vol.1.bth"), f + QStringLiteral("Vol.2.bth")}));
        // A folder that does not exist has no users.
        QCOMPARE(CPictureFolder::otherUsers(f + QStringLiteral("Vol.bth"), f + QStringLiteral("Missing")),
                 QStringList());
    }

    void workingFolderIsPrivateAndEmptiedWithoutFollowingLinks()
    {
        const QString w = CStorage::workingFolder();
        QVERIFY(w.startsWith(home.path()));
        QVERIFY(w.endsWith(QStringLiteral("/thtemp-files")));
        CStorage::prepareWorkingFolder();
        QVERIFY(QFileInfo(w).isDir());
        // After preparation, neither group nor others may write into the folder.
        QCOMPARE(QFileInfo(w).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());

        const QString outside = freshFolder(QStringLiteral("outside"));
        QFile keep(outside + QStringLiteral("keep.txt"));
        QVERIFY(keep.open(QIODevice::WriteOnly));
        keep.close();
        // Planted inside the folder: a link to an outside folder, a loose file, and a subfolder
        // holding a file.
        QVERIFY(QFile::link(outside, w + QStringLiteral("/linked")));
        QFile left(w + QStringLiteral("/left.tmp"));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        QDir().mkpath(w + QStringLiteral("/sub"));
        QFile inSub(w + QStringLiteral("/sub/inner.tmp"));
        QVERIFY(inSub.open(QIODevice::WriteOnly));
        inSub.close();

        // Preparing again removes the loose file and the link itself, while keep.txt, reachable
        // through the link, survives. The file inside "sub" is left, so only the top level is
        // emptied.
        CStorage::prepareWorkingFolder();
        QVERIFY(!QFileInfo::exists(w + QStringLiteral("/left.tmp")));
        QVERIFY(!QFileInfo(w + QStringLiteral("/linked")).isSymLink());
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("keep.txt")));
        QVERIFY(QFileInfo::exists(w + QStringLiteral("/sub/inner.tmp")));

        // A link planted in place of the folder itself is replaced, not followed.
        QDir(w).removeRecursively();
        // The folder is now itself a link to "outside".
        QVERIFY(QFile::link(outside, w));
        // It becomes a real folder again and keep.txt is still there, so the link was removed
        // rather than emptied through.
        CStorage::prepareWorkingFolder();
        QVERIFY(!QFileInfo(w).isSymLink());
        QVERIFY(QFileInfo(w).isDir());
        QVERIFY(QFileInfo::exists(outside + QStringLiteral("keep.txt")));
    }

    void copyFolderKeepsExistingFiles()
    {
        const QString src = freshFolder(QStringLiteral("src"));
        const QString dst = freshFolder(QStringLiteral("dst"));
        // A nested path checks that subfolders are made in the target.
        QDir().mkpath(src + QStringLiteral("a/b"));
        for (const QString &f : {QStringLiteral("one.txt"), QStringLiteral("a/b/two.txt")}) {
            QFile file(src + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("new");
        }
        // dst already holds one.txt with different content.
        QFile existing(dst + QStringLiteral("one.txt"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old");
        existing.close();
        // Both paths are passed without their trailing slash.
        CStorage::copyFolder(src.chopped(1), dst.chopped(1));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        // The existing file keeps "old", so copyFolder does not overwrite; the nested file still
        // arrives.
        QCOMPARE(existing.readAll(), QByteArray("old"));
        QVERIFY(QFileInfo::exists(dst + QStringLiteral("a/b/two.txt")));
    }

    void firstRunCopiesTheSamples()
    {
        CAppSettings settings(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        // The list returned includes Classics.bth in the documents folder.
        const QStringList samples = CStorage::prepareWorkspace(settings.folders(), true);
        // documentsFolder ends in a slash, as the joins below need.
        const QString docs = CStorage::documentsFolder();
        QVERIFY(QFileInfo::exists(docs + QStringLiteral("Classics.bth")));
        QVERIFY(samples.contains(docs + QStringLiteral("Classics.bth")));
        CStorage st;
        CCollectionDB db(&st, settings.folders());
        QCOMPARE(CollectionFile::load(db, docs + QStringLiteral("Classics.bth")), 0);
        // The copied sample loads (0) and holds at least thirty items.
        QVERIFY(db.items.size() >= 30);
    }
};

// QTEST_MAIN makes the application and one TestImageStore, then runs each private slot once for
// every row of its _data function.
QTEST_MAIN(TestImageStore)
#include "tst_imagestore.moc"
