#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class CAppSettings;
class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;
class QWidget;
struct FieldDef;

// Widgets shared by the new-collection wizard and the structure editor.
namespace SetupWidgets {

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

// The picture list: one row of 96 x 96 pictures with their labels.
QListWidget *makeIconList(QWidget *parent);
// Adds a picture (kept as it is for the collection) and returns its row.
int addIcon(QListWidget *list, const QImage &picture, const QString &label);
// The picture of the current entry at 96 x 96; null when there is none.
QImage currentIcon(const QListWidget *list);

// The field table: "ID", "Name", "Type" with widths 120, 440, 120; only "Name" editable.
QTableWidget *makeFieldTable(QWidget *parent, CAppSettings *settings);
void fillFieldTable(QTableWidget *table, const QList<FieldDef> &fields, CAppSettings *settings);
// The "Name" cells, top to bottom.
QStringList tableCaptions(const QTableWidget *table);

// Translates through the settings (or returns the text when there are none).
QString tr(CAppSettings *settings, const QString &text);

} // namespace SetupWidgets
