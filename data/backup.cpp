#include "data/backup.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString CBackup::backupFolder(const CAppSettings &settings)
{
    QString b = settings.backupFolder;
    if (!b.endsWith(QLatin1Char('/')) && !b.endsWith(QLatin1Char('\\')))
        b += QLatin1Char('/');
    return b;
}

QString CBackup::copyFolder(const CAppSettings &settings, const CCollectionDB &db, int k)
{
    return backupFolder(settings) + db.fileBaseName + QStringLiteral(".bth") + QString::number(k);
}

bool CBackup::backupNow(const CCollectionDB &db, const CAppSettings &settings)
{
    const int n = settings.backupCount;
    if (n < 1 || db.fileBaseName.isEmpty() || db.folderPath.isEmpty())
        return false;
    QDir().mkpath(backupFolder(settings));
    removeTree(copyFolder(settings, db, n - 1));
    for (int k = n - 2; k >= 0; --k)
        QDir().rename(copyFolder(settings, db, k), copyFolder(settings, db, k + 1));
    const QString copy0 = copyFolder(settings, db, 0);
    QDir().mkpath(copy0);
    const QString images = db.folderPath + db.fileBaseName;
    if (QFileInfo(images).isDir())
        copyTree(images, copy0 + QLatin1Char('/') + db.fileBaseName);
    const QString file = db.fileBaseName + QStringLiteral(".bth");
    return QFile::copy(db.folderPath + file, copy0 + QLatin1Char('/') + file);
}

bool CBackup::needsBackupToday(const CCollectionDB &db, const CAppSettings &settings, const QDate &today)
{
    if (settings.backupCount == 0 || db.fields.isEmpty() || db.cannotBeProtected())
        return false;
    QDir b(backupFolder(settings));
    QDateTime latest(QDate(1900, 1, 1), QTime(0, 0));
    const QFileInfoList copies = b.entryInfoList({db.fileBaseName + QStringLiteral(".bth") + QLatin1Char('*')},
                                                 QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &c : copies)
        if (c.lastModified() > latest)
            latest = c.lastModified();
    return latest.date() != today;
}

QString CBackup::restoreFromPath(const QString &path, CAppSettings &settings)
{
    const QFileInfo fi(path);
    const QString a = fi.absolutePath();
    const QString b = fi.baseName();
    const QString d = CStorage::documentsFolder();
    removeTree(d + b);
    QFile::remove(d + b + QStringLiteral(".bth"));
    QDir().mkpath(d + b);
    copyTree(a + QLatin1Char('/') + b, d + b);
    const QString restored = d + b + QStringLiteral(".bth");
    if (!QFile::copy(a + QLatin1Char('/') + b + QStringLiteral(".bth"), restored))
        return QString();
    settings.addKnownCollection(restored, true);
    return restored;
}

QList<BackupEntry> CBackup::listBackups(const CAppSettings &settings)
{
    QList<BackupEntry> list;
    QDir b(backupFolder(settings));
    const QFileInfoList copies = b.entryInfoList({QStringLiteral("*.bth?")}, QDir::Dirs | QDir::NoDotAndDotDot,
                                                 QDir::Name);
    for (const QFileInfo &c : copies) {
        const QString folderName = c.fileName();
        const QString base = folderName.left(folderName.lastIndexOf(QStringLiteral(".bth")));
        BackupEntry e;
        e.filePath = c.absoluteFilePath() + QLatin1Char('/') + base + QStringLiteral(".bth");
        if (CollectionFile::readHeader(e.filePath, &e.name) != CollectionFile::Ok)
            continue;
        const QFileInfo file(e.filePath);
        e.created = file.birthTime().isValid() ? file.birthTime() : file.lastModified();
        list.append(e);
    }
    return list;
}

bool CBackup::copyTree(const QString &source, const QString &target)
{
    QDir src(source);
    if (!src.exists())
        return false;
    bool ok = QDir().mkpath(target);
    for (const QFileInfo &e : src.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                | QDir::NoDotAndDotDot)) {
        const QString to = target + QLatin1Char('/') + e.fileName();
        if (e.isDir() && !e.isSymLink())
            ok = copyTree(e.absoluteFilePath(), to) && ok;
        else if (!e.isSymLink())
            ok = QFile::copy(e.absoluteFilePath(), to) && ok;
    }
    return ok;
}

bool CBackup::removeTree(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo fi(folder);
    if (fi.isSymLink())
        return QFile::remove(folder);
    if (!fi.exists())
        return true;
    return QDir(folder).removeRecursively();
}
