// The picture operations of the image adjustment, pixel by pixel on small
// pictures: RGB gains, brightness and contrast, the fixed-point HSV change,
// flips, quarter turns, crop and the preview size; and the crop selection.
#include "editing/cropselection.h"
#include "editing/imageops.h"

#include <QtTest>

namespace {

QImage onePixel(QRgb p)
{
    QImage img(1, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, p);
    return img;
}

// A picture whose every pixel tells where it is: red x, green y.
QImage numbered(int w, int h)
{
    // Red holds x and green holds y, so after any flip, turn or crop a pixel's own colour says
    // where it came from. Each channel keeps 8 bits, so this only works while both sides stay
    // below 256. The 131 by 70 and 100 by 70 pictures below stay within that.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgba(x, y, 7, 200));
    return img;
}

} // namespace

class TestImageOps : public QObject
{
    Q_OBJECT
private slots:
    // The rows fit value × (100 + gain) / 100, truncated and clamped to 0..255, with alpha
    // untouched. For example, 200 at +50 gives 300 and clamps to 255, and 100 at -50 gives 50.
    // Also, 201 at +10 gives 221.1, kept as 221, and 99 at -30 gives 69.3, kept as 69.
    void rgbGains_data()
    {
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("b");
        QTest::addColumn<QRgb>("out");
        QTest::newRow("unchanged") << qRgba(201, 7, 99, 77) << 0 << 0 << 0 << qRgba(201, 7, 99, 77);
        QTest::newRow("clamped, halved, removed")
            << qRgba(200, 100, 50, 77) << 50 << -50 << -100 << qRgba(255, 50, 0, 77);
        QTest::newRow("truncating") << qRgba(201, 7, 99, 255) << 10 << 0 << -30 << qRgba(221, 7, 69, 255);
    }
    void rgbGains()
    {
        QFETCH(QRgb, in);
        QFETCH(int, r);
        QFETCH(int, g);
        QFETCH(int, b);
        QFETCH(QRgb, out);
        QImage dst;
        ImageOps::adjustRgb(onePixel(in), dst, r, g, b);
        QCOMPARE(dst.format(), QImage::Format_ARGB32);
        // Both sides are compared as hex strings so that a mismatch prints each channel as two
        // readable digits instead of one large decimal number.
        QCOMPARE(QString::number(dst.pixel(0, 0), 16), QString::number(out, 16));
    }

    // The contrast -100 rows follow 127 + (i - 127) / 2 with C++ division truncating toward zero.
    // For example, 0 gives 127 - 63 = 64, 100 gives 127 - 13 = 114, 126 and 128 both give 127, and
    // 255 gives 191. The last three rows pin the combined brightness and contrast case at its low
    // clamp and two points above the middle.
    void brightnessContrastTable_data()
    {
        QTest::addColumn<int>("brightness");
        QTest::addColumn<int>("contrast");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::newRow("-100: 0") << 0 << -100 << 0 << 64;
        QTest::newRow("-100: 100") << 0 << -100 << 100 << 114;
        QTest::newRow("-100: 126") << 0 << -100 << 126 << 127;
        QTest::newRow("-100: 128") << 0 << -100 << 128 << 127;
        QTest::newRow("-100: 255") << 0 << -100 << 255 << 191;
        QTest::newRow("brighter: 0") << 50 << 0 << 0 << 50;
        QTest::newRow("brighter: clamped") << 50 << 0 << 210 << 255;
        QTest::newRow("darker, more contrast: clamped") << -20 << 100 << 0 << 0;
        QTest::newRow("darker, more contrast: 160") << -20 << 100 << 160 << 146;
        QTest::newRow("darker, more contrast: 200") << -20 << 100 << 200 << 206;
    }
    // The table is indexed by input level 0..255, and each entry is the output level.
    void brightnessContrastTable()
    {
        QFETCH(int, brightness);
        QFETCH(int, contrast);
        QFETCH(int, index);
        QFETCH(int, value);
        QCOMPARE(int(ImageOps::brightnessContrastTable(brightness, contrast)[index]), value);
    }

