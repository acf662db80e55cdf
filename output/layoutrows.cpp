/*
 * Converts between a field list's preview settings and the layout manager's rows, and back. rowsOf
 * unpacks each field's previewStyle (caption flags in the low byte, value flags in the next byte)
 * and its section into box indexes, then orders the rows by previewOrder. apply does the reverse
 * for rows in the order the table shows them, numbering orders from 1 and packing the styles
 * again. The style box indexes and flag bytes are tied only by position in two parallel lists,
 * kFlags here and styleNames.
 */
#include "output/layoutrows.h"

#include "output/previewtemplate.h"

#include <algorithm>

namespace LayoutRows {

namespace {

// Flag byte of each style box entry, in the same order as styleNames. Reordering one list without
// the other makes the boxes show one style and store another.
constexpr int kFlags[] = {0x00, 0x01, 0x80, 0x40, 0x20, 0xC0, 0xA0, 0x60, 0xE0};
constexpr int kStyles = int(sizeof(kFlags) / sizeof(kFlags[0]));

} // namespace

QStringList styleNames()
{
    return {QStringLiteral("Normal"),      QStringLiteral("Hidden"),       QStringLiteral("Bold"),
            QStringLiteral("Italic"),      QStringLiteral("Underline"),    QStringLiteral("B.Italic"),
            QStringLiteral("B.Underline"), QStringLiteral("It.Underline"), QStringLiteral("B.It.Underline")};
}

QStringList positionNames()
{
    return {QStringLiteral("Center"), QStringLiteral("Right"),  QStringLiteral("Bottom"),
            QStringLiteral("Left"),   QStringLiteral("Header"), QStringLiteral("Header R")};
}

int styleFlags(int index)
{
    return index >= 0 && index < kStyles ? kFlags[index] : 0;
}

int styleIndex(int flags)
{
    for (int i = 0; i < kStyles; ++i)
        if (kFlags[i] == flags)
            return i;
    // A byte with no exact entry falls back to "Normal", so apply would then write 0 for it.
    return 0;
}

QList<Row> rowsOf(const QList<FieldDef> &fields)
{
    QList<Row> rows;
    QList<qint32> orders;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldDef &f = fields.at(i);
        if (f.type == FT::Icon || f.type == FT::Code12)
            continue;
        Row r;
        r.field = i;
        // A section outside the known range shows as the first position box entry.
        r.position = f.previewSection >= 0 && f.previewSection < Preview::kSections ? f.previewSection : 0;
        // For example, previewStyle 0x4080 gives caption byte 0x80, which is index 2, and value
        // byte 0x40, which is index 3.
        r.captionStyle = styleIndex(f.previewStyle & 0xFF);
        r.valueStyle = styleIndex((f.previewStyle >> 8) & 0xFF);
        rows.append(r);
    }
    // The sort is stable, so fields with equal previewOrder keep their structure order.
    std::stable_sort(rows.begin(), rows.end(), [&fields](const Row &a, const Row &b) {
        return fields.at(a.field).previewOrder < fields.at(b.field).previewOrder;
    });
    return rows;
}

void apply(QList<FieldDef> &fields, const QList<Row> &visualOrder)
{
    for (int pos = 0; pos < visualOrder.size(); ++pos) {
        const Row &r = visualOrder.at(pos);
        if (r.field < 0 || r.field >= fields.size())
            continue;
        FieldDef &f = fields[r.field];
        // pos still advances past a row with a bad field index, so the orders follow the table's
        // rows.
        f.previewOrder = pos + 1;
        f.previewSection = r.position >= 0 && r.position < Preview::kSections ? r.position : 0;
        // The value flags go in the high byte. Value index 3 and caption index 2 give
        // 0x40*256+0x80 = 0x4080, the same value rowsOf unpacked above.
        f.previewStyle = styleFlags(r.valueStyle) * 256 + styleFlags(r.captionStyle);
    }
}

} // namespace LayoutRows
