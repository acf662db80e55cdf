#include "data/collectionfile.h"

#include "data/collectiondb.h"
#include "data/collectionformat.h"
#include "data/fieldtypes.h"
#include "data/picturefolder.h"
#include "data/pngwalk.h"
#include "data/storage.h"
#include "data/thumbnails.h"

#include <QBuffer>
#include <QtEndian>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using CollectionFormat::pointStorage;

// Points the collection's image store at the collection (whose location it
// then works in) and makes the icon cache, and the picture folder too when
// createImageFolder.
void CollectionFormat::pointStorage(CCollectionDB &db, bool createImageFolder)
{
    CStorage *st = db.storage();
    if (!st)
        return;
    st->attach(&db);
    if (createImageFolder)
        QDir().mkpath(db.location.pictureFolder());
    if (const QString cache = st->cacheFolder(); !cache.isEmpty())
        QDir().mkpath(cache);
}

namespace {

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// ---- the safe save ----

namespace {

QString systemReason(int err)
{
    return QString::fromLocal8Bit(::strerror(err));
}

FileIdentity identityFromStat(const QString &path, const struct stat &st)
{
    FileIdentity id;
    id.path = path;
    id.exists = true;
    id.size = st.st_size;
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.inode = st.st_ino;
    id.device = st.st_dev;
    return id;
}

bool sameInode(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

QString freshName(const QString &base)
{
    return base + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

// The temporary file of the save in progress, for a signal handler.
char g_pending[4096];
std::atomic<bool> g_pendingSet{false};

// Names the temporary file of a save for a signal handler, from before it is
// created until the save is over.
void announcePending(const QString &name)
{
    const QByteArray encoded = QFile::encodeName(name);
    g_pendingSet = false;
    if (size_t(encoded.size()) >= sizeof(g_pending))
        return;
    std::memcpy(g_pending, encoded.constData(), size_t(encoded.size()) + 1);
    g_pendingSet = true;
}
struct PendingTemporary {
    ~PendingTemporary() { g_pendingSet = false; }
};

// Creates a new file beside base under a name nobody uses: O_EXCL creates it
// exclusively and never follows a link. Returns the descriptor, or -1 with
// err set. With announce, the name is known to a signal handler before the
// file is made.
int createFresh(const QString &base, mode_t mode, QString *name, int *err, bool announce = false)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = freshName(base);
        if (announce)
            announcePending(*name);
        const int fd = ::open(QFile::encodeName(*name).constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        *err = errno;
        if (announce)
            g_pendingSet = false;
        if (errno != EEXIST)
            break;
    }
    name->clear();
    return -1;
}

// Removes a file made for a save unless the save put it in place.
struct RemoveUnlessKept {
    QString name;
    ~RemoveUnlessKept()
    {
        if (!name.isEmpty())
            ::unlink(QFile::encodeName(name).constData());
    }
};

// Makes a second name for the file at from, beside to: link() creates it
// exclusively and never follows a link.
QString linkUnderFreshName(const QString &from, const QString &to, int *err)
{
    const QByteArray src = QFile::encodeName(from);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = freshName(to);
        if (::link(src.constData(), QFile::encodeName(name).constData()) == 0)
            return name;
        *err = errno;
        if (errno != EEXIST)
            break;
    }
    return QString();
}

// A copy of the file at from, beside to, under a fresh name (for file systems
// without hard links); synced, with the mode of the original.
QString copyUnderFreshName(const QString &from, const QString &to, int *err)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *err = EIO;
        return QString();
    }
    QString name;
    const int fd = createFresh(to, 0600, &name, err);
    if (fd < 0)
        return QString();
    RemoveUnlessKept guard{name};
    QFile out;
    if (!out.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *err = EIO;
        return QString();
    }
    struct stat st{};
    if (::fstat(in.handle(), &st) == 0)
        ::fchmod(fd, st.st_mode & 0777);
    QByteArray chunk;
    while (!(chunk = in.read(1 << 20)).isEmpty())
        if (out.write(chunk) != chunk.size()) {
            *err = EIO;
            return QString();
        }
    if (in.error() != QFileDevice::NoError || !out.flush()) {
        *err = EIO;
        return QString();
    }
    if (::fsync(fd) != 0) {
        *err = errno;
        return QString();
    }
    guard.name.clear();
    return name;
}

} // namespace

QString CollectionFile::SaveReport::text() const
{
    return detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + QLatin1Char(')');
}

QString CollectionFile::SaveReport::warningText() const
{
    return warningDetail.isEmpty() ? warning : warning + QStringLiteral(" (") + warningDetail + QLatin1Char(')');
}

QString CollectionFile::followLinks(const QString &path)
{
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo fi(p);
        if (!fi.isSymLink())
            return p;
        p = QDir::cleanPath(fi.symLinkTarget());
        if (p.isEmpty())
            return QString();
    }
    return QString();
}

