// Backup copies: backup and restore.
#include "cli/commands.h"
#include "cli/opencollection.h"
#include "cli/tool.h"
#include "data/backup.h"

int runBackup(Request &r)
{
    Collection c(r, Pictures::Used);
    if (const int e = openCollection(r, c); e != kGoOn)
        return e;
    // A copy count below one is refused before backupNow is called, so a zero or negative --copies
    // writes nothing and the run ends as Failed.
    if (r.copies < 1) {
        err() << "bth: --copies 0 keeps no backup copies; nothing was copied\n";
        return Failed;
    }
    QString why;
    // On failure backupNow fills why, and that reason is printed after the collection's path.
    if (!CBackup::backupNow(c.db, r.folders, r.copies, &why)) {
        err() << "bth: the backup of " << r.path << " failed: " << why << "\n";
        return Failed;
    }
    // The folder named is what copyFolder returns for index 0. It is asked for only after the
    // backup succeeded.
    out() << "backed up to " << CBackup::copyFolder(r.folders, c.db, 0) << "\n";
    return Success;
}

int runRestore(Request &r)
{
    {
        // The copy is read first: an unreadable or protected one is refused
        // before anything is restored.
        Collection c(r, Pictures::Used);
        // The collection exists only inside this block, so it goes out of scope before
        // restoreFromPath runs. Only its open result is kept.
        if (const int e = openCollection(r, c); e != kGoOn)
            return e;
    }
    QString why;
    const QString restored = CBackup::restoreFromPath(r.path, r.folders, &why);
    // An empty path from restoreFromPath means failure, with the reason in why.
    if (restored.isEmpty()) {
        err() << "bth: " << r.path << " could not be restored: " << why << "\n";
        return Failed;
    }
    out() << "restored to " << restored << "\n";
    return Success;
}
