// Every text the program translates has a German entry in deutsch.lng: the
// texts written straight into a translation call in the sources, and every
// text the window and its dialogs look up while they are built in German.
#include "app/appsettings.h"
#include "app/cursettingsdlg.h"
#include "app/settingsdlg.h"
#include "app/th.h"
#include "app/translator.h"
#include "app/backupmanagerdlg.h"
#include "dialogdriver.h"
#include "filters/datafilterdlg.h"
#include "output/layoutmanagerdlg.h"
#include "setup/dbstructuredlg.h"
#include "editing/catmanagerdlg.h"
#include "setup/newfiledlg.h"
#include "testenv.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "ui/infodlg.h"
#include "window/openfiledlg.h"
#include "window/personsdlg.h"
#include "window/listwidget.h"
#include "window/datagrid.h"
#include "output/itempreview.h"
#include "data/collectiondb.h"
#include "editing/entrydlg.h"
#include "filters/filtereval.h"
#include "setup/shownvalues.h"
#include "testkit/collectionbuilder.h"
#include "window/categorylist.h"
#include "window/collectoractions.h"
#include "window/gridmodel.h"
#include "window/quicksearch.h"
#include "windowfixtures.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QToolButton>
#include <QPushButton>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>
#include <QtTest>

namespace {

const QStringList kSourceFolders{QStringLiteral("app"),     QStringLiteral("ui"),      QStringLiteral("data"),
                                 QStringLiteral("window"),  QStringLiteral("editing"), QStringLiteral("lookup"),
                                 QStringLiteral("filters"), QStringLiteral("output"),  QStringLiteral("setup")};

QString unescape(const QString &s)
{
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A backslash that ends the string has nothing to escape and is copied as it is.
        if (c != QLatin1Char('\\') || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        // The pre-increment consumes the escaped character, so the loop's own ++i moves past it.
        const QChar n = s.at(++i);
        if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('u') && i + 4 < s.size()) {
            // The four characters after the u are read as one hexadecimal UTF-16 unit. The test
            // before requires index i + 4 to exist; with fewer than four characters left, the u
            // falls to the else branch and is kept as a plain u.
            out += QChar(char16_t(s.mid(i + 1, 4).toUShort(nullptr, 16)));
            // This skips the four digits; together with the loop's ++i, scanning resumes just
            // after them.
            i += 4;
        } else
            out += n;
    }
    return out;
}

// Makes the item's grid row current as a click on it does.
void clickRowOf(CCollector *c, int itemIndex)
{
    CDataGrid *grid = c->views()->grid;
    // The grid can order its rows differently from the items, so the item's row comes from
    // rowOfItem, not from its index.
    const QModelIndex index = grid->gridModel()->index(grid->gridModel()->rowOfItem(itemIndex), 0);
    // Scrolling first puts the row inside the viewport, so visualRect gives a point the click can
    // reach.
    grid->scrollTo(index);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, grid->visualRect(index).center());
}

// The window speaks German from its next start.
void speakGerman()
{
    CAppSettings s;
    // Loading before saving writes the other stored settings back as they were; only the language
    // changes.
    s.load();
    s.language = QStringLiteral("Deutsch");
    s.save();
}

// The texts of the Category Manager's list.
QStringList listTexts(const CCatManagerDlg *d)
{
    QStringList out;
    // The texts are read as the dialog shows them, counts included, which later checks compare
    // against entries such as "Belletristik (1)".
    for (int i = 0; i < d->list->count(); ++i)
        out << d->list->item(i)->text();
    return out;
}

} // namespace

