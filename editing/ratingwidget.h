#pragma once

#include <QWidget>

// Shows a star rating and, when editable, sets it with the mouse: moving over
// the stars marks how many a click would give, a click gives them.
class CRatingWidget : public QWidget
{
    Q_OBJECT
public:
    explicit CRatingWidget(QWidget *parent = nullptr);

    int stars() const { return m_stars; }
    // Sets the rating and repaints.
    void setStars(int stars);
    int maxStars() const { return m_maxStars; }
    int hoverStars() const { return m_hoverStars; }
    bool isEditable() const { return m_editable; }
    // A widget that is not editable ignores the mouse.
    void setEditable(bool editable);

    QSize sizeHint() const override;

signals:
    // The user set the rating with a click.
    void starsChanged(int stars);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    // Follows the mouse at position: the stars it points at, or none and the
    // mouse released when it left the widget.
    void follow(QPoint position);

    bool m_editable = false;
    int m_stars = 3;
    int m_maxStars = 5;
    int m_hoverStars = 0;
};
