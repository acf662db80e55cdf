// The editors' work without widgets: the picture list's operations and cache
// keys, the check of picture files before they are read, the star geometry.
#include "editing/imagelist.h"
#include "editing/picturefile.h"
#include "editing/ratingstars.h"
#include "picturefiles.h"

#include <QBuffer>
#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using IntList = QList<qint32>;
using KeyList = QList<qint64>;

// Each test writes its files into one temporary folder that lives as long as the test object, so
// rows that reuse a file name overwrite the earlier file.
class TestEditorLists : public QObject
{
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    // Each operation on the list [10, 20, 30] with keys [0, 5, 7].
    void imageListOperations_data()
    {
        // The operation column picks the ImageList call and row is passed to it; changed is the
        // expected result, and numbers and keys are the whole lists expected afterwards.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<IntList>("numbers");
        QTest::addColumn<KeyList>("keys");
        const IntList same{10, 20, 30};
        const KeyList sameKeys{0, 5, 7};
        // Removing row 1 drops both number 20 and its key 5, so the two lists stay paired index by
        // index.
        QTest::newRow("remove middle") << "remove" << 1 << true << IntList{10, 30} << KeyList{0, 7};
        QTest::newRow("remove last") << "remove" << 2 << true << IntList{10, 20} << KeyList{0, 5};
        // Rows 3 and -1 lie outside the three entries: the call returns false and both lists stay
        // as they were.
        QTest::newRow("remove outside") << "remove" << 3 << false << same << sameKeys;
        QTest::newRow("remove none") << "remove" << -1 << false << same << sameKeys;
        // The entry is taken out and put at row 0 while the others keep their order: row 2 of [10,
        // 20, 30] gives [30, 10, 20] and keys [7, 0, 5].
        QTest::newRow("first from last") << "first" << 2 << true << IntList{30, 10, 20} << KeyList{7, 0, 5};
        QTest::newRow("first from middle") << "first" << 1 << true << IntList{20, 10, 30} << KeyList{5, 0, 7};
        // Row 0 is already first, so nothing moves and the call reports false.
        QTest::newRow("first of first") << "first" << 0 << false << same << sameKeys;
        QTest::newRow("first outside") << "first" << 3 << false << same << sameKeys;
        // The number and its key are replaced together at the same row.
        QTest::newRow("replace") << "replace" << 1 << true << IntList{10, 99, 30} << KeyList{0, 1234, 7};
        QTest::newRow("replace outside") << "replace" << 5 << false << same << sameKeys;
        // The row is not used for clear; the expected true is the initial value of done, because
        // clear's result is not read.
        QTest::newRow("clear") << "clear" << 0 << true << IntList{} << KeyList{};
    }
    void imageListOperations()
    {
        QFETCH(QString, operation);
        QFETCH(int, row);
        QFETCH(bool, changed);
        QFETCH(IntList, numbers);
        QFETCH(KeyList, keys);
        // An append without a key gives key 0, as the expected keys [0, 5, 7] show.
        ImageList list;
        list.append(10);
        list.append(20, 5);
        list.append(30, 7);
        // Starts true so that the clear branch, which sets nothing, meets the clear row's expected
        // true.
        bool done = true;
        if (operation == QLatin1String("remove"))
            done = list.removeAt(row);
        else if (operation == QLatin1String("first"))
            done = list.moveFirst(row);
        else if (operation == QLatin1String("replace"))
            done = list.replace(row, 99, 1234);
        else
            list.clear();
        QCOMPARE(done, changed);
        QCOMPARE(list.imageNumbers, numbers);
        QCOMPARE(list.cacheKeys, keys);
    }

