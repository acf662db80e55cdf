// The entries of the settings and currency dialogs and the values they store.
#include "testenv.h"

#include "app/settingschoices.h"

#include <QtTest>

using namespace SettingsChoices;

class TestSettingsChoices : public QObject
{
    Q_OBJECT
    TestHome home;

private slots:
    // The dialog's eight auto-save entries map in order to the minutes below. Index 8 lies past
    // the end and -1 is what QComboBox reports when no entry is chosen; both fall back to 5
    // minutes, the value of entry 2.
    void autoSave_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("minutes");
        const int expected[] = {1, 3, 5, 15, 30, 60, 120, 0};
        // The loop count must match the length of expected, or rows read past the array.
        for (int i = 0; i < 8; ++i)
            QTest::addRow("entry %d", i) << i << expected[i];
        QTest::newRow("past the end") << 8 << 5;
        QTest::newRow("none chosen") << -1 << 5;
    }
    void autoSave()
    {
        QFETCH(int, index);
        QFETCH(int, minutes);
        QCOMPARE(autoSaveMinutesForIndex(index), minutes);
    }

    // There are seven backup entries, with 0 meaning "Backup OFF". Index 7 (past the end) and -1
    // both fall back to 3, the value of entry 3.
    void backupCount_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        const int expected[] = {10, 7, 5, 3, 2, 1, 0};
        for (int i = 0; i < 7; ++i)
            QTest::addRow("entry %d", i) << i << expected[i];
        QTest::newRow("past the end") << 7 << 3;
        QTest::newRow("none chosen") << -1 << 3;
    }
    void backupCount()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QCOMPARE(backupCountForIndex(index), count);
    }

    // Stored codes do not follow entry order: the last entry, "Don't check", stores 0. Index -1
    // falls back to 1, the code of the first entry.
    void updateCheck_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("code");
        QTest::newRow("Everyday") << 0 << 1;
        QTest::newRow("Once a week") << 1 << 2;
        QTest::newRow("Once a month") << 2 << 3;
        QTest::newRow("Don't check") << 3 << 0;
        QTest::newRow("none chosen") << -1 << 1;
    }
    void updateCheck()
    {
        QFETCH(int, index);
        QFETCH(int, code);
        QCOMPARE(updateCheckForIndex(index), code);
        // The caption list must have one entry per index mapped above, so the combo and the
        // mapping stay the same length.
        QCOMPARE(updateCheckCaptions().size(), 4);
    }

    // Here the stored value equals the index. Out-of-range indexes on either side give 0, the
    // "Show" value.
    void startupAnimation_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("value");
        QTest::newRow("Show") << 0 << 0;
        QTest::newRow("Show (Sound Off)") << 1 << 1;
        QTest::newRow("Don't show") << 2 << 2;
        QTest::newRow("none chosen") << -1 << 0;
        QTest::newRow("past the end") << 3 << 0;
    }
    void startupAnimation()
    {
        QFETCH(int, index);
        QFETCH(int, value);
        QCOMPARE(startupAnimationForIndex(index), value);
    }

    // Every stored value shows the entry that stores it again; a value with no
    // entry shows the entry whose value an "Ok" would store.
    void storedValuesShowTheirEntry_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("storedAgain");
        // Values that have an entry must give back exactly the same value after mapping to an
        // index and back.
        for (int m : {1, 3, 5, 15, 30, 60, 120, 0})
            QTest::addRow("auto save %d", m) << "autosave" << m << m;
        // 7 minutes has no entry. Whatever index the lookup picks, storing it gives 5, the same
        // fallback that an unchosen index gives. A negative value behaves the same way.
        QTest::newRow("auto save 7") << "autosave" << 7 << 5;
        QTest::newRow("auto save -1") << "autosave" << -1 << 5;
        for (int c : {10, 7, 5, 3, 2, 1, 0})
            QTest::addRow("backups %d", c) << "backups" << c << c;
        // 4 and 99 copies both lack an entry and come back as 3, the backup fallback.
        QTest::newRow("backups 4") << "backups" << 4 << 3;
        QTest::newRow("backups 99") << "backups" << 99 << 3;
        for (int c : {1, 2, 3, 0})
            QTest::addRow("update %d", c) << "update" << c << c;
        // An unknown update code comes back as 1, the "Everyday" code.
        QTest::newRow("update 9") << "update" << 9 << 1;
        for (int a : {0, 1, 2})
            QTest::addRow("animation %d", a) << "animation" << a << a;
        // An unknown animation value comes back as 0.
        QTest::newRow("animation 5") << "animation" << 5 << 0;
    }
    void storedValuesShowTheirEntry()
    {
        QFETCH(QString, setting);
        QFETCH(int, value);
        QFETCH(int, storedAgain);
        int again = -100;
        // The final else also catches "animation", so every row takes exactly one branch.
        if (setting == QLatin1String("autosave"))
            again = autoSaveMinutesForIndex(autoSaveIndexForMinutes(value));
        else if (setting == QLatin1String("backups"))
            again = backupCountForIndex(backupIndexForCount(value));
        else if (setting == QLatin1String("update"))
            again = updateCheckForIndex(updateCheckIndexForCode(value));
        else
            again = startupAnimationForIndex(startupAnimationIndexForValue(value));
        QCOMPARE(again, storedAgain);
    }

    void currencySymbols()
    {
        // The name is qualified because the slot of the same name would otherwise hide the
        // namespace function inside the class.
        const QStringList symbols = SettingsChoices::currencySymbols();
        // QCOMPARE on QStringList checks each position, so this also fixes the index at which each
        // symbol appears in the currency dialog.
        const QStringList expected = {QStringLiteral("$"),      QStringLiteral("\u20AC"), QStringLiteral("\u00A3"),
                                      QStringLiteral("\u00A5"), QStringLiteral("Fr"),     QStringLiteral("USD"),
                                      QStringLiteral("EUR"),    QStringLiteral("GBP"),    QStringLiteral("CAD"),
                                      QStringLiteral("AUD"),    QStringLiteral("JPY"),    QStringLiteral("CHF")};
        QCOMPARE(symbols, expected);
    }

    void currencySymbolCut_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // A null string stays null rather than becoming some default symbol.
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("short") << "USD"
                               << "USD";
        // The limit is 16 UTF-16 units: 16 stay whole, while 17 and 20 are cut back to the first
        // 16.
        QTest::newRow("16") << "abcdefghijklmnop"
                            << "abcdefghijklmnop";
        QTest::newRow("20") << "abcdefghijklmnopqrst"
                            << "abcdefghijklmnop";
        QTest::newRow("17") << "abcdefghijklmnopq"
                            << "abcdefghijklmnop";
        // A character outside the basic plane straddling the cut goes whole.
        const QString coin = QString::fromUcs4(U"\U0001F4B0");
        // 15 letters plus the surrogate pair take 17 units. A cut at 16 would split the pair after
        // its first unit, so the whole pair is dropped and 15 letters remain.
        QTest::newRow("pair across the cut")
            << QString(QStringLiteral("abcdefghijklmno") + coin + "x") << "abcdefghijklmno";
        // 14 letters plus the pair take exactly 16 units, so the pair stays and only "xy" is cut.
        QTest::newRow("pair before the cut") << QString(QStringLiteral("abcdefghijklmn") + coin + "xy")
                                             << QString(QStringLiteral("abcdefghijklmn") + coin);
    }
    void currencySymbolCut()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(currencySymbolFromText(typed), stored);
    }

    // A chosen index is stored as it is, and -1 (nothing chosen) stores 0.
    void currencyChoices_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("stored");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("second") << 1 << 1;
        QTest::newRow("third") << 2 << 2;
        QTest::newRow("none chosen") << -1 << 0;
    }
    void currencyChoices()
    {
        QFETCH(int, index);
        QFETCH(int, stored);
        QCOMPARE(currencyChoiceFromIndex(index), stored);
    }

    // The second argument is the number of entries. A value in [0, count) is shown as that index,
    // so 1 of 2 gives 1 and 2 of 3 gives 2. Value 2 with only 2 entries, or any negative value,
    // shows entry 0.
    void currencyShownEntry_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::newRow("format fixed") << 1 << 2 << 1;
        QTest::newRow("position right") << 2 << 3 << 2;
        QTest::newRow("format past the end") << 2 << 2 << 0;
        QTest::newRow("negative") << -4 << 3 << 0;
    }
    void currencyShownEntry()
    {
        QFETCH(int, value);
        QFETCH(int, count);
        QFETCH(int, index);
        QCOMPARE(currencyIndexForChoice(value, count), index);
    }
};

// Only plain functions are tested, so a core application without widgets is enough.
QTEST_GUILESS_MAIN(TestSettingsChoices)
#include "tst_settingschoices.moc"
