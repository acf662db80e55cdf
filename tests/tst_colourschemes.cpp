#include "app/colourschemes.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// A desktop palette: light (black on white) or dark (light grey on near black).
QPalette desktopPalette(bool dark)
{
    QPalette p;
    const QColor ground = dark ? QColor(0x2a, 0x2e, 0x32) : QColor(0xef, 0xf0, 0xf1);
    const QColor base = dark ? QColor(0x1b, 0x1e, 0x20) : QColor(0xff, 0xff, 0xff);
    const QColor text = dark ? QColor(0xfc, 0xfc, 0xfc) : QColor(0x23, 0x26, 0x29);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(g, QPalette::Window, ground);
        p.setColor(g, QPalette::Base, base);
        p.setColor(g, QPalette::Text, text);
        p.setColor(g, QPalette::WindowText, text);
        p.setColor(g, QPalette::Button, ground);
        p.setColor(g, QPalette::ButtonText, text);
    }
    return p;
}

// The colours named in a value: "#rrggbb", white and black.
QList<QColor> colours(const QString &value)
{
    QList<QColor> out;
    static const QRegularExpression c(QStringLiteral("#[0-9a-fA-F]{6}\\b|\\bwhite\\b|\\bblack\\b"));
    for (auto m = c.globalMatch(value); m.hasNext();)
        out << QColor(m.next().captured(0));
    return out;
}

struct SheetRule {
    QString selector;
    QHash<QString, QString> decls;
};

QList<SheetRule> rulesOf(const QString &sheet)
{
    QList<SheetRule> out;
    static const QRegularExpression rule(QStringLiteral("([^{}]+)\\{([^}]*)\\}"));
    for (auto m = rule.globalMatch(sheet); m.hasNext();) {
        const auto r = m.next();
        SheetRule sr;
        sr.selector = r.captured(1).trimmed();
        for (const QString &d : r.captured(2).split(QLatin1Char(';'))) {
            const qsizetype colon = d.indexOf(QLatin1Char(':'));
            if (colon > 0)
                sr.decls.insert(d.left(colon).trimmed(), d.mid(colon + 1).trimmed());
        }
        out << sr;
    }
    return out;
}

