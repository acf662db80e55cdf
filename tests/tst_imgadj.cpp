// The image adjustment dialog, driven offscreen: a slider change shows in the
// preview (and, unless dragged, in the full picture), a change of tool keeps
// what the tool did, the presets, flips, quarter turns and crop by mouse, and
// "Ok" and "Cancel" through the entry point the image list calls.
#include "testenv.h"
#include "dialogdriver.h"

#include "app/appsettings.h"
#include "editing/imageops.h"
#include "editing/imgadj.h"
#include "editing/picturesource.h"
#include "lookupserver.h"
#include "picturefiles.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDropEvent>
#include <QMimeData>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

namespace {

// One colour everywhere, so any pixel read back shows what an adjustment did to that colour.
QImage solid(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// Red and green are x and y modulo 256, and blue is their sum modulo 256. In pictures up to 256
// wide and high each pixel therefore names its place: (129, 0) is qRgb(129, 0, 129). Flips, turns
// and crops are checked this way.
QImage numbered(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x & 255, y & 255, (x + y) & 255));
    return img;
}

void mouse(QWidget *w, QEvent::Type type, const QPointF &pos)
{
    // Press and move report the left button held; release reports none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, pos, w->mapToGlobal(pos), Qt::LeftButton, held, Qt::NoModifier);
    // sendEvent delivers straight to w, so the event is handled before the call returns.
    QApplication::sendEvent(w, &e);
}

// The dialog position of a picture point.
QPointF at(const CImgAdj *d, int x, int y)
{
    // shownRect is where the picture is drawn and scale is its zoom. With scale 0.5, pixel 10
    // lands 5.25 units right of the left edge. Aiming at the pixel's middle keeps rounding from
    // hitting a neighbour.
    const QRectF shown = d->cropSelection().shownRect();
    const double s = d->cropSelection().scale();
    return shown.topLeft() + QPointF((x + 0.5) * s, (y + 0.5) * s);
}

} // namespace

