// Camera frames and barcodes without widgets: the fitting rectangles, the
// preview with its brackets and mirroring, what the scan region decodes,
// snapshots, pictures read whole, the capture of an image sequence, and
// `bth scan`.
#include "barcodepicture.h"
#include "lookup/barcodereader.h"
#include "lookup/camframes.h"
#include "lookup/cameracapture.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

using namespace BarcodePicture;

namespace {

const QString kIsbn = QStringLiteral("9780140328721"); // Fantastic Mr Fox
const QString kOtherIsbn = QStringLiteral("9780441172719"); // Dune

// The thresholds leave room for blurred colour where the preview is scaled, while black still
// fails.
bool isGreen(QRgb p)
{
    return qRed(p) < 40 && qGreen(p) > 215 && qBlue(p) < 40;
}

// Dark pixels of the picture inside r.
int darkPixels(const QImage &picture, const QRect &r)
{
    int n = 0;
    // Both edges count, since QRect::right and bottom name the last pixel inside; a pixel is dark
    // when its grey value is below 60.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 60)
                ++n;
    return n;
}

} // namespace

class TestBarcodes : public QObject
{
    Q_OBJECT
private slots:
    void drawnCodesAreTrueEan13();
    void fitRect_data();
    void fitRect();
    void previewCropsAndMirrors();
    void bracketsAtTheirPixels();
    void scanRegionDecides_data();
    void scanRegionDecides();
    void lastCodeWins();
    void unusableFramesChangeNothing_data();
    void unusableFramesChangeNothing();
    void oddFrameSizes_data();
    void oddFrameSizes();
    void snapshotsAtFullSize();
    void wholePictures_data();
    void wholePictures();
    void pictureFiles();
    void preferredCode_data();
    void preferredCode();
    void imageSequenceCapture();
    void videoFileCapture();
    void bthScan();
};

void TestBarcodes::drawnCodesAreTrueEan13()
{
    // The drawing itself: 95 modules, guard bars, and zbar reads it back.
    const QString modules = ean13Modules(kIsbn);
    // EAN-13 has 3 start guard modules, 6 digits of 7 modules, 5 middle guard modules, 6 more
    // digits and 3 end modules: 3 + 42 = 45, so the middle guard fills modules 45 to 49, and the
    // total is 95.
    QCOMPARE(modules.size(), 95);
    QVERIFY(modules.startsWith(QLatin1String("101")));
    QCOMPARE(modules.mid(45, 5), QStringLiteral("01010"));
    QVERIFY(modules.endsWith(QLatin1String("101")));
    cv::Mat grey;
    // ean13 draws a BGR picture, while the reader takes grey.
    cv::cvtColor(ean13(kIsbn), grey, cv::COLOR_BGR2GRAY);
    BarcodeReader reader;
    // Reading the drawing back through zbar shows that the helpers make codes a real decoder
    // accepts.
    QCOMPARE(reader.read(greyImage(grey)), QStringList{kIsbn});
}

void TestBarcodes::fitRect_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("target");
    QTest::addColumn<QRect>("expected");
    // A 4:3 camera into the 16:10 preview loses a band at the top and bottom.
    QTest::newRow("640x480 into preview") << QSize(640, 480) << QSize(320, 200) << QRect(0, 40, 640, 400);
    // 16:9 into 16:10 loses columns at both sides.
    QTest::newRow("1280x720 into preview") << QSize(1280, 720) << QSize(320, 200) << QRect(61, 0, 1157, 720);
    // The middle half of 1280 x 720 into the 800 x 600 scan image.
    QTest::newRow("640x360 into scan image") << QSize(640, 360) << QSize(800, 600) << QRect(79, 0, 480, 360);
    // 1600 x 1000 already has the 16:10 shape, so the whole frame is used.
    QTest::newRow("same aspect") << QSize(1600, 1000) << QSize(320, 200) << QRect(0, 0, 1600, 1000);
    // A tall frame keeps its width: 300 / 1.6 = 187.5 rows, rounded down to 187, and (900 - 187) /
    // 2 = 356.5 gives the top row 356.
    QTest::newRow("tall") << QSize(300, 900) << QSize(320, 200) << QRect(0, 356, 300, 187);
    QTest::newRow("one pixel") << QSize(1, 1) << QSize(320, 200) << QRect(0, 0, 1, 1);
    // The rectangle never shrinks to nothing: a single row 500 pixels wide still gives a 1 x 1
    // rectangle in the middle column, 249.
    QTest::newRow("one row") << QSize(500, 1) << QSize(320, 200) << QRect(249, 0, 1, 1);
}

