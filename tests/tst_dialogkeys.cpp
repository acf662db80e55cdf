// The dialogs of the collection window as one kind of window: each is a
// dialog of the collection window (its parent and transient parent), Escape
// closes it as Cancel, Enter presses its default button (Ctrl+Enter in the
// item form, where Enter makes new lines), and the keyboard goes back to the
// grid when it closes. The frame draws no shadow margin without a compositor.
#include "app/appsettings.h"
#include "app/settingsdlg.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "editing/catmanagerdlg.h"
#include "editing/entrydlg.h"
#include "lookup/adddlg.h"
#include "testenv.h"
#include "ui/dialogframe.h"
#include "ui/infodlg.h"
#include "window/collector.h"
#include "window/datagrid.h"
#include "window/listwidget.h"
#include "window/openfiledlg.h"
#include "windowfixtures.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QWindow>
#include <QtTest>

namespace {

enum class Dialog { Settings, OpenCollection, ItemForm, QuickAdd, Message };

// What the test saw of the dialog while it ran.
struct Seen {
    bool shown = false;
    QWidget *parent = nullptr;
    QWindow *transientParent = nullptr;
    bool modal = false;
    // A dialog window: the desktop shows it with its window, not as a task of its own.
    bool dialogWindow = false;
    bool stillOpen = false; // after the first key
};

QWidget *keyTarget(QWidget *frame)
{
    QWidget *w = frame->focusWidget();
    return w ? w : frame;
}

} // namespace

class TestDialogKeys : public QObject
{
    Q_OBJECT
    TestHome *home = nullptr;
    QTemporaryDir work;

    // A window with a saved collection of three books, shown and active,
    // the grid with the keyboard.
    using Window = ShownWindow;

    // Opens the dialog as the user does and returns when it closed; act runs
    // inside it.
    void runDialog(Window &w, Dialog dialog, Seen *seen, const std::function<void(CDialogFrame *)> &act)
    {
        whenShown<CDialogFrame>([seen, act](CDialogFrame *f) {
            seen->shown = true;
            seen->parent = f->parentWidget();
            seen->transientParent = f->windowHandle() ? f->windowHandle()->transientParent() : nullptr;
            seen->modal = f->isModal();
            seen->dialogWindow = f->windowType() == Qt::Dialog;
            act(f);
        });
        switch (dialog) {
        case Dialog::Settings:
            w.c->OnPreferences();
            break;
        case Dialog::OpenCollection:
            w.c->OnOpenDoc();
            break;
        case Dialog::ItemForm:
            w.c->OnEditItem();
            break;
        case Dialog::QuickAdd:
            w.c->OnAddItem();
            break;
        case Dialog::Message:
            m_answer = InfoPages::question(w.c->settings(), w.c, QStringLiteral("Question"), QStringLiteral("Sure?"));
            break;
        }
    }

    qint32 m_answer = -2;

private slots:
    void initTestCase()
    {
        home = new TestHome;
        writeQuietSettings();
    }
    void cleanupTestCase() { delete home; }

    // Without a compositor (offscreen, a bare X server) a shadow would be a
    // black band: the frame fits its content exactly.
    void noShadowMarginWithoutCompositor()
    {
        QVERIFY(!desktopComposites());
        CDialogFrame frame;
        auto *content = new QWidget;
        content->resize(200, 120);
        frame.setContent(content);
        QCOMPARE(frame.shadowMargin(), 0);
        QCOMPARE(frame.size(), QSize(200, 120));
        QVERIFY(!frame.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(!content->graphicsEffect());
    }

    // Escape: the dialog closes as Cancel, nothing changes. Each dialog
    // belongs to the collection window, and the grid has the keyboard again.
    void escapeCancels_data()
    {
        QTest::addColumn<Dialog>("dialog");
        QTest::newRow("settings") << Dialog::Settings;
        QTest::newRow("open collection") << Dialog::OpenCollection;
        QTest::newRow("item form") << Dialog::ItemForm;
        QTest::newRow("quick add") << Dialog::QuickAdd;
        QTest::newRow("message page") << Dialog::Message;
    }
    void escapeCancels()
    {
        QFETCH(Dialog, dialog);
        const QString path = work.filePath(QStringLiteral("Escape%1.bth").arg(int(dialog)));
        Window w(path);
        QVERIFY(QTest::qWaitForWindowActive(&w.th));
        w.grid()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), w.grid());
        const int autoSave = w.c->settings()->autoSaveMinutes;
        const auto texts = [&w]() {
            QStringList out;
            for (const FieldValue &v : w.c->collection()->items.at(0)->values)
                out << v.text();
            return out;
        };
        const QStringList before = texts();
        m_answer = -2;

