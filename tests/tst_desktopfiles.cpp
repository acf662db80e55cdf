// The window among the desktop's files: File > Open Recent, the desktop's
// list of recently used files, and collection files dropped on the window.
#include "app/appsettings.h"
#include "app/desktoprecent.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "testenv.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/recentmenu.h"
#include "windowfixtures.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// A drop of these files at the middle of the widget, as a file manager makes
// it; true when the widget took the drag.
bool dropFiles(QWidget *target, const QStringList &files)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString &f : files)
        urls << QUrl::fromLocalFile(f);
    data.setUrls(urls);
    const QPointF at = QRectF(target->rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Another program's entry in the desktop's list, as GLib writes it.
const QByteArray kForeignList
    = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xbel version=\"1.0\"\n"
      "      xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\"\n"
      "      xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"\n"
      ">\n"
      "  <bookmark href=\"file:///tmp/letter.odt\" added=\"2026-01-02T10:00:00.000000Z\" "
      "modified=\"2026-01-02T10:00:00.000000Z\" visited=\"2026-01-02T10:00:00.000000Z\">\n"
      "    <info>\n"
      "      <metadata owner=\"http://freedesktop.org\">\n"
      "        <mime:mime-type type=\"application/vnd.oasis.opendocument.text\"/>\n"
      "        <bookmark:applications>\n"
      "          <bookmark:application name=\"Writer &amp; Co\" exec=\"&apos;writer %u&apos;\" "
      "modified=\"2026-01-02T10:00:00Z\" count=\"3\"/>\n"
      "        </bookmark:applications>\n"
      "      </metadata>\n"
      "    </info>\n"
      "  </bookmark>\n"
      "</xbel>";

} // namespace

class TestDesktopFiles : public QObject
{
    Q_OBJECT
    TestHome *home = nullptr;
    QTemporaryDir work;

    QString path(const QString &name) const { return work.filePath(name); }
    QString listPath() const { return home->path() + QStringLiteral("/.local/share/recently-used.xbel"); }

