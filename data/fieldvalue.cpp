/*
 * Builds the starting value for each field type and supplies the one empty icon value that icon
 * boxes without a value of their own point at.
 */
#include "data/fieldvalue.h"

FieldValue FieldValue::fresh(FieldType type)
{
    // Codes 5 and 12 get ints like Integer does. Date starts at the default date word, Rating at 1
    // and code 12 at -1, and an unknown code falls through to the empty holder.
    switch (type) {
    case FT::Number:
        return FieldValue(0.0);
    case FT::Integer:
    case FT::SingleImage:
        return FieldValue(qint32(0));
    case FT::Date:
        return FieldValue(kDefaultDateWord);
    case FT::Rating:
        return FieldValue(qint32(1));
    case FT::Code12:
        return FieldValue(qint32(-1));
    case FT::String:
    case FT::Text:
    case FT::Category:
    case FT::FixedCategory:
        return FieldValue(QString());
    case FT::ImageList:
    case FT::CategorySet:
        return FieldValue(QList<qint32>());
    case FT::Icon:
        // An empty box, so a fresh icon value allocates nothing.
        return FieldValue(IconBox());
    case FT::TextList:
        return FieldValue(QStringList());
    default:
        return FieldValue();
    }
}

const IconValue &IconBox::empty()
{
    // A single instance for every box without a value, built on the first call.
    static const IconValue none;
    return none;
}
