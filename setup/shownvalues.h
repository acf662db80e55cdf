#pragma once

#include "data/collectiondb.h"
#include "data/fieldvalue.h"

#include <QString>
#include <QStringList>

// The values that come with the default structure (the choices of its status,
// format, condition, subject... fields) are shown in the interface's
// language, through the program's translation table, wherever a view shows
// a value; the collection keeps them as stored. A value of a category field
// whose key the default structure gives those choices is a built-in value
// when it is one of them; any other value (a user's own choice, a value of
// another field) is shown as stored.

// The built-in values of the field of this key ("stat", "condition"...): the
// choices the default structure gives it; none for other keys and for the
// years of "date".
const QStringList &builtInValues(const QString &key);

// The text the views show for a stored text of the field: the translation of
// a built-in value, else the text itself.
QString shownValue(const FieldDef &field, const QString &stored);

// The stored text for a text the user picked or typed: the built-in value of
// the field shown as this text (the first of them), else the text itself.
QString storedValue(const FieldDef &field, const QString &shown);

// Whether a value of the field may be shown otherwise than stored (a
// category field with built-in values).
bool hasShownValues(const FieldDef &field);

// cellText with the built-in values shown: the grid's cells, the category
// tree's and thumbnails' titles, reports.
QString shownCellText(const FieldDef &field, const FieldValue &value);

// templateValueText with the built-in values shown: the item preview.
QString shownTemplateValueText(const CCollectionDB &db, int field, const FieldValue &value);

// The text of a value the search and filters also match against: its shown
// text when it differs from the stored one (the filter text form, so a
// Category Set reads "a; b; "), else empty.
QString shownFilterText(const CCollectionDB &db, const ItemRec *item, int field);
