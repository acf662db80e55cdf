// bth: the command-line tool for collection files.
#include "app/appsettings.h"
#include "data/backup.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/picturefolder.h"
#include "data/storage.h"
#include "data/samplecollection.h"
#include "setup/createcollection.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTextStream>

#include <cmath>
#include <csignal>
#include <cstdio>

namespace {

const char *kUsage =
    "Usage: bth COMMAND [OPTIONS] FILE\n"
    "\n"
    "Work with Vorlix Vider Tomeharbourage collection files (.bth).\n"
    "\n"
    "Commands:\n"
    "  info FILE           name, version, items, fields, persons, filters, protection\n"
    "  dump FILE           the whole collection as JSON on standard output\n"
    "  verify FILE         read and check the file; exit 0 only for a sound file\n"
    "  resave FILE         read the file and save it again with the safe save\n"
    "                      (the previous file is kept as FILE.000)\n"
    "  backup FILE         make a backup copy in the backup folder of the settings,\n"
    "                      rotating the older copies (for scheduled backups)\n"
    "  restore BACKUP.bth  restore a backup copy (or any collection file) into the\n"
    "                      documents folder\n"
    "  create-sample FILE  write the sample collection of classics to FILE\n"
    "  new FILE --name NAME\n"
    "                      create an empty collection with the default book\n"
    "                      structure (FILE gains \".bth\" unless it ends in it)\n"
    "  set-password FILE   protect the collection with the new password given by\n"
    "                      --new-password or --new-password-file (an empty one\n"
    "                      removes the protection); a protected collection also\n"
    "                      needs its present password\n"
    "\n"
    "Options:\n"
    "  --name NAME         the name of the collection made by new\n"
    "  --password TEXT     the password of a protected collection (needed by\n"
    "                      dump, resave, backup, restore and set-password)\n"
    "  --password-file PATH\n"
    "                      read that password from the first line of a file, or\n"
    "                      of standard input when PATH is \"-\", so that it does\n"
    "                      not show in the list of processes\n"
    "  --new-password TEXT, --new-password-file PATH\n"
    "                      the new password of set-password, the same two ways;\n"
    "                      only Latin-1 characters can be used\n"
    "  --help              show this text and exit\n"
    "  --version           show the version and exit\n"
    "  --wait SECONDS      how long resave waits for another program saving the\n"
    "                      same file (default 10; 0 gives up at once)\n"
    "\n"
    "Exit codes: 0 success, 1 the file is unreadable, unsound or the operation\n"
    "failed, 2 wrong usage (also a password file that cannot be read, or a new\n"
    "password that cannot be used), 3 password missing or wrong.\n";

enum Exit { Success = 0, Failed = 1, Usage = 2, Refused = 3 };

QTextStream &out()
{
    static QTextStream s(stdout);
    return s;
}
QTextStream &err()
{
    static QTextStream s(stderr);
    return s;
}

// Reads a password from the first line of a file, or of standard input for
// "-" (each "-" takes the next line). The line end is not part of it.
bool readPasswordFile(const QString &path, QString *password)
{
    static QTextStream in(stdin);
    QString line;
    if (path == QLatin1String("-")) {
        in.setEncoding(QStringConverter::Utf8);
        if (in.atEnd())
            return false;
        line = in.readLine();
    } else {
        // A file or a pipe ("--password-file <(pass show books)"), not a folder.
        QFile f(path);
        if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly))
            return false;
        QByteArray bytes = f.readLine(64 * 1024);
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        line = QString::fromUtf8(bytes);
    }
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    *password = line;
    return true;
}

bool isProtected(const CCollectionDB &db)
{
    return db.passwordFlag != 0 && !db.password.isEmpty();
}

int checkAccess(const CCollectionDB &db, const QString &password, bool given)
{
    if (!isProtected(db))
        return Success;
    if (!given) {
        err() << "bth: the collection is protected by a password; give it with --password or --password-file\n";
        return Refused;
    }
    if (!db.checkPassword(password)) {
        err() << "bth: wrong password\n";
        return Refused;
    }
    return Success;
}