        Seen seen;
        runDialog(w, dialog, &seen, [&seen](CDialogFrame *f) {
            // A change the user then cancels.
            if (auto *d = f->findChild<CSettingsDlg *>())
                d->autoSaveCombo->setCurrentIndex(d->autoSaveCombo->currentIndex() == 0 ? 1 : 0);
            if (auto *edit = f->findChild<QLineEdit *>(); edit && !edit->isReadOnly())
                edit->setText(QStringLiteral("Changed"));
            QTest::keyClick(keyTarget(f), Qt::Key_Escape);
            seen.stillOpen = f->isVisible();
            if (seen.stillOpen)
                f->finish(QDialog::Rejected);
        });

        QVERIFY(seen.shown);
        QVERIFY(!seen.stillOpen);
        QCOMPARE(seen.parent, w.c);
        QCOMPARE(seen.parent->window(), &w.th);
        QCOMPARE(seen.transientParent, w.th.windowHandle());
        QVERIFY(seen.modal);
        QVERIFY(seen.dialogWindow);
        // Nothing changed.
        QCOMPARE(w.c->settings()->autoSaveMinutes, autoSave);
        QCOMPARE(w.c->collection()->items.size(), 3);
        QCOMPARE(texts(), before);
        QVERIFY(!w.c->collection()->modified);
        QCOMPARE(w.c->collection()->location.filePath(), path);
        if (dialog == Dialog::Message)
            QCOMPARE(m_answer, InfoPages::kCancelled);
        // The keyboard is back where the user left it.
        QTRY_COMPARE(QApplication::activeWindow(), &w.th);
        QTRY_COMPARE(QApplication::focusWidget(), w.grid());
    }

    // Enter presses the default button: "Ok" stores the settings, "Open"
    // opens the chosen collection, "Ok" answers the question.
    void enterPressesTheDefaultButton_data()
    {
        QTest::addColumn<Dialog>("dialog");
        QTest::newRow("settings") << Dialog::Settings;
        QTest::newRow("open collection") << Dialog::OpenCollection;
        QTest::newRow("message page") << Dialog::Message;
    }
    void enterPressesTheDefaultButton()
    {
        QFETCH(Dialog, dialog);
        const QString other = work.filePath(QStringLiteral("Other%1.bth").arg(int(dialog)));
        {
            Window second(other);
            second.c->collection()->name = QStringLiteral("Other");
            second.c->collection()->modified = true;
            QVERIFY(second.c->SaveCollection());
        }
        Window w(work.filePath(QStringLiteral("Enter%1.bth").arg(int(dialog))));
        QVERIFY(QTest::qWaitForWindowActive(&w.th));
        w.grid()->setFocus();
        w.c->settings()->addKnownCollection(other, false);
        const int autoSave = w.c->settings()->autoSaveMinutes;
        m_answer = -2;

        Seen seen;
        runDialog(w, dialog, &seen, [&](CDialogFrame *f) {
            if (auto *d = f->findChild<CSettingsDlg *>()) {
                d->autoSaveCombo->setCurrentIndex(d->autoSaveCombo->currentIndex() == 0 ? 1 : 0);
                d->autoSaveCombo->setFocus();
            }
            if (auto *d = f->findChild<COpenFileDlg *>()) {
                for (int i = 0; i < d->entries.size(); ++i)
                    if (d->entries.at(i).path == other)
                        d->list->setCurrentRow(i);
            }
            QTest::keyClick(keyTarget(f), Qt::Key_Return);
            seen.stillOpen = f->isVisible();
            if (seen.stillOpen)
                f->finish(QDialog::Rejected);
        });

        QVERIFY(seen.shown);
        QVERIFY(!seen.stillOpen);
        switch (dialog) {
        case Dialog::Settings:
            QVERIFY(w.c->settings()->autoSaveMinutes != autoSave);
            break;
        case Dialog::OpenCollection:
            QCOMPARE(w.c->collection()->location.filePath(), other);
            QCOMPARE(w.c->collection()->name, QStringLiteral("Other"));
            break;
        default:
            QCOMPARE(m_answer, 0);
            break;
        }
        QTRY_COMPARE(QApplication::focusWidget(), w.grid());
    }

    // The item form: Enter makes a new line in a multi-line field and keeps
    // the form open, also in a one-line field; Ctrl+Enter is "Ok".
    void itemFormOkIsCtrlEnter()
    {
        Window w(work.filePath(QStringLiteral("Form.bth")));
        QVERIFY(QTest::qWaitForWindowActive(&w.th));
        w.grid()->setFocus();
        const int titleField = w.c->collection()->findField(QStringLiteral("title"));
        QString typedInMemo;
        bool openAfterEnter = false;
        Seen seen;
        runDialog(w, Dialog::ItemForm, &seen, [&](CDialogFrame *f) {
            auto *d = f->findChild<CEntryDlg *>();
            auto *title = qobject_cast<QLineEdit *>(d->editorOf(d->rowOfField(titleField)));
            title->setFocus();
            title->setText(QStringLiteral("Retitled"));
            QTest::keyClick(title, Qt::Key_Return);
            openAfterEnter = f->isVisible();
            if (auto *memo = d->findChild<QPlainTextEdit *>()) {
                for (int page = 0; page < d->pages->count(); ++page)
                    if (d->pages->widget(page)->isAncestorOf(memo))
                        d->pageList->setCurrentRow(page);
                memo->setPlainText(QStringLiteral("one"));
                memo->moveCursor(QTextCursor::End);
                QTest::keyClick(memo, Qt::Key_Return);
                QTest::keyClicks(memo, QStringLiteral("two"));
                typedInMemo = memo->toPlainText();
                openAfterEnter = openAfterEnter && f->isVisible();
            }
            QTest::keyClick(title, Qt::Key_Return, Qt::ControlModifier);
            seen.stillOpen = f->isVisible();
            if (seen.stillOpen)
                f->finish(QDialog::Rejected);
        });
        QVERIFY(seen.shown);
        QVERIFY(openAfterEnter);
        QVERIFY(!typedInMemo.isEmpty());
        QCOMPARE(typedInMemo, QStringLiteral("one\ntwo"));
        QVERIFY(!seen.stillOpen);
        QCOMPARE(w.c->collection()->items.at(0)->values.at(titleField).text(), QStringLiteral("Retitled"));
        QTRY_COMPARE(QApplication::focusWidget(), w.grid());
    }

    // A dialog that names no default button: Enter does what the field it is
    // typed into does (the Category Manager's name field adds the choice) and
    // presses no other button; on a focused button it presses that button.
    void enterWithoutDefaultButton()
    {
        Window w(work.filePath(QStringLiteral("Categories.bth")));
        QVERIFY(QTest::qWaitForWindowActive(&w.th));
        w.grid()->setFocus();
        int before = -1, after = -1;
        bool openAfterEnter = false;
        Seen seen;
        whenShown<CCatManagerDlg>([&](CCatManagerDlg *d) {
            seen.shown = true;
            before = d->list->count();
            d->nameEdit->setFocus();
            d->nameEdit->setText(QStringLiteral("Newly named"));
            QTest::keyClick(d->nameEdit, Qt::Key_Return);
            after = d->list->count();
            openAfterEnter = d->window()->isVisible();
            d->cancelButton->setFocus();
            QTest::keyClick(d->cancelButton, Qt::Key_Return);
            seen.stillOpen = d->window()->isVisible();
            if (seen.stillOpen)
                static_cast<CDialogFrame *>(d->window())->finish(QDialog::Rejected);
        });
        w.c->OnCategoryManager();
        QVERIFY(seen.shown);
        QCOMPARE(after, before + 1);
        QVERIFY(openAfterEnter);
        QVERIFY(!seen.stillOpen);
        QTRY_COMPARE(QApplication::focusWidget(), w.grid());
    }

    // Quick add: Enter is "Auto-Add"; with nothing found that adds the typed
    // title by hand, in the item form, which Escape then cancels.
    void quickAddEnterIsAutoAdd()
    {
        Window w(work.filePath(QStringLiteral("Quick.bth")));
        QVERIFY(QTest::qWaitForWindowActive(&w.th));
        w.grid()->setFocus();
        QString formTitle;
        Seen seen;
        runDialog(w, Dialog::QuickAdd, &seen, [&](CDialogFrame *f) {
            auto *d = f->findChild<CAddDlg *>();
            QVERIFY(d->addButton->isDefault());
            d->titleEdit->setFocus();
            d->titleEdit->setText(QStringLiteral("By Hand"));
            whenShown<CEntryDlg>([&formTitle](CEntryDlg *form) {
                formTitle = form->titleLabel->text();
                QTest::keyClick(keyTarget(form->window()), Qt::Key_Escape);
            });
            QTest::keyClick(d->titleEdit, Qt::Key_Return);
            seen.stillOpen = f->isVisible();
        });
        QVERIFY(seen.shown);
        QTRY_VERIFY(!formTitle.isEmpty());
        QCOMPARE(w.c->collection()->items.size(), 3);
        QTRY_COMPARE(QApplication::focusWidget(), w.grid());
    }
};

QTEST_MAIN(TestDialogKeys)
#include "tst_dialogkeys.moc"
