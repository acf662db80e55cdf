/*
 * Builds the small dialog body that shows a message, an optional image, a form of fields and a row
 * of buttons, plus the InfoPages functions that each set up one page, run it modally and read back
 * what the user entered. Each function makes a Page, which owns a CInfoDlgWin frame wrapping one
 * CInfoDlg. It sets the title, message, fields and button captions, runs the frame's exec, and
 * then reads result and the field texts. The Page destructor deletes the frame only after that.
 * result starts at -1, OnOk sets it to 0 and OnNo sets it to kNo.
 */
#include "ui/infodlg.h"

#include "app/appsettings.h"
#include "ui/dialogparts.h"
#include "app/hosts.h"
#include "app/translator.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

CInfoDlg::CInfoDlg(CAppSettings *settings, QWidget *parent) : CDialogBody(settings, parent), m_settings(settings)
{
    // Without settings the body keeps the default look, because both sheets are built from the
    // settings.
    if (settings)
        setStyleSheet(DialogParts::panelSheet(settings) + DialogParts::filledSheet(settings));
    QVBoxLayout *outer = makeFrame(tr(QStringLiteral("Information")), QMargins(14, 10, 10, 14), 8);
    // The fixed width fixes the width the message wraps at, which fitMessage then measures
    // against.
    setFixedWidth(400);

    auto *body = new QHBoxLayout;
    imageLabel = new QLabel(this);
    // Stays hidden until setImage loads a pixmap that is not null.
    imageLabel->hide();
    messageLabel = new QLabel(this);
    messageLabel->setWordWrap(true);
    messageLabel->setStyleSheet(QStringLiteral("font-size: 12px;"));
    // Same floor of 32 that fitMessage keeps.
    messageLabel->setMinimumHeight(32);
    body->addWidget(imageLabel, 0, Qt::AlignTop);
    // Stretch 1 gives the message all the width the image leaves.
    body->addWidget(messageLabel, 1);
    outer->addLayout(body);

    m_form = new QFormLayout;
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    outer->addLayout(m_form);

    auto *buttons = new QHBoxLayout;
    okButton = new QPushButton(tr(QStringLiteral("Ok")), this);
    okButton->setDefault(true);
    noButton = new QPushButton(tr(QStringLiteral("No")), this);
    // Only questionWithCancel shows it.
    noButton->hide();
    cancelButton = new QPushButton(tr(QStringLiteral("Cancel")), this);
    for (QPushButton *b : {okButton, noButton, cancelButton})
        b->setMinimumWidth(90);
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(noButton);
    buttons->addWidget(cancelButton);
    outer->addLayout(buttons);

    // The default button has the focus, unless a page gives it to a field.
    okButton->setFocus();

    connect(okButton, &QPushButton::clicked, this, &CInfoDlg::OnOk);
    connect(noButton, &QPushButton::clicked, this, &CInfoDlg::OnNo);
    connect(cancelButton, &QPushButton::clicked, this, &CInfoDlg::OnCancel);
    // The dialog takes the size of the layout as built so far; later additions size it again.
    adjustSize();
}

void CInfoDlg::setTitle(const QString &title)
{
    // The title is translated here, so pages pass the untranslated text (about passes "About").
    titleLabel->setText(tr(title));
}

void CInfoDlg::setMessage(const QString &message)
{
    QString shown = message;
    // Pages join their lines with "\r\n"; only "\n" reaches the label.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    messageLabel->setText(shown);
    fitMessage();
}

void CInfoDlg::fitMessage()
{
    // A wrapped label asks for the height of its text at some width of its
    // own choosing: it gets the height the text needs at the width it has.
    layout()->activate();
    // Activating the layout first gives the label its current width, for example a narrower one
    // once the image is shown. If the text needs 48 pixels at that width, the minimum becomes 48;
    // a single short line needing 16 keeps the floor of 32.
    messageLabel->setMinimumHeight(qMax(32, messageLabel->heightForWidth(messageLabel->width())));
    adjustSize();
}

