/*
 * Turns one field value into the text shown in a grid cell, chosen by field type. Number gives six
 * significant digits (3.14159265 gives "3.14159"). Date reads the low byte, then the next byte,
 * then the bits from 16 up, each zero-padded. CategorySet keeps only indices inside choices, and
 * TextList joins its strings. Rating repeats one character, capped at kMaxRatingStars.
 */
#include "window/celltext.h"

QString cellText(FieldType type, const QStringList &choices, const FieldValue &value)
{
    switch (type) {
    case FT::Number:
        return QString::number(value.toDouble(), 'g', 6);
    case FT::Integer:
        return QString::number(value.toInt());
    case FT::Date: {
        const qint32 w = value.toInt();
        const QChar zero(u'0');
        // Worked value: w = (2024 << 16) | (3 << 8) | 15 gives "15.03.2024".
        return QStringLiteral("%1.%2.%3")
            .arg(w & 0xFF, 2, 10, zero)
            .arg((w >> 8) & 0xFF, 2, 10, zero)
            .arg(w >> 16, 4, 10, zero);
    }
    case FT::String:
    case FT::Text:
    case FT::Category:
    case FT::FixedCategory:
        return value.text();
    case FT::CategorySet: {
        // With choices {A, B, C}, the indices [0, 5, 1] give "A; B;": index 5 is skipped, and
        // simplified() trims only the trailing space.
        QString out;
        if (const auto *list = std::get_if<QList<qint32>>(&value.storage())) {
            for (qint32 i : *list)
                if (i >= 0 && i < choices.size())
                    out += choices.at(i) + QStringLiteral("; ");
        }
        return out.simplified();
    }
    case FT::TextList:
        if (const auto *list = std::get_if<QStringList>(&value.storage()))
            return list->join(QStringLiteral("; ")).simplified();
        return QString();
    case FT::Rating: {
        // Zero or a negative count gives an empty cell, not a zero.
        const qint32 n = value.toInt();
        return n < 1 ? QString() : QString(std::min(n, qint32(kMaxRatingStars)), QChar(0x2605));
    }
    default:
        return QString();
    }
}
