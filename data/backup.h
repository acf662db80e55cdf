#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

class CAppSettings;
class CCollectionDB;

// One copy found in the backup folder, as the Backup Manager lists it.
struct BackupEntry {
    QString filePath;   // the copy's collection file
    QString name;       // the collection name read from it
    QDateTime created;  // the file's creation date
};

// Rotating numbered copies of a collection (its file and its image folder) in
// the settings' backup folder: copy 0 is the newest, "<base>.bth0".
class CBackup
{
public:
    // The backup folder of the settings, ending in "/".
    static QString backupFolder(const CAppSettings &settings);
    // The folder of copy k of the collection.
    static QString copyFolder(const CAppSettings &settings, const CCollectionDB &db, int k);

    // Makes a new copy 0 from the collection's files on disk, rotating the
    // older ones; copies from N on are never touched. False when N is 0 or the
    // collection has no file, or the collection file could not be copied.
    static bool backupNow(const CCollectionDB &db, const CAppSettings &settings);
    // True when a copy should be made on the given day.
    static bool needsBackupToday(const CCollectionDB &db, const CAppSettings &settings,
                                 const QDate &today = QDate::currentDate());
    // Copies the collection file at path and its image folder into the
    // documents folder (replacing one of the same name) and registers it.
    // Returns the restored file's path, empty when the file could not be copied.
    static QString restoreFromPath(const QString &path, CAppSettings &settings);

    // Every copy 0-9 of every collection in the backup folder whose file is a
    // collection file this program can read.
    static QList<BackupEntry> listBackups(const CAppSettings &settings);

    // Copies a folder with its files and subfolders, creating folders as needed.
    static bool copyTree(const QString &source, const QString &target);
    // Deletes a folder with all its contents (links are removed, not followed).
    static bool removeTree(const QString &folder);
};
