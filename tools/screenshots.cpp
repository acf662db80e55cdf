// Makes the screenshots in docs/screenshots/: the collection window with the
// sample collection, the open dialog, the settings dialog and the About page.
// Run under a display (xvfb-run) with QT_SCALE_FACTOR=2 for the high-DPI set:
//   QT_SCALE_FACTOR=2 xvfb-run -a build/bin/th_screenshots docs/screenshots hidpi
#include "app/appsettings.h"
#include "app/settingsdlg.h"
#include "app/th.h"
#include "data/collectiondb.h"
#include "window/collector.h"
#include "window/infodlg.h"
#include "window/openfiledlg.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

namespace {

void settle(int ms = 400)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Grabs the topmost visible window holding a T once it shows, then closes it.
template <typename T>
void grabWhenShown(const QString &file)
{
    QTimer::singleShot(600, qApp, [file] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && !qobject_cast<TH *>(w) && (qobject_cast<T *>(w) || w->findChild<T *>())) {
                w->grab().save(file);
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
                               .entryList({QStringLiteral("*.bth")}).value(0);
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
    return 0;
}