void TestBarcodes::fitRect()
{
    QFETCH(QSize, source);
    QFETCH(QSize, target);
    QFETCH(QRect, expected);
    // fitRect gives the centred part of source with target's aspect ratio, in source pixels.
    QCOMPARE(CamFrames::fitRect(source, target), expected);
}

void TestBarcodes::previewCropsAndMirrors()
{
    // Left half red, right half blue, with a green band at the very top that
    // the 4:3 frame loses in the 16:10 preview.
    cv::Mat f(480, 640, CV_8UC3, cv::Scalar(0, 0, 255));
    // cv::Scalar is in BGR order: (0, 0, 255) is red and (255, 0, 0) is blue.
    f(cv::Rect(320, 0, 320, 480)).setTo(cv::Scalar(255, 0, 0));
    f(cv::Rect(0, 0, 640, 30)).setTo(cv::Scalar(0, 255, 0));
    CamScanFrames frames;
    QVERIFY(frames.process(cameraFrame(f), false));
    QImage p = frames.picture();
    // The 640 x 480 frame is cut to rows 40 to 439, as in the first fitRect row, so the 30-row
    // green band falls outside and preview row 0 is red.
    QCOMPARE(p.size(), QSize(320, 200));
    QCOMPARE(p.format(), QImage::Format_RGB32);
    QCOMPARE(p.pixel(10, 0), qRgb(255, 0, 0));
    QCOMPARE(p.pixel(310, 199), qRgb(0, 0, 255));
    // The second argument mirrors left to right, so the same two pixels swap colours.
    QVERIFY(frames.process(cameraFrame(f), true));
    p = frames.picture();
    QCOMPARE(p.pixel(10, 0), qRgb(0, 0, 255));
    QCOMPARE(p.pixel(310, 199), qRgb(255, 0, 0));
}

void TestBarcodes::bracketsAtTheirPixels()
{
    // 960 x 600 is already 16:10, and a third of it is 320 x 200, so a black frame shows nothing
    // in the preview but the green brackets.
    const cv::Mat black(600, 960, CV_8UC3, cv::Scalar(0, 0, 0));
    // Corners sit at x 80 and 240, y 50 and 150, with arms 10 pixels across and 20 up or down;
    // offBrackets holds the pixels just past each arm's end and points in the gaps between
    // corners.
    const QList<QPoint> onBrackets = {{80, 50},  {80, 60},  {80, 70},  {85, 50},  {90, 50},   {80, 130},  {80, 150},
                                      {90, 150}, {240, 50}, {240, 70}, {230, 50}, {240, 130}, {240, 150}, {230, 150}};
    const QList<QPoint> offBrackets = {{80, 71}, {91, 50},   {80, 100},  {160, 50}, {160, 100},
                                       {79, 50}, {240, 100}, {229, 150}, {241, 150}};
    for (bool mirror : {false, true}) {
        CamScanFrames frames;
        QVERIFY(frames.process(cameraFrame(black), mirror));
        const QImage p = frames.picture();
        // The preview is 320 wide, so in a mirrored preview the pixel of column x is found at 319
        // - x.
        auto at = [&](QPoint q) { return p.pixel(mirror ? 319 - q.x() : q.x(), q.y()); };
        for (const QPoint &q : onBrackets)
            QVERIFY2(isGreen(at(q)), qPrintable(QStringLiteral("(%1,%2) mirror %3").arg(q.x()).arg(q.y()).arg(mirror)));
        for (const QPoint &q : offBrackets)
            QVERIFY2(at(q) == qRgb(0, 0, 0),
                     qPrintable(QStringLiteral("(%1,%2) mirror %3").arg(q.x()).arg(q.y()).arg(mirror)));
    }
}

