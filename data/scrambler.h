#pragma once

#include <QByteArray>
#include <QString>

// Turns a short text (a collection password) into a text of letters "a"-"p" and
// "A"-"P" and back. The text is doubled, each copy followed by a random letter,
// RC4-encrypted with key bytes derived from the key text, and written as two
// letters per byte, low half first. The scrambled form is stored in collection
// files, so every detail here is part of the file format.
class StringScrambler
{
public:
    // RC4 over data in place; a key length of 0 uses the built-in 16-byte key.
    static int rc4(unsigned char *data, int length, const unsigned char *key, int keyLength);

    // The key bytes for a key text: the default key for an empty text, else 16
    // bytes made of the text's first characters and "A" + min(len, 15) + i.
    static QByteArray keyBytes(const QString &key);

    // Replaces text by its scrambled form; always succeeds.
    static void scramble(QString &text, const QString &key);
    // Replaces text by the plain text and returns true, or returns false and
    // leaves text as it was.
    static bool unscramble(QString &text, const QString &key);

    static const char kDefaultKey[]; // "6UIwus%8%8%0%2-UoahRhBpzof"
    static const char kCoreDefaultKey[]; // "703061268Yjjllhd"
    static const char kEmptySentinel[]; // "kqwtPLRna4hh72x8"
};
