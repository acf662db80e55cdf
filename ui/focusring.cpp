#include "ui/focusring.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

CFocusRing *g_ring = nullptr;

constexpr int kWidth = 2;

// The ring itself: a child of the ringed control's parent, above its
// siblings, painting only its outline and letting the mouse through.
class RingWidget : public QWidget
{
public:
    explicit RingWidget(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight), kWidth);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0), 3, 3);
    }
};

// Whether the control shows the keyboard by itself (a text cursor).
bool showsItsOwnFocus(const QWidget *w)
{
    if (qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    if (const auto *text = qobject_cast<const QTextEdit *>(w))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
        return !plain->isReadOnly();
    if (const auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->isEditable();
    return false;
}

} // namespace

void CFocusRing::install()
{
    if (g_ring || !qApp)
        return;
    g_ring = new CFocusRing(qApp);
}

QWidget *CFocusRing::ringedWidget()
{
    return g_ring && g_ring->m_ring && g_ring->m_ring->isVisible() ? g_ring->m_target.data() : nullptr;
}

CFocusRing::CFocusRing(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
}

bool CFocusRing::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        if (!m_keyboard) {
            m_keyboard = true;
            follow(QApplication::focusWidget());
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_keyboard) {
            m_keyboard = false;
            follow(QApplication::focusWidget());
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == m_target)
            place();
        break;
    default:
        break;
    }
    return false;
}

void CFocusRing::follow(QWidget *focus)
{
    m_target = focus;
    place();
}

void CFocusRing::place()
{
    QWidget *target = m_target;
    QWidget *parent = target ? target->parentWidget() : nullptr;
    // A window of its own (a menu, a dialog) is not ringed: its place is on
    // the screen, not in its parent.
    if (!m_keyboard || !target || !parent || target->isWindow() || !target->isVisible() || showsItsOwnFocus(target)) {
        if (m_ring)
            m_ring->hide();
        return;
    }
    if (!m_ring || m_ring->parentWidget() != parent) {
        delete m_ring;
        m_ring = new RingWidget(parent);
    }
    // Around the control where its parent has room, else on its edge.
    const QRect around = target->geometry().adjusted(-kWidth, -kWidth, kWidth, kWidth) & parent->rect();
    m_ring->setGeometry(around);
    m_ring->raise();
    m_ring->show();
    m_ring->update();
}
