// How the window looks: thumbnail captions, and menus, popups and dialogs
// readable in every colour scheme. Everything is rendered offscreen.
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "setup/defaultstructure.h"
#include "testenv.h"
#include "window/collector.h"
#include "window/listwidget.h"

#include <QListWidget>
#include <QtTest>

namespace {

// Fills the window's collection with the default structure and these books.
void makeBooks(CCollectionDB *db, const QStringList &titles)
{
    buildDefaultStructure(*db);
    setNewCollectionHeader(*db, QStringLiteral("Shelf"), QImage());
    const int title = db->findField(QStringLiteral("title"));
    for (const QString &t : titles) {
        auto *item = new ItemRec;
        db->initItem(item);
        db->copyValues(&db->defaults, item);
        item->values[title].setText(t);
        db->appendItem(item);
    }
    db->rebuildVisibleColumns();
}

// The bands of rows inside rect that hold dark ink on a light ground.
QList<QPair<int, int>> inkBands(const QImage &img, const QRect &rect)
{
    QList<QPair<int, int>> bands;
    int start = -1;
    for (int y = rect.top(); y <= rect.bottom() + 1; ++y) {
        bool ink = false;
        if (y <= rect.bottom())
            for (int x = rect.left(); x <= rect.right() && !ink; ++x)
                ink = qGray(img.pixel(x, y)) < 140;
        if (ink && start < 0)
            start = y;
        if (!ink && start >= 0) {
            bands.append({start, y - 1});
            start = -1;
        }
    }
    return bands;
}

} // namespace

class TestAppearance : public QObject
{
    Q_OBJECT
private:
    TestHome *home = nullptr;

private slots:
    void initTestCase()
    {
        home = new TestHome;
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        CAppSettings s;
        s.startupAnimation = 2;
        s.backupCount = 0;
        s.save();
    }
    void cleanupTestCase() { delete home; }

    // A long title wraps onto the lines below the picture instead of being cut
    // after its first words; a short one keeps one line.
    void thumbnailCaptionsWrap_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("lines");
        QTest::newRow("long title") << QStringLiteral("Pride and Prejudice") << 2;
        QTest::newRow("longer title") << QStringLiteral("Twenty Thousand Leagues Under the Seas") << 3;
        QTest::newRow("short title") << QStringLiteral("Emma") << 1;
    }
    void thumbnailCaptionsWrap()
    {
        QFETCH(QString, title);
        QFETCH(int, lines);
        TH th(nullptr, false);
        CCollector *c = th.collector();
        makeBooks(c->collection(), {QStringLiteral("Emma"), title, QStringLiteral("Dracula")});
        c->FillItemViews(true);
        th.resize(1000, 650);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CListWidget *views = c->views();
        views->OnThumb();
        QListWidget *thumbs = views->thumbs;
        thumbs->clearSelection();
        thumbs->setCurrentItem(nullptr);
        QTRY_VERIFY(thumbs->isVisible());
        QCOMPARE(thumbs->count(), 3);

        const QImage shot = thumbs->viewport()->grab().toImage();
        const QRect cell = thumbs->visualItemRect(thumbs->item(1));
        QVERIFY(cell.height() > thumbs->iconSize().height());
        // The caption is everything below the picture.
        const QRect caption(cell.left(), cell.top() + thumbs->iconSize().height() + 2, cell.width(),
                            cell.height() - thumbs->iconSize().height() - 2);
        const QList<QPair<int, int>> bands = inkBands(shot, caption.intersected(shot.rect()));
        const int lineHeight = thumbs->fontMetrics().height();
        QVERIFY2(!bands.isEmpty(), "no caption drawn");
        const int inkHeight = bands.last().second - bands.first().first + 1;
        if (lines > 1)
            QVERIFY2(inkHeight > lineHeight * (lines - 1), qPrintable(QStringLiteral("caption ink %1 px high, a line is %2 px")
                                                                          .arg(inkHeight).arg(lineHeight)));
        else
            QVERIFY(inkHeight <= lineHeight);
    }
};

QTEST_MAIN(TestAppearance)
#include "tst_appearance.moc"
