#pragma once

#include <QChar>
#include <QString>

#include <optional>

// Numbers as the item form shows them and reads back what a user typed.
namespace NumberText {

// The shortest text that reads back as exactly the same number ("12345.67",
// "1e-07", "123456789012.5").
QString shortest(double value);

// The decimal sign of the program's language, given by its name in the
// language list ("Deutsch" writes ",", "English" "."): the sign the language's
// own locale writes; "." for a name no locale has.
QChar decimalSign(const QString &languageName);

// Reads a number typed into a Number field. Accepted: an optional sign,
// digits with "." or the language's decimal sign as decimal point, and an
// exponent ("1e-7"); the digits before the point may be set in groups of
// three apart by blanks or no-break spaces ("1 250.00"); blanks around it are
// ignored; an empty text is 0. Anything else (a unit, a currency, "1,250.5"
// in English, both signs at once, not a finite number) gives nothing. Where
// the decimal sign is not the point, a point after one to three digits
// followed by exactly three more ("1.250") gives nothing too, since the
// language writes its thousands that way: it could mean 1250 or 1.25.
std::optional<double> readNumber(const QString &text, QChar decimalSign);

// Whether readNumber refuses the text only because its point could be the
// language's thousands separator as well as a decimal point ("1.250").
bool pointIsAmbiguous(const QString &text, QChar decimalSign);

// Reads a whole number typed into an Integer field: an optional sign and
// digits, which may be grouped in threes as above; an empty text is 0.
// Nothing for anything else, or a number beyond the 32-bit range.
std::optional<qint32> readInteger(const QString &text);

} // namespace NumberText
