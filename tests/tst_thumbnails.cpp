// The thumbnails of books with covers, through the window: the rows on
// screen show theirs after an open with an empty and with a filled cache, the
// rest are made in the background, a damaged cache file is made anew, a
// changed picture gets a new thumbnail; and the cache files and thumbnails
// are the ones the program has always made.
#include "app/appsettings.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"
#include "data/thumbnails.h"
#include "testenv.h"
#include "testkit/collectionbuilder.h"
#include "window/collector.h"
#include "window/collectoractions.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "window/listwidget.h"
#include "window/statuswidget.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kBooks = 60;
constexpr qint64 kFirstKey = 1700000000000LL;

QColor coverColour(int n, bool changed = false)
{
    return QColor::fromHsv((n * 47 + (changed ? 180 : 0)) % 360, 220, 230);
}

QImage coverPicture(int n, bool changed = false)
{
    QImage img(120, 180, QImage::Format_RGB32);
    img.fill(coverColour(n, changed));
    return img;
}

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

// The image of a QIcon as a view paints it.
QImage iconImage(const QVariant &decoration)
{
    const QIcon icon = decoration.value<QIcon>();
    const QList<QSize> sizes = icon.availableSizes();
    return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.first()).toImage();
}

// Records what a widget showed each time it was painted.
struct PaintedTexts : QObject {
    std::function<QString()> text;
    QStringList seen;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            seen << text();
        return false;
    }
};

} // namespace

class TestThumbnails : public QObject
{
    Q_OBJECT

    TestHome *home = nullptr;
    QTemporaryDir work;
    QString path;

    // Book n (from 1) has picture n and thumbnail key kFirstKey + n.
    void writeCovers()
    {
        CAppSettings s;
        CStorage st;
        CCollectionDB db(&st, s.folders());
        makeBooks(&db, kBooks);
        db.collectionId = QStringLiteral("covers");
        path = work.path() + QStringLiteral("/Covers.bth");
        db.location = CollectionLocation::ofFile(path, CPictureFolder::New);
        QVERIFY(QDir().mkpath(db.location.pictureFolder()));
        const int thumb = db.findField(QStringLiteral("thumb"));
        const int images = db.findField(QStringLiteral("images"));
        QVERIFY(thumb >= 0 && images >= 0);
        for (int i = 0; i < kBooks; ++i) {
            const int n = i + 1;
            QVERIFY(coverPicture(n).save(st.imageFileName(quint32(n)), "JPG", 95));
            db.items[i]->values[images].setIntList({n});
            IconValue ic;
            ic.imageNo = n;
            ic.cacheKey = kFirstKey + n;
            db.items[i]->values[thumb].setIcon(ic);
        }
        QVERIFY(CollectionFile::save(db));
    }

    static CStorage *store(CCollector *c) { return c->collection()->storage(); }

    // The thumbnail column of the grid.
    static int thumbColumn(CCollector *c)
    {
        CGridModel *m = c->views()->grid->gridModel();
        const int thumb = c->collection()->findField(QStringLiteral("thumb"));
        for (int k = 0; k < m->columnCount(); ++k)
            if (m->fieldOfColumn(k) == thumb)
                return k;
        return -1;
    }

    // The rows the grid shows on screen.
    static QList<int> rowsOnScreen(CCollector *c)
    {
        CDataGrid *grid = c->views()->grid;
        QList<int> rows;
        const int first = grid->rowAt(0);
        int last = grid->rowAt(grid->viewport()->height() - 1);
        if (last < 0)
            last = grid->gridModel()->rowCount() - 1;
        for (int r = first; r >= 0 && r <= last; ++r)
            rows << r;
        return rows;
    }

    // Book number (from 1) of grid row r.
    static int bookOfRow(CCollector *c, int row) { return c->views()->grid->gridModel()->itemIndexOfRow(row) + 1; }

    static QImage shownThumbnail(CCollector *c, int row)
    {
        CGridModel *m = c->views()->grid->gridModel();
        return iconImage(m->data(m->index(row, thumbColumn(c)), Qt::DecorationRole));
    }

    static bool screenRowsShowThumbnails(CCollector *c)
    {
        for (int r : rowsOnScreen(c))
            if (shownThumbnail(c, r).isNull())
                return false;
        return true;
    }

    // Opens the collection in a window and waits for the rows on screen to show their thumbnails.
    void openAndCheckScreenRows(TH &th, bool changedBook1 = false)
    {
        th.resize(900, 600);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        QVERIFY(thumbColumn(c) >= 0);
        QVERIFY(rowsOnScreen(c).size() >= 3);
        QTRY_VERIFY_WITH_TIMEOUT(screenRowsShowThumbnails(c), 20000);
        for (int r : rowsOnScreen(c)) {
            const int book = bookOfRow(c, r);
            const QImage shown = shownThumbnail(c, r);
            QCOMPARE(shown.size(), QSize(53, 80)); // 120 x 180 scaled into 80 x 80
            QVERIFY2(near(shown.pixelColor(26, 40), coverColour(book, changedBook1 && book == 1)),
                     qPrintable(QStringLiteral("book %1").arg(book)));
        }
    }

