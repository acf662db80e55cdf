#include "app/dialogframe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGraphicsDropShadowEffect>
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
    if (m_shadow) {
        auto *effect = new QGraphicsDropShadowEffect(content);
        effect->setBlurRadius(7);
        effect->setOffset(2, 2);
        effect->setColor(QColor(63, 63, 63, 128));
        content->setGraphicsEffect(effect);
    }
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
