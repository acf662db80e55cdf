// The Authors Manager as the user meets it, offscreen: the dialog driven
// with mouse and keys on a real collection with a picture folder, and the
// collection window's Tools menu opening it, with Ctrl+Z undoing a session.
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/document.h"
#include "data/storage.h"
#include "testenv.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "editing/imagemanager.h"
#include "editing/imgadj.h"
#include "window/personsdlg.h"
#include "windowfixtures.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest>

namespace {

// Collects each item's text in list order, so a list widget's rows can be compared with a
// QStringList; an empty widget gives an empty list.
QStringList rowTexts(QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Only the two names are set and every other field keeps PersonRec's defaults, so comparing a
// stored record with a fresh person(...) shows that nothing else was written into it.
PersonRec person(const QString &first, const QString &last)
{
    PersonRec p;
    p.firstName = first;
    p.lastName = last;
    return p;
}

// Replaces the text of a line edit as typing does.
void retype(QLineEdit *edit, const QString &text)
{
    // The old text is selected and deleted with a key event first, so the new text replaces it as
    // a user's typing would, instead of being inserted at the cursor next to the old text.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

void click(QWidget *button)
{
    // A left click at the widget's centre, so buttons and check boxes react through their normal
    // mouse handling, as they would for a user.
    QTest::mouseClick(button, Qt::LeftButton);
}

// Picks a row of a list widget as a click on it does.
void clickRow(QListWidget *list, int row)
{
    // The item is scrolled into view first so its visual rectangle lies inside the viewport; a
    // click at a rectangle outside the viewport would miss the row. The click goes to the viewport
    // because that widget receives the item view's mouse events.
    QListWidgetItem *item = list->item(row);
    list->scrollToItem(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(item).center());
}

// True only when the file opens for writing and every byte is written; an empty array gives an
// empty file and still returns true (0 written equals size 0).
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Home, settings and store live for the whole run: they are made in initTestCase and deleted in
// cleanupTestCase. The collection db is rebuilt before every test, so the persons one test adds
// never reach the next.
class TestPersonsDlg : public QObject
{
    Q_OBJECT
private:
    TestHome *home = nullptr;
    // One temporary directory for the whole run. Collections and picture files are written into
    // it, and init empties the picture folder inside it before each test.
    QTemporaryDir work;
    CAppSettings *settings = nullptr;
    CStorage *store = nullptr;
    CCollectionDB *db = nullptr;

    // A dialog over the test's collection, shown.
    struct Shown {
        // Members are built in the order they are declared, so win exists before d is taken from
        // win.dlg. Swapping the two declarations would read dlg from an unbuilt window.
        CPersonsDlgWin win;
        CPersonsDlg *d;
        Shown(CAppSettings *s, CCollectionDB *c) : win(s, c), d(win.dlg)
        {
            // Waiting until the window is exposed means the widgets are laid out, so clicks at
            // item rectangles and button centres land where they should.
            win.show();
            QVERIFY(QTest::qWaitForWindowExposed(&win));
        }
    };

private slots:
    void initTestCase()
    {
        home = new TestHome;
        // The application identity is set before the first CAppSettings here is built.
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        {
            // The settings are written and saved inside their own scope, so this object is gone
            // before the shared settings object is built.
            CAppSettings s;
            s.startupAnimation = 2;
            s.backupCount = 0;
            s.save();
        }
        settings = new CAppSettings;
        store = new CStorage;
    }
    void init()
    {
        // Deleting a null pointer before the first test does nothing. Later calls drop the
        // previous test's collection together with the persons it added.
        delete db;
        db = new CCollectionDB(store);
        // Every collection points at Authors.bth in the work directory with a new picture folder.
        // Removing that folder gives each test an empty image store, which refusedPhotoFile relies
        // on when it checks that the folder holds no files.
        db->location = CollectionLocation::ofFile(work.filePath(QStringLiteral("Authors.bth")), CPictureFolder::New);
        QDir(db->location.pictureFolder()).removeRecursively();
    }
    void cleanupTestCase()
    {
        // Objects are deleted in reverse order of creation, and db goes before the store it was
        // built over.
        delete db;
        delete store;
        delete settings;
        delete home;
    }

    // A collection without persons: only row 0, the form empty with both
    // dates unknown; nothing to apply or delete.
    void noPersonsShowsOnlyRowZero()
    {
        Shown s(settings, db);
        CPersonsDlg *d = s.d;
        // With no persons, the list holds only the empty row 0 and that row is current.
        QCOMPARE(rowTexts(d->list), QStringList{QString()});
        QCOMPARE(d->list->currentRow(), 0);
        QCOMPARE(d->form(), PersonList::emptyForm());
        // An unknown date shows the text "unknown" in a disabled editor, and its "unknown" check
        // box is ticked.
        QCOMPARE(d->bornEdit->text(), QStringLiteral("unknown"));
        QCOMPARE(d->diedEdit->text(), QStringLiteral("unknown"));
        QVERIFY(d->bornUnknown->isChecked() && d->diedUnknown->isChecked());
        QVERIFY(!d->bornEdit->isEnabled() && !d->diedEdit->isEnabled());
        QCOMPARE(d->bornUnknown->text(), QStringLiteral("Birth date unknown"));
        // The combo holds three entries. Empty current text means index 0, the entry for no
        // gender.
        QCOMPARE(d->genderCombo->count(), 3);
        QCOMPARE(d->genderCombo->currentText(), QString());
        // With only row 0, there is no person to apply to, delete or give a photo, so all three
        // buttons are disabled.
        QVERIFY(!d->applyButton->isEnabled());
        QVERIFY(!d->deleteButton->isEnabled());
        QVERIFY(!d->photos->addButton->isEnabled());
        QCOMPARE(d->titleLabel->text(), QStringLiteral("Authors Manager"));
    }

    // "Add" twice gives two persons "New, New"; the last one is shown.
    void addTwiceListsNewNew()
    {
        Shown s(settings, db);
        CPersonsDlg *d = s.d;
        click(d->addButton);
        click(d->addButton);
        // Each click on Add appends a person and selects it. Two clicks give rows 1 and 2, and row
        // 2 becomes current.
        QCOMPARE(rowTexts(d->list), (QStringList{QString(), "New, New", "New, New"}));
        QCOMPARE(d->list->currentRow(), 2);
        // Add writes into the collection at once, with no Apply needed, so db already holds both
        // persons.
        QCOMPARE(db->persons.size(), 2);
        QCOMPARE(d->firstNameEdit->text(), QStringLiteral("New"));
        QCOMPARE(d->lastNameEdit->text(), QStringLiteral("New"));
        QVERIFY(d->applyButton->isEnabled());
    }

    // What the gender combo stores, and what it shows for a stored gender.
    void genderThroughTheForm_data()
    {
        QTest::addColumn<qint32>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<qint32>("storedAfter");
        // In the foreign value row, 5 is outside the combo's range, so the combo shows the empty
        // entry; applying that entry stores -1.
        QTest::newRow("none to female") << -1 << QString() << QStringLiteral("Female") << 0;
        QTest::newRow("female to male") << 0 << QStringLiteral("Female") << QStringLiteral("Male") << 1;
        QTest::newRow("male to none") << 1 << QStringLiteral("Male") << QString() << -1;
        QTest::newRow("foreign value to none") << 5 << QString() << QString() << -1;
    }
    void genderThroughTheForm()
    {
        QFETCH(qint32, stored);
        QFETCH(QString, shown);
        QFETCH(QString, chosen);
        QFETCH(qint32, storedAfter);
        // The person is placed in the collection before the dialog is built, so the list shows it
        // in row 1.
        db->persons << person(QStringLiteral("Mary"), QStringLiteral("Shelley"));
        db->persons[0].gender = stored;
        Shown s(settings, db);
        CPersonsDlg *d = s.d;
        clickRow(d->list, 1);
        QCOMPARE(d->genderCombo->currentText(), shown);
        d->genderCombo->setFocus();
        // Home selects index 0, the empty entry, and Down then steps until the wanted text is
        // shown. For "Male", the combo goes from "" to "Female" to "Male". The index < 2 bound
        // stops the loop at the last entry, so a text that is not in the combo fails the next
        // check instead of looping forever.
        QTest::keyClick(d->genderCombo, Qt::Key_Home);
        while (d->genderCombo->currentText() != chosen && d->genderCombo->currentIndex() < 2)
            QTest::keyClick(d->genderCombo, Qt::Key_Down);
        QCOMPARE(d->genderCombo->currentText(), chosen);
        click(d->applyButton);
        // Apply stores the combo index minus one: index 2 gives 1, index 1 gives 0, and the empty
        // entry gives -1.
        QCOMPARE(db->persons.at(0).gender, storedAfter);
    }

    // Typing into the form and "Apply" write the person; the row shows the
    // new name. A person without dates shows them unknown; applied untouched,
    // the birth date stays unknown (0), the date of death typed is stored.
    void applyWritesThePerson()
    {
        db->persons << person(QStringLiteral("Mary"), QStringLiteral("Shelley"))
                    << person(QStringLiteral("Bram"), QStringLiteral("Stoker"));
        Shown s(settings, db);
        CPersonsDlg *d = s.d;
        // Row 2 is Bram. His birth word is 0 from person(), so the form shows the date as unknown.
        clickRow(d->list, 2);
        QCOMPARE(d->bornEdit->text(), QStringLiteral("unknown"));
        QVERIFY(d->bornUnknown->isChecked());
        retype(d->firstNameEdit, QStringLiteral("Abraham"));
        retype(d->pseudonymEdit, QStringLiteral("Bram"));
        // The link, info and notes editors start empty for this person, so typing alone fills them
        // and no retype is needed.
        QTest::keyClicks(d->linksEdit, QStringLiteral("stoker.example"));
        QTest::keyClicks(d->infoEdit, QStringLiteral("Dracula"));
        QTest::keyClicks(d->notesEdit, QStringLiteral("Irish"));
        // Clicking the ticked "unknown" box clears it and enables the date editor for typing.
        click(d->diedUnknown);
        QVERIFY(d->diedEdit->isEnabled());
        d->diedEdit->setFocus();
        // Typing starts in the day section, and each full section moves on to the next one:
        // "20041912" becomes day 20, month 04 and year 1912, shown as 20/04/1912.
        d->diedEdit->setSelectedSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(d->diedEdit, QStringLiteral("20041912"));
        QCOMPARE(d->diedEdit->text(), QStringLiteral("20/04/1912"));
        click(d->applyButton);

        const PersonRec &p = db->persons.at(1);
        QCOMPARE(p.firstName, QStringLiteral("Abraham"));
        QCOMPARE(p.lastName, QStringLiteral("Stoker"));
        QCOMPARE(p.pseudonym, QStringLiteral("Bram"));
        QCOMPARE(p.links, QStringLiteral("stoker.example"));
        QCOMPARE(p.info, QStringLiteral("Dracula"));
        QCOMPARE(p.notes2, QStringLiteral("Irish"));
        // The birth date's box was left ticked, so Apply stores 0 for it, while the typed date of
        // death becomes a date word.
        QCOMPARE(p.born, 0);
        QCOMPARE(p.died, makeDateWord(1912, 4, 20));
        QCOMPARE(p.gender, -1);
        // Mary is compared with a freshly built record, which shows that Apply on row 2 touched no
        // field of person 0.
        QCOMPARE(db->persons.at(0), person(QStringLiteral("Mary"), QStringLiteral("Shelley")));
        // After Apply, the row text follows the new name in "Last, First" form.
        QCOMPARE(d->list->item(2)->text(), QStringLiteral("Stoker, Abraham"));
    }

    // Row 0 has no person: typing there asks nothing and "Apply" does nothing.
    void rowZeroKeepsNothing()
    {
        db->persons << person(QStringLiteral("Mary"), QStringLiteral("Shelley"));
        const QList<PersonRec> before = db->persons;
        Shown s(settings, db);
        CPersonsDlg *d = s.d;
        // On row 0 there is no person, so typing there counts as no change: no question is asked
        // when leaving, and Apply writes nothing.
        QTest::keyClicks(d->firstNameEdit, QStringLiteral("Nobody"));
        QVERIFY(!d->hasChanges());
        click(d->applyButton);
        clickRow(d->list, 1);
        QCOMPARE(d->lastNameEdit->text(), QStringLiteral("Shelley"));
        clickRow(d->list, 0);
        // Coming back to row 0 shows the empty form again; the typed "Nobody" is not kept.
        QCOMPARE(d->form(), PersonList::emptyForm());
        QCOMPARE(db->persons, before);
    }

    // Leaving a person whose form was changed (a link and a note typed) asks
    // "Apply the changes to ...?": Apply stores them and goes on, Discard
    // drops them and goes on, Cancel stays on the person with the typing.
    void leavingAChangedPersonAsks_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("answer");
        // Four ways of leaving times three answers give twelve rows, each named like "Close,
        // Apply".
        for (const char *leave : {"another row", "Close", "exit button", "New Person"})
            for (const char *answer : {"Apply", "Discard", "Cancel"})
                QTest::addRow("%s, %s", leave, answer) << QString::fromLatin1(leave) << QString::fromLatin1(answer);
    }
    void leavingAChangedPersonAsks()
    {
        QFETCH(QString, leave);
        QFETCH(QString, answer);
        db->persons << person(QStringLiteral("Mary"), QStringLiteral("Shelley"))
                    << person(QStringLiteral("Bram"), QStringLiteral("Stoker"));
        // Mary gets a real birth date, so a later check can show that Apply and Discard both leave
        // an existing date as it was.
        db->persons[0].born = makeDateWord(1797, 8, 30);
        const QList<PersonRec> before = db->persons;
        Shown s(settings, db);
        CPersonsDlg *d = s.d;
        clickRow(d->list, 1);
        // Right after a person is shown there are no changes. Typing a link and a note makes
        // hasChanges true, and that is what makes leaving ask.
        QVERIFY(!d->hasChanges());
        QTest::keyClicks(d->linksEdit, QStringLiteral("mary.example"));
        QTest::keyClicks(d->notesEdit, QStringLiteral("Frankenstein"));
        QVERIFY(d->hasChanges());

        QStringList asked, captions;
        QObject guard;
        // The handler records the page's title, message and button captions, then arms itself
        // again before it clicks. A further question would therefore be answered and recorded too,
        // and asked holding only two entries afterwards shows that exactly one question came.
        std::function<void()> answerPages = [&] {
            whenShown<CInfoDlg>(
                [&](CInfoDlg *p) {
                    asked << p->titleLabel->text() << p->messageLabel->text();
                    captions << p->okButton->text() << p->noButton->text() << p->cancelButton->text();
                    answerPages();
                    click(answer == QLatin1String("Apply")     ? p->okButton
                          : answer == QLatin1String("Discard") ? p->noButton
                                                               : p->cancelButton);
                },
                200, &guard);
        };
        answerPages();
        // Each way of leaving is mapped to the widget that gets clicked. "another row" has no
        // button, so it clicks row 2 instead.
        QWidget *how = leave == QLatin1String("Close")         ? static_cast<QWidget *>(d->closeButton)
                       : leave == QLatin1String("exit button") ? static_cast<QWidget *>(d->exitButton)
                       : leave == QLatin1String("New Person")  ? static_cast<QWidget *>(d->addButton)
                                                               : nullptr;
        if (how)
            click(how);
        else
            clickRow(d->list, 2);
        // The question names the person first name first ("Mary Shelley"), not in the list's
        // "Shelley, Mary" form.
        QCOMPARE(asked,
                 (QStringList{QStringLiteral("Question"), QStringLiteral("Apply the changes to Mary Shelley?")}));
        QCOMPARE(captions, (QStringList{QStringLiteral("Apply"), QStringLiteral("Discard"), QStringLiteral("Cancel")}));

        const bool closing = leave == QLatin1String("Close") || leave == QLatin1String("exit button");
        const bool adding = leave == QLatin1String("New Person");
        // On Cancel, the collection is unchanged, the window stays open with result -1, and Mary
        // stays current. The selection is checked under QTRY because it may only settle back on
        // row 1 later in the event loop.
        if (answer == QLatin1String("Cancel")) {
            QCOMPARE(db->persons, before);
            QVERIFY(s.win.isVisible());
            QCOMPARE(d->result, -1);
            QCOMPARE(d->list->currentRow(), 1);
            QTRY_COMPARE(d->list->selectedItems(), QList<QListWidgetItem *>{d->list->item(1)});
            QCOMPARE(d->list->currentRow(), 1);
            QCOMPARE(d->linksEdit->toPlainText(), QStringLiteral("mary.example"));
            QCOMPARE(d->notesEdit->toPlainText(), QStringLiteral("Frankenstein"));
            QCOMPARE(d->lastNameEdit->text(), QStringLiteral("Shelley"));
            // The typing is still there to apply.
            click(d->applyButton);
            QCOMPARE(db->persons.at(0).links, QStringLiteral("mary.example"));
            QVERIFY(!d->hasChanges());
            clickRow(d->list, 2);
            QCOMPARE(asked.size(), 2); // nothing more to ask
            QCOMPARE(d->lastNameEdit->text(), QStringLiteral("Stoker"));
            return;
        }
        // Discard keeps the records as they were. Apply adds the typed link and note to Mary. New
        // Person appends "New, New" whatever the answer was.
        QList<PersonRec> expected = before;
        if (answer == QLatin1String("Apply")) {
            expected[0].links = QStringLiteral("mary.example");
            expected[0].notes2 = QStringLiteral("Frankenstein");
        }
        if (adding)
            expected << person(QStringLiteral("New"), QStringLiteral("New"));
        QCOMPARE(db->persons, expected);
        // Applying the form keeps Mary's stored birth date: the form carries the date back instead
        // of resetting it to 0.
        QCOMPARE(db->persons.at(0).born, makeDateWord(1797, 8, 30));
        // Close and the exit button both hide the window with result 0. Otherwise the dialog moves
        // on to Bram (row 2) or to the new person (row 3), whose empty links replace Mary's
        // typing.
        if (closing) {
            QVERIFY(!s.win.isVisible());
            QCOMPARE(d->result, 0);
        } else {
            QCOMPARE(d->list->currentRow(), adding ? 3 : 2);
            QCOMPARE(d->lastNameEdit->text(), adding ? QStringLiteral("New") : QStringLiteral("Stoker"));
            QCOMPARE(d->linksEdit->toPlainText(), QString());
            // Back on Mary: the stored person.
            clickRow(d->list, 1);
            QCOMPARE(d->linksEdit->toPlainText(), expected.at(0).links);
            QCOMPARE(asked.size(), 2);
        }
    }

    // A person saved without a birth date reads back without one, through
    // the collection file; one with a date keeps it.
    void unknownBirthDateThroughTheFile()
    {
        const QString path = work.filePath(QStringLiteral("Born.bth"));
        // A real collection file with one book is written and loaded, so the persons added below
        // can be saved to and read from that path.
        QVERIFY(writeBooks(path, {QStringLiteral("Frankenstein")}));
        CCollectionDB written(store);
        QCOMPARE(CollectionFile::load(written, path), int(CollectionFile::Ok));
        written.persons << person(QStringLiteral("Mary"), QStringLiteral("Shelley"))
                        << person(QStringLiteral("Bram"), QStringLiteral("Stoker"));
        written.persons[0].born = makeDateWord(1797, 8, 30);
        written.persons[1].born = makeDateWord(1847, 11, 8);
        {
            Shown s(settings, &written);
            CPersonsDlg *d = s.d;
            // The window is made active so that keyboard focus and Tab moves take effect and
            // focusWidget reports the widget that has focus.
            s.win.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&s.win));
            clickRow(d->list, 1);
            QCOMPARE(d->bornEdit->text(), QStringLiteral("30/08/1797"));
            QVERIFY(!d->bornUnknown->isChecked());
            // By keys: from the date's last part (the year) on to "Birth date
            // unknown", Space.
            d->bornEdit->setFocus();
            // The year is the editor's last section, so Tab leaves the date editor and moves to
            // the "Birth date unknown" box. Space then ticks that box.
            d->bornEdit->setSelectedSection(QDateTimeEdit::YearSection);
            QTest::keyClick(d->bornEdit, Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(d->bornUnknown));
            QTest::keyClick(d->bornUnknown, Qt::Key_Space);
            QVERIFY(d->bornUnknown->isChecked());
            QVERIFY(!d->bornEdit->isEnabled());
            QCOMPARE(d->bornEdit->text(), QStringLiteral("unknown"));
            click(d->applyButton);
            // Apply stores 0 for Mary's birth date and leaves Bram's date word as it was.
            QCOMPARE(written.persons.at(0).born, 0);
            QCOMPARE(written.persons.at(1).born, makeDateWord(1847, 11, 8));
        }
        QVERIFY(CollectionFile::save(written));

        // A fresh collection loaded from the saved file shows that 0 is read back as 0, and that a
        // real date comes back unchanged.
        CCollectionDB read(store);
        QCOMPARE(CollectionFile::load(read, path), int(CollectionFile::Ok));
        QCOMPARE(read.persons.size(), 2);
        QCOMPARE(read.persons.at(0).born, 0);
        QCOMPARE(read.persons.at(0).died, 0);
        QCOMPARE(read.persons.at(1).born, makeDateWord(1847, 11, 8));
        // The reloaded persons go through the dialog too: 0 shows as a ticked "unknown" box and an
        // invalid date in the form, while Bram's word shows as 08/11/1847.
        Shown s(settings, &read);
        CPersonsDlg *d = s.d;
        clickRow(d->list, 1);
        QVERIFY(d->bornUnknown->isChecked());
        QCOMPARE(d->bornEdit->text(), QStringLiteral("unknown"));
        QCOMPARE(d->form().born, QDate());
        clickRow(d->list, 2);
        QVERIFY(!d->bornUnknown->isChecked());
        QCOMPARE(d->bornEdit->text(), QStringLiteral("08/11/1847"));
        // Leaving an untouched person asks nothing.
        QVERIFY(!d->hasChanges());
    }

