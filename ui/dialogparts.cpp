/*
 * Builds the shared pieces of the program's dialogs and links their labels to their fields for
 * screen readers. The sheet functions build style-sheet strings from the settings' colour schemes,
 * and the styling helpers apply them to panels and buttons; with null settings each sheet is empty
 * and no sheet is applied. nameFieldsByLabels walks a finished widget tree in three steps. It
 * records the fields that already have a buddy, then pairs labels with fields by layout kind
 * through fieldOf and labelOf, then names the remaining keyboard-reachable widgets from their tips
 * or placeholders. It reads layouts as they stand, so widgets added after it runs stay unpaired.
 */
#include "ui/dialogparts.h"

#include "app/appsettings.h"
#include "app/translator.h"

#include <QAbstractButton>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTextDocument>
#include <QPushButton>
#include <QToolButton>

namespace DialogParts {

// The settings pointer is unnamed and ignored; every text goes through thTr alone.
QString tr(CAppSettings *, const QString &text)
{
    return thTr(text);
}

QString panelSheet(CAppSettings *settings)
{
    // Null settings give an empty sheet.
    if (!settings)
        return QString();
    const CColourSchemes &s = settings->schemes;
    // The scheme's two base sheets come first, and the text-colour rules follow them, so those
    // rules win wherever both set the same property. Label-like widgets take the panel text
    // colour, and input widgets take the field text colour.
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
    // The disabled label colour is a fixed grey passed through the scheme's tone and then mutedOn,
    // so it changes with the scheme.
    return s.sheet(6)
           + QStringLiteral("QPushButton:disabled { color: %1; }")
                 .arg(CColourSchemes::mutedOn(s.tone(QColor(0xc8, 0xc8, 0xc8))).name());
}

QString outlinedSheet(CAppSettings *settings)
{
    if (!settings)
        return QString();
    const CColourSchemes &s = settings->schemes;
    // As filledSheet, but the enabled label also takes the panel text colour.
    return s.sheet(4)
           + QStringLiteral("QPushButton { color: %1; } QPushButton:disabled { color: %2; }")
                 .arg(s.panelTextColour().name(), CColourSchemes::mutedOn(s.tone(QColor(0xcc, 0xcc, 0xcc))).name());
}

void stylePanel(QWidget *panel, CAppSettings *settings)
{
    panel->setObjectName(QStringLiteral("panel"));
    // A plain QWidget paints a style-sheet background only with this attribute; the name and the
    // attribute are set even without settings.
    panel->setAttribute(Qt::WA_StyledBackground);
    if (settings)
        panel->setStyleSheet(panelSheet(settings));
}

QPushButton *filledButton(const QString &text, QWidget *parent, CAppSettings *settings)
{
    auto *b = new QPushButton(text, parent);
    if (settings)
        b->setStyleSheet(filledSheet(settings));
    // Both button kinds share this minimum width, so buttons with short labels come out the same
    // width.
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
    // The layout has no parent, so the caller must put it into a layout or widget, which then owns
    // it; the label and buttons belong to parent.
    bar.layout = new QHBoxLayout;
    bar.title = new QLabel(title, parent);
    bar.title->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold;"));
    bar.hideButton = new QToolButton(parent);
    bar.hideButton->setText(QStringLiteral("_"));
    bar.hideButton->setToolTip(tr(settings, QStringLiteral("Minimize")));
    bar.hideButton->setAccessibleName(tr(settings, QStringLiteral("Minimize")));
    bar.exitButton = new QToolButton(parent);
    bar.exitButton->setText(QStringLiteral("\u2715"));
    bar.exitButton->setToolTip(tr(settings, QStringLiteral("Close")));
    bar.exitButton->setAccessibleName(tr(settings, QStringLiteral("Close")));
    // Neither button takes focus, so Tab skips the title row and Enter never presses them.
    for (QToolButton *b : {bar.hideButton, bar.exitButton}) {
        b->setAutoRaise(true);
        b->setFixedSize(20, 20);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // Stretch factor 1 lets the title take the spare width, which keeps both buttons at the right
    // end.
    bar.layout->addWidget(bar.title, 1);
    bar.layout->addWidget(bar.hideButton);
    bar.layout->addWidget(bar.exitButton);
    return bar;
}

namespace {

// The field a layout item holds: a widget the keyboard reaches that is no
// button or label (those have texts of their own), or the first such in a
// nested layout or a holder widget.
QWidget *fieldOf(QLayoutItem *item)
{
    if (!item)
        return nullptr;
    auto isField = [](QWidget *w) {
        return w->focusPolicy() != Qt::NoFocus && !qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLabel *>(w);
    };
    if (QWidget *w = item->widget()) {
        // A bare label or button is never a field, even one that takes focus.
        if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w))
            return nullptr;
        if (isField(w))
            return w;
        // A holder widget that takes no focus yields its first focusable descendant that is
        // neither a button nor a label, in findChildren order.
        for (QWidget *child : w->findChildren<QWidget *>())
            if (isField(child))
                return child;
        return nullptr;
    }
    // Nested layouts are searched depth-first, item by item.
    if (QLayout *l = item->layout()) {
        for (int i = 0; i < l->count(); ++i)
            if (QWidget *w = fieldOf(l->itemAt(i)))
                return w;
    }
    return nullptr;
}

QLabel *labelOf(QLayoutItem *item)
{
    auto *label = item ? qobject_cast<QLabel *>(item->widget()) : nullptr;
    // Rejected are labels that already have a buddy, blank ones, ones holding '&' (which QLabel
    // treats as a mnemonic marker once it has a buddy), and text that Qt::mightBeRichText takes
    // for markup.
    if (!label || label->buddy() || label->text().trimmed().isEmpty() || label->text().contains(QLatin1Char('&'))
        || Qt::mightBeRichText(label->text()))
        return nullptr;
    return label;
}

} // namespace

