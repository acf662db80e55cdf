/*
 * Small builders shared by the dialogs: caption translation that also works without settings,
 * panel styling, the two kinds of push button and a title bar. Each one takes the settings
 * pointer. When that pointer is null, text stays untranslated and widgets get none of the
 * program's style sheets.
 */
#include "app/dialogparts.h"

#include "app/appsettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace DialogParts {

QString tr(CAppSettings *settings, const QString &text)
{
    // With no settings the caption is shown as written, so "Close" stays "Close".
    return settings ? settings->tr(text) : text;
}

void stylePanel(QWidget *panel, CAppSettings *settings)
{
    panel->setObjectName(QStringLiteral("panel"));
    // A plain QWidget paints a style-sheet background only when this attribute is set.
    panel->setAttribute(Qt::WA_StyledBackground);
    if (settings)
        panel->setStyleSheet(settings->schemes.sheet(1) + settings->schemes.sheet(0));
}

QPushButton *filledButton(const QString &text, QWidget *parent, CAppSettings *settings)
{
    auto *b = new QPushButton(text, parent);
    if (settings)
        b->setStyleSheet(settings->schemes.sheet(6));
    b->setMinimumWidth(90);
    return b;
}

QPushButton *outlinedButton(const QString &text, QWidget *parent, CAppSettings *settings)
{
    auto *b = new QPushButton(text, parent);
    if (settings)
        b->setStyleSheet(settings->schemes.sheet(4));
    b->setMinimumWidth(90);
    return b;
}

TitleBar makeTitleBar(const QString &title, QWidget *parent, CAppSettings *settings)
{
    TitleBar bar;
    // The layout is created without a parent, so the caller must put it into a layout or onto a
    // widget. The three widgets already belong to parent.
    bar.layout = new QHBoxLayout;
    bar.title = new QLabel(title, parent);
    bar.title->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold;"));
    bar.hideButton = new QToolButton(parent);
    bar.hideButton->setText(QStringLiteral("_"));
    bar.hideButton->setToolTip(tr(settings, QStringLiteral("Minimize")));
    bar.exitButton = new QToolButton(parent);
    bar.exitButton->setText(QStringLiteral("\u2715"));
    bar.exitButton->setToolTip(tr(settings, QStringLiteral("Close")));
    for (QToolButton *b : {bar.hideButton, bar.exitButton}) {
        b->setAutoRaise(true);
        b->setFixedSize(20, 20);
        // Clicking these buttons leaves the keyboard focus in whatever field had it.
        b->setFocusPolicy(Qt::NoFocus);
    }
    // Stretch 1 lets the title take all spare width, which pushes both buttons to the right edge.
    bar.layout->addWidget(bar.title, 1);
    bar.layout->addWidget(bar.hideButton);
    bar.layout->addWidget(bar.exitButton);
    return bar;
}

} // namespace DialogParts