// The texts written into a translation call in the program's sources:
// tr("..."), tr(QStringLiteral("...")), tr(settings, QStringLiteral("...")),
// settings->tr(...), DialogParts::tr(settings, ...) and thTr(...).
QMap<QString, QString> sourceTexts(const QString &root)
{
    // The pattern matches tr( or thTr( only after a word boundary, so str( and mythTr( are not
    // taken, while m_settings->tr( and DialogParts::tr( are. It allows an optional first argument
    // ending in a comma, an optional QStringLiteral-style wrapper, and then a single string
    // literal that may hold escapes (group 1). The closing parenthesis must follow that literal,
    // so tr(someVariable) is skipped and only "Joined" is taken from tr(QStringLiteral("Joined"))
    // + QStringLiteral(" tail").
    static const QRegularExpression call(QStringLiteral(
        "\\b(?:thT|t)r\\(\\s*(?:[A-Za-z_][A-Za-z_0-9]*(?:->|\\.)?[A-Za-z_0-9()]*\\s*,\\s*)?(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)?\\(?\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*\\)?\\s*\\)"));
    // A QMap keeps its keys sorted, which the extraction test depends on when it compares the key
    // list. The value is the relative path and line where the text was first found, shown in the
    // failure report.
    QMap<QString, QString> texts; // text -> where it was first found
    for (const QString &folder : kSourceFolders) {
        // Each listed folder is walked with its subfolders, and only .cpp and .h files are read.
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            // A file that cannot be opened is skipped without a failure.
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString code = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(code); m.hasNext();) {
                const QRegularExpressionMatch one = m.next();
                const QString text = unescape(one.captured(1));
                // Empty literals are skipped, and a text seen before keeps its first location.
                if (text.isEmpty() || texts.contains(text))
                    continue;
                // The line number is the count of newlines before the match, plus one. A match on
                // the second line has one newline before it, which gives 2, as the extraction test
                // expects with "window/sample.cpp:2".
                const int line = int(code.left(one.capturedStart()).count(QLatin1Char('\n'))) + 1;
                // Dropping the root and its slash leaves a path relative to the source root.
                texts.insert(text, path.mid(root.size() + 1) + QLatin1Char(':') + QString::number(line));
            }
        }
    }
    return texts;
}

// QtTest runs the slots in the order they are declared. Several tests rely on the German language
// that an earlier slot saved to disk, and all of them share the German key set loaded in
// initTestCase.
class TestTranslations : public QObject
{
    Q_OBJECT
private:
    // This is made in initTestCase and deleted in cleanupTestCase; sample copies and saved files
    // are placed under its path.
    TestHome *home = nullptr;
    // It holds the English source texts that have an entry in deutsch.lng; the German translations
    // themselves are not kept.
    QSet<QString> german;