void nameFieldsByLabels(QWidget *root)
{
    if (!root)
        return;
    // Fields some label already points at are recorded first, so no second label claims them.
    QSet<QWidget *> named;
    for (QLabel *label : root->findChildren<QLabel *>())
        if (label->buddy())
            named.insert(label->buddy());
    // Each field gets at most one label, the first one reached; a field already named by a buddy
    // or an accessible name is skipped.
    auto pair = [&named](QLabel *label, QWidget *field) {
        if (!label || !field || named.contains(field) || !field->accessibleName().isEmpty())
            return;
        label->setBuddy(field);
        named.insert(field);
    };
    QList<QLayout *> layouts = root->findChildren<QLayout *>();
    // Makes sure root's own layout is scanned; it is prepended only when the search did not return
    // it.
    if (root->layout() && !layouts.contains(root->layout()))
        layouts.prepend(root->layout());
    for (QLayout *layout : std::as_const(layouts)) {
        if (auto *form = qobject_cast<QFormLayout *>(layout)) {
            // Each form row pairs its label cell with the first field in its field cell.
            for (int r = 0; r < form->rowCount(); ++r)
                pair(labelOf(form->itemAt(r, QFormLayout::LabelRole)),
                     fieldOf(form->itemAt(r, QFormLayout::FieldRole)));
        } else if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            for (int r = 0; r < grid->rowCount(); ++r)
                for (int c = 0; c < grid->columnCount(); ++c) {
                    QLabel *label = labelOf(grid->itemAtPosition(r, c));
                    if (!label)
                        continue;
                    // A grid label pairs with the cell to its right, and falls back to the cell
                    // below only when that cell is empty. For example, a label at (2,0) with
                    // nothing at (2,1) names the field at (3,0). With a button at (2,1) it names
                    // nothing, because the occupied cell holds no field.
                    QWidget *field = fieldOf(grid->itemAtPosition(r, c + 1));
                    if (!field && !grid->itemAtPosition(r, c + 1))
                        field = fieldOf(grid->itemAtPosition(r + 1, c));
                    pair(label, field);
                }
        } else {
            // Box and other layouts pair a label with the item right after it; i + 1 < count stops
            // before the last item, which has no successor.
            for (int i = 0; i + 1 < layout->count(); ++i)
                if (QLabel *label = labelOf(layout->itemAt(i)))
                    pair(label, fieldOf(layout->itemAt(i + 1)));
        }
    }
    // What is left says what it is through its tip or its placeholder.
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->focusPolicy() == Qt::NoFocus || named.contains(w) || !w->accessibleName().isEmpty())
            continue;
        // A button with text is read by its text; only buttons without text go on to be named.
        if (auto *b = qobject_cast<QAbstractButton *>(w); b && !b->text().isEmpty())
            continue;
        // The tooltip comes first, and a line edit falls back to its placeholder; a rich-text name
        // is not used.
        QString name = w->toolTip();
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && name.isEmpty())
            name = edit->placeholderText();
        if (!name.isEmpty() && !Qt::mightBeRichText(name))
            w->setAccessibleName(name);
    }
}

void nameAfterLabel(QLabel *label, QWidget *field)
{
    if (!label || !field)
        return;
    QString text = label->text();
    // '&' is stripped so a mnemonic marker never shows up in the accessible name.
    text.remove(QLatin1Char('&'));
    // A focusable field whose label holds no '&' simply becomes the label's buddy. Otherwise the
    // stripped text is written as the accessible name of the field and its parts.
    if (field->focusPolicy() != Qt::NoFocus && !label->text().contains(QLatin1Char('&'))) {
        label->setBuddy(field);
        return;
    }
    field->setAccessibleName(text);
    // Each focusable, unnamed part that is not a button gets the same name; parts that already
    // have a name keep it.
    for (QWidget *part : field->findChildren<QWidget *>()) {
        // Buttons have their texts or tips.
        if (part->focusPolicy() == Qt::NoFocus || !part->accessibleName().isEmpty()
            || qobject_cast<QAbstractButton *>(part))
            continue;
        part->setAccessibleName(text);
    }
}

} // namespace DialogParts
