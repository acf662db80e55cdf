#include "ui/dialogparts.h"

#include "app/appsettings.h"
#include "app/translator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace DialogParts {

QString tr(CAppSettings *, const QString &text)
{
    return thTr(text);
}

QString panelSheet(CAppSettings *settings)
{
    if (!settings)
        return QString();
    const CColourSchemes &s = settings->schemes;
    return s.sheet(1) + s.sheet(0)
           + QStringLiteral("QLabel, QCheckBox, QRadioButton, QToolButton { color: %1; }"
                            "QLineEdit, QComboBox, QListWidget, QTableView, QTreeWidget, QDateEdit { color: %2; }")
                 .arg(s.panelTextColour().name(), s.fieldTextColour().name())
           + s.popupSheet();
}

QString filledSheet(CAppSettings *settings)
{
    if (!settings)
        return QString();
    const CColourSchemes &s = settings->schemes;
    return s.sheet(6) + QStringLiteral("QPushButton:disabled { color: %1; }").arg(CColourSchemes::mutedOn(s.tone(QColor(0xc8, 0xc8, 0xc8))).name());
}

QString outlinedSheet(CAppSettings *settings)
{
    if (!settings)
        return QString();
    const CColourSchemes &s = settings->schemes;
    return s.sheet(4)
           + QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: %2; }")
                 .arg(s.panelTextColour().name(), CColourSchemes::mutedOn(s.tone(QColor(0xcc, 0xcc, 0xcc))).name());
}

void stylePanel(QWidget *panel, CAppSettings *settings)
{
    panel->setObjectName(QStringLiteral("panel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    if (settings)
        panel->setStyleSheet(panelSheet(settings));
}

QPushButton *filledButton(const QString &text, QWidget *parent, CAppSettings *settings)
{
    auto *b = new QPushButton(text, parent);
    if (settings)
        b->setStyleSheet(filledSheet(settings));
    b->setMinimumWidth(90);
    return b;
}

QPushButton *outlinedButton(const QString &text, QWidget *parent, CAppSettings *settings)
{
    auto *b = new QPushButton(text, parent);
    if (settings)
        b->setStyleSheet(outlinedSheet(settings));
    b->setMinimumWidth(90);
    return b;
}

TitleBar makeTitleBar(const QString &title, QWidget *parent, CAppSettings *settings)
{
    TitleBar bar;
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
        b->setFocusPolicy(Qt::NoFocus);
    }
    bar.layout->addWidget(bar.title, 1);
    bar.layout->addWidget(bar.hideButton);
    bar.layout->addWidget(bar.exitButton);
    return bar;
}

} // namespace DialogParts
