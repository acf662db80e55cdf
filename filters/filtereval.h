#pragma once

#include "data/collectiondb.h"
#include "data/valuetext.h" // fieldFilterText

#include <QList>
#include <QString>
#include <QStringList>

// Evaluation of the collection's filters. Every comparison works on the
// filter's text form of a field value; numbers and dates are compared as text.

// Operator codes of a condition; any other code accepts.
namespace FilterOp {
enum : qint32 {
    Equal = 1,
    NotEqual = 2,
    Contains = 3,
    NotContains = 4,
    Greater = 5,
    GreaterEqual = 6,
    Less = 7,
    LessEqual = 8,
    StartsWith = 9,
    EndsWith = 10,
};
}

// Joiner codes; 6 on the first top-level condition inverts the whole filter.
namespace FilterJoin {
enum : qint32 { Or = 1, OrNot = 2, And = 3, AndNot = 4, Invert = 6 };
}

// One condition against one item. A condition whose field index names no
// field of the structure accepts.
bool testCondition(const CCollectionDB &db, const FilterCond &cond, const ItemRec *item);

// The whole filter: groups left to right, then AND before OR at the top level.
// An empty filter or a missing item accepts.
bool evaluate(const CCollectionDB &db, const FilterDef &filter, const ItemRec *item);

// The one test every view makes per item: the active filter (0 none, 1 the
// search filter, n >= 2 saved filter n - 2; anything else none), and the
// quick search on top of it.
bool passesFilter(const CCollectionDB &db, const ItemRec *item);
inline bool passesFilter(const CCollectionDB &db, const ItemPtr &item)
{
    return passesFilter(db, item.get());
}

// The active filter, or null when no filter applies.
const FilterDef *activeFilterDef(const CCollectionDB &db);

// Field types that filters and the search can name.
bool isFilterableType(FieldType type);
// Indexes of the fields of those types, in structure order.
QList<int> filterableFields(const CCollectionDB &db);

// The search command: with a non-empty text, makes the search filter one
// "Contains" condition on the field and activates it. Returns false (and
// changes nothing) for an empty text or a field index that names no field.
bool applySearch(CCollectionDB &db, int field, const QString &text);

// The quick search of the window: items whose field (field -1: any field
// filterableFields names) contains the text, in any case. It is kept beside
// the collection, never in it (never saved, never undone), and applies on top
// of the active filter. An empty text (or only spaces) or a field that cannot
// be searched ends it. Returns whether what passes changed.
bool applyQuickSearch(const CCollectionDB &db, int field, const QString &text);
// The quick search that applies now (no conditions: none).
const FilterDef &quickSearch(const CCollectionDB &db);
inline bool quickSearchActive(const CCollectionDB &db)
{
    return !quickSearch(db).conds.isEmpty();
}
// Ends the quick search (another collection, or the collection goes).
void endQuickSearch(const CCollectionDB &db);

// Filter on/off: remembers and clears an active filter, or brings the
// remembered one back.
void toggleFilter(CCollectionDB &db);

// What closing the filter editor does: the selected row becomes active and
// the remembered filter is forgotten (the window records it as one change).
void applyFilterEditorRow(CCollectionDB &db, int row);

// Untranslated names of the editor's boxes: operators (code - 1) and joiners (code - 1).
QStringList filterOperatorNames();
QStringList filterJoinerNames();
// Whether the operator name at a position is shown through the translation table
// (the four symbols are shown as they stand).
bool isTranslatedOperatorName(int position);

// Box rows for stored codes: anything outside the lists shows as the first row.
int operatorRow(qint32 op);
int joinerRow(qint32 joiner);

// The line text of a condition in the filter editor, with the boxes' (translated)
// texts; first says whether it is the first line (no joiner shown). A field
// index that names no field shows as "?".
QString filterEntryText(const CCollectionDB &db, const FilterCond &cond, bool first, const QStringList &joinerTexts,
                        const QStringList &operatorTexts);
