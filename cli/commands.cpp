#include "cli/commands.h"

namespace {

const QList<Opt> kPasswords{Opt::Password, Opt::PasswordFile};

} // namespace

const QList<Command> &commands()
{
    static const QList<Command> table{
        // info and verify need no password; they take one all the same, so that a
        // script may give it to every command.
        {"info", "FILE", "name, version, items, fields, persons, filters, protection", kPasswords, runInfo},
        {"dump", "FILE", "the whole collection as JSON on standard output", kPasswords, runDump},
        {"verify", "FILE", "read and check the file; exit 0 only for a sound file", kPasswords, runVerify},
        {"resave", "FILE",
         "read the file and save it again with the safe save (the previous file is kept as FILE.000)",
         {Opt::Password, Opt::PasswordFile, Opt::Wait}, runResave},
        {"backup", "FILE",
         "make a backup copy in the program's backup folder, rotating the older copies (for scheduled backups)",
         {Opt::Password, Opt::PasswordFile, Opt::Copies, Opt::BackupFolder}, runBackup},
        {"restore", "BACKUP.bth", "restore a backup copy (or any collection file) into the documents folder",
         kPasswords, runRestore},
        {"create-sample", "FILE", "write the sample collection of classics to FILE", {}, runCreateSample},
        {"new", "FILE --name NAME",
         "create an empty collection with the default book structure (FILE gains \".bth\" unless it ends in it)",
         {Opt::Name}, runNew},
        {"set-password", "FILE",
         "protect the collection with the new password given by --new-password or --new-password-file (an "
         "empty one removes the protection); a protected collection also needs its present password",
         {Opt::Password, Opt::PasswordFile, Opt::NewPassword, Opt::NewPasswordFile, Opt::Wait}, runSetPassword},
        {"export-csv", "FILE OUT.csv",
         "write the items as comma-separated text (UTF-8): a line of field keys, a line of captions, a line per "
         "item; the grid's columns, or every field with --all-fields",
         {Opt::Password, Opt::PasswordFile, Opt::AllFields}, runExportCsv, 2},
        {"import-csv", "FILE IN.csv",
         "add one item per line of a CSV file (or a Goodreads library export) through the safe save; with "
         "--dry-run only print what would be added",
         {Opt::Password, Opt::PasswordFile, Opt::Wait, Opt::DryRun, Opt::AddChoices}, runImportCsv, 2},
        {"report", "FILE --html DIR | --pdf OUT.pdf",
         "write the browsable HTML collection or the PDF list report of the collection's stored grid columns",
         {Opt::Password, Opt::PasswordFile, Opt::Html, Opt::Pdf}, runReport},
        {"lookup", "[--source S] [--timeout SECONDS] ISBN|WORDS...",
         "look a book up online and print the books found as JSON; S is openlibrary, googlebooks or amazon "
         "(default: the source last chosen in the program, first Open Library); the details of the books are "
         "fetched a few at a time, and all is over within --timeout (default 60)",
         {Opt::Source, Opt::Timeout}, runLookup, kAnyFiles},
        {"add", "FILE --isbn ISBN [--isbn ISBN]... [--source S] [--allow-duplicates]",
         "look each ISBN up and add the first book found, with its cover, to the collection through the safe save; "
         "an ISBN already in the collection is skipped unless --allow-duplicates; a book whose cover does not "
         "come is added without it; the lookups end within --timeout SECONDS (default 60; also --password, "
         "--password-file, --wait)",
         {Opt::Isbn, Opt::Source, Opt::Timeout, Opt::AllowDuplicates, Opt::Password, Opt::PasswordFile, Opt::Wait},
         runAdd},
        {"scan", "PICTURE...",
         "print the barcodes found in each picture (a photo of a book's back cover, say), one line per code; a "
         "picture without one is named on the error output; exit 1 when no picture held a code",
         {}, runScan, kAnyFiles},
    };
    return table;
}

const Command *findCommand(const QString &name)
{
    for (const Command &c : commands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}