void TestBarcodes::scanRegionDecides_data()
{
    QTest::addColumn<int>("cx");
    QTest::addColumn<int>("cy");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<QString>("expected");
    // 1280 x 720: the scan region is x 320..960, y 180..540 (of which the
    // fitted middle 480 x 360 is scanned); the preview shows x 64..1216.
    QTest::newRow("centre") << 640 << 360 << false << kIsbn;
    QTest::newRow("centre, mirrored preview") << 640 << 360 << true << kIsbn;
    QTest::newRow("left of the middle half") << 180 << 360 << false << QString();
    QTest::newRow("right of the middle half, mirrored") << 1100 << 360 << true << QString();
}

void TestBarcodes::scanRegionDecides()
{
    QFETCH(int, cx);
    QFETCH(int, cy);
    QFETCH(bool, mirror);
    QFETCH(QString, expected);
    cv::Mat f = frame(1280, 720);
    const cv::Mat code = ean13(kIsbn, 2, 90);
    placeCentred(f, code, cx, cy);
    CamScanFrames frames;
    QVERIFY(frames.process(cameraFrame(f), mirror));
    // Only a code inside the scan region is decoded, and mirroring the preview must not move that
    // region.
    QCOMPARE(frames.code(), expected);
    // Wherever it is, the code is in the preview: a quarter of the frame's
    // scale, mirrored on request.
    const double s = 200.0 / 720;
    // The code's edges in frame columns, cx minus and plus half its width, lose the 61 cropped
    // columns and are scaled into preview columns.
    int left = int((cx - code.cols / 2 - 61) * s), right = int((cx + code.cols / 2 - 61) * s);
    // Mirroring maps the span from left to right onto 319 - right to 319 - left.
    if (mirror)
        std::tie(left, right) = std::pair(319 - right, 319 - left);
    // A band from 40 frame rows above cy to 40 below it is checked, clipped to the 320 x 200
    // preview so a code near an edge counts only where it shows.
    const QRect shown = QRect(left, int((cy - 40) * s), right - left, int(80 * s)).intersected(QRect(0, 0, 320, 200));
    // More than 200 dark pixels show that the bars reached the preview.
    QVERIFY(darkPixels(frames.picture(), shown) > 200);
}

void TestBarcodes::lastCodeWins()
{
    // Two codes side by side in the scan region: both are read, and the
    // symbol zbar lists last is the one reported.
    cv::Mat f = frame(1280, 720);
    placeCentred(f, ean13(kIsbn, 1, 60), 560, 360);
    placeCentred(f, ean13(kOtherIsbn, 1, 60), 720, 360);
    CamScanFrames frames;
    QVERIFY(frames.process(cameraFrame(f), true));
    BarcodeReader reader;
    // scanImage gives what the decoder sees, so a separate reader finds the same codes.
    const QStringList all = reader.read(frames.scanImage());
    QCOMPARE(all.size(), 2);
    QVERIFY(all.contains(kIsbn) && all.contains(kOtherIsbn));
    QCOMPARE(frames.code(), all.last());
    // A frame without a code clears it.
    QVERIFY(frames.process(cameraFrame(frame(1280, 720)), true));
    QCOMPARE(frames.code(), QString());
}

void TestBarcodes::unusableFramesChangeNothing_data()
{
    QTest::addColumn<int>("type");
    // Each row is a frame type other than 8-bit three-channel; -1 stands for an empty Mat.
    QTest::newRow("grey") << int(CV_8UC1);
    QTest::newRow("16-bit colour") << int(CV_16UC3);
    QTest::newRow("with alpha") << int(CV_8UC4);
    QTest::newRow("float") << int(CV_32FC3);
    QTest::newRow("empty") << -1;
}

