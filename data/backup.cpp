#include "data/backup.h"

#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/picturefolder.h"
#include "data/programfolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString CBackup::backupFolder(const ProgramFolders &folders)
{
    QString b = folders.backups;
    if (!b.endsWith(QLatin1Char('/')) && !b.endsWith(QLatin1Char('\\')))
        b += QLatin1Char('/');
    return b;
}

namespace {

// The name the copies of a collection file are made under: the name of the
// picture folder a new file of that name gets ("MyBooks" for MyBooks.bth,
// "Vol.2" for Vol.2.bth), so that two collection files never share copies.
QString copyBase(const CCollectionDB &db)
{
    if (!db.location.isSet())
        return QString();
    return CPictureFolder::name(db.location.filePath(), CPictureFolder::New);
}

// True when name is base + ".bth" followed by one or more digits (one digit
// only when oneDigit), compared literally: names may hold "[", "*" or "?".
bool isCopyName(const QString &name, const QString &base, bool oneDigit)
{
    const QString stem = base + QStringLiteral(".bth");
    if (!name.startsWith(stem) || name.size() == stem.size())
        return false;
    const QStringView digits = QStringView(name).mid(stem.size());
    if (oneDigit && digits.size() != 1)
        return false;
    for (const QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

mode_t currentUmask()
{
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

// The mode the replaced path had, or the usual mode for a new one.
mode_t modeFor(const QString &replaced, mode_t fresh)
{
    struct stat st;
    if (::stat(QFile::encodeName(replaced).constData(), &st) == 0)
        return st.st_mode & 07777;
    return fresh & ~currentUmask();
}

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Copies a file into a new, exclusively created file beside target and
// syncs it; the caller renames it into place. False, with the reason, on failure.
bool copyBeside(const QString &source, QTemporaryFile &tmp, QString *why)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    if (!tmp.open()) {
        *why = tmp.errorString();
        return false;
    }
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            *why = in.errorString();
            return false;
        }
        if (tmp.write(chunk) != chunk.size()) {
            *why = tmp.errorString();
            return false;
        }
    }
    if (!tmp.flush() || ::fsync(tmp.handle()) != 0) {
        *why = tmp.errorString();
        return false;
    }
    tmp.close();
    return true;
}

bool renameFile(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Puts the folder staged in place of target. Where target exists, the two
// are exchanged in one step when the file system allows it, so that staged
// then holds the old content; otherwise the old folder is moved to staged's
// name after staged moved in.
bool swapFolderIn(const QString &staged, const QString &target)
{
    const QByteArray s = QFile::encodeName(staged), t = QFile::encodeName(target);
    if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink())
        return ::rename(s.constData(), t.constData()) == 0;
    if (::renameat2(AT_FDCWD, s.constData(), AT_FDCWD, t.constData(), RENAME_EXCHANGE) == 0)
        return true;
    const QByteArray aside = QFile::encodeName(staged + QStringLiteral(".old"));
    if (::rename(t.constData(), aside.constData()) != 0)
        return false;
    if (::rename(s.constData(), t.constData()) != 0) {
        ::rename(aside.constData(), t.constData());
        return false;
    }
    return ::rename(aside.constData(), s.constData()) == 0 || CBackup::removeTree(staged + QStringLiteral(".old"));
}

} // namespace