    // "Delete" asks first; on no nothing changes, on yes the person goes.
    void deleteAsksFirst()
    {
        db->persons << person(QStringLiteral("A"), QStringLiteral("One"))
                    << person(QStringLiteral("B"), QStringLiteral("Two"))
                    << person(QStringLiteral("C"), QStringLiteral("Three"));
        Shown s(settings, db);
        CPersonsDlg *d = s.d;
        // Row 2 is person "Two, B". The first answer is no, so the person stays and one "Question"
        // page has been seen.
        clickRow(d->list, 2);
        PageAnswers pages;
        pages.answerNext(false);
        click(d->deleteButton);
        QCOMPARE(db->persons.size(), 3);
        QCOMPARE(pages.titles, QStringList{QStringLiteral("Question")});
        QCOMPARE(pages.messages.first(), QStringLiteral("Do You want to DELETE selected person?\nAre You sure?"));

        // Answering yes removes the person. The person after it moves up into row 2, which stays
        // current and is shown.
        pages.answerNext(true);
        click(d->deleteButton);
        QCOMPARE(pages.titles.size(), 2);
        QCOMPARE(rowTexts(d->list), (QStringList{QString(), "One, A", "Three, C"}));
        QCOMPARE(db->persons.size(), 2);
        // The person that took the deleted one's place is shown.
        QCOMPARE(d->list->currentRow(), 2);
        QCOMPARE(d->lastNameEdit->text(), QStringLiteral("Three"));
    }