void TestBarcodes::unusableFramesChangeNothing()
{
    QFETCH(int, type);
    cv::Mat good = frame(640, 480);
    placeCentred(good, ean13(kIsbn, 1, 60), 320, 240);
    CamScanFrames frames;
    QVERIFY(frames.process(cameraFrame(good), false));
    const QImage before = frames.picture();
    QCOMPARE(frames.code(), kIsbn);
    const cv::Mat bad = type < 0 ? cv::Mat() : cv::Mat(480, 640, type, cv::Scalar::all(0));
    QVERIFY(!frames.process(cameraFrame(bad), false));
    // A rejected frame keeps the previous picture and code instead of clearing them.
    QCOMPARE(frames.picture(), before);
    QCOMPARE(frames.code(), kIsbn);
    CamSnapFrames snap;
    QVERIFY(!snap.process(cameraFrame(bad)));
    // The snap preview never took a frame, so its middle pixel (160, 120) keeps its starting
    // white.
    QCOMPARE(snap.picture().pixel(160, 120), qRgb(255, 255, 255));
    QVERIFY(CamFrames::snapshot(cameraFrame(bad)).isNull());
}

void TestBarcodes::oddFrameSizes_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("module");
    QTest::addColumn<QString>("expected");
    // Module 0 means no code is drawn; frames this small must still give the fixed preview sizes
    // and no code.
    QTest::newRow("1x1") << QSize(1, 1) << 0 << QString();
    QTest::newRow("2x2") << QSize(2, 2) << 0 << QString();
    QTest::newRow("3x1") << QSize(3, 1) << 0 << QString();
    QTest::newRow("1x700") << QSize(1, 700) << 0 << QString();
    // A very large frame with modules 12 pixels wide and 960 rows high must still be read.
    QTest::newRow("8000x6000") << QSize(8000, 6000) << 12 << kIsbn;
}

void TestBarcodes::oddFrameSizes()
{
    QFETCH(QSize, size);
    QFETCH(int, module);
    QFETCH(QString, expected);
    cv::Mat f(size.height(), size.width(), CV_8UC3, cv::Scalar(200, 200, 200));
    if (module)
        placeCentred(f, ean13(kIsbn, module, 80 * module), size.width() / 2, size.height() / 2);
    CamScanFrames scan;
    QVERIFY(scan.process(cameraFrame(f), true));
    QCOMPARE(scan.picture().size(), QSize(320, 200));
    QCOMPARE(scan.code(), expected);
    CamSnapFrames snap;
    QVERIFY(snap.process(cameraFrame(f)));
    // The snap preview is 320 x 240, while the scan preview is 320 x 200.
    QCOMPARE(snap.picture().size(), QSize(320, 240));
}

void TestBarcodes::snapshotsAtFullSize()
{
    cv::Mat f(720, 1280, CV_8UC3, cv::Scalar(10, 20, 30));
    f.at<cv::Vec3b>(700, 1270) = cv::Vec3b(200, 100, 50);
    // A snapshot keeps the frame's full size rather than a preview size.
    const QImage shot = CamFrames::snapshot(cameraFrame(f));
    QCOMPARE(shot.size(), QSize(1280, 720));
    QCOMPARE(shot.format(), QImage::Format_RGB32);
    // BGR (10, 20, 30) in the Mat reads back as red 30, green 20 and blue 10.
    QCOMPARE(shot.pixel(0, 0), qRgb(30, 20, 10));
    QCOMPARE(shot.pixel(1270, 700), qRgb(50, 100, 200));
    // The live picture squeezes the whole frame into 320 x 240.
    CamSnapFrames snap;
    // Four green columns out of 1280 make one column out of 320, so preview column 0 turns green.
    f(cv::Rect(0, 0, 4, 720)).setTo(cv::Scalar(0, 255, 0));
    QVERIFY(snap.process(cameraFrame(f)));
    QCOMPARE(snap.picture().pixel(0, 120), qRgb(0, 255, 0));
    // The bottom right preview pixel shows the background colour, not the green of the left edge.
    QCOMPARE(snap.picture().pixel(319, 239), qRgb(30, 20, 10));
}