namespace {

QString copyFolderOf(const ProgramFolders &folders, const QString &base, int k)
{
    return CBackup::backupFolder(folders) + base + QStringLiteral(".bth") + QString::number(k);
}

// The files below a folder, its subfolders' files included (links are not followed).
qint64 countFiles(const QString &folder)
{
    qint64 n = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

} // namespace

QString CBackup::copyFolder(const ProgramFolders &folders, const CCollectionDB &db, int k)
{
    return copyFolderOf(folders, copyBase(db), k);
}

bool CBackup::backupNow(const CCollectionDB &db, const ProgramFolders &folders, int count, QString *error)
{
    if (count < 1)
        return fail(error, QStringLiteral("Backups are off."));
    if (!db.location.isSet())
        return fail(error, QStringLiteral("The collection has no file name."));
    return backupFile(db.location.filePath(), folders, count, error);
}

bool CBackup::backupFile(const QString &file, const ProgramFolders &folders, int count, QString *error,
                         const Progress &progress)
{
    const int n = count;
    if (n < 1)
        return fail(error, QStringLiteral("Backups are off."));
    if (file.isEmpty())
        return fail(error, QStringLiteral("The collection has no file name."));
    if (!QFileInfo(file).isFile())
        return fail(error, QStringLiteral("%1 does not exist.").arg(file));
    const QString base = CPictureFolder::name(file, CPictureFolder::New);
    const QString b = backupFolder(folders);
    if (!QDir().mkpath(b))
        return fail(error, QStringLiteral("The backup folder %1 cannot be made.").arg(b));

    // The new copy is made complete under a name of its own first; only then
    // are the older copies rotated and the new one named copy 0. A copy that
    // fails half-way never counts as a backup.
    QTemporaryDir staging(b + QLatin1Char('.') + base + QStringLiteral(".bth-XXXXXX"));
    if (!staging.isValid())
        return fail(error, QStringLiteral("No copy can be made in %1.").arg(b));
    const QString images = CPictureFolder::path(file);
    const bool hasImages = QFileInfo(images).isDir();
    const qint64 total = 1 + (hasImages && progress ? countFiles(images) : 0);
    qint64 done = 0;
    bool stopped = false;
    auto step = [&] {
        ++done;
        if (progress && !progress(qMin(done, total), total))
            stopped = true;
        return !stopped;
    };
    // The collection file first: the pictures it names are all in the folder
    // by then, and none of them is removed while the copy runs.
    if (!QFile::copy(file, staging.path() + QLatin1Char('/') + base + QStringLiteral(".bth")))
        return fail(error, QStringLiteral("%1 could not be copied.").arg(file));
    if (!step())
        return fail(error, QStringLiteral("The backup was stopped."));
    if (hasImages && !copyTree(images, staging.path() + QLatin1Char('/') + base, step))
        return fail(error, stopped ? QStringLiteral("The backup was stopped.")
                                   : QStringLiteral("The pictures in %1 could not be copied.").arg(images));

    removeTree(copyFolderOf(folders, base, n - 1));
    for (int k = n - 2; k >= 0; --k)
        QDir().rename(copyFolderOf(folders, base, k), copyFolderOf(folders, base, k + 1));
    if (!QDir().rename(staging.path(), copyFolderOf(folders, base, 0)))
        return fail(error, QStringLiteral("%1 could not be made.").arg(copyFolderOf(folders, base, 0)));
    staging.setAutoRemove(false);
    return true;
}

bool CBackup::needsBackupToday(const CCollectionDB &db, const ProgramFolders &folders, int count, const QDate &today)
{
    if (count == 0 || db.fields.isEmpty() || db.cannotBeProtected())
        return false;
    QDir b(backupFolder(folders));
    QDateTime latest(QDate(1900, 1, 1), QTime(0, 0));
    const QString base = copyBase(db);
    const QFileInfoList copies = b.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &c : copies)
        if (isCopyName(c.fileName(), base, false) && c.lastModified() > latest)
            latest = c.lastModified();
    return latest.date() != today;
}

