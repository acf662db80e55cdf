/*
 * Draws the StatusMessages list in a transparent widget that lets clicks through. A timer ticks
 * the list every kTick milliseconds and repaints. Each paint stacks the messages upward from the
 * bottom edge, newest lowest, each lifted by its rise and faded by its alpha. Showing or finishing
 * a message widens the widget to the left when a text no longer fits.
 */
#include "window/statuswidget.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTimer>

namespace {
constexpr int kNarrowest = 220;
}

CStatusWidget::CStatusWidget(QWidget *parent) : QWidget(parent)
{
    resize(kNarrowest, 44);
    setStyleSheet(QStringLiteral("QWidget { background: transparent; border: none; }"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CStatusWidget::OnPTmr);
    m_timer->start(StatusMessages::kTick);
}

QFont CStatusWidget::textFont()
{
    return QFont(QStringLiteral("Arial"), 11);
}

void CStatusWidget::setTextColour(const QColor &colour)
{
    m_text = colour;
    update();
}

int CStatusWidget::lineStep()
{
    return qMax(StatusMessages::kLineStep, QFontMetrics(textFont()).height());
}

void CStatusWidget::ShowMessage(const QString &text)
{
    m_messages.show(text);
    fitMessages();
    update();
}

void CStatusWidget::FinishMessage(const QString &text)
{
    m_messages.finish(text);
    fitMessages();
    update();
}

void CStatusWidget::fitMessages()
{
    const QFontMetrics metrics(textFont());
    int wanted = kNarrowest;
    for (const StatusMessages::Message &m : m_messages.messages())
        wanted = qMax(wanted, metrics.horizontalAdvance(m.text) + 8);
    if (wanted <= width())
        return;
    // The right edge is kept: at x 500 and width 220, a text needing 300 moves the widget to x
    // 420.
    const int right = x() + width();
    resize(wanted, height());
    move(right - wanted, y());
}

void CStatusWidget::OnPTmr()
{
    const bool had = !m_messages.messages().isEmpty();
    // had gives one more paint after the last message is dropped, which clears it away; with no
    // messages left, no further repaints follow.
    if (m_messages.tick() || had)
        update();
}

void CStatusWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(textFont());
    const QList<StatusMessages::Message> &list = m_messages.messages();
    const int step = lineStep();
    for (int i = 0; i < list.size(); ++i) {
        const StatusMessages::Message &m = list.at(i);
        // Message i sits i steps above the bottom margin of 4 pixels. At age 1200 it rises 20 more
        // pixels and its alpha is 135.
        const int bottom = height() - 4 - i * step - StatusMessages::rise(m);
        QColor ink = m_text;
        ink.setAlpha(StatusMessages::alpha(m));
        p.setPen(ink);
        p.drawText(QRect(0, bottom - 20, width(), 20), Qt::AlignLeft | Qt::AlignBottom, m.text);
    }
}
