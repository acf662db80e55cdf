// Comma-separated text: export-csv and import-csv.
#include "cli/commands.h"
#include "cli/opencollection.h"
#include "cli/tool.h"
#include "data/valuetext.h"
#include "output/csvreader.h"
#include "output/csvwriter.h"

#include <QFile>

namespace {

Csv::Columns exportColumns(const Request &r)
{
    // Both calls in runExportCsv use this, so the file written and the column count printed come
    // from the same choice.
    return r.allFields ? Csv::Columns::AllFields : Csv::Columns::Grid;
}

// What an import read, for the user.
void printImport(const CCollectionDB &db, const Csv::ImportResult &ir, const QString &source)
{
    if (ir.utf16)
        out() << source << ": UTF-16 text\n";
    if (ir.goodreads)
        out() << source << ": a Goodreads library export\n";
    if (!ir.unmappedColumns.isEmpty())
        out() << "  could not map: " << ir.unmappedColumns.join(QStringLiteral(", ")) << "\n";
    // One line per column of the CSV file, in order and numbered from 1. An empty match means the
    // column feeds no field.
    for (int i = 0; i < ir.matched.size(); ++i)
        out() << "  column " << (i + 1) << ": "
              << (ir.matched.at(i).isEmpty() ? QStringLiteral("not used") : QStringLiteral("-> ") + ir.matched.at(i))
              << "\n";
    if (ir.captionsSkipped)
        out() << "  the line of captions was skipped\n";
    if (ir.skippedLines > 0)
        out() << "  " << Csv::skippedLinesText(ir) << ": another number of cells or an unclosed quote\n";
    const QStringList unknown = Csv::unknownChoicesLines(db, ir);
    for (const QString &line : unknown)
        out() << "  " << line << "\n";
    // The closing note depends on choicesAfter: when it is empty, the unknown values were dropped
    // rather than added.
    if (!unknown.isEmpty())
        out() << (ir.choicesAfter.isEmpty() ? "  these values were left out (--add-choices adds them to the choices)\n"
                                            : "  these values were added to the choices\n");
    if (ir.skippedLong > 0)
        out() << "  " << ir.skippedLong << " records over 1 MB were skipped\n";
}

// The pairs of --map ("Column A=title,Column B=authors"): each column's
// name up to its last "=", the key after it (empty: the column is not
// used). Usage with the message said for a key that names no field.
int columnMap(const Request &r, const CCollectionDB &db, QList<QPair<QString, int>> *map)
{
    // Empty pieces between commas are skipped. For example, "A=title,,B=" gives two pairs, with B
    // not used.
    for (const QString &pair : r.map.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The split is at the last "=", so a column name may itself hold "=". For example,
        // "a=b=title" maps column "a=b" to title.
        const qsizetype eq = pair.lastIndexOf(QLatin1Char('='));
        // eq <= 0 covers both a pair with no "=" (-1) and a pair that starts with "=". A name of
        // only spaces is refused as well.
        if (eq <= 0 || pair.left(eq).trimmed().isEmpty()) {
            err() << "bth: --map needs \"Column=key\" pairs separated by commas; '" << pair << "' is not one\n";
            return Usage;
        }
        const QString key = pair.mid(eq + 1).trimmed();
        int f = -1;
        QString why;
        // An empty key skips the lookup and leaves f at -1, which means the column is not used. A
        // key that fieldOfKey cannot resolve stops the import with its reason.
        if (!key.isEmpty() && (f = fieldOfKey(db, key, &why)) < 0) {
            err() << "bth: --map: " << why << "; nothing was imported\n";
            return Usage;
        }
        map->append({pair.left(eq).trimmed(), f});
    }
    // For example, --map ",," splits to nothing and is refused here.
    if (map->isEmpty()) {
        err() << "bth: --map needs \"Column=key\" pairs separated by commas\n";
        return Usage;
    }
    return kGoOn;
}

// Reads the CSV file, or standard input for "-"; Success when it was read,
// else the exit code (the reason said).
int readImport(const Request &r, CCollectionDB &db, Csv::ImportResult *ir)
{
    Csv::ImportOptions options;
    options.addChoices = r.addChoices;
    // The map is parsed only when --map was given. columnMap signals success with kGoOn, while
    // readImport itself returns Success.
    if (r.mapGiven)
        if (const int e = columnMap(r, db, &options.columnMap); e != kGoOn)
            return e;
    if (r.second == QLatin1String("-")) {
        // Standard input is wrapped in a QFile, so readDevice reads it the same way readFile reads
        // a named file.
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly)) {
            err() << "bth: standard input cannot be read\n";
            return Failed;
        }
        *ir = Csv::readDevice(db, &in, options);
    } else {
        *ir = Csv::readFile(db, r.second, options);
    }
    const QString source = r.second == QLatin1String("-") ? QStringLiteral("standard input") : r.second;
    // Unknown --map column names are checked before the status, so this message is the one printed
    // when both apply.
    if (!ir->unknownMapColumns.isEmpty()) {
        err() << "bth: " << source << ": the first line has no column named \""
              << ir->unknownMapColumns.join(QStringLiteral("\", \"")) << "\" (--map); nothing was imported\n";
        return Failed;
    }
    switch (ir->status) {
    case Csv::ImportResult::CannotOpen:
        err() << "bth: " << source << ": cannot be opened\n";
        return Failed;
    case Csv::ImportResult::BadHeader:
        err() << "bth: " << source << ": the first line names no columns (1 to 255 cells separated by \",\", "
              << "\";\" or a tab); nothing was imported\n";
        return Failed;
    case Csv::ImportResult::NoFields:
        err() << "bth: " << source << ": no cell of the first line names a field of the collection; nothing was "
              << "imported\n";
        return Failed;
    case Csv::ImportResult::Binary:
        err() << "bth: " << source << ": not a text file (it holds NUL bytes); nothing was imported\n";
        return Failed;
    // Every other status counts as read. What was read is reported later by printImport.
    default:
        return Success;
    }
}

