// Makes the online lookup's screenshots in docs/screenshots/: the quick-add
// dialog with the books found for an ISBN, the same dialog reading the ISBN
// from the camera, the item form's "Web search" page with the pictures of a
// bookstore search, and its "Manage images" page with the camera and a
// snapshot. An image sequence of a book's back cover stands in for the
// camera. A server on 127.0.0.1 stands
// in for the sources (the test fixtures and made-up covers); the web page is
// drawn by the web engine:
//   xvfb-run -a -s "-screen 0 1400x900x24" build/bin/th_lookupshots docs/screenshots [LANGUAGE]
#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "editing/entrydlg.h"
#include "editing/imagemanager.h"
#include "lookup/adddlg.h"
#include "lookup/camscanwidget.h"
#include "lookup/camwidget.h"
#include "testkit/barcodepicture.h"
#include "lookup/websearchpanel.h"
#include "testkit/collectionbuilder.h"
#include "tests/lookupserver.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void shoot(QWidget *w, const QString &file)
{
    const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(file);
}

// A made-up cover: a coloured board with the title on it.
QByteArray cover(const QString &title, const QColor &colour, QSize size = QSize(180, 270))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(size.height() / 12);
    f.setBold(true);
    p.setFont(f);
    p.drawText(image.rect().adjusted(10, 10, -10, -10), Qt::AlignCenter | Qt::TextWordWrap, title);
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPG");
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    if (geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    const QString out = app.arguments().value(1, QStringLiteral("."));
    QDir().mkpath(out);
    // A language may be named after the folder ("Deutsch").
    if (const QString language = app.arguments().value(2); !language.isEmpty()) {
        CAppSettings chosen;
        chosen.language = language;
        chosen.save();
    }
    CAppSettings settings;
    settings.load();
    // The camera: a book's back cover moving a little.
    QList<cv::Mat> frames;
    for (int i = 0; i < 8; ++i)
        frames << BarcodePicture::bookBack(640, 480, QStringLiteral("9780140328721"), (i < 4 ? i : 8 - i) * 3);
    qputenv("TH_CAMERA_SOURCE",
            QFile::encodeName(BarcodePicture::writeSequence(home.path() + QStringLiteral("/camera"), frames)));

    LookupServer server;
    server.pointHosts(settings.appDataFolder);
    server.answers.insert("/search.json?q=isbn%3A9780140328721&limit=20&fields=key,title,author_name,"
                          "first_publish_year,cover_i,isbn,publisher,language,number_of_pages_median",
                          Answer(200, readFixture(QStringLiteral("openlibrary-search.json"))));
    server.answers.insert(
        "/b/id/6498519-M.jpg",
        Answer(200, cover(QStringLiteral("Fantastic Mr Fox"), QColor(0xC0, 0x5A, 0x1E)), "image/jpeg"));
    const QStringList titles{
        QStringLiteral("Dune"),          QStringLiteral("Dune Messiah"), QStringLiteral("Children of Dune"),
        QStringLiteral("God Emperor"),   QStringLiteral("Heretics"),     QStringLiteral("Chapterhouse"),
        QStringLiteral("Dune Companion")};
    QByteArray results = "<html><body>";
    for (int i = 0; i < titles.size(); ++i) {
        const QByteArray name = "/covers/" + QByteArray::number(i) + ".jpg";
        server.answers.insert(
            name,
            Answer(200, cover(titles.at(i), QColor::fromHsv(25 + i * 40, 160, 170), QSize(120, 180)), "image/jpeg"));
        results += "<div><img class='productImage' src='" + name + "'><h3 class='title'>" + titles.at(i).toUtf8()
                   + "</h3></div>";
    }
    results += "</body></html>";
    server.answers.insert("/s/ref=nb_sb_noss?url=search-alias=stripbooks&field-keywords=Dune+Frank+Herbert",
                          Answer(200, results, "text/html"));

    CStorage storage;
    CCollectionDB db(&storage);
    makeBooks(&db, {QStringLiteral("Emma"), QStringLiteral("Dune")});
    db.location = CollectionLocation::ofFile(home.path() + QStringLiteral("/Shots.bth"), CPictureFolder::New);
    QDir().mkpath(storage.imageFolder());

    {
        CAddDlgWin add(&settings, &db);
        add.move(40, 40);
        add.show();
        add.fitToContent();
        settle(400);
        add.dlg->isbnEdit->setText(QStringLiteral("978-0-14-032872-1"));
        for (int i = 0; i < 100 && add.dlg->resultList->count() < 2; ++i)
            settle(50);
        settle(600);
        add.dlg->resultList->setCurrentRow(0);
        settle(200);
        shoot(&add, out + QStringLiteral("/quick-add-results.png"));
    }
    {
        // The ISBN read from the camera, and the book found for it.
        CAddDlgWin add(&settings, &db);
        add.move(40, 40);
        add.show();
        add.fitToContent();
        settle(400);
        add.dlg->camScan->startButton->click();
        for (int i = 0; i < 100 && add.dlg->resultList->count() < 2; ++i)
            settle(50);
        settle(600);
        add.dlg->resultList->setCurrentRow(0);
        settle(200);
        shoot(&add, out + QStringLiteral("/quick-add-camera.png"));
        add.dlg->camScan->stopButton->click();
    }

    CEntryDlgWin form(&settings);
    form.dlg->buildForm(&db);
    form.dlg->loadItem(&db, db.items.last().get());
    form.move(40, 40);
    form.show();
    form.fitToContent();
    form.dlg->pageList->setCurrentRow(form.dlg->form().webSearchPage());
    settle(600);
    form.dlg->searchEdit->setText(QStringLiteral("Dune Frank Herbert"));
    form.dlg->webSearch->amazonButton->click();
    for (int i = 0; i < 100 && form.dlg->webSearch->foundImages().isEmpty(); ++i)
        settle(50);
    settle(3000);
    shoot(&form, out + QStringLiteral("/entry-form-web-search.png"));

    // The camera page: the camera running and one snapshot taken.
    form.dlg->pageList->setCurrentRow(form.dlg->pageList->count() - 1);
    form.dlg->mainImages()->clear();
    form.dlg->camera->startButton->click();
    settle(700);
    form.dlg->camera->captureButton->click();
    settle(500);
    form.grab().save(out + QStringLiteral("/entry-form-camera.png"));
    form.dlg->camera->stopButton->click();
    return 0;
}
