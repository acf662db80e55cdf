// The new-collection wizard and the structure editor, driven like a user would.
#include "testenv.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "setup/dbstructuredlg.h"
#include "setup/defaultstructure.h"
#include "setup/newfiledlg.h"
#include "ui/infodlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Answers the modal windows a dialog opens, in order, from inside their own
// event loops. Each step returns true once it found its window and acted.
class ModalAnswers
{
public:
    // A 0 ms timer fires on every pass of whichever event loop is running. That includes the
    // nested loop a modal window runs, so steps are polled while exec() blocks the test.
    ModalAnswers()
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Only the first step is tried. A step that finds nothing returns false and is tried
            // again on the next tick, which keeps the steps in order.
            if (!m_steps.isEmpty() && m_steps.first()()) {
                m_steps.removeFirst();
                // The count restarts for each step, so the limit below applies to each window
                // separately.
                m_tries = 0;
            } else if (++m_tries > 20000) {
                // Nothing of the expected kind appeared: do not hang the run.
                if (QWidget *w = QApplication::activeModalWidget())
                    w->close();
                m_steps.clear();
                m_failed = true;
            }
            // The timer stops once no steps are left; add starts it again.
            if (m_steps.isEmpty())
                m_timer.stop();
        });
    }

    // An information page: records its title and text, then presses its button.
    void message(QString *title, QString *text)
    {
        // The pointers are written later, from the timer, so callers keep title and text as locals
        // alive until done() is checked. The first visible information window found is answered.
        add([title, text] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *win = qobject_cast<CInfoDlgWin *>(w);
                if (!win || !win->isVisible())
                    continue;
                *title = win->dlg->titleLabel->text();
                *text = win->dlg->messageLabel->text();
                win->dlg->okButton->click();
                return true;
            }
            return false;
        });
    }

    // A file dialog: records its title and filter, picks the file.
    void file(const QString &path, QString *title = nullptr, QString *filter = nullptr)
    {
        // The path is captured by value. The title and filter pointers may be null, in which case
        // they are skipped.
        add([path, title, filter] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *fd = qobject_cast<QFileDialog *>(w);
                if (!fd || !fd->isVisible())
                    continue;
                if (title)
                    *title = fd->windowTitle();
                if (filter)
                    *filter = fd->nameFilters().join(QLatin1Char('|'));
                fd->selectFile(path);
                // QFileDialog's accept override is protected; calling through QDialog reaches the
                // public slot, and virtual dispatch still runs the file dialog's own accept.
                static_cast<QDialog *>(fd)->accept();
                return true;
            }
            return false;
        });
    }

    // True only if every step found its window and none ran out of tries.
    bool done() const { return m_steps.isEmpty() && !m_failed; }

private:
    void add(std::function<bool()> step)
    {
        m_steps.append(std::move(step));
        m_timer.start();
    }

    QTimer m_timer;
    QList<std::function<bool()>> m_steps;
    int m_tries = 0;
    bool m_failed = false;
};

