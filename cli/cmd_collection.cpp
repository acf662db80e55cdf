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

#include <QJsonDocument>

int runInfo(Request &r)
{
    Collection c(r, Pictures::Untouched);
    if (const int e = readCollection(r, c); e != kGoOn)
        return e;
    const CCollectionDB &db = c.db;
    out() << "name: " << db.name << "\n"
          << "version: " << c.details.version << "\n"
          << "items: " << db.items.size() << "\n"
          << "fields: " << db.fields.size() << "\n"
          << "persons: " << db.persons.size() << "\n"
          << "filters: " << db.filters.size() << "\n"
          << "protected: " << (isProtected(db) ? "yes" : "no") << "\n";
    return Success;
}

int runVerify(Request &r)
{
    Collection c(r, Pictures::Untouched);
    // Damaged pictures were left out; verify counts them as problems.
    if (const int e = readCollection(r, c, nullptr, true); e != kGoOn)
        return e;
    const QStringList p = problems(c.db, c.details.trailing, c.details.damagedPictures,
                                   CPictureFolder::path(r.path) + QLatin1Char('/'));
    for (const QString &s : p)
        err() << "bth: " << r.path << ": " << s << "\n";
    if (!p.isEmpty())
        return Failed;
    out() << r.path << ": sound (version " << c.details.version << ", " << c.db.items.size() << " items)\n";
    return Success;
}

int runDump(Request &r)
{
    Collection c(r, Pictures::Untouched);
    if (const int e = openCollection(r, c); e != kGoOn)
        return e;
    out() << QJsonDocument(dumpJson(c.db, c.details.version)).toJson(QJsonDocument::Indented);
    return Success;
}

int runResave(Request &r)
{
    return rewrite(r, [](CCollectionDB &) { return kGoOn; }, QStringLiteral("saved "));
}

int runSetPassword(Request &r)
{
    if (!r.newPasswordGiven)
        return usageError(*r.command, QStringLiteral("set-password needs --new-password or --new-password-file"));
    if (!CCollectionDB::passwordAllowed(r.newPassword)) {
        err() << "bth: " << CCollectionDB::passwordRefusedText() << "\n";
        return Usage;
    }
    return rewrite(
        r,
        [&r](CCollectionDB &db) {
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
    Collection::Store storage;
    CCollectionDB db(&storage, r.folders);
    QString error;
    if (!writeSampleCollection(db, r.path, &error)) {
        err() << "bth: " << error << "\n";
        return Failed;
    }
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
    return Failed;
}
