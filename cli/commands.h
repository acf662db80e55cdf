#pragma once
// The commands of bth: one row each in commands(), from which the general
// help, each command's help and each command's parser are made.

#include "cli/options.h"
#include "data/collectiondb.h"

#include <QList>
#include <QString>

// A command whose files the command itself checks (any number of them).
constexpr int kAnyFiles = -1;

struct Command {
    const char *name;
    const char *arguments; // after the name in the usage line
    const char *summary;
    QList<Opt> options;
    int (*run)(Request &);
    int files = 1; // file arguments: the collection, and for some commands one more
};

const QList<Command> &commands();
const Command *findCommand(const QString &name);

// The command a mistyped name most likely meant; empty when none is near.
QString nearestCommand(const QString &name);

// How many single-letter changes, insertions, deletions and swaps of two
// neighbours turn a into b.
int editDistance(const QString &a, const QString &b);

// cmd_collection.cpp
int runInfo(Request &);
int runDump(Request &);
int runVerify(Request &);
int runResave(Request &);
int runSetPassword(Request &);
int runNew(Request &);
int runCreateSample(Request &);
// cmd_items.cpp
// The field of a key (ignoring case); -1 with a message naming the keys
// close to it.
int fieldOfKey(const CCollectionDB &db, const QString &key, QString *why);
int runList(Request &);
int runShow(Request &);
int runSet(Request &);
int runRemove(Request &);
int runAddItem(Request &);
// cmd_backup.cpp
int runBackup(Request &);
int runRestore(Request &);
// cmd_csv.cpp
int runExportCsv(Request &);
int runImportCsv(Request &);
// cmd_import.cpp
int runImport(Request &);
int runExportTellico(Request &);
// cmd_report.cpp
int runReport(Request &);
// cmd_lookup.cpp
int runLookup(Request &);
int runAdd(Request &);
int runScan(Request &);