    // A photo chosen in the file dialog goes into the collection's picture
    // folder and, on "Apply", into the person's photos.
    void photoFromTheFileDialog()
    {
        db->persons << person(QStringLiteral("Mary"), QStringLiteral("Shelley"));
        // A real 120 by 160 PNG file that the file dialog can pick.
        const QString file = work.filePath(QStringLiteral("mary.png"));
        QImage picture(120, 160, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(file));
        Shown s(settings, db);
        CPersonsDlg *d = s.d;
        clickRow(d->list, 1);
        // With a person shown, Add is enabled. Delete is disabled, as no photo is selected yet.
        QVERIFY(d->photos->addButton->isEnabled());
        QVERIFY(!d->photos->delButton->isEnabled());
        // When the file dialog appears, its name field is found by object name and filled with the
        // file, and Return accepts the dialog with that file.
        whenShown<QFileDialog>([file](QFileDialog *dlg) {
            auto *name = dlg->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(file);
            QTest::keyClick(name, Qt::Key_Return);
        });
        click(d->photos->addButton);
        // The picture is copied into the store under a new number and listed with an icon. The
        // person's record keeps its empty photo list until Apply.
        QCOMPARE(d->photos->list->count(), 1);
        const qint32 n = d->photoNumbers().first();
        QVERIFY(QFile::exists(store->imageFileName(quint32(n))));
        QVERIFY(!d->photos->list->item(0)->icon().isNull());
        QVERIFY(db->persons.at(0).photos.isEmpty()); // not before "Apply"
        click(d->applyButton);
        QCOMPARE(db->persons.at(0).photos, QList<qint32>{n});

        // The photo shows again when the person is shown again.
        clickRow(d->list, 0);
        QCOMPARE(d->photos->list->count(), 0);
        clickRow(d->list, 1);
        QCOMPARE(d->photoNumbers(), QList<qint32>{n});
        // Deleting a photo asks first, as in every picture list.
        PageAnswers pages;
        pages.answerNext(true);
        click(d->photos->delButton);
        QCOMPARE(pages.titles, QStringList{QStringLiteral("Question")});
        QCOMPARE(d->photos->list->count(), 0);
        click(d->applyButton);
        QVERIFY(db->persons.at(0).photos.isEmpty());
    }

