#pragma once

#include <QString>

// ISBN helpers: the check digit of ISBN-10 and ISBN-13, and the ISBN-13 form
// of an ISBN-10.
namespace Isbn {

// The text's digits (and a final "X" of a ten-character ISBN), hyphens and
// blanks left out.
QString normalized(const QString &text);
// True for a normalized ISBN-10 or ISBN-13 whose check digit is right.
bool isValid(const QString &text);
// True when the text looks like an ISBN (10 or 13 characters once normalized)
// but its check digit is wrong: the forms mark such an entry.
bool hasWrongCheckDigit(const QString &text);
// "978" + the first nine digits + the new check digit; empty when the text
// is not a valid ISBN-10. An ISBN-13 comes back normalized.
QString toIsbn13(const QString &text);
// True for a 13-digit code in a book's range (978 or 979), the EAN-13 of an ISBN.
bool isBookEan(const QString &code);
// True for a 13-digit code outside the book ranges: another product's EAN-13.
bool isOtherProductEan(const QString &code);

} // namespace Isbn