QJsonValue number(double d)
{
    return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QString::number(d));
}

QJsonArray intArray(const QList<qint32> &l)
{
    QJsonArray a;
    for (qint32 x : l)
        a.append(x);
    return a;
}

QJsonValue valueJson(FieldType type, const FieldValue &v)
{
    switch (type) {
    case FT::Number:
        return number(v.toDouble());
    case FT::Integer:
    case FT::Date:
    case FT::Rating:
    case FT::SingleImage:
    case FT::Code12:
        return v.toInt();
    case FT::String:
    case FT::Text:
    case FT::Category:
    case FT::FixedCategory:
        return v.text();
    case FT::ImageList:
    case FT::CategorySet:
        return intArray(v.intList());
    case FT::Icon: {
        const IconValue ic = v.icon();
        return QJsonObject{{QStringLiteral("imageNo"), ic.imageNo},
                           {QStringLiteral("cacheKey"), QString::number(ic.cacheKey)},
                           {QStringLiteral("icon"), QStringLiteral("%1x%2").arg(ic.icon.width()).arg(ic.icon.height())}};
    }
    case FT::TextList:
        return QJsonArray::fromStringList(v.textList());
    default:
        return QJsonValue();
    }
}

QJsonArray recordJson(const CCollectionDB &db, const ItemRec &item)
{
    QJsonArray a;
    for (int i = 0; i < db.fields.size() && i < item.values.size(); ++i)
        a.append(valueJson(db.fields.at(i).type, item.values.at(i)));
    return a;
}

QJsonObject condJson(const FilterCond &c)
{
    QJsonObject o{{QStringLiteral("joiner"), c.joiner}, {QStringLiteral("op"), c.op},
                  {QStringLiteral("field"), c.field}, {QStringLiteral("value"), c.value},
                  {QStringLiteral("caseSensitive"), c.caseSensitive}};
    QJsonArray ch;
    for (const FilterCond &x : c.children)
        ch.append(condJson(x));
    o.insert(QStringLiteral("children"), ch);
    return o;
}

QString sizeText(const QImage &img)
{
    return img.isNull() ? QString() : QStringLiteral("%1x%2").arg(img.width()).arg(img.height());
}

