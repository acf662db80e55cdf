#include "app/dialogframe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QScreen>

CDialogFrame::CDialogFrame(QWidget *parent, int margin, bool shadow)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_margin(margin), m_shadow(shadow)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void CDialogFrame::setContent(QWidget *content)
{
    m_content = content;
    content->setParent(this);
    content->move(0, 0);
    content->installEventFilter(this);
    fitToContent();
}

void CDialogFrame::fitToContent()
{
    if (m_content)
        resize(m_content->size() + QSize(m_margin, m_margin));
}

void CDialogFrame::exec()
{
    fitToContent();
    if (m_centred) {
        QRect area;
        if (parentWidget())
            area = parentWidget()->window()->frameGeometry();
        else if (QScreen *s = screen())
            area = s->availableGeometry();
        if (area.isValid())
            move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // The window that had the keyboard gets it back when the frame closes,
    // with the focus where it was (the next key goes where the user left it).
    const QPointer<QWidget> before = QApplication::activeWindow();
    setWindowModality(Qt::ApplicationModal);
    raise();
    activateWindow();
    show();
    if (isVisible())
        m_loop.exec();
    if (before && before != this && before->isVisible())
        before->activateWindow();
}

void CDialogFrame::paintEvent(QPaintEvent *event)
{
    // A soft shadow around the content, drawn in the margin only: a graphics
    // effect on the content would also route every web view inside through
    // an off-screen copy, where it shows blank.
    if (!m_shadow || !m_content)
        return;
    QPainter p(this);
    p.setClipRegion(event->region().subtracted(QRegion(m_content->geometry())));
    p.setPen(Qt::NoPen);
    const QRect body = m_content->geometry().translated(2, 2);
    constexpr int kBlur = 6;
    for (int i = kBlur; i >= 1; --i) {
        const int alpha = 110 * (kBlur + 1 - i) * (kBlur + 1 - i) / ((kBlur + 1) * (kBlur + 1)) / 3;
        p.setBrush(QColor(63, 63, 63, alpha));
        p.drawRoundedRect(QRectF(body).adjusted(-i + 0.5, -i + 0.5, i - 0.5, i - 0.5), i, i);
    }
}

void CDialogFrame::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        m_loop.quit();
}

bool CDialogFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_content)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        fitToContent();
        break;
    case QEvent::MouseButtonPress:
        m_drag.press(m_content, static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseMove:
        m_drag.follow(this, static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        break;
    case QEvent::MouseButtonRelease:
        m_drag.release();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
