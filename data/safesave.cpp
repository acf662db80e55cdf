#include "data/safesave.h"

#include "data/collectiondb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeSave {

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
        const int fd = ::open(QFile::encodeName(*name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              mode);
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
    struct stat st {
    };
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

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool fail(Report *report, Result result, const QString &message, const QString &detail = QString())
{
    report->result = result;
    report->message = message;
    report->detail = detail;
    return false;
}

QString notSavedMessage()
{
    return QStringLiteral("The file could not be saved; it was left as it was.");
}

QString changedMessage()
{
    return QStringLiteral(
        "The file was changed by another program since it was read or saved here; it was not overwritten.");
}

// Writes the new file with write, flushes and syncs it; false with the
// system's reason in the report when any of it fails.
bool writeNew(QFile &tmp, const std::function<bool(QIODevice &)> &write, Report *report)
{
    bool ok = write(tmp);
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
        if (writeErrno != 0
            && (reason.isEmpty() || tmp.error() == QFileDevice::NoError || reason == QLatin1String("Unknown error")))
            reason = systemReason(writeErrno);
    }
    if (ok && ::fsync(tmp.handle()) != 0) {
        ok = false;
        reason = systemReason(errno);
    }
    if (!ok)
        return fail(report, Result::Failed,
                    QStringLiteral("The collection could not be written; the file was left as it was."), reason);
    return true;
}

// Keeps the file at real as "<real>.000" without ever leaving a name empty: a
// second name for it, moved over ".000" in one step. When it cannot, the
// report gets a warning.
void keepPrevious(const QString &real, Report *report)
{
    const QString previous = real + QStringLiteral(".000");
    int err = 0;
    QString second = linkUnderFreshName(real, previous, &err);
    if (second.isEmpty() && err != EEXIST)
        second = copyUnderFreshName(real, previous, &err);
    if (!second.isEmpty()) {
        if (::rename(QFile::encodeName(second).constData(), QFile::encodeName(previous).constData()) == 0) {
            report->previousPath = previous;
        } else {
            err = errno;
            ::unlink(QFile::encodeName(second).constData());
        }
    }
    if (report->previousPath.isEmpty()) {
        report->warning = QStringLiteral("The previous file could not be kept as a .000 copy.");
        report->warningDetail = previous + QStringLiteral(": ") + systemReason(err);
    }
}

// Puts the new file at tmpPath in place of real. A file that was not there
// is created only if nobody else created it meanwhile.
bool putInPlace(const QString &tmpPath, const QString &real, bool exists, Report *report)
{
    const QByteArray tmpName = QFile::encodeName(tmpPath);
    const QByteArray realName = QFile::encodeName(real);
    int placed;
    if (exists) {
        placed = ::rename(tmpName.constData(), realName.constData());
    } else {
        placed = ::link(tmpName.constData(), realName.constData());
        if (placed == 0)
            ::unlink(tmpName.constData());
        else if (errno == EEXIST)
            return fail(report, Result::ChangedOnDisk, changedMessage(), real);
        else
            placed = ::rename(tmpName.constData(), realName.constData());
    }
    if (placed != 0) {
        const int placeErr = errno;
        return fail(report, Result::Failed,
                    QStringLiteral("The new file could not be put in place; the file was left as it was."),
                    real + QStringLiteral(": ") + systemReason(placeErr));
    }
    return true;
}

} // namespace

QString Report::text() const
{
    return detail.isEmpty() ? message : message + QStringLiteral(" (") + detail + QLatin1Char(')');
}

QString Report::warningText() const
{
    return warningDetail.isEmpty() ? warning : warning + QStringLiteral(" (") + warningDetail + QLatin1Char(')');
}

QString followLinks(const QString &path)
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

FileIdentity identityOf(const QString &path)
{
    const QString real = followLinks(path);
    struct stat st {
    };
    if (real.isEmpty() || ::stat(QFile::encodeName(real).constData(), &st) != 0) {
        FileIdentity none;
        none.path = real.isEmpty() ? path : real;
        return none;
    }
    return identityFromStat(real, st);
}

Lock::~Lock()
{
    release();
}

void Lock::release()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing the last descriptor lets the lock go
    m_fd = -1;
}

FileIdentity Lock::identity() const
{
    return identityOfOpen(m_fd, m_path);
}

Lock::Outcome Lock::acquire(const QString &path, int waitMs, QString *why)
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
        struct stat st {
        };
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
                struct stat again {
                };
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
        struct stat now {
        };
        if (::stat(name.constData(), &now) == 0 && sameInode(now, st)) {
            m_fd = fd;
            return Locked;
        }
        ::close(fd);
        if (clock.elapsed() > waitMs + 60000)
            return failed(QStringLiteral("the file keeps being replaced"));
    }
}

