/*
 * Turns field values into the texts each reader needs (grid cells, CSV cells, preview-page values,
 * filter texts and JSON) and reads CSV cells back into values. A date is stored as one integer:
 * the year in the bits above 16, the month in bits 8 to 15 and the day in the low byte, and every
 * function here unpacks it that way. Category Sets hold indexes into the field's choices, and
 * indexes outside the list are skipped wherever they become text. csvCellText and
 * templateValueText fall back on cellText for the types whose texts agree.
 */
#include "data/valuetext.h"

#include "data/fieldtypes.h"
#include "data/numbertext.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

// Grid cell ---------------------------------------------------------------

QString cellText(FieldType type, const QStringList &choices, const FieldValue &value)
{
    switch (type) {
    case FT::Number:
        return NumberText::shortest(value.toDouble());
    case FT::Integer:
        return QString::number(value.toInt());
    case FT::Date: {
        // Unpacks the date word: 2024*65536 + 3*256 + 7 gives "07.03.2024". The parts are
        // zero-padded to a minimum width, so a zero word reads "00.00.0000".
        const qint32 w = value.toInt();
        const QChar zero(u'0');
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
        QString out;
        if (const auto *list = std::get_if<QList<qint32>>(&value.storage())) {
            for (qint32 i : *list)
                if (i >= 0 && i < choices.size())
                    out += choices.at(i) + QStringLiteral("; ");
        }
        // simplified() drops the blank after the last "; " and collapses runs of whitespace inside
        // choice texts, so the list {0, 1} with choices "a" and "b" gives "a; b;".
        return out.simplified();
    }
    case FT::TextList:
        if (const auto *list = std::get_if<QStringList>(&value.storage()))
            return list->join(QStringLiteral("; ")).simplified();
        return QString();
    case FT::Rating: {
        const qint32 n = value.toInt();
        // U+2605 is one UTF-16 unit, so the text is n characters long, capped at kMaxRatingStars;
        // zero and negative ratings give empty text.
        return n < 1 ? QString() : QString(std::min(n, qint32(kMaxRatingStars)), QChar(0x2605));
    }
    default:
        return QString();
    }
}

// CSV cell ------------------------------------------------------------------

QString csvCellText(FieldType type, const QStringList &choices, const FieldValue &value)
{
    switch (type) {
    case FT::Date: {
        // "dd.MM.yyyy" as the grid writes it, without the cost of arg().
        const qint32 w = value.toInt();
        // A zero word means no date and exports as an empty cell, which setFromCsvCell reads back
        // as 0.
        if (w == 0)
            return QString();
        const int day = w & 0xFF, month = (w >> 8) & 0xFF, year = w >> 16;
        // Values that do not fit two digits for day and month and four for the year take the
        // padded arg() form instead; a negative word gives a negative year and lands here too.
        if (year < 0 || year > 9999 || day > 99 || month > 99)
            return cellText(type, choices, value);
        // Built digit by digit: day 7, month 3 and year 2024 give
        // '0','7','.','0','3','.','2','0','2','4'.
        const char16_t text[10] = {
            char16_t(u'0' + day / 10 % 10),   char16_t(u'0' + day % 10),        u'.',
            char16_t(u'0' + month / 10 % 10), char16_t(u'0' + month % 10),      u'.',
            char16_t(u'0' + year / 1000),     char16_t(u'0' + year / 100 % 10), char16_t(u'0' + year / 10 % 10),
            char16_t(u'0' + year % 10)};
        return QString(reinterpret_cast<const QChar *>(text), 10);
    }
    case FT::CategorySet: {
        QString out;
        if (const auto *list = std::get_if<QList<qint32>>(&value.storage())) {
            for (qint32 i : *list)
                if (i >= 0 && i < choices.size())
                    out += choices.at(i) + QStringLiteral("; ");
        }
        // Unlike the grid form, the trailing "; " stays and whitespace inside choices is not
        // collapsed.
        return out;
    }
    case FT::TextList:
        if (const auto *list = std::get_if<QStringList>(&value.storage()))
            return list->join(QStringLiteral("; "));
        return QString();
    case FT::Rating: {
        const qint32 n = value.toInt();
        return n < 1 ? QString() : QString(std::min(n, qint32(kMaxRatingStars)), QChar(0x2605));
    }
    case FT::Number:
    case FT::Integer:
    case FT::String:
    case FT::Text:
    case FT::Category:
    case FT::FixedCategory:
        return cellText(type, choices, value);
    default:
        return QString();
    }
}

