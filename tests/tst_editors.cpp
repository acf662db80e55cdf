// The editors of the item form as the user meets them: the star rating under
// the mouse and on screen, the picture list on a real image store, the files
// it refuses, and the text list.
#include "testenv.h"

#include "data/collectiondb.h"
#include "data/collectionlocation.h"
#include "data/picturefolder.h"
#include "data/storage.h"
#include "editing/imagemanager.h"
#include "editing/ratingwidget.h"
#include "editing/slmanager.h"
#include "picturefiles.h"

#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using IntList = QList<qint32>;

namespace {
QStringList entryTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}
QStringList numbersAsTexts(const QList<qint32> &numbers)
{
    QStringList out;
    for (qint32 n : numbers)
        out << QString::number(n);
    return out;
}
// Sends a mouse event to the widget as the window would deliver it; true
// when the widget took it.
bool mouse(QWidget *w, QEvent::Type type, QPoint at)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
    return event.isAccepted();
}
// The enabled state of the buttons, in button order, as "1" and "0".
QString enabledState(std::initializer_list<const QPushButton *> buttons)
{
    QString s;
    for (const QPushButton *b : buttons)
        s += b->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}
} // namespace

class TestEditors : public QObject
{
    Q_OBJECT
    TestHome home;
    QTemporaryDir dir;

    // A store working in the picture folder of a collection in the temporary folder.
    struct Store {
        CStorage storage;
        CCollectionDB db{&storage};
        Store(const QString &folder, const QString &name)
        {
            db.location = CollectionLocation::ofFile(folder + QLatin1Char('/') + name + QStringLiteral(".bth"),
                                                     CPictureFolder::New);
            QDir(storage.imageFolder()).removeRecursively();
            QDir().mkpath(storage.imageFolder());
        }
        QStringList files() const
        {
            return QDir(storage.imageFolder()).entryList({QStringLiteral("img*.jpg")}, QDir::Files, QDir::Name);
        }
    };