    // The photos are the picture list editor: two photos added through it,
    // the second turned a quarter in the image adjustment ("Edit Img", a new
    // picture under a new number) and moved first; "Apply" stores that order.
    void photosThroughThePictureEditor()
    {
        db->persons << person(QStringLiteral("Mary"), QStringLiteral("Shelley"));
        QStringList files;
        // The two pictures are filled with different colours, so a pixel check after the rotation
        // can tell which picture was turned.
        for (const auto &[name, colour] :
             {std::pair{"first.png", Qt::darkGreen}, std::pair{"second.png", Qt::darkBlue}}) {
            const QString file = work.filePath(QString::fromLatin1(name));
            QImage picture(120, 160, QImage::Format_RGB32);
            picture.fill(colour);
            QVERIFY(picture.save(file));
            files << file;
        }
        Shown s(settings, db);
        CPersonsDlg *d = s.d;
        clickRow(d->list, 1);
        for (const QString &file : std::as_const(files)) {
            // chooseFile is replaced so that Add takes the file without a dialog. Each click
            // appends a photo, and the second one ends up current in row 1.
            d->photos->chooseFile = [file] { return file; };
            click(d->photos->addButton);
        }
        const QList<qint32> added = d->photoNumbers();
        QCOMPARE(added.size(), 2);
        QCOMPARE(d->photos->list->currentRow(), 1);
        QVERIFY(d->photos->editButton->isEnabled());

        int edits = 0;
        // The handler picks page row 1, turns it clockwise and confirms with OK. A count of one
        // shows that the adjustment opened exactly once.
        whenShown<CImgAdj>([&edits](CImgAdj *a) {
            ++edits;
            a->pageList->setCurrentRow(1);
            QTest::mouseClick(a->rotateCWButton, Qt::LeftButton);
            QTest::mouseClick(a->okButton, Qt::LeftButton);
        });
        click(d->photos->editButton);
        QCOMPARE(edits, 1);
        // The turned picture gets a number that neither added picture had. Its size is 160 by 120,
        // width and height swapped from 120 by 160. The middle pixel at (80, 60) is dark blue (0,
        // 0, 128), so blue is above 100 and green is below 60, which shows that the second picture
        // was the one turned.
        const qint32 turned = d->photoNumbers().at(1);
        QVERIFY(!added.contains(turned));
        QCOMPARE(store->getImage(turned).size(), QSize(160, 120));
        const QColor middle = store->getImage(turned).pixelColor(80, 60);
        QVERIFY2(middle.blue() > 100 && middle.green() < 60, qPrintable(middle.name()));
        // The picture before the edit stays in the store.
        QVERIFY(QFile::exists(store->imageFileName(quint32(added.at(1)))));

        // The first button moves the current photo, the turned one, to the front of the list.
        // Apply then stores that order.
        click(d->photos->firstButton);
        QCOMPARE(d->photoNumbers(), (QList<qint32>{turned, added.at(0)}));
        QVERIFY(db->persons.at(0).photos.isEmpty()); // not before "Apply"
        click(d->applyButton);
        QCOMPARE(db->persons.at(0).photos, (QList<qint32>{turned, added.at(0)}));
    }

