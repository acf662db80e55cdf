// The password scrambler and the collection password checks.
#include "testenv.h"

#include "data/collectiondb.h"
#include "data/scrambler.h"

#include <QtTest>

namespace {
QByteArray rc4(const QByteArray &key, QByteArray data)
{
    // The array is changed in place; data is a copy, so the caller's bytes stay as they were.
    StringScrambler::rc4(reinterpret_cast<unsigned char *>(data.data()), int(data.size()),
                         reinterpret_cast<const unsigned char *>(key.constData()), int(key.size()));
    return data;
}
// Each scrambled byte is two letters, the low four bits as 'a' to 'p' at even positions and the
// high four bits as 'A' to 'P' at odd ones, as built by hand in unscramblesAHandMadeText.
bool onlyScrambleLetters(const QString &s)
{
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const bool ok = i % 2 == 0 ? (c >= QLatin1Char('a') && c <= QLatin1Char('p'))
                                   : (c >= QLatin1Char('A') && c <= QLatin1Char('P'));
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

class TestScrambler : public QObject
{
    Q_OBJECT
    TestHome home;

    // A collection that may be protected: it has a file name, a folder and an item.
    void makeProtectable(CCollectionDB &db)
    {
        db.location = CollectionLocation::ofFile(home.path() + QLatin1Char('/') + QStringLiteral("Books.bth"),
                                                 CPictureFolder::New);
        // One item is enough, since setPassword refuses a collection without items.
        db.appendItem(new ItemRec);
    }

private slots:
    void rc4PublishedVectors_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("cipherHex");
        QTest::newRow("Key") << QByteArray("Key") << QByteArray("Plaintext") << QByteArray("bbf316e8d940af0ad3");
        QTest::newRow("Wiki") << QByteArray("Wiki") << QByteArray("pedia") << QByteArray("1021bf0420");
        QTest::newRow("Secret") << QByteArray("Secret") << QByteArray("Attack at dawn")
                                << QByteArray("45a01f645fc35b383552544b9bf5");
    }
    void rc4PublishedVectors()
    {
        QFETCH(QByteArray, key);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, cipherHex);
        QCOMPARE(rc4(key, plain).toHex(), cipherHex);
        // Running rc4 twice with the same key gives back the plain text.
        QCOMPARE(rc4(key, rc4(key, plain)), plain);
    }

    void rc4WithoutKeyUsesTheBuiltInKey()
    {
        QByteArray data("some bytes to encrypt");
        QByteArray viaEmpty = data;
        QCOMPARE(
            StringScrambler::rc4(reinterpret_cast<unsigned char *>(viaEmpty.data()), int(viaEmpty.size()), nullptr, 0),
            int(data.size()));
        QCOMPARE(viaEmpty, rc4(QByteArray("703061268Yjjllhd"), data));
    }

