// Comma-separated text: export-csv and import-csv.
#include "cli/commands.h"
#include "cli/opencollection.h"
#include "cli/tool.h"
#include "data/valuetext.h"
#include "output/csvreader.h"
#include "output/csvwriter.h"

namespace {

Csv::Columns exportColumns(const Request &r)
{
    return r.allFields ? Csv::Columns::AllFields : Csv::Columns::Grid;
}

// What an import read, for the user.
void printImport(const CCollectionDB &db, const Csv::ImportResult &ir, const QString &source)
{
    if (ir.utf16)
        out() << source << ": UTF-16 text\n";
    if (ir.goodreads)
        out() << source << ": a Goodreads library export\n";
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
    if (!unknown.isEmpty())
        out() << (ir.choicesAfter.isEmpty() ? "  these values were left out (--add-choices adds them to the choices)\n"
                                            : "  these values were added to the choices\n");
    if (ir.skippedLong > 0)
        out() << "  " << ir.skippedLong << " records over 1 MB were skipped\n";
}

bool readImport(const Request &r, CCollectionDB &db, Csv::ImportResult *ir)
{
    Csv::ImportOptions options;
    options.addChoices = r.addChoices;
    *ir = Csv::readFile(db, r.second, options);
    switch (ir->status) {
    case Csv::ImportResult::CannotOpen:
        err() << "bth: " << r.second << ": cannot be opened\n";
        return false;
    case Csv::ImportResult::BadHeader:
        err() << "bth: " << r.second << ": the first line names no columns (1 to 255 cells separated by \",\", "
              << "\";\" or a tab); nothing was imported\n";
        return false;
    case Csv::ImportResult::NoFields:
        err() << "bth: " << r.second << ": no cell of the first line names a field of the collection; nothing was "
              << "imported\n";
        return false;
    case Csv::ImportResult::Binary:
        err() << "bth: " << r.second << ": not a text file (it holds NUL bytes); nothing was imported\n";
        return false;
    default:
        return true;
    }
}

int dryRun(const Request &r)
{
    Collection c(r, Pictures::Untouched);
    if (const int e = openCollection(r, c); e != kGoOn)
        return e;
    c.db.rebuildVisibleColumns();
    Csv::ImportResult ir;
    if (!readImport(r, c.db, &ir))
        return Failed;
    printImport(c.db, ir, r.second);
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
    if (!Csv::exportFile(c.db, r.second, exportColumns(r), &why)) {
        err() << "bth: " << r.second << ": cannot be written (" << why << ")\n";
        return Failed;
    }
    out() << "exported " << c.db.items.size() << " items (" << Csv::exportFields(c.db, exportColumns(r)).size()
          << " columns) to " << r.second << "\n";
    return Success;
}

int runImportCsv(Request &r)
{
    if (r.dryRun)
        return dryRun(r);
    return rewrite(
        r,
        [&r](CCollectionDB &db) {
            Csv::ImportResult ir;
            if (!readImport(r, db, &ir))
                return int(Failed);
            printImport(db, ir, r.second);
            Csv::applyTo(db, ir);
            out() << "imported " << ir.items.size() << " items\n";
            return kGoOn;
        },
        QStringLiteral("saved "));
}