    // A file that is no picture, or empty, is refused with a message naming
    // it, and nothing changes: no photo in the form, no file in the folder.
    void refusedPhotoFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("is empty.");
        QTest::newRow("text") << QByteArray("Frankenstein\n") << QStringLiteral("is not a picture that can be read.");
    }
    void refusedPhotoFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        // Mary already has photo 7 and both dates, so the check below can show that a refused file
        // leaves all of them as they were.
        db->persons << person(QStringLiteral("Mary"), QStringLiteral("Shelley"));
        db->persons[0].photos = {7};
        db->persons[0].born = makeDateWord(1797, 8, 30);
        db->persons[0].died = makeDateWord(1851, 2, 1);
        const QList<PersonRec> before = db->persons;
        // The file's contents decide the refusal: a .jpg name holding empty or text bytes is
        // refused all the same.
        const QString file = work.filePath(QStringLiteral("cover.jpg"));
        QVERIFY(writeFile(file, bytes));
        Shown s(settings, db);
        CPersonsDlg *d = s.d;
        clickRow(d->list, 1);
        d->photos->chooseFile = [file] { return file; };
        // The answer is armed for the page that the refusal shows. It is titled "Error", ends with
        // the reason and names the file with native separators.
        PageAnswers pages;
        pages.answerNext(true);
        click(d->photos->addButton);
        QCOMPARE(pages.titles, QStringList{QStringLiteral("Error")});
        QVERIFY2(pages.messages.first().endsWith(reason), qPrintable(pages.messages.first()));
        QVERIFY(pages.messages.first().contains(QDir::toNativeSeparators(file)));
        QCOMPARE(d->photoNumbers(), QList<qint32>{7});
        // After a refusal the picture folder, emptied in init, still holds no files, and the form
        // keeps only photo 7.
        QVERIFY(QDir(db->location.pictureFolder()).entryList(QDir::Files).isEmpty());
        click(d->applyButton);
        // Apply with the form left as it is writes back exactly what was stored, including both
        // dates and photo 7.
        QCOMPARE(db->persons, before);
    }

    // The frame: content plus 8 pixels, the exit button and "Close" end it
    // with result 0.
    void closeEndsTheRun_data()
    {
        QTest::addColumn<bool>("exitButton");
        QTest::newRow("Close") << false;
        QTest::newRow("exit button") << true;
    }
    void closeEndsTheRun()
    {
        QFETCH(bool, exitButton);
        CPersonsDlgWin win(settings, db);
        CPersonsDlg *d = win.dlg;
        // Before the window is shown, its size is the dialog's size grown by shadowMargin() in
        // each direction.
        QCOMPARE(win.size(), d->size() + QSize(win.shadowMargin(), win.shadowMargin()));
        // The handler runs once the dialog is shown: the result is still -1 while the dialog runs,
        // and the click ends exec.
        whenShown<CPersonsDlg>([exitButton](CPersonsDlg *dlg) {
            QCOMPARE(dlg->result, -1);
            click(exitButton ? static_cast<QWidget *>(dlg->exitButton) : dlg->closeButton);
        });
        win.exec();
        // Both ways of closing end with result 0 and a hidden window.
        QCOMPARE(d->result, 0);
        QVERIFY(!win.isVisible());
    }

    // Through the window: Tools > Authors Manager opens the manager; a person
    // added there is in the collection, which is modified; Ctrl+Z takes the
    // whole session back and the collection is unmodified again.
    void toolsMenuOpensTheManagerAndCtrlZUndoesIt()
    {
        const QString path = work.filePath(QStringLiteral("Window.bth"));
        QVERIFY(writeBooks(path, {QStringLiteral("Dracula"), QStringLiteral("Frankenstein")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        // The freshly opened collection has no persons and is unmodified, so every change after
        // this comes from the manager.
        QVERIFY(c->openPath(path));
        CCollectionDB *cdb = c->collection();
        QVERIFY(cdb->persons.isEmpty());
        QVERIFY(!cdb->modified);
        QAction *entry = c->ui()->actAuthors;
        QVERIFY(c->ui()->toolsMenu->actions().contains(entry));
        QVERIFY(entry->isEnabled());

        int sessions = 0;
        // Each session adds Bram Stoker, applies the form and closes. A sessions count of one
        // shows that the menu opened the dialog exactly once.
        whenShown<CPersonsDlg>([&sessions](CPersonsDlg *d) {
            ++sessions;
            click(d->addButton);
            retype(d->firstNameEdit, QStringLiteral("Bram"));
            retype(d->lastNameEdit, QStringLiteral("Stoker"));
            click(d->applyButton);
            click(d->closeButton);
        });
        // The Tools button opens the menu as a popup, which QTRY waits for. The click then lands
        // on the centre of the Authors entry.
        click(c->ui()->toolsButton);
        QMenu *menu = c->ui()->toolsMenu;
        QTRY_VERIFY(menu->isVisible());
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
        QCOMPARE(sessions, 1);
        QCOMPARE(cdb->persons.size(), 1);
        QCOMPARE(PersonList::rowText(cdb->persons.first()), QStringLiteral("Stoker, Bram"));
        // The whole session is one undo step, and both the collection and the window's modified
        // mark are set.
        QVERIFY(cdb->modified);
        QVERIFY(c->window()->isWindowModified());
        QCOMPARE(c->document()->undoStack()->count(), 1);

        // The window is made active so that Ctrl+Z reaches it. Undo removes Bram and makes the
        // collection unmodified again.
        th.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&th));
        QTest::keyClick(&th, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(cdb->persons.isEmpty());
        QVERIFY(!cdb->modified);
        QVERIFY(!c->window()->isWindowModified());

        // Redo puts the session back, so the collection holds Bram and is modified again.
        c->ui()->actRedo->trigger();
        QCOMPARE(cdb->persons.size(), 1);
        QVERIFY(cdb->modified);

        // A session that changes nothing leaves no step to undo.
        whenShown<CPersonsDlg>([](CPersonsDlg *d) { click(d->closeButton); });
        entry->trigger();
        QCOMPARE(c->document()->undoStack()->count(), 1);

        // Changes applied when the question asks are a step to undo too.
        PageAnswers pages;
        // Row 1 is Bram. The yes answer is armed before Close, so the question that Close raises
        // is answered Apply.
        whenShown<CPersonsDlg>([&pages](CPersonsDlg *d) {
            clickRow(d->list, 1);
            QTest::keyClicks(d->linksEdit, QStringLiteral("stoker.example"));
            pages.answerNext(true);
            click(d->closeButton);
        });
        entry->trigger();
        QCOMPARE(pages.messages, QStringList{QStringLiteral("Apply the changes to Bram Stoker?")});
        QCOMPARE(cdb->persons.first().links, QStringLiteral("stoker.example"));
        // The changes applied through the question form a second step. Undoing it removes only the
        // link and leaves the person added by the first session.
        QCOMPARE(c->document()->undoStack()->count(), 2);
        c->document()->undoStack()->undo();
        QVERIFY(cdb->persons.first().links.isEmpty());
        QCOMPARE(PersonList::rowText(cdb->persons.first()), QStringLiteral("Stoker, Bram"));
    }
};

QTEST_MAIN(TestPersonsDlg)
#include "tst_personsdlg.moc"
