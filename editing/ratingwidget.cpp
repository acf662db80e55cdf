/*
 * Paints the scale of stars and turns mouse moves and presses into a hover count and a rating,
 * with RatingStars giving the geometry. A move only changes m_hoverStars and the drawn marks. A
 * press sets m_stars and emits starsChanged. While the pointer is over the widget it grabs the
 * mouse, so it still sees the move that takes the pointer out; it releases the grab then, or when
 * it is made read-only.
 */
#include "editing/ratingwidget.h"

#include "editing/ratingstars.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QStyleOption>

CRatingWidget::CRatingWidget(QWidget *parent) : QWidget(parent)
{
    // Without tracking, moves arrive only while a button is held, and no hover marks would show
    // before a click.
    setMouseTracking(true);
}

void CRatingWidget::setStars(int stars)
{
    // No range check and no signal: starsChanged reports only ratings set by a click.
    m_stars = stars;
    update();
}

void CRatingWidget::setEditable(bool editable)
{
    m_editable = editable;
    if (!editable) {
        m_hoverStars = 0;
        // Releases only a grab this widget holds, leaving another widget's grab alone.
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
    }
    update();
}

QSize CRatingWidget::sizeHint() const
{
    // The fixed height 28 gives cells of 20, so five stars give 2 * 6 + 100 = 112 by 28.
    const int height = 28;
    return QSize(2 * RatingStars::kLeft + m_maxStars * RatingStars::cellSize(height), height);
}

void CRatingWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOption option;
    option.initFrom(this);
    // Draws the style sheet's background under the stars.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &p, this);

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(Qt::NoPen);
    const int s = RatingStars::cellSize(height());
    p.translate(RatingStars::kLeft, RatingStars::kTop);
    // From here one unit is one cell, so the unit-cell shapes draw at cell size and translate(1,
    // 0) moves to the next star.
    p.scale(s, s);
    const QPolygonF star = RatingStars::star();
    const QPolygonF outline = RatingStars::starOutline();
    const QPolygonF mark = RatingStars::hoverMark();
    // The scale's empty stars: grey, outlined one pixel wide, in the same cells.
    QPen emptyPen(RatingStars::emptyOutlineColour(), 1.0);
    // Cosmetic keeps the outline one device pixel wide despite the scale by s.
    emptyPen.setCosmetic(true);
    emptyPen.setJoinStyle(Qt::MiterJoin);
    for (int i = 0; i < m_maxStars; ++i) {
        if (i < m_stars) {
            p.setBrush(RatingStars::starColour());
            p.drawPolygon(star, Qt::WindingFill);
        } else {
            p.setPen(emptyPen);
            p.setBrush(RatingStars::emptyStarColour());
            p.drawPolygon(outline);
            // Back to no pen, so the given stars and the hover marks are drawn without an outline.
            p.setPen(Qt::NoPen);
        }
        // Marks lie over given and empty stars alike in the first m_hoverStars cells, and only
        // while editable.
        if (m_editable && i < m_hoverStars) {
            p.setBrush(RatingStars::hoverColour());
            p.drawPolygon(mark, Qt::WindingFill);
        }
        p.translate(1.0, 0.0);
    }
}

void CRatingWidget::follow(QPoint position)
{
    const int at = RatingStars::starsAt(position, size(), m_maxStars);
    if (at >= 0) {
        m_hoverStars = at;
        // The grab keeps moves coming after the pointer leaves, so the else branch can clear the
        // marks; a hidden widget does not grab.
        if (isVisible() && QWidget::mouseGrabber() != this)
            grabMouse();
    } else {
        if (QWidget::mouseGrabber() == this)
            releaseMouse();
        m_hoverStars = 0;
    }
    update();
}

void CRatingWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_editable) {
        // Ignored, so the event goes on to the parent.
        event->ignore();
        return;
    }
    follow(event->position().toPoint());
}

void CRatingWidget::mousePressEvent(QMouseEvent *event)
{
    if (!m_editable) {
        event->ignore();
        return;
    }
    // A press without a move before it (a touch, a first click) counts where it is.
    const int at = RatingStars::starsAt(event->position().toPoint(), size(), m_maxStars);
    // A press outside the widget, which can arrive while it holds the grab, changes nothing.
    if (at < 0)
        return;
    m_hoverStars = at;
    m_stars = at;
    update();
    // Emitted even when the count equals the old rating.
    emit starsChanged(m_stars);
}
