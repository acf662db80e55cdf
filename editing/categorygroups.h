#pragma once

#include "data/collectiondb.h"

#include <QHash>
#include <QList>
#include <QVarLengthArray>
#include <QString>

// Grouping of the items by the values of one category field, and the edits of
// the category manager. Categories are the choices of the category-type fields.

struct CategoryGroup {
    QString name; // the choice or value; empty for the "Uncategorized" group
    bool uncategorized = false;
    QList<int> items; // indexes into the collection's items, in collection order
};

// Whether a field type holds categories (Category, Fixed Category, Category Set).
bool isCategoryType(FieldType type);
// Indexes of the category fields, in structure order.
QList<int> categoryFields(const CCollectionDB &db);
// Indexes of the fields the category tree can group by: the category fields
// in structure order, then the Text List fields (authors: one group per
// person) in structure order.
QList<int> groupingFields(const CCollectionDB &db);
// The group a person's name goes into: "Last, First", read as the persons
// list reads names ("First Middle Last": the last word is the last name; a
// name written with a comma is already "Last, First"; one word stays).
QString personGroupName(const QString &name);
// The groups of a Text List value: one per distinct non-blank name, in
// personGroupName's form, in the order of the list.
QStringList personGroups(const FieldValue &value);
// Indexes of the Category Set fields, in structure order.
QList<int> categorySetFields(const CCollectionDB &db);

// The groups of the category tree for field G: "Uncategorized" first, then the
// choices (Fixed Category, Category Set) or the distinct non-empty values sorted
// as text (Category; Text List: the persons, see personGroups). Only items
// that pass the active filter are placed; a Category Set or Text List item
// goes into every group it names (once each).
QList<CategoryGroup> buildCategoryGroups(const CCollectionDB &db, int field);

// Where one item goes among the choice groups of a Fixed Category or Category
// Set field: group 1 + c for each choice c it holds (a Fixed Category text
// matches its first equal choice; a set names each choice once, in order), or
// group 0 ("Uncategorized") when it holds none. Made once per field and used
// for every item.
class ChoicePlacer
{
public:
    explicit ChoicePlacer(const FieldDef &field);
    // Fills groups (cleared first) with the item's groups.
    void place(const FieldValue &value, QList<int> &groups);

private:
    FieldType m_type;
    int m_choices;
    QHash<QString, int> m_choiceIndex; // first choice with a text
    QVarLengthArray<bool, 64> m_seen;
};

// How many items (the defaults not counted) hold the choice in their value.
int choiceUsageCount(const CCollectionDB &db, int field, int choice);

// Longest name a new choice may have.
constexpr int kMaxChoiceLength = 21;

// A new choice must have 1 to 21 characters and not be a choice of the field already.
bool isValidNewChoice(const FieldDef &field, const QString &name);

// Appends a valid choice and rebuilds the derived lists; false (nothing
// changed) for an invalid name or a field that is not a Category Set.
bool addCategoryChoice(CCollectionDB &db, int field, const QString &name);

// Removes the choices from a Category Set field; every item's value (and the
// default value) loses those indexes and the others are renumbered so they keep
// naming the same texts. Rebuilds the derived lists. Returns false when nothing
// was removed.
bool deleteCategoryChoices(CCollectionDB &db, int field, const QList<int> &choices);
