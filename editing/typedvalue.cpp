/*
 * Reads a field value from typed text by the field's type. read first checks the field index and
 * whether the type has a text form, gives a null value the fresh form of that type, and then goes
 * by the type. Each case sets the value and returns true, or writes the reason to why and returns
 * false before any setter runs. The helpers split lists at ";", find choices through the CSV
 * import's matching and check text lengths against the item form's limits.
 */
#include "editing/typedvalue.h"

#include "data/fieldtypes.h"
#include "data/numbertext.h"
#include "data/valuetext.h"
#include "editing/entryform.h"

#include <QDate>

namespace TypedValue {

namespace {

// The pieces of a list written "a; b; c", simplified, empty ones left out.
QStringList pieces(const QString &text)
{
    QStringList list;
    // " a ;; b  c ;" gives "a" and "b c".
    for (const QString &raw : text.split(QLatin1Char(';'))) {
        const QString piece = raw.simplified();
        if (!piece.isEmpty())
            list.append(piece);
    }
    return list;
}

// The choice a text names, ignoring case (the exact choice first, then the
// one it begins, as the CSV import takes them); -1 for none.
int choiceOf(const QStringList &choices, const QString &text)
{
    // Empty text is turned away before the lookup, so it never names a choice.
    return text.isEmpty() ? -1 : csvChoiceIndex(choices, text);
}

QString choicesText(const QStringList &choices)
{
    return choices.isEmpty() ? QStringLiteral("the field has no choices")
                             : QStringLiteral("the choices are: ") + choices.join(QStringLiteral(", "));
}

bool text(const QString &given, int limit, FieldValue &value, QString *why)
{
    // Measures the text as given, untrimmed, in UTF-16 code units, and stores that same text.
    if (given.size() > limit) {
        *why = QStringLiteral("longer than the %1 characters the field takes").arg(limit);
        return false;
    }
    value.setText(given);
    return true;
}

} // namespace

bool read(CCollectionDB &db, int field, const QString &given, FieldValue &value, QString *why)
{
    // why is written without a null check on each refusal, so callers must pass a valid pointer.
    if (field < 0 || field >= db.fields.size()) {
        *why = QStringLiteral("no such field");
        return false;
    }
    const FieldDef &fd = db.fields.at(field);
    if (!hasTextForm(fd.type)) {
        *why = QStringLiteral("a field of pictures cannot be given as text");
        return false;
    }
    if (value.isNull())
        value = FieldValue::fresh(fd.type);
    // The trimmed copy is parsed; the messages quote the text as given.
    const QString t = given.trimmed();
    switch (fd.type) {
    case FT::Number:
        // The decimal sign is "." whatever the user's locale.
        if (const std::optional<double> d = NumberText::readNumber(t, QLatin1Char('.'))) {
            value.setDouble(*d);
            return true;
        }
        *why = QStringLiteral("\"%1\" is not a number (write it like 12.5)").arg(given);
        return false;
    case FT::Integer:
        if (const std::optional<qint32> i = NumberText::readInteger(t)) {
            value.setInt(*i);
            return true;
        }
        *why = QStringLiteral("\"%1\" is not a whole number").arg(given);
        return false;
    case FT::Date: {
        if (t.isEmpty()) {
            // Int 0 stands for no date.
            value.setInt(0);
            return true;
        }
        QDate d = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            d = QDate::fromString(t, QStringLiteral("dd.MM.yyyy"));
        // Only years from 1 to 9999 are accepted.
        if (!d.isValid() || d.year() < 1 || d.year() > 9999) {
            *why = QStringLiteral("\"%1\" is not a date (write it as 2024-03-31 or 31.03.2024)").arg(given);
            return false;
        }
        // Stored as the int makeDateWord gives for the year, month and day.
        value.setInt(makeDateWord(d.year(), d.month(), d.day()));
        return true;
    }
    case FT::String:
        return text(given, CEntryForm::kLineLimit, value, why);
    case FT::Text:
        return text(given, CEntryForm::kTextLimit, value, why);
    case FT::Category:
        return text(given, CEntryForm::kCategoryLimit, value, why);
    case FT::FixedCategory: {
        if (t.isEmpty()) {
            // Empty text stores an empty text: no choice.
            value.setText(QString());
            return true;
        }
        const int i = choiceOf(fd.choices, t);
        if (i < 0) {
            *why = QStringLiteral("\"%1\" is not one of its choices; %2").arg(given, choicesText(fd.choices));
            return false;
        }
        // Stores the choice as the field lists it, not as typed, so the list's own case is kept.
        value.setText(fd.choices.at(i));
        return true;
    }
    case FT::CategorySet: {
        QList<qint32> chosen;
        for (const QString &piece : pieces(t)) {
            const int i = choiceOf(fd.choices, piece);
            if (i < 0) {
                *why = QStringLiteral("\"%1\" is not one of its choices; %2").arg(piece, choicesText(fd.choices));
                return false;
            }
            // A choice named twice is stored once, where it was first named: "b; a; B" gives b's
            // index, then a's.
            if (!chosen.contains(i))
                chosen.append(i);
        }
        value.setIntList(chosen);
        return true;
    }
    case FT::Rating: {
        bool number = false;
        // "3" gives 3; empty text is not a number and has size 0, so it gives 0 stars.
        int stars = t.toInt(&number);
        if (!number) {
            // A row of stars, as the grid and the CSV export write a rating.
            stars = int(t.size());
            for (const QChar c : t)
                if (c != QChar(0x2605))
                    stars = -1;
        }
        if (stars < 0 || stars > kMaxStars) {
            *why = QStringLiteral("\"%1\" is not a rating (a number of stars from 0 to %2)").arg(given).arg(kMaxStars);
            return false;
        }
        value.setInt(stars);
        return true;
    }
    case FT::TextList: {
        QStringList names;
        // Every length is checked before any name goes through the persons, so a refusal adds no
        // person.
        for (const QString &piece : pieces(t)) {
            if (piece.size() > CEntryForm::kLineLimit) {
                *why = QStringLiteral("a name longer than the %1 characters the field takes")
                           .arg(CEntryForm::kLineLimit);
                return false;
            }
        }
        for (const QString &piece : pieces(t))
            if (const QString name = db.personFromText(piece); !name.isEmpty())
                names.append(name);
        value.setTextList(names);
        return true;
    }
    default:
        *why = QStringLiteral("a field of this type cannot be given as text");
        return false;
    }
}

} // namespace TypedValue