namespace {

// True for an optional leading sign followed by at least one ASCII digit: "-12" and "+3" pass,
// while "", "+" and "3.0" do not.
bool isDecimal(const QString &s)
{
    if (s.isEmpty())
        return false;
    int i = (s.at(0) == u'-' || s.at(0) == u'+') ? 1 : 0;
    if (i == s.size())
        return false;
    for (; i < s.size(); ++i)
        if (s.at(i) < u'0' || s.at(i) > u'9')
            return false;
    return true;
}

} // namespace

// An exact match anywhere in the list beats an earlier prefix match: with choices "Paperback" and
// "Paper", the piece "paper" gives 1. An empty piece would match the first choice by prefix, so
// callers skip empty pieces.
int csvChoiceIndex(const QStringList &choices, const QString &piece)
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices.at(i).compare(piece, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < choices.size(); ++i)
        if (choices.at(i).startsWith(piece, Qt::CaseInsensitive))
            return i;
    return -1;
}

void setFromCsvCell(FieldType type, const QStringList &choices, const QString &cell, FieldValue &value,
                    const std::function<QString(const QString &)> &personName)
{
    switch (type) {
    case FT::Number:
        value.setDouble(cell.toDouble());
        break;
    case FT::Integer:
        value.setInt(cell.toInt());
        break;
    case FT::Date: {
        const QDate d = QDate::fromString(cell, QStringLiteral("dd.MM.yyyy"));
        // Packs the date the way the other forms unpack it; a cell that is not a valid
        // "dd.MM.yyyy" date stores 0, no date.
        value.setInt(d.isValid() ? qint32(d.year() * 65536 + d.month() * 256 + d.day()) : 0);
        break;
    }
    case FT::String:
    case FT::Text:
    case FT::Category:
    case FT::FixedCategory:
        value.setText(cell);
        break;
    case FT::CategorySet: {
        QList<qint32> list;
        for (const QString &raw : cell.split(QLatin1Char(';'))) {
            const QString piece = raw.simplified();
            if (piece.isEmpty())
                continue;
            const int i = csvChoiceIndex(choices, piece);
            if (i >= 0)
                list.append(i);
        }
        value.setIntList(list);
        break;
    }
    case FT::Rating:
        // A written number is taken as it is; otherwise each non-blank character counts as one
        // point, so "★★★" and "★ ★ ★" both give 3.
        if (isDecimal(cell)) {
            value.setInt(cell.toInt());
        } else {
            QString s = cell;
            s.remove(QLatin1Char(' '));
            value.setInt(qint32(s.size()));
        }
        break;
    case FT::TextList: {
        QStringList list;
        for (const QString &raw : cell.split(QLatin1Char(';'))) {
            const QString piece = raw.simplified();
            if (piece.isEmpty())
                continue;
            // Without a personName function the piece is kept as written.
            const QString name = personName ? personName(piece) : piece;
            if (!name.isEmpty())
                list.append(name);
        }
        value.setTextList(list);
        break;
    }
    default:
        break;
    }
}

// Template value ------------------------------------------------------------

QString currencyText(const CCollectionDB &db, double value)
{
    QString out;
    // Only positions 1 and 2 place the symbol; any other position gives the bare number. With
    // position 2, format 1 and symbol S, the value 3.5 gives "3.50S".
    if (db.currencyPosition == 1)
        out += db.currencySymbol;
    out += db.currencyFormat == 1 ? QString::number(value, 'f', 2) : NumberText::shortest(value);
    if (db.currencyPosition == 2)
        out += db.currencySymbol;
    return out;
}