void TestBarcodes::wholePictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("module");
    QTest::addColumn<QPoint>("centre");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QString>("expected");
    // A phone photo with the back cover's code off the middle, turned, and
    // at different sizes.
    QTest::newRow("photo, code in a corner") << QSize(4000, 3000) << 8 << QPoint(800, 2500) << 0.0 << kIsbn;
    QTest::newRow("photo, small code") << QSize(4000, 3000) << 3 << QPoint(3000, 600) << 0.0 << kIsbn;
    QTest::newRow("photo, turned a quarter") << QSize(3000, 4000) << 6 << QPoint(1500, 2000) << 90.0 << kIsbn;
    QTest::newRow("photo, slightly skewed") << QSize(4000, 3000) << 6 << QPoint(2000, 1500) << 8.0 << kIsbn;
    QTest::newRow("small scan") << QSize(300, 200) << 1 << QPoint(150, 100) << 0.0 << kIsbn;
    QTest::newRow("no code") << QSize(1600, 1200) << 0 << QPoint() << 0.0 << QString();
}

void TestBarcodes::wholePictures()
{
    QFETCH(QSize, size);
    QFETCH(int, module);
    QFETCH(QPoint, centre);
    QFETCH(double, angle);
    QFETCH(QString, expected);
    cv::Mat photo = frame(size.width(), size.height());
    if (module) {
        cv::Mat code = ean13(kIsbn, module, 70 * module);
        if (angle != 0) {
            // The canvas side is the code's diagonal plus 2 pixels, so the code's corners stay on
            // the canvas at any angle.
            const int side = int(std::hypot(code.cols, code.rows)) + 2;
            cv::Mat canvas(side, side, CV_8UC3, cv::Scalar(255, 255, 255));
            placeCentred(canvas, code, side / 2, side / 2);
            const cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(side / 2.f, side / 2.f), angle, 1.0);
            // Corners the turned code no longer covers are filled white like the rest of the
            // canvas.
            cv::warpAffine(canvas, code, turn, canvas.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                           cv::Scalar(255, 255, 255));
        }
        placeCentred(photo, code, centre.x(), centre.y());
    }
    cv::Mat grey;
    cv::cvtColor(photo, grey, cv::COLOR_BGR2GRAY);
    BarcodeReader reader;
    // readPicture searches the whole picture, so a code in a corner is found too; with no code the
    // list is empty.
    QCOMPARE(reader.readPicture(greyImage(grey)), expected.isEmpty() ? QStringList() : QStringList{expected});
}

