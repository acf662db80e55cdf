#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

class CCollectionDB;
struct FieldDef;

// The field table shared by the new-collection wizard and the structure
// editor, and the editor's apply rules, free of widgets.

// One row of the field table: a field that sits on a tab of the item form.
struct FieldTableRow {
    int fieldIndex = -1;
    QString key; // "ID" column, read-only
    QString caption; // "Name" column, editable
    QString typeName; // "Type" column, read-only
};

// One row per field whose groupNo is not 0, in structure order.
QList<FieldTableRow> fieldTableRows(const QList<FieldDef> &fields);

// Walks the fields in structure order and gives every field with a tab the
// next caption of the list. Fields beyond the end of the list keep theirs.
void applyFieldCaptions(QList<FieldDef> &fields, const QStringList &captions);

// What "Finish" in the structure editor does: the captions are always
// applied; name and picture only when the name is not blank (a null picture
// leaves the collection's picture as it is). Returns false for a blank name.
bool applyStructureEdit(CCollectionDB &db, const QString &name, const QImage &picture, const QStringList &captions);