QString templateValueText(const CCollectionDB &db, int field, const FieldValue &value)
{
    // A field index out of range gives empty text.
    if (field < 0 || field >= db.fields.size())
        return QString();
    const FieldDef &f = db.fields.at(field);
    switch (f.type) {
    case FT::Number:
        // Only Number fields keyed "price" or "value" are shown as money; other numbers read as in
        // the grid.
        if (f.key == QLatin1String("price") || f.key == QLatin1String("value"))
            return currencyText(db, value.toDouble());
        return cellText(f.type, f.choices, value);
    case FT::Integer:
    case FT::Date:
    case FT::String:
    case FT::Text:
    case FT::Category:
    case FT::FixedCategory:
    case FT::Rating:
        return cellText(f.type, f.choices, value);
    // Not simplified as in cellText: the trailing "; " is kept.
    case FT::CategorySet: {
        QString out;
        if (const auto *list = std::get_if<QList<qint32>>(&value.storage())) {
            for (qint32 i : *list)
                if (i >= 0 && i < f.choices.size())
                    out += f.choices.at(i) + QStringLiteral("; ");
        }
        return out;
    }
    case FT::TextList:
        if (const auto *list = std::get_if<QStringList>(&value.storage()))
            return list->join(QStringLiteral("; "));
        return QString();
    default:
        return QString();
    }
}

QString htmlEscaped(const QString &text)
{
    QString out;
    // Reserves an eighth more room so that a few entities fit without the string growing again.
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        // The apostrophe becomes a numeric entity so that values inside single-quoted attributes
        // stay enclosed.
        case '\'':
            out += QLatin1String("&#39;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Filter text -------------------------------------------------------------

QString fieldFilterText(const CCollectionDB &db, const ItemRec *item, int field)
{
    // Checks the item, the field index and that the item holds a value at that index before
    // reading it.
    if (!item || field < 0 || field >= db.fields.size() || field >= item->values.size())
        return QString();
    const FieldValue &v = item->values.at(field);
    switch (db.fields.at(field).type) {
    case FT::Number:
        return NumberText::shortest(v.toDouble());
    case FT::Integer:
    // Ratings are matched as their number, not as stars.
    case FT::Rating:
        return QString::number(v.toInt());
    case FT::Date: {
        const qint32 w = v.toInt();
        // Year first and unpadded: 2024*65536 + 3*256 + 7 reads "2024.3.7".
        return QString::number(w >> 16) + QLatin1Char('.') + QString::number((w >> 8) & 0xFF) + QLatin1Char('.')
               + QString::number(w & 0xFF);
    }
    case FT::String:
    case FT::Text:
    case FT::Category:
    case FT::FixedCategory:
        return v.text();
    case FT::CategorySet: {
        const QStringList &choices = db.fields.at(field).choices;
        QString out;
        if (const auto *list = std::get_if<QList<qint32>>(&v.storage())) {
            for (qint32 i : *list)
                if (i >= 0 && i < choices.size())
                    out += choices.at(i) + QStringLiteral("; ");
        }
        return out;
    }
    case FT::TextList: {
        QString out;
        if (const auto *list = std::get_if<QStringList>(&v.storage())) {
            // Every entry, the last one included, is followed by "; ".
            for (const QString &s : *list)
                out += s + QStringLiteral("; ");
        }
        return out;
    }
    default:
        return QString();
    }
}

// JSON --------------------------------------------------------------------

namespace {

QJsonValue jsonNumber(double d)
{
    // JSON has no numbers for infinity or NaN, so those values go out as their QString::number
    // text.
    return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QString::number(d));
}

} // namespace

QJsonArray jsonIntArray(const QList<qint32> &l)
{
    QJsonArray a;
    for (qint32 x : l)
        a.append(x);
    return a;
}

QJsonValue valueJson(FieldType type, const FieldValue &v)
{
    // Dispatches on how the type stores its value, so field types with the same storage share a
    // branch; ValueKind::None yields a null JSON value.
    switch (valueKind(type)) {
    case ValueKind::Double:
        return jsonNumber(v.toDouble());
    case ValueKind::Int:
        return v.toInt();
    case ValueKind::Text:
        return v.text();
    case ValueKind::IntList:
        return jsonIntArray(v.intList());
    case ValueKind::Icon: {
        const IconValue ic = v.icon();
        return QJsonObject{
            {QStringLiteral("imageNo"), ic.imageNo},
            {QStringLiteral("cacheKey"), QString::number(ic.cacheKey)},
            {QStringLiteral("icon"), QStringLiteral("%1x%2").arg(ic.icon.width()).arg(ic.icon.height())}};
    }
    case ValueKind::TextList:
        return QJsonArray::fromStringList(v.textList());
    case ValueKind::None:
        break;
    }
    return QJsonValue();
}