    void keyBytes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QString() << QByteArray("6UIwus%8%8%0%2-UoahRhBpzof");
        // three characters, then "A" + 3 + i for i = 3..15
        QTest::newRow("abc") << QStringLiteral("abc") << QByteArray("abcGHIJKLMNOPQRS");
        QTest::newRow("sixteen") << QStringLiteral("0123456789abcdef") << QByteArray("0123456789abcdef");
        QTest::newRow("longer") << QStringLiteral("0123456789abcdefXYZ") << QByteArray("0123456789abcdef");
        // The rule is 'A' + length + i: for fifteen characters the last byte is 'A' + 15 + 15 =
        // '_'.
        QTest::newRow("fifteen") << QStringLiteral("0123456789abcde") << QByteArray("0123456789abcde_");
    }
    void keyBytes()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, bytes);
        QCOMPARE(StringScrambler::keyBytes(key), bytes);
    }

    void scrambledLengths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("letters");
        // A text gives text, 'c', text, 'D' as bytes, as in unscramblesAHandMadeText: "x" is 4
        // bytes, 8 letters, and "secret" is 14 bytes, 28 letters.
        QTest::newRow("empty uses the sentinel") << QString() << 68;
        QTest::newRow("one character") << QStringLiteral("x") << 8;
        QTest::newRow("word") << QStringLiteral("secret") << 28;
    }
    void scrambledLengths()
    {
        QFETCH(QString, text);
        QFETCH(int, letters);
        QString s = text;
        // The text serves as its own key.
        StringScrambler::scramble(s, text);
        QCOMPARE(s.size(), letters);
        QVERIFY2(onlyScrambleLetters(s), qPrintable(s));
        QVERIFY(StringScrambler::unscramble(s, text));
        // A null text comes back as an empty, non-null string.
        QCOMPARE(s, text.isNull() ? QString(QLatin1String("")) : text);
    }

    void unscramblesAHandMadeText()
    {
        // "pw", "c", "pw", "D" encrypted with the key bytes of "pw", two letters per byte.
        const QByteArray cipher = rc4(QByteArray("pwEFGHIJKLMNOPQR"), QByteArray("pwcpwD"));
        QString letters;
        for (char ch : cipher) {
            const auto b = static_cast<unsigned char>(ch);
            letters += QLatin1Char(char('a' + (b & 15)));
            letters += QLatin1Char(char('A' + (b >> 4)));
        }
        QString s = letters;
        QVERIFY(StringScrambler::unscramble(s, QStringLiteral("pw")));
        QCOMPARE(s, QStringLiteral("pw"));
        QString wrong = letters;
        // A key that differs only in letter case fails, and the text is left unchanged.
        QVERIFY(!StringScrambler::unscramble(wrong, QStringLiteral("pW")));
        QCOMPARE(wrong, letters);
    }

    void shortTextsNeverUnscramble()
    {
        // Seven letters, an odd count and fewer than the eight a one-character text makes.
        QString s = QStringLiteral("aAbBcCd");
        QVERIFY(!StringScrambler::unscramble(s, QStringLiteral("x")));
    }

    void checkPassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("granted");
        QTest::newRow("right") << QStringLiteral("Odysseus") << true;
        QTest::newRow("other letter case") << QStringLiteral("odysseus") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("prefix") << QStringLiteral("Odyss") << false;
        QTest::newRow("the stored letters") << QStringLiteral("<stored>") << false;
    }
    void checkPassword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, granted);
        CCollectionDB db(nullptr);
        makeProtectable(db);
        db.setPassword(QStringLiteral("Odysseus"));
        // A password set on a collection with a file and an item turns the flag to 1.
        QCOMPARE(db.passwordFlag, 1);
        if (typed == QLatin1String("<stored>"))
            typed = db.password; // readable by anyone in the file: must not open it
        QCOMPARE(db.checkPassword(typed), granted);
        // The same rule for a file's password given as override.
        CCollectionDB other(nullptr);
        // The second argument stands in for the collection's own stored password.
        QCOMPARE(other.checkPassword(typed, db.password), granted);
    }

    void unprotectedCollectionsOpen()
    {
        CCollectionDB db(nullptr);
        QVERIFY(db.checkPassword(QStringLiteral("anything")));
        makeProtectable(db);
        db.setPassword(QStringLiteral("pw"));
        // Clearing the password turns protection off again.
        db.setPassword(QString());
        QCOMPARE(db.passwordFlag, 0);
        QVERIFY(db.password.isEmpty());
        QVERIFY(db.checkPassword(QString()));
    }

    void setPasswordNeedsAFileAndItems_data()
    {
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<bool>("hasItem");
        QTest::newRow("no file") << false << true;
        QTest::newRow("no items") << true << false;
    }
    void setPasswordNeedsAFileAndItems()
    {
        QFETCH(bool, hasFile);
        QFETCH(bool, hasItem);
        CCollectionDB db(nullptr);
        if (hasFile) {
            db.location = CollectionLocation::ofFile(home.path() + QLatin1Char('/') + QStringLiteral("B.bth"),
                                                     CPictureFolder::New);
        }
        if (hasItem)
            db.appendItem(new ItemRec);
        db.setPassword(QStringLiteral("pw"));
        // Without a file or without items, setPassword leaves the collection unprotected.
        QCOMPARE(db.passwordFlag, 0);
        QVERIFY(db.password.isEmpty());
    }
};

QTEST_MAIN(TestScrambler)
#include "tst_scrambler.moc"
