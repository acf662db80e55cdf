// The camera widgets as a user meets them, with an image sequence written by
// the test standing in for the camera (TH_CAMERA_SOURCE): start and stop, the
// code read into the quick-add dialog, a camera that goes away, frames that
// cannot be used, a photo read instead, and the camera kept running from the
// quick-add dialog into the item form, where a snapshot joins the pictures.
#include "app/appsettings.h"
#include "app/th.h"
#include "app/translator.h"
#include "barcodepicture.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "dialogdriver.h"
#include "editing/entrydlg.h"
#include "editing/imagemanager.h"
#include "lookup/adddlg.h"
#include "lookup/camscanwidget.h"
#include "lookup/camwidget.h"
#include "lookupserver.h"
#include "testenv.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "windowfixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>
#include <QtTest>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

using namespace BarcodePicture;

namespace {

const QString kIsbn = QStringLiteral("9780140328721");

bool allWhite(const QImage &image)
{
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return false;
    return true;
}

bool isGreen(QRgb p)
{
    return qRed(p) < 40 && qGreen(p) > 215 && qBlue(p) < 40;
}

// A book's back cover moving a little in front of the camera.
QList<cv::Mat> bookFrames()
{
    QList<cv::Mat> frames;
    for (int i = 0; i < 4; ++i)
        frames << bookBack(640, 480, kIsbn, i * 4);
    return frames;
}

// An EAN-13 of some other product (no ISBN: not 978 or 979).
const QString kOtherCode = QStringLiteral("4006381333931");

// Frames with the book's ISBN and another product's code both in the part
// that is scanned, one above the other.
QList<cv::Mat> bothCodesFrames(bool isbnOnTop)
{
    QList<cv::Mat> frames;
    for (int i = 0; i < 4; ++i) {
        cv::Mat f = frame(1280, 960);
        placeCentred(f, ean13(isbnOnTop ? kIsbn : kOtherCode, 3, 100), 640 + i * 4, 400);
        placeCentred(f, ean13(isbnOnTop ? kOtherCode : kIsbn, 3, 100), 640 + i * 4, 580);
        frames << f;
    }
    return frames;
}

} // namespace

class TestCamera : public QObject
{
    Q_OBJECT
    TestHome *home = nullptr;
    QTemporaryDir work;
    std::unique_ptr<CAppSettings> settings;

