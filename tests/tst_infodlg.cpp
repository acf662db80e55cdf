/*
 * Drives each kind of info page (questions, messages, about, password and text inputs, search and
 * series generation) with a callback given to whenShown before the InfoPages call that opens the
 * page. Each test then checks what the page showed and what the call returned. The callback copies
 * titles, labels and button texts into locals captured by reference, and the assertions run only
 * after the InfoPages call has returned. All tests share one CAppSettings built on a temporary
 * data folder. textsAreTranslated loads a translation and then clears it, so the tests after it
 * see the untranslated texts again.
 */
#include "app/appsettings.h"
#include "dialogdriver.h"
#include "testenv.h"
#include "ui/infodlg.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

namespace {

// Returns every QLineEdit below the dialog in findChildren order; the tests index this list and
// rely on that order matching the page's fields from top to bottom.
QList<QLineEdit *> edits(CInfoDlg *d)
{
    return d->findChildren<QLineEdit *>();
}

} // namespace

// Catches the address the About page opens instead of starting a browser.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL handed over, in arrival order; the About test expects exactly one after the visit
    // button and none after Cancel.
    QList<QUrl> urls;
public slots:
    // The slot name must match the "open" string given to QDesktopServices::setUrlHandler, which
    // calls it by name.
    void open(const QUrl &url) { urls.append(url); }
};

class TestInfoDlg : public QObject
{
    Q_OBJECT
private:
    // Owned here: created in initTestCase and deleted in cleanupTestCase.
    TestHome *home = nullptr;
    CAppSettings *settings = nullptr;
    // QTemporaryDir removes the folder and its contents when the test object is destroyed, which
    // happens after cleanupTestCase.
    QTemporaryDir data;

private slots:
    void initTestCase()
    {
        home = new TestHome;
        // Creates the thdata/languages tree under the temporary folder before the settings object
        // is pointed at thdata/.
        QDir().mkpath(data.path() + QStringLiteral("/thdata/languages"));
        settings = new CAppSettings(nullptr, data.path() + QStringLiteral("/thdata/"));
    }
    void cleanupTestCase()
    {
        // Deleted in the reverse order of creation, settings first.
        delete settings;
        delete home;
    }

