// Makes the screenshots in docs/screenshots/: the collection window with the
// sample collection, the open dialog, the settings dialog, the About page and
// the Authors Manager.
// Run under a display (xvfb-run) with QT_SCALE_FACTOR=2 for the high-DPI set:
//   QT_SCALE_FACTOR=2 xvfb-run -a build/bin/th_screenshots docs/screenshots hidpi
// With TH_SCREEN_SHOT set to a shell command holding %1, each dialog is also
// taken from the whole screen (with the window manager's placement) into
// %1, the shot's name ending in "-screen.png", e.g.
//   TH_SCREEN_SHOT='xwd -root -silent | convert xwd:- png:%1'
#include "app/appsettings.h"
#include "app/settingsdlg.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "editing/entrydlg.h"
#include "editing/imgadj.h"
#include "window/collector.h"
#include "ui/infodlg.h"
#include "window/openfiledlg.h"
#include "window/personlist.h"
#include "window/personsdlg.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The whole screen into file, when TH_SCREEN_SHOT says how.
void screenShot(const QString &file)
{
    const QString command = qEnvironmentVariable("TH_SCREEN_SHOT");
    if (command.isEmpty())
        return;
    QString screen = file;
    screen.replace(QLatin1String(".png"), QLatin1String("-screen.png"));
    QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command.arg(screen)});
}

void settle(int ms = 400)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Grabs the topmost visible window holding a T once it shows, then closes it.
template<typename T>
void grabWhenShown(const QString &file)
{
    QTimer::singleShot(600, qApp, [file] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !qobject_cast<TH *>(w) && (qobject_cast<T *>(w) || w->findChild<T *>())) {
                w->grab().save(file);
                screenShot(file);
                w->close();
                return;
            }
        }
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    const QStringList args = app.arguments();
    const QString out = args.value(1, QStringLiteral("."));
    const QString prefix = args.value(2, QStringLiteral("shot"));
    const QString language = args.value(3);
    QDir().mkpath(out);
    {
        CAppSettings s;
        s.startupAnimation = 2;
        s.updateCheck = 0;
        s.language = language;
        s.save();
    }
    TH th(nullptr, false);
    CCollector *c = th.collector();
    const QString sample = QDir(CAppSettings::locateDataFolder() + QStringLiteral("samples"))
                               .entryList({QStringLiteral("*.bth")})
                               .value(0);
    const QString copy = home.path() + QStringLiteral("/") + sample;
    QFile::copy(CAppSettings::locateDataFolder() + QStringLiteral("samples/") + sample, copy);

    th.show();
    settle();
    th.grab().save(out + QStringLiteral("/%1-empty-window.png").arg(prefix));
    c->openGivenFile(copy);
    settle();
    th.grab().save(out + QStringLiteral("/%1-main-window.png").arg(prefix));

    grabWhenShown<COpenFileDlg>(out + QStringLiteral("/%1-open-dialog.png").arg(prefix));
    COpenFileDlg::run(c->settings(), c->collection(), &th);
    grabWhenShown<CSettingsDlg>(out + QStringLiteral("/%1-settings-dialog.png").arg(prefix));
    CSettingsDlg::run(c->settings(), &th);
    grabWhenShown<CInfoDlg>(out + QStringLiteral("/%1-about-page.png").arg(prefix));
    InfoPages::about(c->settings(), &th);
    grabWhenShown<CInfoDlg>(out + QStringLiteral("/%1-password-page.png").arg(prefix));
    InfoPages::passwordRequest(c->settings(), &th);

    // The Authors Manager on a person with a photo.
    CCollectionDB *db = c->collection();
    int row = 0;
    for (int p = 0; p < db->persons.size() && row == 0; ++p)
        if (db->persons.at(p).lastName == QLatin1String("Shelley"))
            row = p + 1;
    if (row == 0)
        row = PersonList::addPerson(*db, QStringLiteral("Mary"));
    PersonForm f = PersonList::formOf(db->persons.at(row - 1));
    f.lastName = QStringLiteral("Shelley");
    f.pseudonym = QStringLiteral("Mary Wollstonecraft Shelley");
    f.links = QStringLiteral("https://en.wikipedia.org/wiki/Mary_Shelley");
    f.info = QStringLiteral("Frankenstein; or, The Modern Prometheus (1818)");
    f.born = QDate(1797, 8, 30);
    f.died = QDate(1851, 2, 1);
    f.genderIndex = 1;
    const qint32 photo = PersonList::addPhoto(c->storage(), CAppSettings::locateDataFolder()
                                                                + QStringLiteral("samples/Classics/img00000001.jpg"));
    if (photo >= 0)
        f.photos = {photo};
    PersonList::applyPerson(*db, row, f);
    {
        CPersonsDlgWin win(c->settings(), db, &th);
        win.dlg->list->setCurrentRow(row);
        grabWhenShown<CPersonsDlg>(out + QStringLiteral("/%1-persons-manager.png").arg(prefix));
        win.exec();
    }

    // Shots of the editing dialogs carry the prefix only in the other sets.
    auto named = [&](const char *name) {
        return out
               + (prefix == QLatin1String("shot") ? QStringLiteral("/%1.png").arg(QLatin1String(name))
                                                  : QStringLiteral("/%1-%2.png").arg(prefix, QLatin1String(name)));
    };

    // The item form on the first book: its first page, then the
    // picture page.
    QTimer::singleShot(600, qApp, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *win = w->isVisible() ? qobject_cast<CEntryDlgWin *>(w) : nullptr;
            if (!win)
                continue;
            w->grab().save(named("entry-form"));
            screenShot(named("entry-form"));
            win->dlg->pageList->setCurrentRow(win->dlg->form().imagesPage());
            settle(200);
            w->grab().save(named("entry-form-images"));
            win->dlg->OnCancel();
            return;
        }
    });
    c->editItem(0);

    // The image adjustment on a cover of the sample, on its HSV page.
    const QString imageFile = named("image-adjustment");
    QTimer::singleShot(600, qApp, [imageFile] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *win = w->isVisible() ? qobject_cast<CImgAdjWin *>(w) : nullptr;
            if (!win)
                continue;
            CImgAdj *d = win->dlg;
            d->pageList->setCurrentRow(4);
            d->hueSlider->setValue(20);
            d->saturationSlider->setValue(30);
            settle(200);
            w->grab().save(imageFile);
            screenShot(imageFile);
            w->close();
            return;
        }
    });
    QImage cover(CAppSettings::locateDataFolder() + QStringLiteral("samples/") + QFileInfo(sample).completeBaseName()
                 + QStringLiteral("/img00000004.jpg"));
    CImgAdj::run(c->settings(), &cover, &th);
    return 0;
}
