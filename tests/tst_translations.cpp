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

#include <QDirIterator>
#include <QRegularExpression>
#include <QToolButton>
#include <QPushButton>
#include <QLabel>
#include <QComboBox>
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
        if (c != QLatin1Char('\\') || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        const QChar n = s.at(++i);
        if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('u') && i + 4 < s.size()) {
            out += QChar(char16_t(s.mid(i + 1, 4).toUShort(nullptr, 16)));
            i += 4;
        } else
            out += n;
    }
    return out;
}

} // namespace

// The texts written into a translation call in the program's sources:
// tr("..."), tr(QStringLiteral("...")), tr(settings, QStringLiteral("...")),
// settings->tr(...), DialogParts::tr(settings, ...) and thTr(...).
QMap<QString, QString> sourceTexts(const QString &root)
{
    static const QRegularExpression call(QStringLiteral(
        "\\b(?:thT|t)r\\(\\s*(?:[A-Za-z_][A-Za-z_0-9]*(?:->|\\.)?[A-Za-z_0-9()]*\\s*,\\s*)?(?:QStringLiteral|QLatin1String|QString::fromLatin1|QString::fromUtf8)?\\(?\\s*\"((?:[^\"\\\\]|\\\\.)*)\"\\s*\\)?\\s*\\)"));
    QMap<QString, QString> texts; // text -> where it was first found
    for (const QString &folder : kSourceFolders) {
        QDirIterator it(root + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString code = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(code); m.hasNext();) {
                const QRegularExpressionMatch one = m.next();
                const QString text = unescape(one.captured(1));
                if (text.isEmpty() || texts.contains(text))
                    continue;
                const int line = int(code.left(one.capturedStart()).count(QLatin1Char('\n'))) + 1;
                texts.insert(text, path.mid(root.size() + 1) + QLatin1Char(':') + QString::number(line));
            }
        }
    }
    return texts;
}

class TestTranslations : public QObject
{
    Q_OBJECT
private:
    TestHome *home = nullptr;
    QSet<QString> german;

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
        CAppSettings s(nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/"));
        s.loadTranslation(QStringLiteral(TH_SOURCE_DIR "/thdata/languages/deutsch.lng"));
        for (const auto &pair : std::as_const(s.translations))
            german.insert(pair.first);
        QVERIFY(german.size() > 500);
    }
    void cleanupTestCase() { delete home; }

    void extractionFindsTheCallForms()
    {
        QTemporaryDir dir;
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
        QCOMPARE(QStringList(t.keys()),
                 (QStringList{QStringLiteral("Anywhere"), QStringLiteral("Dash \u2014"), QStringLiteral("Joined"),
                              QStringLiteral("Next"), QStringLiteral("Open \"it\""), QStringLiteral("Plain"),
                              QStringLiteral("Save")}));
        QCOMPARE(t.value(QStringLiteral("Next")), QStringLiteral("window/sample.cpp:2"));
    }

    void sourceTextsHaveGermanEntries()
    {
        const QMap<QString, QString> texts = sourceTexts(QStringLiteral(TH_SOURCE_DIR));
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
            CAppSettings s;
            s.load();
            s.language = QStringLiteral("Deutsch");
            s.startupAnimation = 2;
            s.updateCheck = 0;
            s.save();
        }
        QMap<QString, QString> missing;
        CAppSettings::missingTextHook = [&missing](const QString &text) {
            if (!text.trimmed().isEmpty())
                missing.insert(text, QStringLiteral("looked up at run time"));
        };
        {
            TH th(nullptr, false);
            CCollector *c = th.collector();
            QCOMPARE(c->settings()->tr(QStringLiteral("Open")), QStringLiteral("Öffnen"));
            th.show();
            QVERIFY(QTest::qWaitForWindowExposed(&th));
            {
                COpenFileDlgWin w(c->settings(), c->collection(), &th);
            }
            {
                CNewFileDlgWin w(c->settings(), c->collection(), &th);
            }
            {
                CBackupManagerDlgWin w(&th, c->settings(), c->collection());
            }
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
        CAppSettings::missingTextHook = nullptr;
        report(missing);
    }

    // A field's caption reads the same in every view, in the interface's
    // language; the collection keeps the caption it stores.
    void captionsAreTranslatedInEveryView()
    {
        TH th(nullptr, false); // German, as saved by the test before
        CCollector *c = th.collector();
        const QString data = CAppSettings::locateDataFolder() + QStringLiteral("samples/");
        const QString sample = QDir(data).entryList({QStringLiteral("*.bth")}).value(0);
        const QString copy = home->path() + QStringLiteral("/Captions.bth");
        QFile::remove(copy);
        QVERIFY(QFile::copy(data + sample, copy));
        QFile::setPermissions(copy, QFile::permissions(copy) | QFileDevice::WriteOwner);
        QVERIFY(c->openGivenFile(copy));
        const int title = c->collection()->findField(QStringLiteral("title"));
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
        QVERIFY(!after.contains(QStringLiteral("Titel").toUtf8())
                && !after.contains(QByteArray("T\0i\0t\0e\0l\0", 10)));
    }

    // German labels fit their buttons and read in German word order.
    void germanLabelsFitAndReadNaturally()
    {
        TH th(nullptr, false);
        CCollector *c = th.collector();
        QCOMPARE(c->ui()->addButton->text(), QStringLiteral("Hinzufügen"));
        // One English word, two German ones: the manual and adding by hand.
        QCOMPARE(c->ui()->actManual->text().remove(QLatin1Char('&')), QStringLiteral("Handbuch"));
        QCOMPARE(thTr(QStringLiteral("Manual")), QStringLiteral("Manuell"));
        QFont font = c->ui()->addButton->font();
        font.setPixelSize(11);
        for (QToolButton *b : {c->ui()->addButton, c->ui()->deleteButton, c->ui()->searchButton, c->ui()->seriesButton})
            QVERIFY2(QFontMetrics(font).horizontalAdvance(b->text()) + 8 <= b->width(), qPrintable(b->text()));

        QString okText;
        whenShown<CInfoDlg>([&okText](CInfoDlg *d) {
            okText = d->okButton->text();
            d->window()->close();
        });
        InfoPages::about(c->settings(), &th);
        QCOMPARE(okText, QStringLiteral("Vorlix besuchen"));
    }
};

QTEST_MAIN(TestTranslations)
#include "tst_translations.moc"
