#pragma once

#include "ui/dialogparts.h"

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

} // namespace SetupWidgets
