#pragma once

#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QSize>

// The crop selection of the image adjustment: the picture is shown fitted
// (aspect ratio kept, centred) into a view area of the dialog, and the user
// drags a rectangle on it. Mouse positions are given in the dialog's
// coordinates, clamped to the shown picture and turned into picture
// coordinates. A press within max(2, 5 / scale) picture pixels of an edge of
// the rectangle grabs that edge (or, near a corner, both edges) and resizes
// it; a press inside, away from the edges, moves it (kept inside the
// picture); any other press starts a new rectangle.
class CCropSelection
{
public:
    // Where the picture is shown: the picture's size and the view area.
    void setView(const QSize &picture, const QRect &area);
    QSize pictureSize() const { return m_picture; }

    // The picture's rectangle in the dialog, and the display scale
    // (dialog pixels per picture pixel); 0 without a picture.
    QRectF shownRect() const;
    double scale() const;
    // A dialog position as picture coordinates, clamped to the picture.
    QPoint toPicture(const QPointF &pos) const;
    // A picture rectangle in the dialog's coordinates.
    QRectF toView(const QRect &rect) const;

    void press(const QPointF &pos);
    void move(const QPointF &pos);
    void release();
    bool dragging() const { return m_drag != None; }

    // Both corners set.
    bool hasSelection() const { return m_first.x() >= 0 && m_second.x() >= 0; }
    void clear();
    // The corners in picture coordinates, (-1, -1) when not set.
    QPoint first() const { return m_first; }
    QPoint second() const { return m_second; }
    // The rectangle spanned by the corners (empty without a selection).
    QRect rect() const;
    // Edge tolerance in picture pixels.
    double tolerance() const;

private:
    enum Drag { None, NewRect, Edges, Moving };
    enum Edge { Left = 1, Right = 2, Top = 4, Bottom = 8 };

    QSize m_picture;
    QRect m_area;
    QPoint m_first{-1, -1};
    QPoint m_second{-1, -1};
    Drag m_drag = None;
    int m_edges = 0;
    QPoint m_grab; // picture position of the press (moving)
    QRect m_grabRect; // the rectangle at the press (moving)
};
