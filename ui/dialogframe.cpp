#include "ui/dialogframe.h"

#include "ui/dialogparts.h"
#include "app/translator.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#ifdef TH_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

#include <cstdlib>

bool desktopComposites()
{
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
#ifdef TH_HAVE_XCB
    if (platform == QLatin1String("xcb")) {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t *c = x11 ? x11->connection() : nullptr;
        if (!c)
            return false;
        static const char name[] = "_NET_WM_CM_S0";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr);
        if (!atom)
            return false;
        const xcb_atom_t selection = atom->atom;
        std::free(atom);
        if (selection == XCB_ATOM_NONE)
            return false;
        xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection),
                                                                               nullptr);
        const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
        std::free(owner);
        return owned;
    }
#endif
    return false;
}

void paintFrameShadow(QPainter &painter, const QRect &content)
{
    painter.save();
    const QRect all(0, 0, painter.device()->width(), painter.device()->height());
    painter.setClipRegion(QRegion(all).subtracted(QRegion(content)), Qt::IntersectClip);
    painter.setPen(Qt::NoPen);
    const QRectF body = QRectF(content.translated(2, 2));
    constexpr int kBlur = 6;
    for (int i = kBlur; i >= 1; --i) {
        const int alpha = 110 * (kBlur + 1 - i) * (kBlur + 1 - i) / ((kBlur + 1) * (kBlur + 1)) / 3;
        painter.setBrush(QColor(63, 63, 63, alpha));
        painter.drawRoundedRect(body.adjusted(-i + 0.5, -i + 0.5, i - 0.5, i - 0.5), i, i);
    }
    painter.restore();
}

// ---------------------------------------------------------------- the frame

CDialogFrame::CDialogFrame(QWidget *parent, int margin, bool shadow)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    const bool composites = desktopComposites();
    m_shadow = shadow && composites;
    m_margin = m_shadow ? margin : 0;
    if (composites)
        setAttribute(Qt::WA_TranslucentBackground);
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, [this]() { pressDefault(); });
    }
}

void CDialogFrame::setContent(QWidget *content)
{
    m_content = content;
    content->setParent(this);
    content->move(0, 0);
    content->installEventFilter(this);
    fitToContent();
}

CDialogBody *CDialogFrame::body() const
{
    return qobject_cast<CDialogBody *>(m_content.data());
}

void CDialogFrame::fitToContent()
{
    if (m_content)
        resize(m_content->size() + QSize(m_margin, m_margin));
}

int CDialogFrame::exec()
{
    // The content is at least as large as its texts need (translated texts
    // are longer): no label or button is cut.
    if (m_content)
        m_content->resize(m_content->size().expandedTo(m_content->minimumSizeHint()));
    fitToContent();
    // Screen readers name each field after its label.
    DialogParts::nameFieldsByLabels(this);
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
    // A dialog that closed just before this one opened is no such window:
    // then it is the window this dialog belongs to.
    QPointer<QWidget> before = QApplication::activeWindow();
    if ((!before || !before->isVisible() || before == this) && parentWidget())
        before = parentWidget()->window();
    // Only the button the dialog names is the default: QDialog would make
    // the first button of a dialog without one its default (drawn as such,
    // pressed by Enter), and a focused button the default while it has the
    // focus. Enter on a focused button presses that button (keyPressEvent).
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);
    setWindowModality(Qt::ApplicationModal);
    setResult(Rejected);
    m_running = true;
    raise();
    activateWindow();
    const int result = QDialog::exec();
    m_running = false;
    if (before && before != this && before->isVisible()) {
        before->raise();
        before->activateWindow();
    }
    return result;
}

void CDialogFrame::finish(int result)
{
    const bool was = m_finishing;
    m_finishing = true;
    QDialog::done(result);
    m_finishing = was;
}

void CDialogFrame::reject()
{
    CDialogBody *b = body();
    if (b && !m_finishing && isVisible())
        b->OnCancel();
    else
        finish(Rejected);
}

namespace {

// The button the dialog named its default, else (with ok) the content's "Ok".
QPushButton *defaultButton(const QDialog *frame, const CDialogBody *body, bool ok)
{
    for (QPushButton *b : frame->findChildren<QPushButton *>())
        if (b->isDefault() && b->isVisible())
            return b;
    if (ok && body && body->okButton && body->okButton->isVisible())
        return body->okButton;
    return nullptr;
}

// A cell editor of a list or table: the view keeps Enter (it ends the edit).
bool editsAnItem(const QWidget *focused)
{
    for (const QWidget *w = focused ? focused->parentWidget() : nullptr; w; w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(w))
            return true;
    return false;
}

} // namespace

