#pragma once
// The option layer: every option the commands take, each with its one value,
// and the parser that fills a Request from a command's arguments.

#include "data/collectionfile.h"
#include "data/programfolders.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

struct Command;

enum class Opt {
    Name,
    Password,
    PasswordFile,
    NewPassword,
    NewPasswordFile,
    Wait,
    Copies,
    BackupFolder,
    AllFields,
    DryRun,
    Html,
    Pdf,
    AddChoices,
    Source,
    Timeout,
    Isbn,
    AllowDuplicates,
    Json,
    CsvOutput,
    Fields,
    Search,
    SearchField,
    Filter,
    Sort,
    Yes,
    Title,
    Authors,
    Map
};

// The program's usual number of backup copies; the tool never reads the
// program's settings, so a scheduled backup says otherwise with --copies.
constexpr int kDefaultCopies = 3;

// What the command line gave a command.
struct Request {
    const Command *command = nullptr;
    QStringList files; // the arguments that are not options
    QString path; // the first of them: the collection
    QString second; // the second file of export-csv and import-csv
    QString password;
    bool passwordGiven = false;
    bool passwordFromStdin = false; // a password file "-"
    QString newPassword;
    bool newPasswordGiven = false;
    QString name;
    bool nameGiven = false;
    int waitMs = CollectionFile::kLockWaitMs;
    int copies = kDefaultCopies;
    bool allFields = false;
    bool dryRun = false;
    bool addChoices = false;
    QString htmlFolder;
    QString pdfPath;
    // lookup and add
    QString source; // empty: the source last chosen in the program
    int timeoutMs = 60000;
    QStringList isbns;
    bool allowDuplicates = false;
    // list, show and info
    bool json = false;
    bool csv = false;
    QStringList fieldKeys; // --fields, in their order
    QString search;
    bool searchGiven = false;
    QString searchField; // empty: the first field the search can name
    QString filterName;
    bool filterGiven = false;
    QString sortKey;
    // remove
    bool yes = false;
    // add without a lookup: --title and --authors, as title=... and authors=...
    QStringList assignments;
    // import-csv: "Column=key,..." pairs
    QString map;
    bool mapGiven = false;
    // The program's folders as they are for this user; the program's
    // settings file is neither read nor written.
    ProgramFolders folders;
};

// The option as QCommandLineParser takes it: its name, its text for the
// help and the name of its one value (none for a switch).
QCommandLineOption option(Opt o);

// Parses a command's arguments into r: its own options (any other is
// refused) and its files. Prints the command's help for -h or --help.
// Returns kGoOn to go on, else the exit code.
int parseCommand(const Command &c, const QStringList &args, Request &r);

// The general help, and a command's own.
QString usageText();
QString commandUsage(const Command &c);

// Prints "bth: MESSAGE" and the command's help on the error output; returns
// the exit code of wrong usage.
int usageError(const Command &c, const QString &message);
