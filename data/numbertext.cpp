/*
 * Turns numbers into the text a form shows and reads typed text back. decimalSign maps a language
 * name to ',' or '.', and readNumber and pointIsAmbiguous take that sign. readNumber checks the
 * whole text against a pattern, swaps the decimal sign for '.', strips the grouping blanks and
 * only then converts with the C locale; readInteger does the same for whole numbers.
 */
#include "data/numbertext.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace NumberText {

namespace {

// The blanks allowed between groups of thousands: the space, the no-break
// space, the figure space, the thin space and the narrow no-break space.
const QString kBlanks = QStringLiteral("[ \\x{00A0}\\x{2007}\\x{2009}\\x{202F}]");

QString withoutBlanks(QString text)
{
    static const QRegularExpression blanks(kBlanks);
    return text.remove(blanks);
}

} // namespace

QString shortest(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QChar decimalSign(const QString &languageName)
{
    const QString name = languageName.trimmed();
    if (name.isEmpty())
        return QLatin1Char('.');
    const QList<QLocale> locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                            QLocale::AnyTerritory);
    for (const QLocale &l : locales) {
        if (l.nativeLanguageName().compare(name, Qt::CaseInsensitive) != 0
            && QLocale::languageToString(l.language()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The language's main country decides ("Deutsch": Germany, not Switzerland).
        const QString sign = QLocale(l.language()).decimalPoint();
        // Only a comma is passed on; any other sign a locale writes gives '.'.
        return sign == QStringLiteral(",") ? QLatin1Char(',') : QLatin1Char('.');
    }
    return QLatin1Char('.');
}

bool pointIsAmbiguous(const QString &text, QChar decimalSign)
{
    if (decimalSign == QLatin1Char('.'))
        return false;
    // With ',' as the sign, "1.250" and "-12.345" match and count as ambiguous, while "1.25" and
    // "1234.567" do not.
    static const QRegularExpression grouped(QStringLiteral("^[+-]?[1-9][0-9]{0,2}\\.[0-9]{3}$"));
    return grouped.match(text.trimmed()).hasMatch();
}

std::optional<double> readNumber(const QString &text, QChar decimalSign)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    if (pointIsAmbiguous(t, decimalSign))
        return std::nullopt;
    // With a comma sign, "1,5" becomes "1.5"; a text holding both ',' and '.' is refused instead
    // of guessing which of them groups.
    if (decimalSign != QLatin1Char('.') && t.contains(decimalSign)) {
        if (t.contains(QLatin1Char('.')))
            return std::nullopt;
        t.replace(decimalSign, QLatin1Char('.'));
    }
    // The digits are either grouped in threes by blanks or not grouped at all (possibly none),
    // followed by an optional fraction and exponent, so "1 250,5" passes once it is swapped to "1
    // 250.5".
    static const QRegularExpression form(QStringLiteral("^[+-]?(?:[0-9]{1,3}(?:%1[0-9]{3})+|[0-9]*)"
                                                        "(?:\\.[0-9]*)?(?:[eE][+-]?[0-9]+)?$")
                                             .arg(kBlanks));
    if (!form.match(t).hasMatch())
        return std::nullopt;
    t = withoutBlanks(t);
    // At least one digit before the exponent: "." and "e5" are no numbers.
    const qsizetype exponent = t.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    const QString mantissa = exponent < 0 ? t : t.left(exponent);
    if (!std::any_of(mantissa.cbegin(), mantissa.cend(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    bool ok = false;
    // The C locale always reads '.' as the decimal point, whatever the program's language.
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint32> readInteger(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    static const QRegularExpression form(QStringLiteral("^[+-]?(?:[0-9]{1,3}(?:%1[0-9]{3})+|[0-9]+)$").arg(kBlanks));
    if (!form.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    // The value is parsed as 64-bit first, so 2147483648 fails the range check below instead of
    // wrapping.
    const qlonglong value = withoutBlanks(t).toLongLong(&ok, 10);
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

} // namespace NumberText