    QString picture(const QString &name, int w, int h, QRgb colour = 0xff3060a0)
    {
        return PictureFiles::writePicture(dir.filePath(name), w, h, colour);
    }
    QString imageButtons(const CImageManager &m)
    {
        return enabledState({m.addButton, m.editButton, m.delButton, m.firstButton, m.clearButton});
    }
    QString textButtons(const CSLManager &m)
    {
        return enabledState({m.addButton, m.updateButton, m.delButton, m.firstButton, m.clearButton});
    }

private slots:
    // Moving over the stars marks (x + s/4) / s of them; a click sets that many.
    void ratingFollowsTheMouse_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("stars");
        // 112 x 28: cells of 20 pixels from x = 6.
        QTest::newRow("left of the first quarter") << 4 << 0;
        QTest::newRow("first quarter of a cell") << 14 << 0;
        QTest::newRow("first star") << 15 << 1;
        QTest::newRow("second star") << 40 << 2;
        QTest::newRow("third star") << 60 << 3;
        QTest::newRow("fourth star") << 75 << 4;
        QTest::newRow("fifth star") << 100 << 5;
        QTest::newRow("right edge") << 112 << 5;
    }
    void ratingFollowsTheMouse()
    {
        QFETCH(int, x);
        QFETCH(int, stars);
        CRatingWidget w;
        w.resize(112, 28);
        w.setEditable(true);
        QSignalSpy changed(&w, &CRatingWidget::starsChanged);
        mouse(&w, QEvent::MouseMove, QPoint(x, 14));
        QCOMPARE(w.hoverStars(), stars);
        QCOMPARE(w.stars(), 3);
        mouse(&w, QEvent::MouseButtonPress, QPoint(x, 14));
        mouse(&w, QEvent::MouseButtonRelease, QPoint(x, 14));
        QCOMPARE(w.stars(), stars);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), stars);
        // Leaving the widget takes the mark away and keeps the rating.
        mouse(&w, QEvent::MouseMove, QPoint(x, 29));
        QCOMPARE(w.hoverStars(), 0);
        QCOMPARE(w.stars(), stars);
    }

    void ratingNotEditableIgnoresTheMouse()
    {
        CRatingWidget w;
        w.resize(112, 28);
        QVERIFY(!w.isEditable());
        QCOMPARE(w.stars(), 3);
        QCOMPARE(w.maxStars(), 5);
        QSignalSpy changed(&w, &CRatingWidget::starsChanged);
        QVERIFY(!mouse(&w, QEvent::MouseMove, QPoint(100, 14)));
        QVERIFY(!mouse(&w, QEvent::MouseButtonPress, QPoint(100, 14)));
        QCOMPARE(w.hoverStars(), 0);
        QCOMPARE(w.stars(), 3);
        QCOMPARE(changed.count(), 0);
    }

    // Rendered: a green star in each of the first `stars` cells, a grey one
    // with a darker outline in each cell after, so the whole scale shows;
    // the hover mark red in the middle of the marked cells.
    void ratingPaintsStarsAndMark()
    {
        CRatingWidget w;
        w.resize(212, 48); // cells of 40 pixels from (6, 4)
        w.setStars(2);
        QImage shot = w.grab().toImage();
        auto middle = [](int cell) { return QPoint(6 + cell * 40 + 20, 4 + 20); };
        const QColor green(42, 163, 96);
        const QColor grey(216, 216, 216);
        const QColor background = shot.pixelColor(QPoint(2, 2));
        QCOMPARE(shot.pixelColor(middle(0)), green);
        QCOMPARE(shot.pixelColor(middle(1)), green);
        QCOMPARE(shot.pixelColor(middle(2)), grey);
        QCOMPARE(shot.pixelColor(middle(4)), grey);
        QCOMPARE(shot.pixelColor(QPoint(6 + 2, 4 + 2)), background); // a cell's corner
        QCOMPARE(shot.pixelColor(QPoint(6 + 2 * 40 + 2, 4 + 2)), background);
        // The empty star is as large as a full one (across each row of its
        // cell it covers as many pixels, give or take its outline) and is
        // outlined darker than its inside.
        auto covered = [&](int cell, int y) {
            int n = 0;
            for (int x = 6 + cell * 40; x < 6 + (cell + 1) * 40; ++x)
                n += shot.pixelColor(x, y) != background;
            return n;
        };
        for (int y = 4 + 4; y < 4 + 40; y += 4)
            QVERIFY2(std::abs(covered(2, y) - covered(1, y)) <= 2, qPrintable(QString::number(y)));
        bool outlined = false;
        for (int x = middle(2).x(); x < 6 + 3 * 40; ++x)
            outlined = outlined || shot.pixelColor(x, middle(2).y()).lightness() < grey.lightness() - 40;
        QVERIFY(outlined);
        // No stars given: the whole scale is grey.
        w.setStars(0);
        shot = w.grab().toImage();
        for (int cell = 0; cell < 5; ++cell)
            QCOMPARE(shot.pixelColor(middle(cell)), grey);
        w.setStars(2);
        // Not editable: no mark even where the mouse would put one.
        QCOMPARE(w.hoverStars(), 0);

        w.setEditable(true);
        mouse(&w, QEvent::MouseMove, QPoint(120, 24)); // (120 + 10) / 40: 3 stars marked
        QCOMPARE(w.hoverStars(), 3);
        shot = w.grab().toImage();
        const QColor red(150, 50, 50);
        QCOMPARE(shot.pixelColor(middle(0)), red);
        QCOMPARE(shot.pixelColor(middle(2)), red); // marked, though not a star
        QVERIFY(shot.pixelColor(middle(3)) != red);
        QCOMPARE(shot.pixelColor(middle(0) + QPoint(0, 6)), green); // the star around the mark
    }

    // Add, move first, delete and clear on a real store: the list, its keys
    // and the store's files.
    void imageManagerEditsTheList()
    {
        Store store(dir.path(), QStringLiteral("edits"));
        // A picture of the item already in the store.
        QCOMPARE(
            store.storage.addImage(QImage(PictureFiles::writePicture(dir.filePath(QStringLiteral("old.png")), 30, 30))),
            1);
        CImageManager m(16, &store.storage, nullptr);
        QCOMPARE(imageButtons(m), QStringLiteral("10000"));
        m.appendImage(1);
        QCOMPARE(m.cacheKeys(), QList<qint64>{0});
        QCOMPARE(m.list->currentRow(), 0);
        QCOMPARE(imageButtons(m), QStringLiteral("10111")); // no image adjustment: no "Edit Img"

        QStringList files{picture(QStringLiteral("a.png"), 200, 100), picture(QStringLiteral("b.png"), 50, 60),
                          picture(QStringLiteral("c.png"), 1500, 300)};
        int asked = 0;
        m.chooseFile = [&] { return files.at(asked++); };
        QStringList errors;
        m.showError = [&](const QString &t) { errors << t; };
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        for (int i = 0; i < 3; ++i)
            m.addButton->click();
        QVERIFY(errors.isEmpty());
        QCOMPARE(m.imageNumbers(), IntList({1, 2, 3, 4}));
        QCOMPARE(entryTexts(m.list), numbersAsTexts(m.imageNumbers()));
        QCOMPARE(m.list->currentRow(), 3);
        QCOMPARE(m.cacheKeys().first(), qint64(0));
        for (int i = 1; i < 4; ++i)
            QVERIFY(m.cacheKeys().at(i) >= before && m.cacheKeys().at(i) <= QDateTime::currentMSecsSinceEpoch());
        QCOMPARE(store.files(),
                 QStringList({"img00000001.jpg", "img00000002.jpg", "img00000003.jpg", "img00000004.jpg"}));
        QCOMPARE(QImageReader(store.storage.imageFileName(4)).size(), QSize(1024, 204));
        QCOMPARE(m.thumbnail(1).size(), QSize(80, 40));
        QCOMPARE(m.thumbnail(3).size(), QSize(80, 15)); // of the stored 1024 x 204
        QCOMPARE(m.list->item(2)->icon().availableSizes().value(0), QSize(66, 80));

        // "<<" on the current (last) row, then on the first does nothing.
        const QList<qint64> keys = m.cacheKeys();
        m.firstButton->click();
        QCOMPARE(m.imageNumbers(), IntList({4, 1, 2, 3}));
        QCOMPARE(m.cacheKeys(), QList<qint64>({keys[3], keys[0], keys[1], keys[2]}));
        QCOMPARE(entryTexts(m.list), numbersAsTexts(m.imageNumbers()));
        QCOMPARE(m.thumbnail(0).size(), QSize(80, 15));
        QCOMPARE(m.list->currentRow(), 0);
        m.firstButton->click();
        QCOMPARE(m.imageNumbers(), IntList({4, 1, 2, 3}));

        // "Del" asks; "No" keeps the entry, "Yes" drops it but not its file.
        QStringList questions;
        bool answer = false;
        m.confirm = [&](const QString &q) {
            questions << q;
            return answer;
        };
        m.list->setCurrentRow(2);
        m.delButton->click();
        QCOMPARE(m.imageNumbers(), IntList({4, 1, 2, 3}));
        answer = true;
        m.delButton->click();
        QCOMPARE(m.imageNumbers(), IntList({4, 1, 3}));
        QCOMPARE(m.cacheKeys(), QList<qint64>({keys[3], keys[0], keys[2]}));
        QCOMPARE(entryTexts(m.list), QStringList({"4", "1", "3"}));
        QCOMPARE(questions.value(0), QStringLiteral("Do You want to Delete selected Image?\r\nAre You sure?"));
        QCOMPARE(store.files().size(), 4);

        // "Clear" asks as well.
        answer = false;
        m.clearButton->click();
        QCOMPARE(m.imageNumbers().size(), 3);
        answer = true;
        m.clearButton->click();
        QVERIFY(m.imageNumbers().isEmpty());
        QVERIFY(m.cacheKeys().isEmpty());
        QCOMPARE(m.list->count(), 0);
        QCOMPARE(questions.last(), QStringLiteral("Do You want to Delete All Images?\r\nAre You sure?"));
        QCOMPARE(imageButtons(m), QStringLiteral("10000"));
        QCOMPARE(store.files().size(), 4);
    }

    // Deleting the only picture leaves only "Add"; with the maximum reached
    // "Add" is off, and adding anyway is refused without asking for a file.
    void imageManagerButtonsAndMaximum()
    {
        Store store(dir.path(), QStringLiteral("maximum"));
        CImageManager m(1, &store.storage, nullptr);
        m.adjustImage = [](QImage *) { return false; };
        int asked = 0;
        m.chooseFile = [&] {
            ++asked;
            return picture(QStringLiteral("one.png"), 20, 20);
        };
        QStringList errors;
        m.showError = [&](const QString &t) { errors << t; };
        m.confirm = [](const QString &) { return true; };
        m.addButton->click();
        QCOMPARE(m.imageNumbers(), IntList({1}));
        QCOMPARE(imageButtons(m), QStringLiteral("01111"));
        m.OnAddImage();
        QCOMPARE(asked, 1);
        QCOMPARE(errors, QStringList({"You have added max number of images!"}));
        QCOMPARE(m.imageNumbers(), IntList({1}));
        m.delButton->click();
        QCOMPARE(imageButtons(m), QStringLiteral("10000"));
        // A cancelled file dialog changes nothing and says nothing.
        m.chooseFile = [] { return QString(); };
        m.addButton->click();
        QVERIFY(m.imageNumbers().isEmpty());
        QCOMPARE(errors.size(), 1);
    }

    // Files that are no picture that can be held are refused with the reason;
    // the list and the store stay as they were.
    void imageManagerRefusesFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not a picture") << "letter.jpg" << QByteArray("Dear reader,\nno picture here.\n")
                                       << "is not a picture that can be read.";
        QTest::newRow("empty") << "empty.png" << QByteArray() << "is empty.";
        QTest::newRow("huge") << "huge.png" << PictureFiles::pngHeader(20000, 20000)
                              << "is too large (20000 x 20000 pixels).";
        QTest::newRow("missing") << "" << QByteArray() << "cannot be read.";
    }
    void imageManagerRefusesFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Store store(dir.path(), QStringLiteral("refused"));
        CImageManager m(16, &store.storage, nullptr);
        m.appendImage(store.storage.addImage(
            QImage(PictureFiles::writePicture(dir.filePath(QStringLiteral("kept.png")), 10, 10))));
        const QString file = name.isEmpty() ? dir.filePath(QStringLiteral("gone.png"))
                                            : PictureFiles::writeBytes(dir.filePath(name), bytes);
        QVERIFY(!file.isEmpty());
        m.chooseFile = [&] { return file; };
        QStringList errors;
        m.showError = [&](const QString &t) { errors << t; };
        m.addButton->click();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(file), qPrintable(errors.first()));
        QVERIFY2(errors.first().endsWith(reason), qPrintable(errors.first()));
        QCOMPARE(m.imageNumbers(), IntList({1}));
        QCOMPARE(m.list->count(), 1);
        QCOMPARE(store.files(), QStringList({"img00000001.jpg"}));
        QCOMPARE(store.storage.nextNumber(), 2u);
    }

    // "Edit Img" runs the image adjustment; a confirmed edit stores a new
    // picture under a new number and keeps the old file.
    void imageManagerEditsAPicture()
    {
        Store store(dir.path(), QStringLiteral("adjust"));
        CImageManager m(16, &store.storage, nullptr);
        m.appendImage(store.storage.addImage(QImage(picture(QStringLiteral("green.png"), 40, 20, 0xff00ff00))));
        m.appendImage(store.storage.addImage(QImage(picture(QStringLiteral("blue.png"), 40, 20, 0xff0000ff))));
        QVERIFY(!m.editButton->isEnabled());
        m.OnChangeImage(); // nothing to run
        QCOMPARE(m.imageNumbers(), IntList({1, 2}));

        QSize seen;
        bool confirmIt = false;
        m.adjustImage = [&](QImage *image) {
            seen = image->size();
            *image = image->scaled(20, 20);
            image->fill(Qt::red);
            return confirmIt;
        };
        m.refreshButtons();
        QVERIFY(m.editButton->isEnabled());
        m.list->setCurrentRow(0);
        m.editButton->click();
        QCOMPARE(seen, QSize(40, 20));
        QCOMPARE(m.imageNumbers(), IntList({1, 2}));
        QCOMPARE(m.cacheKeys(), QList<qint64>({0, 0}));

        confirmIt = true;
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        m.list->doItemsLayout();
        QVERIFY(m.list->visualItemRect(m.list->item(0)).isValid());
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // A double click arrives as a press and release, then the double click.
        const QPoint centre = m.list->visualItemRect(m.list->item(0)).center();
        m.list->setCurrentRow(1);
        QTest::mouseClick(m.list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(m.list->viewport(), Qt::LeftButton, {}, centre);
        QCOMPARE(m.imageNumbers(), IntList({3, 2}));
        QVERIFY(m.cacheKeys().first() >= before);
        QCOMPARE(m.cacheKeys().at(1), qint64(0));
        QCOMPARE(entryTexts(m.list), QStringList({"3", "2"}));
        QCOMPARE(m.thumbnail(0).size(), QSize(80, 80));
        const QColor middle = m.thumbnail(0).pixelColor(40, 40);
        QVERIFY2(middle.red() > 200 && middle.green() < 60, qPrintable(middle.name()));
        QCOMPARE(store.files(), QStringList({"img00000001.jpg", "img00000002.jpg", "img00000003.jpg"}));
    }

    // With the size limit on, a picture from a file is scaled to fit it.
    void imageManagerSizeLimit()
    {
        Store store(dir.path(), QStringLiteral("limit"));
        CImageManager m(16, &store.storage, nullptr);
        QVERIFY(!m.sizeLimitOn());
        m.setSizeLimit(true, QSize(50, 50));
        m.chooseFile = [&] { return picture(QStringLiteral("big.png"), 200, 100); };
        m.addButton->click();
        QCOMPARE(QImageReader(store.storage.imageFileName(1)).size(), QSize(50, 25));
    }

    // A store without a collection file has no picture folder: nothing is
    // written anywhere, and the user is told.
    void imageManagerWithoutPictureFolder()
    {
        CStorage storage;
        CImageManager m(16, &storage, nullptr);
        const QString file = picture(QStringLiteral("homeless.png"), 20, 20);
        m.chooseFile = [&] { return file; };
        QStringList errors;
        m.showError = [&](const QString &t) { errors << t; };
        const QString here = QDir::currentPath();
        QDir::setCurrent(dir.path());
        m.addButton->click();
        QDir::setCurrent(here);
        QCOMPARE(errors, QStringList({"The picture could not be stored in the collection's picture folder."}));
        QVERIFY(m.imageNumbers().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("img*")}), QStringList());
    }

    void stringListEdits()
    {
        CSLManager m(3, nullptr);
        QStringList errors, questions;
        bool answer = true;
        m.showError = [&](const QString &t) { errors << t; };
        m.confirm = [&](const QString &q) {
            questions << q;
            return answer;
        };
        QCOMPARE(textButtons(m), QStringLiteral("10000"));
        m.combo->addItems({QStringLiteral("Doe, Jane"), QStringLiteral("Roe, Rick")});

        // The text is squeezed; white space alone adds nothing.
        m.combo->setEditText(QStringLiteral("  Lem,\t  Stanis\u0142aw  "));
        m.addButton->click();
        m.combo->setEditText(QStringLiteral("   "));
        m.addButton->click();
        m.combo->setCurrentIndex(1);
        m.addButton->click();
        QCOMPARE(m.texts(), QStringList({QStringLiteral("Lem, Stanis\u0142aw"), QStringLiteral("Roe, Rick")}));
        QCOMPARE(m.combo->count(), 2);
        QCOMPARE(m.list->currentRow(), 1);
        QCOMPARE(textButtons(m), QStringLiteral("11111"));
        m.combo->setEditText(QString());
        QCOMPARE(textButtons(m), QStringLiteral("10111"));

        // "Update" replaces the current text.
        m.combo->setEditText(QStringLiteral("Doe,  Jane"));
        m.list->setCurrentRow(0);
        m.updateButton->click();
        QCOMPARE(m.texts(), QStringList({QStringLiteral("Doe, Jane"), QStringLiteral("Roe, Rick")}));

        // The maximum.
        m.combo->setEditText(QStringLiteral("Poe, Edgar"));
        m.addButton->click();
        QCOMPARE(m.texts().size(), 3);
        QVERIFY(!m.addButton->isEnabled());
        m.OnAdd();
        QCOMPARE(errors, QStringList({"You have added max number of strings!"}));
        QCOMPARE(m.texts().size(), 3);

        // "<<" and its no-op on the first row.
        m.firstButton->click();
        QCOMPARE(m.texts(),
                 QStringList({QStringLiteral("Poe, Edgar"), QStringLiteral("Doe, Jane"), QStringLiteral("Roe, Rick")}));
        QCOMPARE(m.list->currentRow(), 0);
        m.firstButton->click();
        QCOMPARE(m.texts().first(), QStringLiteral("Poe, Edgar"));

        // "Del" and "Clear" ask.
        m.list->setCurrentRow(1);
        answer = false;
        m.delButton->click();
        QCOMPARE(m.texts().size(), 3);
        answer = true;
        m.delButton->click();
        QCOMPARE(m.texts(), QStringList({QStringLiteral("Poe, Edgar"), QStringLiteral("Roe, Rick")}));
        QVERIFY(m.addButton->isEnabled());
        m.clearButton->click();
        QVERIFY(m.texts().isEmpty());
        QCOMPARE(questions, QStringList({"Do You want to Delete selected string?\r\nAre You sure?",
                                         "Do You want to Delete selected string?\r\nAre You sure?",
                                         "Do You want to Clear List?\r\nAre You sure?"}));
        QCOMPARE(textButtons(m), QStringLiteral("10000"));

        // The form fills the list: the first text becomes current.
        m.setTexts({QStringLiteral("A"), QStringLiteral("B")});
        QCOMPARE(m.list->currentRow(), 0);
        QCOMPARE(textButtons(m), QStringLiteral("11111"));
    }
};

QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
