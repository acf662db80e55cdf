// The frames of the program's windows: the main window's frame as a piece of
// its own (drawn panel, dragging, sizing from the grip, maximise) and the
// dialog frame, which follows the mouse the same way.
#include "app/colourschemes.h"
#include "ui/dialogframe.h"
#include "ui/framelesswindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QtTest>

namespace {

// A frameless top-level window whose whole content is the frame, as the
// program's main window holds the collection window.
struct Host {
    QWidget top{nullptr, Qt::Window | Qt::FramelessWindowHint};
    CFramelessWindow *frame = nullptr;

    Host()
    {
        top.setAttribute(Qt::WA_TranslucentBackground);
        frame = new CFramelessWindow(&top);
        top.setMinimumSize(300, 200);
        top.setGeometry(100, 100, 500, 400);
        frame->setGeometry(top.rect());
    }
};

void moveMouse(QWidget *w, const QPoint &pos, Qt::MouseButtons buttons)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

class TestFrames : public QObject
{
    Q_OBJECT
private slots:
    void mouseMovesOrSizesTheWindow_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<QPoint>("travel");
        QTest::addColumn<QPoint>("moved");
        QTest::addColumn<QSize>("size");
        // The frame is 500 by 400, its minimum 300 by 200; the grip is its
        // bottom-right 15-pixel square.
        QTest::newRow("background drags") << QPoint(200, 150) << QPoint(40, 30) << QPoint(40, 30) << QSize(500, 400);
        QTest::newRow("grip sizes") << QPoint(495, 395) << QPoint(50, 20) << QPoint() << QSize(550, 420);
        QTest::newRow("grip edge sizes") << QPoint(485, 385) << QPoint(-30, 10) << QPoint() << QSize(470, 410);
        QTest::newRow("just outside the grip drags")
            << QPoint(484, 395) << QPoint(-30, 10) << QPoint(-30, 10) << QSize(500, 400);
        QTest::newRow("sizing stops at the minimum")
            << QPoint(495, 395) << QPoint(-3000, -3000) << QPoint() << QSize(300, 200);
        QTest::newRow("one axis at the minimum")
            << QPoint(495, 395) << QPoint(60, -3000) << QPoint() << QSize(560, 200);
    }
    void mouseMovesOrSizesTheWindow()
    {
        QFETCH(QPoint, press);
        QFETCH(QPoint, travel);
        QFETCH(QPoint, moved);
        QFETCH(QSize, size);
        Host h;
        h.top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.top));
        const QPoint before = h.top.pos();
        QTest::mousePress(h.frame, Qt::LeftButton, {}, press);
        // Motion is measured in global positions: the frame may move under the mouse.
        moveMouse(h.frame, press + travel, Qt::LeftButton);
        QTest::mouseRelease(h.frame, Qt::LeftButton, {}, press + travel);
        QCOMPARE(h.top.pos(), before + moved);
        QCOMPARE(h.top.size(), size);
        // After the release the mouse moves nothing.
        moveMouse(h.frame, QPoint(10, 10), Qt::NoButton);
        QCOMPARE(h.top.pos(), before + moved);
        QCOMPARE(h.top.size(), size);
        QVERIFY(!QWidget::mouseGrabber());
    }

    void cursorShowsTheGrip()
    {
        Host h;
        h.top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.top));
        QVERIFY(h.frame->hasMouseTracking());
        moveMouse(h.frame, QPoint(495, 395), Qt::NoButton);
        QCOMPARE(h.frame->cursor().shape(), Qt::SizeFDiagCursor);
        moveMouse(h.frame, QPoint(200, 200), Qt::NoButton);
        QCOMPARE(h.frame->cursor().shape(), Qt::ArrowCursor);
    }

    void maximiseTogglesAgainstTheDesktop()
    {
        Host h;
        h.top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&h.top));
        const QRect avail = h.top.screen()->availableGeometry();
        const bool roomy = avail.width() >= 1024 && avail.height() >= 700;
        h.frame->toggleMaximized();
        QCOMPARE(h.top.geometry(), roomy ? avail : QRect(avail.topLeft(), QSize(1024, 700)));
        h.top.setGeometry(avail);
        h.frame->toggleMaximized();
        QCOMPARE(h.top.size(), QSize(1024, 700));
        QVERIFY((h.top.geometry().center() - avail.center()).manhattanLength() <= 2);
    }

    // The panel is drawn in the scheme's tones with rounded corners: the
    // corner stays clear, the middle is the gradient, the grip is drawn.
    void panelIsDrawnInTheScheme()
    {
        CColourSchemes schemes;
        for (int scheme : {0, 3}) {
            schemes.select(scheme);
            Host h;
            h.frame->setColourSchemes(&schemes);
            QImage image(h.frame->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            // Only what the frame paints, without a window background under it.
            h.frame->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            const QColor middle = image.pixelColor(250, 200);
            const QColor top = schemes.tone(QColor(0xdd, 0xdd, 0xdd));
            const QColor bottom = schemes.tone(QColor(0xbb, 0xbb, 0xbb));
            for (auto part : {&QColor::red, &QColor::green, &QColor::blue}) {
                const int lo = qMin((top.*part)(), (bottom.*part)()), hi = qMax((top.*part)(), (bottom.*part)());
                QVERIFY2((middle.*part)() >= lo - 2 && (middle.*part)() <= hi + 2, qPrintable(middle.name()));
            }
            // The grip's lines are darker than the panel around them.
            const QColor grip = image.pixelColor(500 - 4, 400 - 6);
            QVERIFY2(grip.lightness() < middle.lightness(), qPrintable(grip.name()));
        }
    }

    // A dialog frame follows a drag on its content the same way.
    void dialogFrameFollowsItsContent()
    {
        CDialogFrame frame;
        auto *content = new QWidget;
        content->resize(200, 120);
        frame.setContent(content);
        // The shadow's margin only where the desktop composites.
        QCOMPARE(frame.size(), QSize(200, 120) + QSize(frame.shadowMargin(), frame.shadowMargin()));
        frame.move(50, 60);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        const QPoint before = frame.pos();
        QTest::mousePress(content, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(QWidget::mouseGrabber(), content);
        moveMouse(content, QPoint(45, 5), Qt::LeftButton);
        QTest::mouseRelease(content, Qt::LeftButton, {}, QPoint(45, 5));
        QCOMPARE(frame.pos(), before + QPoint(25, -15));
        QVERIFY(!QWidget::mouseGrabber());
        moveMouse(content, QPoint(90, 90), Qt::NoButton);
        QCOMPARE(frame.pos(), before + QPoint(25, -15));
        frame.close();
    }

    // The shadow lies in the margin beside and below the content, fading
    // out; the content is left as it is.
    void dialogShadowStaysInTheMargin()
    {
        QImage shot(208, 128, QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        const QRect content(0, 0, 200, 120);
        {
            QPainter p(&shot);
            p.fillRect(content, Qt::white);
            paintFrameShadow(p, content);
        }
        QCOMPARE(shot.pixelColor(100, 60), QColor(Qt::white));
        QCOMPARE(shot.pixelColor(199, 119), QColor(Qt::white));
        for (const auto &[near, far] :
             {std::pair{QPoint(201, 60), QPoint(206, 60)}, {QPoint(100, 121), QPoint(100, 126)}}) {
            QVERIFY2(shot.pixelColor(near).alpha() > shot.pixelColor(far).alpha(),
                     qPrintable(QString::number(near.x())));
            QVERIFY(shot.pixelColor(far).alpha() > 0);
        }
        QCOMPARE(shot.pixelColor(207, 0).alpha(), 0);
    }
};

QTEST_MAIN(TestFrames)
#include "tst_frames.moc"