bool CDialogFrame::pressDefault()
{
    QPushButton *target = defaultButton(this, body(), true);
    if (!target || !target->isEnabled())
        return false;
    target->click();
    return true;
}

void CDialogFrame::paintEvent(QPaintEvent *event)
{
    if (!m_shadow || !m_content)
        return;
    QPainter painter(this);
    painter.setClipRegion(event->region());
    paintFrameShadow(painter, m_content->geometry());
}

void CDialogFrame::closeEvent(QCloseEvent *event)
{
    CDialogBody *b = body();
    if (b && !m_finishing && isVisible()) {
        // The window system's close (or close()) is the content's own close button.
        b->OnExit();
        if (isVisible())
            event->ignore();
        else
            event->accept();
        return;
    }
    if (m_finishing || !isVisible()) {
        event->accept();
        return;
    }
    QDialog::closeEvent(event);
}

void CDialogFrame::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Enter a field passed on (the shortcut takes it first where it can).
        pressDefault();
        event->accept();
        return;
    }
    if (enter) {
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        if (focused && focused->isVisible() && focused->isEnabled())
            focused->click();
        else if (editsAnItem(focusWidget())) {
            // The edit ends; the dialog stays.
        } else if (QPushButton *target = m_enterPressesDefault ? defaultButton(this, body(), false) : nullptr;
                   target && target->isEnabled()) {
            target->click();
        }
        // Else Enter belongs to the fields.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CDialogFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_content)
        return QDialog::eventFilter(watched, event);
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
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the content

CDialogBody::CDialogBody(CAppSettings *settings, QWidget *parent) : QWidget(parent), m_frameSettings(settings)
{
}

QString CDialogBody::tr(const QString &text) const
{
    return thTr(text);
}

// The panel's sheet is set once, before the title row: a sheet set again
// after children took their rules would not reach the children made later
// (Qt keeps the rules it read until the panel is polished). A dialog that
// adds rules of its own sets the whole sheet before makeFrame.
static void stylePanelOnce(QWidget *panel, CAppSettings *settings)
{
    if (panel->styleSheet().isEmpty()) {
        DialogParts::stylePanel(panel, settings);
    } else {
        panel->setObjectName(QStringLiteral("panel"));
        panel->setAttribute(Qt::WA_StyledBackground);
    }
}

QHBoxLayout *CDialogBody::makeTitle(const QString &title, QWidget *owner)
{
    const DialogParts::TitleBar bar = DialogParts::makeTitleBar(title, owner, m_frameSettings);
    titleLabel = bar.title;
    hideButton = bar.hideButton;
    exitButton = bar.exitButton;
    connect(exitButton, &QToolButton::clicked, this, &CDialogBody::OnExit);
    connect(hideButton, &QToolButton::clicked, this, &CDialogBody::OnHide);
    return bar.layout;
}

QVBoxLayout *CDialogBody::makeFrame(const QString &title, const QMargins &margins, int spacing)
{
    stylePanelOnce(this, m_frameSettings);
    m_outer = new QVBoxLayout(this);
    m_outer->setContentsMargins(margins);
    m_outer->setSpacing(spacing);
    m_outer->addLayout(makeTitle(title, this));
    return m_outer;
}

void CDialogBody::makeTitleRow(const QString &title, QWidget *holder)
{
    stylePanelOnce(this, m_frameSettings);
    QHBoxLayout *row = makeTitle(title, holder);
    row->setContentsMargins(0, 0, 0, 0);
    holder->setLayout(row);
}

QHBoxLayout *CDialogBody::addOkCancel(const QString &okText, const QString &cancelText)
{
    auto *buttons = new QHBoxLayout;
    okButton = DialogParts::filledButton(tr(okText), this, m_frameSettings);
    okButton->setDefault(true);
    cancelButton = DialogParts::outlinedButton(tr(cancelText), this, m_frameSettings);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    if (m_outer)
        m_outer->addLayout(buttons);
    connect(okButton, &QPushButton::clicked, this, &CDialogBody::OnOk);
    connect(cancelButton, &QPushButton::clicked, this, &CDialogBody::OnCancel);
    return buttons;
}

void CDialogBody::finish(int result)
{
    if (auto *frame = qobject_cast<CDialogFrame *>(window()))
        frame->finish(result);
    else
        hide();
}

void CDialogBody::OnOk()
{
    finish(QDialog::Accepted);
}

void CDialogBody::OnCancel()
{
    finish(QDialog::Rejected);
}

void CDialogBody::OnExit()
{
    OnCancel();
}

void CDialogBody::OnHide()
{
    window()->showMinimized();
}
