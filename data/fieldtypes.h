#pragma once

#include "data/fieldvalue.h"

#include <QString>

// What a field type's values hold: the alternative of FieldValue they use.
enum class ValueKind {
    None, // an unknown code: an empty holder
    Double, // Number
    Int, // Integer, Date, Rating, and the unnamed codes 5 and 12
    Text, // String, Text, Category, Fixed Category
    IntList, // Image List, Category Set
    Icon, // Icon
    TextList, // Text List
};

// The editor the item entry form gives a field of the type.
enum class EditorKind {
    None, // no row: the form never changes the value (code 12, unknown codes)
    LineText, // one-line text editor, at most 2000 characters
    Date, // date editor, "dd/MM/yyyy"
    PlainText, // multi-line plain-text editor
    ImageList, // image-list editor, limited to maxImages pictures
    EditableCombo, // editable combo box of the field's choices
    FixedCombo, // combo box of the field's choices, not editable
    CategorySet, // checkable list of the field's choices
    Rating, // star rating
    TextList, // string-list editor
};

// One row of the field-type table: everything that follows from the type code alone.
struct FieldTypeInfo {
    FieldType type;
    const char *name; // display name; "-" for the codes without one
    ValueKind kind;
    bool holdsPictures; // its values name pictures of the image store
    EditorKind editor;
    int maxImages; // for EditorKind::ImageList; 0 otherwise
};

// The row of a type code; any code outside 0..13 gets the row of an unknown
// type (named "-", kind None, editor None).
const FieldTypeInfo &fieldTypeInfo(FieldType type);

// Whether values of the type have a text form (what search, filters and CSV
// read): every type with an editor except the picture ones.
inline bool hasTextForm(FieldType type)
{
    const FieldTypeInfo &info = fieldTypeInfo(type);
    return !info.holdsPictures && info.editor != EditorKind::None;
}

// The display name of a type code ("-" for 5, 12 and unknown codes).
QString fieldTypeName(FieldType type);
inline ValueKind valueKind(FieldType type)
{
    return fieldTypeInfo(type).kind;
}