    // The recent menu's entries as the user sees them when it opens.
    static QList<QAction *> shownEntries(CCollector *c)
    {
        CRecentMenu *menu = c->recentMenu();
        menu->popup(QPoint(10, 10));
        QTest::qWait(0);
        QList<QAction *> entries = menu->actions();
        return entries;
    }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        writeQuietSettings();
    }
    void cleanupTestCase() { delete home; }
    void init()
    {
        CAppSettings s;
        s.load();
        s.recentCollections.clear();
        s.save();
        QFile::remove(listPath());
    }

    // File > Open Recent lists what was opened, the latest first, with the
    // numbers as mnemonics; a collection no longer there is greyed, not gone;
    // a number chosen from the keyboard opens its collection.
    void openRecentListsTheLatestFirst()
    {
        const QString first = path(QStringLiteral("First.bth"));
        const QString second = path(QStringLiteral("Second & More.bth"));
        QVERIFY(writeBooks(first, {QStringLiteral("Emma")}));
        QVERIFY(writeBooks(second, {QStringLiteral("Dune")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        // Below Open in the File menu.
        const QList<QAction *> file = c->ui()->fileMenu->actions();
        QCOMPARE(file.indexOf(c->recentMenu()->menuAction()), file.indexOf(c->ui()->actOpen) + 1);
        QCOMPARE(c->recentMenu()->title(), QStringLiteral("Open Recent"));
        QList<QAction *> entries = shownEntries(c);
        QCOMPARE(entries.size(), 1);
        QVERIFY(!entries.first()->isEnabled()); // "No collections opened yet"
        c->recentMenu()->close();

        c->openRequested(first);
        c->openRequested(second);
        QCOMPARE(gridTitles(c), QStringList{QStringLiteral("Dune")});
        entries = shownEntries(c);
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("&1  Second && More.bth"));
        QCOMPARE(entries.at(1)->text(), QStringLiteral("&2  First.bth"));
        QVERIFY(entries.at(0)->isEnabled() && entries.at(1)->isEnabled());
        QCOMPARE(entries.at(1)->toolTip(), first);

        // "2" in the open menu opens the second entry.
        QTest::keyClick(c->recentMenu(), Qt::Key_2);
        QCOMPARE(gridTitles(c), QStringList{QStringLiteral("Emma")});
        entries = shownEntries(c);
        QCOMPARE(entries.at(0)->text(), QStringLiteral("&1  First.bth"));
        c->recentMenu()->close();

        // Two collections of one name tell their folders.
        QDir(work.path()).mkdir(QStringLiteral("other"));
        const QString twin = path(QStringLiteral("other/First.bth"));
        QVERIFY(writeBooks(twin, {QStringLiteral("Persuasion")}));
        c->openRequested(twin);
        entries = shownEntries(c);
        QCOMPARE(entries.at(0)->text(),
                 QStringLiteral("&1  First.bth (%1)").arg(work.filePath(QStringLiteral("other"))));
        QCOMPARE(entries.at(1)->text(), QStringLiteral("&2  First.bth (%1)").arg(work.path()));
        c->recentMenu()->close();
        c->openRequested(first);

        // Kept in the settings for the next start.
        {
            CAppSettings stored;
            stored.load();
            QCOMPARE(stored.recentCollections, (QStringList{first, twin, second}));
        }

        QVERIFY(QFile::remove(second));
        entries = shownEntries(c);
        QCOMPARE(entries.size(), 3);
        QVERIFY(entries.at(1)->isEnabled());
        QVERIFY(!entries.at(2)->isEnabled());
        QVERIFY(entries.at(2)->toolTip().contains(second));
        QVERIFY(entries.at(2)->toolTip().startsWith(QStringLiteral("The file is no longer there")));
        c->recentMenu()->close();
    }

    // Choosing an entry asks about unsaved changes first, as Open does:
    // Cancel keeps the collection that is open.
    void recentEntryAsksToSaveFirst()
    {
        const QString first = path(QStringLiteral("Ask1.bth"));
        const QString second = path(QStringLiteral("Ask2.bth"));
        QVERIFY(writeBooks(first, {QStringLiteral("Emma")}));
        QVERIFY(writeBooks(second, {QStringLiteral("Dune")}));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        c->openRequested(first);
        c->openRequested(second);
        c->document()->markModified();
        PageAnswers answers;
        answers.cancelNext();
        QList<QAction *> entries = shownEntries(c);
        c->recentMenu()->close();
        entries.at(1)->trigger();
        QCOMPARE(answers.messages.size(), 1);
        QCOMPARE(gridTitles(c), QStringList{QStringLiteral("Dune")});
    }

    // At most ten, the latest first, none twice.
    void recentListKeepsTen()
    {
        CAppSettings s;
        for (int i = 0; i < 12; ++i)
            s.addRecentCollection(QStringLiteral("/c/%1.bth").arg(i));
        s.addRecentCollection(QStringLiteral("/c/5.bth"));
        QCOMPARE(s.recentCollections.size(), CAppSettings::kRecentCount);
        QCOMPARE(s.recentCollections.first(), QStringLiteral("/c/5.bth"));
        QCOMPARE(s.recentCollections.at(1), QStringLiteral("/c/11.bth"));
        QCOMPARE(s.recentCollections.count(QStringLiteral("/c/5.bth")), 1);
        QVERIFY(!s.recentCollections.contains(QStringLiteral("/c/1.bth")));
    }

    // Opening a collection puts it into the desktop's list of recent files
    // with the program's MIME type; the other programs' entries stay.
    void openingRecordsInTheDesktopsList_data()
    {
        QTest::addColumn<QByteArray>("before"); // empty: no list yet
        QTest::newRow("no list yet") << QByteArray();
        QTest::newRow("another program's entry") << kForeignList;
    }
    void openingRecordsInTheDesktopsList()
    {
        QFETCH(QByteArray, before);
        if (!before.isEmpty())
            QVERIFY(writeAll(listPath(), before));
        const QString file = path(QStringLiteral("Listed.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        CCollector *c = th.collector();
        c->openRequested(file);
        QCOMPARE(gridTitles(c), QStringList{QStringLiteral("Emma")});
        c->openRequested(file); // a second time: counted, not listed twice

        const QString list = QString::fromUtf8(readAll(listPath()));
        const QString href = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
        QCOMPARE(list.count(QStringLiteral("href=\"") + href + QLatin1Char('"')), 1);
        QVERIFY(list.contains(QStringLiteral("<mime:mime-type type=\"application/x-tomeharbourage\"/>")));
        QVERIFY(list.contains(QStringLiteral("name=\"Tomeharbourage\"")));
        QVERIFY(list.contains(QStringLiteral("count=\"2\"")));
        if (!before.isEmpty()) {
            QVERIFY(list.contains(QStringLiteral("href=\"file:///tmp/letter.odt\"")));
            QVERIFY(
                list.contains(QStringLiteral("<mime:mime-type type=\"application/vnd.oasis.opendocument.text\"/>")));
            QVERIFY(list.contains(QStringLiteral("name=\"Writer &amp; Co\"")));
            QVERIFY(list.contains(QStringLiteral("count=\"3\"")));
        }
        // Still a list a reader of the format takes.
        QXmlStreamReader reader(list);
        int bookmarks = 0;
        while (!reader.atEnd())
            if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("bookmark")
                && reader.namespaceUri().isEmpty())
                ++bookmarks;
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        QCOMPARE(bookmarks, before.isEmpty() ? 1 : 2);
    }

    // A list the program cannot read as one is left exactly as it is.
    void damagedDesktopListIsLeftAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("cut off") << kForeignList.left(kForeignList.size() / 2);
        QTest::newRow("not xbel") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>");
        QTest::newRow("binary") << QByteArray("\x00\x01\x02 not xml at all", 18);
    }
    void damagedDesktopListIsLeftAlone()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(writeAll(listPath(), bytes));
        QCOMPARE(DesktopRecent::record(path(QStringLiteral("Any.bth")), listPath()), DesktopRecent::Outcome::Damaged);
        QCOMPARE(readAll(listPath()), bytes);
        // The window opens the collection all the same.
        const QString file = path(QStringLiteral("Opened.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma")}));
        TH th(nullptr, false);
        th.collector()->openRequested(file);
        QCOMPARE(gridTitles(th.collector()), QStringList{QStringLiteral("Emma")});
        QCOMPARE(readAll(listPath()), bytes);
    }

    // A collection file dropped on the window is opened; other files are not taken.
    void droppedCollectionOpens()
    {
        const QString file = path(QStringLiteral("Dropped.bth"));
        QVERIFY(writeBooks(file, {QStringLiteral("Emma"), QStringLiteral("Dune")}));
        const QString text = path(QStringLiteral("notes.txt"));
        QVERIFY(writeAll(text, "a note"));
        TH th(nullptr, false);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(!dropFiles(c, {text}));
        QVERIFY(c->collection()->isEmpty());
        QVERIFY(dropFiles(c, {file}));
        QTRY_COMPARE(c->collection()->items.size(), 2);
        QCOMPARE(c->settings()->recentCollections.value(0), file);
    }
};

QTEST_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
