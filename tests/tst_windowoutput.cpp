// The collection window's File > Export / Import .CSV and Tools > Report,
// driven offscreen as the user drives them.
#include "app/appsettings.h"
#include "app/th.h"
#include "app/translator.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "data/storage.h"
#include "output/csvmapdlg.h"
#include "output/reportdlg.h"
#include "testenv.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "window/listwidget.h"
#include "windowfixtures.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QAbstractButton>
#include <QLineEdit>
#include <QToolButton>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QPushButton>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Reads the whole file as UTF-8. A file that cannot be opened yields an empty string, so the
// callers' startsWith/contains checks fail instead of the test crashing.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Counts the rows of the grid model, which is what the user sees. Tests check collection()->items
// separately to confirm the data and the view agree.
int gridRows(CCollector *c)
{
    return c->views()->grid->gridModel()->rowCount();
}

// Accepts the columns of the next CSV import as they are offered.
void acceptColumns()
{
    // Must be called before the import action is triggered. The handler waits for the mapping
    // dialog and presses OK with whatever mapping it proposes.
    whenShown<CCsvMapDlg>([](CCsvMapDlg *d) { QTest::mouseClick(d->okButton, Qt::LeftButton); });
}

} // namespace

// Each test builds its own TH window and fills it through open(). It queues handlers for the
// dialogs it expects, then triggers a File or Tools action. Afterwards it checks the written
// files, the grid, the undo stack and the texts of the messages shown.
class TestWindowOutput : public QObject
{
    Q_OBJECT
    TestHome *home = nullptr;
    // One temporary directory for the whole run. Output names differ between tests, while
    // Shelf.bth is rewritten by every call to open().
    QTemporaryDir work;
    QString path(const QString &name) const { return work.filePath(name); }

    // A window with a collection of books saved at Shelf.bth; the first
    // title holds markup.
    void open(CCollector *c)
    {
        // Three books; the markup title lets CSV export keep it verbatim while the HTML report
        // must escape it.
        makeBooks(c->collection(), {"<b>Bold</b>", "Dune", "Émile"});
        // The location is set before SaveCollection so the save lands inside the temporary
        // directory.
        c->collection()->location = CollectionLocation::ofFile(path("Shelf.bth"), CPictureFolder::New);
        QVERIFY(c->SaveCollection());
        // Reopening from disk gives the tests a document that starts unmodified, which the undo
        // and isModified checks depend on.
        QVERIFY(c->openPath(path("Shelf.bth")));
    }

private slots:
    void initTestCase()
    {
        // Created before any settings are written and deleted only in cleanupTestCase, so it
        // outlives every test.
        home = new TestHome;
        // Organization and application names are set before the settings object below is built and
        // saved.
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        CAppSettings s;
        s.startupAnimation = 2;
        s.backupCount = 0;
        s.save();
    }
    void cleanupTestCase() { delete home; }