    // Opens, lets the background work finish and checks every cache file is there.
    void fillCache()
    {
        TH th(nullptr, false);
        openAndCheckScreenRows(th);
        CStorage *st = store(th.collector());
        QTRY_COMPARE_WITH_TIMEOUT(st->thumbnailsPending(), 0, 30000);
        for (int n = 1; n <= kBooks; ++n)
            QVERIFY2(!CThumbnails::readCacheFile(st->iconFileName(kFirstKey + n)).isNull(),
                     qPrintable(QString::number(n)));
    }

    QString cacheFile(int book) const
    {
        CAppSettings s;
        return CollectionLocation::ofFile(path).iconCacheFolder(s.folders().appData, QStringLiteral("covers"))
               + QStringLiteral("it%1").arg(quint64(kFirstKey + book), 16, 16, QLatin1Char('0'));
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
        writeCovers();
        CAppSettings s;
        QDir(CollectionLocation::ofFile(path).iconCacheFolder(s.folders().appData, QStringLiteral("covers")))
            .removeRecursively();
    }

    // Empty cache: the rows on screen get theirs, the background makes the rest.
    void emptyCache() { fillCache(); }

    // Filled cache: the thumbnails come from it (the pictures are gone).
    void filledCache()
    {
        fillCache();
        CAppSettings s;
        QVERIFY(QDir(CollectionLocation::ofFile(path).pictureFolder()).removeRecursively());
        TH th(nullptr, false);
        openAndCheckScreenRows(th);
    }

    void damagedCacheFileMadeAnew_data()
    {
        QTest::addColumn<int>("cut"); // bytes kept of a good file; -1: other bytes
        QTest::newRow("not a thumbnail") << -1;
        QTest::newRow("empty") << 0;
        QTest::newRow("cut short") << 60;
    }
    void damagedCacheFileMadeAnew()
    {
        QFETCH(int, cut);
        fillCache();
        QFile f(cacheFile(1));
        QVERIFY(f.open(QIODevice::ReadWrite));
        const QByteArray good = f.readAll();
        QVERIFY(good.size() > 100);
        f.resize(0);
        f.seek(0);
        f.write(cut < 0 ? QByteArray("Vorlix? no, a grocery list") : good.left(cut));
        f.close();
        QVERIFY(CThumbnails::readCacheFile(cacheFile(1)).isNull());

        TH th(nullptr, false);
        openAndCheckScreenRows(th);
        const QImage rebuilt = CThumbnails::readCacheFile(cacheFile(1));
        QCOMPARE(rebuilt.size(), QSize(53, 80));
        QVERIFY(near(rebuilt.pixelColor(26, 40), coverColour(1)));
    }

    void changedPictureGetsNewThumbnail()
    {
        fillCache();
        CStorage st;
        const QString picture = CollectionLocation::ofFile(path).pictureFolder() + QStringLiteral("img00000001.jpg");
        QVERIFY(coverPicture(1, true).save(picture, "JPG", 95));
        QFile f(picture);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        f.close();

        TH th(nullptr, false);
        openAndCheckScreenRows(th, true);
        QVERIFY(near(CThumbnails::readCacheFile(cacheFile(1)).pixelColor(26, 40), coverColour(1, true)));
    }

    // The thumbnail view paints the thumbnails of its entries as well.
    void thumbnailViewShowsThem()
    {
        TH th(nullptr, false);
        openAndCheckScreenRows(th);
        CCollector *c = th.collector();
        QTest::mouseClick(c->views()->thumbsButton, Qt::LeftButton);
        QListWidget *list = c->views()->thumbs;
        QVERIFY(list->isVisible());
        QCOMPARE(list->count(), kBooks);
        // The second entry: the first is the current one, tinted as selected.
        const int book = c->collection()->findItem(list->item(1)->data(Qt::UserRole).toInt()) + 1;
        QVERIFY(book >= 1);
        // The middle of its picture, as painted.
        auto paintedColour = [&]() {
            const QRect first = list->visualItemRect(list->item(1));
            const QImage shot = list->viewport()->grab().toImage();
            return shot.pixelColor(first.center().x(), first.top() + 4 + 40);
        };
        QTRY_VERIFY_WITH_TIMEOUT(near(paintedColour(), coverColour(book)), 20000);
        // Without the thumbnails that colour is not there.
        QVERIFY(!near(list->palette().color(QPalette::Base), coverColour(book)));
    }