void CInfoDlg::setImage(const QString &path)
{
    QPixmap pm(path);
    // A missing or unreadable file leaves the page as it was, with no image and no refit.
    if (pm.isNull())
        return;
    // Fits within 96 by 96 and keeps the proportions: a 200 by 100 logo becomes 96 by 48.
    imageLabel->setPixmap(pm.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    imageLabel->show();
    // The image takes width from the message, so the message needs more height.
    fitMessage();
}

void CInfoDlg::addRow(const QString &label, QWidget *field)
{
    // A label is made even for an empty caption, so single-field pages have a blank label column.
    auto *l = new QLabel(label, this);
    l->setStyleSheet(QStringLiteral("font-size: 12px;"));
    m_form->addRow(l, field);
    adjustSize();
}

QLineEdit *CInfoDlg::addLineEdit(const QString &label, const QString &text, bool password)
{
    auto *e = new QLineEdit(text, this);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    // Enter in a field confirms the page.
    connect(e, &QLineEdit::returnPressed, this, &CInfoDlg::OnOk);
    addRow(label, e);
    return e;
}

void CInfoDlg::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape is Cancel; on a page without one (a message) it closes it.
        OnCancel();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter presses the button that has the focus ("No" answers no);
        // elsewhere it presses the default button.
        auto *focused = qobject_cast<QPushButton *>(focusWidget());
        // Only a visible, enabled push button inside this dialog is clicked. Otherwise Enter falls
        // back to OnOk, and only while Ok is shown.
        if (focused && focused->isVisible() && focused->isEnabled() && isAncestorOf(focused))
            focused->click();
        else if (okButton->isVisible())
            OnOk();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void CInfoDlg::OnOk()
{
    // 0 is both kYes and the "confirmed" value of the answer structs.
    result = 0;
    finish(QDialog::Accepted);
}

void CInfoDlg::OnNo()
{
    result = InfoPages::kNo;
    // The frame's code is Rejected even though the answer is kNo, so callers must read result, not
    // the return value of exec.
    finish(QDialog::Rejected);
}

CInfoDlgWin::CInfoDlgWin(CAppSettings *settings, QWidget *parent) : CDialogFrame(parent)
{
    dlg = new CInfoDlg(settings, this);
    setContent(dlg);
}

namespace {

// Runs a prepared page and hands back the content for reading.
struct Page {
    // win is declared before dlg, so it is built first and win->dlg already exists when dlg is
    // initialised.
    explicit Page(CAppSettings *settings, QWidget *parent) : win(new CInfoDlgWin(settings, parent)), dlg(win->dlg)
    {
        // Keeps the frame alive after exec closes it, so the fields can still be read; the
        // destructor deletes it exactly once.
        win->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    // The frame's deletion takes dlg and every field with it, so pages read them in their return
    // statements, before page goes out of scope.
    ~Page() { delete win; }
    void run()
    {
        // Sizes the body again after the page has added its text and rows.
        dlg->adjustSize();
        win->exec();
    }
    CInfoDlgWin *win;
    CInfoDlg *dlg;
};

} // namespace

qint32 InfoPages::question(CAppSettings *settings, QWidget *parent, const QString &title, const QString &message)
{
    Page page(settings, parent);
    page.dlg->setTitle(title);
    page.dlg->setMessage(message);
    page.dlg->okButton->setText(page.dlg->tr(QStringLiteral("Yes")));
    // The No here is the Cancel button, so a "no" answer is whatever cancelling leaves in result,
    // not kNo.
    page.dlg->cancelButton->setText(page.dlg->tr(QStringLiteral("No")));
    page.run();
    return page.dlg->result;
}

qint32 InfoPages::questionWithCancel(CAppSettings *settings, QWidget *parent, const QString &title,
                                     const QString &message)
{
    // The default captions go through thTr, the same translation the two-caption overload expects
    // its arguments to have.
    return questionWithCancel(settings, parent, title, message, thTr(QStringLiteral("Yes")),
                              thTr(QStringLiteral("No")));
}

qint32 InfoPages::questionWithCancel(CAppSettings *settings, QWidget *parent, const QString &title,
                                     const QString &message, const QString &yesText, const QString &noText)
{
    Page page(settings, parent);
    page.dlg->setTitle(title);
    page.dlg->setMessage(message);
    page.dlg->okButton->setText(yesText);
    page.dlg->noButton->setText(noText);
    page.dlg->noButton->show();
    page.run();
    return page.dlg->result;
}

void InfoPages::message(CAppSettings *settings, QWidget *parent, const QString &title, const QString &message)
{
    Page page(settings, parent);
    page.dlg->setTitle(title);
    page.dlg->setMessage(message);
    // Only Ok remains; Escape still reaches OnCancel through keyPressEvent.
    page.dlg->cancelButton->hide();
    page.run();
}

qint32 InfoPages::about(CAppSettings *settings, QWidget *parent)
{
    Page page(settings, parent);
    CInfoDlg *d = page.dlg;
    d->setTitle(QStringLiteral("About"));
    // The image folder comes from the settings, so there is no logo without them.
    if (settings)
        d->setImage(settings->imagesFolder + QStringLiteral("logo.png"));
    // Two lines, the name and then "Version" with the build's version number.
    d->setMessage(QStringLiteral("Vorlix Vider Tomeharbourage") + QStringLiteral("\r\n")
                  + d->tr(QStringLiteral("Version")) + QLatin1Char(' ') + QStringLiteral(TH_VERSION));
    // One text, so that each language can put the name where it belongs ("Vorlix besuchen").
    d->okButton->setText(d->tr(QStringLiteral("Visit Vorlix")));
    page.run();
    // result is 0 only after the first button, so the site opens only when it is pressed.
    if (d->result == 0)
        QDesktopServices::openUrl(QUrl(Hosts::address(settings, QStringLiteral("maker"))));
    return d->result;
}

InfoTextAnswer InfoPages::passwordRequest(CAppSettings *settings, QWidget *parent)
{
    Page page(settings, parent);
    CInfoDlg *d = page.dlg;
    d->setTitle(QStringLiteral("Password request"));
    d->setMessage(d->tr(QStringLiteral("File is password protected")) + QStringLiteral("\r\n")
                  + d->tr(QStringLiteral("Please enter your password:")));
    QLineEdit *e = d->addLineEdit(QString(), QString(), true);
    // Takes the focus from Ok, so typing goes straight into the field and Enter confirms through
    // returnPressed.
    e->setFocus();
    page.run();
    // The text is returned whatever the answer; callers must check result before using it.
    return {d->result, e->text()};
}

InfoTextsAnswer InfoPages::changePassword(CAppSettings *settings, QWidget *parent)
{
    Page page(settings, parent);
    CInfoDlg *d = page.dlg;
    d->setTitle(QStringLiteral("Change Password"));
    // The page is only the form, so the message takes no height.
    d->messageLabel->hide();
    QLineEdit *oldP = d->addLineEdit(d->tr(QStringLiteral("Your old password:")), QString(), true);
    QLineEdit *newP = d->addLineEdit(d->tr(QStringLiteral("New password:")), QString(), true);
    QLineEdit *rep = d->addLineEdit(d->tr(QStringLiteral("Repeat password:")), QString(), true);
    oldP->setFocus();
    page.run();
    return {d->result, {oldP->text(), newP->text(), rep->text()}};
}

InfoTextAnswer InfoPages::newFilterName(CAppSettings *settings, QWidget *parent, const QString &name)
{
    Page page(settings, parent);
    CInfoDlg *d = page.dlg;
    d->setTitle(QStringLiteral("New Filter"));
    d->setMessage(d->tr(QStringLiteral("Enter new filter name")));
    QLineEdit *e = d->addLineEdit(QString(), name);
    e->setFocus();
    // Selecting all means that typing replaces the proposed name.
    e->selectAll();
    page.run();
    return {d->result, e->text()};
}

InfoSearchAnswer InfoPages::search(CAppSettings *settings, QWidget *parent, const QStringList &captions, int index)
{
    Page page(settings, parent);
    CInfoDlg *d = page.dlg;
    d->setTitle(QStringLiteral("Search"));
    d->setMessage(d->tr(QStringLiteral("Enter search text and category")));
    QLineEdit *e = d->addLineEdit(QString());
    auto *combo = new QComboBox(d);
    combo->addItems(captions);
    // Out of range, the combo box keeps its own default: the first caption, or none when the list
    // is empty.
    if (index >= 0 && index < captions.size())
        combo->setCurrentIndex(index);
    d->addRow(QString(), combo);
    e->setFocus();
    page.run();
    return {d->result, e->text(), combo->currentIndex()};
}

InfoTextsAnswer InfoPages::generateSeries(CAppSettings *settings, QWidget *parent)
{
    Page page(settings, parent);
    CInfoDlg *d = page.dlg;
    d->setTitle(QStringLiteral("Generate Series"));
    d->messageLabel->hide();
    QLineEdit *title = d->addLineEdit(d->tr(QStringLiteral("Title")));
    QLineEdit *prefix = d->addLineEdit(d->tr(QStringLiteral("Prefix")));
    QLineEdit *suffix = d->addLineEdit(d->tr(QStringLiteral("Suffix")));
    QLineEdit *start = d->addLineEdit(d->tr(QStringLiteral("Start Number")));
    QLineEdit *end = d->addLineEdit(d->tr(QStringLiteral("End Number")));
    title->setFocus();
    page.run();
    // The order differs from the order of the fields: start and end come before suffix, so the
    // suffix is texts[4].
    return {d->result, {title->text(), prefix->text(), start->text(), end->text(), suffix->text()}};
}
