/*
 * Converts between dialog coordinates and a picture fitted into a view area, and keeps the crop
 * rectangle as two corner points in picture coordinates. setView must come first: until it gives a
 * non-empty picture and area, scale is 0 and press does nothing. A press picks one of three drags,
 * move updates the corners according to that drag, and release ends it. rect normalises the
 * corners through ImageOps::spannedRect, so the corners may be in any order.
 */
#include "editing/cropselection.h"

#include "editing/imageops.h"

#include <algorithm>
#include <cmath>

void CCropSelection::setView(const QSize &picture, const QRect &area)
{
    m_picture = picture;
    m_area = area;
}

double CCropSelection::scale() const
{
    if (m_picture.isEmpty() || m_area.isEmpty())
        return 0;
    // The smaller ratio makes the whole picture fit. A 400x200 picture in a 200x200 area gives
    // min(0.5, 1.0) = 0.5 and is shown as 200x100.
    return std::min(double(m_area.width()) / m_picture.width(), double(m_area.height()) / m_picture.height());
}

QRectF CCropSelection::shownRect() const
{
    const double s = scale();
    if (s <= 0)
        return QRectF();
    const double w = m_picture.width() * s, h = m_picture.height() * s;
    // Centres the fitted picture; in the example above, it sits 50 pixels below the top of the
    // area.
    return QRectF(m_area.x() + (m_area.width() - w) / 2, m_area.y() + (m_area.height() - h) / 2, w, h);
}

QPoint CCropSelection::toPicture(const QPointF &pos) const
{
    const double s = scale();
    // Gives (-1, -1) without a view; press reads a negative x as nothing to do.
    if (s <= 0)
        return QPoint(-1, -1);
    const QRectF shown = shownRect();
    const double x = std::clamp(pos.x(), shown.left(), shown.right());
    const double y = std::clamp(pos.y(), shown.top(), shown.bottom());
    // The position is clamped to the shown picture first, so the result runs from 0 to the
    // picture's width or height inclusive. The far edge maps to the width itself, one past the
    // last pixel.
    return QPoint(std::clamp(int((x - shown.left()) / s), 0, m_picture.width()),
                  std::clamp(int((y - shown.top()) / s), 0, m_picture.height()));
}

QRectF CCropSelection::toView(const QRect &rect) const
{
    const double s = scale();
    const QRectF shown = shownRect();
    return QRectF(shown.left() + rect.x() * s, shown.top() + rect.y() * s, rect.width() * s, rect.height() * s);
}

double CCropSelection::tolerance() const
{
    const double s = scale();
    // Five dialog pixels expressed in picture pixels, but never below 2. At scale 0.5 this is 10;
    // at scale 5 it is 2.
    return s > 0 ? std::max(2.0, 5.0 / s) : 2.0;
}

QRect CCropSelection::rect() const
{
    return hasSelection() ? ImageOps::spannedRect(m_first, m_second) : QRect();
}

void CCropSelection::clear()
{
    m_first = m_second = QPoint(-1, -1);
    m_drag = None;
    m_edges = 0;
}

void CCropSelection::press(const QPointF &pos)
{
    const QPoint p = toPicture(pos);
    if (p.x() < 0)
        return;
    if (hasSelection()) {
        const QRect r = rect();
        const double tol = tolerance();
        // rt and b are one past the last pixel, matching the far-edge values that toPicture can
        // return.
        const int l = r.x(), t = r.y(), rt = r.x() + r.width(), b = r.y() + r.height();
        const bool withinY = p.y() >= t - tol && p.y() <= b + tol;
        const bool withinX = p.x() >= l - tol && p.x() <= rt + tol;
        int edges = 0;
        // Left is tested before Right, and Top before Bottom. On a rectangle too small for the
        // tolerances to be apart, the left or top edge is grabbed.
        if (withinY && std::abs(p.x() - l) <= tol)
            edges |= Left;
        else if (withinY && std::abs(p.x() - rt) <= tol)
            edges |= Right;
        if (withinX && std::abs(p.y() - t) <= tol)
            edges |= Top;
        else if (withinX && std::abs(p.y() - b) <= tol)
            edges |= Bottom;
        if (edges) {
            // Stores the corners normalised, so that Left and Top move m_first and Right and
            // Bottom move m_second.
            m_first = QPoint(l, t);
            m_second = QPoint(rt, b);
            m_edges = edges;
            m_drag = Edges;
            return;
        }
        if (r.contains(p)) {
            m_grab = p;
            m_grabRect = r;
            m_drag = Moving;
            return;
        }
    }
    // With no selection, or with a press outside the rectangle and its edges, a zero-size
    // rectangle starts at the press.
    m_first = m_second = p;
    m_drag = NewRect;
}

void CCropSelection::move(const QPointF &pos)
{
    if (m_drag == None)
        return;
    const QPoint p = toPicture(pos);
    switch (m_drag) {
    case NewRect:
        // Only the second corner follows the mouse. The corners may cross; rect normalises them.
        m_second = p;
        break;
    case Edges:
        if (m_edges & Left)
            m_first.setX(p.x());
        if (m_edges & Right)
            m_second.setX(p.x());
        if (m_edges & Top)
            m_first.setY(p.y());
        if (m_edges & Bottom)
            m_second.setY(p.y());
        break;
    case Moving: {
        // The shift is clamped so that the moved rectangle stays inside the picture. For a
        // rectangle at x 10, 50 wide, in a 100-wide picture, dx ranges from -10 to 40.
        const int dx = std::clamp(p.x() - m_grab.x(), -m_grabRect.x(),
                                  m_picture.width() - m_grabRect.x() - m_grabRect.width());
        const int dy = std::clamp(p.y() - m_grab.y(), -m_grabRect.y(),
                                  m_picture.height() - m_grabRect.y() - m_grabRect.height());
        m_first = m_grabRect.topLeft() + QPoint(dx, dy);
        m_second = m_first + QPoint(m_grabRect.width(), m_grabRect.height());
        break;
    }
    case None:
        break;
    }
}

void CCropSelection::release()
{
    // The corners stay as they are; only the drag ends.
    m_drag = None;
    m_edges = 0;
}
