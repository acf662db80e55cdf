/*
 * Builds the folders the storage code uses from the platform's standard locations. It finds the
 * thdata folder by looking beside the executable first and then in an installed share path.
 */
#include "data/programfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

ProgramFolders ProgramFolders::standard(const QString &dataFolder)
{
    ProgramFolders f;
    f.documents = withSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
                  + QStringLiteral("Vorlix Tomeharbourage Docs/");
    f.appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    f.backups = f.documents + QStringLiteral("Backup");
    // The data folder always ends in "/", since images() and templates() append to it directly.
    f.dataFolder = withSlash(dataFolder.isEmpty() ? locateDataFolder() : dataFolder);
    return f;
}

QString ProgramFolders::locateDataFolder()
{
    // Without an application object, the current directory stands in for the executable's folder.
    const QString appDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    const QString beside = appDir + QStringLiteral("/thdata/");
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed = QDir::cleanPath(appDir + QStringLiteral("/../share/tomeharbourage/thdata"))
                              + QLatin1Char('/');
    if (QFileInfo(installed).isDir())
        return installed;
    return beside;
}
