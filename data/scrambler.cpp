/*
 * Turns a collection password into the stored letters and checks typed passwords against them.
 * setPassword scrambles the password with itself as key, and checkPassword unscrambles the stored
 * or given form with the typed text, accepting it only when the result equals what was typed; rc4
 * runs the same in both directions.
 */
#include "data/scrambler.h"

#include "data/collectiondb.h"

#include <QRandomGenerator>

#include <utility>

const char StringScrambler::kDefaultKey[] = "6UIwus%8%8%0%2-UoahRhBpzof";
const char StringScrambler::kCoreDefaultKey[] = "703061268Yjjllhd";
const char StringScrambler::kEmptySentinel[] = "kqwtPLRna4hh72x8";

int StringScrambler::rc4(unsigned char *data, int length, const unsigned char *key, int keyLength)
{
    if (keyLength <= 0) {
        key = reinterpret_cast<const unsigned char *>(kCoreDefaultKey);
        keyLength = 16;
    }
    unsigned char k[256];
    unsigned char s[256];
    for (int i = 0, j = 0; i < 256; ++i) {
        k[i] = key[j];
        if (++j >= keyLength)
            j = 0;
        s[i] = static_cast<unsigned char>(i);
    }
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + k[i]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    int i = 0;
    int j = 0;
    for (int n = 0; n < length; ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        data[n] ^= s[(s[i] + s[j]) & 0xFF];
    }
    // A negative length changes nothing and reports 0.
    return length < 0 ? 0 : length;
}

QByteArray StringScrambler::keyBytes(const QString &key)
{
    if (key.isEmpty())
        return QByteArray(kDefaultKey);
    const int len = int(key.size());
    QByteArray k(16, '\0');
    // Example: key "abc" (length 3) gives "abcGHIJKLMNOPQRS": the fill starts at 'A'+3+0 and the
    // key's characters then cover the first three places; keys longer than 16 characters are cut
    // to 16.
    for (int i = 0; i < 16; ++i)
        k[i] = char('A' + qMin(len, 15) + i);
    const QByteArray latin = key.left(16).toLatin1();
    for (int i = 0; i < latin.size(); ++i)
        k[i] = latin.at(i);
    return k;
}

void StringScrambler::scramble(QString &text, const QString &key)
{
    // An empty password still yields a full scrambled form, which unscramble turns back into an
    // empty text.
    if (text.isEmpty())
        text = QString::fromLatin1(kEmptySentinel);
    QRandomGenerator *rng = QRandomGenerator::global();
    // The random letters make each scramble of the same text differ; unscramble drops them, since
    // they sit at positions h-1 and n-1.
    const QChar c1 = QLatin1Char(char('a' + rng->bounded(22)));
    const QChar c2 = QLatin1Char(char('A' + rng->bounded(22)));
    QByteArray plain = (text + c1 + text + c2).toLatin1(); // other characters become "?"
    const QByteArray k = keyBytes(key);
    rc4(reinterpret_cast<unsigned char *>(plain.data()), int(plain.size()),
        reinterpret_cast<const unsigned char *>(k.constData()), int(k.size()));
    QString out;
    out.reserve(plain.size() * 2);
    for (char ch : std::as_const(plain)) {
        const unsigned char b = static_cast<unsigned char>(ch);
        out += QLatin1Char(char('a' + (b & 0x0F)));
        out += QLatin1Char(char('A' + (b >> 4)));
    }
    text = out;
}

bool StringScrambler::unscramble(QString &text, const QString &key)
{
    if (text.size() < 8)
        return false;
    const int n = int(text.size() / 2);
    QByteArray bytes(n, '\0');
    for (int i = 0; i < n; ++i) {
        const int lo = text.at(2 * i).unicode();
        const int hi = text.at(2 * i + 1).unicode();
        // 113 is ('A'*16 + 'a') mod 256, so both letter offsets go at once: "cB" gives
        // 66*16+99-113 = 1042, & 0xFF = 18 = 0x12.
        bytes[i] = char((hi * 16 + lo - 113) & 0xFF);
    }
    const QByteArray k = keyBytes(key);
    rc4(reinterpret_cast<unsigned char *>(bytes.data()), n, reinterpret_cast<const unsigned char *>(k.constData()),
        int(k.size()));
    // A plain text of length L gives two halves of L+1 bytes, so h = L+1; the halves must agree in
    // their first L bytes, and those L bytes are kept.
    const int h = n / 2;
    for (int i = 0; i <= h - 2; ++i)
        if (bytes.at(i) != bytes.at(h + i))
            return false;
    QString plain = QString::fromLatin1(bytes.constData(), qMax(0, h - 1));
    if (plain == QLatin1String(kEmptySentinel))
        plain.clear();
    text = plain;
    return true;
}

bool CCollectionDB::passwordAllowed(const QString &password)
{
    // Characters above 0xFF would become "?" in scramble's Latin-1 conversion; an empty password
    // passes and means none.
    for (QChar c : password)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

QString CCollectionDB::passwordRefusedText()
{
    return QStringLiteral("A password can only hold Latin-1 characters (letters of Western European languages, "
                          "digits and signs). Please choose another password.");
}

void CCollectionDB::setPassword(const QString &pw)
{
    // A refused request leaves the stored password as it was and reports nothing.
    if (cannotBeProtected() || !passwordAllowed(pw))
        return;
    if (pw.isEmpty()) {
        passwordFlag = 0;
        password.clear();
        return;
    }
    passwordFlag = 1;
    QString s = pw;
    // Only typing this same text can unscramble it again.
    StringScrambler::scramble(s, pw);
    password = s;
}

bool CCollectionDB::checkPassword(const QString &typed, const QString &scrambledOverride) const
{
    if (scrambledOverride.isEmpty()) {
        if (passwordFlag == 0 || password.isEmpty())
            return true;
        QString copy = password;
        // Only a successful unscramble counts: a failed one leaves the stored
        // letters in the copy, and those must never open the collection.
        if (!StringScrambler::unscramble(copy, typed))
            return false;
        return !copy.isEmpty() && copy == typed;
    }
    // An override is checked even when the collection has no password; an empty typed text never
    // matches it.
    if (typed.isEmpty())
        return false;
    QString copy = scrambledOverride;
    return StringScrambler::unscramble(copy, typed) && copy == typed;
}