// Every text of the sheet against its ground: the rule's background (every
// stop of a gradient), or the window's when it has none; a state rule with a
// ground of its own and no colour, against its plain rule's colour. Returns
// the failures.
QStringList unreadable(const QString &sheet, const QColor &top, const QColor &bottom)
{
    QStringList failures;
    const QList<SheetRule> rules = rulesOf(sheet);
    for (int i = 0; i < rules.size(); ++i) {
        const SheetRule &r = rules.at(i);
        QList<QColor> grounds = colours(
            r.decls.value(QStringLiteral("background"), r.decls.value(QStringLiteral("background-color"))));
        QList<QColor> text = colours(r.decls.value(QStringLiteral("color")));
        if (text.isEmpty() && !grounds.isEmpty())
            for (int k = i - 1; k >= 0 && text.isEmpty(); --k)
                if (rules.at(k).selector
                    == QString(r.selector).remove(QRegularExpression(QStringLiteral("(?<!:):(?!:)[a-z-]+$"))))
                    text = colours(rules.at(k).decls.value(QStringLiteral("color")));
        const QList<QColor> selection = colours(r.decls.value(QStringLiteral("selection-background-color")));
        if (!selection.isEmpty()) {
            const QList<QColor> selText = colours(r.decls.value(QStringLiteral("selection-color")));
            const double ratio = selText.isEmpty() ? 0 : CColourSchemes::contrast(selText.first(), selection.first());
            if (ratio < CColourSchemes::kTextContrast)
                failures << QStringLiteral("%1 (selection): %2").arg(r.selector).arg(ratio, 0, 'f', 2);
        }
        if (text.isEmpty())
            continue;
        if (grounds.isEmpty())
            grounds = {top, bottom};
        const double needed = r.selector.contains(QLatin1String(":disabled")) ? CColourSchemes::kDisabledContrast
                                                                              : CColourSchemes::kTextContrast;
        for (const QColor &g : grounds) {
            const double ratio = CColourSchemes::contrast(text.first(), g);
            if (ratio < needed)
                failures << QStringLiteral("%1: %2 on %3 is %4")
                                .arg(r.selector, text.first().name(), g.name())
                                .arg(ratio, 0, 'f', 2);
        }
    }
    return failures;
}

} // namespace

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
        QTest::newRow("white stays white")
            << QStringLiteral("a{color:#ffffff}") << QColor(200, 220, 255) << 0 << QStringLiteral("a{color:#ffffff}");
        QTest::newRow("white halves in graphite")
            << QStringLiteral("#FFFFFF") << QColor(255, 255, 255) << 50 << QStringLiteral("#7f7f7f");
        QTest::newRow("black stays black")
            << QStringLiteral("#000000;") << QColor(163, 124, 88) << 60 << QStringLiteral("#000000;");
        QTest::newRow("no colours unchanged") << QStringLiteral("QWidget { border: none; }") << QColor(99, 188, 249)
                                              << 0 << QStringLiteral("QWidget { border: none; }");
        QTest::newRow("short tail copied")
            << QStringLiteral("x #abc") << QColor(99, 188, 249) << 0 << QStringLiteral("x #abc");
        QTest::newRow("grey takes the hue")
            << QStringLiteral("#808080") << QColor(255, 0, 0) << 0 << QColor::fromHsl(0, 255, 128).name();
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
        QCOMPARE(s.names().size(), 11);
        QCOMPARE(s.names().first(), QStringLiteral("Silver"));
        QCOMPARE(s.names().at(9), QStringLiteral("Graphite"));
        QCOMPARE(s.names().last(), QStringLiteral("System"));
        QCOMPARE(s.currentIndex(), 0);
        QCOMPARE(s.sheet(1), CColourSchemes::silverTemplate(1, QStringLiteral("/img/")));
        QVERIFY(s.sheet(0).contains(QStringLiteral("/img/darrow.png")));
        s.select(9);
        QCOMPARE(s.currentIndex(), 9);
        QVERIFY(s.sheet(1).contains(QStringLiteral("#6e6e6e"))); // dddddd at half lightness
        s.select(11);
        QCOMPARE(s.currentIndex(), 9);
        s.select(-1);
        QCOMPARE(s.currentIndex(), 9);
        QCOMPARE(s.shOnImage, QStringLiteral("/img/shon.png"));
    }

    // Every text of every scheme reads at 4.5:1 on its ground (3:1 when
    // disabled), computed from the colours of the schemes' sheets: the window's
    // title, menu buttons and labels on the window's ground, the fields, lists,
    // headers and buttons on their own grounds, the menus and pop-up lists.
    void everyTextReadable_data()
    {
        QTest::addColumn<int>("scheme");
        QTest::addColumn<bool>("dark");
        const CColourSchemes s;
        for (int i = 0; i < s.names().size(); ++i)
            QTest::newRow(qPrintable(s.names().at(i))) << i << false;
        QTest::newRow("System, dark desktop") << int(CColourSchemes::kSystem) << true;
    }
    void everyTextReadable()
    {
        QFETCH(int, scheme);
        QFETCH(bool, dark);
        const QPalette palette = desktopPalette(dark);
        CColourSchemes s(QStringLiteral("/img/"), &palette);
        s.select(scheme);
        const QColor top = s.windowGround(0);
        const QColor bottom = s.windowGround(1);
        QStringList failures;
        for (const QColor &g : {top, bottom}) {
            if (CColourSchemes::contrast(s.windowText(), g) < CColourSchemes::kTextContrast)
                failures << QStringLiteral("window text %1 on %2").arg(s.windowText().name(), g.name());
            if (CColourSchemes::contrast(s.windowMutedText(), g) < CColourSchemes::kDisabledContrast)
                failures << QStringLiteral("disabled window text %1 on %2").arg(s.windowMutedText().name(), g.name());
        }
        for (int slot = 0; slot < CColourSchemes::kSlots; ++slot)
            for (const QString &f : unreadable(s.sheet(slot), top, bottom))
                failures << QStringLiteral("sheet %1, %2").arg(slot).arg(f);
        // A pop-up's entries are on the pop-up's own ground.
        const QList<QColor> popup = colours(rulesOf(s.popupSheet()).value(0).decls.value(QStringLiteral("background")));
        QCOMPARE(popup.size(), 1);
        for (const QString &f : unreadable(s.popupSheet(), popup.first(), popup.first()))
            failures << QStringLiteral("pop-ups, %1").arg(f);
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
    }

    // A disabled button has no fill that could pass for the main action: the
    // outlined one stays unfilled, the filled one gets a fill near the
    // window's ground; its text stands out less than an enabled one's.
    void disabledButtonsLookDisabled_data() { everyTextReadable_data(); }
    void disabledButtonsLookDisabled()
    {
        QFETCH(int, scheme);
        QFETCH(bool, dark);
        const QPalette palette = desktopPalette(dark);
        CColourSchemes s(QStringLiteral("/img/"), &palette);
        s.select(scheme);
        auto rule = [](const QString &sheet, const QString &selector) {
            for (const SheetRule &r : rulesOf(sheet))
                if (r.selector == selector)
                    return r;
            return SheetRule();
        };
        const QColor ground = s.windowGround(1);
        // Outlined (the window's menu buttons, a dialog's second buttons).
        const SheetRule outlined = rule(s.sheet(4), QStringLiteral("QPushButton"));
        const SheetRule outlinedOff = rule(s.sheet(4), QStringLiteral("QPushButton:disabled"));
        QCOMPARE(outlinedOff.decls.value(QStringLiteral("background")), QStringLiteral("transparent"));
        const QColor on = colours(outlined.decls.value(QStringLiteral("color"))).value(0);
        const QColor off = colours(outlinedOff.decls.value(QStringLiteral("color"))).value(0);
        QVERIFY(CColourSchemes::contrast(off, ground) < CColourSchemes::contrast(on, ground));
        // Filled (a dialog's main button): the disabled fill stands out from
        // the ground less than the enabled one.
        const SheetRule filled = rule(s.sheet(6), QStringLiteral("QPushButton"));
        const SheetRule filledOff = rule(s.sheet(6), QStringLiteral("QPushButton:disabled"));
        const QList<QColor> fill = colours(filled.decls.value(QStringLiteral("background")));
        const QList<QColor> fillOff = colours(filledOff.decls.value(QStringLiteral("background")));
        QVERIFY(!fill.isEmpty() && !fillOff.isEmpty());
        for (const QColor &c : fill)
            QVERIFY2(CColourSchemes::contrast(fillOff.first(), ground) < CColourSchemes::contrast(c, ground),
                     qPrintable(fillOff.first().name() + " " + c.name()));
    }

    // "System" follows the desktop's palette: a dark one gives a dark window
    // with light text, a light one a light window with dark text.
    void systemFollowsThePalette()
    {
        for (bool dark : {false, true}) {
            const QPalette palette = desktopPalette(dark);
            CColourSchemes s(QString(), &palette);
            s.select(CColourSchemes::kSystem);
            QCOMPARE(s.windowGround(0).lightness() < 128, dark);
            QCOMPARE(s.windowText().lightness() > 128, dark);
            QCOMPARE(s.tone(QColor(0xff, 0xff, 0xff)), palette.color(QPalette::Base));
        }
        // A later palette is followed at once.
        CColourSchemes s(QString(), nullptr);
        s.select(CColourSchemes::kSystem);
        s.setSystemPalette(desktopPalette(true));
        QVERIFY(s.windowGround(0).lightness() < 128);
        QVERIFY(s.sheet(0).contains(QColor(0x1b, 0x1e, 0x20).name()));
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
