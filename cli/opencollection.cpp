#include "cli/opencollection.h"

#include "cli/tool.h"

Collection::Collection(const Request &r, Pictures pictures)
    : db(pictures == Pictures::Untouched ? nullptr : &storage, r.folders)
{
}

Collection::~Collection()
{
    (void)new QList<ItemPtr>(std::move(db.items));
}

bool isProtected(const CCollectionDB &db)
{
    return db.passwordFlag != 0 && !db.password.isEmpty();
}

int readCollection(const Request &r, Collection &c, CollectionFile::Lock *lock, bool quiet)
{
    if (lock) {
        QString why;
        switch (lock->acquire(r.path, r.waitMs, &why)) {
        case CollectionFile::Lock::Locked:
        case CollectionFile::Lock::NoFile: // reading it says why
            break;
        case CollectionFile::Lock::Busy:
            err() << "bth: " << r.path << ": Another program is saving this collection; it was not saved."
                  << " Try again in a moment.\n";
            return Failed;
        case CollectionFile::Lock::Failed:
            err() << "bth: " << r.path << ": the file could not be locked for saving (" << why << ")\n";
            return Failed;
        }
    }
    // The same reader as the program's: a file that is not a regular one is
    // refused before it is opened for reading, and only the bytes the
    // collection needs are read.
    const int result = CollectionFile::load(c.db, r.path, &c.details);
    if (result != CollectionFile::Ok) {
        err() << "bth: " << r.path << ": " << CollectionFile::resultText(result, &c.details) << "\n";
        return Failed;
    }
    if (lock && lock->isHeld())
        c.db.diskIdentity = lock->identity();
    if (!quiet)
        for (const QString &picture : std::as_const(c.details.damagedPictures))
            err() << "bth: " << r.path << ": warning: " << CollectionFile::pictureLeftOutText(picture) << "\n";
    return kGoOn;
}

int openCollection(const Request &r, Collection &c, CollectionFile::Lock *lock)
{
    if (const int e = readCollection(r, c, lock); e != kGoOn)
        return e;
    if (!isProtected(c.db))
        return kGoOn;
    if (!r.passwordGiven) {
        err() << "bth: the collection is protected by a password; give it with --password or --password-file\n";
        return Refused;
    }
    if (!c.db.checkPassword(r.password)) {
        err() << "bth: wrong password\n";
        return Refused;
    }
    return kGoOn;
}

int rewrite(const Request &r, const std::function<int(CCollectionDB &)> &change, const QString &done)
{
    Collection c(r, Pictures::Used);
    CCollectionDB &db = c.db;
    CollectionFile::Lock lock;
    if (const int e = openCollection(r, c, &lock); e != kGoOn)
        return e;
    // A picture nothing used before the change may still be needed by a
    // program that has the collection open (for an undo step, or a book it
    // has not saved yet): only what this change left unused goes.
    const QSet<quint32> usedBefore = CStorage::picturesOf(db);
    if (const int e = change(db); e != kGoOn)
        return e;
    CollectionFile::SaveOptions options;
    options.heldLock = &lock;
    options.lockWaitMs = r.waitMs;
    options.prunableOnly = usedBefore + c.storage.written();
    const CollectionFile::SaveReport report = CollectionFile::saveFile(db, options);
    if (report.result != CollectionFile::SaveResult::Saved) {
        err() << "bth: " << r.path << ": " << report.text() << "\n";
        return Failed;
    }
    if (!report.warning.isEmpty())
        err() << "bth: " << r.path << ": " << report.warningText() << "\n";
    out() << done << r.path;
    if (!report.previousPath.isEmpty())
        out() << " (previous file kept as " << report.previousPath << ")";
    out() << "\n";
    return Success;
}
