/*
 * Holds the table of bth's commands and finds commands in it by name. commands() builds the table
 * once, as a function-local static, and returns a reference to it, so the pointers that
 * findCommand hands out stay valid for the whole run. findCommand needs the exact name.
 * nearestCommand suggests a command for a mistyped name: first a unique prefix, then the closest
 * name by editDistance, which counts a swap of two neighbouring letters as one edit. Each row
 * gives the name, the usage arguments, the summary, the accepted options, the handler and how many
 * file arguments it takes.
 */
#include "cli/commands.h"

#include <algorithm>
#include <vector>

namespace {

// The two password options on their own, shared by the rows that accept nothing else.
const QList<Opt> kPasswords{Opt::Password, Opt::PasswordFile};

} // namespace

int editDistance(const QString &a, const QString &b)
{
    // d[i][j] holds the distance between the first i letters of a and the first j of b, so the
    // table needs (n+1)×(m+1) ints and the answer ends up in the far corner.
    const qsizetype n = a.size(), m = b.size();
    std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
    // Turning a prefix into the empty string takes one deletion per letter, and building it from
    // empty takes one insertion per letter; these edges seed the table.
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = int(j);
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            // The three ordinary steps are deleting from a, inserting into a, and keeping or
            // substituting the current letter.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of two neighbours counts as one edit: for "ab" and "ba" the ordinary steps
            // give 2 at d[2][2], but a[1]=='b'==b[0] and a[0]=='a'==b[1], so d[0][0]+1 lowers it
            // to 1.
            if (i > 1 && j > 1 && a.at(i - 1) == b.at(j - 2) && a.at(i - 2) == b.at(j - 1))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

const QList<Command> &commands()
{
    // The last member, the file count, is 1 when a row leaves it out; rows with a second file or
    // ID argument give 2, and kAnyFiles rows check their arguments themselves.
    static const QList<Command> table{
        // info and verify need no password; they take one all the same, so that a
        // script may give it to every command.
        {"info",
         "FILE...",
         "name, version, items, fields, persons, filters, protection of each file (--json: as JSON); the exit code "
         "is the worst of the files'",
         {Opt::Password, Opt::PasswordFile, Opt::Json},
         runInfo,
         kAnyFiles},
        {"dump", "FILE", "the whole collection as JSON on standard output", kPasswords, runDump},
        {"verify", "FILE...",
         "read and check each file; exit 0 only when every file is sound, else the worst of the files' codes",
         kPasswords, runVerify, kAnyFiles},
        {"list",
         "FILE",
         "list the items with their IDs as a table of the grid's columns (or --fields), as JSON objects keyed by "
         "field key (--json) or as CSV (--csv); --search and --filter choose items, --sort orders them",
         {Opt::Fields, Opt::Search, Opt::SearchField, Opt::Filter, Opt::Sort, Opt::Json, Opt::CsvOutput, Opt::Password,
          Opt::PasswordFile},
         runList},
        {"show",
         "FILE ID",
         "show every field of one item (--json: as a JSON object keyed by field key)",
         {Opt::Json, Opt::Password, Opt::PasswordFile},
         runShow,
         2},
        {"set",
         "FILE ID[,ID...] KEY=VALUE...",
         "set fields of the items, each value read as the item form reads it, through the safe save; a value the "
         "form would not take is refused and nothing is changed",
         {Opt::Password, Opt::PasswordFile, Opt::Wait},
         runSet,
         kAnyFiles},
        {"remove",
         "FILE ID[,ID...]...",
         "remove the items through the safe save, after asking on the terminal (--yes: without asking); their "
         "pictures go when nothing else uses them",
         {Opt::Yes, Opt::Password, Opt::PasswordFile, Opt::Wait},
         runRemove,
         kAnyFiles},
        {"resave",
         "FILE",
         "read the file and save it again with the safe save (the previous file is kept as FILE.000)",
         {Opt::Password, Opt::PasswordFile, Opt::Wait},
         runResave},
        {"backup",
         "FILE",
         "make a backup copy in the program's backup folder, rotating the older copies (for scheduled backups)",
         {Opt::Password, Opt::PasswordFile, Opt::Copies, Opt::BackupFolder},
         runBackup},
        {"restore", "BACKUP.bth", "restore a backup copy (or any collection file) into the documents folder",
         kPasswords, runRestore},
        {"create-sample", "FILE", "write the sample collection of classics to FILE", {}, runCreateSample},
        {"new",
         "FILE --name NAME",
         "create an empty collection with the default book structure (FILE gains \".bth\" unless it ends in it)",
         {Opt::Name},
         runNew},
        {"set-password",
         "FILE",
         "protect the collection with the new password given by --new-password or --new-password-file (an "
         "empty one removes the protection); a protected collection also needs its present password",
         {Opt::Password, Opt::PasswordFile, Opt::NewPassword, Opt::NewPasswordFile, Opt::Wait},
         runSetPassword},
        {"export-csv",
         "FILE OUT.csv",
         "write the items as comma-separated text (UTF-8): a line of field keys, a line of captions, a line per "
         "item; the grid's columns, or every field with --all-fields",
         {Opt::Password, Opt::PasswordFile, Opt::AllFields},
         runExportCsv,
         2},
        {"import-csv",
         "FILE IN.csv",
         "add one item per line of a CSV file (or a Goodreads library export; \"-\" reads standard input) "
         "through the safe save; --map says which field a column fills; with --dry-run only print what would be "
         "added",
         {Opt::Password, Opt::PasswordFile, Opt::Wait, Opt::DryRun, Opt::AddChoices, Opt::Map},
         runImportCsv,
         2},
        {"import",
         "FILE SOURCE",
         "add the books of a Tellico collection (.tc), a calibre library (its folder or its metadata.db), with "
         "their pictures, or a LibraryThing export (.tsv or .json) through the safe save; the source is only read; with --dry-run only print what would "
         "be added",
         {Opt::Password, Opt::PasswordFile, Opt::Wait, Opt::DryRun},
         runImport,
         2},
        {"export-tellico", "FILE OUT.tc",
         "write the items as a Tellico book collection with their first pictures as covers; fields Tellico has "
         "none for go into fields of their own",
         kPasswords, runExportTellico, 2},
        {"report",
         "FILE --html DIR | --pdf OUT.pdf",
         "write the browsable HTML collection or the PDF list report of the collection's stored grid columns",
         {Opt::Password, Opt::PasswordFile, Opt::Html, Opt::Pdf},
         runReport},
        {"lookup",
         "[--source S] [--timeout SECONDS] ISBN|WORDS...",
         "look a book up online and print the books found as JSON; S is openlibrary, googlebooks or amazon "
         "(default: the source last chosen in the program, first Open Library); the details of the books are "
         "fetched a few at a time, and all is over within --timeout (default 60)",
         {Opt::Source, Opt::Timeout},
         runLookup,
         kAnyFiles},
        {"add",
         "FILE --isbn ISBN [--isbn ISBN]... | FILE [--title T] [--authors A] [KEY=VALUE]...",
         "look each ISBN up and add the first book found, with its cover, to the collection through the safe save; "
         "an ISBN already in the collection is skipped unless --allow-duplicates; a book whose cover does not "
         "come is added without it; the lookups end within --timeout SECONDS (default 60; also --password, "
         "--password-file, --wait). Without --isbn, add one item with the values given, read as the item form "
         "reads them, without a lookup",
         {Opt::Isbn, Opt::Source, Opt::Timeout, Opt::AllowDuplicates, Opt::Title, Opt::Authors, Opt::Password,
          Opt::PasswordFile, Opt::Wait},
         runAdd,
         kAnyFiles},
        {"scan",
         "PICTURE...",
         "print the barcodes found in each picture (a photo of a book's back cover, say), one line per code; a "
         "picture without one is named on the error output; exit 1 when no picture held a code",
         {},
         runScan,
         kAnyFiles},
    };
    // A reference to the single static table, so the addresses of its rows never change.
    return table;
}

const Command *findCommand(const QString &name)
{
    // The match is exact and case-sensitive, with no prefix matching; prefixes are only used for
    // suggestions.
    for (const Command &c : commands())
        if (name == QLatin1String(c.name))
            return &c;
    // An unknown name gives null, and the caller reports it as an unknown command.
    return nullptr;
}

QString nearestCommand(const QString &name)
{
    // The lowercased name is used for the suggestion, so "LIST" still suggests "list" even though
    // findCommand would not accept it.
    const QString given = name.toLower();
    // The one command the name begins ("create" for create-sample).
    QStringList begun;
    // A prefix counts only from three letters on: "cre" picks create-sample, while "exp" fits both
    // export rows and falls through to the distance search.
    for (const Command &c : commands())
        if (given.size() >= 3 && QLatin1String(c.name).startsWith(given))
            begun << QLatin1String(c.name);
    // Only a prefix that fits exactly one command is taken; none or several go on to the distance
    // search.
    if (begun.size() == 1)
        return begun.constFirst();
    // Else the nearest within a typing slip or two.
    const int allowed = given.size() <= 4 ? 1 : 2;
    QString best;
    // least starts just above the allowance, so only a distance up to allowed wins; with the
    // strict comparison a tie keeps the earlier row.
    int least = allowed + 1;
    for (const Command &c : commands())
        if (const int d = editDistance(given, QLatin1String(c.name)); d < least) {
            least = d;
            best = QLatin1String(c.name);
        }
    // This is empty when no command was within the allowance.
    return best;
}
