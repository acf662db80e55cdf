// Numbers in the item form: the text it shows reads back as the same number,
// and what a user types is read or refused, never guessed.
#include "data/numbertext.h"

#include <QtTest>

#include <cmath>
#include <limits>

// Each *_data slot feeds its rows to the slot of the same name. Every row either gives the exact
// expected value or expects a refusal.
class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    // The shown text is the shortest that reads back to the same double. Very small values switch
    // to exponent form with a two-digit exponent, as in 1e-07, and the largest double needs 17
    // significant digits.
    void shortestReadsBack_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("price") << 12345.67 << "12345.67";
        QTest::newRow("just below a round number") << 99999.99 << "99999.99";
        QTest::newRow("many digits") << 0.123456789 << "0.123456789";
        QTest::newRow("tiny") << 1e-7 << "1e-07";
        QTest::newRow("large with a fraction") << 123456789012.5 << "123456789012.5";
        QTest::newRow("negative") << -0.5 << "-0.5";
        QTest::newRow("seven digits") << 1234567.0 << "1234567";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("a tenth") << 0.1 << "0.1";
        QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.7976931348623157e+308";
    }
    void shortestReadsBack()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        QCOMPARE(NumberText::shortest(value), shown);
        // Each shown text must also read back in a comma session. That works because no text here
        // has exactly three digits after its point, the shape a comma session can refuse.
        for (QChar sign : {QLatin1Char('.'), QLatin1Char(',')}) {
            const std::optional<double> read = NumberText::readNumber(shown, sign);
            QVERIFY(read.has_value());
            // QCOMPARE on doubles is fuzzy, so the bytes are compared to prove the exact value
            // came back.
            QCOMPARE(std::memcmp(&*read, &value, sizeof value), 0); // bit for bit
        }
    }

    // Language names are matched regardless of letter case, and an empty or unknown name falls
    // back to a point.
    void decimalSign_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QChar>("sign");
        QTest::newRow("German") << "Deutsch" << QChar(u',');
        QTest::newRow("English") << "English" << QChar(u'.');
        QTest::newRow("French, in other case") << "FRANÇAIS" << QChar(u',');
        QTest::newRow("none set") << "" << QChar(u'.');
        QTest::newRow("unknown") << "Klingon Imperial" << QChar(u'.');
    }
    void decimalSign()
    {
        QFETCH(QString, language);
        QFETCH(QChar, sign);
        QCOMPARE(NumberText::decimalSign(language), sign);
    }

    // Blanks around the number are trimmed, and empty text reads as 0. A sign, a missing side of
    // the point and an exponent are all accepted. Digit groups split by a blank or a no-break
    // space must have exactly three digits and come before the decimal sign. In a comma session a
    // point still works as the decimal sign, except in the ambiguous thousands shape. Anything
    // else is refused: units, words, hex, nan, inf, overflow and non-ASCII digits.
    void readNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QChar>("sign");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("value");
        const QChar point(u'.');
        const QChar comma(u',');
        QTest::newRow("plain") << "12.5" << point << true << 12.5;
        QTest::newRow("blanks around") << " 3e2 " << point << true << 300.0;
        QTest::newRow("empty is 0") << "" << point << true << 0.0;
        QTest::newRow("only blanks is 0") << "   " << point << true << 0.0;
        QTest::newRow("sign") << "-0.5" << point << true << -0.5;
        QTest::newRow("plus sign") << "+7" << point << true << 7.0;
        QTest::newRow("no digits before the point") << ".25" << point << true << 0.25;
        QTest::newRow("no digits after the point") << "5." << point << true << 5.0;
        QTest::newRow("exponent") << "1e-7" << point << true << 1e-7;
        QTest::newRow("German comma") << "12,50" << comma << true << 12.5;
        QTest::newRow("German session, point") << "12.50" << comma << true << 12.5;
        // Grouping blanks and a comma decimal sign work together in a comma session.
        QTest::newRow("German grouped") << "1 250,75" << comma << true << 1250.75;
        // German writes its thousands with a point: "1.250" could be either.
        QTest::newRow("German, a point before three digits") << "1.250" << comma << false << 0.0;
        QTest::newRow("German, the same with a sign") << "-12.345" << comma << false << 0.0;
        // With two or four digits after it, or after a nought or a four-digit integer part, a
        // point cannot be a thousands mark, so it reads as the decimal sign.
        QTest::newRow("German, a point before two digits") << "1.25" << comma << true << 1.25;
        QTest::newRow("German, a point before four digits") << "1.2500" << comma << true << 1.25;
        QTest::newRow("German, a point after four digits") << "1250.500" << comma << true << 1250.5;
        QTest::newRow("German, a point after a nought") << "0.250" << comma << true << 0.25;
        // The same "1.250" is unambiguous when the point is the session's own sign.
        QTest::newRow("English, a point before three digits") << "1.250" << point << true << 1.25;
        QTest::newRow("grouped by a blank") << "1 250.00" << point << true << 1250.0;
        QTest::newRow("grouped twice") << "-12 345 678.5" << point << true << -12345678.5;
        // Both U+00A0 and U+202F count as group separators, and they may be mixed in one number.
        QTest::newRow("grouped by no-break spaces")
            << QStringLiteral("1\u00A0250\u202F000") << point << true << 1250000.0;
        QTest::newRow("no-break space around") << QStringLiteral("\u00A042\u00A0") << point << true << 42.0;
        QTest::newRow("currency after") << "12.50 EUR" << point << false << 0.0;
        QTest::newRow("currency sign") << QStringLiteral("€12.50") << point << false << 0.0;
        QTest::newRow("a word") << "twelve" << point << false << 0.0;
        QTest::newRow("comma in English") << "12,50" << point << false << 0.0;
        QTest::newRow("comma thousands in English") << "1,250.50" << point << false << 0.0;
        QTest::newRow("both signs in German") << "1.250,50" << comma << false << 0.0;
        QTest::newRow("two points") << "1.2.3" << point << false << 0.0;
        QTest::newRow("a group of two") << "1 25.00" << point << false << 0.0;
        QTest::newRow("a group of four") << "1 2500" << point << false << 0.0;
        QTest::newRow("a blank after the point") << "1.250 5" << point << false << 0.0;
        QTest::newRow("only a point") << "." << point << false << 0.0;
        QTest::newRow("only a sign") << "-" << point << false << 0.0;
        QTest::newRow("only an exponent") << "e5" << point << false << 0.0;
        QTest::newRow("hex") << "0x10" << point << false << 0.0;
        QTest::newRow("not a number") << "nan" << point << false << 0.0;
        QTest::newRow("infinity") << "inf" << point << false << 0.0;
        // A value that would overflow to infinity is refused rather than clamped.
        QTest::newRow("too large") << "1e999" << point << false << 0.0;
        QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << point << false << 0.0;
    }
    // The expected value is only compared for readable rows; unreadable rows carry 0 as filler.
    void readNumber()
    {
        QFETCH(QString, text);
        QFETCH(QChar, sign);
        QFETCH(bool, readable);
        QFETCH(double, value);
        const std::optional<double> read = NumberText::readNumber(text, sign);
        QCOMPARE(read.has_value(), readable);
        if (readable)
            QCOMPARE(*read, value);
    }

    // Integers follow the same rules for trimming, empty text and grouping. They must fit in 32
    // bits, and any point, comma, exponent or unit is refused.
    void readInteger_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << "412" << true << 412;
        QTest::newRow("blanks around") << " 412 " << true << 412;
        QTest::newRow("empty is 0") << "" << true << 0;
        QTest::newRow("negative") << "-3" << true << -3;
        QTest::newRow("grouped") << "1 250" << true << 1250;
        QTest::newRow("grouped by a no-break space") << QStringLiteral("1\u00A0250") << true << 1250;
        QTest::newRow("largest") << "2147483647" << true << 2147483647;
        // The literal is written as a 64-bit value and narrowed, because -2147483648 parses as
        // minus applied to a value too large for int.
        QTest::newRow("smallest") << "-2 147 483 648" << true << int(-2147483648LL);
        // One past INT32_MAX is refused rather than wrapped.
        QTest::newRow("too large") << "2147483648" << false << 0;
        QTest::newRow("a fraction") << "4.5" << false << 0;
        QTest::newRow("a comma") << "4,5" << false << 0;
        QTest::newRow("hex") << "0x10" << false << 0;
        QTest::newRow("a unit") << "412 pages" << false << 0;
        QTest::newRow("a group of two") << "12 50" << false << 0;
        QTest::newRow("an exponent") << "1e3" << false << 0;
    }
    void readInteger()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(int, value);
        const std::optional<qint32> read = NumberText::readInteger(text);
        QCOMPARE(read.has_value(), readable);
        if (readable)
            QCOMPARE(*read, value);
    }
};

// Only number parsing is tested, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
