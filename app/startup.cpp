#include "app/startup.h"

#include "app/appsettings.h"
#include "app/euladlg.h"
#include "app/translator.h"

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
    // In the language the first start will speak: the desktop's, when the
    // program has a translation for it.
    CAppSettings language;
    const int li = int(language.languageNames.indexOf(Languages::systemChoice(language.languageNames)));
    QString table;
    if (li >= 0 && li < language.languageFiles.size()) {
        table = language.languageFiles.at(li);
        language.loadTranslation(table);
    }
    CEulaDlg dlg(nullptr, table);
    dlg.exec();
    return dlg.result == 0;
}
