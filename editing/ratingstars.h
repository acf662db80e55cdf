#pragma once

#include <QColor>
#include <QPoint>
#include <QPolygonF>
#include <QSize>

// The geometry of the star rating: the shapes in a unit cell, the cell size
// of a widget's height, and the number of stars a mouse position points at.
namespace RatingStars {

// The star cells start this far from the widget's top-left corner.
constexpr int kLeft = 6;
constexpr int kTop = 4;

// Five points in the unit cell: (1.0, 0.5), then for i = 1..4
// (0.5 + 0.5 cos(i * 0.8 * 3.14), 0.5 + 0.5 sin(i * 0.8 * 3.14)); filled with
// the winding rule it is a five-pointed star.
QPolygonF star();
// The hover mark: a small diamond in the middle of the unit cell.
QPolygonF hoverMark();

QColor starColour();
QColor hoverColour();
// The stars of the scale that are not given: a light grey star with a
// darker grey outline, so that the whole scale shows where to click.
QColor emptyStarColour();
QColor emptyOutlineColour();
// The outline of star(): its ten outer corners, without the lines crossing
// inside.
QPolygonF starOutline();

// The side of a star cell in pixels: the height less 8 (at least 1).
int cellSize(int height);

// The stars a position in a widget of that size points at:
// (x + s / 4) / s in integer arithmetic with s the cell size, at most
// maxStars; -1 when the position lies outside the widget.
int starsAt(QPoint position, QSize widget, int maxStars);

} // namespace RatingStars
