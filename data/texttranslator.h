#pragma once

#include <QString>

#include <functional>

// Turns an English message text into the user's language. The storage code
// takes one where it names things inside its messages; an empty one leaves
// the texts in English (the command-line tool).
using TextTranslator = std::function<QString(const QString &)>;

inline QString translated(const TextTranslator &tr, const QString &text)
{
    return tr ? tr(text) : text;
}