    // Every missing text is logged before the single check, so one failing run lists all of them
    // instead of stopping at the first.
    void report(const QMap<QString, QString> &missing)
    {
        // One line each, as "text##" ready for the German side.
        for (auto it = missing.cbegin(); it != missing.cend(); ++it)
            qWarning().noquote() << QStringLiteral("no German entry: %1##  (%2)").arg(it.key(), it.value());
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("%1 texts have no German entry (listed above)").arg(missing.size())));
    }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        // The settings object points at the data folder in the source tree, so the table checked
        // is the one in the sources, not an installed copy.
        CAppSettings s(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        s.loadTranslation(QStringLiteral(TH_SOURCE_DIR "/thdata/languages/deutsch.lng"));
        // Only the first element of each pair, the English key, is kept.
        for (const auto &pair : std::as_const(s.translations))
            german.insert(pair.first);
        // If the table fails to load, this fails at once instead of letting every later test
        // report hundreds of missing texts.
        QVERIFY(german.size() > 500);
    }
    void cleanupTestCase() { delete home; }

    void extractionFindsTheCallForms()
    {
        QTemporaryDir dir;
        // The sample goes into a window folder because sourceTexts reads only the folders in
        // kSourceFolders.
        QDir().mkpath(dir.path() + QStringLiteral("/window"));
        QFile f(dir.path() + QStringLiteral("/window/sample.cpp"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("a = tr(QStringLiteral(\"Save\")); b = m_settings->tr(QStringLiteral(\"Open \\\"it\\\"\"));\n"
                "c = DialogParts::tr(m_settings, QStringLiteral(\"Next\")); d = tr(\"Plain\");\n"
                "e = tr(QStringLiteral(\"Joined\")) + QStringLiteral(\" tail\"); f = str(QStringLiteral(\"no\"));\n"
                "g = tr(someVariable); h = tr(QStringLiteral(\"Dash \\u2014\"));\n"
                "i = thTr(QStringLiteral(\"Anywhere\")); j = mythTr(QStringLiteral(\"nope\"));\n");
        f.close();
        const QMap<QString, QString> t = sourceTexts(dir.path());
        // The expected keys are listed in sorted order, because that is the order in which QMap
        // returns them.
        QCOMPARE(QStringList(t.keys()),
                 (QStringList{QStringLiteral("Anywhere"), QStringLiteral("Dash \u2014"), QStringLiteral("Joined"),
                              QStringLiteral("Next"), QStringLiteral("Open \"it\""), QStringLiteral("Plain"),
                              QStringLiteral("Save")}));
        QCOMPARE(t.value(QStringLiteral("Next")), QStringLiteral("window/sample.cpp:2"));
    }

    void sourceTextsHaveGermanEntries()
    {
        const QMap<QString, QString> texts = sourceTexts(QStringLiteral(TH_SOURCE_DIR));
        // A lower bound that fails if the root is wrong and little or nothing was scanned.
        QVERIFY(texts.size() > 100);
        QMap<QString, QString> missing;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            if (!german.contains(it.key()))
                missing.insert(it.key(), it.value());
        report(missing);
    }

    // Texts that reach the translation through helpers and tables: every
    // lookup that finds nothing while the window and its dialogs are built.
    void textsLookedUpInTheWindowHaveGermanEntries()
    {
        {
            // These are saved in their own scope before the window is made. The German language
            // stays saved for the later slots, which expect it.
            CAppSettings s;
            s.load();
            s.language = QStringLiteral("Deutsch");
            s.startupAnimation = 2;
            s.updateCheck = 0;
            s.save();
        }
        QMap<QString, QString> missing;
        // Each lookup that finds no German entry is recorded, except blank texts. The hook
        // captures the local map by reference, so it is reset below, before the map goes out of
        // scope.
        CAppSettings::missingTextHook = [&missing](const QString &text) {
            if (!text.trimmed().isEmpty())
                missing.insert(text, QStringLiteral("looked up at run time"));
        };
        {
            TH th(nullptr, false);
            CCollector *c = th.collector();
            // Checks that the window really runs on the German table before any lookups are
            // counted.
            QCOMPARE(c->settings()->tr(QStringLiteral("Open")), QStringLiteral("Öffnen"));
            th.show();
            QVERIFY(QTest::qWaitForWindowExposed(&th));
            {
                // Each dialog window is built in its own scope and destroyed at once; building it
                // is enough to make its lookups.
                COpenFileDlgWin w(c->settings(), c->collection(), &th);
            }
            {
                CNewFileDlgWin w(c->settings(), c->collection(), &th);
            }
            {
                CBackupManagerDlgWin w(&th, c->settings(), c->collection());
            }
            // Each whenShown handler closes the next dialog when it appears, so the modal call
            // after it returns.
            whenShown<CInfoDlg>([](CInfoDlg *d) { d->window()->close(); });
            InfoPages::passwordRequest(c->settings(), &th);
            whenShown<CInfoDlg>([](CInfoDlg *d) { d->window()->close(); });
            InfoPages::changePassword(c->settings(), &th);
            whenShown<CInfoDlg>([](CInfoDlg *d) { d->window()->close(); });
            InfoPages::about(c->settings(), &th);
            whenShown<CSettingsDlg>([](CSettingsDlg *d) { d->window()->close(); });
            CSettingsDlg::run(c->settings(), &th);

            // With the sample collection open: the views and the dialogs that work on it.
            const QString data = CAppSettings::locateDataFolder() + QStringLiteral("samples/");
            // The first .bth sample is copied into the test home so that opening it cannot change
            // the file in the data folder.
            const QString sample = QDir(data).entryList({QStringLiteral("*.bth")}).value(0);
            const QString copy = home->path() + QLatin1Char('/') + sample;
            QVERIFY(QFile::copy(data + sample, copy));
            QVERIFY(c->openGivenFile(copy));
            {
                CDBStructureDlgWin w(c->settings(), c->collection(), &th);
            }
            {
                CDataFilterDlgWin w(c->settings(), c->collection(), &th);
            }
            {
                CCatManagerDlgWin w(c->settings(), c->collection(), &th);
            }
            {
                CCurSettingsDlgWin w(c->settings(), c->collection(), &th);
            }
            {
                CPersonsDlgWin w(c->settings(), c->collection(), &th);
            }
            {
                CLayoutManagerDlgWin w(c->settings(), c->collection(), &th);
            }
        }
        // This clears the hook before report and before the map is destroyed, so no later lookup
        // writes to it.
        CAppSettings::missingTextHook = nullptr;
        report(missing);
    }

    // A field's caption reads the same in every view, in the interface's
    // language; the collection keeps the caption it stores.
    void captionsAreTranslatedInEveryView()
    {
        // Nothing is written here; the German language comes from settings that earlier slots left
        // on disk.
        TH th(nullptr, false); // German, as saved by the test before
        CCollector *c = th.collector();
        const QString data = CAppSettings::locateDataFolder() + QStringLiteral("samples/");
        const QString sample = QDir(data).entryList({QStringLiteral("*.bth")}).value(0);
        const QString copy = home->path() + QStringLiteral("/Captions.bth");
        // QFile::copy does not overwrite, so a copy left from an earlier run is removed first.
        QFile::remove(copy);
        QVERIFY(QFile::copy(data + sample, copy));
        // The copy may keep the sample's read-only permission, and the file is saved further down.
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
        QVERIFY(c->openGivenFile(copy));
        const int title = c->collection()->findField(QStringLiteral("title"));
        // The stored caption stays English; only the views translate it.
        QCOMPARE(c->collection()->fields.at(title).caption, QStringLiteral("Title"));
        const QString titel = c->settings()->tr(QStringLiteral("Title"));
        QCOMPARE(titel, QStringLiteral("Titel"));

        // The grid's header.
        QAbstractItemModel *grid = c->views()->grid->model();
        QStringList headers;
        for (int i = 0; i < grid->columnCount(); ++i)
            headers << grid->headerData(i, Qt::Horizontal).toString();
        QVERIFY2(headers.contains(titel) && !headers.contains(QStringLiteral("Title")), qPrintable(headers.join(u',')));
        // The preview's page.
        const QString publisher = c->settings()->tr(QStringLiteral("Publisher"));
        QCOMPARE(publisher, QStringLiteral("Verlag"));
        c->views()->selectItemIndex(0);
        // QTRY waits until the preview has finished building its page.
        QTRY_VERIFY(!c->preview()->isBusy() && c->preview()->pageHtml().contains(publisher + QStringLiteral(":")));
        // The filter editor's fields.
        {
            CDataFilterDlgWin w(c->settings(), c->collection(), &th);
            QVERIFY(w.dlg->fieldBox->findText(titel) >= 0);
            QCOMPARE(w.dlg->fieldBox->findText(QStringLiteral("Title")), -1);
        }
        // Nothing of the language reaches the file.
        c->collection()->modified = true;
        c->OnSaveDoc();
        QVERIFY(!c->collection()->modified);
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        // Both UTF-8 and UTF-16 little-endian bytes are searched for. The length 10 is passed
        // because the literal holds zero bytes, where a length taken from the string would stop
        // after the first character.
        QVERIFY(!after.contains(QStringLiteral("Titel").toUtf8())
                && !after.contains(QByteArray("T\0i\0t\0e\0l\0", 10)));
    }

    // Every value the default structure brings (status, format, condition,
    // subjects, languages, countries...) has a German entry.
    void builtInValuesHaveGermanEntries()
    {
        CCollectionDB db(nullptr);
        // With zero books, makeBooks leaves only the default structure, whose fields are walked
        // below.
        makeBooks(&db, 0);
        QMap<QString, QString> missing;
        int values = 0;
        for (const FieldDef &f : std::as_const(db.fields))
            for (const QString &v : builtInValues(f.key)) {
                ++values;
                if (!german.contains(v))
                    missing.insert(v, QStringLiteral("a choice of ") + f.key);
            }
        // A lower bound that fails if the built-in lists come back empty. Free-text fields such as
        // date and title must bring no values at all.
        QVERIFY(values > 400);
        QVERIFY(builtInValues(QStringLiteral("date")).isEmpty() && builtInValues(QStringLiteral("title")).isEmpty());
        report(missing);
    }

    // The values the default structure brings read in the interface's
    // language in every view and in the item form; the collection keeps them
    // as stored, so a German save writes what an English one does. The quick
    // search finds them by either text.
    void builtInValuesAreShownInTheLanguage()
    {
        const QString file = home->path() + QStringLiteral("/Values.bth");
        QFile::remove(file);
        QVERIFY(writeBooks(file, {QStringLiteral("Emma"), QStringLiteral("Dune")}));
        TH th(nullptr, false); // German, as saved by the tests before
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        CCollectionDB *db = c->collection();
        const int stat = db->findField(QStringLiteral("stat"));
        const int condition = db->findField(QStringLiteral("condition"));
        // The item order is not assumed; Emma's index is taken from the first value of item 0.
        const int emma = db->items.at(0)->values.at(0).text() == QStringLiteral("Emma") ? 0 : 1;
        QCOMPARE(db->items.at(emma)->values.at(stat).text(), QStringLiteral("In collection"));

        // The item form: the status picked by its German name, the condition
        // typed in German.
        QStringList statusChoices;
        QString statusShown;
        // The item form is modal, so this handler does the work inside it. It records the status
        // as shown and its choices, selects the status by typing its German name, replaces the
        // condition text with a German one, and then confirms the form.
        whenShown<CEntryDlg>([&](CEntryDlg *d) {
            auto *status = qobject_cast<QComboBox *>(d->editorOf(d->rowOfField(stat)));
            auto *state = qobject_cast<QComboBox *>(d->editorOf(d->rowOfField(condition)));
            QVERIFY(status && state && state->isEditable());
            statusShown = status->currentText();
            for (int i = 0; i < status->count(); ++i)
                statusChoices << status->itemText(i);
            status->setFocus();
            QTest::keyClicks(status, QStringLiteral("Gesucht"));
            state->setFocus();
            // Selecting the whole text first makes the typed condition replace the old one instead
            // of adding to it.
            state->lineEdit()->selectAll();
            QTest::keyClicks(state, QStringLiteral("Wie neu"));
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        CGridModel *grid = c->views()->grid->gridModel();
        clickRowOf(c, emma);
        c->views()->grid->setFocus();
        // Return on the current row opens the item form, and the handler above runs while it is
        // open.
        QTest::keyClick(c->views()->grid, Qt::Key_Return);
        QCOMPARE(statusShown, QStringLiteral("In der Sammlung"));
        QVERIFY2(statusChoices.contains(QStringLiteral("Gesucht")) && !statusChoices.contains(QStringLiteral("Wanted")),
                 qPrintable(statusChoices.join(u',')));
        // German was entered, but the stored values are the English ones.
        QCOMPARE(db->items.at(emma)->values.at(stat).text(), QStringLiteral("Wanted"));
        QCOMPARE(db->items.at(emma)->values.at(condition).text(), QStringLiteral("As New"));

        // The grid's cell.
        int statColumn = -1;
        // The header's UserRole holds the field index, which is how the status column is found no
        // matter what the caption shows.
        for (int col = 0; col < grid->columnCount(); ++col)
            if (grid->headerData(col, Qt::Horizontal, Qt::UserRole).toInt() == stat)
                statColumn = col;
        QVERIFY(statColumn >= 0);
        const int emmaRow = grid->rowOfItem(emma);
        QCOMPARE(grid->data(grid->index(emmaRow, statColumn)).toString(), QStringLiteral("Gesucht"));
        // The category tree's groups, by status.
        CCategoryList *cats = c->categories();
        // The sort action is found by its translated text, so the tree groups by status.
        for (QAction *a : cats->sortMenu->actions())
            if (a->text() == thTr(QStringLiteral("Status")))
                a->trigger();
        QStringList groups;
        for (int t = 0; t < cats->tree->topLevelItemCount(); ++t)
            groups << cats->tree->topLevelItem(t)->text(0);
        QVERIFY2(groups.contains(QStringLiteral("Gesucht (1)"))
                     && groups.contains(QStringLiteral("In der Sammlung (1)")),
                 qPrintable(groups.join(u',')));
        // The preview.
        c->views()->selectItemIndex(emma);
        QTRY_VERIFY(!c->preview()->isBusy() && c->preview()->pageHtml().contains(QStringLiteral("Gesucht")));
        QVERIFY(c->preview()->pageHtml().contains(QStringLiteral("Wie neu")));
        QVERIFY(!c->preview()->pageHtml().contains(QStringLiteral("Wanted")));

        // The quick search finds the book by the word shown and by the one stored.
        CQuickSearch *search = c->ui()->quickSearch;
        // For each word, only Emma must stay visible after the search, whether the word searched
        // is the shown one or the stored one.
        for (const QString &word : {QStringLiteral("gesucht"), QStringLiteral("wanted")}) {
            search->edit->setFocus();
            search->edit->selectAll();
            QTest::keyClicks(search->edit, word);
            search->searchNow();
            QStringList shown;
            for (int r = 0; r < grid->rowCount(); ++r)
                if (!c->views()->grid->isRowHidden(r))
                    shown << grid->cellTextAt(r, 0);
            QCOMPARE(shown, QStringList{QStringLiteral("Emma")});
        }
        QTest::keyClick(search->edit, Qt::Key_Escape);
        // A "not" condition holds for neither text.
        FilterCond notWanted;
        notWanted.op = FilterOp::NotContains;
        notWanted.field = stat;
        notWanted.value = QStringLiteral("gesucht");
        QVERIFY(!testCondition(*db, notWanted, db->items.at(emma).get()));
        QVERIFY(testCondition(*db, notWanted, db->items.at(1 - emma).get()));

        // Saved in German, then in English: the same bytes, none of them German.
        auto saved = [&] {
            db->modified = true;
            c->OnSaveDoc();
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        };
        const QByteArray inGerman = saved();
        QVERIFY(!inGerman.isEmpty());
        for (const char *word : {"Gesucht", "Wie neu", "In der Sammlung"}) {
            QVERIFY(!inGerman.contains(word));
            // The word is also searched for as raw UTF-16 bytes, twice its length, in case the
            // file stores text in that form.
            QVERIFY(!inGerman.contains(QByteArray::fromRawData(
                reinterpret_cast<const char *>(QString::fromLatin1(word).utf16()), qstrlen(word) * 2)));
        }
        {
            CAppSettings english;
            // The file named here does not exist, so no table is loaded and thTr gives back the
            // English text, as the next line checks.
            english.loadTranslation(home->path() + QStringLiteral("/none.lng")); // no table: English
            QCOMPARE(thTr(QStringLiteral("Wanted")), QStringLiteral("Wanted"));
            c->refreshViews();
            QCOMPARE(grid->data(grid->index(grid->rowOfItem(emma), statColumn)).toString(), QStringLiteral("Wanted"));
            // The English save must give the same bytes as the German one.
            QCOMPARE(saved(), inGerman);
        }
        // Once the English settings object is gone, thTr translates to German again.
        QCOMPARE(thTr(QStringLiteral("Wanted")), QStringLiteral("Gesucht"));
    }

    // The Category Manager lists a built-in choice in the interface's
    // language and keeps it as stored; deleting it removes the stored
    // choice. A new choice is stored as typed, and a name that a choice is
    // already shown as is refused.
    void categoryManagerShowsBuiltInValuesInTheLanguage()
    {
        speakGerman();
        const QString file = home->path() + QStringLiteral("/Genres.bth");
        QFile::remove(file);
        QVERIFY(writeBooks(file, {QStringLiteral("Emma"), QStringLiteral("Dune")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(file));
        CCollectionDB *db = c->collection();
        const int genre = db->findField(QStringLiteral("genre"));
        const QStringList before = db->fields.at(genre).choices;
        const int fiction = int(before.indexOf(QStringLiteral("Fiction")));
        QVERIFY(fiction >= 0 && before.contains(QStringLiteral("Poetry")));
        // The genre value holds indexes into the stored choices, so this gives Fiction one book
        // and the count 1 in the manager's list.
        db->items.at(0)->values[genre] = FieldValue::ofIntList({fiction});

        PageAnswers answers;
        QStringList shown;
        QStringList afterAdding;
        whenShown<CCatManagerDlg>([&](CCatManagerDlg *d) {
            d->fieldBox->setCurrentIndex(d->fieldBox->findData(genre));
            shown = listTexts(d);
            // Taken for the choice shown so: refused.
            answers.answerNext(true);
            d->nameEdit->setText(QStringLiteral("Belletristik"));
            QTest::mouseClick(d->addButton, Qt::LeftButton);
            // A name of the user's own.
            d->nameEdit->setText(QStringLiteral("Schauerroman"));
            QTest::mouseClick(d->addButton, Qt::LeftButton);
            afterAdding = listTexts(d);
            // "Belletristik" deleted, after the question.
            d->list->item(fiction)->setCheckState(Qt::Checked);
            // This answers yes to the question asked before the deletion.
            answers.answerNext(true);
            QTest::mouseClick(d->delButton, Qt::LeftButton);
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        c->ui()->actCatManager->trigger();

        QVERIFY2(shown.contains(QStringLiteral("Belletristik (1)")) && shown.contains(QStringLiteral("Lyrik (0)")),
                 qPrintable(shown.join(u',')));
        QVERIFY(!shown.contains(QStringLiteral("Fiction (1)")));
        // Two messages are expected: the refusal and the deletion question.
        QCOMPARE(answers.messages.size(), 2);
        QCOMPARE(answers.messages.first(), thTr(QStringLiteral("Wrong category name!")));
        QCOMPARE(afterAdding.size(), before.size() + 1);
        QCOMPARE(afterAdding.last(), QStringLiteral("Schauerroman (0)"));
        // The collection holds the stored choices, less the one deleted, and
        // the new one as typed.
        QStringList expected = before;
        expected.removeAt(fiction);
        expected << QStringLiteral("Schauerroman");
        QCOMPARE(db->fields.at(genre).choices, expected);
        // The book lost its genre value together with the deleted choice.
        QVERIFY(db->items.at(0)->values.at(genre).intList().isEmpty());
    }

    // The question before a book is deleted names it as the views show it: a
    // built-in value in the interface's language.
    void deleteQuestionNamesTheShownValue()
    {
        speakGerman();
        TH th(nullptr, false);
        CCollector *c = th.collector();
        CCollectionDB *db = c->collection();
        // A structure whose first field is the status, and a book without a
        // title: the question names the book by its status.
        makeBooks(db, {QString()});
        const int stat = db->findField(QStringLiteral("stat"));
        // The field is moved to the front in the fields, the defaults and the book's values alike,
        // so the value lists stay aligned with the fields.
        db->fields.move(stat, 0);
        db->defaults.values.move(stat, 0);
        db->items.at(0)->values.move(stat, 0);
        db->items.at(0)->values[0].setText(QStringLiteral("Wanted"));
        // After the move, the visible columns are rebuilt and the flag is cleared, so the
        // reordering does not count as an unsaved change.
        db->rebuildVisibleColumns();
        db->modified = false;
        c->refreshViews();
        th.show();
        // The window must be active before the Delete key reaches the grid.
        QVERIFY(QTest::qWaitForWindowActive(&th));
        c->views()->selectItemIndex(0);

        PageAnswers answers;
        // Answering no keeps the book, which the checks after the question confirm.
        answers.answerNext(false);
        c->views()->grid->setFocus();
        QTest::keyClick(c->views()->grid, Qt::Key_Delete);
        // QTRY gives the question time to appear before it is read.
        QTRY_COMPARE(answers.messages.size(), 1);
        QVERIFY2(
            answers.messages.first().startsWith(thTr(QStringLiteral("Delete \"%1\"?")).arg(QStringLiteral("Gesucht"))),
            qPrintable(answers.messages.first()));
        QCOMPARE(db->items.size(), 1);
        QCOMPARE(db->items.at(0)->values.at(0).text(), QStringLiteral("Wanted"));
    }

    // German labels fit their buttons and read in German word order.
    void germanLabelsFitAndReadNaturally()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QCOMPARE(c->ui()->addButton->text(), QStringLiteral("Hinzufügen"));
        // One English word, two German ones: the manual and adding by hand.
        QCOMPARE(c->ui()->actManual->text().remove(QLatin1Char('&')), QStringLiteral("Handbuch"));
        // The bare key "Manual" translates to "Manuell", so the action must use some other text to
        // show "Handbuch".
        QCOMPARE(thTr(QStringLiteral("Manual")), QStringLiteral("Manuell"));
        QFont font = c->ui()->addButton->font();
        font.setPixelSize(11);
        // At an 11-pixel font, each label plus 8 pixels of margin must fit within its button's
        // width.
        for (QToolButton *b : {c->ui()->addButton, c->ui()->deleteButton, c->ui()->searchButton, c->ui()->seriesButton})
            QVERIFY2(QFontMetrics(font).horizontalAdvance(b->text()) + 8 <= b->width(), qPrintable(b->text()));

        QString okText;
        // The about page is modal, so its OK label is read and the page is closed from within the
        // handler.
        whenShown<CInfoDlg>([&okText](CInfoDlg *d) {
            okText = d->okButton->text();
            d->window()->close();
        });
        InfoPages::about(c->settings(), &th);
        QCOMPARE(okText, QStringLiteral("Vorlix besuchen"));
    }
};

// This creates the application object that the window tests need and runs the slots in declaration
// order.
QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
