// The commands on a collection file as a whole: info, dump, verify, resave,
// set-password, new and create-sample.
#include "cli/commands.h"
#include "cli/dumpjson.h"
#include "cli/opencollection.h"
#include "cli/tool.h"
#include "cli/verifyrules.h"
#include "data/picturefolder.h"
#include "setup/samplecollection.h"
#include "setup/createcollection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <functional>

namespace {

// Runs one for each file of the request; the exit code is the worst of
// theirs (the highest).
int eachFile(Request &r, const std::function<int(Request &)> &one)
{
    // With no FILE the command stops with a usage error before any file is tried.
    if (r.files.isEmpty())
        return usageError(*r.command, QLatin1String(r.command->name) + QStringLiteral(" needs at least one FILE"));
    int worst = Success;
    // The loop walks a copy of the list, so a callback that changes the request cannot disturb it.
    // Each pass sets r.path so the callback sees that file as its one path.
    const QStringList files = r.files;
    for (const QString &file : files) {
        r.path = file;
        // A failure on one file does not stop the rest, and the exit code can only rise from file
        // to file.
        worst = std::max(worst, one(r));
    }
    return worst;
}

// Holds the same seven facts runInfo prints as plain text, plus the file path, with protected as a
// JSON boolean.
QJsonObject infoJson(const Collection &c, const QString &path)
{
    const CCollectionDB &db = c.db;
    return QJsonObject{{QStringLiteral("file"), path},
                       {QStringLiteral("name"), db.name},
                       {QStringLiteral("version"), c.details.version},
                       {QStringLiteral("items"), db.items.size()},
                       {QStringLiteral("fields"), db.fields.size()},
                       {QStringLiteral("persons"), db.persons.size()},
                       {QStringLiteral("filters"), db.filters.size()},
                       {QStringLiteral("protected"), isProtected(db)}};
}

} // namespace

int runInfo(Request &r)
{
    // With --json: one object for one file, an array of them for several
    // (a file that cannot be read is left out and named on the error output).
    QJsonArray all;
    // several is fixed by the count of FILE arguments, not by the files actually read. Two
    // arguments where one fails still give an array.
    const bool several = r.files.size() > 1;
    const int code = eachFile(r, [&](Request &one) {
        Collection c(one, Pictures::Untouched);
        if (const int e = readCollection(one, c); e != kGoOn)
            return e;
        if (one.json) {
            all.append(infoJson(c, one.path));
            // In JSON mode nothing is printed per file. The objects gather in all and are written
            // once at the end.
            return int(Success);
        }
        const CCollectionDB &db = c.db;
        // With several files each block is headed by its path and followed by a blank line.
        if (several)
            out() << "file: " << one.path << "\n";
        out() << "name: " << db.name << "\n"
              << "version: " << c.details.version << "\n"
              << "items: " << db.items.size() << "\n"
              << "fields: " << db.fields.size() << "\n"
              << "persons: " << db.persons.size() << "\n"
              << "filters: " << db.filters.size() << "\n"
              << "protected: " << (isProtected(db) ? "yes" : "no") << "\n";
        if (several)
            out() << "\n";
        return int(Success);
    });
    // Example: one file that cannot be read leaves all empty and nothing is printed. One readable
    // file prints its object alone, not inside an array. Several files always print the array,
    // even when it is empty.
    if (r.json && (several || !all.isEmpty()))
        out() << (several ? QJsonDocument(all) : QJsonDocument(all.first().toObject())).toJson(QJsonDocument::Indented);
    // The code is eachFile's worst, so JSON output and a failure exit can come together.
    return code;
}

int runVerify(Request &r)
{
    return eachFile(r, [](Request &one) {
        Collection c(one, Pictures::Untouched);
        // Damaged pictures were left out; verify counts them as problems.
        if (const int e = readCollection(one, c, nullptr, true); e != kGoOn)
            return e;
        // problems gets the trailing data and damaged pictures recorded while reading, and the
        // file's picture folder ending in a slash.
        const QStringList p = problems(c.db, c.details.trailing, c.details.damagedPictures,
                                       CPictureFolder::path(one.path) + QLatin1Char('/'));
        for (const QString &s : p)
            err() << "bth: " << one.path << ": " << s << "\n";
        // Any problem makes this file Failed. Each problem was already named on the error output.
        if (!p.isEmpty())
            return int(Failed);
        out() << one.path << ": sound (version " << c.details.version << ", " << c.db.items.size() << " items)\n";
        return int(Success);
    });
}

int runDump(Request &r)
{
    Collection c(r, Pictures::Untouched);
    if (const int e = openCollection(r, c); e != kGoOn)
        return e;
    // The whole collection goes to standard output as one indented JSON document.
    out() << QJsonDocument(dumpJson(c.db, c.details.version)).toJson(QJsonDocument::Indented);
    return Success;
}

int runResave(Request &r)
{
    // The callback leaves the collection as it was read and returns kGoOn, so rewrite carries on
    // with unchanged data.
    return rewrite(
        r, [](CCollectionDB &) { return kGoOn; }, QStringLiteral("saved "));
}

int runSetPassword(Request &r)
{
    // Both checks run before rewrite is called, so a missing or refused password never opens the
    // file.
    if (!r.newPasswordGiven)
        return usageError(*r.command, QStringLiteral("set-password needs --new-password or --new-password-file"));
    if (!CCollectionDB::passwordAllowed(r.newPassword)) {
        err() << "bth: " << CCollectionDB::passwordRefusedText() << "\n";
        return Usage;
    }
    return rewrite(
        r,
        [&r](CCollectionDB &db) {
            // A collection for which cannotBeProtected holds is refused with Failed before
            // setPassword is reached.
            if (db.cannotBeProtected()) {
                err() << "bth: " << r.path << ": the password of a collection without items cannot be changed\n";
                return int(Failed);
            }
            db.setPassword(r.newPassword);
            return kGoOn;
        },
        r.newPassword.isEmpty() ? QStringLiteral("removed the password of ") : QStringLiteral("set the password of "));
}

int runCreateSample(Request &r)
{
    // storage is declared before db, so it is destroyed after it. db keeps storage's address for
    // its whole life.
    Collection::Store storage;
    CCollectionDB db(&storage, r.folders);
    QString error;
    if (!writeSampleCollection(db, r.path, &error)) {
        err() << "bth: " << error << "\n";
        return Failed;
    }
    // The item count is read from db after writeSampleCollection has filled it.
    out() << "wrote " << r.path << " with " << db.items.size() << " items\n";
    return Success;
}

int runNew(Request &r)
{
    if (!r.nameGiven)
        return usageError(*r.command, QStringLiteral("new needs --name NAME"));
    Collection::Store storage;
    CCollectionDB db(&storage, r.folders);
    QString created, error;
    // Name and path errors exit with Usage. An existing file or a failed save exits with Failed,
    // with the path in front of the message.
    switch (createCollectionFile(db, r.path, r.name, &created, &error)) {
    case CreateResult::Created:
        out() << "created " << created << " (" << db.fields.size() << " fields)\n";
        return Success;
    case CreateResult::BadName:
    case CreateResult::BadPath:
        err() << "bth: " << error << "\n";
        return Usage;
    case CreateResult::Exists:
    case CreateResult::SaveFailed:
        err() << "bth: " << r.path << ": " << error << "\n";
        return Failed;
    }
    // Reached only when the result matches none of the listed cases.
    return Failed;
}
