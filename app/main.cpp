#include "app/appsettings.h"
#include "app/startup.h"
#include "app/th.h"

#include <QApplication>
#include <QIcon>
#include <QLockFile>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    QApplication::setApplicationVersion(QStringLiteral(TH_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tomeharbourage"));

    QLockFile lock(Startup::lockFilePath());
    if (!Startup::takeSingleInstanceLock(lock))
        return 0;

    QApplication::setWindowIcon(QIcon(CAppSettings::locateDataFolder() + QStringLiteral("images/thicon.png")));

    if (!Startup::passFirstRunAgreement())
        return 0;

    auto *th = new TH;
    th->show();
    const int code = app.exec();
    delete th;
    return code;
}