class TestImgAdj : public QObject
{
    Q_OBJECT
    TestHome home;
    // One object runs all slots, and these settings, read from the program data folder, are handed
    // to every dialog.
    CAppSettings settings{nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/")};

private slots:
    void pagesSelectTheirTools_data()
    {
        // row is the page list row, and mode is the tool that row must select.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("mode");
        QTest::newRow("crop") << 0 << int(CImgAdj::ModeCrop);
        QTest::newRow("rotate and flip") << 1 << int(CImgAdj::ModeRotateFlip);
        QTest::newRow("brightness and contrast") << 2 << int(CImgAdj::ModeBrightnessContrast);
        QTest::newRow("RGB") << 3 << int(CImgAdj::ModeRgb);
        QTest::newRow("HSV") << 4 << int(CImgAdj::ModeHsv);
    }
    void pagesSelectTheirTools()
    {
        QFETCH(int, row);
        QFETCH(int, mode);
        CImgAdjWin win(&settings);
        // A fresh dialog has five pages and opens on crop.
        QCOMPARE(win.dlg->pageList->count(), 5);
        QCOMPARE(win.dlg->mode, int(CImgAdj::ModeCrop));
        win.dlg->pageList->setCurrentRow(row);
        QCOMPARE(win.dlg->mode, mode);
        QCOMPARE(win.dlg->pages->currentIndex(), row);
        QCOMPARE(win.windowTitle(), QStringLiteral("Edit Image"));
    }

    void sliderShowsInPreviewAndFullPicture()
    {
        CImgAdjWin win(&settings);
        CImgAdj *d = win.dlg;
        QVERIFY(d->setImage(solid(1600, 1200, qRgb(100, 150, 200))));
        // The 1600x1200 picture is previewed at half size, 800x600.
        QCOMPARE(d->previewImage().size(), QSize(800, 600));
        d->pageList->setCurrentRow(3);
        // Row 3 is RGB. Red +50 turns 100 into 150 in the preview and, with no drag under way, in
        // the full picture too, which is checked at a point outside the preview's 800x600.
        d->redSlider->setValue(50);
        QCOMPARE(d->adjustedPreview().pixel(10, 10), qRgb(150, 150, 200));
        QCOMPARE(d->adjustedImage().pixel(1500, 1100), qRgb(150, 150, 200));
        // and on the screen: the middle of the view area
        const QImage shot = d->grab().toImage();
        // The grab checks what is on screen: the centre of the shown picture must have the new
        // colour.
        const QPoint mid = d->cropSelection().shownRect().center().toPoint();
        QCOMPARE(QColor(shot.pixel(mid)), QColor(150, 150, 200));
        // The label gives the full picture's size, not the preview's.
        QCOMPARE(d->sizeLabel->text(), QStringLiteral("Size: 1600x1200"));
    }

    void draggingChangesOnlyThePreviewUntilReleased()
    {
        CImgAdjWin win(&settings);
        CImgAdj *d = win.dlg;
        QVERIFY(d->setImage(solid(900, 300, qRgb(10, 128, 250))));
        d->pageList->setCurrentRow(2);
        // setSliderDown raises the drag state, as pressing the handle would.
        d->contrastSlider->setSliderDown(true);
        QVERIFY(d->dragging);
        // Contrast -100 pulls each channel toward the middle: (10,128,250) becomes (69,127,188).
        // This shows in the preview only, while the full picture stays at the source.
        d->contrastSlider->setValue(-100);
        QCOMPARE(d->adjustedPreview().pixel(0, 0), qRgb(69, 127, 188));
        QCOMPARE(d->adjustedImage().pixel(0, 0), qRgb(10, 128, 250));
        // Releasing applies the same change to the full picture, checked here at its far corner.
        d->contrastSlider->setSliderDown(false);
        QVERIFY(!d->dragging);
        QCOMPARE(d->adjustedImage().pixel(899, 299), qRgb(69, 127, 188));
        // adjustments start from the source: values do not pile up
        d->contrastSlider->setValue(0);
        QCOMPARE(d->adjustedImage().pixel(0, 0), qRgb(10, 128, 250));
    }

    // Choosing another tool keeps what the tool did: its sliders start again
    // at 0 on the result, which is now the picture.
    void switchingToolsKeepsTheResult()
    {
        CImgAdjWin win(&settings);
        CImgAdj *d = win.dlg;
        // At 120x90 the preview equals the full picture, which the last checks rely on.
        const QImage src = numbered(120, 90);
        QVERIFY(d->setImage(src));
        d->pageList->setCurrentRow(3);
        d->blueSlider->setValue(-100);
        QImage blueless = ImageOps::toBuffer(src);
        // The expected picture is made with ImageOps from the same source, with blue at -100.
        ImageOps::adjustRgb(ImageOps::toBuffer(src), blueless, 0, 0, -100);
        QCOMPARE(d->adjustedImage(), blueless);
        // Leaving the RGB page commits its result. The blue slider is back at 0, and the source,
        // the preview and both adjusted pictures all equal the blue-less picture.
        d->pageList->setCurrentRow(4);
        QCOMPARE(d->blueSlider->value(), 0);
        QCOMPARE(d->fullImage(), blueless);
        QCOMPARE(d->adjustedImage(), blueless);
        QCOMPARE(d->previewImage(), blueless);
        QCOMPARE(d->adjustedPreview(), blueless);
    }

    // Every pair of tools, chosen and used as the user does (a click on the
    // page list, the mouse and keys on the tool): "Ok" gives the second
    // tool's change on top of the first one's.
    void everyPairOfToolsKeepsTheFirst_data()
    {
        // Twenty rows: each ordered pair of different tools.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        const char *names[] = {"crop", "rotate", "brightness", "RGB", "HSV"};
        for (int a = 0; a < 5; ++a)
            for (int b = 0; b < 5; ++b)
                if (a != b)
                    QTest::addRow("%s then %s", names[a], names[b]) << a << b;
    }
    void everyPairOfToolsKeepsTheFirst()
    {
        QFETCH(int, first);
        QFETCH(int, second);
        QImage image = numbered(120, 90);
        QImage expected = ImageOps::toBuffer(image);
        // Uses the tool of a page row on the dialog and on the expected picture.
        auto use = [&expected](CImgAdj *d, int row) {
            // The page is chosen by a real click in the list's viewport at the item's centre.
            QListWidgetItem *item = d->pageList->item(row);
            QTest::mouseClick(d->pageList->viewport(), Qt::LeftButton, Qt::NoModifier,
                              d->pageList->visualItemRect(item).center());
            QCOMPARE(d->pageList->currentRow(), row);
            // next starts as a copy of expected and receives the same change the dialog is given.
            QImage next = expected.copy();
            switch (row) {
            case 0: { // a rectangle dragged, then "Crop"
                // The rectangle runs from pixel (10, 8) to 20 and 12 short of the right and bottom
                // edges. On the first 120x90 picture that is (10,8)-(100,78); after a quarter turn
                // to 90x120 it is (10,8)-(70,108).
                const QSize size = expected.size();
                mouse(d, QEvent::MouseButtonPress, at(d, 10, 8));
                mouse(d, QEvent::MouseMove, at(d, size.width() - 20, size.height() - 12));
                mouse(d, QEvent::MouseButtonRelease, at(d, size.width() - 20, size.height() - 12));
                const QRect rect = d->cropSelection().rect();
                // The rectangle must be one the Crop button takes, as cropByMouse shows a thin one
                // is ignored; otherwise next would not match the dialog.
                QVERIFY(ImageOps::cropAccepted(rect));
                QTest::mouseClick(d->cropButton, Qt::LeftButton);
                next = ImageOps::cropped(expected, rect);
                break;
            }
            case 1:
                QTest::mouseClick(d->rotateCWButton, Qt::LeftButton);
                // The expected turn is made with ImageOps as well.
                next = ImageOps::rotatedCW(expected);
                break;
            case 2: // two pages up: brightness 20
                d->brightnessSlider->setFocus();
                // Two PageUp presses reach 20, so one page step is 10.
                QTest::keyClick(d->brightnessSlider, Qt::Key_PageUp);
                QTest::keyClick(d->brightnessSlider, Qt::Key_PageUp);
                QCOMPARE(d->brightnessSlider->value(), 20);
                ImageOps::adjustBrightnessContrast(expected, next, 20, 0);
                break;
            case 3: // three pages down: blue -30
                d->blueSlider->setFocus();
                for (int i = 0; i < 3; ++i)
                    QTest::keyClick(d->blueSlider, Qt::Key_PageDown);
                QCOMPARE(d->blueSlider->value(), -30);
                ImageOps::adjustRgb(expected, next, 0, 0, -30);
                break;
            case 4:
                // The expected grey is saturation -100 with colourize off.
                QTest::mouseClick(d->greyButton, Qt::LeftButton);
                ImageOps::adjustHsv(expected, next, 0, -100, 0, false);
                break;
            }
            // Each step must change the picture, so a tool that did nothing cannot pass.
            QVERIFY(next != expected);
            expected = next;
            // Checking after each step shows the second tool worked on the first tool's result.
            QCOMPARE(d->adjustedImage(), expected);
        };
        // used is set inside the callback, so the test can tell afterwards that the callback ran.
        int used = 0;
        whenShown<CImgAdj>([&](CImgAdj *d) {
            use(d, first);
            use(d, second);
            used = 2;
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        // run returns true on Ok and writes the result into image.
        QVERIFY(CImgAdj::run(&settings, &image));
        QCOMPARE(used, 2);
        QCOMPARE(image.size(), expected.size());
        QCOMPARE(image, expected);
    }

    void presets()
    {
        CImgAdjWin win(&settings);
        CImgAdj *d = win.dlg;
        QVERIFY(d->setImage(solid(40, 30, qRgb(100, 150, 200))));
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        d->pageList->setCurrentRow(4);
        // Grey locks hue and saturation, leaves lightness free, and unchecks and locks colourize.
        // (100,150,200) comes out as (200,200,200).
        QTest::mouseClick(d->greyButton, Qt::LeftButton);
        QVERIFY(!d->hueSlider->isEnabled());
        QVERIFY(!d->saturationSlider->isEnabled());
        QVERIFY(d->lightnessSlider->isEnabled());
        QVERIFY(!d->colorizeCheck->isChecked());
        QVERIFY(!d->colorizeCheck->isEnabled());
        QCOMPARE(d->saturationSlider->value(), -100);
        QCOMPARE(d->adjustedImage().pixel(5, 5), qRgb(200, 200, 200));

        // Sepia sets hue 5 and saturation -10 with colourize on and locked, giving (200,124,110).
        QTest::mouseClick(d->sepiaButton, Qt::LeftButton);
        QVERIFY(!d->hueSlider->isEnabled());
        QVERIFY(d->saturationSlider->isEnabled());
        QVERIFY(d->colorizeCheck->isChecked());
        QVERIFY(!d->colorizeCheck->isEnabled());
        QCOMPARE(d->hueSlider->value(), 5);
        QCOMPARE(d->saturationSlider->value(), -10);
        QCOMPARE(d->adjustedImage().pixel(5, 5), qRgb(200, 124, 110));

        // Free unlocks every control and keeps the sepia values and result.
        QTest::mouseClick(d->freeButton, Qt::LeftButton);
        QVERIFY(d->hueSlider->isEnabled());
        QVERIFY(d->saturationSlider->isEnabled());
        QVERIFY(d->colorizeCheck->isEnabled());
        QCOMPARE(d->adjustedImage().pixel(5, 5), qRgb(200, 124, 110));
    }

    void flipsAndTurns_data()
    {
        // button indexes the four buttons gathered in b below.
        QTest::addColumn<int>("button");
        QTest::addColumn<QSize>("size");
        // On the 130x70 numbered picture, a left-right flip takes the new (0,0) from (129,0). A
        // clockwise turn takes it from the bottom left, (0,69), and swaps the size to 70x130.
        QTest::addColumn<QPoint>("from"); // where the new (0, 0) came from
        QTest::newRow("FlipH") << 0 << QSize(130, 70) << QPoint(129, 0);
        QTest::newRow("FlipV") << 1 << QSize(130, 70) << QPoint(0, 69);
        QTest::newRow("Rotate CW") << 2 << QSize(70, 130) << QPoint(0, 69);
        QTest::newRow("Rotate CCW") << 3 << QSize(70, 130) << QPoint(129, 0);
    }
    void flipsAndTurns()
    {
        QFETCH(int, button);
        QFETCH(QSize, size);
        QFETCH(QPoint, from);
        CImgAdjWin win(&settings);
        CImgAdj *d = win.dlg;
        const QImage src = numbered(130, 70);
        QVERIFY(d->setImage(src));
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        d->pageList->setCurrentRow(1);
        QPushButton *b[] = {d->flipHButton, d->flipVButton, d->rotateCWButton, d->rotateCCWButton};
        QTest::mouseClick(b[button], Qt::LeftButton);
        // The full, adjusted and preview pictures all take the new shape.
        QCOMPARE(d->fullImage().size(), size);
        QCOMPARE(d->adjustedImage().size(), size);
        QCOMPARE(d->previewImage().size(), size);
        // The numbered pixel tells where the new (0,0) came from.
        QCOMPARE(d->adjustedImage().pixel(0, 0), src.pixel(from));
        QCOMPARE(d->sizeLabel->text(), QStringLiteral("Size: %1x%2").arg(size.width()).arg(size.height()));
        // geometry survives a change of tool
        d->pageList->setCurrentRow(2);
        // Geometry survives the move to the brightness page.
        QCOMPARE(d->adjustedImage().size(), size);
    }

    void cropByMouse()
    {
        CImgAdjWin win(&settings);
        CImgAdj *d = win.dlg;
        const QImage src = numbered(400, 200);
        QVERIFY(d->setImage(src));
        // A new dialog opens on crop, so the mouse draws a rectangle right away.
        QCOMPARE(d->mode, int(CImgAdj::ModeCrop));
        // a rectangle too thin is ignored
        mouse(d, QEvent::MouseButtonPress, at(d, 50, 40));
        // A press at pixel 50 and a release at 66 give width 16, and 40 to 140 gives height 100.
        // The label shows the selection's size.
        mouse(d, QEvent::MouseMove, at(d, 66, 140));
        mouse(d, QEvent::MouseButtonRelease, at(d, 66, 140));
        QCOMPARE(d->cropSelection().rect(), QRect(50, 40, 16, 100));
        QCOMPARE(d->sizeLabel->text(), QStringLiteral("Size: 16x100"));
        // Crop ignores a rectangle this thin, so the picture keeps its 400x200.
        QTest::mouseClick(d->cropButton, Qt::LeftButton);
        QCOMPARE(d->fullImage().size(), QSize(400, 200));
        // widened by its right edge, then cropped
        mouse(d, QEvent::MouseButtonPress, at(d, 66, 90));
        // Pressing on the right edge at x 66 and dragging to 150 moves only that edge, so the
        // width becomes 100.
        mouse(d, QEvent::MouseMove, at(d, 150, 90));
        mouse(d, QEvent::MouseButtonRelease, at(d, 150, 90));
        QCOMPARE(d->cropSelection().rect(), QRect(50, 40, 100, 100));
        QTest::mouseClick(d->cropButton, Qt::LeftButton);
        // Crop gives 100x100, whose corners come from source pixels (50,40) and (149,139). The
        // selection is then cleared and the label shows the new size.
        QCOMPARE(d->fullImage().size(), QSize(100, 100));
        QCOMPARE(d->adjustedImage().pixel(0, 0), src.pixel(50, 40));
        QCOMPARE(d->adjustedImage().pixel(99, 99), src.pixel(149, 139));
        QVERIFY(!d->cropSelection().hasSelection());
        QCOMPARE(d->sizeLabel->text(), QStringLiteral("Size: 100x100"));
    }

    void pressInTheTopBandDragsTheFrame()
    {
        CImgAdjWin win(&settings);
        CImgAdj *d = win.dlg;
        QVERIFY(d->setImage(numbered(400, 200)));
        win.move(100, 100);
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        // A press at y 10, in the dialog's top band, starts no crop drag, and its release leaves
        // no selection.
        mouse(d, QEvent::MouseButtonPress, QPointF(300, 10));
        QVERIFY(!d->cropSelection().dragging());
        mouse(d, QEvent::MouseButtonRelease, QPointF(300, 10));
        QVERIFY(!d->cropSelection().hasSelection());
    }

    void okReturnsTheAdjustedPicture()
    {
        QImage image = solid(2000, 1000, qRgb(30, 200, 90));
        // Grey, a clockwise turn, grey again on the turned picture, then Ok.
        whenShown<CImgAdj>([](CImgAdj *d) {
            d->pageList->setCurrentRow(4);
            QTest::mouseClick(d->greyButton, Qt::LeftButton);
            d->pageList->setCurrentRow(1);
            QTest::mouseClick(d->rotateCWButton, Qt::LeftButton);
            d->pageList->setCurrentRow(4);
            QTest::mouseClick(d->greyButton, Qt::LeftButton);
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        QVERIFY(CImgAdj::run(&settings, &image));
        // The turn swaps the size to 1000x2000, and every channel becomes 200, the largest in
        // (30,200,90), as (100,150,200) became 200 in presets.
        QCOMPARE(image.size(), QSize(1000, 2000));
        QCOMPARE(image.pixel(999, 1999), qRgb(200, 200, 200));
    }

    void cancelChangesNothing_data()
    {
        // exitButton chooses the window's close button instead of Cancel.
        QTest::addColumn<bool>("exitButton");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close button") << true;
    }
    void cancelChangesNothing()
    {
        QFETCH(bool, exitButton);
        const QImage original = numbered(300, 200);
        QImage image = original;
        whenShown<CImgAdj>([exitButton](CImgAdj *d) {
            d->pageList->setCurrentRow(1);
            QTest::mouseClick(d->flipHButton, Qt::LeftButton);
            d->pageList->setCurrentRow(3);
            d->redSlider->setValue(80);
            // The cast gives both arms of the conditional the same type.
            QTest::mouseClick(exitButton ? static_cast<QWidget *>(d->exitButton) : d->cancelButton, Qt::LeftButton);
        });
        // Either way run returns false, and image keeps its pixels despite the flip and the red
        // change.
        QVERIFY(!CImgAdj::run(&settings, &image));
        QCOMPARE(image, original);
    }

    // In German (the longer texts), every control of every page gets at
    // least the room it asks for.
    void germanPagesFit()
    {
        // A separate settings object, so the German texts stay out of the dialogs of other tests.
        CAppSettings german(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        german.loadTranslation(QStringLiteral(TH_SOURCE_DIR "/thdata/languages/deutsch.lng"));
        CImgAdjWin win(&german);
        CImgAdj *d = win.dlg;
        QVERIFY(d->setImage(numbered(300, 200)));
        win.show();
        QVERIFY(QTest::qWaitForWindowExposed(&win));
        // The crop button's German label shows the translation took.
        QCOMPARE(d->cropButton->text(), QStringLiteral("Zuschneiden"));
        for (int row = 0; row < d->pageList->count(); ++row) {
            d->pageList->setCurrentRow(row);
            // processEvents lets the new page's layout settle before sizes are read.
            QApplication::processEvents();
            const auto controls = d->pages->currentWidget()->findChildren<QWidget *>();
            QVERIFY(!controls.isEmpty());
            for (QWidget *w : controls) {
                // Names the page, class and text of a control for the failure message.
                const QString what = QStringLiteral("page %1: %2 %3")
                                         .arg(row)
                                         .arg(QString::fromLatin1(w->metaObject()->className()),
                                              w->property("text").toString());
                // Each control must have at least its minimum size hint and lie wholly inside the
                // page area.
                QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(what));
                QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(what));
                QVERIFY2(d->pages->rect().contains(QRect(w->mapTo(d->pages, QPoint(0, 0)), w->size())),
                         qPrintable(what));
            }
        }
        // The Ok and Cancel buttons and the size label must get their full size hint, not just the
        // minimum.
        for (QWidget *w : {static_cast<QWidget *>(d->okButton), static_cast<QWidget *>(d->cancelButton),
                           static_cast<QWidget *>(d->sizeLabel)})
            QVERIFY(w->width() >= w->sizeHint().width());
    }

    // A picture dropped on the editor takes the place of the one edited, read
    // as the item form's picture list reads a dropped one: files from a file
    // manager, pictures from a browser (fetched with the lookup's limits).
    // What is no picture, too large or not there is refused with a word, and
    // the picture stays.
    void droppedPictureIsEdited_data()
    {
        // A leading slash means a path on the local web server; anything else is a file in a
        // temporary folder.
        QTest::addColumn<QString>("dropped"); // a file name, or a path on the web server
        // When not empty, a refusal is expected whose text contains this.
        QTest::addColumn<QString>("message"); // empty: taken
        QTest::newRow("picture file") << QStringLiteral("front.png") << QString();
        QTest::newRow("text file") << QStringLiteral("notes.txt")
                                   << QStringLiteral("is not a picture that can be read");
        QTest::newRow("picture file too large")
            << QStringLiteral("huge.png") << QStringLiteral("is too large (20000 x 20000 pixels)");
        QTest::newRow("picture from a browser") << QStringLiteral("/cover.png") << QString();
        QTest::newRow("web page, not a picture")
            << QStringLiteral("/page.html") << QStringLiteral("is not a picture that can be read");
        QTest::newRow("answer too large") << QStringLiteral("/huge.png") << QStringLiteral("larger than 20 MB");
        QTest::newRow("not on the server") << QStringLiteral("/gone.png") << QStringLiteral("status 404");
    }
    void droppedPictureIsEdited()
    {
        QFETCH(QString, dropped);
        QFETCH(QString, message);
        LookupServer server;
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            solid(40, 60, qRgb(0, 100, 0)).save(&buffer, "PNG");
        }
        // Web answers: a 40x60 green PNG, an HTML page, and a 1 MB body of 'x' sent as image/png.
        server.answers.insert("/cover.png", Answer(200, png, "image/png"));
        server.answers.insert("/page.html", Answer(200, "<html><body>A page</body></html>", "text/html"));
        server.answers.insert("/huge.png", Answer(200, QByteArray(1024 * 1024, 'x'), "image/png", false, {}, 21));
        QTemporaryDir dir;
        // Files: a 40x60 PNG in the same green, a text file, and a file holding only a PNG header
        // that claims 20000x20000.
        QVERIFY(
            !PictureFiles::writePicture(dir.filePath(QStringLiteral("front.png")), 40, 60, qRgb(0, 100, 0)).isEmpty());
        QVERIFY(!PictureFiles::writeBytes(dir.filePath(QStringLiteral("notes.txt")), "notes").isEmpty());
        QVERIFY(
            !PictureFiles::writeBytes(dir.filePath(QStringLiteral("huge.png")), PictureFiles::pngHeader(20000, 20000))
                 .isEmpty());
        const QUrl url = dropped.startsWith(QLatin1Char('/')) ? QUrl(QString::fromLatin1(server.base()) + dropped)
                                                              : QUrl::fromLocalFile(dir.filePath(dropped));

        const QImage original = numbered(300, 200);
        QImage image = original;
        QStringList errors;
        whenShown<CImgAdj>([&](CImgAdj *d) {
            // showError is replaced, so refusals are collected instead of shown.
            d->showError = [&errors](const QString &text) { errors << text; };
            // A tool in use is reset for the new picture.
            d->pageList->setCurrentRow(3);
            // Red 80 is set on the RGB page before the drop.
            d->redSlider->setValue(80);
            QMimeData data;
            data.setUrls({url});
            const QPoint at = d->viewArea().center();
            // Both the drag entering and the drop are accepted, even for what is refused later.
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(d, &enter);
            QVERIFY(enter.isAccepted());
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(d, &drop);
            QVERIFY(drop.isAccepted());
            // QTRY_VERIFY polls until no picture load is running, so a fetch from the server ends
            // before Ok.
            QTRY_VERIFY(d->pictures->running() == 0);
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        QVERIFY(CImgAdj::run(&settings, &image));
        if (message.isEmpty()) {
            QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
            // The dropped 40x60 green comes back with no red added, so red 80 was not carried onto
            // the new picture.
            QCOMPARE(image.size(), QSize(40, 60));
            QCOMPARE(image.pixel(20, 30), qRgb(0, 100, 0));
        } else {
            // Exactly one message, naming the cause and the file path or web address.
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().contains(message), qPrintable(errors.first()));
            QVERIFY2(errors.first().contains(url.isLocalFile() ? url.toLocalFile() : url.toString()),
                     qPrintable(errors.first()));
            // The picture edited before, with the red the tool gave it.
            QCOMPARE(image.size(), original.size());
            QVERIFY(image != original);
        }
    }

    // What is not a file or a web address is not taken at all.
    void otherDropsAreRefused()
    {
        CImgAdjWin win(&settings);
        QVERIFY(win.dlg->setImage(numbered(300, 200)));
        QMimeData data;
        data.setText(QStringLiteral("just words"));
        // An ftp address beside plain text; the refusal comes as the drag enters, so no drop
        // follows.
        data.setUrls({QUrl(QStringLiteral("ftp://127.0.0.1/cover.png"))});
        QDragEnterEvent enter(win.dlg->viewArea().center(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(win.dlg, &enter);
        QVERIFY(!enter.isAccepted());
    }

    void nullPictureIsNotEdited()
    {
        QImage none;
        // run returns false both for a null picture and for a null pointer.
        QVERIFY(!CImgAdj::run(&settings, &none));
        QVERIFY(!CImgAdj::run(&settings, nullptr));
    }
};

// QTEST_MAIN makes the application and one TestImgAdj, then runs each private slot once for every
// row of its _data function.
QTEST_MAIN(TestImgAdj)
#include "tst_imgadj.moc"