const char *temporaryInProgress()
{
    return g_pendingSet ? g_pending : nullptr;
}

bool removeLeftovers(const QString &path, const Lock *lock)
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

FileIdentity identityOfOpen(int fd, const QString &path)
{
    struct stat st {
    };
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        FileIdentity none;
        none.path = path;
        return none;
    }
    return identityFromStat(path, st);
}

bool lockForSave(const QString &path, const Lock *held, int waitMs, Lock *own, Report *report)
{
    // A link is kept: the file it points to is the one replaced.
    const QString real = followLinks(path);
    if (real.isEmpty())
        return fail(report, Result::Failed, notSavedMessage(), path + QStringLiteral(": ") + systemReason(ELOOP));
    report->savedPath = real;

    // A lock the caller holds counts when it is on this very file.
    bool holding = false;
    if (held && held->isHeld()) {
        const FileIdentity heldFile = held->identity();
        const FileIdentity here = identityOf(real);
        holding = heldFile.exists && here.exists && heldFile.inode == here.inode && heldFile.device == here.device;
    }
    if (!holding) {
        QString why;
        switch (own->acquire(real, waitMs, &why)) {
        case Lock::Locked:
        case Lock::NoFile:
            break;
        case Lock::Busy:
            return fail(
                report, Result::Busy,
                QStringLiteral("Another program is saving this collection; it was not saved. Try again in a moment."),
                real);
        case Lock::Failed:
            return fail(report, Result::Failed, notSavedMessage(), real + QStringLiteral(": ") + why);
        }
    }

    // What saves of this file that never finished left beside it; no other
    // save runs while this one holds the lock.
    if (holding || own->isHeld())
        removeLeftovers(real, holding ? held : own);
    return true;
}

bool replace(const QString &real, const FileIdentity &known, bool overwriteChanged,
             const std::function<bool(QIODevice &)> &write, Report *report, FileIdentity *written)
{
    // The file as it is now, under the lock.
    const QByteArray realName = QFile::encodeName(real);
    struct stat st {
    };
    const bool exists = ::stat(realName.constData(), &st) == 0;
    const int statErr = exists ? 0 : errno;
    if (!exists && statErr != ENOENT)
        return fail(report, Result::Failed, notSavedMessage(), real + QStringLiteral(": ") + systemReason(statErr));
    if (exists && !S_ISREG(st.st_mode))
        return fail(report, Result::Failed, notSavedMessage(), real + QStringLiteral(": not a regular file"));
    FileIdentity before;
    before.path = real;
    if (exists)
        before = identityFromStat(real, st);
    // Write-protected is write-protected, even for a user the system lets write.
    if (exists && (::access(realName.constData(), W_OK) != 0 || (st.st_mode & 0222) == 0))
        return fail(report, Result::ReadOnly, QStringLiteral("The file is read-only; it was not changed."), real);
    if (!overwriteChanged && known.isKnown() && known.path == real && !known.sameFile(before))
        return fail(report, Result::ChangedOnDisk, changedMessage(), real);

    // The new file under a name of its own, created exclusively, with the
    // owner (where the system allows), group and mode of the file it replaces;
    // a new file gets what the user's umask gives.
    QString tmpPath;
    int err = 0;
    const PendingTemporary pending;
    const int fd = createFresh(real, exists ? 0600 : 0666, &tmpPath, &err, true);
    if (fd < 0)
        return fail(report, Result::Failed, QStringLiteral("Can't open file!"),
                    QFileInfo(real).absolutePath() + QStringLiteral(": ") + systemReason(err));
    RemoveUnlessKept tmpGuard{tmpPath};
    QFile tmp;
    if (!tmp.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return fail(report, Result::Failed, QStringLiteral("Can't open file!"),
                    tmpPath + QStringLiteral(": ") + tmp.errorString());
    }
    if (exists) {
        if (::fchown(fd, st.st_uid, st.st_gid) != 0)
            (void)!::fchown(fd, uid_t(-1), st.st_gid);
        ::fchmod(fd, st.st_mode & 0777);
    }
    if (!writeNew(tmp, write, report))
        return false;

    // Someone who does not take the lock may have changed the file meanwhile.
    if (!identityOf(real).sameFile(before))
        return fail(report, Result::ChangedOnDisk, changedMessage(), real);
    if (exists)
        keepPrevious(real, report);
    if (!putInPlace(tmpPath, real, exists, report))
        return false;
    tmpGuard.name.clear();
    *written = identityOfOpen(fd, real);
    tmp.close();
    syncFolder(QFileInfo(real).absolutePath());
    report->result = Result::Saved;
    return true;
}

} // namespace SafeSave