QJsonObject dumpJson(const CCollectionDB &db, qint32 version)
{
    QJsonObject header{{QStringLiteral("name"), db.name},
                       {QStringLiteral("collectionId"), db.collectionId},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("passwordFlag"), db.passwordFlag},
                       {QStringLiteral("password"), db.password},
                       {QStringLiteral("headerValue"), db.headerValue},
                       {QStringLiteral("image"), sizeText(db.image)}};
    QJsonArray fields;
    for (const FieldDef &f : db.fields) {
        fields.append(QJsonObject{
            {QStringLiteral("type"), f.type}, {QStringLiteral("typeName"), CCollectionDB::typeName(f.type)},
            {QStringLiteral("caption"), f.caption}, {QStringLiteral("note"), f.note},
            {QStringLiteral("key"), f.key}, {QStringLiteral("choices"), QJsonArray::fromStringList(f.choices)},
            {QStringLiteral("columnOrder"), f.columnOrder}, {QStringLiteral("kind"), f.kind},
            {QStringLiteral("groupNo"), f.groupNo},
            {QStringLiteral("positions"), intArray({f.labelPos, f.editorPos, f.pos3, f.pos4})},
            {QStringLiteral("sizes"), intArray({f.labelSize, f.editorSize, f.size3, f.size4})},
            {QStringLiteral("columnWidth"), f.columnWidth}, {QStringLiteral("columnMode"), f.columnMode},
            {QStringLiteral("previewOrder"), f.previewOrder}, {QStringLiteral("previewSection"), f.previewSection},
            {QStringLiteral("previewStyle"), f.previewStyle}});
    }
    QJsonArray groups;
    for (const FieldGroup &g : db.groups)
        groups.append(QJsonObject{{QStringLiteral("name"), g.name}, {QStringLiteral("icon"), sizeText(g.icon)}});
    QJsonArray items;
    for (const ItemRec *item : db.items)
        items.append(recordJson(db, *item));
    QJsonArray persons;
    for (const PersonRec &p : db.persons)
        persons.append(QJsonObject{
            {QStringLiteral("firstName"), p.firstName}, {QStringLiteral("lastName"), p.lastName},
            {QStringLiteral("pseudonym"), p.pseudonym}, {QStringLiteral("links"), p.links},
            {QStringLiteral("info"), p.info}, {QStringLiteral("notes2"), p.notes2},
            {QStringLiteral("born"), p.born}, {QStringLiteral("died"), p.died},
            {QStringLiteral("gender"), p.gender}, {QStringLiteral("extra1"), p.extra1},
            {QStringLiteral("photos"), intArray(p.photos)}, {QStringLiteral("extra2"), p.extra2}});
    QJsonArray filters;
    for (const FilterDef &fd : db.filters) {
        QJsonArray conds;
        for (const FilterCond &c : fd.conds)
            conds.append(condJson(c));
        filters.append(QJsonObject{{QStringLiteral("name"), fd.name}, {QStringLiteral("conditions"), conds}});
    }
    QJsonObject view{{QStringLiteral("rowHeight"), db.rowHeight},
                     {QStringLiteral("viewText"), db.viewText},
                     {QStringLiteral("currencyFormat"), db.currencyFormat},
                     {QStringLiteral("currencyPosition"), db.currencyPosition},
                     {QStringLiteral("currencySymbol"), db.currencySymbol},
                     {QStringLiteral("sortState"), db.sortState},
                     {QStringLiteral("currentCategory"), db.currentCategory}};
    return QJsonObject{{QStringLiteral("header"), header},       {QStringLiteral("fields"), fields},
                       {QStringLiteral("groups"), groups},       {QStringLiteral("defaults"), recordJson(db, db.defaults)},
                       {QStringLiteral("items"), items},         {QStringLiteral("persons"), persons},
                       {QStringLiteral("filters"), filters},     {QStringLiteral("view"), view}};
}

// Problems that make a readable file unsound.
QStringList problems(const CCollectionDB &db, qint64 trailing, const QStringList &damagedPictures,
                     const QString &imageFolder)
{
    QStringList p;
    for (const QString &picture : damagedPictures)
        p << CollectionFile::pictureLeftOutText(picture);
    if (trailing > 0)
        p << QStringLiteral("%1 bytes follow the end of the collection").arg(trailing);
    QSet<QString> keys;
    for (int i = 0; i < db.fields.size(); ++i) {
        const FieldDef &f = db.fields.at(i);
        if (!FT::isValid(f.type))
            p << QStringLiteral("field %1 (%2) has the unknown type %3").arg(i).arg(f.key).arg(f.type);
        if (keys.contains(f.key))
            p << QStringLiteral("field %1 repeats the key \"%2\"").arg(i).arg(f.key);
        keys.insert(f.key);
        if (f.groupNo < 0 || f.groupNo > db.groups.size())
            p << QStringLiteral("field %1 (%2) names the missing tab %3").arg(i).arg(f.key).arg(f.groupNo);
    }
    for (int k = 0; k < db.filters.size(); ++k)
        for (const FilterCond &c : db.filters.at(k).conds) {
            QList<FilterCond> all{c};
            all += c.children;
            for (const FilterCond &x : all)
                if (x.field < 0 || x.field >= db.fields.size())
                    p << QStringLiteral("filter \"%1\" names the missing field %2").arg(db.filters.at(k).name).arg(x.field);
        }
    QSet<qint32> pictures;
    for (const ItemRec *item : db.items)
        for (int i = 0; i < db.fields.size(); ++i) {
            if (db.fields.at(i).type == FT::ImageList)
                for (qint32 n : item->values.at(i).intList())
                    pictures.insert(n);
            if (db.fields.at(i).type == FT::SingleImage && item->values.at(i).toInt() != 0)
                pictures.insert(item->values.at(i).toInt());
        }
    for (const PersonRec &pr : db.persons)
        for (qint32 n : pr.photos)
            pictures.insert(n);
    CStorage names;
    names.imageFolder = imageFolder;
    int missing = 0;
    for (qint32 n : std::as_const(pictures))
        if (!QFileInfo::exists(names.imageFileName(quint32(n))))
            ++missing;
    if (missing)
        p << QStringLiteral("%1 of %2 pictures are missing from %3").arg(missing).arg(pictures.size()).arg(imageFolder);
    return p;
}

} // namespace