    // Writes the frames as a new sequence and makes it the camera the widgets
    // made from now on offer first.
    QString useSequence(const QString &name, const QList<cv::Mat> &frames)
    {
        const QString pattern = writeSequence(work.filePath(name), frames);
        qputenv("TH_CAMERA_SOURCE", QFile::encodeName(pattern));
        return pattern;
    }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        writeQuietSettings();
        settings = std::make_unique<CAppSettings>();
        settings->load();
    }
    void cleanupTestCase()
    {
        settings.reset();
        delete home;
    }

    void scanningStartsReadsAndStops()
    {
        useSequence(QStringLiteral("book"), bookFrames());
        CCamScanWidget w(settings.get());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The stand-in source comes first, then the cameras 0 to 9.
        QCOMPARE(w.cameraCombo->count(), 11);
        QCOMPARE(w.cameraCombo->currentText(), QStringLiteral("frame%03d.png"));
        QCOMPARE(w.cameraCombo->itemText(1), QStringLiteral("0"));
        QVERIFY(w.mirrorCheck->isChecked());
        QVERIFY(allWhite(w.picture()));
        QVERIFY(!w.running());

        QSignalSpy codes(&w, &CCamScanWidget::codeReady);
        QTest::mouseClick(w.startButton, Qt::LeftButton);
        QVERIFY(w.running());
        QVERIFY(codes.wait(3000));
        QCOMPARE(codes.first().first().toString(), kIsbn);
        // The preview shows the frame, with the brackets (mirrored: the left
        // bracket's corner is at column 319 - 80).
        QCOMPARE(w.picture().size(), QSize(320, 200));
        QVERIFY(!allWhite(w.picture()));
        QVERIFY(isGreen(w.picture().pixel(239, 50)));
        QVERIFY(isGreen(w.picture().pixel(80, 150)));
        // The code stays in view: it is reported again at the next frames.
        QTRY_VERIFY_WITH_TIMEOUT(codes.size() >= 3, 3000);
        // Start again on the running camera: it is opened anew and runs on.
        QTest::mouseClick(w.startButton, Qt::LeftButton);
        QVERIFY(w.running());
        const int before = codes.size();
        QTRY_VERIFY_WITH_TIMEOUT(codes.size() > before, 3000);

        QTest::mouseClick(w.stopButton, Qt::LeftButton);
        QVERIFY(!w.running());
        QVERIFY(allWhite(w.picture()));
        const int reported = codes.size();
        QTest::qWait(400);
        QCOMPARE(codes.size(), reported);
    }

    void camerasThatCannotRun_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("no camera at the index") << QStringLiteral("index");
        QTest::newRow("the camera goes away") << QStringLiteral("gone");
        QTest::newRow("frames that are not 8-bit colour") << QStringLiteral("grey");
    }

    void camerasThatCannotRun()
    {
        QFETCH(QString, what);
        QList<cv::Mat> frames = bookFrames();
        if (what == QLatin1String("grey")) {
            // The code is there, but in frames of one channel.
            for (cv::Mat &f : frames)
                cv::cvtColor(f, f, cv::COLOR_BGR2GRAY);
        }
        const QString pattern = useSequence(QStringLiteral("cannot-") + what, frames);
        CCamScanWidget w(settings.get());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy codes(&w, &CCamScanWidget::codeReady);
        if (what == QLatin1String("index"))
            w.cameraCombo->setCurrentIndex(w.cameraCombo->findText(QStringLiteral("9")));
        QTest::mouseClick(w.startButton, Qt::LeftButton);
        if (what == QLatin1String("index")) {
            QVERIFY(!w.running());
        } else if (what == QLatin1String("gone")) {
            QVERIFY(codes.wait(3000));
            QVERIFY(QDir(QFileInfo(pattern).path()).removeRecursively());
            QTRY_VERIFY_WITH_TIMEOUT(!w.running(), 3000);
        } else {
            QTest::qWait(600);
            QVERIFY(w.running());
            QCOMPARE(codes.size(), 0);
        }
        QVERIFY(allWhite(w.picture()));
        // The window goes on: the widget still answers and can be started again.
        QTest::qWait(300);
        QVERIFY(w.isVisible());
    }

    void quickAddTakesTheCodeOrAPhoto()
    {
        useSequence(QStringLiteral("quickadd"), bookFrames());
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        CStorage storage;
        CCollectionDB db(&storage);
        makeBooks(&db, {QStringLiteral("Emma")});
        CAddDlg dlg(settings.get(), &db);
        QStringList errors;
        dlg.showError = [&](const QString &t) { errors << t; };
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        dlg.titleEdit->setText(QStringLiteral("something typed"));
        QTest::mouseClick(dlg.camScan->startButton, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(dlg.isbnEdit->text(), kIsbn, 3000);
        QCOMPARE(dlg.titleEdit->text(), QString());
        // The search starts for the code read.
        QTRY_VERIFY_WITH_TIMEOUT(server.paths.join(' ').contains("9780140328721"), 3000);
        QTest::mouseClick(dlg.camScan->stopButton, Qt::LeftButton);

        // Without a webcam: a photo of the back cover.
        cv::Mat photo = frame(3000, 2000);
        placeCentred(photo, ean13(QStringLiteral("9780441172719"), 5, 300), 2300, 600);
        const QString jpeg = work.filePath(QStringLiteral("back.jpg"));
        QVERIFY(cv::imwrite(QFile::encodeName(jpeg).toStdString(), photo));
        const QString empty = work.filePath(QStringLiteral("empty.png"));
        QVERIFY(cv::imwrite(QFile::encodeName(empty).toStdString(), frame(400, 300)));
        const QString text = work.filePath(QStringLiteral("notes.png"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no picture");
        f.close();
        QStringList chosen{jpeg, empty, text, QString()};
        dlg.choosePicture = [&] { return chosen.takeFirst(); };
        dlg.titleEdit->setText(QStringLiteral("typed again"));
        QTest::mouseClick(dlg.pictureButton, Qt::LeftButton);
        QCOMPARE(dlg.isbnEdit->text(), QStringLiteral("9780441172719"));
        QCOMPARE(dlg.titleEdit->text(), QString());
        QTest::mouseClick(dlg.pictureButton, Qt::LeftButton);
        QTest::mouseClick(dlg.pictureButton, Qt::LeftButton);
        QCOMPARE(errors, (QStringList{thTr(QStringLiteral("No barcode was found in this picture.")),
                                      thTr(QStringLiteral("This file is not a picture."))}));
        // Cancelled: nothing changes.
        QTest::mouseClick(dlg.pictureButton, Qt::LeftButton);
        QCOMPARE(errors.size(), 2);
        QCOMPARE(dlg.isbnEdit->text(), QStringLiteral("9780441172719"));
    }

    // With the book's ISBN and another code in view, the ISBN is taken,
    // whichever of the two the scanner reads last.
    void bookCodeWinsOverAnotherInView_data()
    {
        QTest::addColumn<bool>("isbnOnTop");
        QTest::newRow("ISBN above") << true;
        QTest::newRow("ISBN below") << false;
    }
    void bookCodeWinsOverAnotherInView()
    {
        QFETCH(bool, isbnOnTop);
        useSequence(QStringLiteral("both-") + QString::number(isbnOnTop), bothCodesFrames(isbnOnTop));
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        CStorage storage;
        CCollectionDB db(&storage);
        makeBooks(&db, {QStringLiteral("Emma")});
        CAddDlg dlg(settings.get(), &db);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QSignalSpy codes(dlg.camScan, &CCamScanWidget::codeReady);
        QSignalSpy typed(dlg.isbnEdit, &QLineEdit::textChanged);
        QTest::mouseClick(dlg.camScan->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(codes.size() >= 4, 5000);
        QTest::mouseClick(dlg.camScan->stopButton, Qt::LeftButton);
        for (const QList<QVariant> &code : std::as_const(codes))
            QCOMPARE(code.first().toString(), kIsbn);
        QCOMPARE(dlg.isbnEdit->text(), kIsbn);
        for (const QList<QVariant> &text : std::as_const(typed))
            QCOMPARE(text.first().toString(), kIsbn);
    }

    // A code that is no book's ISBN is not searched: the list says so, by
    // the camera and by a photo; a book's code afterwards is taken as ever.
    void otherProductsCodeIsNotSearched()
    {
        useSequence(QStringLiteral("other"),
                    QList<cv::Mat>{bookBack(640, 480, kOtherCode, 0), bookBack(640, 480, kOtherCode, 4)});
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        CStorage storage;
        CCollectionDB db(&storage);
        makeBooks(&db, {QStringLiteral("Emma")});
        CAddDlg dlg(settings.get(), &db);
        QStringList errors;
        dlg.showError = [&](const QString &t) { errors << t; };
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QString told = QStringLiteral("This barcode is not a book's ISBN: ") + kOtherCode;
        auto rows = [&dlg] {
            QStringList r;
            for (int i = 0; i < dlg.resultList->count(); ++i)
                r << dlg.resultList->item(i)->text();
            return r;
        };
        QSignalSpy codes(dlg.camScan, &CCamScanWidget::codeReady);
        QTest::mouseClick(dlg.camScan->startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(codes.size() >= 3, 5000);
        QCOMPARE(codes.first().first().toString(), kOtherCode);
        QCOMPARE(rows(), QStringList{told});
        QTest::mouseClick(dlg.camScan->stopButton, Qt::LeftButton);
        QCOMPARE(dlg.isbnEdit->text(), QString());
        QVERIFY(server.paths.isEmpty());

        // A photo of it: the same.
        dlg.resultList->clear();
        cv::Mat photo = frame(2000, 1500);
        placeCentred(photo, ean13(kOtherCode, 5, 300), 1000, 750);
        const QString other = work.filePath(QStringLiteral("other.jpg"));
        QVERIFY(cv::imwrite(QFile::encodeName(other).toStdString(), photo));
        dlg.choosePicture = [other] { return other; };
        QTest::mouseClick(dlg.pictureButton, Qt::LeftButton);
        QCOMPARE(rows(), QStringList{told});
        QCOMPARE(dlg.isbnEdit->text(), QString());
        QVERIFY(errors.isEmpty());

        // A book's code is searched.
        cv::Mat book = frame(2000, 1500);
        placeCentred(book, ean13(kIsbn, 5, 300), 1000, 750);
        const QString bookFile = work.filePath(QStringLiteral("book.jpg"));
        QVERIFY(cv::imwrite(QFile::encodeName(bookFile).toStdString(), book));
        dlg.choosePicture = [bookFile] { return bookFile; };
        QTest::mouseClick(dlg.pictureButton, Qt::LeftButton);
        QCOMPARE(dlg.isbnEdit->text(), kIsbn);
        QTRY_VERIFY_WITH_TIMEOUT(server.paths.join(' ').contains(kIsbn.toLatin1()), 5000);
        QVERIFY(server.paths.join(' ').indexOf(kOtherCode.toLatin1()) < 0);
    }

    void snapshotsOnlyWhileRunning()
    {
        useSequence(QStringLiteral("snap"), bookFrames());
        CCamWidget w(settings.get());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy shots(&w, &CCamWidget::imageCaptured);
        QTest::mouseClick(w.captureButton, Qt::LeftButton);
        QCOMPARE(shots.size(), 0);
        QTest::mouseClick(w.startButton, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!allWhite(w.picture()), 3000);
        QCOMPARE(w.picture().size(), QSize(320, 240));
        QTest::mouseClick(w.captureButton, Qt::LeftButton);
        QCOMPARE(shots.size(), 1);
        std::unique_ptr<QImage> shot(shots.first().first().value<QImage *>());
        QCOMPARE(shot->size(), QSize(640, 480));
        QCOMPARE(shot->format(), QImage::Format_RGB32);
        QTest::mouseClick(w.stopButton, Qt::LeftButton);
        QTest::mouseClick(w.captureButton, Qt::LeftButton);
        QCOMPARE(shots.size(), 1);
    }

    // The user starts the camera in the quick-add dialog, goes on with
    // "Manual", finds the same camera running on the item form's camera page,
    // takes a snapshot and confirms: the new book has the picture.
    void cameraRunsOnIntoTheItemForm()
    {
        useSequence(QStringLiteral("window"), bookFrames());
        LookupServer server;
        QVERIFY(server.pointHosts(settings->appDataFolder));
        const QString file = work.filePath(QStringLiteral("Camera.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        bool formShown = false, cameraWasRunning = false, pageHidesCamera = false;
        int picturesBefore = -1, picturesAfter = -1;
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            formShown = true;
            QVERIFY(d->camera);
            d->pageList->setCurrentRow(d->pageList->count() - 1);
            QTRY_VERIFY(d->camera->isVisible());
            cameraWasRunning = d->camera->running();
            QTRY_VERIFY_WITH_TIMEOUT(!allWhite(d->camera->picture()), 3000);
            picturesBefore = int(d->mainImages()->imageNumbers().size());
            QTest::mouseClick(d->camera->captureButton, Qt::LeftButton);
            picturesAfter = int(d->mainImages()->imageNumbers().size());
            // On another page the camera is not held, and comes back running.
            d->pageList->setCurrentRow(0);
            pageHidesCamera = !d->camera->running();
            d->pageList->setCurrentRow(d->pageList->count() - 1);
            QVERIFY(d->camera->running());
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        whenShown<CAddDlg>([&](CAddDlg *a) {
            QTest::mouseClick(a->camScan->startButton, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(a->isbnEdit->text(), kIsbn, 3000);
            QTest::mouseClick(a->manualButton, Qt::LeftButton);
        });
        QTest::mouseClick(c->ui()->addButton, Qt::LeftButton);
        QVERIFY(formShown);
        QVERIFY(cameraWasRunning);
        QVERIFY(pageHidesCamera);
        QCOMPARE(picturesBefore, 0);
        QCOMPARE(picturesAfter, 1);
        const CCollectionDB *db = c->collection();
        QCOMPARE(db->items.size(), 2);
        const ItemRec *added = db->items.last().get();
        QCOMPARE(added->values.at(db->findField(QStringLiteral("id"))).text(), kIsbn);
        const QList<qint32> pictures = added->values.at(db->findField(QStringLiteral("images"))).intList();
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(c->storage()->getImage(pictures.first()).size(), QSize(640, 480));
    }
};

QTEST_MAIN(TestCamera)
#include "tst_camera.moc"
