/*
 * Moves and resizes frameless windows with the mouse, and paints and sizes the main window's
 * frame. CFrameDrag holds one drag: press starts it, follow applies each mouse move to the frame,
 * and release ends it. Follow and release do nothing unless press made the drag active.
 * CFramelessWindow passes its mouse events to a CFrameDrag. A press in the bottom-right grip
 * resizes, and a press anywhere else moves. It paints a rounded gradient ground with the grip and
 * switches the window between the available screen area and a fixed normal size.
 */
#include "ui/framelesswindow.h"

#include "app/colourschemes.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QWindow>

// ---------------------------------------------------------------- following the mouse

void CFrameDrag::press(QWidget *grabber, const QPoint &globalPos, Mode mode)
{
    // Where the window system can move the window itself (X11 window
    // managers, Wayland), it does: it knows the screens' edges and snaps.
    if (mode == Move) {
        QWindow *window = grabber->window()->windowHandle();
        // When the system takes over the move, no grab or state is kept, so follow and release do
        // nothing for this drag.
        if (window && window->startSystemMove()) {
            m_active = false;
            return;
        }
    }
    m_grabber = grabber;
    m_mode = mode;
    m_pressPos = globalPos;
    m_active = true;
    // The grab sends every move to the grabber, even when the pointer leaves it during the drag.
    grabber->grabMouse();
}

bool CFrameDrag::follow(QWidget *frame, const QPoint &globalPos)
{
    if (!m_active)
        return false;
    if (m_mode == Move) {
        // Adds the pointer's step since the last event to the frame position, then takes this
        // point as the new reference.
        frame->move(frame->pos() + (globalPos - m_pressPos));
        m_pressPos = globalPos;
        return true;
    }
    const QPoint d = globalPos - m_pressPos;
    const QSize want(frame->width() + d.x(), frame->height() + d.y());
    QSize min = frame->minimumSize();
    if (m_grabber)
        min = min.expandedTo(m_grabber->minimumSize());
    // The size is clamped to the larger of the frame's and the grabber's minimum sizes. The
    // reference advances only along an axis that was not clamped. For example, with width 300 and
    // minimum 250, a step of 80 to the left wants 220 but gets 250, and x keeps its old reference.
    // The pointer must then win back the 30 it overshot before the edge follows again.
    const QSize got(qMax(want.width(), min.width()), qMax(want.height(), min.height()));
    frame->resize(got);
    if (got.width() == want.width())
        m_pressPos.setX(globalPos.x());
    if (got.height() == want.height())
        m_pressPos.setY(globalPos.y());
    return true;
}

void CFrameDrag::release()
{
    // Release without an active drag does nothing, as after a system move.
    if (!m_active)
        return;
    m_active = false;
    if (m_grabber)
        m_grabber->releaseMouse();
}

// ---------------------------------------------------------------- the main window's frame

CFramelessWindow::CFramelessWindow(QWidget *parent) : QWidget(parent)
{
    // The cursor follows the grip without a button held.
    setMouseTracking(true);
}

QColor CFramelessWindow::tone(const QColor &grey) const
{
    return m_schemes ? m_schemes->tone(grey) : grey;
}

void CFramelessWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the one-pixel antialiased outline on whole pixels instead of
    // spreading it over two.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 10, 10);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    // The ground every text of the window reads on (see CColourSchemes::windowText).
    g.setColorAt(0, m_schemes ? m_schemes->windowGround(0) : QColor(0xdd, 0xdd, 0xdd));
    g.setColorAt(1, m_schemes ? m_schemes->windowGround(1) : QColor(0xbb, 0xbb, 0xbb));
    p.fillPath(path, g);
    p.setPen(tone(QColor(0x77, 0x77, 0x77)));
    p.drawPath(path);

    // The grip picture comes from the scheme; when there is none, or it fails to load, three
    // diagonal strokes are drawn instead.
    const QString gripPicture = m_schemes ? m_schemes->resizeImage : QString();
    const QImage grip = gripPicture.isEmpty() ? QImage() : QImage(gripPicture);
    const QRect gr(width() - kGripSize - 2, height() - kGripSize - 2, kGripSize, kGripSize);
    if (!grip.isNull()) {
        p.drawImage(gr, grip);
    } else {
        p.setPen(QPen(tone(QColor(0x66, 0x66, 0x66)), 1.2));
        // The strokes lie 4, 8 and 12 pixels from the corner, each running from the bottom edge to
        // the right edge.
        for (int i = 4; i <= 12; i += 4)
            p.drawLine(gr.right() - i, gr.bottom(), gr.right(), gr.bottom() - i);
    }
}

bool CFramelessWindow::inGrip(const QPoint &pos) const
{
    // The hit area reaches the window's edge, 2 pixels beyond the painted grip, which is inset.
    return pos.x() >= width() - kGripSize && pos.y() >= height() - kGripSize;
}

void CFramelessWindow::mousePressEvent(QMouseEvent *event)
{
    m_drag.press(this, event->globalPosition().toPoint(),
                 inGrip(event->position().toPoint()) ? CFrameDrag::Resize : CFrameDrag::Move);
}

void CFramelessWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking delivers moves with no button held; outside a drag the cursor then shows
    // whether a press here would resize.
    if (!m_drag.follow(window(), event->globalPosition().toPoint()))
        setCursor(inGrip(event->position().toPoint()) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
}

void CFramelessWindow::mouseReleaseEvent(QMouseEvent *)
{
    m_drag.release();
    setCursor(Qt::ArrowCursor);
}

void CFramelessWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only a show event sent by the window system puts the window back to its normal state and
    // repaints it.
    if (event->spontaneous()) {
        window()->showNormal();
        update();
    }
}

void CFramelessWindow::minimize()
{
    window()->showMinimized();
}

void CFramelessWindow::toggleMaximized()
{
    QWidget *frame = window();
    const QSize normal(kNormalWidth, kNormalHeight);
    const QRect a = frame->screen() ? frame->screen()->availableGeometry() : QRect(QPoint(0, 0), normal);
    // A frame that covers exactly the available area returns to the normal size, centred in that
    // area. Otherwise it fills the area, or takes the normal size at the area's top-left when the
    // area is smaller than that.
    if (frame->geometry() == a)
        frame->setGeometry(QRect(a.center() - QPoint(normal.width() / 2, normal.height() / 2), normal));
    else if (a.width() >= normal.width() && a.height() >= normal.height())
        frame->setGeometry(a);
    else
        frame->setGeometry(QRect(a.topLeft(), normal));
}
