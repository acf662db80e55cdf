#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>

class CColourSchemes;

// How every frame of the program follows the mouse (the main window and the
// dialog frames): a press that moves the frame hands the move to the window
// system where it can do it (QWindow::startSystemMove); otherwise the press
// records the global position and grabs the mouse for the pressed widget;
// each motion moves the frame, or sizes it, by the distance travelled since
// then; the release ends it and lets the mouse go.
class CFrameDrag
{
public:
    enum Mode { Move, Resize };

    void press(QWidget *grabber, const QPoint &globalPos, Mode mode = Move);
    // Moves or sizes the frame for the mouse at globalPos; false when no drag
    // is going on. Sizing stops at the larger of the frame's and the
    // grabbing widget's minimum sizes; on each axis whose size was accepted
    // the recorded position follows the mouse.
    bool follow(QWidget *frame, const QPoint &globalPos);
    // Ends the drag (if one is going on) and releases the mouse.
    void release();
    bool active() const { return m_active; }

private:
    QPointer<QWidget> m_grabber;
    Mode m_mode = Move;
    QPoint m_pressPos;
    bool m_active = false;
};

// The program's main window frame, drawn by the window itself inside its
// frameless top-level window: a rounded panel with the colour scheme's
// gradient and outline and the resize grip at the bottom-right corner. A
// press anywhere on the panel's own ground drags the top-level window; a
// press in the grip sizes it. It maximises and restores, minimises, and
// returns to normal state when the window system shows it again.
class CFramelessWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kGripSize = 15;
    // The size the window restores to from maximised (and its size on
    // desktops smaller than it).
    static constexpr int kNormalWidth = 1024;
    static constexpr int kNormalHeight = 700;

    explicit CFramelessWindow(QWidget *parent = nullptr);

    // The colour scheme the frame is drawn in (untoned greys without one).
    void setColourSchemes(const CColourSchemes *schemes) { m_schemes = schemes; }

public slots:
    // Against the desktop's available area: a frame covering it exactly goes
    // back to the normal size centred in it; otherwise the frame fills the
    // area, or takes the normal size at its origin when the area is smaller.
    void toggleMaximized();
    void minimize();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool inGrip(const QPoint &pos) const;

private:
    QColor tone(const QColor &grey) const;

    const CColourSchemes *m_schemes = nullptr;
    CFrameDrag m_drag;
};
