// Books from other catalogue programs: import (a Tellico collection, a
// calibre library or a LibraryThing export).
#include "cli/commands.h"
#include "cli/opencollection.h"
#include "cli/tool.h"
#include "data/valuetext.h"
#include "output/bookimport.h"

namespace {

const char *kindName(BookImport::Kind kind)
{
    return kind == BookImport::Kind::Tellico        ? "a Tellico collection"
           : kind == BookImport::Kind::LibraryThing ? "a LibraryThing export"
                                                    : "a calibre library";
}

// Reads the file named by the second argument into result, checked against db's fields. On failure
// it prints the reason and returns false. On success it prints the source's kind and then each
// report line, indented. The dry run and the real import both call it, so both print the same
// report.
bool readImport(const Request &r, CCollectionDB &db, BookImport::Result *result)
{
    *result = BookImport::readSource(db, r.second);
    if (result->status != BookImport::Result::Ok) {
        err() << "bth: " << r.second << ": " << BookImport::errorText(*result) << "\n";
        return false;
    }
    out() << r.second << ": " << kindName(result->kind) << "\n";
    for (const QString &line : BookImport::reportLines(*result))
        out() << "  " << line << "\n";
    return true;
}

} // namespace

int runImport(Request &r)
{
    // The dry run opens the collection and reads the import against it, but never calls rewrite.
    // It lists each book to come by the text of the collection's first field.
    if (r.dryRun) {
        // Without the image store: a dry run writes no pictures either.
        Collection c(r, Pictures::Untouched);
        if (const int e = openCollection(r, c); e != kGoOn)
            return e;
        BookImport::Result result;
        if (!readImport(r, c.db, &result))
            return Failed;
        // -1 when the collection has no fields, so field 0 is never read; each book then prints as
        // a bare "+".
        const int first = c.db.fields.isEmpty() ? -1 : 0;
        for (const ItemPtr &item : std::as_const(result.import.items))
            out() << "  + " << (first < 0 ? QString() : fieldFilterText(c.db, item.get(), first)).simplified() << "\n";
        out() << "would import " << result.import.items.size() << " books into " << r.path
              << " (nothing was changed)\n";
        return Success;
    }
    // The real import runs inside rewrite. It reads the source against the db that rewrite hands
    // over, merges it with Csv::applyTo and marks it modified. It returns Failed instead of kGoOn
    // when the source cannot be read.
    return rewrite(
        r,
        [&r](CCollectionDB &db) {
            BookImport::Result result;
            if (!readImport(r, db, &result))
                return int(Failed);
            Csv::applyTo(db, result.import);
            db.modified = true;
            return kGoOn;
        },
        QStringLiteral("saved "));
}

int runExportTellico(Request &r)
{
    // With the image store: the covers go into the file.
    Collection c(r, Pictures::Used);
    if (const int e = openCollection(r, c); e != kGoOn)
        return e;
    QString why;
    // why receives the reason the file could not be written; the count printed is every item of
    // the collection.
    if (!BookImport::exportTellico(c.db, r.second, &why)) {
        err() << "bth: " << r.second << ": cannot be written (" << why << ")\n";
        return Failed;
    }
    out() << "exported " << c.db.items.size() << " items to " << r.second << "\n";
    return Success;
}