int main(int argc, char *argv[])
{
    // A file-size limit makes a write fail with EFBIG, which the save reports,
    // instead of killing the tool.
    std::signal(SIGXFSZ, SIG_IGN);
    // Pictures and icons in collection files are read through Qt Gui.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));

    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        err() << kUsage;
        return Usage;
    }
    const QString cmd = args.takeFirst();
    if (cmd == QLatin1String("--help") || cmd == QLatin1String("-h") || cmd == QLatin1String("help")) {
        out() << kUsage;
        return Success;
    }
    if (cmd == QLatin1String("--version")) {
        out() << "bth " << TH_VERSION << "\n";
        // Where the program's data is found: beside the executable, else ../share/tomeharbourage/.
        const QString data = CAppSettings::locateDataFolder();
        out() << "data: " << data << (QFileInfo(data).isDir() ? "" : " (missing)") << "\n";
        return Success;
    }
    static const QStringList commands{QStringLiteral("info"), QStringLiteral("dump"), QStringLiteral("verify"),
                                      QStringLiteral("resave"), QStringLiteral("backup"), QStringLiteral("restore"),
                                      QStringLiteral("create-sample"), QStringLiteral("new"),
                                      QStringLiteral("set-password")};
    if (!commands.contains(cmd)) {
        err() << "bth: unknown command '" << cmd << "'\n\n" << kUsage;
        return Usage;
    }

    QString password;
    bool passwordGiven = false;
    QString newPassword;
    bool newPasswordGiven = false;
    QString name;
    bool nameGiven = false;
    int waitMs = CollectionFile::kLockWaitMs;
    QStringList files;
    // --password, --password-file, --new-password and --new-password-file, in
    // both the "--option VALUE" and the "--option=VALUE" form.
    auto passwordOption = [&](int &i, bool *handled) -> int {
        *handled = false;
        const QString a = args.at(i);
        for (const bool fresh : {false, true}) {
            const QString opt = fresh ? QStringLiteral("--new-password") : QStringLiteral("--password");
            for (const bool fromFile : {false, true}) {
                const QString o = fromFile ? opt + QStringLiteral("-file") : opt;
                QString value;
                if (a == o) {
                    if (i + 1 >= args.size()) {
                        err() << "bth: " << o << " needs a value\n";
                        return Usage;
                    }
                    value = args.at(++i);
                } else if (a.startsWith(o + QLatin1Char('='))) {
                    value = a.mid(o.size() + 1);
                } else {
                    continue;
                }
                *handled = true;
                QString &target = fresh ? newPassword : password;
                if (fromFile && !readPasswordFile(value, &target)) {
                    err() << "bth: cannot read a password from " << (value == QLatin1String("-") ? QStringLiteral("standard input") : value) << "\n";
                    return Usage;
                }
                if (!fromFile)
                    target = value;
                (fresh ? newPasswordGiven : passwordGiven) = true;
                return Success;
            }
        }
        return Success;
    };
    for (int i = 0; i < args.size(); ++i) {
        bool handled = false;
        const int r = passwordOption(i, &handled);
        if (r != Success)
            return r;
        if (handled)
            continue;
        if (args.at(i) == QLatin1String("--wait") || args.at(i).startsWith(QLatin1String("--wait="))) {
            QString value;
            if (args.at(i) == QLatin1String("--wait")) {
                if (i + 1 >= args.size()) {
                    err() << "bth: --wait needs a number of seconds\n";
                    return Usage;
                }
                value = args.at(++i);
            } else {
                value = args.at(i).mid(7);
            }
            bool ok = false;
            const int seconds = value.toInt(&ok);
            if (!ok || seconds < 0 || seconds > 3600) {
                err() << "bth: --wait needs a number of seconds from 0 to 3600\n";
                return Usage;
            }
            waitMs = seconds * 1000;
        } else if (args.at(i) == QLatin1String("--name")) {
            if (i + 1 >= args.size()) {
                err() << "bth: --name needs a value\n";
                return Usage;
            }
            name = args.at(++i);
            nameGiven = true;
        } else if (args.at(i).startsWith(QLatin1String("--name="))) {
            name = args.at(i).mid(7);
            nameGiven = true;
        } else if (args.at(i).startsWith(QLatin1String("--"))) {
            err() << "bth: unknown option '" << args.at(i) << "'\n";
            return Usage;
        } else {
            files << args.at(i);
        }
    }
    if (files.size() != 1) {
        err() << "bth: " << cmd << " needs exactly one FILE\n\n" << kUsage;
        return Usage;
    }
    const QString path = files.first();
    if (cmd == QLatin1String("set-password")) {
        if (!newPasswordGiven) {
            err() << "bth: set-password needs --new-password or --new-password-file\n\n" << kUsage;
            return Usage;
        }
        if (!CCollectionDB::passwordAllowed(newPassword)) {
            err() << "bth: " << CCollectionDB::passwordRefusedText() << "\n";
            return Usage;
        }
    } else if (newPasswordGiven) {
        err() << "bth: only set-password takes a new password\n";
        return Usage;
    }

    // The program's settings are read (backup folder and count) and never
    // written: the tool changes no file of the program's own.
    CAppSettings settings;
    settings.readOnly = true;
    settings.load();

    if (cmd == QLatin1String("new")) {
        if (!nameGiven) {
            err() << "bth: new needs --name NAME\n\n" << kUsage;
            return Usage;
        }
        CStorage storage;
        storage.keepIconCache = false;
        CCollectionDB db(&storage, &settings);
        QString created, error;
        switch (createCollectionFile(db, path, name, &created, &error)) {
        case CreateResult::Created:
            out() << "created " << created << " (" << db.fields.size() << " fields)\n";
            return Success;
        case CreateResult::BadName:
        case CreateResult::BadPath:
            err() << "bth: " << error << "\n";
            return Usage;
        case CreateResult::Exists:
        case CreateResult::SaveFailed:
            err() << "bth: " << path << ": " << error << "\n";
            return Failed;
        }
        return Failed;
    }

    if (cmd == QLatin1String("create-sample")) {
        CStorage storage;
        storage.keepIconCache = false;
        CCollectionDB db(&storage, &settings);
        QString error;
        if (!writeSampleCollection(db, path, &error)) {
            err() << "bth: " << error << "\n";
            return Failed;
        }
        out() << "wrote " << path << " with " << db.items.size() << " items\n";
        return Success;
    }

    const bool readOnly = cmd == QLatin1String("info") || cmd == QLatin1String("dump") || cmd == QLatin1String("verify");
    // Reading commands touch no folder: without an image store the reader
    // makes no folders and rebuilds no thumbnails.
    CStorage storage;
    storage.keepIconCache = false; // the program's, not the tool's
    CCollectionDB db(readOnly ? nullptr : &storage, &settings);
    // resave and set-password hold the lock on the file from reading it to
    // writing it back, so that no other save comes in between.
    CollectionFile::Lock lock;
    if (cmd == QLatin1String("resave") || cmd == QLatin1String("set-password")) {
        QString why;
        switch (lock.acquire(path, waitMs, &why)) {
        case CollectionFile::Lock::Locked:
        case CollectionFile::Lock::NoFile: // reading it says why
            break;
        case CollectionFile::Lock::Busy:
            err() << "bth: " << path << ": Another program is saving this collection; it was not saved."
                  << " Try again in a moment.\n";
            return Failed;
        case CollectionFile::Lock::Failed:
            err() << "bth: " << path << ": the file could not be locked for saving (" << why << ")\n";
            return Failed;
        }
    }
    // The same reader as the program's: a file that is not a regular one is
    // refused before it is opened for reading, and only the bytes the
    // collection needs are read.
    CollectionFile::ReadDetails details;
    const int result = CollectionFile::load(db, path, &details);
    const qint32 version = details.version;
    const qint64 trailing = details.trailing;
    if (result != CollectionFile::Ok) {
        err() << "bth: " << path << ": " << CollectionFile::resultText(result, &details) << "\n";
        return Failed;
    }
    if (lock.isHeld())
        db.diskIdentity = lock.identity();
    // Damaged pictures were left out; verify counts them as problems.
    if (cmd != QLatin1String("verify"))
        for (const QString &picture : std::as_const(details.damagedPictures))
            err() << "bth: " << path << ": warning: " << CollectionFile::pictureLeftOutText(picture) << "\n";

    if (cmd == QLatin1String("info")) {
        out() << "name: " << db.name << "\n"
              << "version: " << version << "\n"
              << "items: " << db.items.size() << "\n"
              << "fields: " << db.fields.size() << "\n"
              << "persons: " << db.persons.size() << "\n"
              << "filters: " << db.filters.size() << "\n"
              << "protected: " << (isProtected(db) ? "yes" : "no") << "\n";
        return Success;
    }
    if (cmd == QLatin1String("verify")) {
        const QStringList p = problems(db, trailing, details.damagedPictures, CPictureFolder::path(path) + QLatin1Char('/'));
        for (const QString &s : p)
            err() << "bth: " << path << ": " << s << "\n";
        if (!p.isEmpty())
            return Failed;
        out() << path << ": sound (version " << version << ", " << db.items.size() << " items)\n";
        return Success;
    }

    const int access = checkAccess(db, password, passwordGiven);
    if (access != Success)
        return access;

    if (cmd == QLatin1String("dump")) {
        out() << QJsonDocument(dumpJson(db, version)).toJson(QJsonDocument::Indented);
        return Success;
    }
    if (cmd == QLatin1String("set-password")) {
        if (db.cannotBeProtected()) {
            err() << "bth: " << path << ": the password of a collection without items cannot be changed\n";
            return Failed;
        }
        db.setPassword(newPassword);
    }
    if (cmd == QLatin1String("resave") || cmd == QLatin1String("set-password")) {
        CollectionFile::SaveOptions options;
        options.heldLock = &lock;
        options.lockWaitMs = waitMs;
        const CollectionFile::SaveReport report = CollectionFile::saveFile(db, options);
        if (report.result != CollectionFile::SaveResult::Saved) {
            err() << "bth: " << path << ": " << report.text() << "\n";
            return Failed;
        }
        if (!report.warning.isEmpty())
            err() << "bth: " << path << ": " << report.warningText() << "\n";
        if (cmd == QLatin1String("set-password"))
            out() << (newPassword.isEmpty() ? "removed the password of " : "set the password of ");
        else
            out() << "saved ";
        out() << path;
        if (!report.previousPath.isEmpty())
            out() << " (previous file kept as " << report.previousPath << ")";
        out() << "\n";
        return Success;
    }
    if (cmd == QLatin1String("backup")) {
        if (settings.backupCount < 1) {
            err() << "bth: backups are off in the settings (count 0); nothing was copied\n";
            return Failed;
        }
        QString why;
        if (!CBackup::backupNow(db, settings, &why)) {
            err() << "bth: the backup of " << path << " failed: " << why << "\n";
            return Failed;
        }
        out() << "backed up to " << CBackup::copyFolder(settings, db, 0) << "\n";
        return Success;
    }
    // restore
    QString why;
    const QString restored = CBackup::restoreFromPath(path, settings, &why);
    if (restored.isEmpty()) {
        err() << "bth: " << path << " could not be restored: " << why << "\n";
        return Failed;
    }
    out() << "restored to " << restored << "\n";
    return Success;
}