    void entriesFollowTheCollection()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        CCollectorActions *ui = c->ui();
        // Refreshes the action states for an empty window before they are checked.
        c->UpdateControls();
        // With no collection open, all three output actions are disabled.
        for (QAction *a : {ui->actExportCSV, ui->actImportCSV, ui->actReport})
            QVERIFY(!a->isEnabled());
        open(c);
        // After a collection is open, all three are enabled; QVERIFY2 prints the text of any
        // action that is not.
        for (QAction *a : {ui->actExportCSV, ui->actImportCSV, ui->actReport})
            QVERIFY2(a->isEnabled(), qPrintable(a->text()));
    }

    void exportThenImportIsOneUndoStep()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c);
        // The dialog is answered with "books" and the file is read back as books.csv, so the
        // export adds the extension itself.
        answerFileDialog(path("books"));
        c->ui()->actExportCSV->trigger();
        const QString csv = readAll(path("books.csv"));
        // The header starts with the quoted field name title, and the markup title appears quoted
        // but unescaped.
        QVERIFY2(csv.startsWith("\"title\","), qPrintable(csv.left(80)));
        QVERIFY(csv.contains("\"<b>Bold</b>\""));

        PageAnswers pages;
        // Queues a positive answer for the next message page; the message's text is collected in
        // pages.messages.
        pages.answerNext(true);
        answerFileDialog(path("books.csv"));
        acceptColumns();
        c->ui()->actImportCSV->trigger();
        // Polled with QTRY_COMPARE, which retries until the count matches or the timeout passes.
        QTRY_COMPARE(pages.messages.size(), 1);
        QVERIFY2(pages.messages.first().startsWith("3 " + thTr("items successfully imported")),
                 qPrintable(pages.messages.first()));
        // Re-importing the three exported rows onto the three existing ones gives 3 + 3 = 6;
        // nothing is merged.
        QCOMPARE(gridRows(c), 6);
        QCOMPARE(c->collection()->items.size(), 6);
        QVERIFY(c->document()->isModified());
        // The whole import is a single undo command named Import CSV, and the Undo action's text
        // names it.
        QCOMPARE(c->document()->undoStack()->undoText(), QStringLiteral("Import CSV"));
        QCOMPARE(c->ui()->actUndo->text(), thTr("Undo") + QStringLiteral(" Import CSV"));
        // One undo removes all three imported rows and brings the document back to unmodified.
        c->ui()->actUndo->trigger();
        QCOMPARE(gridRows(c), 3);
        QVERIFY(!c->document()->isModified());
    }

    void goodreadsImport()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c);
        PageAnswers pages;
        pages.answerNext(true);
        answerFileDialog(QStringLiteral(TH_SOURCE_DIR "/tests/data/goodreads_library_export.csv"));
        acceptColumns();
        c->ui()->actImportCSV->trigger();
        QTRY_COMPARE(pages.messages.size(), 1);
        // The message names the detected source format.
        QVERIFY(pages.messages.first().contains("Goodreads"));
        // Three existing books plus three rows from the file give 6.
        QCOMPARE(gridRows(c), 6);
        const CCollectionDB *db = c->collection();
        // Index 3 is the first imported row; its id field holds the 13-digit number from the file.
        QCOMPARE(db->items.at(3)->values.at(db->findField("id")).text(), QStringLiteral("9780345391803"));
    }

    void exportOffersAllFields_data()
    {
        // filter is the index chosen in the file type box; plot says whether the plot and links
        // fields are expected in the header.
        QTest::addColumn<int>("filter");
        QTest::addColumn<bool>("plot");
        // Index 0 writes only the grid's shown columns, so plot and links are absent; index 1
        // writes every field.
        QTest::newRow("shown columns") << 0 << false;
        QTest::newRow("every field") << 1 << true;
    }

    void exportOffersAllFields()
    {
        QFETCH(int, filter);
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c);
        whenShown<QFileDialog>([this, filter](QFileDialog *d) {
            // Found by the object names of Qt's widget-based file dialog.
            auto *types = d->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
            QVERIFY(types);
            // The export offers exactly two file types.
            QCOMPARE(types->count(), 2);
            types->setCurrentIndex(filter);
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setText(path(QStringLiteral("fields%1.csv").arg(filter)));
            // Return accepts the dialog with the typed path.
            QTest::keyClick(name, Qt::Key_Return);
        });
        c->ui()->actExportCSV->trigger();
        const QString csv = readAll(path(QStringLiteral("fields%1.csv").arg(filter)));
        QVERIFY(csv.startsWith("\"title\","));
        // The same expected value from the plot column is checked against both headers.
        QTEST(csv.contains("\"plot\""), "plot");
        QTEST(csv.contains("\"links\""), "plot");
    }

    void failedExportKeepsEarlierFile()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c);
        const QString target = path("limited.csv");
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        // A known earlier export that the failed export must leave byte for byte.
        earlier.write("\"title\",\r\n\"the earlier export\",\r\n");
        earlier.close();
        const QString before = readAll(target);
        PageAnswers pages;
        pages.answerNext(true);
        // The overwrite question's handler is queued inside this handler so it is ready before
        // Return raises it.
        whenShown<QFileDialog>([target](QFileDialog *d) {
            // The file dialog asks before an existing file is replaced.
            whenShown<QMessageBox>([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); });
            auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(target);
            QTest::keyClick(name, Qt::Key_Return);
        });
        // Writes beyond 512 bytes fail (EFBIG) while the export runs.
        rlimit old{};
        // The current file-size limit is saved so it can be restored right after the export.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // SIGXFSZ's default action ends the process. Ignoring it makes an oversized write fail
        // with EFBIG and return to the program instead.
        const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        // Only the soft limit is lowered; the hard limit stays, so setrlimit can raise it back.
        small.rlim_cur = 512;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        c->ui()->actExportCSV->trigger();
        // Restored as soon as trigger returns, so nothing after the export is limited.
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        QTRY_COMPARE(pages.messages.size(), 1);
        QVERIFY2(pages.messages.first().startsWith(thTr("Can't create file!")), qPrintable(pages.messages.first()));
        QVERIFY2(pages.messages.first().contains("limited.csv"), qPrintable(pages.messages.first()));
        // The target keeps its earlier contents after the failed export.
        QCOMPARE(readAll(target), before);
        // No other file starting with limited.csv, hidden ones included, remains beside it.
        QCOMPARE(QDir(work.path()).entryList({"limited.csv*"}, QDir::Files | QDir::Hidden), QStringList{"limited.csv"});
    }

    void importNamesSkippedLines()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c);
        PageAnswers pages;
        pages.answerNext(true);
        answerFileDialog(QStringLiteral(TH_SOURCE_DIR "/tests/data/csv/stray_quote.csv"));
        acceptColumns();
        c->ui()->actImportCSV->trigger();
        QTRY_COMPARE(pages.messages.size(), 1);
        const QString text = pages.messages.first();
        // The file gives 298 rows that import and two that are skipped by line number; 3 + 298 =
        // 301 grid rows.
        QVERIFY2(text.startsWith(thTr("%1 items successfully imported").arg(298)), qPrintable(text));
        QVERIFY2(text.contains(thTr("%1 lines were skipped (lines %2)").arg(2).arg("202, 294")), qPrintable(text));
        QCOMPARE(gridRows(c), 301);
    }

    void importRefusesBinary()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c);
        PageAnswers pages;
        pages.answerNext(true);
        // No mapping handler is queued: the file is refused before any column mapping.
        answerFileDialog(QStringLiteral(TH_SOURCE_DIR "/tests/data/csv/random.bin"));
        c->ui()->actImportCSV->trigger();
        QTRY_COMPARE(pages.messages.size(), 1);
        QCOMPARE(pages.messages.first(), thTr("This is not a text file; nothing was imported."));
        QCOMPARE(gridRows(c), 3);
        // An empty undo stack shows that nothing was pushed at all, not merely undone.
        QCOMPARE(c->document()->undoStack()->count(), 0);
        QVERIFY(!c->document()->isModified());
    }

    void importAsksForNewChoices_data()
    {
        // Each data row sets an answer to the question about new genre values. The file adds four
        // rows when the import goes ahead (3 + 4 = 7), while cancel leaves the three.
        QTest::addColumn<int>("answer"); // 1 add them, 0 leave them out, -1 cancel
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("add them") << 1 << 7 << QStringList{"Coocking", "Gardening"};
        QTest::newRow("leave them out") << 0 << 7 << QStringList{};
        QTest::newRow("cancel") << -1 << 3 << QStringList{};
    }

    void importAsksForNewChoices()
    {
        QFETCH(int, answer);
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c);
        const int genre = c->collection()->findField("genre");
        const QStringList choices = c->collection()->fields.at(genre).choices;
        // The question, then the import's message.
        QStringList messages;
        QObject guard;
        whenShown<CInfoDlg>(
            [&](CInfoDlg *d) {
                messages << d->messageLabel->text();
                // Queued before the question is answered, so it is in place for the import's
                // message that follows.
                whenShown<CInfoDlg>(
                    [&](CInfoDlg *m) {
                        messages << m->messageLabel->text();
                        QTest::mouseClick(m->okButton, Qt::LeftButton);
                    },
                    200, &guard);
                // Maps answer to a button: 1 OK, 0 No, -1 Cancel.
                QTest::mouseClick(answer > 0    ? d->okButton
                                  : answer == 0 ? d->noButton
                                                : d->cancelButton,
                                  Qt::LeftButton);
            },
            200, &guard);
        answerFileDialog(QStringLiteral(TH_SOURCE_DIR "/tests/data/csv/python_books.csv"));
        acceptColumns();
        c->ui()->actImportCSV->trigger();
        QTRY_COMPARE(messages.size(), 2);
        // The question names the field and lists the two values, spelled as in the file, that are
        // not among its choices.
        QVERIFY2(messages.at(0).contains("Genre: " + thTr("%1 values are not among the choices:").arg(2)
                                         + " Coocking, Gardening"),
                 qPrintable(messages.at(0)));
        QFETCH(int, rows);
        QCOMPARE(gridRows(c), rows);
        QFETCH(QStringList, added);
        // New values are appended after the existing choices, in order; other answers leave the
        // list unchanged.
        QCOMPARE(c->collection()->fields.at(genre).choices, choices + added);
        if (answer > 0) {
            const CCollectionDB *db = c->collection();
            // Index 5 is the third imported row. Genre stores choice indices: with, say, 10
            // existing choices, the first added value gets index 10, followed by Adventure's
            // existing index.
            const QList<qint32> third = db->items.at(5)->values.at(genre).intList();
            QCOMPARE(third, (QList<qint32>{qint32(choices.size()), qint32(choices.indexOf("Adventure"))}));
            // Undo removes the added choices together with the imported rows.
            c->ui()->actUndo->trigger();
            QCOMPARE(c->collection()->fields.at(genre).choices, choices);
            QCOMPARE(gridRows(c), 3);
        }
    }

    // The import shows the file's first lines and the field of each column;
    // the user picks fields from the boxes, and the choice comes back for the
    // next file with the same header line.
    void importMapsColumnsAndRemembersThem()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c);
        QFile csv(path("shelf.csv"));
        QVERIFY(csv.open(QIODevice::WriteOnly));
        // Semicolon-separated, with a header and two data lines.
        csv.write("Book;Writer;Shelf\r\nEmma;Jane Austen;B3\r\nPersuasion;Jane Austen;B4\r\n");
        csv.close();
        PageAnswers pages;
        pages.answerNext(true);
        QStringList seen;
        QList<bool> okEnabled;
        whenShown<CCsvMapDlg>(
            [&](CCsvMapDlg *d) {
                // The table has one row per file column. Column 0 holds the header, and columns 2
                // and 3 hold the first two data lines.
                seen << QString::number(d->table->rowCount()) << d->table->item(0, 0)->text()
                     << d->table->item(0, 2)->text() << d->table->item(1, 3)->text() << d->unmappedLabel->text();
                okEnabled << d->okButton->isEnabled();
                // Typed into the closed boxes, as one picks an entry from a list.
                d->boxes.at(0)->setFocus();
                QTest::keyClicks(d->boxes.at(0), thTr("Title"));
                d->boxes.at(1)->setFocus();
                QTest::keyClicks(d->boxes.at(1), thTr("Authors"));
                seen << d->unmappedLabel->text();
                okEnabled << d->okButton->isEnabled();
                // Falls back to Cancel so a disabled OK ends the dialog instead of leaving it
                // open.
                QTest::mouseClick(d->okButton->isEnabled() ? d->okButton : d->cancelButton, Qt::LeftButton);
            },
            200, &pages.guard);
        answerFileDialog(csv.fileName());
        c->ui()->actImportCSV->trigger();
        // Before the picks nothing maps; after Title and Authors are chosen only Shelf is left.
        QCOMPARE(seen, (QStringList{"3", "Book", "Emma", "Jane Austen", thTr("Could not map:") + " Book, Writer, Shelf",
                                    thTr("Could not map:") + " Shelf"}));
        // Nothing to import until a column fills a field.
        QCOMPARE(okEnabled, (QList<bool>{false, true}));
        QTRY_COMPARE(pages.messages.size(), 1);
        QVERIFY2(pages.messages.first().contains(thTr("Could not map:") + " Shelf"),
                 qPrintable(pages.messages.first()));
        const CCollectionDB *db = c->collection();
        // 3 + 2 = 5. Index 4 is the second imported row, and its author is stored as a one-item
        // list.
        QCOMPARE(gridRows(c), 5);
        QCOMPARE(db->items.at(4)->values.at(db->findField("title")).text(), QStringLiteral("Persuasion"));
        QCOMPARE(db->items.at(4)->values.at(db->findField("authors")).textList(), QStringList{"Jane Austen"});

        // The same header again: the boxes show the last choice; Cancel imports nothing.
        QStringList shown;
        whenShown<CCsvMapDlg>(
            [&](CCsvMapDlg *d) {
                // The boxes arrive preset from the mapping remembered for this header line.
                for (QComboBox *box : std::as_const(d->boxes))
                    shown << box->currentText();
                QTest::mouseClick(d->cancelButton, Qt::LeftButton);
            },
            200, &pages.guard);
        answerFileDialog(csv.fileName());
        c->ui()->actImportCSV->trigger();
        QTRY_COMPARE(shown.size(), 3);
        QCOMPARE(shown, (QStringList{thTr("Title") + " (title)", thTr("Authors") + " (authors)", thTr("(not used)")}));
        QCOMPARE(gridRows(c), 5);
        // Cancel shows no further message, so the count stays at one.
        QCOMPARE(pages.messages.size(), 1);
    }

    void htmlReport()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c);
        whenShown<CReportDlg>([](CReportDlg *d) { QTest::mouseClick(d->htmlButton, Qt::LeftButton); });
        // The answer "report" becomes a folder holding index.html and an items subfolder.
        answerFileDialog(path("report"));
        c->ui()->actReport->trigger();
        const QString index = readAll(path("report/index.html"));
        // The title's markup is escaped in the HTML.
        QVERIFY2(index.contains("&lt;b&gt;Bold&lt;/b&gt;"), qPrintable(index.left(400)));
        QVERIFY(!index.contains("<b>"));
        // item2.html belongs to the third book; reading it as UTF-8 checks the accented title
        // survives.
        QVERIFY(QFile::exists(path("report/items/item2.html")));
        QVERIFY(readAll(path("report/items/item2.html")).contains("Émile"));
    }

    void pdfReportOpensTheFile()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        open(c);
        QList<QUrl> opened;
        // Replaced so the finished PDF is recorded instead of being opened in a viewer.
        c->openUrl = [&](const QUrl &url) {
            opened << url;
            return true;
        };
        whenShown<CReportDlg>([](CReportDlg *d) { QTest::mouseClick(d->pdfButton, Qt::LeftButton); });
        answerFileDialog(path("list"));
        c->ui()->actReport->trigger();
        // The .pdf extension is added, and the file is opened exactly once.
        QCOMPARE(opened, QList<QUrl>{QUrl::fromLocalFile(path("list.pdf"))});
        // The file begins with the PDF signature.
        QCOMPARE(readAll(path("list.pdf")).left(5), QStringLiteral("%PDF-"));
    }

    // Cancel in the report's progress, while the rows are read or while the
    // pages are drawn, leaves no file and says nothing more.
    void pdfReportCancelled_data()
    {
        QTest::addColumn<int>("from"); // the progress (of 1000) at which Cancel is pressed
        QTest::newRow("reading the rows") << 1;
        QTest::newRow("drawing the pages") << 600;
    }
    void pdfReportCancelled()
    {
        QFETCH(int, from);
        TH th(nullptr, false);
        CCollector *c = th.collector();
        // 1500 rows make the report long enough to reach both the reading and the drawing stage
        // before Cancel.
        QVERIFY(writeLargeCollection(c->settings(), path("Long.bth"), QStringLiteral("10a9"), 1500, false));
        QVERIFY(c->openPath(path("Long.bth")));
        QList<QUrl> opened;
        c->openUrl = [&](const QUrl &url) {
            opened << url;
            return true;
        };
        // The directory listing before the report, compared afterwards to show no file, partial or
        // hidden, was left.
        const QStringList before = QDir(work.path()).entryList(QDir::Files | QDir::Hidden);
        PageAnswers pages;
        pages.answerNext(true);
        // Presses Cancel in the progress widget named outputProgress and records its label and
        // value at that moment.
        CancelProgress canceller(QStringLiteral("outputProgress"), from);
        whenShown<CReportDlg>([](CReportDlg *d) { QTest::mouseClick(d->pdfButton, Qt::LeftButton); });
        answerFileDialog(path("cancelled"));
        c->ui()->actReport->trigger();
        QVERIFY(canceller.pressed);
        QCOMPARE(canceller.label, QStringLiteral("Making the report..."));
        // A value below 1000 shows the report was stopped before it finished.
        QVERIFY(canceller.value >= from && canceller.value < 1000);
        QVERIFY(opened.isEmpty());
        QCOMPARE(QDir(work.path()).entryList(QDir::Files | QDir::Hidden), before);
        // No message page was shown after the cancel.
        QVERIFY(pages.titles.isEmpty());
        // No modal dialog is left open.
        QVERIFY(!QApplication::activeModalWidget());
    }

    // The Report manager shows its buttons' whole texts, in English and in
    // German, at no less than its usual size.
    void reportManagerCloses_data()
    {
        QTest::addColumn<bool>("german");
        QTest::newRow("English") << false;
        QTest::newRow("German") << true;
    }
    void reportManagerCloses()
    {
        QFETCH(bool, german);
        // A local settings object; German is loaded from its language file only for the German
        // row.
        CAppSettings settings;
        if (german)
            settings.loadTranslation(QStringLiteral(TH_SOURCE_DIR "/thdata/languages/deutsch.lng"));
        CReportDlgWin win(&settings, nullptr);
        QStringList clipped;
        whenShown<CReportDlg>([&clipped](CReportDlg *d) {
            for (QPushButton *b : {d->pdfButton, d->htmlButton})
                if (b->width() < b->sizeHint().width())
                    clipped << b->text();
            // Exit closes the dialog with result 0.
            QTest::mouseClick(d->exitButton, Qt::LeftButton);
        });
        win.exec();
        if (german)
            settings.loadTranslation(QString());
        QCOMPARE(win.dlg->result, 0);
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QLatin1String(" | "))));
        QVERIFY(win.dlg->width() >= 368 && win.dlg->height() >= 180);
        // The window title follows the loaded language.
        QCOMPARE(win.windowTitle(), german ? QStringLiteral("Berichtsverwaltung") : QStringLiteral("Report manager"));
    }
};

// Creates the application and runs each private slot in order, feeding every _data row to its
// test.
QTEST_MAIN(TestWindowOutput)
#include "tst_windowoutput.moc"
