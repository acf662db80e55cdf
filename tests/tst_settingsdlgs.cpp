// The settings and currency dialogs: what each choice stores, and that
// "Cancel" and the frame's exit change nothing.
#include "testenv.h"
#include "dialogdriver.h"

#include "app/appsettings.h"
#include "app/cursettingsdlg.h"
#include "app/settingsdlg.h"
#include "data/collectiondb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// An unreadable or missing file gives an empty array, which would equal an empty file.
// cancelChangesNothing checks for non-empty bytes first for this reason.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSettingsDlgs : public QObject
{
    Q_OBJECT
    TestHome home;
    // Both this object and every reloaded copy use the data folder under the source tree, so their
    // language lists and settings file path match.
    CAppSettings settings{nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/")};

    // Gives every test the same baseline. Removing the settings file means a later existence check
    // proves that the dialog's "Ok" wrote it.
    void resetSettings()
    {
        settings.autoSaveMinutes = 3;
        settings.backupCount = 0;
        settings.backupFolder = home.path() + QStringLiteral("/backups");
        settings.saveGeometry = false;
        settings.updateCheck = 1;
        settings.startupAnimation = 0;
        settings.language.clear();
        QFile::remove(settings.settingsFilePath());
    }

    // Maps the short names used in data rows to the dialog's combos. Any name not listed gives the
    // language combo.
    QComboBox *combo(CSettingsDlg *d, const QString &name)
    {
        if (name == QLatin1String("autosave"))
            return d->autoSaveCombo;
        if (name == QLatin1String("backups"))
            return d->backupCountCombo;
        if (name == QLatin1String("update"))
            return d->updateCombo;
        if (name == QLatin1String("animation"))
            return d->animationCombo;
        return d->languageCombo;
    }

    // Reads the member that the same short names store. Any other name reads startupAnimation.
    int member(const CAppSettings &s, const QString &name)
    {
        if (name == QLatin1String("autosave"))
            return s.autoSaveMinutes;
        if (name == QLatin1String("backups"))
            return s.backupCount;
        if (name == QLatin1String("update"))
            return s.updateCheck;
        return s.startupAnimation;
    }

private slots:
    // Runs before every test function and before each of its data rows, so no row sees changes
    // made by another.
    void init() { resetSettings(); }

    void languagesAreListed()
    {
        // At least two languages are needed so that setCurrentIndex(1) in cancelChangesNothing
        // picks a real entry.
        QVERIFY(settings.languageNames.size() >= 2);
        // The window is built but never shown; its combos are already filled from settings.
        CSettingsDlgWin win(&settings);
        QStringList shown;
        for (int i = 0; i < win.dlg->languageCombo->count(); ++i)
            shown.append(win.dlg->languageCombo->itemText(i));
        // Both the texts and their order must match languageNames.
        QCOMPARE(shown, settings.languageNames);
    }

    void storesEachChoice_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("value");
        // findText matches exactly and case-sensitively by default, so these texts must be spelled
        // as the combo shows them.
        const char *autoSave[] = {"1 min", "3 min", "5 min", "15 min", "30 min", "60 min", "120 min", "AutoSave OFF"};
        const int autoSaveValues[] = {1, 3, 5, 15, 30, 60, 120, 0};
        for (int i = 0; i < 8; ++i)
            QTest::addRow("auto save: %s", autoSave[i]) << "autosave" << autoSave[i] << autoSaveValues[i];
        const char *backups[] = {"10", "7", "5", "3", "2", "1", "Backup OFF"};
        const int backupValues[] = {10, 7, 5, 3, 2, 1, 0};
        for (int i = 0; i < 7; ++i)
            QTest::addRow("backups: %s", backups[i]) << "backups" << backups[i] << backupValues[i];
        const char *update[] = {"Everyday", "Once a week", "Once a month", "Don't check"};
        const int updateValues[] = {1, 2, 3, 0};
        for (int i = 0; i < 4; ++i)
            QTest::addRow("update: %s", update[i]) << "update" << update[i] << updateValues[i];
        const char *animation[] = {"Show", "Show (Sound Off)", "Don't show"};
        // For the animation entries the stored value is the row index itself.
        for (int i = 0; i < 3; ++i)
            QTest::addRow("animation: %s", animation[i]) << "animation" << animation[i] << i;
    }
    void storesEachChoice()
    {
        QFETCH(QString, control);
        QFETCH(QString, entry);
        QFETCH(int, value);
        // Start from a value the entry does not store, so that the test sees the store.
        settings.autoSaveMinutes = control == QLatin1String("autosave") && value == 3 ? 5 : 3;
        settings.backupCount = control == QLatin1String("backups") && value == 0 ? 10 : 0;
        settings.updateCheck = control == QLatin1String("update") && value == 1 ? 2 : 1;
        settings.startupAnimation = control == QLatin1String("animation") && value == 0 ? 2 : 0;
        CSettingsDlgWin win(&settings);
        QComboBox *c = combo(win.dlg, control);
        const int index = c->findText(entry);
        // An entry that is not found gives -1. QVERIFY2 then prints the entry text instead of
        // going on with a cleared combo.
        QVERIFY2(index >= 0, qPrintable(entry));
        c->setCurrentIndex(index);
        win.dlg->okButton->click();
        QCOMPARE(member(settings, control), value);
        // The dialog's accepted member must read 1 after "Ok".
        QCOMPARE(win.dlg->accepted, 1);
        QVERIFY(QFile::exists(settings.settingsFilePath()));
        if (control == QLatin1String("update"))
            return; // lasts until the program ends; the settings file has no place for it
        // A fresh object that loads from disk proves the value went through the settings file and
        // not only into memory.
        CAppSettings reloaded(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        reloaded.load();
        QCOMPARE(member(reloaded, control), value);
    }

    void storesFolderGeometryAndLanguage()
    {
        CSettingsDlgWin win(&settings);
        CSettingsDlg *d = win.dlg;
        const QString folder = home.path() + QStringLiteral("/elsewhere/copies");
        d->backupFolderEdit->setText(folder);
        d->geometryCheck->setChecked(true);
        // findText gives -1 if "Deutsch" is not listed, which would clear the choice. The test
        // depends on the data folder listing it.
        d->languageCombo->setCurrentIndex(d->languageCombo->findText(QStringLiteral("Deutsch")));
        d->okButton->click();
        QCOMPARE(settings.backupFolder, folder);
        QVERIFY(settings.saveGeometry);
        QCOMPARE(settings.language, QStringLiteral("Deutsch"));
        // Reloading from disk checks that all three values were written to the file.
        CAppSettings reloaded(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        reloaded.load();
        QCOMPARE(reloaded.backupFolder, folder);
        QVERIFY(reloaded.saveGeometry);
        QCOMPARE(reloaded.language, QStringLiteral("Deutsch"));
    }

    void startsAtTheCurrentSettings()
    {
        // Every value differs from the resetSettings baseline, so a dialog that showed defaults
        // instead of the current settings would fail.
        settings.autoSaveMinutes = 0;
        settings.backupCount = 2;
        settings.saveGeometry = true;
        settings.updateCheck = 3;
        settings.startupAnimation = 1;
        settings.language = QStringLiteral("Deutsch");
        CSettingsDlgWin win(&settings);
        CSettingsDlg *d = win.dlg;
        // 0 minutes shows as "AutoSave OFF" and update code 3 as "Once a month", matching the
        // index tables in tst_settingschoices.
        QCOMPARE(d->autoSaveCombo->currentText(), QStringLiteral("AutoSave OFF"));
        QCOMPARE(d->backupCountCombo->currentText(), QStringLiteral("2"));
        QCOMPARE(d->backupFolderEdit->text(), settings.backupFolder);
        QVERIFY(d->geometryCheck->isChecked());
        QCOMPARE(d->updateCombo->currentText(), QStringLiteral("Once a month"));
        QCOMPARE(d->animationCombo->currentText(), QStringLiteral("Show (Sound Off)"));
        QCOMPARE(d->languageCombo->currentText(), QStringLiteral("Deutsch"));
        // "Ok" without touching anything stores the same settings.
        d->okButton->click();
        QCOMPARE(settings.autoSaveMinutes, 0);
        QCOMPARE(settings.backupCount, 2);
        QCOMPARE(settings.updateCheck, 3);
        QCOMPARE(settings.startupAnimation, 1);
        QCOMPARE(settings.language, QStringLiteral("Deutsch"));
    }

    // A blank folder would send the copies to the root folder; an unknown
    // language shows no entry and stays as it was.
    void blankFolderAndUnknownLanguageStay()
    {
        // A name that is not in languageNames.
        settings.language = QStringLiteral("Klingon");
        const QString folder = settings.backupFolder;
        CSettingsDlgWin win(&settings);
        // No entry matches the unknown language, so the combo reports -1.
        QCOMPARE(win.dlg->languageCombo->currentIndex(), -1);
        // Spaces alone count as blank, so the earlier folder must be kept.
        win.dlg->backupFolderEdit->setText(QStringLiteral("   "));
        win.dlg->okButton->click();
        QCOMPARE(settings.backupFolder, folder);
        QCOMPARE(settings.language, QStringLiteral("Klingon"));
    }

    void cancelChangesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("frame exit") << "exit";
    }
    void cancelChangesNothing()
    {
        QFETCH(QString, button);
        // Saving first creates a file whose bytes can be compared after the dialog closes.
        settings.save();
        const QByteArray savedBefore = fileBytes(settings.settingsFilePath());
        QVERIFY(!savedBefore.isEmpty());
        const QString folder = settings.backupFolder;
        // The flag proves the callback ran. Without it, untouched settings would pass trivially.
        bool changed = false;
        // The callback acts on the dialog that run opens. Every control is moved away from the
        // baseline: auto-save index 7 is 0 minutes, backup index 0 is 10, update index 3 is code 0
        // and animation index 2 is 2.
        whenShown<CSettingsDlg>([&](CSettingsDlg *d) {
            d->autoSaveCombo->setCurrentIndex(7);
            d->backupCountCombo->setCurrentIndex(0);
            d->backupFolderEdit->setText(QStringLiteral("/tmp/other"));
            d->geometryCheck->setChecked(true);
            d->updateCombo->setCurrentIndex(3);
            d->animationCombo->setCurrentIndex(2);
            d->languageCombo->setCurrentIndex(1);
            changed = true;
            if (button == QLatin1String("cancel"))
                d->cancelButton->click();
            else
                d->exitButton->click();
        });
        // run reports false for both "Cancel" and the frame's exit.
        QVERIFY(!CSettingsDlg::run(&settings));
        QVERIFY(changed);
        QCOMPARE(settings.autoSaveMinutes, 3);
        QCOMPARE(settings.backupCount, 0);
        QCOMPARE(settings.backupFolder, folder);
        QVERIFY(!settings.saveGeometry);
        QCOMPARE(settings.updateCheck, 1);
        QCOMPARE(settings.startupAnimation, 0);
        QVERIFY(settings.language.isEmpty());
        // Identical bytes prove that the settings file was not rewritten.
        QCOMPARE(fileBytes(settings.settingsFilePath()), savedBefore);
    }

    void runReportsOk()
    {
        // The same flow as above, but "Ok" makes run report true and store the choice.
        whenShown<CSettingsDlg>([](CSettingsDlg *d) {
            d->autoSaveCombo->setCurrentIndex(d->autoSaveCombo->findText(QStringLiteral("AutoSave OFF")));
            d->okButton->click();
        });
        QVERIFY(CSettingsDlg::run(&settings));
        QCOMPARE(settings.autoSaveMinutes, 0);
    }

    // ---- currency ----

    void currencyStartsAtTheCollection()
    {
        // The collection is only constructed, not loaded; the test sets the three currency members
        // directly.
        CCollectionDB db(nullptr, settings.folders());
        db.currencySymbol = QStringLiteral("CHF");
        db.currencyFormat = 1;
        db.currencyPosition = 2;
        // The currency dialog takes its shown values from the collection, not from the settings.
        CCurSettingsDlgWin win(&settings, &db);
        CCurSettingsDlg *d = win.dlg;
        // The symbol combo is editable, so a symbol that is not in the list can be typed; here the
        // stored "CHF" is shown as the text.
        QVERIFY(d->symbolCombo->isEditable());
        QCOMPARE(d->symbolCombo->currentText(), QStringLiteral("CHF"));
        // The combo lists the same twelve symbols as currencySymbols, in the same order.
        QCOMPARE(d->symbolCombo->count(), 12);
        QCOMPARE(d->symbolCombo->itemText(1), QStringLiteral("\u20AC"));
        // Format 1 and position 2 select these entries, as in the currencyIndexForChoice rows.
        QCOMPARE(d->formatCombo->currentText(), QStringLiteral("Fixed (12.30)"));
        QCOMPARE(d->positionCombo->currentText(), QStringLiteral("Right"));
    }

    void currencyStoresTheChoice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("formatIndex");
        QTest::addColumn<int>("positionIndex");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<int>("format");
        QTest::addColumn<int>("position");
        // Cutting follows currencySymbolFromText: 20 characters keep their first 16.
        QTest::newRow("20 characters are cut to 16")
            << "ABCDEFGHIJKLMNOPQRST" << 1 << 2 << "ABCDEFGHIJKLMNOP" << 1 << 2;
        // This text is exactly 16 characters long, so nothing is cut.
        QTest::newRow("16 characters stay") << "Swiss franc (CH)" << 0 << 1 << "Swiss franc (CH)" << 0 << 1;
        QTest::newRow("euro sign") << "\u20AC" << 0 << 0 << "\u20AC" << 0 << 0;
        // Indexes of -1 store 0, as currencyChoiceFromIndex gives.
        QTest::newRow("nothing chosen stores 0") << "kr" << -1 << -1 << "kr" << 0 << 0;
    }
    void currencyStoresTheChoice()
    {
        QFETCH(QString, typed);
        QFETCH(int, formatIndex);
        QFETCH(int, positionIndex);
        QFETCH(QString, symbol);
        QFETCH(int, format);
        QFETCH(int, position);
        CCollectionDB db(nullptr, settings.folders());
        // The starting format 1 and position 1 differ from most rows, so the store is visible.
        db.currencySymbol = QStringLiteral("$");
        db.currencyFormat = 1;
        db.currencyPosition = 1;
        whenShown<CCurSettingsDlg>([&](CCurSettingsDlg *d) {
            // Typing over the shown symbol.
            d->symbolCombo->lineEdit()->selectAll();
            // insert replaces the selected text, so the typed text becomes the whole symbol.
            d->symbolCombo->lineEdit()->insert(typed);
            d->formatCombo->setCurrentIndex(formatIndex);
            d->positionCombo->setCurrentIndex(positionIndex);
            d->okButton->click();
        });
        QVERIFY(CCurSettingsDlg::run(&settings, &db));
        QCOMPARE(db.currencySymbol, symbol);
        QCOMPARE(db.currencyFormat, format);
        QCOMPARE(db.currencyPosition, position);
    }

    void currencyCancelChangesNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("frame exit") << "exit";
    }
    void currencyCancelChangesNothing()
    {
        QFETCH(QString, button);
        CCollectionDB db(nullptr, settings.folders());
        db.currencySymbol = QStringLiteral("GBP");
        db.currencyFormat = 0;
        db.currencyPosition = 2;
        // Starts at -1 so that comparing with 0 also proves the callback read the value.
        qint32 accepted = -1;
        whenShown<CCurSettingsDlg>([&](CCurSettingsDlg *d) {
            // Sets the shown text without choosing a list entry.
            d->symbolCombo->setEditText(QStringLiteral("XYZ"));
            d->formatCombo->setCurrentIndex(1);
            d->positionCombo->setCurrentIndex(0);
            if (button == QLatin1String("cancel"))
                d->cancelButton->click();
            else
                d->exitButton->click();
            // Read inside the callback, while the dialog still exists.
            accepted = d->accepted;
        });
        QVERIFY(!CCurSettingsDlg::run(&settings, &db));
        QCOMPARE(accepted, 0);
        QCOMPARE(db.currencySymbol, QStringLiteral("GBP"));
        QCOMPARE(db.currencyFormat, 0);
        QCOMPARE(db.currencyPosition, 2);
        // A cancelled dialog must also leave the collection unmarked as modified.
        QVERIFY(!db.modified);
    }
};

// Widgets need a full application object, unlike the settings-choices tests.
QTEST_MAIN(TestSettingsDlgs)
#include "tst_settingsdlgs.moc"