    void questionYesAndNo_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void questionYesAndNo()
    {
        QFETCH(bool, yes);
        QString title, message, yesText, noText;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            title = d->titleLabel->text();
            message = d->messageLabel->text();
            yesText = d->okButton->text();
            noText = d->cancelButton->text();
            QTest::mouseClick(yes ? d->okButton : d->cancelButton, Qt::LeftButton);
        });
        // Returns 0 for Yes and -1 for No. The message is passed with \r\n, but the label is
        // expected to show \n alone.
        const qint32 r = InfoPages::question(settings, nullptr, QStringLiteral("Warning"),
                                             QStringLiteral("Save changes?\r\nAll unsaved data will be lost!"));
        QCOMPARE(r, yes ? 0 : -1);
        QCOMPARE(title, QStringLiteral("Warning"));
        QCOMPARE(message, QStringLiteral("Save changes?\nAll unsaved data will be lost!"));
        QCOMPARE(yesText, QStringLiteral("Yes"));
        QCOMPARE(noText, QStringLiteral("No"));
    }

    // The keyboard answers every kind of question page as its buttons say:
    // Enter presses the focused button (Tab moves the focus from the
    // default one), Escape cancels (or says no where there is no Cancel).
    void keyboardAnswers_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tabs"); // presses of Tab before the key
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("answer");
        // Key codes are stored in int columns and cast back with Qt::Key in the test body.
        const int enter = Qt::Key_Return, escape = Qt::Key_Escape;
        QTest::newRow("question, Enter") << "question" << 0 << enter << 0;
        QTest::newRow("question, Tab to No, Enter") << "question" << 1 << enter << -1;
        QTest::newRow("question, keypad Enter on No") << "question" << 1 << int(Qt::Key_Enter) << -1;
        QTest::newRow("question, Tab Tab back to Yes, Enter") << "question" << 2 << enter << 0;
        QTest::newRow("question, Escape") << "question" << 0 << escape << -1;
        QTest::newRow("question, Space on No") << "question" << 1 << int(Qt::Key_Space) << -1;
        // The three-button page reports the named InfoPages constants rather than 0 and -1.
        QTest::newRow("save changes, Enter") << "withCancel" << 0 << enter << int(InfoPages::kYes);
        QTest::newRow("save changes, Tab to No, Enter") << "withCancel" << 1 << enter << int(InfoPages::kNo);
        QTest::newRow("save changes, Tab to Cancel, Enter") << "withCancel" << 2 << enter << int(InfoPages::kCancelled);
        QTest::newRow("save changes, Escape") << "withCancel" << 0 << escape << int(InfoPages::kCancelled);
        // Three Tabs from Yes go No, Cancel, then back to Yes, so Escape is pressed with Yes
        // focused and must still cancel.
        QTest::newRow("save changes, Escape on Yes") << "withCancel" << 3 << escape << int(InfoPages::kCancelled);
        // A message returns no answer, so result keeps its starting value of -2. Both keys only
        // close the page.
        QTest::newRow("message, Enter") << "message" << 0 << enter << -2;
        QTest::newRow("message, Escape") << "message" << 0 << escape << -2;
    }
    void keyboardAnswers()
    {
        QFETCH(QString, page);
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(int, answer);
        QString focusedAtStart;
        bool answered = false;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            // The keys go where the keyboard sends them: to the focused widget.
            auto focused = [d] { return d->window()->focusWidget() ? d->window()->focusWidget() : d; };
            // Records the text of the initially focused button before any Tab, so the
            // default-button check can run after the page has closed.
            if (auto *b = qobject_cast<QPushButton *>(focused()))
                focusedAtStart = b->text();
            // Each key is sent to whatever widget has the focus at that moment, because every Tab
            // moves it.
            for (int i = 0; i < tabs; ++i)
                QTest::keyClick(focused(), Qt::Key_Tab);
            QTest::keyClick(focused(), Qt::Key(key));
            answered = true;
        });
        // Starts at -2 and stays there on the message branch, which is why the message rows expect
        // -2.
        qint32 result = -2;
        if (page == QLatin1String("question"))
            result = InfoPages::question(settings, nullptr, QStringLiteral("Question"), QStringLiteral("Delete?"));
        else if (page == QLatin1String("withCancel"))
            result = InfoPages::questionWithCancel(settings, nullptr, QStringLiteral("Warning"),
                                                   QStringLiteral("Save changes?"));
        else // A message has nothing to answer: it closes.
            InfoPages::message(settings, nullptr, QStringLiteral("Error"), QStringLiteral("Can't open file!"));
        // Fails if the page never showed, which would otherwise leave focusedAtStart empty and
        // result at its starting value.
        QVERIFY(answered);
        // The default button has the focus when the page opens.
        QCOMPARE(focusedAtStart, page == QLatin1String("message") ? QStringLiteral("Ok") : QStringLiteral("Yes"));
        QCOMPARE(result, answer);
    }

    void closingTheFrameIsNotYes()
    {
        // Closing through exitButton must answer like No (-1), not like Yes.
        whenShown<CInfoDlg>([](CInfoDlg *d) { QTest::mouseClick(d->exitButton, Qt::LeftButton); });
        QCOMPARE(InfoPages::question(settings, nullptr, QStringLiteral("Question"), QStringLiteral("Delete?")), -1);
    }

    void messageHasOnlyOk()
    {
        // Starts as true, so the test fails if the callback never runs.
        bool cancelShown = true;
        QString title;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            cancelShown = d->cancelButton->isVisible();
            title = d->titleLabel->text();
            // Space activates the focused Ok button, which closes the message.
            QTest::keyClick(d->okButton, Qt::Key_Space);
        });
        InfoPages::message(settings, nullptr, QStringLiteral("Error"), QStringLiteral("Can't open file!"));
        QVERIFY(!cancelShown);
        QCOMPARE(title, QStringLiteral("Error"));
    }

    // A message of many lines, some of them wrapping, is shown whole: the
    // label is as tall as its text needs at its width, and the window holds
    // it.
    void longMessageIsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QStringList lines;
        // The third line joins ten genre names with ", " into one line long enough to wrap. The
        // lines are then joined with \r\n.
        lines << QStringLiteral("20000 books were added") << QStringLiteral("Pictures stored: 20000")
              << QStringLiteral("New choices: Genre: ")
                     + QStringList({"Genre 1", "Genre 2", "Genre 3", "Genre 4", "Genre 5", "Genre 6", "Genre 7",
                                    "Genre 8", "Genre 9", "Genre 10"})
                           .join(QStringLiteral(", "))
              << QStringLiteral("Kept in the notes (no field of their own): Subtitle, Rating, Identifier isbn");
        QTest::newRow("import report") << lines.join(QStringLiteral("\r\n"));
        // 120 copies of "word " trimmed give 599 characters with no line break, so the label must
        // word-wrap.
        QTest::newRow("one long line") << QStringLiteral("word ").repeated(120).trimmed();
        // A one-word message checks that the sizing still holds for short text.
        QTest::newRow("short") << QStringLiteral("Saved.");
    }
    void longMessageIsWhole()
    {
        QFETCH(QString, text);
        // height starts at -1, so a window that is never exposed fails the check below (-1 < 0).
        int height = -1, needed = 0;
        bool inside = false;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            QLabel *label = d->messageLabel;
            // Sizes are read only after the window is exposed and its layout has settled.
            if (QTest::qWaitForWindowExposed(d->window())) {
                height = label->height();
                // heightForWidth gives the height the wrapped text needs at the label's current
                // width.
                needed = label->heightForWidth(label->width());
                // Maps the label's top-left corner into window coordinates and checks that the
                // label's whole rectangle lies inside the window.
                inside = d->window()->rect().contains(QRect(label->mapTo(d->window(), QPoint()), label->size()));
            }
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        InfoPages::message(settings, nullptr, QStringLiteral("Import"), text);
        QVERIFY2(height >= needed, qPrintable(QStringLiteral("%1 < %2").arg(height).arg(needed)));
        QVERIFY(inside);
    }

    void aboutOpensTheMakersSite_data()
    {
        QTest::addColumn<bool>("visit");
        QTest::newRow("visit") << true;
        QTest::newRow("cancel") << false;
    }
    void aboutOpensTheMakersSite()
    {
        QFETCH(bool, visit);
        UrlCatcher catcher;
        // Registers the catcher for https, so an https URL opened through QDesktopServices reaches
        // catcher.open instead of a browser.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
        QString message, okText;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            message = d->messageLabel->text();
            okText = d->okButton->text();
            QTest::mouseClick(visit ? d->okButton : d->cancelButton, Qt::LeftButton);
        });
        InfoPages::about(settings, nullptr);
        // Unset before the asserts, so a failing check cannot leave the handler pointing at the
        // local catcher after it is destroyed.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QVERIFY(message.startsWith(QStringLiteral("Vorlix Vider Tomeharbourage\nVersion ")));
        // TH_VERSION comes from the build; the message must end with it exactly.
        QVERIFY(message.endsWith(QStringLiteral(TH_VERSION)));
        QCOMPARE(okText, QStringLiteral("Visit Vorlix"));
        QCOMPARE(catcher.urls.size(), visit ? 1 : 0);
        if (visit)
            QCOMPARE(catcher.urls.first().scheme(), QStringLiteral("https"));
    }

    void passwordRequest()
    {
        bool hidden = false;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            // QList::value returns nullptr instead of asserting when no edit exists.
            QLineEdit *e = edits(d).value(0);
            hidden = e->echoMode() == QLineEdit::Password;
            QTest::keyClicks(e, QStringLiteral("s3cret word"));
            // Return in the field accepts the page, which shows as result 0.
            QTest::keyClick(e, Qt::Key_Return);
        });
        const InfoTextAnswer a = InfoPages::passwordRequest(settings, nullptr);
        QVERIFY(hidden);
        QCOMPARE(a.result, 0);
        QCOMPARE(a.text, QStringLiteral("s3cret word"));
    }

    void changePassword()
    {
        int count = 0;
        bool allHidden = true;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            const QList<QLineEdit *> e = edits(d);
            count = int(e.size());
            for (QLineEdit *x : e)
                allHidden = allHidden && x->echoMode() == QLineEdit::Password && x->text().isEmpty();
            QTest::keyClicks(e[0], QStringLiteral("old"));
            QTest::keyClicks(e[1], QStringLiteral("new1"));
            QTest::keyClicks(e[2], QStringLiteral("new2"));
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        const InfoTextsAnswer a = InfoPages::changePassword(settings, nullptr);
        QCOMPARE(count, 3);
        QVERIFY(allHidden);
        QCOMPARE(a.result, 0);
        QCOMPARE(a.texts, QStringList({QStringLiteral("old"), QStringLiteral("new1"), QStringLiteral("new2")}));
    }

    void newFilterNameIsPrefilled()
    {
        QString shown;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            QLineEdit *e = edits(d).value(0);
            shown = e->text();
            // end(false) moves the cursor past the prefilled text without selecting it, so typing
            // appends " 2" instead of replacing the text.
            e->end(false);
            QTest::keyClicks(e, QStringLiteral(" 2"));
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        const InfoTextAnswer a = InfoPages::newFilterName(settings, nullptr, QStringLiteral("Unread"));
        QCOMPARE(shown, QStringLiteral("Unread"));
        QCOMPARE(a.result, 0);
        QCOMPARE(a.text, QStringLiteral("Unread 2"));
    }

    void cancelledInputReportsMinusOne()
    {
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            QTest::keyClicks(edits(d).value(0), QStringLiteral("typed"));
            QTest::mouseClick(d->cancelButton, Qt::LeftButton);
        });
        // Cancel gives -1 even after text was typed; the typed text is not checked.
        const InfoTextAnswer a = InfoPages::newFilterName(settings, nullptr, QString());
        QCOMPARE(a.result, -1);
    }

    void searchReturnsTextAndField()
    {
        int preset = -1;
        QStringList offered;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            auto *combo = d->findChild<QComboBox *>();
            // The start index passed to search (1) must be the preselected field.
            preset = combo->currentIndex();
            for (int i = 0; i < combo->count(); ++i)
                offered.append(combo->itemText(i));
            QTest::keyClicks(edits(d).value(0), QStringLiteral("Verne"));
            // Sets the field directly rather than by keys; a.index must then report 2.
            combo->setCurrentIndex(2);
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        const QStringList captions{QStringLiteral("Title"), QStringLiteral("Authors"), QStringLiteral("Publisher")};
        const InfoSearchAnswer a = InfoPages::search(settings, nullptr, captions, 1);
        QCOMPARE(preset, 1);
        QCOMPARE(offered, captions);
        QCOMPARE(a.result, 0);
        QCOMPARE(a.text, QStringLiteral("Verne"));
        QCOMPARE(a.index, 2);
    }

    void generateSeriesOrder()
    {
        QStringList labels;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            const QList<QLineEdit *> e = edits(d);
            // Typed into the edits in their on-screen order: Title, Prefix, Suffix, Start Number,
            // End Number.
            const char *typed[] = {"Vol", "Nr", "-x", "1", "3"};
            for (int i = 0; i < 5; ++i)
                QTest::keyClicks(e[i], QString::fromLatin1(typed[i]));
            // Keeps only the field captions by skipping the dialog's title, message and image
            // labels.
            for (QLabel *l : d->findChildren<QLabel *>())
                if (l != d->titleLabel && l != d->messageLabel && l != d->imageLabel)
                    labels.append(l->text());
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        const InfoTextsAnswer a = InfoPages::generateSeries(settings, nullptr);
        QCOMPARE(labels, QStringList({QStringLiteral("Title"), QStringLiteral("Prefix"), QStringLiteral("Suffix"),
                                      QStringLiteral("Start Number"), QStringLiteral("End Number")}));
        QCOMPARE(a.result, 0);
        // Title, Prefix, Start Number, End Number, Suffix.
        QCOMPARE(a.texts, QStringList({QStringLiteral("Vol"), QStringLiteral("Nr"), QStringLiteral("1"),
                                       QStringLiteral("3"), QStringLiteral("-x")}));
    }

    void textsAreTranslated()
    {
        const QString path = data.path() + QStringLiteral("/de.lng");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QTextStream ts(&f);
        // Written as UTF-16 with a byte-order mark. Each line maps an English text to its
        // translation, separated by ##.
        ts.setEncoding(QStringConverter::Utf16);
        ts.setGenerateByteOrderMark(true);
        ts << "Yes##Ja\nNo##Nein\nWarning##Warnung\n";
        ts.flush();
        f.close();
        settings->loadTranslation(path);
        QString title, yesText;
        whenShown<CInfoDlg>([&](CInfoDlg *d) {
            title = d->titleLabel->text();
            yesText = d->okButton->text();
            QTest::mouseClick(d->cancelButton, Qt::LeftButton);
        });
        InfoPages::question(settings, nullptr, QStringLiteral("Warning"), QStringLiteral("?"));
        // An empty path restores the untranslated texts before the asserts, so a failure here
        // cannot leave the translation active for later tests.
        settings->loadTranslation(QString());
        QCOMPARE(title, QStringLiteral("Warnung"));
        QCOMPARE(yesText, QStringLiteral("Ja"));
    }

    void frameFollowsTheContent()
    {
        // Builds the frame window directly, without InfoPages, so its frame can be inspected.
        CInfoDlgWin win(settings);
        win.show();
        // Only the content is resized; the window must follow it.
        win.dlg->resize(400, 300);
        // The see-through margin with the shadow only where the desktop
        // composites (offscreen it does not).
        const int margin = win.shadowMargin();
        // With compositing the margin is 8, so 400×300 content gives a 408×308 window. Offscreen
        // the margin is 0 and the window is 400×300.
        QCOMPARE(margin, desktopComposites() ? 8 : 0);
        // Retried, because the frame may follow the content's resize only after events are
        // processed.
        QTRY_COMPARE(win.size(), QSize(400 + margin, 300 + margin));
        QVERIFY(win.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(win.testAttribute(Qt::WA_TranslucentBackground), desktopComposites());
        // The frame draws the shadow itself: a graphics effect would draw the
        // content (a web view too) through an off-screen copy.
        QVERIFY(!win.dlg->graphicsEffect());
    }
};

QTEST_MAIN(TestInfoDlg)
#include "tst_infodlg.moc"
