/*
 * Checks and converts ISBNs and EAN-13 codes. Each ISBN function first runs the text through
 * normalized, so hyphens, blanks and letters never reach the checksums. An ISBN-10 weights its
 * digits 10 down to 1, and the sum must be divisible by 11. An ISBN-13 weights them 1, 3, 1, 3 and
 * so on, and the sum must be divisible by 10.
 */
#include "lookup/isbn.h"

#include <algorithm>

namespace Isbn {

QString normalized(const QString &text)
{
    QString s;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            s += c;
        else if (c == QLatin1Char('x') || c == QLatin1Char('X'))
            s += QLatin1Char('X');
    }
    // An "X" only stands as the last character of an ISBN-10.
    const int x = int(s.indexOf(QLatin1Char('X')));
    // An X anywhere else, or in a string of another length, is dropped: "12X" becomes "12".
    if (x >= 0 && !(s.size() == 10 && x == 9))
        return s.remove(QLatin1Char('X'));
    return s;
}

bool isValid(const QString &text)
{
    const QString s = normalized(text);
    // For "0306406152": 0·10+3·9+0·8+6·7+4·6+0·5+6·4+1·3+5·2+2·1 = 132 = 12·11, so it is valid.
    if (s.size() == 10) {
        int sum = 0;
        for (int i = 0; i < 10; ++i) {
            const int v = s.at(i) == QLatin1Char('X') ? 10 : s.at(i).digitValue();
            sum += v * (10 - i);
        }
        return sum % 11 == 0;
    }
    if (s.size() == 13) {
        int sum = 0;
        for (int i = 0; i < 13; ++i)
            sum += s.at(i).digitValue() * (i % 2 ? 3 : 1);
        return sum % 10 == 0;
    }
    return false;
}

bool hasWrongCheckDigit(const QString &text)
{
    const int n = int(normalized(text).size());
    return (n == 10 || n == 13) && !isValid(text);
}

QString toIsbn13(const QString &text)
{
    const QString s = normalized(text);
    // A 13-character result is returned without checking its check digit.
    if (s.size() == 13)
        return s;
    if (s.size() != 10 || !isValid(s))
        return QString();
    QString t = QStringLiteral("978") + s.left(9);
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += t.at(i).digitValue() * (i % 2 ? 3 : 1);
    // The outer % 10 turns a sum ending in 0 into check digit 0. For "0306406152", the twelve
    // digits give 93, so the check digit is 7: 9780306406157.
    t += QString::number((10 - sum % 10) % 10);
    return t;
}

bool isBookEan(const QString &code)
{
    return code.size() == 13 && (code.startsWith(QLatin1String("978")) || code.startsWith(QLatin1String("979")))
           && std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.isDigit(); });
}

bool isOtherProductEan(const QString &code)
{
    return code.size() == 13 && std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.isDigit(); })
           && !isBookEan(code);
}

} // namespace Isbn
