#pragma once

// A small collection with one field of every type, for the tests of finding items.
#include "data/collectiondb.h"

#include <QStringList>
#include <memory>

namespace Fx {

// Field indexes of the collection made by make().
enum Field {
    Title = 0, // String
    Thumb, // Icon
    Number, // Number
    Integer, // Integer
    Date, // Date
    Text, // Text
    Pictures, // Image List
    Publisher, // Category
    Status, // Fixed Category: "In collection", "On loan", "Wanted"
    Colours, // Category Set: "Red", "Green", "Blue"
    Rating, // Rating
    Authors, // Text List
    Single, // code 5
    Code12, // code 12
    FieldCount
};

inline FieldDef field(const char *caption, FieldType type, QStringList choices = {})
{
    FieldDef f;
    f.caption = QString::fromLatin1(caption);
    f.key = f.caption.toLower();
    f.type = type;
    f.choices = choices;
    f.columnMode = 1;
    f.columnOrder = 0;
    return f;
}

inline std::unique_ptr<CCollectionDB> make()
{
    auto db = std::make_unique<CCollectionDB>(nullptr);
    db->fields = {
        field("Title", FT::String),
        field("Thumb", FT::Icon),
        field("Number", FT::Number),
        field("Integer", FT::Integer),
        field("Date", FT::Date),
        field("Text", FT::Text),
        field("Pictures", FT::ImageList),
        field("Publisher", FT::Category),
        field("Status", FT::FixedCategory, {"In collection", "On loan", "Wanted"}),
        field("Colours", FT::CategorySet, {"Red", "Green", "Blue"}),
        field("Rating", FT::Rating),
        field("Authors", FT::TextList),
        field("Single", FT::SingleImage),
        field("Code12", FT::Code12),
    };
    for (int i = 0; i < db->fields.size(); ++i)
        db->fields[i].columnOrder = i + 1;
    db->initItem(&db->defaults);
    db->rebuildVisibleColumns();
    return db;
}

// Appends an item with default values and returns it.
inline ItemRec *add(CCollectionDB &db, const QString &title = QString())
{
    auto *item = new ItemRec;
    db.initItem(item);
    item->values[Title].setText(title);
    db.appendItem(item);
    return item;
}

// A condition on a field.
inline FilterCond cond(int joiner, int op, int field, const QString &value, bool cs = false)
{
    FilterCond c;
    c.joiner = joiner;
    c.op = op;
    c.field = field;
    c.value = value;
    c.caseSensitive = cs;
    return c;
}

} // namespace Fx