    // The cache files are written as the program has always written them, so
    // that caches of earlier versions are read and theirs by earlier versions.
    void cacheFileFormat_data()
    {
        QTest::addColumn<QImage>("icon");
        QImage opaque(53, 80, QImage::Format_RGB32);
        opaque.fill(QColor(20, 120, 200));
        QImage clear(80, 60, QImage::Format_ARGB32);
        clear.fill(QColor(200, 20, 20, 128));
        QTest::newRow("opaque") << opaque;
        QTest::newRow("with alpha") << clear;
        QTest::newRow("from a picture") << coverPicture(7).scaled(80, 80, Qt::KeepAspectRatio,
                                                                  Qt::SmoothTransformation);
    }
    void cacheFileFormat()
    {
        QFETCH(QImage, icon);
        QByteArray earlier;
        {
            QBuffer b(&earlier);
            b.open(QIODevice::WriteOnly);
            QDataStream out(&b);
            out.setVersion(QDataStream::Qt_4_7);
            out << QIcon(QPixmap::fromImage(icon));
        }
        const QString file = work.path() + QStringLiteral("/format");
        QVERIFY(CThumbnails::writeCacheFile(file, icon));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), earlier);
        QCOMPARE(CThumbnails::readCacheFile(file).size(), icon.size());
    }

    // Read at a reduced size, a thumbnail still has the size and look of one
    // made from the whole picture.
    void madeLikeBefore_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("cover 300 x 450") << QSize(300, 450) << QByteArray("JPG");
        QTest::newRow("wide 1024 x 683") << QSize(1024, 683) << QByteArray("JPG");
        QTest::newRow("odd 1001 x 999") << QSize(1001, 999) << QByteArray("JPG");
        QTest::newRow("small 50 x 40") << QSize(50, 40) << QByteArray("JPG");
        QTest::newRow("png 400 x 300") << QSize(400, 300) << QByteArray("PNG");
    }
    void madeLikeBefore()
    {
        QFETCH(QSize, picture);
        QFETCH(QByteArray, format);
        QImage img(picture, QImage::Format_RGB32);
        QPainter p(&img);
        p.fillRect(img.rect(), QColor(30, 60, 90));
        p.fillRect(QRect(QPoint(0, 0), picture / 2), QColor(220, 200, 40));
        p.fillRect(QRect(QPoint(picture.width() / 2, picture.height() / 2), picture / 2), QColor(10, 200, 120));
        p.end();
        const QString file = work.path() + QStringLiteral("/picture.") + QString::fromLatin1(format).toLower();
        QVERIFY(img.save(file, format.constData(), 95));
        const QImage before = QImage(file).scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const QImage now = CThumbnails::makeFromPicture(file).convertToFormat(before.format());
        QCOMPARE(now.size(), before.size());
        qint64 diff = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x) {
                const QColor a = now.pixelColor(x, y), b = before.pixelColor(x, y);
                diff += qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
            }
        const double mean = double(diff) / (3.0 * now.width() * now.height());
        QVERIFY2(mean < 4.0, qPrintable(QString::number(mean)));
    }

    // The window says it is loading before the read takes its time, in its
    // middle while no collection is open and in its corner when one is.
    void loadingIsShown()
    {
        TH th(nullptr, false);
        th.resize(900, 600);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QLabel *hint = c->ui()->emptyHint;
        PaintedTexts middle, corner;
        middle.text = [hint] { return hint->text(); };
        corner.text = [c] {
            const auto &list = c->statusWidget()->messages().messages();
            return list.isEmpty() ? QString() : list.first().text;
        };
        hint->installEventFilter(&middle);
        c->statusWidget()->installEventFilter(&corner);
        QVERIFY(c->openPath(path));
        QVERIFY2(middle.seen.contains(QStringLiteral("Loading database...")), qPrintable(middle.seen.join(u'|')));
        QVERIFY(corner.seen.contains(QStringLiteral("Loading database...")));
        QVERIFY(hint->isHidden());

        corner.seen.clear();
        QVERIFY(c->openPath(path));
        QVERIFY(corner.seen.contains(QStringLiteral("Loading database...")));
        QVERIFY(hint->text().startsWith(QStringLiteral("No collection is open.")));
    }

    // A picture that cannot be read gives no thumbnail and no endless work.
    void unreadablePicture()
    {
        QFile f(CollectionLocation::ofFile(path).pictureFolder() + QStringLiteral("img00000001.jpg"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a picture");
        f.close();
        TH th(nullptr, false);
        th.resize(900, 600);
        th.show();
        QVERIFY(QTest::qWaitForWindowExposed(&th));
        CCollector *c = th.collector();
        QVERIFY(c->openPath(path));
        const int row = c->views()->grid->gridModel()->rowOfItem(0);
        QTRY_COMPARE_WITH_TIMEOUT(store(c)->thumbnailsPending(), 0, 30000);
        QTRY_VERIFY(!shownThumbnail(c, row + 1).isNull());
        QVERIFY(shownThumbnail(c, row).isNull());
        QVERIFY(!QFile::exists(cacheFile(1)));
    }
};

QTEST_MAIN(TestThumbnails)
#include "tst_thumbnails.moc"