int dryRun(const Request &r)
{
    // The collection is opened as an import would open it, but applyTo is never called and rewrite
    // is not used, so the file stays as it was.
    Collection c(r, Pictures::Untouched);
    if (const int e = openCollection(r, c); e != kGoOn)
        return e;
    c.db.rebuildVisibleColumns();
    Csv::ImportResult ir;
    if (const int e = readImport(r, c.db, &ir); e != Success)
        return e;
    printImport(c.db, ir, r.second == QLatin1String("-") ? QStringLiteral("standard input") : r.second);
    // Each item is labelled by the first field. With no fields, first is -1 and only "  + " is
    // printed.
    const int first = c.db.fields.isEmpty() ? -1 : 0;
    for (const ItemPtr &item : std::as_const(ir.items))
        out() << "  + " << (first < 0 ? QString() : fieldFilterText(c.db, item.get(), first)).simplified() << "\n";
    out() << "would import " << ir.items.size() << " items into " << r.path << " (nothing was changed)\n";
    return Success;
}

} // namespace

int runExportCsv(Request &r)
{
    // Read without the image store: the export holds no pictures.
    Collection c(r, Pictures::Untouched);
    if (const int e = openCollection(r, c); e != kGoOn)
        return e;
    c.db.rebuildVisibleColumns();
    QString why;
    // why is filled by exportFile when the write fails.
    if (!Csv::exportFile(c.db, r.second, exportColumns(r), &why)) {
        err() << "bth: " << r.second << ": cannot be written (" << why << ")\n";
        return Failed;
    }
    // exportFields is called again with the same Columns to count the columns that were written.
    out() << "exported " << c.db.items.size() << " items (" << Csv::exportFields(c.db, exportColumns(r)).size()
          << " columns) to " << r.second << "\n";
    return Success;
}

int runImportCsv(Request &r)
{
    // The CSV text and the password would both be read from the one standard input, so the pair is
    // refused before anything is opened.
    if (r.second == QLatin1String("-") && r.passwordFromStdin)
        return usageError(*r.command, QStringLiteral("the CSV text and the password cannot both come from "
                                                     "standard input"));
    // A dry run goes around rewrite entirely.
    if (r.dryRun)
        return dryRun(r);
    return rewrite(
        r,
        [&r](CCollectionDB &db) {
            Csv::ImportResult ir;
            // A failed read returns its code from the callback before applyTo is reached.
            if (const int e = readImport(r, db, &ir); e != Success)
                return e;
            printImport(db, ir, r.second == QLatin1String("-") ? QStringLiteral("standard input") : r.second);
            // printImport has already run, so unknownChoicesLines saw the collection's choices as
            // they were before applyTo.
            Csv::applyTo(db, ir);
            out() << "imported " << ir.items.size() << " items\n";
            return kGoOn;
        },
        QStringLiteral("saved "));
}
