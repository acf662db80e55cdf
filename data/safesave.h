#pragma once

#include <QString>

#include <functional>

struct FileIdentity;
class QIODevice;

// Replacing a file safely: under an advisory lock, and only when the file is
// still the one this program last read or saved, the new content is written
// under a unique name beside it, checked, synced, the previous file kept as
// "<name>.000", and only then the new file put in place.
namespace SafeSave {

// How a save ended.
enum class Result {
    Saved,
    Failed, // nothing could be written, or the new file not put in place
    ChangedOnDisk, // someone else changed, removed or created the file since it was read or saved here
    Busy, // another program is saving the same file
    ReadOnly, // the file is write-protected
};

// What a save says: a fixed sentence (translatable) and, apart, the file
// and the system's reason. A warning may come with a successful save.
struct Report {
    Result result = Result::Failed;
    QString message;
    QString detail;
    QString warning;
    QString warningDetail;
    QString savedPath; // the file written (links followed)
    QString previousPath; // where the previous file was kept; empty when it was not
    QString text() const; // message and detail in one line
    QString warningText() const; // warning and its detail in one line
};

// The advisory lock on a collection file while it is saved (and, in bth,
// from reading it to writing it back). It is an flock() on the collection
// file itself, so it makes no file of its own anywhere, is shared by every
// user who can open the file and goes away with the process. A saver that
// waited for the lock and finds another file under the name (the previous
// saver put its new file in place) locks the new one instead.
class Lock
{
public:
    Lock() = default;
    ~Lock();
    Lock(const Lock &) = delete;
    Lock &operator=(const Lock &) = delete;
    enum Outcome { Locked, NoFile, Busy, Failed };
    // Locks the file at path (links followed), waiting up to waitMs for
    // another saver. NoFile: there is nothing to lock yet.
    Outcome acquire(const QString &path, int waitMs, QString *why = nullptr);
    void release();
    bool isHeld() const { return m_fd >= 0; }
    QString path() const { return m_path; }
    // The identity of the locked file, as it was when the lock was taken.
    FileIdentity identity() const;

private:
    int m_fd = -1;
    QString m_path;
};

inline constexpr int kLockWaitMs = 10000;

// Follows the links of path and takes the lock on the file they lead to,
// unless held is already a lock on that very file (another lock on it from
// this process would wait for itself); own receives the lock taken. Then
// removes what unfinished saves of that file left beside it. Sets
// report->savedPath to the file; false, with the report saying why, when the
// file cannot be locked.
bool lockForSave(const QString &path, const Lock *held, int waitMs, Lock *own, Report *report);

// Writes the file at real (links followed, locked by lockForSave) anew with
// what write puts into the device it is given; write returns false when the
// device reported a failed write. The file must still be known (when known
// names it and overwriteChanged is not set). On success returns true, sets
// report->result to Saved (with a warning when no ".000" copy could be kept)
// and *written to the identity of the new file; otherwise the file is
// untouched and the report says why.
bool replace(const QString &real, const FileIdentity &known, bool overwriteChanged,
             const std::function<bool(QIODevice &)> &write, Report *report, FileIdentity *written);

// Removes what saves of the file at path that never finished left beside it:
// its "<name>.XXXXXXXX.tmp" and "<name>.000.XXXXXXXX.tmp" files. Only while no
// other save holds the file's lock (lock, when given, is the caller's own lock
// on it); false when another one does.
bool removeLeftovers(const QString &path, const Lock *lock = nullptr);

// The temporary file of the save now running in this process, or null; for a
// handler of a signal that ends the process (async-signal-safe).
const char *temporaryInProgress();

// The file a path names once its links are followed (the path itself when it
// is no link); empty when the links go round in a circle.
QString followLinks(const QString &path);
// The identity of the file at path as it is now (links followed).
FileIdentity identityOf(const QString &path);
// The identity of the open file fd, named path; one that does not exist when
// the system cannot tell.
FileIdentity identityOfOpen(int fd, const QString &path);

} // namespace SafeSave