FileIdentity CollectionFile::identityOf(const QString &path)
{
    const QString real = followLinks(path);
    struct stat st{};
    if (real.isEmpty() || ::stat(QFile::encodeName(real).constData(), &st) != 0) {
        FileIdentity none;
        none.path = real.isEmpty() ? path : real;
        return none;
    }
    return identityFromStat(real, st);
}

CollectionFile::Lock::~Lock()
{
    release();
}

void CollectionFile::Lock::release()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor lets the lock go
    m_fd = -1;
}

FileIdentity CollectionFile::Lock::identity() const
{
    struct stat st{};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) {
        FileIdentity none;
        none.path = m_path;
        return none;
    }
    return identityFromStat(m_path, st);
}

CollectionFile::Lock::Outcome CollectionFile::Lock::acquire(const QString &path, int waitMs, QString *why)
{
    release();
    auto failed = [why](const QString &text) {
        if (why)
            *why = text;
        return Failed;
    };
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        m_path = followLinks(path);
        if (m_path.isEmpty())
            return failed(QStringLiteral("too many links"));
        const QByteArray name = QFile::encodeName(m_path);
        // Opened for reading (so nothing that watches the file sees it
        // written), without following a link and without blocking on a pipe.
        int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ENOENT)
                return NoFile;
            if (errno == ELOOP && clock.elapsed() <= waitMs)
                continue; // it became a link meanwhile: follow it again
            return failed(systemReason(errno));
        }
        struct stat st{};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            return failed(QStringLiteral("not a regular file"));
        }
        bool triedWritable = false;
        for (;;) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
                break;
            const int lockErr = errno;
            if (lockErr == EINTR)
                continue;
            if (lockErr == EBADF && !triedWritable) {
                // Network file systems lock only files open for writing.
                triedWritable = true;
                const int rw = ::open(name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                struct stat again{};
                if (rw >= 0 && ::fstat(rw, &again) == 0 && sameInode(again, st)) {
                    ::close(fd);
                    fd = rw;
                    continue;
                }
                if (rw >= 0)
                    ::close(rw);
                break;
            }
            if (lockErr != EWOULDBLOCK)
                break; // a file system without locks: the identity checks still hold
            if (clock.elapsed() >= waitMs) {
                ::close(fd);
                if (why)
                    *why = QString();
                return Busy;
            }
            QThread::msleep(20);
        }
        // The saver we waited for may have put a new file under the name:
        // then that one is the collection, and it is locked instead.
        struct stat now{};
        if (::stat(name.constData(), &now) == 0 && sameInode(now, st)) {
            m_fd = fd;
            return Locked;
        }
        ::close(fd);
        if (clock.elapsed() > waitMs + 60000)
            return failed(QStringLiteral("the file keeps being replaced"));
    }
}

const char *CollectionFile::temporaryInProgress()
{
    return g_pendingSet ? g_pending : nullptr;
}

bool CollectionFile::removeLeftovers(const QString &path, const Lock *lock)
{
    const QString real = followLinks(path);
    if (real.isEmpty())
        return false;
    Lock own;
    const bool holding = lock && lock->isHeld() && lock->path() == real;
    if (!holding && own.acquire(real, 0) != Lock::Locked)
        return false;
    const QFileInfo fi(real);
    const QRegularExpression leftover(QLatin1Char('^') + QRegularExpression::escape(fi.fileName())
                                      + QStringLiteral("(\\.000)?\\.[0-9a-f]{8}\\.tmp$"));
    QDir folder(fi.absolutePath());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (leftover.match(name).hasMatch())
            ::unlink(QFile::encodeName(folder.filePath(name)).constData());
    return true;
}

CollectionFile::SaveReport CollectionFile::saveFile(CCollectionDB &db)
{
    return saveFile(db, SaveOptions());
}