// The known colour lets tests tell pictures apart by sampling a single pixel.
QImage filled(QSize size, QColor colour)
{
    QImage img(size, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

QStringList listLabels(const QListWidget *list)
{
    QStringList labels;
    for (int i = 0; i < list->count(); ++i)
        labels.append(list->item(i)->text());
    return labels;
}

// Types text into the "Name" cell of a table row the way a user does; with
// commit false the editor stays open, as when the user clicks a button next.
void typeIntoNameCell(QTableWidget *table, int row, const QString &text, bool commit = true)
{
    // Column 1 holds the caption. The cell is made current before editing starts, as a user's
    // click would.
    table->setCurrentCell(row, 1);
    table->editItem(table->item(row, 1));
    QLineEdit *editor = nullptr;
    // The delegate's editor is a line edit inside the viewport; the last visible one found is
    // used.
    for (QLineEdit *e : table->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    QVERIFY(editor);
    // The editor must start with the cell's text, which shows it belongs to this cell.
    QCOMPARE(editor->text(), table->item(row, 1)->text());
    editor->selectAll();
    // keyClicks with an empty string types nothing, so Backspace is used to delete the selected
    // text.
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Backspace);
    else
        QTest::keyClicks(editor, text);
    if (commit) {
        // Return closes the editor from the event loop, as it runs for a user.
        QPointer<QLineEdit> open(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        // QTRY_VERIFY keeps processing events until the condition holds or its timeout ends.
        QTRY_VERIFY(!open || !open->isVisible());
    }
}

} // namespace

class TestSetupDialogs : public QObject
{
    Q_OBJECT
    TestHome home;
    // Recreated for every test in init and destroyed in cleanup.
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CCollectionDB> db;
    std::unique_ptr<CNewFileDlgWin> newWin;
    std::unique_ptr<CDBStructureDlgWin> editWin;

    // File names are appended to it directly, so the path ends with a separator.
    QString docs() const { return CStorage::documentsFolder(); }

    // Replaces any earlier wizard window. Returns null if the window never becomes exposed, which
    // callers check with QVERIFY.
    CNewFileDlg *openWizard()
    {
        newWin = std::make_unique<CNewFileDlgWin>(settings.get(), db.get());
        newWin->show();
        if (!QTest::qWaitForWindowExposed(newWin.get()))
            return nullptr;
        return newWin->dlg;
    }

    // An open collection with the default structure.
    CDBStructureDlg *openEditor()
    {
        // A blue 96x96 header picture lets later checks sample pixel (5, 5) to recognise the
        // collection's own picture.
        buildDefaultStructure(*db);
        setNewCollectionHeader(*db, QStringLiteral("Old name"), filled(QSize(96, 96), Qt::blue));
        editWin = std::make_unique<CDBStructureDlgWin>(settings.get(), db.get());
        editWin->show();
        if (!QTest::qWaitForWindowExposed(editWin.get()))
            return nullptr;
        return editWin->dlg;
    }

private slots:
    void init()
    {
        // An empty documents folder makes the proposed file name start at number 1.
        QDir(docs()).removeRecursively();
        settings = std::make_unique<CAppSettings>(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        db = std::make_unique<CCollectionDB>(nullptr, settings->folders());
    }

    // The windows go first because they hold raw pointers to db and settings.
    void cleanup()
    {
        newWin.reset();
        editWin.reset();
        db.reset();
        settings.reset();
    }

    void wizardOpens()
    {
        CNewFileDlg *dlg = openWizard();
        QVERIFY(dlg);
        QCOMPARE(dlg->titleLabel->text(), QStringLiteral("New Collection"));
        QCOMPARE(dlg->objectName(), QStringLiteral("panel"));
        QVERIFY(dlg->nameEdit->text().isEmpty());
        QVERIFY(dlg->pathEdit->isReadOnly());
        // With nothing in the documents folder, number 1 is free.
        QCOMPARE(dlg->pathEdit->text(), docs() + QStringLiteral("mybookcollection1.bth"));
        QCOMPARE(dlg->typeCombo->count(), 1);
        QCOMPARE(dlg->typeCombo->itemText(0), QStringLiteral("Vider"));
        QStringList expected;
        for (int n = 1; n <= 15; ++n)
            expected.append(QStringLiteral("Vider %1").arg(n));
        // Fifteen stock entries, numbered from 1, with the first one chosen.
        QCOMPARE(listLabels(dlg->iconList), expected);
        QCOMPARE(dlg->iconList->currentRow(), 0);
        // While the box is unticked, "Create" is shown and there is no second step.
        QVERIFY(!dlg->customCheck->isChecked());
        QVERIFY(dlg->createButton->isVisible());
        QVERIFY(!dlg->nextButton->isVisible());
        QVERIFY(!dlg->backButton->isVisible());
    }

    void wizardProposesAFreePath_data()
    {
        QTest::addColumn<bool>("asFolder");
        // A file or a folder with the base name of number 1 is enough to make the wizard propose
        // number 2.
        QTest::newRow("file present") << false;
        QTest::newRow("folder present") << true;
    }

    void wizardProposesAFreePath()
    {
        QFETCH(bool, asFolder);
        if (asFolder) {
            QVERIFY(QDir().mkpath(docs() + QStringLiteral("mybookcollection1")));
        } else {
            QVERIFY(QDir().mkpath(docs())); // made by the program when it starts
            QFile f(docs() + QStringLiteral("mybookcollection1.bth"));
            // Opening for writing creates the empty file; it is closed when f leaves scope.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        CNewFileDlg *dlg = openWizard();
        QVERIFY(dlg);
        QCOMPARE(dlg->pathEdit->text(), docs() + QStringLiteral("mybookcollection2.bth"));
    }

    void wizardCreates()
    {
        CNewFileDlg *dlg = openWizard();
        QVERIFY(dlg);
        QTest::keyClicks(dlg->nameEdit, QStringLiteral("Shelf one"));
        dlg->iconList->setCurrentRow(2);
        // Each entry keeps its picture in Qt::UserRole; the created collection must hold this same
        // picture.
        const QImage chosen = dlg->iconList->item(2)->data(Qt::UserRole).value<QImage>();
        QTest::mouseClick(dlg->createButton, Qt::LeftButton);
        // A result of 0 marks success. Refusal and cancel leave it at -1.
        QCOMPARE(dlg->result, 0);
        QCOMPARE(dlg->filePath, docs() + QStringLiteral("mybookcollection1.bth"));
        QVERIFY(!newWin->isVisible());
        QCOMPARE(db->name, QStringLiteral("Shelf one"));
        // 34 fields, one default value per field, although step two lists only 33 rows because the
        // thumbnail has none.
        QCOMPARE(db->fields.size(), 34);
        QCOMPARE(db->groups.size(), 2);
        QCOMPARE(db->defaults.values.size(), 34);
        QCOMPARE(db->headerValue, 100);
        QVERIFY(!db->collectionId.isEmpty());
        QCOMPARE(db->image.size(), QSize(96, 96));
        QCOMPARE(db->image, chosen);
        // Creating writes nothing: the collection window saves it.
        QVERIFY(!QFileInfo::exists(dlg->filePath));
    }

    void wizardRefuses_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("path"); // "default" keeps the proposed path
        QTest::addColumn<QString>("present"); // made in the documents folder first
        QTest::addColumn<QString>("message");
        // A blank name and an empty name give the same message.
        QTest::newRow("blank name") << "   "
                                    << "default"
                                    << ""
                                    << "Wrong collection name!";
        QTest::newRow("no name") << ""
                                 << "default"
                                 << ""
                                 << "Wrong collection name!";
        QTest::newRow("no path") << "Books"
                                 << ""
                                 << ""
                                 << "Wrong database file name!";
        QTest::newRow("file exists") << "Books"
                                     << "taken.bth"
                                     << "taken.bth"
                                     << "Files or folders for new collection already exists!\nUse another file name!";
        // Only the folder "taken/" exists and the path has no extension, yet the wizard still
        // refuses; compare the folder row in wizardProposesAFreePath.
        QTest::newRow("picture folder exists")
            << "Books"
            << "taken"
            << "taken/"
            << "Files or folders for new collection already exists!\nUse another file name!";
    }

    void wizardRefuses()
    {
        QFETCH(QString, name);
        QFETCH(QString, path);
        QFETCH(QString, present);
        QFETCH(QString, message);
        // A trailing slash marks a folder to make; any other non-empty name makes an empty file.
        if (present.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(docs() + present));
        } else if (!present.isEmpty()) {
            QVERIFY(QDir().mkpath(docs())); // made by the program when it starts
            QFile f(docs() + present);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        CNewFileDlg *dlg = openWizard();
        QVERIFY(dlg);
        if (path != QLatin1String("default"))
            dlg->pathEdit->setText(path.isEmpty() ? QString() : docs() + path);
        const QString pathBefore = dlg->pathEdit->text();
        QTest::keyClicks(dlg->nameEdit, name);

        // The answers must be set up before the click, because the click runs the error window's
        // own loop, and the timer answers it there.
        ModalAnswers answers;
        QString title, text;
        answers.message(&title, &text);
        QTest::mouseClick(dlg->createButton, Qt::LeftButton);
        QVERIFY(answers.done());
        QCOMPARE(title, QStringLiteral("Error"));
        QCOMPARE(text, message);
        // The dialog stays open with the input intact.
        QCOMPARE(dlg->result, -1);
        QVERIFY(newWin->isVisible());
        QCOMPARE(dlg->nameEdit->text(), name);
        QCOMPARE(dlg->pathEdit->text(), pathBefore);
    }

    void wizardStepTwoRenamesCaptions()
    {
        CNewFileDlg *dlg = openWizard();
        QVERIFY(dlg);
        QTest::keyClicks(dlg->nameEdit, QStringLiteral("Mine"));
        // click() toggles the box and emits its signals, which swap "Create" for "Next".
        dlg->customCheck->click();
        QVERIFY(dlg->nextButton->isVisible());
        QVERIFY(!dlg->createButton->isVisible());

        QTest::mouseClick(dlg->nextButton, Qt::LeftButton);
        QCOMPARE(dlg->pages->currentIndex(), 1);
        QVERIFY(dlg->backButton->isVisible());
        QVERIFY(dlg->createButton->isVisible());
        QVERIFY(!dlg->nextButton->isVisible());
        QTableWidget *t = dlg->structTable;
        QCOMPARE(t->rowCount(), 33);
        QCOMPARE(t->horizontalHeaderItem(0)->text(), QStringLiteral("ID"));
        QCOMPARE(t->horizontalHeaderItem(1)->text(), QStringLiteral("Name"));
        QCOMPARE(t->horizontalHeaderItem(2)->text(), QStringLiteral("Type"));
        QCOMPARE(t->columnWidth(0), 120);
        QCOMPARE(t->columnWidth(1), 440);
        QCOMPARE(t->item(0, 0)->text(), QStringLiteral("title"));
        QCOMPARE(t->item(1, 0)->text(), QStringLiteral("images")); // the thumbnail has no row
        QCOMPARE(t->item(1, 2)->text(), QStringLiteral("Image List"));
        // Only the Name column can be edited; the ID and Type cells cannot.
        QVERIFY(!(t->item(0, 0)->flags() & Qt::ItemIsEditable));
        QVERIFY(!(t->item(0, 2)->flags() & Qt::ItemIsEditable));

        typeIntoNameCell(t, 0, QStringLiteral("Book title"));
        // The last row's editor is left open. "Create" must still take its text, as when a user
        // clicks a button while still typing.
        typeIntoNameCell(t, 32, QStringLiteral("Shelf mark"), false);
        QTest::mouseClick(dlg->createButton, Qt::LeftButton);
        QCOMPARE(dlg->result, 0);
        QCOMPARE(db->fields.at(0).caption, QStringLiteral("Book title"));
        QCOMPARE(db->fields.at(0).key, QStringLiteral("title"));
        // Field 1 is the thumbnail and has no row, so each row r from 1 up edits field r + 1. For
        // example row 32 edits field 33, whose key is custom2.
        QCOMPARE(db->fields.at(1).caption, QStringLiteral("Thumbnail"));
        QCOMPARE(db->fields.at(33).caption, QStringLiteral("Shelf mark"));
        QCOMPARE(db->fields.at(33).key, QStringLiteral("custom2"));
        QCOMPARE(db->name, QStringLiteral("Mine"));
    }

    void wizardBackAndUntickBuildsAfresh()
    {
        CNewFileDlg *dlg = openWizard();
        QVERIFY(dlg);
        QTest::keyClicks(dlg->nameEdit, QStringLiteral("First"));
        dlg->customCheck->click();
        QTest::mouseClick(dlg->nextButton, Qt::LeftButton);
        // This caption is typed on step two and must be lost when the box is unticked later.
        typeIntoNameCell(dlg->structTable, 0, QStringLiteral("Lost caption"));
        QTest::mouseClick(dlg->backButton, Qt::LeftButton);
        QCOMPARE(dlg->pages->currentIndex(), 0);
        QVERIFY(!dlg->backButton->isVisible());
        QVERIFY(dlg->nextButton->isVisible());
        dlg->nameEdit->clear();
        QTest::keyClicks(dlg->nameEdit, QStringLiteral("Second"));
        dlg->customCheck->click();
        QVERIFY(dlg->createButton->isVisible());
        QTest::mouseClick(dlg->createButton, Qt::LeftButton);
        QCOMPARE(dlg->result, 0);
        // After going back and unticking, "Create" builds the default structure again, so the
        // first caption is the default one.
        QCOMPARE(db->fields.at(0).caption, QStringLiteral("Title"));
        QCOMPARE(db->name, QStringLiteral("Second"));
    }

    void wizardBrowse_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("created");
        // The extension is added unless the name already ends in ".bth". The check is
        // case-sensitive, so ".BTH" still gets ".bth" added.
        QTest::newRow("no extension") << "elsewhere/novels"
                                      << "elsewhere/novels.bth";
        QTest::newRow("upper-case extension") << "elsewhere/novels.BTH"
                                              << "elsewhere/novels.BTH.bth";
        QTest::newRow("extension") << "elsewhere/novels.bth"
                                   << "elsewhere/novels.bth";
    }

    void wizardBrowse()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, created);
        // The folder must exist for the file dialog to pick a file in it.
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/elsewhere")));
        CNewFileDlg *dlg = openWizard();
        QVERIFY(dlg);
        QTest::keyClicks(dlg->nameEdit, QStringLiteral("Novels"));

        ModalAnswers answers;
        QString title, text, fdTitle, fdFilter;
        // The warning comes before the file dialog. Steps run in order, so the reverse order would
        // poll until the try limit and fail.
        answers.message(&title, &text);
        answers.file(home.path() + QLatin1Char('/') + chosen, &fdTitle, &fdFilter);
        QTest::mouseClick(dlg->browseButton, Qt::LeftButton);
        QVERIFY(answers.done());
        QCOMPARE(title, QStringLiteral("Warning"));
        QCOMPARE(text, QStringLiteral("Please consider: it's not recommended\nto change default database location!"));
        QCOMPARE(fdTitle, QStringLiteral("New Rizodaror AzevUrir"));
        QCOMPARE(fdFilter, QStringLiteral("Vider Tomeharbourage Files (*.bth)"));
        // The edit shows the chosen path as picked; the extension is only added when creating.
        QCOMPARE(dlg->pathEdit->text(), home.path() + QLatin1Char('/') + chosen);

        QTest::mouseClick(dlg->createButton, Qt::LeftButton);
        QCOMPARE(dlg->result, 0);
        QCOMPARE(dlg->filePath, home.path() + QLatin1Char('/') + created);
    }

    void wizardCustomIcon()
    {
        const QString file = home.path() + QStringLiteral("/cover.png");
        QVERIFY(filled(QSize(300, 150), Qt::magenta).save(file));
        CNewFileDlg *dlg = openWizard();
        QVERIFY(dlg);
        QTest::keyClicks(dlg->nameEdit, QStringLiteral("Pictures"));

        ModalAnswers answers;
        QString title, filter;
        answers.file(file, &title, &filter);
        QTest::mouseClick(dlg->customIconButton, Qt::LeftButton);
        QVERIFY(answers.done());
        QCOMPARE(title, QStringLiteral("Open Image"));
        QCOMPARE(filter, QStringLiteral("Image Files (*.png *.jpg *.jpeg *.gif *.bmp)"));
        // The picked picture becomes a 16th entry, which is chosen.
        QCOMPARE(dlg->iconList->count(), 16);
        QCOMPARE(dlg->iconList->currentRow(), 15);
        QCOMPARE(dlg->iconList->currentItem()->text(), QStringLiteral("Custom"));

        QTest::mouseClick(dlg->createButton, Qt::LeftButton);
        QCOMPARE(dlg->result, 0);
        // The picture is scaled to fit 96 with its aspect ratio kept: 300x150 becomes 96x48.
        QCOMPARE(db->image.size(), QSize(96, 48));
        QCOMPARE(db->image.pixelColor(10, 10), QColor(Qt::magenta));
    }

    void wizardCancels_data()
    {
        QTest::addColumn<bool>("exitButton");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close button") << true;
    }

    void wizardCancels()
    {
        QFETCH(bool, exitButton);
        CNewFileDlg *dlg = openWizard();
        QVERIFY(dlg);
        QTest::keyClicks(dlg->nameEdit, QStringLiteral("Never"));
        if (exitButton)
            dlg->exitButton->click();
        else
            QTest::mouseClick(dlg->cancelButton, Qt::LeftButton);
        // Both ways out leave the result at -1, hide the window and set no file path.
        QCOMPARE(dlg->result, -1);
        QVERIFY(!newWin->isVisible());
        QVERIFY(dlg->filePath.isEmpty());
    }

    void wizardRunsModally()
    {
        // exec() returns once the dialog closes itself.
        newWin = std::make_unique<CNewFileDlgWin>(settings.get(), db.get());
        // exec() blocks this function, so the single shot runs inside its loop. Using the window
        // as context drops the call if the window is destroyed first.
        QTimer::singleShot(0, newWin.get(), [this] {
            QTest::keyClicks(newWin->dlg->nameEdit, QStringLiteral("Modal"));
            newWin->dlg->createButton->click();
        });
        // Returns once the callback's "Create" closes the dialog.
        newWin->exec();
        QCOMPARE(newWin->dlg->result, 0);
        QCOMPARE(db->name, QStringLiteral("Modal"));
    }

    void editorOpens()
    {
        CDBStructureDlg *dlg = openEditor();
        QVERIFY(dlg);
        QCOMPARE(dlg->titleLabel->text(), QStringLiteral("Collector Structure Editor"));
        QCOMPARE(editWin->windowTitle(), QStringLiteral("Collector Structure Editor"));
        QCOMPARE(dlg->nameEdit->text(), QStringLiteral("Old name"));
        // Until "Show all" is used, only the collection's own picture is listed.
        QCOMPARE(dlg->iconList->count(), 1);
        QCOMPARE(dlg->iconList->currentRow(), 0);
        QCOMPARE(dlg->structTable->rowCount(), 33);
        QCOMPARE(dlg->structTable->item(3, 0)->text(), QStringLiteral("date"));
        QCOMPARE(dlg->structTable->item(3, 1)->text(), QStringLiteral("R.Year"));
        QCOMPARE(dlg->structTable->item(3, 2)->text(), QStringLiteral("Category"));
        QVERIFY(dlg->nextButton->isVisible());
        // Unlike the wizard's "Create", "Finish" is shown on both pages.
        QVERIFY(dlg->finishButton->isVisible());
        QVERIFY(!dlg->backButton->isVisible());
        QTest::mouseClick(dlg->nextButton, Qt::LeftButton);
        QCOMPARE(dlg->pages->currentIndex(), 1);
        QVERIFY(dlg->backButton->isVisible());
        QVERIFY(!dlg->nextButton->isVisible());
        QVERIFY(dlg->finishButton->isVisible());
    }

    void editorShowAll()
    {
        CDBStructureDlg *dlg = openEditor();
        QVERIFY(dlg);
        QTest::mouseClick(dlg->showAllButton, Qt::LeftButton);
        // The button disables itself, so the stock entries cannot be added a second time.
        QVERIFY(!dlg->showAllButton->isEnabled());
        QCOMPARE(dlg->iconList->count(), 16);
        // The fifteen stock entries follow the collection's picture.
        QCOMPARE(dlg->iconList->item(1)->text(), QStringLiteral("Custom 1"));
        QCOMPARE(dlg->iconList->item(15)->text(), QStringLiteral("Custom 15"));
        // The collection's own picture stays first and chosen.
        QCOMPARE(dlg->iconList->currentRow(), 0);
        QCOMPARE(dlg->iconList->item(0)->data(Qt::UserRole).value<QImage>().pixelColor(5, 5), QColor(Qt::blue));
        // Stock pictures are cut to the shape of the mask picture.
        const QImage stock = dlg->iconList->item(1)->data(Qt::UserRole).value<QImage>();
        QCOMPARE(stock.size(), QSize(96, 96));
        // A transparent corner pixel shows where the mask cut the picture.
        QCOMPARE(stock.pixelColor(0, 0).alpha(), 0);

        // Choosing one and finishing stores it.
        dlg->iconList->setCurrentRow(5);
        QTest::mouseClick(dlg->finishButton, Qt::LeftButton);
        QVERIFY(!editWin->isVisible());
        QCOMPARE(db->image, dlg->iconList->item(5)->data(Qt::UserRole).value<QImage>());
    }

    void editorClearedNameKeepsNameButAppliesCaptions()
    {
        CDBStructureDlg *dlg = openEditor();
        QVERIFY(dlg);
        dlg->nameEdit->clear();
        // Two spaces make a blank name.
        QTest::keyClicks(dlg->nameEdit, QStringLiteral("  "));
        dlg->iconList->setCurrentRow(0);
        QTest::mouseClick(dlg->nextButton, Qt::LeftButton);
        typeIntoNameCell(dlg->structTable, 3, QStringLiteral("Year"));
        // The first caption is emptied and its editor is left open.
        typeIntoNameCell(dlg->structTable, 0, QString(), false);

        ModalAnswers answers;
        QString title, text;
        answers.message(&title, &text);
        // With a blank name, "Finish" shows the error, but the window still closes. It keeps the
        // old name while still storing the captions and the chosen picture.
        QTest::mouseClick(dlg->finishButton, Qt::LeftButton);
        QVERIFY(answers.done());
        QCOMPARE(title, QStringLiteral("Error"));
        QCOMPARE(text, QStringLiteral("Wrong collection name!"));
        QVERIFY(!editWin->isVisible());
        QCOMPARE(db->name, QStringLiteral("Old name"));
        QCOMPARE(db->image.pixelColor(5, 5), QColor(Qt::blue));
        // findField looks a field up by its key, so the renamed caption is found under "date".
        QCOMPARE(db->fields.at(db->findField(QStringLiteral("date"))).caption, QStringLiteral("Year"));
        // An empty caption is stored; the key still finds the field.
        QCOMPARE(db->fields.at(0).caption, QString());
        QCOMPARE(db->findField(QStringLiteral("title")), 0);
    }

    void editorFinishOnStepOne()
    {
        CDBStructureDlg *dlg = openEditor();
        QVERIFY(dlg);
        // Copied before any change, so the comparison below can show that step one leaves every
        // field as it was.
        QList<FieldDef> before = db->fields;
        dlg->nameEdit->clear();
        QTest::keyClicks(dlg->nameEdit, QStringLiteral("New name"));
        QTest::mouseClick(dlg->finishButton, Qt::LeftButton);
        QVERIFY(!editWin->isVisible());
        QCOMPARE(db->name, QStringLiteral("New name"));
        QCOMPARE(db->fields, before);
    }

    void editorCustomIcon()
    {
        const QString file = home.path() + QStringLiteral("/own.jpg");
        // JPEG has no alpha channel, so the image is converted first. A 50x100 picture fits 96 as
        // 48x96.
        QVERIFY(filled(QSize(50, 100), Qt::red).convertToFormat(QImage::Format_RGB32).save(file));
        CDBStructureDlg *dlg = openEditor();
        QVERIFY(dlg);
        ModalAnswers answers;
        answers.file(file);
        QTest::mouseClick(dlg->customIconButton, Qt::LeftButton);
        QVERIFY(answers.done());
        // The picked picture is added after the collection's own picture and becomes the choice.
        QCOMPARE(dlg->iconList->count(), 2);
        QCOMPARE(dlg->iconList->currentRow(), 1);
        QTest::mouseClick(dlg->finishButton, Qt::LeftButton);
        QCOMPARE(db->image.size(), QSize(48, 96));
    }

    void editorCancels_data()
    {
        QTest::addColumn<bool>("exitButton");
        QTest::newRow("Cancel") << false;
        QTest::newRow("close button") << true;
    }

    void editorCancels()
    {
        QFETCH(bool, exitButton);
        CDBStructureDlg *dlg = openEditor();
        QVERIFY(dlg);
        const QList<FieldDef> before = db->fields;
        dlg->nameEdit->clear();
        QTest::keyClicks(dlg->nameEdit, QStringLiteral("Changed"));
        QTest::mouseClick(dlg->nextButton, Qt::LeftButton);
        // This caption edit is committed, but cancelling must still discard it.
        typeIntoNameCell(dlg->structTable, 0, QStringLiteral("Changed"));
        if (exitButton)
            dlg->exitButton->click();
        else
            QTest::mouseClick(dlg->cancelButton, Qt::LeftButton);
        QVERIFY(!editWin->isVisible());
        QCOMPARE(db->name, QStringLiteral("Old name"));
        QCOMPARE(db->fields, before);
    }
};

// Widgets need a full application object.
QTEST_MAIN(TestSetupDialogs)
#include "tst_setupdialogs.moc"
