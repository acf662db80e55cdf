// The rules behind the new-collection wizard and the structure editor.
#include "testenv.h"

#include "data/collectiondb.h"
#include "setup/defaultstructure.h"
#include "setup/newcollection.h"
#include "setup/structureedit.h"

#include <QFile>
#include <QImage>
#include <QtTest>

class TestNewCollection : public QObject
{
    Q_OBJECT
    TestHome home;

    // Builds a folder path under the test home that ends in a slash, so callers can append file
    // names directly. It deletes anything left from an earlier row and creates the folder again,
    // so each data row starts with an empty folder.
    QString folder(const QString &name)
    {
        const QString path = home.path() + QLatin1Char('/') + name + QLatin1Char('/');
        QDir(path).removeRecursively();
        QDir().mkpath(path);
        return path;
    }
    // Creates or truncates a one-byte file. A failing QVERIFY returns only from this helper, so
    // the failure is recorded but the caller keeps running.
    static void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

private slots:
    // The rows expect the lowest free number n, counting from 1. A number counts as taken when
    // "mybookcollection<n>.bth" exists, or when anything named "mybookcollection<n>" exists,
    // folder or plain file. For example, file 1 and folder 2 give 3, and files 1 and 3 give 2.
    // Names must match in case to count.
    void defaultPath_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QStringList() << QStringList() << "mybookcollection1.bth";
        QTest::newRow("file 1") << QStringList{"mybookcollection1.bth"} << QStringList() << "mybookcollection2.bth";
        QTest::newRow("folder 1") << QStringList() << QStringList{"mybookcollection1"} << "mybookcollection2.bth";
        // An extension-less plain file blocks the number just as a folder of that name does.
        QTest::newRow("plain file named like the folder")
            << QStringList{"mybookcollection1"} << QStringList() << "mybookcollection2.bth";
        QTest::newRow("file 1, folder 2")
            << QStringList{"mybookcollection1.bth"} << QStringList{"mybookcollection2"} << "mybookcollection3.bth";
        QTest::newRow("gap is reused") << QStringList{"mybookcollection1.bth", "mybookcollection3.bth"} << QStringList()
                                       << "mybookcollection2.bth";
        QTest::newRow("other case does not count")
            << QStringList{"MyBookCollection1.bth"} << QStringList() << "mybookcollection1.bth";
    }

    void defaultPath()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        QFETCH(QString, expected);
        // The folder is rebuilt for every row, so one row's files never affect the next.
        const QString docs = folder(QStringLiteral("docs"));
        for (const QString &f : files)
            touch(docs + f);
        for (const QString &d : folders)
            QVERIFY(QDir().mkpath(docs + d));
        // The result is a full path inside the given folder, not a bare file name.
        QCOMPARE(defaultCollectionPath(docs), docs + expected);
    }

    // Only a lower-case ".bth" ending counts as present. Anything else, even ".BTH" or a trailing
    // bare dot, gets ".bth" appended, so "books." becomes "books..bth".
    void extension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << "/x/books"
                              << "/x/books.bth";
        QTest::newRow("has it") << "/x/books.bth"
                                << "/x/books.bth";
        QTest::newRow("upper case") << "/x/books.BTH"
                                    << "/x/books.BTH.bth";
        QTest::newRow("other") << "/x/books.txt"
                               << "/x/books.txt.bth";
        QTest::newRow("dot only") << "/x/books."
                                  << "/x/books..bth";
    }

    void extension()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(withCollectionExtension(path), expected);
    }

    // The fixture folder holds the file "taken.bth" and the folders "pictures" and "Vol. 2". A
    // collection's picture folder is its final path with the appended ".bth" removed. So "Vol. 2"
    // becomes "Vol. 2.bth" and clashes with the existing folder "Vol. 2", while "pictures.BTH"
    // becomes "pictures.BTH.bth" with its own folder "pictures.BTH".
    void check_data()
    {
        QTest::addColumn<QString>("path"); // relative to a fresh folder; empty stays empty
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("finalPath");
        // Stored as int because the enum is compared through an int column.
        const int ok = int(NewCollectionCheck::Ok);
        QTest::newRow("fine") << "new"
                              << "My books" << ok << "new.bth";
        QTest::newRow("fine with extension") << "new.bth"
                                             << "My books" << ok << "new.bth";
        QTest::newRow("upper-case extension") << "new.BTH"
                                              << "x" << ok << "new.BTH.bth";
        // The path is checked before the name, so when both are empty the result is EmptyPath.
        QTest::newRow("no path, no name") << ""
                                          << "" << int(NewCollectionCheck::EmptyPath) << "";
        // A name is judged after trimming: only blanks means EmptyName, and a padded name with
        // letters passes.
        QTest::newRow("blank name") << "new"
                                    << " \t  " << int(NewCollectionCheck::EmptyName) << "";
        QTest::newRow("empty name") << "new"
                                    << "" << int(NewCollectionCheck::EmptyName) << "";
        QTest::newRow("name padded") << "new"
                                     << "  a  " << ok << "new.bth";
        QTest::newRow("file exists") << "taken.bth"
                                     << "n" << int(NewCollectionCheck::Exists) << "";
        // A bare name gets its extension first, so "taken" is checked as "taken.bth" and clashes.
        QTest::newRow("file exists, typed bare") << "taken"
                                                 << "n" << int(NewCollectionCheck::Exists) << "";
        QTest::newRow("picture folder exists") << "pictures.bth"
                                               << "n" << int(NewCollectionCheck::Exists) << "";
        // With case kept, "taken.BTH" turns into "taken.BTH.bth", a different file from
        // "taken.bth".
        QTest::newRow("upper-case file is another file") << "taken.BTH"
                                                         << "n" << ok << "taken.BTH.bth";
        // A dotted name has a picture folder of its own: "pictures.more.bth"
        // keeps them in "pictures.more", not in the existing "pictures".
        QTest::newRow("dotted name, first-dot folder exists") << "pictures.more"
                                                              << "n" << ok << "pictures.more.bth";
        QTest::newRow("upper-case extension, first-dot folder exists") << "pictures.BTH"
                                                                       << "n" << ok << "pictures.BTH.bth";
        QTest::newRow("dotted name, its picture folder exists") << "Vol. 2"
                                                                << "n" << int(NewCollectionCheck::Exists) << "";
        QTest::newRow("dotted name, free") << "fresh.more"
                                           << "n" << ok << "fresh.more.bth";
    }

    // A row with an empty finalPath expects the out-parameter to stay untouched. That is why the
    // result starts as "untouched": a failing check must not write it.
    void check()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(int, expected);
        QFETCH(QString, finalPath);
        const QString dir = folder(QStringLiteral("check"));
        touch(dir + QStringLiteral("taken.bth"));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("pictures")));
        QVERIFY(QDir().mkpath(dir + QStringLiteral("Vol. 2")));
        QString result = QStringLiteral("untouched");
        // An empty row path is passed as a null string rather than as the folder itself, so the
        // EmptyPath case really sees no path.
        const auto got = checkNewCollection(path.isEmpty() ? QString() : dir + path, name, &result);
        QCOMPARE(int(got), expected);
        QCOMPARE(result, finalPath.isEmpty() ? QStringLiteral("untouched") : dir + finalPath);
    }

    // Each picture is scaled to fit 96 by 96 with its aspect ratio kept, and small pictures are
    // scaled up too. For example, 300x150 becomes 96x48, and 20x40 becomes 48x96.
    void icons_data()
    {
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("exact") << QSize(96, 96) << QSize(96, 96);
        QTest::newRow("large square") << QSize(400, 400) << QSize(96, 96);
        QTest::newRow("wide") << QSize(300, 150) << QSize(96, 48);
        QTest::newRow("tall small") << QSize(20, 40) << QSize(48, 96);
    }

    void icons()
    {
        QFETCH(QSize, source);
        QFETCH(QSize, expected);
        QImage img(source, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        QCOMPARE(collectionIcon(img).size(), expected);
    }

    // The folder gets a mask picture, a red 192x192 "ctbook01", a green 96x96 "ctbook07" and an
    // unreadable "ctbook09". Only the two real pictures are expected back, numbered from their
    // file names and in ascending order. Each is 96x96, takes its alpha from the mask and keeps
    // its own colour.
    void stockPictures()
    {
        const QString images = folder(QStringLiteral("images"));
        // A mask transparent in its left half, opaque in its right half.
        QImage mask(96, 96, QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        // Columns 48 to 95 are made opaque, so x=10 tests the transparent half and x=80 the opaque
        // half.
        for (int y = 0; y < 96; ++y)
            for (int x = 48; x < 96; ++x)
                mask.setPixelColor(x, y, QColor(0, 0, 0, 255));
        QVERIFY(mask.save(images + QStringLiteral("aimg.png")));
        QImage big(192, 192, QImage::Format_RGB32);
        big.fill(Qt::red);
        QVERIFY(big.save(images + QStringLiteral("ctbook01.png")));
        QImage exact(96, 96, QImage::Format_RGB32);
        exact.fill(Qt::green);
        QVERIFY(exact.save(images + QStringLiteral("ctbook07.png")));
        // This file holds the single byte "x", so it cannot be decoded and is left out of the
        // list.
        touch(images + QStringLiteral("ctbook09.png")); // not a picture: skipped

        // The mask from stockPictureMask is what makes the left half transparent in the checks
        // below.
        const QList<StockPicture> pics = stockCollectionPictures(images, stockPictureMask(images));
        QCOMPARE(pics.size(), 2);
        QCOMPARE(pics.at(0).number, 1);
        QCOMPARE(pics.at(1).number, 7);
        for (const StockPicture &p : pics) {
            QCOMPARE(p.image.size(), QSize(96, 96));
            QCOMPARE(p.image.pixelColor(10, 50).alpha(), 0);
            QCOMPARE(p.image.pixelColor(80, 50).alpha(), 255);
        }
        // The red 192x192 picture, once scaled down, still reads pure red on its opaque side.
        QCOMPARE(pics.at(0).image.pixelColor(80, 50).rgb(), QColor(Qt::red).rgb());
        QCOMPARE(pics.at(1).image.pixelColor(80, 50).rgb(), QColor(Qt::green).rgb());

        // Without a mask the pictures keep their own alpha.
        const QList<StockPicture> plain = stockCollectionPictures(images, QImage());
        QCOMPARE(plain.at(0).image.pixelColor(10, 50).alpha(), 255);
    }

    // The default structure has 34 fields and the table lists 33, because the thumbnail at index 1
    // gets no row. fieldIndex maps a row back to db.fields, so row 1 points to field 2.
    void fieldTable()
    {
        CCollectionDB db(nullptr);
        buildDefaultStructure(db);
        const QList<FieldTableRow> rows = fieldTableRows(db.fields);
        QCOMPARE(rows.size(), 33); // every field but the thumbnail
        QCOMPARE(rows.at(0).key, QStringLiteral("title"));
        QCOMPARE(rows.at(0).caption, QStringLiteral("Title"));
        QCOMPARE(rows.at(0).typeName, QStringLiteral("String"));
        QCOMPARE(rows.at(1).key, QStringLiteral("images"));
        QCOMPARE(rows.at(1).fieldIndex, 2);
        QCOMPARE(rows.at(1).typeName, QStringLiteral("Image List"));
        QCOMPARE(rows.last().key, QStringLiteral("custom2"));
        for (const FieldTableRow &r : rows)
            QVERIFY(r.key != QLatin1String("thumb"));
    }

    // Captions are given per table row, and applyFieldCaptions maps row i to its field. The empty
    // caption for row 1 is written as it is to field 2. Field 1 has no row, so it keeps
    // "Thumbnail", and no key changes.
    void captionsSkipFieldsWithoutTab()
    {
        CCollectionDB db(nullptr);
        buildDefaultStructure(db);
        QStringList captions;
        for (const FieldTableRow &r : fieldTableRows(db.fields))
            captions.append(r.caption);
        captions[0] = QStringLiteral("Book title");
        captions[1] = QString();
        const QList<FieldDef> before = db.fields;
        applyFieldCaptions(db.fields, captions);
        QCOMPARE(db.fields.at(0).caption, QStringLiteral("Book title"));
        QCOMPARE(db.fields.at(0).key, QStringLiteral("title"));
        QCOMPARE(db.fields.at(1).caption, QStringLiteral("Thumbnail")); // no tab, no row
        QCOMPARE(db.fields.at(2).caption, QString());
        QCOMPARE(db.fields.at(2).key, QStringLiteral("images"));
        // Rows 3 onward get back their own captions, so every later field must compare equal as a
        // whole to its copy taken before.
        for (int i = 3; i < db.fields.size(); ++i)
            QCOMPARE(db.fields.at(i), before.at(i));

        // A short list leaves the remaining captions alone.
        applyFieldCaptions(db.fields, {QStringLiteral("Only")});
        QCOMPARE(db.fields.at(0).caption, QStringLiteral("Only"));
        QCOMPARE(db.fields.at(2).caption, QString());
    }

    // Names are judged after trimming, so only blanks is refused just like an empty name.
    void structureApply_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("nameOk");
        QTest::newRow("new name") << "Renamed" << true;
        QTest::newRow("blank name") << "   " << false;
        QTest::newRow("empty name") << "" << false;
    }

    // The collection starts as "Old" with a blue 96x96 picture, and the edit offers a yellow
    // 200x100 picture. A refused name leaves both the name and the picture as they were. An
    // accepted one scales the picture to 96x48, as collectionIcon does.
    void structureApply()
    {
        QFETCH(QString, name);
        QFETCH(bool, nameOk);
        CCollectionDB db(nullptr);
        buildDefaultStructure(db);
        QImage oldPic(96, 96, QImage::Format_ARGB32);
        oldPic.fill(Qt::blue);
        setNewCollectionHeader(db, QStringLiteral("Old"), oldPic);
        QImage newPic(200, 100, QImage::Format_ARGB32);
        newPic.fill(Qt::yellow);
        QStringList captions;
        for (const FieldTableRow &r : fieldTableRows(db.fields))
            captions.append(r.caption);
        // Row 3 belongs to the "date" field, whose caption the check below reads back.
        captions[3] = QStringLiteral("Year");

        QCOMPARE(applyStructureEdit(db, name, newPic, captions), nameOk);
        QCOMPARE(db.name, nameOk ? name : QStringLiteral("Old"));
        // Blue against yellow at one pixel shows which picture the header now holds.
        QCOMPARE(db.image.pixelColor(1, 1), nameOk ? QColor(Qt::yellow) : QColor(Qt::blue));
        if (nameOk)
            QCOMPARE(db.image.size(), QSize(96, 48));
        // Captions are applied either way; keys stay.
        QCOMPARE(db.fields.at(db.findField(QStringLiteral("date"))).caption, QStringLiteral("Year"));
        QCOMPARE(db.fields.size(), 34);
    }
};

// QTEST_MAIN creates a full application object, which the image work here runs under.
QTEST_MAIN(TestNewCollection)
#include "tst_newcollection.moc"
