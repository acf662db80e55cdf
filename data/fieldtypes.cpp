/*
 * A fixed table gives each field type code its display name, value kind, picture flag, editor and
 * picture limit, and lookups index it directly by the code.
 */
#include "data/fieldtypes.h"

namespace {

// Indexed by the type code.
constexpr FieldTypeInfo kTypes[] = {
    {FT::Number, "Number", ValueKind::Double, false, EditorKind::LineText, 0},
    {FT::Integer, "Integer", ValueKind::Int, false, EditorKind::LineText, 0},
    {FT::Date, "Date", ValueKind::Int, false, EditorKind::Date, 0},
    {FT::String, "String", ValueKind::Text, false, EditorKind::LineText, 0},
    {FT::Text, "Text", ValueKind::Text, false, EditorKind::PlainText, 0},
    {FT::SingleImage, "-", ValueKind::Int, true, EditorKind::ImageList, 1},
    {FT::ImageList, "Image List", ValueKind::IntList, true, EditorKind::ImageList, 16},
    {FT::Category, "Category", ValueKind::Text, false, EditorKind::EditableCombo, 0},
    {FT::FixedCategory, "Fixed Category", ValueKind::Text, false, EditorKind::FixedCombo, 0},
    {FT::CategorySet, "Category Set", ValueKind::IntList, false, EditorKind::CategorySet, 0},
    {FT::Rating, "Rating", ValueKind::Int, false, EditorKind::Rating, 0},
    {FT::Icon, "Icon", ValueKind::Icon, true, EditorKind::ImageList, 1},
    {FT::Code12, "-", ValueKind::Int, false, EditorKind::None, 0},
    {FT::TextList, "Text List", ValueKind::TextList, false, EditorKind::TextList, 0},
};
// Stops the build if a row is added or removed, since that would shift every code after it.
static_assert(std::size(kTypes) == 14);

// Returned for any code outside 0..13; its type field is -1, not the code that was asked for.
constexpr FieldTypeInfo kUnknown{-1, "-", ValueKind::None, false, EditorKind::None, 0};

} // namespace

const FieldTypeInfo &fieldTypeInfo(FieldType type)
{
    return FT::isValid(type) ? kTypes[type] : kUnknown;
}

QString fieldTypeName(FieldType type)
{
    // The table's names are plain ASCII, so reading them as Latin-1 gives them unchanged.
    return QString::fromLatin1(fieldTypeInfo(type).name);
}
