#include "app/colourschemes.h"

#include <QtTest>

class TestColourSchemes : public QObject
{
    Q_OBJECT
private slots:
    void recolour_data()
    {
        QTest::addColumn<QString>("tmpl");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("factor");
        QTest::addColumn<QString>("result");
        QTest::newRow("white stays white") << QStringLiteral("a{color:#ffffff}") << QColor(200, 220, 255) << 0
                                           << QStringLiteral("a{color:#ffffff}");
        QTest::newRow("white halves in graphite") << QStringLiteral("#FFFFFF") << QColor(255, 255, 255) << 50
                                                  << QStringLiteral("#7f7f7f");
        QTest::newRow("black stays black") << QStringLiteral("#000000;") << QColor(163, 124, 88) << 60
                                           << QStringLiteral("#000000;");
        QTest::newRow("no colours unchanged") << QStringLiteral("QWidget { border: none; }") << QColor(99, 188, 249)
                                              << 0 << QStringLiteral("QWidget { border: none; }");
        QTest::newRow("short tail copied") << QStringLiteral("x #abc") << QColor(99, 188, 249) << 0
                                           << QStringLiteral("x #abc");
        QTest::newRow("grey takes the hue") << QStringLiteral("#808080") << QColor(255, 0, 0) << 0
                                            << QColor::fromHsl(0, 255, 128).name();
    }
    void recolour()
    {
        QFETCH(QString, tmpl);
        QFETCH(QColor, colour);
        QFETCH(int, factor);
        QFETCH(QString, result);
        QCOMPARE(CColourSchemes::recolour(tmpl, colour, factor), result);
    }

    void schemesAndSelect()
    {
        CColourSchemes s(QStringLiteral("/img/"));
        QCOMPARE(s.names().size(), 10);
        QCOMPARE(s.names().first(), QStringLiteral("Silver"));
        QCOMPARE(s.names().last(), QStringLiteral("Graphite"));
        QCOMPARE(s.currentIndex(), 0);
        QCOMPARE(s.sheet(1), CColourSchemes::silverTemplate(1, QStringLiteral("/img/")));
        QVERIFY(s.sheet(0).contains(QStringLiteral("/img/darrow.png")));
        s.select(9);
        QCOMPARE(s.currentIndex(), 9);
        QVERIFY(s.sheet(1).contains(QStringLiteral("#6e6e6e"))); // dddddd at half lightness
        s.select(10);
        QCOMPARE(s.currentIndex(), 9);
        s.select(-1);
        QCOMPARE(s.currentIndex(), 9);
        QCOMPARE(s.shOnImage, QStringLiteral("/img/shon.png"));
    }

    void templatesHoldOnlyGreys()
    {
        // Every colour of the templates is "#" and six hex digits and a grey,
        // so that recolouring reaches all of them.
        QRegularExpression hash(QStringLiteral("#(.{0,6})"));
        for (int slot = 0; slot < CColourSchemes::kSlots; ++slot) {
            const QString t = CColourSchemes::silverTemplate(slot, QString());
            auto it = hash.globalMatch(t);
            while (it.hasNext()) {
                const QString hex = it.next().captured(1);
                QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{6}$")).match(hex).hasMatch(), qPrintable(hex));
                QVERIFY2(hex.mid(0, 2) == hex.mid(2, 2) && hex.mid(2, 2) == hex.mid(4, 2), qPrintable(hex));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestColourSchemes)
#include "tst_colourschemes.moc"
