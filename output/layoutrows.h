#pragma once

#include "data/collectiondb.h"

#include <QList>
#include <QStringList>

// The rules of the layout manager, apart from its table: which fields get a
// row, what the position and style boxes show for a field, and what "OK"
// writes back.
namespace LayoutRows {

// The style boxes' entries, untranslated, and the flags of each.
QStringList styleNames();
// "Center", "Right", "Bottom", "Left", "Header", "Header R".
QStringList positionNames();
// The flag byte of a style box index; an index outside the list gives 0.
int styleFlags(int index);
// The style box index of a flag byte: its exact entry, else 0 ("Normal").
int styleIndex(int flags);

struct Row {
    int field = -1; // index into the structure
    int position = 0; // position box index
    int captionStyle = 0; // style box indexes
    int valueStyle = 0;
};

// One row per field except Icon fields and type 12, in structure order,
// then sorted by ascending preview order (equal orders keep structure order).
QList<Row> rowsOf(const QList<FieldDef> &fields);

// Writes the rows back in the order given (the table's visual order): the
// first gets order 1, and so on; position and styles from the boxes. Fields
// without a row keep their values.
void apply(QList<FieldDef> &fields, const QList<Row> &visualOrder);

} // namespace LayoutRows
