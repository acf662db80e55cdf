/*
 * Checks how the program starts. It covers the first-run agreement dialog and what each answer
 * leaves behind, and the interface language taken from the desktop's locale variables and kept in
 * the settings file. It also covers the frameless main window's buttons, dragging and resizing,
 * the opening animation's particles, timing and bold slogan, and the lock that makes a second
 * process exit. Most tests first remove or rewrite the settings file, so that what an earlier test
 * saved does not decide the outcome. LocaleEnvironment changes the locale variables only for its
 * own scope. Dialogs are answered through whenShown handlers, which are registered before the call
 * that brings the dialog up.
 */
#include "app/appsettings.h"
#include "app/euladlg.h"
#include "app/startup.h"
#include "app/settingsdlg.h"
#include "app/th.h"
#include "app/translator.h"
#include "app/vorlixdlg.h"
#include "data/storage.h"
#include "dialogdriver.h"
#include "testenv.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/openfiledlg.h"
#include "window/quicksearch.h"
#include "ui/infodlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLibraryInfo>
#include <QLockFile>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

// Qt Test runs each private slot as a test, in declaration order. A slot named with a _data suffix
// supplies the rows for the test of the same name.
class TestStartup : public QObject
{
    Q_OBJECT
private:
    // Created before the first test and deleted after the last one, so it lives for the whole run.
    TestHome *home = nullptr;

    // Without a settings file the program takes the next start for a first start, as the agreement
    // and firstRun checks below rely on. Removing a file that is not there is harmless.
    void removeSettings() { QFile::remove(Startup::settingsFilePath()); }

    // The locale variables of a desktop session, put back afterwards.
    struct LocaleEnvironment {
        // The index into this list is also the index into saved and had.
        static constexpr const char *kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
        QByteArray saved[4];
        // qgetenv gives an empty value both for an unset variable and for one set to empty, so
        // this flag records which of the two it was, and the destructor restores that exactly.
        bool had[4] = {};
        // All four variables are cleared first. LC_ALL and LC_MESSAGES take precedence over LANG
        // in the usual locale lookup, so a value left over from the real session would override
        // the one under test. An empty language leaves LANGUAGE unset, while LANG is always set.
        LocaleEnvironment(const QString &language, const QString &lang)
        {
            for (int i = 0; i < 4; ++i) {
                had[i] = qEnvironmentVariableIsSet(kNames[i]);
                saved[i] = qgetenv(kNames[i]);
                qunsetenv(kNames[i]);
            }
            if (!language.isEmpty())
                qputenv("LANGUAGE", language.toUtf8());
            qputenv("LANG", lang.toUtf8());
        }
        // Each variable goes back to its old value, or is unset again if it had none before.
        ~LocaleEnvironment()
        {
            for (int i = 0; i < 4; ++i) {
                if (had[i])
                    qputenv(kNames[i], saved[i]);
                else
                    qunsetenv(kNames[i]);
            }
            // Qt's own texts back in English for the tests that follow.
            Languages::installToolkitTranslation(QLocale::c());
        }
    };
    // Looks for Qt's German base translation in Qt's translations folder. The test that needs it
    // is skipped when the file is absent.
    static bool qtGermanInstalled()
    {
        return QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"));
    }

private slots:
    // Qt derives per-application locations such as QSettings and QStandardPaths from these two
    // names, so they are fixed once before any test touches the settings.
    void initTestCase()
    {
        home = new TestHome;
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    }
    void cleanupTestCase() { delete home; }