CollectionFile::SaveReport CollectionFile::saveFile(CCollectionDB &db, const SaveOptions &options)
{
    SaveReport report;
    auto fail = [&report](SaveResult r, const QString &message, const QString &detail = QString()) {
        report.result = r;
        report.message = message;
        report.detail = detail;
        return report;
    };
    if (!db.location.isSet())
        return fail(SaveResult::Failed, QStringLiteral("The collection has no file name."));
    const QString target = db.location.filePath();
    // A link is kept: the file it points to is the one replaced.
    const QString real = followLinks(target);
    if (real.isEmpty())
        return fail(SaveResult::Failed, QStringLiteral("The file could not be saved; it was left as it was."),
                    target + QStringLiteral(": ") + systemReason(ELOOP));
    const QFileInfo realInfo(real);
    const QString realFolder = realInfo.absolutePath();
    const QString previous = real + QStringLiteral(".000");
    report.savedPath = real;

    // The lock on the collection, held until the new file is in place.
    // A lock the caller holds counts when it is on this very file (another
    // lock on it from this process would wait for itself).
    Lock ownLock;
    bool holding = false;
    if (options.heldLock && options.heldLock->isHeld()) {
        const FileIdentity held = options.heldLock->identity();
        const FileIdentity here = identityOf(real);
        holding = held.exists && here.exists && held.inode == here.inode && held.device == here.device;
    }
    if (!holding) {
        QString why;
        switch (ownLock.acquire(real, options.lockWaitMs, &why)) {
        case Lock::Locked:
        case Lock::NoFile:
            break;
        case Lock::Busy:
            return fail(SaveResult::Busy,
                        QStringLiteral("Another program is saving this collection; it was not saved. Try again in a moment."),
                        real);
        case Lock::Failed:
            return fail(SaveResult::Failed, QStringLiteral("The file could not be saved; it was left as it was."),
                        real + QStringLiteral(": ") + why);
        }
    }

    // What saves of this file that never finished left beside it; no other
    // save runs while this one holds the lock.
    if (holding || ownLock.isHeld())
        removeLeftovers(real, holding ? options.heldLock : &ownLock);

    // The file as it is now, under the lock.
    const QByteArray realName = QFile::encodeName(real);
    struct stat st{};
    const bool exists = ::stat(realName.constData(), &st) == 0;
    const int statErr = exists ? 0 : errno;
    if (!exists && statErr != ENOENT)
        return fail(SaveResult::Failed, QStringLiteral("The file could not be saved; it was left as it was."),
                    real + QStringLiteral(": ") + systemReason(statErr));
    if (exists && !S_ISREG(st.st_mode))
        return fail(SaveResult::Failed, QStringLiteral("The file could not be saved; it was left as it was."),
                    real + QStringLiteral(": not a regular file"));
    FileIdentity before;
    before.path = real;
    if (exists)
        before = identityFromStat(real, st);
    // Write-protected is write-protected, even for a user the system lets write.
    if (exists && (::access(realName.constData(), W_OK) != 0 || (st.st_mode & 0222) == 0))
        return fail(SaveResult::ReadOnly, QStringLiteral("The file is read-only; it was not changed."), real);
    const FileIdentity &known = db.diskIdentity;
    if (!options.overwriteChanged && known.isKnown() && known.path == real && !known.sameFile(before))
        return fail(SaveResult::ChangedOnDisk,
                    QStringLiteral("The file was changed by another program since it was read or saved here; it was not overwritten."),
                    real);

    // The new file under a name of its own, created exclusively, with the
    // owner (where the system allows), group and mode of the file it replaces;
    // a new file gets what the user's umask gives.
    QString tmpPath;
    int err = 0;
    const PendingTemporary pending;
    const int fd = createFresh(real, exists ? 0600 : 0666, &tmpPath, &err, true);
    if (fd < 0)
        return fail(SaveResult::Failed, QStringLiteral("Can't open file!"),
                    realFolder + QStringLiteral(": ") + systemReason(err));
    RemoveUnlessKept tmpGuard{tmpPath};
    QFile tmp;
    if (!tmp.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(SaveResult::Failed, QStringLiteral("Can't open file!"), tmpPath + QStringLiteral(": ") + tmp.errorString());
    }
    if (exists) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0)
            (void)!::fchown(fd, uid_t(-1), st.st_gid);
        ::fchmod(fd, st.st_mode & 0777);
    }

    bool ok;
    {
        QDataStream out(&tmp);
        ok = write(db, out, db.location.folderPath(), db.location.fileName());
    }
    // The stream stops at the first failed write; what the device says then
    // may be no more than "Unknown error" (a write cut short), so the rest is
    // flushed once more to hear the system's reason.
    errno = 0;
    if (!tmp.flush())
        ok = false;
    QString reason;
    if (!ok) {
        const int writeErrno = errno;
        reason = tmp.errorString();
        if (writeErrno != 0 && (reason.isEmpty() || tmp.error() == QFileDevice::NoError
                                || reason == QLatin1String("Unknown error")))
            reason = systemReason(writeErrno);
    }
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        reason = systemReason(errno);
    }
    if (!ok)
        return fail(SaveResult::Failed,
                    QStringLiteral("The collection could not be written; the file was left as it was."),
                    reason);

    // Someone who does not take the lock may have changed the file meanwhile.
    const FileIdentity stillThere = identityOf(real);
    if (!stillThere.sameFile(before))
        return fail(SaveResult::ChangedOnDisk,
                    QStringLiteral("The file was changed by another program since it was read or saved here; it was not overwritten."),
                    real);

    // Keep the previous file as ".000" without ever leaving a name empty: a
    // second name for it, moved over ".000" in one step.
    if (exists) {
        err = 0;
        QString second = linkUnderFreshName(real, previous, &err);
        if (second.isEmpty() && err != EEXIST)
            second = copyUnderFreshName(real, previous, &err);
        if (!second.isEmpty()) {
            if (::rename(QFile::encodeName(second).constData(), QFile::encodeName(previous).constData()) == 0) {
                report.previousPath = previous;
            } else {
                err = errno;
                ::unlink(QFile::encodeName(second).constData());
            }
        }
        if (report.previousPath.isEmpty()) {
            report.warning = QStringLiteral("The previous file could not be kept as a .000 copy.");
            report.warningDetail = previous + QStringLiteral(": ") + systemReason(err);
        }
    }

    // Put the new file in place. A file that was not there is created only if
    // nobody else created it meanwhile.
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    int placed;
    if (exists) {
        placed = ::rename(tmpName.constData(), realName.constData());
    } else {
        placed = ::link(tmpName.constData(), realName.constData());
        if (placed == 0) {
            ::unlink(tmpName.constData());
        } else if (errno == EEXIST) {
            return fail(SaveResult::ChangedOnDisk,
                        QStringLiteral("The file was changed by another program since it was read or saved here; it was not overwritten."),
                        real);
        } else {
            placed = ::rename(tmpName.constData(), realName.constData());
        }
    }
    if (placed != 0) {
        const int placeErr = errno;
        return fail(SaveResult::Failed,
                    QStringLiteral("The new file could not be put in place; the file was left as it was."),
                    real + QStringLiteral(": ") + systemReason(placeErr));
    }
    tmpGuard.name.clear();
    struct stat written{};
    FileIdentity after;
    after.path = real;
    if (::fstat(fd, &written) == 0)
        after = identityFromStat(real, written);
    tmp.close();
    syncFolder(realFolder);
    db.diskIdentity = after;
    report.result = SaveResult::Saved;

    if (CStorage *st = db.storage())
        st->prune(db, options.keepPicturesOf, options.keepPictures,
                  options.prunableOnly ? &*options.prunableOnly : nullptr);
    db.modified = false;
    return report;
}

