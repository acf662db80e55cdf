#include "app/startup.h"

#include "app/euladlg.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

QString Startup::lockFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/tomeharbourage.lock");
}

bool Startup::takeSingleInstanceLock(QLockFile &lock)
{
    QDir().mkpath(QFileInfo(lock.fileName()).absolutePath());
    // Held for the whole run: only a dead owner makes the lock stale.
    lock.setStaleLockTime(0);
    return lock.tryLock(0);
}

QString Startup::settingsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/bthset.cfg");
}

bool Startup::passFirstRunAgreement()
{
    if (QFileInfo::exists(settingsFilePath()))
        return true;
    CEulaDlg dlg;
    dlg.exec();
    return dlg.result == 0;
}
