// The location of the open collection: every part derived from the file's path
// and the picture folder decided for it.
#include "data/collectionlocation.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Each data row works in its own subfolder of dir, named by its data tag, so the files and folders
// one row makes never sway another row's picture folder; dir lives as long as the test object.
class TestLocation : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

private slots:
    void derivedParts_data()
    {
        QTest::addColumn<QStringList>("files"); // collection files present beside it
        QTest::addColumn<QStringList>("folders"); // folders present beside it
        QTest::addColumn<QString>("file"); // empty: no file yet
        QTest::addColumn<bool>("isNew"); // CPictureFolder::New rather than Existing
        QTest::addColumn<QString>("pictureFolderName");

        const QStringList none;
        // The picture folder name is the file name without its last extension: "Vol.2.bth" gives
        // "Vol.2", and an upper-case ".BTH" is cut as well.
        QTest::newRow("plain") << none << none << "Books.bth" << false << "Books";
        QTest::newRow("several dots") << none << none << "Vol.2.bth" << false << "Vol.2";
        QTest::newRow("dot and blank") << none << none << "Dr. Seuss.bth" << false << "Dr. Seuss";
        QTest::newRow("version number") << none << none << "Books 2.0.bth" << true << "Books 2.0";
        QTest::newRow("upper-case extension") << none << none << "Atlas.BTH" << false << "Atlas";
        // With nothing before the extension the name would be empty, so ".bth.pictures" is used.
        QTest::newRow("nothing before the extension") << none << none << ".bth" << false << ".bth.pictures";
        // Existing keeps a folder named by the part before the first dot ("Vol" for "Vol.1.bth");
        // New, a folder "Vol.1" already there, or a "Vol.bth" owning "Vol" each give "Vol.1".
        QTest::newRow("earlier version's first-dot folder")
            << QStringList{"Vol.1.bth"} << QStringList{"Vol"} << "Vol.1.bth" << false << "Vol";
        QTest::newRow("first-dot folder, new file")
            << QStringList{"Vol.1.bth"} << QStringList{"Vol"} << "Vol.1.bth" << true << "Vol.1";
        QTest::newRow("own folder made since")
            << QStringList{"Vol.1.bth"} << QStringList{"Vol", "Vol.1"} << "Vol.1.bth" << false << "Vol.1";
        QTest::newRow("first-dot folder of another file")
            << QStringList{"Vol.1.bth", "Vol.bth"} << QStringList{"Vol"} << "Vol.1.bth" << false << "Vol.1";
        // An empty file name gives an unset location whose parts are all empty.
        QTest::newRow("no file yet") << none << none << "" << false << "";
    }
    void derivedParts()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QString, file);
        QFETCH(bool, isNew);
        QFETCH(QString, pictureFolderName);

        // The trailing slash makes d + file the file's path and d its folderPath.
        const QString d = dir.path() + QLatin1Char('/') + QString::fromLatin1(QTest::currentDataTag())
                          + QLatin1Char('/');
        QVERIFY(QDir().mkpath(d));
        for (const QString &f : files) {
            QFile touch(d + f);
            QVERIFY(touch.open(QIODevice::WriteOnly));
        }
        for (const QString &f : folders)
            QVERIFY(QDir().mkpath(d + f));

        // Relative paths are made absolute.
        QVERIFY(QDir::setCurrent(d));
        // file is a bare name, so it resolves against the current folder d.
        const CollectionLocation l = CollectionLocation::ofFile(file,
                                                                isNew ? CPictureFolder::New : CPictureFolder::Existing);
        const QString appData = QStringLiteral("/data");
        // The slash and backslash of the id both become '_' in the icon cache folder, "7/c\\1"
        // giving "7_c_1".
        const QString id = QStringLiteral("7/c\\1");
        if (file.isEmpty()) {
            QVERIFY(!l.isSet());
            QVERIFY(l == CollectionLocation());
            QVERIFY(l.filePath().isEmpty());
            QVERIFY(l.folder().isEmpty());
            QVERIFY(l.folderPath().isEmpty());
            QVERIFY(l.fileName().isEmpty());
            QVERIFY(l.pictureFolderName().isEmpty());
            QVERIFY(l.pictureFolder().isEmpty());
            QVERIFY(l.iconCacheFolder(appData, id).isEmpty());
            return;
        }
        // folder is d without its trailing slash, while folderPath keeps it.
        const QString folder = d.chopped(1);
        QVERIFY(l.isSet());
        QCOMPARE(l.filePath(), d + file);
        QCOMPARE(l.folder(), folder);
        QCOMPARE(l.folderPath(), d);
        QCOMPARE(l.fileName(), file);
        QCOMPARE(l.pictureFolderName(), pictureFolderName);
        QCOMPARE(l.pictureFolder(), d + pictureFolderName + QLatin1Char('/'));
        // The location must agree with CPictureFolder::path for the same file and mode, plus a
        // slash.
        QCOMPARE(l.pictureFolder(),
                 CPictureFolder::path(d + file, isNew ? CPictureFolder::New : CPictureFolder::Existing)
                     + QLatin1Char('/'));
        QCOMPARE(l.iconCacheFolder(appData, id),
                 QStringLiteral("/data/VorlixTH/7_c_1") + pictureFolderName + QStringLiteral(".cch/"));

        // The decision is kept: a folder made later does not move the pictures
        // of a location already made; a new location looks again.
        QVERIFY(QDir().mkpath(d + file.left(file.lastIndexOf(QLatin1Char('.')))));
        // l keeps the name it decided, though the last-dot folder now exists.
        QCOMPARE(l.pictureFolderName(), pictureFolderName);
        const CollectionLocation again = CollectionLocation::ofFile(d + file, isNew ? CPictureFolder::New
                                                                                    : CPictureFolder::Existing);
        QCOMPARE(again.filePath(), l.filePath());
        // For ".bth" the cut name is empty, so there is nothing to compare.
        if (file != QLatin1String(".bth"))
            QCOMPARE(again.pictureFolderName(), file.left(file.lastIndexOf(QLatin1Char('.'))));
        // Equality covers the picture folder: in the first-dot row l holds "Vol" and again
        // "Vol.1", so they differ although their file paths match.
        QCOMPARE(again == l, again.pictureFolderName() == pictureFolderName);
    }
};

QTEST_GUILESS_MAIN(TestLocation)
#include "tst_location.moc"
