#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class CCollectionDB;
struct ProgramFolders;

// One copy found in the backup folder, as the Backup Manager lists it.
struct BackupEntry {
    QString filePath; // the copy's collection file
    QString name; // the collection name read from it
    QDateTime created; // the file's creation date
};

// Rotating numbered copies of a collection (its file and its image folder) in
// the backup folder (folders.backups): copy 0 is the newest, "<base>.bth0".
// How many copies are kept (count) is the program's setting; 0 means backups
// are off.
class CBackup
{
public:
    // The backup folder, ending in "/".
    static QString backupFolder(const ProgramFolders &folders);
    // The folder of copy k of the collection.
    static QString copyFolder(const ProgramFolders &folders, const CCollectionDB &db, int k);

    // The copies of a collection file are named after the folder a new file of
    // its name keeps its pictures in (CPictureFolder, New): "Vol.2.bth0" for
    // Vol.2.bth. A copy holds that name + ".bth" (the collection file) and the
    // picture folder under that name.
    //
    // Makes a new copy 0 from the collection's files on disk, rotating the
    // older ones; copies from N on are never touched. The copy is made complete
    // under a temporary name before anything is rotated. False, with the
    // reason, when N is 0, the collection has no file, or a copy failed; the
    // copies are then as they were.
    static bool backupNow(const CCollectionDB &db, const ProgramFolders &folders, int count, QString *error = nullptr);

    // Progress of a copy: files copied out of all of them; false stops it.
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    // backupNow of the collection file at file, without the collection in
    // memory (a worker thread makes the copy while the window goes on). The
    // collection file is copied first, as it is when its copy begins (a save
    // puts a new file in place under the name and never writes into the one
    // being read), then the pictures. When progress answers false the copy
    // stops and the copies are as they were.
    static bool backupFile(const QString &file, const ProgramFolders &folders, int count, QString *error = nullptr,
                           const Progress &progress = Progress());
    // True when a copy should be made on the given day: no copy of this
    // collection ("<base>.bth" and a number, compared literally) was made on it.
    // Never with backups off (count 0).
    static bool needsBackupToday(const CCollectionDB &db, const ProgramFolders &folders, int count,
                                 const QDate &today = QDate::currentDate());
    // Copies the collection file at path and its image folder into the
    // documents folder as "<base>.bth" and "<base>" (replacing a collection of
    // that name); adding it to the known collections is the caller's job. Both are copied beside their places first
    // and swapped in only when complete. Refused, with nothing changed, when
    // path is the collection it would replace, or another collection file
    // uses the picture folder it would replace. Returns the restored file's
    // path, empty (with the reason in error) when nothing was restored.
    static QString restoreFromPath(const QString &path, const ProgramFolders &folders, QString *error = nullptr);

    // Every copy 0-9 of every collection in the backup folder whose file is a
    // collection file this program can read.
    static QList<BackupEntry> listBackups(const ProgramFolders &folders);

    // Copies a folder with its files and subfolders, creating folders as needed.
    // eachFile is told of every file copied; false from it stops the copy.
    static bool copyTree(const QString &source, const QString &target,
                         const std::function<bool()> &eachFile = std::function<bool()>());
    // Deletes a folder with all its contents (links are removed, not followed).
    static bool removeTree(const QString &folder);
};
