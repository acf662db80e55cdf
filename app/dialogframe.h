#pragma once

#include "app/framelesswindow.h"

#include <QEventLoop>
#include <QPoint>
#include <QPointer>
#include <QWidget>

// The frame every dialog of the program runs in: a top-level window without
// decoration, with a translucent background and a drop shadow under its
// content, its own event loop, and content that drags the frame around.
class CDialogFrame : public QWidget
{
    Q_OBJECT
public:
    // margin: how much larger than the content the frame is kept, in each direction.
    explicit CDialogFrame(QWidget *parent = nullptr, int margin = 8, bool shadow = true);

    // Makes the widget the frame's content (the frame takes ownership).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }

    // Sizes the frame to the content plus the margin.
    void fitToContent();

    // Shows the frame application-modal, raised and active, and returns when it
    // closes. The frame opens centred on its parent's window (or the screen)
    // unless centring was switched off.
    void exec();
    void setCentred(bool centred) { m_centred = centred; }
    bool isRunning() const { return m_loop.isRunning(); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_content;
    QEventLoop m_loop;
    int m_margin;
    bool m_shadow;
    CFrameDrag m_drag;
    bool m_centred = true;
};