    // The how column selects the way out: 0 clicks Reject, 1 closes the window, 2 presses Escape.
    void agreementRejectedOrClosed_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("Reject") << 0;
        QTest::newRow("window closed") << 1;
        QTest::newRow("Escape") << 2;
    }
    // Every way of leaving without accepting must give false and leave no settings file behind, so
    // the next start asks again.
    void agreementRejectedOrClosed()
    {
        QFETCH(int, how);
        removeSettings();
        whenShown<CEulaDlg>([how](CEulaDlg *d) {
            if (how == 0)
                QTest::mouseClick(d->rejectButton, Qt::LeftButton);
            else if (how == 1)
                d->close();
            else
                QTest::keyClick(d, Qt::Key_Escape);
        });
        QVERIFY(!Startup::passFirstRunAgreement());
        QVERIFY(!QFile::exists(Startup::settingsFilePath()));
    }

    void agreementAcceptedThenNeverAgain()
    {
        removeSettings();
        QString text;
        // The handler captures by reference, so the text read inside the dialog is still there
        // after it closes.
        whenShown<CEulaDlg>([&](CEulaDlg *d) {
            text = d->text->toPlainText();
            QVERIFY(d->text->isReadOnly());
            QTest::mouseClick(d->acceptButton, Qt::LeftButton);
        });
        QVERIFY(Startup::passFirstRunAgreement());
        QVERIFY(!text.isEmpty());
        QVERIFY(!QFile::exists(Startup::settingsFilePath())); // accepting writes nothing

        // The main window writes the settings on its first start...
        {
            CAppSettings quiet;
            quiet.startupAnimation = 2;
            quiet.save(); // no animation in this test
        }
        // The file is removed again so that TH meets a start without a settings file, the case in
        // which it writes one itself.
        QFile::remove(Startup::settingsFilePath());
        const QString docs = CStorage::documentsFolder();
        // The documents folder is deleted first, so the check below shows that TH creates it, not
        // an earlier test.
        QDir(docs).removeRecursively();
        TH th(nullptr, false);
        // The program makes its own folders when it starts.
        QVERIFY(QFileInfo(docs).isDir());
        // The backup folder named in the collector's settings must exist too, not just be named.
        QVERIFY(QFileInfo(th.collector()->settings()->backupFolder).isDir());
        QVERIFY(th.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(th.windowTitle(), QStringLiteral("Vider Tomeharbourage"));
        QVERIFY(QFile::exists(Startup::settingsFilePath()));
        // The samples it copies into the documents folder are known
        // collections from the start, in the settings file too.
        QVERIFY(QFileInfo::exists(docs + QStringLiteral("Classics.bth")));
        {
            CAppSettings stored;
            stored.load();
            QVERIFY(stored.knownCollections.contains(docs + QStringLiteral("Classics.bth")));
        }

        // ...after which the agreement is not shown again.
        bool shown = false;
        whenShown<CEulaDlg>(
            [&](CEulaDlg *d) {
                shown = true;
                d->reject();
            },
            5);
        // With the settings file now present, the answer is true without the dialog being shown.
        QVERIFY(Startup::passFirstRunAgreement());
        // The wait gives a dialog that opens late the chance to set the flag before it is checked.
        QTest::qWait(200);
        QVERIFY(!shown);
    }

    // The agreement of the very first start speaks the language that start
    // will speak: its captions, and the text in translation, followed by the
    // English text that binds.
    void agreementSpeaksTheDesktopsLanguage_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("german");
        QTest::newRow("German desktop") << QStringLiteral("de_DE.UTF-8") << true;
        QTest::newRow("English desktop") << QStringLiteral("en_GB.UTF-8") << false;
        QTest::newRow("French desktop: no translation") << QStringLiteral("fr_FR.UTF-8") << false;
    }
    // LANGUAGE is left unset, so LANG alone decides. French has no translation, so it falls back
    // to English.
    void agreementSpeaksTheDesktopsLanguage()
    {
        QFETCH(QString, lang);
        QFETCH(bool, german);
        LocaleEnvironment desktop(QString(), lang);
        removeSettings();
        QString title, text, accept, reject;
        whenShown<CEulaDlg>([&](CEulaDlg *d) {
            title = d->windowTitle();
            text = d->text->toPlainText();
            accept = d->acceptButton->text();
            reject = d->rejectButton->text();
            QTest::mouseClick(d->rejectButton, Qt::LeftButton);
        });
        // Rejecting keeps each row a first start; no settings file is written.
        QVERIFY(!Startup::passFirstRunAgreement());
        const QString english = CEulaDlg::agreementText();
        // Every row ends with the English text, whether or not a translation comes first.
        QVERIFY(text.endsWith(english));
        if (german) {
            // The translation's first line is read from the source tree and must open the shown
            // text exactly; it mentions the English original.
            QFile translation(QStringLiteral(TH_SOURCE_DIR "/thdata/languages/deutsch-licence.txt"));
            QVERIFY(translation.open(QIODevice::ReadOnly));
            const QString firstLine = QString::fromUtf8(translation.readLine()).trimmed();
            QVERIFY(firstLine.contains(QStringLiteral("englische")));
            QVERIFY2(text.startsWith(firstLine), qPrintable(text.left(200)));
            QVERIFY(text.contains(QStringLiteral("ENDBENUTZER-LIZENZVEREINBARUNG")));
            QCOMPARE(title, QStringLiteral("Vorlix Vider Tomeharbourage – Lizenzvereinbarung"));
            QCOMPARE(accept, QStringLiteral("Annehmen"));
            QCOMPARE(reject, QStringLiteral("Ablehnen"));
        } else {
            QCOMPARE(text, english);
            QCOMPARE(title, QStringLiteral("Vorlix Vider Tomeharbourage - License Agreement"));
            QCOMPARE(accept, QStringLiteral("Accept"));
            QCOMPARE(reject, QStringLiteral("Reject"));
        }
        // The agreement's translation goes with it.
        QCOMPARE(thTr(QStringLiteral("Accept")), QStringLiteral("Accept"));
    }

    // The very first start opens the welcome page in a browser; where none
    // can be started it says nothing about that, and goes on to the open
    // dialog as always.
    void firstStartWithoutABrowserIsQuiet()
    {
        removeSettings();
        // An application-wide event filter that records the message of every CInfoDlg shown,
        // whether it is the window itself or a child of a shown window. It returns false, so each
        // event still reaches its target.
        struct ShownWindows : QObject {
            QStringList shown;
            ShownWindows() { qApp->installEventFilter(this); }
            ~ShownWindows() override { qApp->removeEventFilter(this); }
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                auto *w = qobject_cast<QWidget *>(watched);
                if (event->type() == QEvent::Show && w && w->isWindow())
                    for (QWidget *page : std::initializer_list<QWidget *>{w, w->findChild<CInfoDlg *>()})
                        if (auto *info = qobject_cast<CInfoDlg *>(page))
                            shown << info->messageLabel->text();
                return false;
            }
        } watch;
        QObject guard;
        // The animation window is closed as soon as it appears, so the start goes on.
        whenShown<CVorlixDlg>([](CVorlixDlg *d) { d->window()->close(); }, 400, &guard);
        bool openDialogShown = false;
        whenShown<COpenFileDlg>(
            [&](COpenFileDlg *d) {
                openDialogShown = true;
                // OnExit leaves the open dialog, which ends the run the test waits for.
                d->OnExit();
            },
            400, &guard);
        TH th;
        CCollector *c = th.collector();
        QVERIFY(c->settings()->firstRun);
        QList<QUrl> asked;
        // Stands in for a browser that cannot start. The comma operator appends the URL and then
        // yields false.
        c->openUrl = [&asked](const QUrl &url) { return asked << url, false; };
        th.show();
        QTRY_VERIFY_WITH_TIMEOUT(c->isStarted(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(openDialogShown, 10000);
        // Exactly one URL is asked for on the first start, and it is the welcome page.
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked.first().path().endsWith(QStringLiteral("setup.html")), qPrintable(asked.first().toString()));
        // An empty list means no info dialog reported the failed browser.
        QVERIFY2(watch.shown.isEmpty(), qPrintable(watch.shown.join(u'\n')));
    }

    void firstStartSpeaksTheDesktopsLanguage_data()
    {
        QTest::addColumn<QString>("language"); // LANGUAGE, empty for unset
        QTest::addColumn<QString>("lang");
        QTest::addColumn<bool>("german");
        QTest::newRow("German desktop") << QString() << QStringLiteral("de_DE.UTF-8") << true;
        QTest::newRow("Austrian desktop") << QString() << QStringLiteral("de_AT.UTF-8") << true;
        QTest::newRow("French desktop: no translation") << QString() << QStringLiteral("fr_FR.UTF-8") << false;
        QTest::newRow("C locale") << QString() << QStringLiteral("C.UTF-8") << false;
        // LANGUAGE is a priority list consulted before LANG. With fr:de:en, French has no
        // translation, so German is the first match even though LANG says English. With en_US:de,
        // English comes first and wins over the German LANG.
        QTest::newRow("LANGUAGE list first") << QStringLiteral("fr:de:en") << QStringLiteral("en_GB.UTF-8") << true;
        QTest::newRow("English before German in LANGUAGE")
            << QStringLiteral("en_US:de") << QStringLiteral("de_DE.UTF-8") << false;
    }
    void firstStartSpeaksTheDesktopsLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, lang);
        QFETCH(bool, german);
        LocaleEnvironment desktop(language, lang);
        removeSettings();
        TH th(nullptr, false);
        CCollectorActions *ui = th.collector()->ui();
        // The ampersand marks the mnemonic, so it is removed before the comparison.
        QCOMPARE(ui->actOpen->text().remove(QLatin1Char('&')),
                 german ? QStringLiteral("Öffnen") : QStringLiteral("Open"));
        QCOMPARE(th.collector()->settings()->language, german ? QStringLiteral("Deutsch") : QStringLiteral("English"));
        // The choice is saved: the next start speaks it whatever the desktop says then.
        CAppSettings stored;
        {
            // The stored choice is loaded under the opposite desktop locale. If it matches, it
            // came from the file, not from the current environment, which is restored when this
            // scope closes.
            LocaleEnvironment other(QString(), german ? QStringLiteral("C.UTF-8") : QStringLiteral("de_DE.UTF-8"));
            stored.load();
        }
        QCOMPARE(stored.language, th.collector()->settings()->language);
    }

    // A saved English choice beats a German desktop, both for the program's own texts and for Qt's
    // key names.
    void savedLanguageWinsOverTheDesktops()
    {
        {
            CAppSettings s;
            s.startupAnimation = 2;
            s.language = QStringLiteral("English");
            s.save();
        }
        LocaleEnvironment desktop(QString(), QStringLiteral("de_DE.UTF-8"));
        TH th(nullptr, false);
        QCOMPARE(th.collector()->ui()->actOpen->text().remove(QLatin1Char('&')), QStringLiteral("Open"));
        // Native key names come from Qt's translation, so Ctrl+Z shows that Qt's texts stayed
        // English as well.
        QCOMPARE(QKeySequence(QKeySequence::Undo).toString(QKeySequence::NativeText), QStringLiteral("Ctrl+Z"));
    }

    void qtSpeaksTheLanguageToo()
    {
        if (!qtGermanInstalled())
            QSKIP("Qt's German translation (qt6-translations-l10n) is not installed");
        LocaleEnvironment desktop(QString(), QStringLiteral("de_DE.UTF-8"));
        removeSettings();
        TH th(nullptr, false);
        // The names of keys in the menus' shortcuts and Qt's own dialogs and menus.
        QCOMPARE(th.collector()->ui()->actUndo->shortcut().toString(QKeySequence::NativeText),
                 QStringLiteral("Strg+Z"));
        // The placeholder combines the program's German text with Qt's German name for the Ctrl
        // key.
        QCOMPARE(th.collector()->ui()->quickSearch->edit->placeholderText(), QStringLiteral("Schnellsuche (Strg+F)"));
        QVERIFY(QCoreApplication::translate("QFileDialog", "&Open").contains(QStringLiteral("ffnen")));
    }

    // An empty saved value stands for no choice yet, which the program treats as English; choosing
    // English then changes nothing and no notice appears.
    void changedLanguageTellsOfTheRestart_data()
    {
        QTest::addColumn<QString>("saved"); // empty: none chosen yet, English
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("told");
        QTest::newRow("another language") << QStringLiteral("English") << QStringLiteral("Deutsch") << true;
        QTest::newRow("the same language") << QStringLiteral("English") << QStringLiteral("English") << false;
        QTest::newRow("none chosen before, English") << QString() << QStringLiteral("English") << false;
    }
    // The preferences action opens the settings dialog, and its handler picks the chosen language
    // and presses OK. A notice shown after that is captured by the second handler.
    void changedLanguageTellsOfTheRestart()
    {
        QFETCH(QString, saved);
        QFETCH(QString, chosen);
        QFETCH(bool, told);
        {
            CAppSettings s;
            s.startupAnimation = 2;
            s.language = saved;
            s.save();
        }
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        whenShown<CSettingsDlg>([chosen](CSettingsDlg *d) {
            // findText returns -1 for a missing entry, and setCurrentIndex(-1) clears the
            // selection, so every row names an entry that must exist.
            d->languageCombo->setCurrentIndex(d->languageCombo->findText(chosen));
            QTest::mouseClick(d->okButton, Qt::LeftButton);
        });
        QString message;
        QObject guard;
        whenShown<CInfoDlg>(
            [&message](CInfoDlg *d) {
                message = d->messageLabel->text();
                QTest::mouseClick(d->okButton, Qt::LeftButton);
            },
            200, &guard);
        th.collector()->ui()->actPreferences->trigger();
        QCOMPARE(th.collector()->settings()->language, chosen);
        if (told)
            QCOMPARE(message, QStringLiteral("The new language is used after the program is restarted."));
        else
            QVERIFY(message.isEmpty());
        // The window keeps its language until then.
        QCOMPARE(th.collector()->ui()->actOpen->text().remove(QLatin1Char('&')), QStringLiteral("Open"));
    }

    void mainFrameButtons()
    {
        // The stored settings are loaded first, so that only the animation changes and everything
        // else saved earlier is kept.
        CAppSettings s;
        s.load();
        s.startupAnimation = 2;
        s.save();
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(th.minimumWidth() >= 800);
        // The exit, maximise and minimise buttons sit right to left at the top right.
        QVERIFY(c->ui()->exitButton->x() > c->ui()->maxButton->x());
        QVERIFY(c->ui()->maxButton->x() > c->ui()->minButton->x());
        QVERIFY(c->ui()->exitButton->geometry().right() < c->width());
        QVERIFY(c->ui()->exitButton->y() < 20);

        // Dragging the background moves the frame.
        const QPoint before = th.pos();
        // Pressing at (300,200) and moving to (340,230) is a drag of (40,30), and the window must
        // move by exactly that.
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(300, 200));
        // The move event is built by hand so that it carries the held left button, which the drag
        // and resize code reads.
        QMouseEvent move(QEvent::MouseMove, QPointF(340, 230), c->mapToGlobal(QPointF(340, 230)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c, &move);
        QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(340, 230));
        QCOMPARE(th.pos(), before + QPoint(40, 30));

        // The grip in the bottom-right corner resizes, never below the minimum.
        const QSize size = th.size();
        // A point 5 pixels inside the bottom-right corner, where the resize grip sits.
        const QPoint grip(c->width() - 5, c->height() - 5);
        QTest::mousePress(c, Qt::LeftButton, {}, grip);
        QMouseEvent grow(QEvent::MouseMove, QPointF(grip + QPoint(50, 20)),
                         c->mapToGlobal(QPointF(grip + QPoint(50, 20))), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c, &grow);
        QTest::mouseRelease(c, Qt::LeftButton, {}, grip);
        QCOMPARE(th.size(), size + QSize(50, 20));
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(c->width() - 5, c->height() - 5));
        // Dragging far above and to the left asks for a negative size. The result is clamped to
        // the 800 by 400 minimum, not the requested amount.
        QMouseEvent shrink(QEvent::MouseMove, QPointF(-3000, -3000), c->mapToGlobal(QPointF(-3000, -3000)),
                           Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c, &shrink);
        QTest::mouseRelease(c, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(th.size(), QSize(800, 400));

        // Maximise fills the available area when it is at least 1024 by 700,
        // else takes 1024 by 700 at its origin; on an exact fit it restores 1024 by 700.
        const QRect avail = th.screen()->availableGeometry();
        const bool roomy = avail.width() >= 1024 && avail.height() >= 700;
        QTest::mouseClick(c->ui()->maxButton, Qt::LeftButton);
        QCOMPARE(th.geometry(), roomy ? avail : QRect(avail.topLeft(), QSize(1024, 700)));
        // Setting the geometry to the available area by hand makes the window look maximised, so
        // the next click restores it.
        th.setGeometry(avail);
        QTest::mouseClick(c->ui()->maxButton, Qt::LeftButton);
        QCOMPARE(th.size(), QSize(1024, 700));
        // The restored window is centred in the available area, allowing up to 2 pixels of
        // rounding in total over both axes.
        QVERIFY((th.geometry().center() - avail.center()).manhattanLength() <= 2);
    }

    // The animation window builds 111 particles, whose size, radius, speed and alpha all stay
    // inside fixed ranges. exec blocks until the window closes itself, which must happen after its
    // 3.5 seconds.
    void animationClosesAfter3500ms()
    {
        CAppSettings s;
        CVorlixDlgWin win(nullptr, &s);
        QCOMPARE(win.dlg->particles.size(), 111);
        for (const Particle &p : std::as_const(win.dlg->particles)) {
            QVERIFY(p.size >= 10 && p.size <= 130);
            QVERIFY(p.radius >= 0 && p.radius <= 2.97 + 1e-9);
            QVERIFY(p.speed1 >= 0.016 - 1e-9 && p.speed1 <= 0.128 + 1e-9);
            QVERIFY(p.colour.alpha() >= 32 && p.colour.alpha() <= 152);
        }
        QElapsedTimer t;
        t.start();
        win.exec();
        // The lower bound allows a little timer slack, and the upper bound catches a window that
        // never closes by itself.
        QVERIFY(t.elapsed() >= 3400);
        QVERIFY(t.elapsed() < 6000);
        QVERIFY(!win.isVisible());
        QVERIFY(win.dlg->elapsed > 3500);
    }

    // The slogan is drawn bold: the white ink of the drawn line clearly exceeds
    // that of the same line in the regular weight of the same font.
    void sloganDrawnBold()
    {
        CVorlixDlgWin win(nullptr, nullptr); // no settings: no logo, only particles and the slogan
        CVorlixDlg *d = win.dlg;
        // With the timer stopped, elapsed stays at 2000 ms while the frame is rendered.
        d->timer->stop();
        d->resize(1400, 800);
        d->elapsed = 2000; // the slogan shows fully between 1400 and 2800 ms
        QImage shot(d->size(), QImage::Format_ARGB32);
        shot.fill(Qt::transparent);
        // Rendered onto a transparent image, so only what the dialog paints leaves ink.
        d->render(&shot, QPoint(), QRegion(), QWidget::DrawChildren);

        // Particles are never white (their channels stop at 240): white ink is the slogan's.
        auto whiteInk = [](const QImage &img) {
            double ink = 0;
            for (int y = 0; y < img.height(); ++y) {
                const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
                for (int x = 0; x < img.width(); ++x)
                    if (qAlpha(line[x]) > 0 && qRed(line[x]) >= 250 && qGreen(line[x]) >= 250 && qBlue(line[x]) >= 250)
                        ink += qAlpha(line[x]) / 255.0;
            }
            return ink;
        };
        const double drawn = whiteInk(shot);

        // A reference line: the slogan in Arial 33 at normal weight, drawn in white on the same
        // transparent background.
        QImage regular(shot.size(), QImage::Format_ARGB32);
        regular.fill(Qt::transparent);
        {
            QPainter p(&regular);
            p.setRenderHint(QPainter::Antialiasing);
            QFont f = p.font();
            f.setFamily(QStringLiteral("Arial"));
            f.setPointSize(33);
            f.setWeight(QFont::Normal);
            p.setFont(f);
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 100, regular.width(), 60), Qt::AlignHCenter | Qt::AlignTop, CVorlixDlg::slogan());
        }
        const double normal = whiteInk(regular);
        QVERIFY(normal > 0);
        // A margin of 20 percent separates bold from regular despite antialiasing differences; the
        // message shows both sums when it fails.
        QVERIFY2(drawn > 1.2 * normal,
                 qPrintable(QStringLiteral("slogan ink %1, regular weight %2").arg(drawn).arg(normal)));
    }

    // Runs the built program twice as separate processes. The second must exit normally with code
    // 0 while the first keeps running.
    void secondInstanceExitsAtOnce()
    {
        const QString program = QStringLiteral(TH_BIN_DIR "/tomeharbourage");
        QVERIFY(QFile::exists(program));
        {
            CAppSettings s;
            s.startupAnimation = 2;
            s.save();
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets both processes run without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

        QProcess first;
        first.setProcessEnvironment(env);
        first.start(program);
        QVERIFY(first.waitForStarted());
        // The lock file shows that the first process holds the lock. The extra 300 ms confirms it
        // did not exit right after taking it.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Startup::lockFilePath()), 20000);
        QTest::qWait(300);
        QCOMPARE(first.state(), QProcess::Running);

        QProcess second;
        second.setProcessEnvironment(env);
        QElapsedTimer t;
        t.start();
        second.start(program);
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        // A polite terminate is tried first; kill is used only when the process has not finished
        // within 5 seconds.
        first.terminate();
        if (!first.waitForFinished(5000)) {
            first.kill();
            first.waitForFinished(5000);
        }
        // With the first one gone, the lock is free again.
        QLockFile lock(Startup::lockFilePath());
        QVERIFY(Startup::takeSingleInstanceLock(lock));
    }
};

// QTEST_MAIN supplies main and the application object. The moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
