/*
 * Gives the star rating's shapes in a unit cell, its colours, and the arithmetic from widget
 * height and mouse position to cell size and star count; the painter scales by cellSize and steps
 * one unit per star.
 */
#include "editing/ratingstars.h"

#include <QPainterPath>
#include <QtMath>

namespace RatingStars {

QPolygonF star()
{
    QPolygonF p;
    p << QPointF(1.0, 0.5);
    for (int i = 1; i < 5; ++i)
        p << QPointF(0.5 + 0.5 * std::cos(i * 0.8 * 3.14), 0.5 + 0.5 * std::sin(i * 0.8 * 3.14));
    return p;
}

QPolygonF hoverMark()
{
    return QPolygonF({QPointF(0.4, 0.5), QPointF(0.5, 0.4), QPointF(0.6, 0.5), QPointF(0.5, 0.6), QPointF(0.4, 0.5)});
}

QColor starColour()
{
    return QColor(42, 163, 96);
}

QColor hoverColour()
{
    return QColor(150, 50, 50);
}

QColor emptyStarColour()
{
    return QColor(216, 216, 216);
}

QColor emptyOutlineColour()
{
    return QColor(140, 140, 140);
}

QPolygonF starOutline()
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addPolygon(star());
    // simplified() merges the crossing edges into one outer path, so a pen drawing it shows no
    // lines inside the star.
    return path.simplified().toFillPolygon();
}

int cellSize(int height)
{
    // A height of 28 gives cells of 20; any height of 9 or less gives 1.
    return qMax(1, height - 8);
}

int starsAt(QPoint position, QSize widget, int maxStars)
{
    const int x = position.x();
    const int y = position.y();
    if (x < 0 || y < 0 || x > widget.width() || y > widget.height())
        return -1;
    const int s = cellSize(widget.height());
    // With s = 20, x from 15 to 34 gives 1 and x below 15 gives 0, so the count steps a quarter
    // cell before each multiple of s.
    return qMin((x + s / 4) / s, maxStars);
}

} // namespace RatingStars