void TestBarcodes::pictureFiles()
{
    QTemporaryDir dir;
    cv::Mat photo = frame(2000, 1500);
    placeCentred(photo, ean13(kIsbn, 4, 280), 700, 900);
    const QString jpeg = dir.filePath(QStringLiteral("back cover.jpg"));
    // Saving as JPEG at quality 80 adds compression noise that the reader has to cope with.
    QVERIFY(cv::imwrite(QFile::encodeName(jpeg).toStdString(), photo, {cv::IMWRITE_JPEG_QUALITY, 80}));
    BarcodeReader reader;
    QString error;
    QCOMPARE(reader.readPictureFile(jpeg, &error), QStringList{kIsbn});
    QCOMPARE(error, QString());

    const QString text = dir.filePath(QStringLiteral("notes.jpg"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture at all\n");
    f.close();
    QVERIFY(reader.readPictureFile(text, &error).isEmpty());
    // The error text tells the failure apart; a readable file that holds no image gets this one.
    QCOMPARE(error, QStringLiteral("This file is not a picture."));

    // A PNG header claiming a picture of 60 000 x 60 000 pixels.
    const QString huge = dir.filePath(QStringLiteral("huge.png"));
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::white);
    QVERIFY(small.save(huge));
    QFile h(huge);
    QVERIFY(h.open(QIODevice::ReadWrite));
    QByteArray bytes = h.readAll();
    // Width and height are the first 8 data bytes of the IHDR chunk, at offset 16 after the 8-byte
    // signature, the 4-byte length and the 4-byte type, and both are big-endian.
    const char size[8] = {0, 0, char(0xEA), char(0x60), 0, 0, char(0xEA), char(0x60)};
    bytes.replace(16, 8, QByteArray(size, 8));
    // The chunk's CRC-32 covers its type and data.
    quint32 crc = 0xFFFFFFFFu;
    // The CRC covers the 4-byte type at offset 12 and the 13 data bytes, 17 in all, bit by bit in
    // reflected form; 0u - (crc & 1u) is all ones only when the low bit is set, so the polynomial
    // is applied only then.
    for (char c : bytes.mid(12, 17)) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    const char crcBytes[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
    // The chunk's CRC follows its data at offset 29, most significant byte first.
    bytes.replace(29, 4, QByteArray(crcBytes, 4));
    h.seek(0);
    h.write(bytes);
    h.close();
    QVERIFY(reader.readPictureFile(huge, &error).isEmpty());
    // The pixel data is only 8 x 8, so the refusal has to come from the size given in the header.
    QCOMPARE(error, QStringLiteral("The picture is too large."));

    // Missing, a folder, and a device that never ends.
    for (const QString &unreadable :
         {dir.filePath(QStringLiteral("missing.png")), dir.path(), QStringLiteral("/dev/zero")}) {
        // Each of these sources, the endless device among them, must come back with an empty list
        // and this message.
        QVERIFY(reader.readPictureFile(unreadable, &error).isEmpty());
        QCOMPARE(error, QStringLiteral("The picture cannot be read."));
    }
}

void TestBarcodes::preferredCode_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("one") << QStringList{QStringLiteral("12345")} << QStringLiteral("12345");
    QTest::newRow("ISBN before a QR code") << QStringList{kIsbn, QStringLiteral("https://example.org")} << kIsbn;
    // Among several codes the last ISBN is taken, even over a later EAN; 4006381333931 lacks the
    // 978 or 979 prefix of an ISBN-13.
    QTest::newRow("the last ISBN") << QStringList{kOtherIsbn, kIsbn, QStringLiteral("4006381333931")} << kIsbn;
    // 9780140328722 differs from kIsbn only in its check digit, so it counts as no ISBN and the
    // other code is taken.
    QTest::newRow("wrong check digit is no ISBN")
        << QStringList{QStringLiteral("9780140328722"), QStringLiteral("4006381333931")}
        << QStringLiteral("4006381333931");
}

void TestBarcodes::preferredCode()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    QCOMPARE(BarcodeReader::preferredCode(codes), expected);
}

void TestBarcodes::imageSequenceCapture()
{
    QTemporaryDir dir;
    cv::Mat withCode = frame(640, 480);
    placeCentred(withCode, ean13(kIsbn, 1, 60), 320, 240);
    const cv::Mat grey(480, 640, CV_8UC1, cv::Scalar(90));
    // The middle frame is single-channel grey; the other two are colour, and only the last holds a
    // code.
    const QString pattern = writeSequence(dir.path(), {frame(640, 480), grey, withCode});
    // A pattern that matches no file, an empty name and camera index 42 must all give no source.
    QVERIFY(!CameraCapture::openSource(dir.filePath(QStringLiteral("other%03d.png"))));
    QVERIFY(!CameraCapture::openSource(QString()));
    QVERIFY(!CameraCapture::openCamera(42));

    auto camera = CameraCapture::openSource(pattern);
    QVERIFY(camera);
    CamScanFrames frames;
    QList<int> types;
    QStringList codes;
    // Two rounds: the sequence starts again after its last picture.
    for (int i = 0; i < 6; ++i) {
        QVERIFY(camera->grab());
        const CameraFrame f = camera->retrieve();
        types << CV_MAKETYPE(int(f.depth()), f.channels());
        // "-" marks a frame that process rejected, apart from a frame that was taken but held no
        // code (an empty string).
        codes << (frames.process(f, true) ? frames.code() : QStringLiteral("-"));
    }
    // Each frame keeps its type, so the grey picture arrives as CV_8UC1 every round and is the one
    // rejected.
    QCOMPARE(types, (QList<int>{CV_8UC3, CV_8UC1, CV_8UC3, CV_8UC3, CV_8UC1, CV_8UC3}));
    QCOMPARE(codes, (QStringList{QString(), QStringLiteral("-"), kIsbn, QString(), QStringLiteral("-"), kIsbn}));

    // The files go away mid-run: the camera is gone.
    QVERIFY(dir.remove());
    bool gone = false;
    // A few grabs may still succeed after the files are gone; up to four tries are allowed before
    // one must fail.
    for (int i = 0; i < 4 && !gone; ++i)
        gone = !camera->grab();
    QVERIFY(gone);
}

