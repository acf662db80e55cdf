#pragma once
// The CSV export: a line of field keys, a line of captions, then one line
// per item, every cell quoted (inner quotes doubled), cells separated by ","
// and every line ended by "," and CR LF, in UTF-8 without a byte-order mark.
// The closing "," makes the import (which reads the cells before the last
// separator) take every column back.

#include "data/collectiondb.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace Csv {

// Which fields an export writes.
enum class Columns {
    Grid, // the grid's columns (the collection's visible columns, in structure order)
    AllFields // every field that has a text form, in structure order
};

// The fields an export writes, as indexes into db.fields.
QList<int> exportFields(const CCollectionDB &db, Columns columns);

// The whole export as the UTF-8 bytes of the file.
QByteArray exportBytes(const CCollectionDB &db, Columns columns);
// The same for the given fields (indexes into db.fields) and items; with
// ids, the first column is "item" (caption "Item") with each item's id.
QByteArray exportBytes(const CCollectionDB &db, const QList<int> &fields, const QList<ItemPtr> &items,
                       bool ids = false);

// Writes the export to path; false with a reason when the file cannot be
// written.
bool exportFile(const CCollectionDB &db, const QString &path, Columns columns, QString *error = nullptr);

} // namespace Csv