    // Neutral settings must map every level to itself, so that a zero adjustment leaves the
    // picture exactly as it was.
    void brightnessContrastZeroIsIdentity()
    {
        const auto t = ImageOps::brightnessContrastTable(0, 0);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(t[i]), i);
    }

    void contrastMinusHundredHalvesTheDistance()
    {
        const auto t = ImageOps::brightnessContrastTable(0, -100);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(int(t[i]), 127 + (i - 127) / 2);
        QImage dst;
        // Traced through the table, 10 gives 127 + (-117) / 2 = 69, 128 gives 127 and 250 gives
        // 127 + 61 = 188. The alpha of 33 passes through unchanged.
        ImageOps::adjustBrightnessContrast(onePixel(qRgba(10, 128, 250, 33)), dst, 0, -100);
        QCOMPARE(dst.pixel(0, 0), qRgba(69, 127, 188, 33));
    }

    // With all settings at zero, each colour must come back exactly through the fixed-point round
    // trip. This is checked for red largest, green largest, and red largest with blue above green.
    // An h of 100 takes red to cyan and cyan back to red. An s of -100 keeps only the largest
    // channel, and an l of -50 or +100 halves or doubles every channel before clamping. Black
    // stays black even when colorized.
    void hsv_data()
    {
        QTest::addColumn<QRgb>("in");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("l");
        QTest::addColumn<bool>("colorize");
        QTest::addColumn<QRgb>("out");
        QTest::newRow("red stays") << qRgb(255, 0, 0) << 0 << 0 << 0 << false << qRgb(255, 0, 0);
        QTest::newRow("green maximum round trip") << qRgb(50, 200, 100) << 0 << 0 << 0 << false << qRgb(50, 200, 100);
        QTest::newRow("negative hue round trip") << qRgb(200, 50, 100) << 0 << 0 << 0 << false << qRgb(200, 50, 100);
        QTest::newRow("half turn of red") << qRgb(255, 0, 0) << 100 << 0 << 0 << false << qRgb(0, 255, 255);
        QTest::newRow("full circle of cyan") << qRgb(0, 255, 255) << 100 << 0 << 0 << false << qRgb(255, 0, 0);
        QTest::newRow("greyscale is the largest channel")
            << qRgba(30, 200, 90, 12) << 0 << -100 << 0 << false << qRgba(200, 200, 200, 12);
        QTest::newRow("greyscale darker") << qRgb(30, 200, 90) << 0 << -100 << -50 << false << qRgb(100, 100, 100);
        QTest::newRow("sepia") << qRgb(100, 150, 200) << 5 << -10 << 0 << true << qRgb(200, 124, 110);
        QTest::newRow("lighter") << qRgb(100, 50, 50) << 0 << 0 << 100 << false << qRgb(200, 100, 100);
        QTest::newRow("lighter grey clamps") << qRgb(200, 200, 200) << 0 << 0 << 100 << false << qRgb(255, 255, 255);
        QTest::newRow("black") << qRgb(0, 0, 0) << 40 << 50 << 50 << true << qRgb(0, 0, 0);
    }
    // Each input is checked both ways: the single-pixel form, and the buffer form with two copies
    // beside an unrelated colour. The buffer form must give the single-pixel result at every
    // position.
    void hsv()
    {
        QFETCH(QRgb, in);
        QFETCH(int, h);
        QFETCH(int, s);
        QFETCH(int, l);
        QFETCH(bool, colorize);
        QFETCH(QRgb, out);
        QCOMPARE(QString::number(ImageOps::hsvPixel(in, h, s, l, colorize), 16), QString::number(out, 16));
        // the buffer form gives the same, next to other colours
        QImage src(3, 1, QImage::Format_ARGB32);
        src.setPixel(0, 0, qRgb(1, 2, 3));
        src.setPixel(1, 0, in);
        src.setPixel(2, 0, in);
        QImage dst;
        ImageOps::adjustHsv(src, dst, h, s, l, colorize);
        QCOMPARE(QString::number(dst.pixel(1, 0), 16), QString::number(out, 16));
        QCOMPARE(QString::number(dst.pixel(2, 0), 16), QString::number(out, 16));
        QCOMPARE(dst.pixel(0, 0), ImageOps::hsvPixel(qRgb(1, 2, 3), h, s, l, colorize));
    }

    // The steps of 5, 7 and 11 sample 52 × 37 × 24 = 46176 colours rather than all 16.7 million.
    void greyscaleOfEveryColourIsItsLargestChannel()
    {
        for (int r = 0; r < 256; r += 5)
            for (int g = 0; g < 256; g += 7)
                for (int b = 0; b < 256; b += 11) {
                    const int m = std::max(r, std::max(g, b));
                    QCOMPARE(ImageOps::hsvPixel(qRgb(r, g, b), 0, -100, 0, false), qRgb(m, m, m));
                }
    }

    // Each row's number selects the operation in the switch of geometry below, with the same
    // meaning in both of its switches.
    void geometry_data()
    {
        QTest::addColumn<int>("op");
        QTest::newRow("flip horizontally") << 0;
        QTest::newRow("flip vertically") << 1;
        QTest::newRow("half turn") << 2;
        QTest::newRow("rotate clockwise") << 3;
        QTest::newRow("rotate counter-clockwise") << 4;
    }
    void geometry()
    {
        QFETCH(int, op);
        // larger than one tile of the quarter turns, odd sizes
        const int w = 131, h = 70;
        const QImage src = numbered(w, h);
        QImage out;
        switch (op) {
        case 0:
            out = ImageOps::flippedH(src);
            break;
        case 1:
            out = ImageOps::flippedV(src);
            break;
        case 2:
            out = ImageOps::halfTurn(src);
            break;
        case 3:
            out = ImageOps::rotatedCW(src);
            break;
        default:
            out = ImageOps::rotatedCCW(src);
            break;
        }
        // Only the quarter turns (3 and 4) swap width and height.
        QCOMPARE(out.size(), op >= 3 ? QSize(h, w) : QSize(w, h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                QPoint to;
                switch (op) {
                case 0:
                    to = QPoint(w - 1 - x, y);
                    break;
                case 1:
                    to = QPoint(x, h - 1 - y);
                    break;
                case 2:
                    to = QPoint(w - 1 - x, h - 1 - y);
                    break;
                case 3:
                    // For a clockwise turn, source (x, y) lands at (h - 1 - y, x). So the top-left
                    // pixel (0, 0) ends at (69, 0), the top-right corner of the 70-wide result.
                    to = QPoint(h - 1 - y, x);
                    break;
                default:
                    // For a counter-clockwise turn, source (x, y) lands at (y, w - 1 - x). So (0,
                    // 0) ends at (0, 130), the bottom-left corner.
                    to = QPoint(y, w - 1 - x);
                    break;
                }
                // QFAIL carries the source and target coordinates, so the first misplaced pixel is
                // named directly.
                if (out.pixel(to) != src.pixel(x, y))
                    QFAIL(qPrintable(
                        QStringLiteral("pixel (%1, %2) not at (%3, %4)").arg(x).arg(y).arg(to.x()).arg(to.y())));
            }
    }

    void quarterTurnsByHand()
    {
        // A B       clockwise:  C A    counter-clockwise:  B D
        // C D                   D B                        A C
        QImage src(2, 2, QImage::Format_ARGB32);
        const QRgb A = qRgb(1, 0, 0), B = qRgb(2, 0, 0), C = qRgb(3, 0, 0), D = qRgb(4, 0, 0);
        src.setPixel(0, 0, A);
        src.setPixel(1, 0, B);
        src.setPixel(0, 1, C);
        src.setPixel(1, 1, D);
        const QImage cw = ImageOps::rotatedCW(src);
        QCOMPARE(cw.pixel(0, 0), C);
        QCOMPARE(cw.pixel(1, 0), A);
        QCOMPARE(cw.pixel(0, 1), D);
        QCOMPARE(cw.pixel(1, 1), B);
        const QImage ccw = ImageOps::rotatedCCW(src);
        QCOMPARE(ccw.pixel(0, 0), B);
        QCOMPARE(ccw.pixel(1, 0), D);
        QCOMPARE(ccw.pixel(0, 1), A);
        QCOMPARE(ccw.pixel(1, 1), C);
    }

    // spannedRect takes two corners in either order and uses their difference as the size, so (60,
    // 45) and (10, 5) give 50 by 40. A crop is only accepted when both sides exceed 16: 17 by 17
    // passes, while 16 on either side and a zero-size rectangle are refused.
    void crop_data()
    {
        QTest::addColumn<QPoint>("a");
        QTest::addColumn<QPoint>("b");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<bool>("applied");
        QTest::newRow("corners swapped") << QPoint(60, 45) << QPoint(10, 5) << QRect(10, 5, 50, 40) << true;
        QTest::newRow("17 by 17") << QPoint(0, 0) << QPoint(17, 17) << QRect(0, 0, 17, 17) << true;
        QTest::newRow("16 wide") << QPoint(20, 0) << QPoint(4, 60) << QRect(4, 0, 16, 60) << false;
        QTest::newRow("16 high") << QPoint(0, 30) << QPoint(90, 46) << QRect(0, 30, 90, 16) << false;
        QTest::newRow("one corner") << QPoint(5, 5) << QPoint(5, 5) << QRect(5, 5, 0, 0) << false;
        QTest::newRow("whole picture") << QPoint(100, 70) << QPoint(0, 0) << QRect(0, 0, 100, 70) << true;
    }
    void crop()
    {
        QFETCH(QPoint, a);
        QFETCH(QPoint, b);
        QFETCH(QRect, rect);
        QFETCH(bool, applied);
        QCOMPARE(ImageOps::spannedRect(a, b), rect);
        QCOMPARE(ImageOps::cropAccepted(rect), applied);
        const QImage src = numbered(100, 70);
        const QImage out = ImageOps::cropped(src, rect);
        // A refused rectangle gives a null image rather than a picture.
        QCOMPARE(!out.isNull(), applied);
        if (!applied)
            return;
        QCOMPARE(out.size(), rect.size());
        QCOMPARE(out.pixel(0, 0), src.pixel(rect.topLeft()));
        QCOMPARE(out.pixel(rect.width() - 1, rect.height() - 1),
                 src.pixel(rect.x() + rect.width() - 1, rect.y() + rect.height() - 1));
    }

    // The longer side is brought down to 800 with the aspect kept, and the result is truncated. So
    // 4000 by 3000 scales by 0.2 to 800 by 600, and 500 by 900 gives 500 × 800 / 900 = 444.4, kept
    // as 444. Pictures already within 800 are not enlarged.
    void previewSize_data()
    {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("preview");
        QTest::newRow("landscape") << QSize(4000, 3000) << QSize(800, 600);
        QTest::newRow("portrait") << QSize(500, 900) << QSize(444, 800);
        QTest::newRow("800 by 800 stays") << QSize(800, 800) << QSize(800, 800);
        QTest::newRow("small stays") << QSize(30, 20) << QSize(30, 20);
    }
    void previewSize()
    {
        QFETCH(QSize, full);
        QFETCH(QSize, preview);
        QImage img(full, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        const QImage p = ImageOps::previewOf(ImageOps::toBuffer(img));
        QCOMPARE(p.size(), preview);
        // The preview is ARGB32 even though the source here is RGB32.
        QCOMPARE(p.format(), QImage::Format_ARGB32);
    }

    // The numbered picture has alpha 200 everywhere, so any change to it shows that an adjustment
    // touched alpha.
    void alphaIsKept()
    {
        QImage src = numbered(20, 10);
        QImage dst;
        ImageOps::adjustBrightnessContrast(src, dst, 30, 40);
        QCOMPARE(qAlpha(dst.pixel(3, 3)), 200);
        ImageOps::adjustHsv(src, dst, 30, 40, 10, true);
        QCOMPARE(qAlpha(dst.pixel(3, 3)), 200);
    }

    // A 200 by 100 picture shown in a 400 by 300 area scales by 2 and is centred vertically: its
    // top is 20 + (300 - 200) / 2 = 70. So view (30, 90) maps to ((30 - 10) / 2, (90 - 70) / 2) =
    // (10, 10). Points outside are clamped to 0..200 and 0..100, the picture's full width and
    // height.
    void cropSelectionMapsAndClamps()
    {
        CCropSelection c;
        c.setView(QSize(200, 100), QRect(10, 20, 400, 300));
        QCOMPARE(c.scale(), 2.0);
        QCOMPARE(c.shownRect(), QRectF(10, 70, 400, 200));
        QCOMPARE(c.toPicture(QPointF(30, 90)), QPoint(10, 10));
        QCOMPARE(c.toPicture(QPointF(-50, 500)), QPoint(0, 100));
        QCOMPARE(c.toPicture(QPointF(1000, 0)), QPoint(200, 0));
        QCOMPARE(c.tolerance(), 2.5);
    }

    // The view matches the picture at scale 2 with no offset, so every view point halves into
    // picture coordinates. The rectangle is always given in picture coordinates.
    void cropSelectionDrags()
    {
        CCropSelection c;
        c.setView(QSize(200, 100), QRect(0, 0, 400, 200));
        QVERIFY(!c.hasSelection());
        // a new rectangle, dragged up-left to down-right
        c.press(QPointF(120, 80));
        c.move(QPointF(20, 20));
        c.release();
        QCOMPARE(c.rect(), QRect(10, 10, 50, 30));
        // the right edge, within the tolerance
        c.press(QPointF(122, 50));
        c.move(QPointF(160, 50));
        c.release();
        QCOMPARE(c.rect(), QRect(10, 10, 70, 30));
        // the bottom-left corner
        c.press(QPointF(21, 81));
        c.move(QPointF(0, 100));
        c.release();
        QCOMPARE(c.rect(), QRect(0, 10, 80, 40));
        // inside moves, kept within the picture
        c.press(QPointF(80, 60));
        c.move(QPointF(100, 60));
        QCOMPARE(c.rect(), QRect(10, 10, 80, 40));
        c.move(QPointF(1000, 1000));
        c.release();
        QCOMPARE(c.rect(), QRect(120, 60, 80, 40));
        // elsewhere starts anew
        c.press(QPointF(20, 20));
        QCOMPARE(c.rect(), QRect(10, 10, 0, 0));
        c.release();
        c.clear();
        QVERIFY(!c.hasSelection());
        // After clear, the first corner is reported as (-1, -1), outside any picture.
        QCOMPARE(c.first(), QPoint(-1, -1));
    }
};

// The slots run without an application object; these tests create no widgets, only images and a
// crop selection.
QTEST_APPLESS_MAIN(TestImageOps)
#include "tst_imageops.moc"