void TestBarcodes::videoFileCapture()
{
    // A short video (Motion JPEG) stands in for a camera as well, in a loop.
    QTemporaryDir dir;
    const QString video = dir.filePath(QStringLiteral("book.avi"));
    {
        // The writer lives only in this block, so its destructor closes the file before it is
        // opened for reading.
        cv::VideoWriter writer(QFile::encodeName(video).toStdString(), cv::VideoWriter::fourcc('M', 'J', 'P', 'G'), 10,
                               cv::Size(640, 480));
        QVERIFY(writer.isOpened());
        for (int i = 0; i < 3; ++i)
            writer.write(bookBack(640, 480, kIsbn, i * 4));
    }
    auto camera = CameraCapture::openSource(video);
    QVERIFY(camera);
    CamScanFrames frames;
    int read = 0;
    // Seven grabs from a three-frame video work only if the video starts again at its end.
    for (int i = 0; i < 7; ++i) {
        QVERIFY(camera->grab());
        QVERIFY(frames.process(camera->retrieve(), true));
        read += frames.code() == kIsbn;
    }
    // One of the seven frames may go unread, to allow for JPEG loss.
    QVERIFY2(read >= 6, qPrintable(QString::number(read)));
    QVERIFY(!CameraCapture::openSource(dir.filePath(QStringLiteral("missing.avi"))));
}

void TestBarcodes::bthScan()
{
    QTemporaryDir dir;
    cv::Mat photo = frame(1600, 1200);
    // Two codes far apart in one picture, with modules 3 pixels wide.
    placeCentred(photo, ean13(kIsbn, 3, 200), 400, 300);
    placeCentred(photo, ean13(kOtherIsbn, 3, 200), 1100, 900);
    const QString two = dir.filePath(QStringLiteral("two.png"));
    QVERIFY(cv::imwrite(QFile::encodeName(two).toStdString(), photo));
    const QString none = dir.filePath(QStringLiteral("none.png"));
    QVERIFY(cv::imwrite(QFile::encodeName(none).toStdString(), frame(800, 600)));
    const QString text = dir.filePath(QStringLiteral("text.png"));
    QFile f(text);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("hello");
    f.close();

    auto run = [](const QStringList &args, QString *out, QString *err) {
        QProcess p;
        p.start(QStringLiteral(TH_BIN_DIR "/bth"), QStringList{QStringLiteral("scan")} + args);
        // A run still going after 60 seconds gives -100, an exit code no check here expects.
        if (!p.waitForFinished(60000))
            return -100;
        *out = QString::fromUtf8(p.readAllStandardOutput());
        *err = QString::fromUtf8(p.readAllStandardError());
        return p.exitCode();
    };
    QString out, err;
    QCOMPARE(run({two}, &out, &err), 0);
    QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Sorted, as the checks do not depend on the order in which the two codes are printed.
    lines.sort();
    QCOMPARE(lines, (QStringList{kIsbn, kOtherIsbn}));

    // Pictures without codes are named on the error output; the codes of the
    // others still come, and some code was found.
    QCOMPARE(run({none, two, text}, &out, &err), 0);
    // Only the two codes of two.png reach standard output, one per line.
    QCOMPARE(out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 2);
    QVERIFY2(err.contains(none) && err.contains(QLatin1String("no barcode")), qPrintable(err));
    QVERIFY2(err.contains(text) && err.contains(QLatin1String("not a picture")), qPrintable(err));

    // With no code in any picture the exit code is 1 and nothing is printed.
    QCOMPARE(run({none, text}, &out, &err), 1);
    QCOMPARE(out, QString());
    // Running with no picture at all gives exit code 2.
    QCOMPARE(run({}, &out, &err), 2);
}

QTEST_GUILESS_MAIN(TestBarcodes)
#include "tst_barcodes.moc"