    // The thumbnail's key: the first picture's, or now for a picture that came
    // from the item.
    void thumbnailKey()
    {
        // An empty list gives 0 whatever time is passed in.
        ImageList list;
        QCOMPARE(list.thumbnailKey(500), qint64(0));
        list.append(4);
        list.append(5, 77);
        // The first picture has key 0, so the passed time 500 is returned; once picture 5 is moved
        // first, its own key 77 is returned.
        QCOMPARE(list.thumbnailKey(500), qint64(500));
        list.moveFirst(1);
        QCOMPARE(list.thumbnailKey(500), qint64(77));
        // The new key is bracketed by clock readings taken before and after it, so it is a current
        // time in milliseconds since the epoch.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const qint64 key = newCacheKey();
        QVERIFY(key >= before && key <= QDateTime::currentMSecsSinceEpoch());
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        // The problem is stored as the int value of the PictureFile enum; message is the tail that
        // follows the path.
        QTest::addColumn<int>("problem");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a picture") << "notes.png" << QByteArray("Just some text, no picture at all.\n")
                                       << int(PictureFile::NotPicture) << "is not a picture that can be read.";
        QTest::newRow("empty") << "empty.jpg" << QByteArray() << int(PictureFile::Empty) << "is empty.";
        // Only a PNG header is written, so the refusal must come from the size the header
        // declares.
        QTest::newRow("huge") << "huge.png" << PictureFiles::pngHeader(20000, 20000) << int(PictureFile::TooLarge)
                              << "is too large (20000 x 20000 pixels).";
        // The BMP reader tells no size of a picture it would not hold, and
        // then refuses to decode it.
        QTest::newRow("huge bmp") << "huge.bmp" << PictureFiles::bmpHeader(20000, 20000) << int(PictureFile::NotPicture)
                                  << "is not a picture that can be read.";
        // Unlike the square BMP, this header's size is reported, and the 40000-pixel width alone
        // is enough to make it TooLarge.
        QTest::newRow("too wide") << "wide.bmp" << PictureFiles::bmpHeader(40000, 2) << int(PictureFile::TooLarge)
                                  << "is too large (40000 x 2 pixels).";
        // An empty name means no file is written, so the path points at nothing.
        QTest::newRow("missing") << "" << QByteArray() << int(PictureFile::Unreadable) << "cannot be read.";
    }
    void refusedFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, problem);
        QFETCH(QString, message);
        const QString file = name.isEmpty() ? path(QStringLiteral("missing.png"))
                                            : PictureFiles::writeBytes(path(name), bytes);
        // An empty path would leave nothing to check, so the row stops here.
        QVERIFY(!file.isEmpty());
        const PictureFile checked = PictureFile::check(file);
        // The header check is compared only when it reports a size or a problem other than
        // NotPicture; for the huge BMP, whose reader gives no size, only load must agree.
        if (problem != PictureFile::NotPicture || checked.size.isValid())
            QCOMPARE(int(checked.problem), problem);
        // Load must report the same problem as the row and leave the image null.
        const PictureFile loaded = PictureFile::load(file);
        QCOMPARE(int(loaded.problem), problem);
        QVERIFY(loaded.image.isNull());
        // For example: "The picture <path>/huge.png is too large (20000 x 20000 pixels)."; every
        // other problem begins "The file ".
        QCOMPARE(loaded.message(file), QStringLiteral("The ")
                                           + (problem == PictureFile::TooLarge ? "picture " : "file ") + file
                                           + QLatin1Char(' ') + message);
    }

    // A header that promises a picture the rest of the file does not hold.
    void truncatedPictureIsNotAPicture()
    {
        QByteArray png;
        {
            // The buffer is closed when this block ends, before png is read.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            QImage image(64, 64, QImage::Format_RGB32);
            image.fill(Qt::red);
            QVERIFY(image.save(&buffer, "PNG"));
        }
        // The first 40 bytes hold the 8-byte PNG signature and the 25-byte IHDR chunk, but no
        // pixel data.
        const QString file = PictureFiles::writeBytes(path(QStringLiteral("cut.png")), png.left(40));
        // The header alone passes the check; only decoding finds that the pixels are missing.
        QVERIFY(PictureFile::check(file).ok());
        QCOMPARE(int(PictureFile::load(file).problem), int(PictureFile::NotPicture));
    }

    void loadsAndLimits_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("limit");
        QTest::addColumn<QSize>("loaded");
        // An invalid limit means none. With a limit the picture is scaled by the smaller factor:
        // 300 x 200 into 150 x 150 scales by 0.5 to 150 x 100. A picture already inside the limit
        // is not enlarged.
        QTest::newRow("no limit") << QSize(300, 200) << QSize() << QSize(300, 200);
        QTest::newRow("wide into limit") << QSize(300, 200) << QSize(150, 150) << QSize(150, 100);
        QTest::newRow("tall into limit") << QSize(100, 400) << QSize(200, 200) << QSize(50, 200);
        QTest::newRow("within limit") << QSize(100, 80) << QSize(200, 200) << QSize(100, 80);
    }
    void loadsAndLimits()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, limit);
        QFETCH(QSize, loaded);
        // The content decides, not the name.
        const QString file = PictureFiles::writePicture(path(QStringLiteral("named.jpg")), picture.width(),
                                                        picture.height());
        const PictureFile f = PictureFile::load(file, limit);
        QVERIFY(f.ok());
        QVERIFY(f.message(file).isEmpty());
        // size is the size in the file and image.size() is the size after the limit.
        QCOMPARE(f.size, picture);
        QCOMPARE(f.image.size(), loaded);
    }

    void thumbnails_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("thumbnail");
        // Thumbnails fit in 80 x 80 and keep the aspect ratio: 400 x 100 becomes 80 x 20, and 40 x
        // 40 grows to 80 x 80.
        QTest::newRow("wide") << QSize(400, 100) << QSize(80, 20);
        QTest::newRow("tall") << QSize(50, 200) << QSize(20, 80);
        QTest::newRow("small grows") << QSize(40, 40) << QSize(80, 80);
        // A null image gives a thumbnail of the null image's size.
        QTest::newRow("none") << QSize() << QImage().size();
    }
    void thumbnails()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, thumbnail);
        QImage image;
        // An invalid size leaves the image null.
        if (picture.isValid()) {
            image = QImage(picture, QImage::Format_RGB32);
            image.fill(Qt::blue);
        }
        const QImage thumb = thumbnailOf(image);
        QCOMPARE(thumb.size(), thumbnail);
    }

    // Cell size s = height - 8; hover stars (x + s/4) / s, at most the maximum.
    void starsAtPositions_data()
    {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<QSize>("widget");
        QTest::addColumn<int>("stars");
        const QSize w(112, 28); // s = 20, s / 4 = 5
        QTest::newRow("left edge") << QPoint(0, 10) << w << 0;
        // (14 + 5) / 20 is 0 and (15 + 5) / 20 is 1, so the quarter-cell shift moves each boundary
        // 5 pixels to the left.
        QTest::newRow("first quarter cell") << QPoint(14, 10) << w << 0;
        QTest::newRow("into first star") << QPoint(15, 10) << w << 1;
        QTest::newRow("end of first cell") << QPoint(34, 10) << w << 1;
        QTest::newRow("second star") << QPoint(35, 0) << w << 2;
        // (95 + 5) / 20 is 5. y = 28 equals the height and still counts, so both edges are inside.
        QTest::newRow("fifth star") << QPoint(95, 28) << w << 5;
        QTest::newRow("right edge") << QPoint(112, 10) << w << 5;
        // (290 + 5) / 20 is 14, which is capped to the maximum of 5.
        QTest::newRow("capped") << QPoint(290, 10) << QSize(300, 28) << 5;
        QTest::newRow("taller widget") << QPoint(40, 10) << QSize(200, 48) << 1; // s = 40: 50 / 40
        // Positions beyond any edge give -1 rather than 0.
        QTest::newRow("left of widget") << QPoint(-1, 10) << w << -1;
        QTest::newRow("right of widget") << QPoint(113, 10) << w << -1;
        QTest::newRow("above") << QPoint(50, -1) << w << -1;
        QTest::newRow("below") << QPoint(50, 29) << w << -1;
        // 4 - 8 would be negative, so s becomes 1; s / 4 is then 0 and (3 + 0) / 1 is 3.
        QTest::newRow("flat widget") << QPoint(3, 2) << QSize(40, 4) << 3; // s = 1 at least
    }
    void starsAtPositions()
    {
        QFETCH(QPoint, position);
        QFETCH(QSize, widget);
        QFETCH(int, stars);
        QCOMPARE(RatingStars::starsAt(position, widget, 5), stars);
    }

    // Five points turned by 0.8 * 3.14 each (not pi); filled with the winding
    // rule, the middle of the cell is inside the star.
    void starShape()
    {
        const QPolygonF star = RatingStars::star();
        QCOMPARE(star.size(), 5);
        // The first point is at angle 0 on a circle of radius 0.5 around (0.5, 0.5).
        QCOMPARE(star.first(), QPointF(1.0, 0.5));
        QCOMPARE(star.at(2).x(), 0.5 + 0.5 * std::cos(1.6 * 3.14));
        QCOMPARE(star.at(2).y(), 0.5 + 0.5 * std::sin(1.6 * 3.14));
        // Proves that 3.14 is used and not M_PI: the two results differ.
        QVERIFY(star.at(2).y() != 0.5 + 0.5 * std::sin(1.6 * M_PI));
        // The middle pentagon is wound twice, so winding fill counts it as inside and odd-even
        // fill counts it as outside.
        QVERIFY(star.containsPoint(QPointF(0.5, 0.5), Qt::WindingFill));
        QVERIFY(!star.containsPoint(QPointF(0.5, 0.5), Qt::OddEvenFill));
        const QPolygonF mark = RatingStars::hoverMark();
        QCOMPARE(mark.size(), 5);
        // First equals last, so the mark is a closed square of four corners around the cell's
        // middle.
        QCOMPARE(mark.first(), mark.last());
        QCOMPARE(mark.boundingRect(), QRectF(0.4, 0.4, 0.2, 0.2));
    }
};

// The tests run under a QCoreApplication, so no widget may be created here.
QTEST_GUILESS_MAIN(TestEditorLists)
#include "tst_editorlists.moc"
