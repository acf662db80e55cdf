// The open-collection dialog, driven as a user would: what it lists, opening
// with and without a password, adding, removing and the Backup Manager.
#include "testenv.h"
#include "collectionfixtures.h"
#include "dialogdriver.h"

#include "app/appsettings.h"
#include "app/backupmanagerdlg.h"
#include "data/storage.h"
#include "ui/infodlg.h"
#include "window/openfiledlg.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// If a step never finds its window, closes whatever is still open, so that a
// fault fails the test instead of hanging it.
class HangGuard
{
public:
    // A single-shot timer runs 30 seconds after the guard is made. When it fires, it sets fired
    // and closes every visible top-level window, which ends any nested modal loop. The test then
    // fails on !guard.fired instead of hanging. Because the timer is a member, it stops when the
    // guard goes out of scope at the end of the test.
    HangGuard()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            fired = true;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->isVisible())
                    w->close();
        });
        m_timer.start(30000);
    }
    bool fired = false;

private:
    QTimer m_timer;
};

// Returns the text of each row in display order, two lines per row for the dialog.
QStringList listTexts(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

} // namespace

class TestOpenFileDlg : public QObject
{
    Q_OBJECT
    TestHome home;
    QTemporaryDir dir;
    // Settings read the data folder from the source tree and hold the known-collection list the
    // dialog works on.
    CAppSettings settings{nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/")};
    // File paths set once in initTestCase: two readable collections and four entries the dialog
    // cannot list.
    QString alpha, locked, foreign, newer, missing, folder;

    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

private slots:
    // Writes Alpha with a picture and 3 items, Locked with the password "open sesame", and Newer.
    // Foreign gets 300 computed bytes and is not a written collection. Gone.bth is never created,
    // and Folder.bth is a directory.
    void initTestCase()
    {
        QImage picture(120, 80, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        alpha = writeCollection(&settings, dir.path(), QStringLiteral("Alpha"),
                                {QStringLiteral("Alpha books"), 3, {}, picture});
        locked = writeCollection(&settings, dir.path(), QStringLiteral("Locked"),
                                 {QStringLiteral("Locked books"), 1, QStringLiteral("open sesame"), {}});
        newer = writeCollection(&settings, dir.path(), QStringLiteral("Newer"),
                                {QStringLiteral("From the future"), 2, {}, {}});
        QVERIFY(!alpha.isEmpty() && !locked.isEmpty() && !newer.isEmpty());
        // Overwrites the word at kVersionOffset with 517. The listing test expects this collection
        // to be left out.
        QVERIFY(patchWord(newer, kVersionOffset, 517));
        foreign = path(QStringLiteral("Foreign.bth"));
        QByteArray noise;
        for (int i = 0; i < 300; ++i)
            noise.append(char((i * 37 + 11) & 0xFF));
        QVERIFY(writeBytes(foreign, noise));
        missing = path(QStringLiteral("Gone.bth"));
        folder = path(QStringLiteral("Folder.bth"));
        QVERIFY(QDir().mkpath(folder));
    }

    // Runs before every test and restores the six paths in a fixed order, then saves them. Tests
    // remove or add entries, and some reload the saved file.
    void init()
    {
        settings.knownCollections = {alpha, foreign, missing, newer, locked, folder};
        settings.save();
    }

    // Only Alpha and Locked are listed, in settings order, each as "<name>\r\nItems: <count>". The
    // first row is selected, and entries run parallel to the rows.
    void listsOnlyReadableCollections()
    {
        COpenFileDlgWin win(&settings, nullptr);
        COpenFileDlg *d = win.dlg;
        QCOMPARE(listTexts(d->list),
                 QStringList({QStringLiteral("Alpha books\r\nItems: 3"), QStringLiteral("Locked books\r\nItems: 1")}));
        QCOMPARE(d->list->currentRow(), 0);
        QCOMPARE(d->entries.at(0).path, alpha);
        QCOMPARE(d->entries.at(1).path, locked);
        // Both show a picture: their own, and "noimage.png" for the one without.
        QVERIFY(!d->list->item(0)->icon().isNull());
        QVERIFY(!d->list->item(1)->icon().isNull());
        // Icons are shown at the 96x96 size that collection pictures use.
        QCOMPARE(d->list->iconSize(), QSize(96, 96));
        // What could not be read stays known.
        QCOMPARE(settings.knownCollections.size(), 6);
        QCOMPARE(win.windowTitle(), QStringLiteral("Choose tomeharbourage database"));
    }

    void opensAnUnprotectedCollection()
    {
        // A password page here would stay unanswered and trip the guard.
        HangGuard guard;
        // The callback acts on the dialog that run() shows below, and clicks Open on Alpha.
        whenShown<COpenFileDlg>([&](COpenFileDlg *d) {
            d->list->setCurrentRow(0);
            d->openButton->click();
        });
        QString chosen;
        // run() returns the outcome and writes the chosen path through the last pointer.
        const qint32 outcome = COpenFileDlg::run(&settings, nullptr, nullptr, &chosen);
        QVERIFY(!guard.fired);
        QCOMPARE(outcome, qint32(COpenFileDlg::Open));
        QCOMPARE(chosen, alpha);
    }

    // Only the exact password opens, with case mattering, and an empty answer is refused. The
    // "stored letters" row types the password field as read from the file header, and that too
    // must be refused. Cancelling refuses even with the right text typed.
    void passwordAnswers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right") << "open sesame" << false << true;
        QTest::newRow("wrong") << "open says me" << false << false;
        QTest::newRow("other letter case") << "Open Sesame" << false << false;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("the stored letters") << "" << false << false; // filled in below
        QTest::newRow("cancelled") << "open sesame" << true << false;
    }
    void passwordAnswers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, cancel);
        QFETCH(bool, opens);
        // The text for this row is taken from the locked file's header at run time.
        if (QByteArray(QTest::currentDataTag()) == "the stored letters") {
            OpenFileEntry e;
            QCOMPARE(readOpenFileEntry(locked, &e), HeaderStatus::Ok);
            typed = e.password;
        }
        HangGuard guard;
        QString pageTitle, errorTitle, errorText;
        bool stayedOpen = false;
        qint32 outcomeWhileOpen = -1;
        // Selecting row 1 (Locked) and clicking Open brings up the password page. Its line edit is
        // filled and OK or Cancel is clicked. If the page has no line edit it is closed, and the
        // title check below then fails.
        whenShown<COpenFileDlg>([&](COpenFileDlg *d) {
            whenShown<CInfoDlgWin>([&, d](CInfoDlgWin *w) {
                pageTitle = w->dlg->titleLabel->text();
                QLineEdit *edit = w->dlg->findChild<QLineEdit *>();
                if (!edit) {
                    w->close();
                    return;
                }
                edit->setText(typed);
                // Runs after the page has closed. It records whether the dialog is still visible
                // and its outcome at that moment, then exits so run() returns. d is captured by
                // value because the outer lambda's own parameter is gone by then.
                auto afterwards = [&, d] {
                    stayedOpen = d->window()->isVisible();
                    outcomeWhileOpen = d->outcome;
                    d->exitButton->click();
                };
                if (cancel) {
                    // Queued with zero delay so it runs only after the cancel click has returned
                    // to the event loop.
                    QTimer::singleShot(0, afterwards);
                    w->dlg->cancelButton->click();
                    return;
                }
                if (!opens) {
                    // The error page appears during the OK click below, so its handler must be
                    // registered before that click.
                    whenShown<CInfoDlgWin>([&, afterwards](CInfoDlgWin *m) {
                        errorTitle = m->dlg->titleLabel->text();
                        errorText = m->dlg->messageLabel->text();
                        QTimer::singleShot(0, afterwards);
                        m->dlg->okButton->click();
                    });
                }
                w->dlg->okButton->click();
            });
            d->list->setCurrentRow(1);
            d->openButton->click();
        });
        QString chosen;
        const qint32 outcome = COpenFileDlg::run(&settings, nullptr, nullptr, &chosen);
        QVERIFY(!guard.fired);
        QCOMPARE(pageTitle, QStringLiteral("Password request"));
        if (opens) {
            QCOMPARE(outcome, qint32(COpenFileDlg::Open));
            QCOMPARE(chosen, locked);
            QVERIFY(errorText.isEmpty());
            return;
        }
        // A refused or cancelled password leaves the dialog open with no outcome, and run()
        // finally reports None with no path.
        QVERIFY(stayedOpen);
        QCOMPARE(outcomeWhileOpen, qint32(COpenFileDlg::None));
        QCOMPARE(outcome, qint32(COpenFileDlg::None));
        QVERIFY(chosen.isEmpty());
        if (cancel) {
            QVERIFY(errorText.isEmpty());
        } else {
            QCOMPARE(errorTitle, QStringLiteral("Error"));
            QCOMPARE(errorText, QStringLiteral("Wrong password!"));
        }
    }

    // Row 1 is made current first, so opening Alpha proves the double-clicked row is used, not the
    // current one.
    void doubleClickOpens()
    {
        HangGuard guard;
        whenShown<COpenFileDlg>([](COpenFileDlg *d) {
            QListWidgetItem *item = d->list->item(0);
            const QPoint centre = d->list->visualItemRect(item).center();
            d->list->setCurrentRow(1);
            // A double click arrives as a press and release, then the double click.
            QTest::mouseClick(d->list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
            QTest::mouseDClick(d->list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
        });
        QString chosen;
        const qint32 outcome = COpenFileDlg::run(&settings, nullptr, nullptr, &chosen);
        QVERIFY(!guard.fired);
        QCOMPARE(outcome, qint32(COpenFileDlg::Open));
        QCOMPARE(chosen, alpha);
    }

    // Both buttons end the dialog. The test expects the path to come back empty even though it
    // starts as "untouched".
    void closingButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("outcome");
        QTest::newRow("Create New") << "new" << int(COpenFileDlg::CreateNew);
        QTest::newRow("frame exit") << "exit" << int(COpenFileDlg::None);
    }
    void closingButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, outcome);
        HangGuard guard;
        whenShown<COpenFileDlg>([button](COpenFileDlg *d) {
            if (button == QLatin1String("new"))
                d->newButton->click();
            else
                d->exitButton->click();
        });
        QString chosen = QStringLiteral("untouched");
        QCOMPARE(COpenFileDlg::run(&settings, nullptr, nullptr, &chosen), qint32(outcome));
        QVERIFY(!guard.fired);
        QVERIFY(chosen.isEmpty());
    }

    // The list is cleared in memory only, and run() reads it from these settings. current starts
    // at 5 so a left-over value would show. Open and Remove with no row selected must do nothing
    // and leave the dialog visible.
    void noKnownCollections()
    {
        settings.knownCollections.clear();
        HangGuard guard;
        int rows = -1, current = 5;
        bool stayedOpen = false;
        whenShown<COpenFileDlg>([&](COpenFileDlg *d) {
            rows = d->list->count();
            current = d->list->currentRow();
            d->openButton->click();
            d->deleteButton->click();
            stayedOpen = d->window()->isVisible();
            d->exitButton->click();
        });
        QString chosen;
        QCOMPARE(COpenFileDlg::run(&settings, nullptr, nullptr, &chosen), qint32(COpenFileDlg::None));
        QVERIFY(!guard.fired);
        QCOMPARE(rows, 0);
        QCOMPARE(current, -1);
        QVERIFY(stayedOpen);
        QVERIFY(chosen.isEmpty());
    }

    // Removing a row drops the path from the known list and the saved settings, but leaves the
    // file on disk. The selection moves to the row now at 0.
    void removeKeepsTheFile()
    {
        COpenFileDlgWin win(&settings, nullptr);
        COpenFileDlg *d = win.dlg;
        d->list->setCurrentRow(0);
        d->deleteButton->click();
        QCOMPARE(listTexts(d->list), QStringList({QStringLiteral("Locked books\r\nItems: 1")}));
        QCOMPARE(d->list->currentRow(), 0);
        QVERIFY(QFileInfo::exists(alpha));
        QVERIFY(!settings.knownCollections.contains(alpha));
        // Entries that are not listed cannot be removed from the dialog.
        QVERIFY(settings.knownCollections.contains(missing));
        QVERIFY(settings.knownCollections.contains(foreign));
        // The shorter list is what the settings file now holds.
        CAppSettings reloaded(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        reloaded.load();
        QCOMPARE(reloaded.knownCollections, settings.knownCollections);
    }

    // An empty answer and the four-character "a.bt" add nothing. A real collection path is
    // appended to the end of the list and saved.
    void addFromFileDialog_data()
    {
        QTest::addColumn<QString>("returned");
        QTest::addColumn<bool>("added");
        QTest::newRow("nothing chosen") << "" << false;
        QTest::newRow("four characters") << "a.bt" << false;
        QTest::newRow("a collection") << "ADDED" << true;
    }
    void addFromFileDialog()
    {
        QFETCH(QString, returned);
        QFETCH(bool, added);
        // The list is set again after writing, so only Locked is known whatever writeCollection
        // did to the settings.
        settings.knownCollections = {locked};
        const QString extra = writeCollection(&settings, dir.path(), QStringLiteral("Extra"),
                                              {QStringLiteral("Extra"), 5, {}, {}});
        settings.knownCollections = {locked};
        settings.save();
        if (returned == QLatin1String("ADDED"))
            returned = extra;
        COpenFileDlgWin win(&settings, nullptr);
        COpenFileDlg *d = win.dlg;
        int asked = 0;
        // Replacing chooseFile keeps any real file dialog away, and the counter checks that one
        // click asks exactly once.
        d->chooseFile = [&] {
            ++asked;
            return returned;
        };
        d->browseButton->click();
        QCOMPARE(asked, 1);
        CAppSettings reloaded(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        reloaded.load();
        if (added) {
            QCOMPARE(settings.knownCollections, QStringList({locked, extra}));
            QCOMPARE(reloaded.knownCollections, settings.knownCollections);
            QCOMPARE(listTexts(d->list),
                     QStringList({QStringLiteral("Locked books\r\nItems: 1"), QStringLiteral("Extra\r\nItems: 5")}));
        } else {
            QCOMPARE(settings.knownCollections, QStringList({locked}));
            QCOMPARE(d->list->count(), 1);
        }
    }

    // The real file dialog: its title, filter and starting folder.
    void addAsksWithTheFileDialog()
    {
        // documentsFolder() ends in a slash. It is chopped off for writeCollection and added back
        // when the folder shown is compared.
        const QString docs = CStorage::documentsFolder();
        QVERIFY(QDir().mkpath(docs));
        const QString extra = writeCollection(&settings, docs.chopped(1), QStringLiteral("InDocs"),
                                              {QStringLiteral("In documents"), 2, {}, {}});
        QVERIFY(!extra.isEmpty());
        settings.knownCollections.clear();
        HangGuard guard;
        QString title, filter, shownFolder;
        int rows = -1;
        whenShown<COpenFileDlg>([&](COpenFileDlg *d) {
            // Reads the title, filters and folder of the real dialog, types the path into its
            // "fileNameEdit" field if one exists, and accepts.
            whenShown<QFileDialog>([&](QFileDialog *fd) {
                title = fd->windowTitle();
                filter = fd->nameFilters().join(QLatin1Char('|'));
                shownFolder = fd->directory().absolutePath();
                // Typed into the file name field, as a user would.
                if (auto *edit = fd->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    edit->setText(extra);
                // accept() is called through the QDialog base, and the virtual call still runs the
                // file dialog's own accept.
                static_cast<QDialog *>(fd)->accept();
            });
            d->browseButton->click();
            rows = d->list->count();
            d->exitButton->click();
        });
        COpenFileDlg::run(&settings, nullptr);
        QVERIFY(!guard.fired);
        QCOMPARE(title, QStringLiteral("Add DataBase"));
        QCOMPARE(filter, QStringLiteral("Vider Tomeharbourage Files(*.bth)"));
        QCOMPARE(shownFolder + QLatin1Char('/'), docs);
        QCOMPARE(settings.knownCollections, QStringList({extra}));
        QCOMPARE(rows, 1);
    }

    // Two collections are listed before the Backup Manager opens. Doomed's file is deleted while
    // the manager is open. After it closes, the list must show only Alpha, so the dialog re-reads
    // the files. restored starts true and must come back false.
    void backupManagerRefillsTheList()
    {
        const QString doomed = writeCollection(&settings, dir.path(), QStringLiteral("Doomed"),
                                               {QStringLiteral("Doomed"), 1, {}, {}});
        settings.knownCollections = {doomed, alpha};
        HangGuard guard;
        QStringList before, after;
        bool managerShown = false;
        whenShown<COpenFileDlg>([&](COpenFileDlg *d) {
            before = listTexts(d->list);
            whenShown<CBackupManagerDlgWin>([&](CBackupManagerDlgWin *w) {
                managerShown = true;
                // Something changed the files while the manager was open.
                QFile::remove(doomed);
                w->dlg->exitButton->click();
            });
            d->backupButton->click();
            after = listTexts(d->list);
            d->exitButton->click();
        });
        bool restored = true;
        QCOMPARE(COpenFileDlg::run(&settings, nullptr, nullptr, nullptr, &restored), qint32(COpenFileDlg::None));
        QVERIFY(!guard.fired);
        QVERIFY(managerShown);
        QCOMPARE(before.size(), 2);
        QCOMPARE(after, QStringList({QStringLiteral("Alpha books\r\nItems: 3")}));
        QVERIFY(!restored);
    }
};

QTEST_MAIN(TestOpenFileDlg)
#include "tst_openfiledlg.moc"
