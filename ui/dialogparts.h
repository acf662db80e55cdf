#pragma once

#include <QString>

class CAppSettings;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;

// The parts every dialog of the program is made of: its panel, its title row
// with the minimise and close buttons, and its two kinds of buttons.
namespace DialogParts {

// Translates as thTr does (app/translator.h); the settings are not needed.
QString tr(CAppSettings *settings, const QString &text);

// The sheet of a dialog's panel: the scheme's panel and form-control sheets,
// texts that read on the scheme's grounds, and the popup sheet.
QString panelSheet(CAppSettings *settings);
// The sheets of filled and outlined buttons, with labels that read on their grounds.
QString filledSheet(CAppSettings *settings);
QString outlinedSheet(CAppSettings *settings);
// Styles the dialog's content as a panel of the current colour scheme.
void stylePanel(QWidget *panel, CAppSettings *settings);
// Filled (primary) and outlined (secondary) buttons.
QPushButton *filledButton(const QString &text, QWidget *parent, CAppSettings *settings);
QPushButton *outlinedButton(const QString &text, QWidget *parent, CAppSettings *settings);

// The title row: the title, then the minimise and close buttons.
struct TitleBar {
    QHBoxLayout *layout = nullptr;
    QLabel *title = nullptr;
    QToolButton *hideButton = nullptr;
    QToolButton *exitButton = nullptr;
};
TitleBar makeTitleBar(const QString &title, QWidget *parent, CAppSettings *settings);

// Names the fields under root after their labels, for screen readers: a
// plain-text label without a buddy that a layout puts before a field (in a
// form row, left of it in a grid or box, or above it in a grid) becomes
// that field's buddy, unless the field has a name or a label already.
// A field without a label gets its tip, or else the text it shows while
// empty, as its name; so does a button that shows only a picture.
void nameFieldsByLabels(QWidget *root);
// Names field after label: the label's buddy, or for a field made of parts,
// each part that the keyboard reaches and has no name yet.
void nameAfterLabel(QLabel *label, QWidget *field);

} // namespace DialogParts
