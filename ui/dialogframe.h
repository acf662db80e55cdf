#pragma once

#include "ui/framelesswindow.h"

#include <QDialog>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class CAppSettings;
class CDialogBody;
class QPainter;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// True when the desktop draws translucent windows: on Wayland always, on X11
// when a compositing manager owns the _NET_WM_CM_S0 selection, elsewhere
// (offscreen, minimal) never. Without it a drop shadow would be a black frame.
bool desktopComposites();

// A soft shadow around content (beside and below it, never over it), drawn by
// the frame in its margin. Not a graphics effect on the content: that would
// draw the content, web views too, through an off-screen copy, where a web
// view shows blank.
void paintFrameShadow(QPainter &painter, const QRect &content);

// The frame every dialog of the program runs in: a dialog window without
// decoration, transient for the window it belongs to (its parent), with a
// drop shadow under its content where the desktop composites, its own event
// loop, and content that moves the frame when dragged.
//
// Escape cancels (the content's OnCancel), the window system's close is the
// content's OnExit, Enter presses the focused button or else the default
// button the dialog named, Ctrl+Enter the default button (or "Ok") from
// anywhere, also from a multi-line field where Enter makes a new line.
class CDialogFrame : public QDialog
{
    Q_OBJECT
public:
    // margin: how much larger than the content the frame is kept, in each
    // direction, where the desktop composites (else the frame fits the content).
    explicit CDialogFrame(QWidget *parent = nullptr, int margin = 8, bool shadow = true);

    // Makes the widget the frame's content (the frame takes ownership).
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // The space kept around the content for the shadow (0 without one).
    int shadowMargin() const { return m_margin; }

    // Sizes the frame to the content plus the margin.
    void fitToContent();

    // Shows the frame application-modal, raised and active, and returns when it
    // closes, with the result it was finished with. The frame opens centred on
    // its parent's window (or the screen) unless centring was switched off.
    // The window that was active before gets the keyboard back.
    int exec() override;
    void setCentred(bool centred) { m_centred = centred; }
    bool isRunning() const { return m_running; }

    // Whether Enter alone presses the default button (forms with multi-line
    // fields switch it off and keep Ctrl+Enter).
    void setEnterPressesDefault(bool on) { m_enterPressesDefault = on; }
    // Presses the default button (or the content's "Ok"); false when there is none to press.
    bool pressDefault();

    // Closes the frame with the result, without asking the content.
    void finish(int result);

public slots:
    // Escape and QDialog's own rejection: the content decides through its OnCancel.
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CDialogBody *body() const;

    QPointer<QWidget> m_content;
    int m_margin;
    bool m_shadow;
    CFrameDrag m_drag;
    bool m_centred = true;
    bool m_running = false;
    bool m_finishing = false;
    bool m_enterPressesDefault = true;
};

// The content of a dialog frame: the panel in the colour scheme, the title row
// with the minimise and close buttons, the body each dialog builds, and the
// row of "Ok" and "Cancel" for dialogs that have one. The slots are what the
// buttons, Escape and the window system's close do; a dialog overrides those
// that do more than close.
class CDialogBody : public QWidget
{
    Q_OBJECT
public:
    explicit CDialogBody(CAppSettings *settings, QWidget *parent = nullptr);

    QString tr(const QString &text) const;

    QLabel *titleLabel = nullptr;
    QToolButton *hideButton = nullptr;
    QToolButton *exitButton = nullptr;
    // Made by addOkCancel (a dialog without them leaves them null or sets its own).
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

public slots:
    // Closes with QDialog::Accepted.
    virtual void OnOk();
    // Closes with QDialog::Rejected: nothing is changed.
    virtual void OnCancel();
    // The title row's close button and the window system's close: as Cancel.
    virtual void OnExit();
    // Minimises the dialog's window.
    virtual void OnHide();

protected:
    // Styles the panel, lays out the title row with the title and returns
    // the layout the dialog's body goes into.
    QVBoxLayout *makeFrame(const QString &title, const QMargins &margins = QMargins(16, 10, 10, 16), int spacing = 12);
    // The title row alone, laid out in holder, for a dialog that places its
    // parts itself; styles the panel as makeFrame does.
    void makeTitleRow(const QString &title, QWidget *holder);
    // Adds the right-aligned "Ok" (the default button) and "Cancel" under
    // the body, connected to OnOk and OnCancel; returns their row.
    QHBoxLayout *addOkCancel(const QString &okText = QStringLiteral("Ok"),
                             const QString &cancelText = QStringLiteral("Cancel"));
    // Closes the frame with the result (hides the body when it has no frame).
    void finish(int result);

    CAppSettings *frameSettings() const { return m_frameSettings; }

private:
    CAppSettings *m_frameSettings;
    QHBoxLayout *makeTitle(const QString &title, QWidget *owner);

    QVBoxLayout *m_outer = nullptr;
};