bool CollectionFile::save(CCollectionDB &db, QString *error)
{
    const SaveReport report = saveFile(db);
    if (report.result == SaveResult::Saved)
        return true;
    if (error)
        *error = report.text();
    return false;
}

int CollectionFile::load(CCollectionDB &db, const QString &path, ReadDetails *details,
                         const TextTranslator &translate)
{
    if (details)
        *details = ReadDetails();
    QFile f;
    if (const int opened = openForReading(f, path); opened != Ok)
        return opened;
    const QFileInfo fi(path);
    const QString folderPath = fi.absolutePath() + QLatin1Char('/');
    int result;
    const qint64 size = f.size();
    uchar *mapped = size > 0 ? f.map(0, size) : nullptr;
    if (mapped) {
        QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), size);
        QBuffer buf(&raw);
        buf.open(QIODevice::ReadOnly);
        QDataStream in(&buf);
        result = read(db, in, folderPath, fi.fileName(), details, translate);
    } else {
        QDataStream in(&f);
        result = read(db, in, folderPath, fi.fileName(), details, translate);
    }
    if (result == Ok) {
        db.modified = false;
        struct stat st{};
        if (::fstat(f.handle(), &st) == 0)
            db.diskIdentity = identityFromStat(followLinks(path), st);
    }
    return result;
}

QString CollectionFile::resultText(int result, const ReadDetails *details, const TextTranslator &translate)
{
    auto tr = [&translate](const char *text) { return translated(translate, QString::fromUtf8(text)); };
    switch (result) {
    case Ok: return tr("The collection was read.");
    case WrongMagic: return tr("This is not a collection file.");
    case TooNew: return tr("This collection was written by a newer version of the program.");
    case Damaged: return tr("The collection file is damaged.");
    case Truncated: return tr("The collection file is cut short.");
    case CannotOpen: return tr("Can't open file!");
    case NotAFile: return tr("This is not a file but a folder, a pipe or a device; it was not read.");
    case TooLarge:
        return tr("The collection file is damaged: it asks for far more memory than a file of its size can need.");
    case DamagedPicture:
        if (details && !details->damagedPictures.isEmpty())
            return tr("The %1 in the collection file is damaged, and the rest of the file cannot be found after it.")
                .arg(details->damagedPictures.last());
        return tr("A picture in the collection file is damaged, and the rest of the file cannot be found after it.");
    default: return tr("The collection file could not be read.");
    }
}

QString CollectionFile::pictureLeftOutText(const QString &picture, const TextTranslator &translate)
{
    const QString t = QStringLiteral("The %1 in the collection file is damaged; the collection was read without it.");
    return translated(translate, t).arg(picture);
}