QString CBackup::restoreFromPath(const QString &path, const ProgramFolders &folders, QString *error)
{
    auto failed = [error](const QString &why) {
        if (error)
            *error = why;
        return QString();
    };
    const QFileInfo source(path);
    if (!source.isFile())
        return failed(QStringLiteral("%1 is not a collection file.").arg(path));
    const QString base = CPictureFolder::name(source.absoluteFilePath(), CPictureFolder::New);
    const QString d = folders.documents;
    const QString target = d + base + QStringLiteral(".bth");
    const QString targetPictures = CPictureFolder::path(target, CPictureFolder::New);
    const QString sourcePictures = CPictureFolder::path(source.absoluteFilePath());

    const QFileInfo targetInfo(target);
    if (targetInfo.exists() && targetInfo.canonicalFilePath() == source.canonicalFilePath())
        return failed(QStringLiteral("%1 is the collection it would replace; nothing was restored.").arg(path));
    if (QFileInfo::exists(targetPictures)
        && QFileInfo(targetPictures).canonicalFilePath() == QFileInfo(sourcePictures).canonicalFilePath())
        return failed(
            QStringLiteral("%1 keeps its pictures in the folder they would be restored to; nothing was restored.")
                .arg(path));
    if (QFileInfo(targetPictures).isSymLink() || QFileInfo(target).isSymLink())
        return failed(QStringLiteral("%1 or its picture folder is a link; nothing was restored.").arg(target));
    const QStringList others = CPictureFolder::otherUsers(target, targetPictures);
    if (!others.isEmpty())
        return failed(QStringLiteral("The picture folder %1 is used by %2; nothing was restored.")
                          .arg(targetPictures, others.join(QStringLiteral(", "))));

    // Everything is copied beside the collection first; the collection and its
    // pictures are replaced only once both copies are complete.
    if (!QDir().mkpath(d))
        return failed(QStringLiteral("The folder %1 cannot be made.").arg(d));
    QTemporaryDir pictures(d + QLatin1Char('.') + base + QStringLiteral("-XXXXXX"));
    if (!pictures.isValid())
        return failed(QStringLiteral("Nothing can be written in %1.").arg(d));
    if (QFileInfo(sourcePictures).isDir() && !copyTree(sourcePictures, pictures.path()))
        return failed(QStringLiteral("The pictures in %1 could not be copied.").arg(sourcePictures));
    ::chmod(QFile::encodeName(pictures.path()).constData(), modeFor(targetPictures, 0777));
    QTemporaryFile file(d + QLatin1Char('.') + base + QStringLiteral(".bth-XXXXXX"));
    QString why;
    if (!copyBeside(source.absoluteFilePath(), file, &why))
        return failed(QStringLiteral("%1 could not be copied (%2); nothing was restored.").arg(path, why));
    ::chmod(QFile::encodeName(file.fileName()).constData(), modeFor(target, 0666));

    const bool hadPictures = QFileInfo::exists(targetPictures);
    if (!swapFolderIn(pictures.path(), targetPictures))
        return failed(QStringLiteral("The pictures could not be put in %1; nothing was restored.").arg(targetPictures));
    if (!renameFile(file.fileName(), target)) {
        // The old pictures back in their place.
        if (hadPictures)
            swapFolderIn(pictures.path(), targetPictures);
        else
            renameFile(targetPictures, pictures.path());
        return failed(QStringLiteral("%1 could not be replaced; nothing was restored.").arg(target));
    }
    file.setAutoRemove(false);
    return target;
}

QList<BackupEntry> CBackup::listBackups(const ProgramFolders &folders)
{
    QList<BackupEntry> list;
    QDir b(backupFolder(folders));
    const QFileInfoList copies = b.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &c : copies) {
        // "<base>.bth" and one digit: copies 0 to 9 of any collection.
        const QString folderName = c.fileName();
        const QString base = folderName.left(folderName.size() - 5);
        if (base.isEmpty() || !isCopyName(folderName, base, true))
            continue;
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

bool CBackup::copyTree(const QString &source, const QString &target, const std::function<bool()> &eachFile)
{
    QDir src(source);
    if (!src.exists())
        return false;
    bool ok = QDir().mkpath(target);
    for (const QFileInfo &e :
         src.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        const QString to = target + QLatin1Char('/') + e.fileName();
        if (e.isDir() && !e.isSymLink()) {
            ok = copyTree(e.absoluteFilePath(), to, eachFile) && ok;
        } else if (!e.isSymLink()) {
            ok = QFile::copy(e.absoluteFilePath(), to) && ok;
            if (eachFile && !eachFile())
                return false;
        }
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
