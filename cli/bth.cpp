// bth: the command-line tool for collection files.
#include "data/backup.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/fieldtypes.h"
#include "data/valuetext.h"
#include "editing/imagelist.h"
#include "data/picturefolder.h"
#include "data/programfolders.h"
#include "data/storage.h"
#include "setup/samplecollection.h"
#include "output/csvexchange.h"
#include "output/previewtemplate.h"
#include "output/reportbuilder.h"
#include "lookup/barcodereader.h"
#include "lookup/isbn.h"
#include "lookup/lookupfetcher.h"
#include "lookup/lookupitem.h"
#include "lookup/lookupprefs.h"
#include "lookup/lookupsession.h"
#include "lookup/lookupsource.h"
#include "setup/createcollection.h"
#include "app/appsettings.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>
#include <QTimer>
#include <QElapsedTimer>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include <vector>

namespace {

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
    // Static, so that a second "-" carries on after the line the first one took; a fresh stream
    // would start with an empty buffer and lose whatever the first had already read ahead.
    static QTextStream in(stdin);
    QString line;
    if (path == QLatin1String("-")) {
        in.setEncoding(QStringConverter::Utf8);
        // Empty standard input counts as unreadable, and the caller then exits with the usage
        // code.
        if (in.atEnd())
            return false;
        line = in.readLine();
    } else {
        // A file or a pipe ("--password-file <(pass show books)"), not a folder.
        QFile f(path);
        // A folder is refused even though it exists, and so is any path that cannot be opened.
        if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly))
            return false;
        struct stat st{};
        // The warning is given only for a regular file whose group or other read bits are set, so
        // a pipe from process substitution stays silent; reading goes on in either case.
        if (::fstat(f.handle(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IRGRP | S_IROTH)))
            err() << "bth: warning: " << path << " can be read by other users; only you should be able to read a "
                  << "password file (chmod 600 " << path << ")\n" << Qt::flush;
        // Only the first line is read, up to 64 KiB of it; an empty file gives an empty password,
        // which still counts as read.
        QByteArray bytes = f.readLine(64 * 1024);
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        line = QString::fromUtf8(bytes);
    }
    // A carriage return before the line end is removed for both sources, so a file saved with CRLF
    // line ends gives the same password.
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    *password = line;
    return true;
}

// Protection needs both the flag and a stored password; a flag without a password, or a password
// without the flag, reads as unprotected.
bool isProtected(const CCollectionDB &db)
{
    return db.passwordFlag != 0 && !db.password.isEmpty();
}

// An unprotected collection passes whether or not a password was given. A protected one needs a
// given password that checkPassword accepts, else the result is Refused (3). Because given is kept
// apart from the text, an empty --password still counts as given.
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

// Gives one JSON value per field, in field order. The loop stops at the shorter of the field list
// and the item's values, so an item with fewer values than fields yields a shorter array.
QJsonArray recordJson(const CCollectionDB &db, const ItemRec &item)
{
    QJsonArray a;
    for (int i = 0; i < db.fields.size() && i < item.values.size(); ++i)
        a.append(valueJson(db.fields.at(i).type, item.values.at(i)));
    return a;
}

// Recurses through the children, so nested conditions come out as nested objects at any depth.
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

// An empty string stands for no picture; otherwise the size is written as width x height, e.g.
// "120x80".
QString sizeText(const QImage &img)
{
    return img.isNull() ? QString() : QStringLiteral("%1x%2").arg(img.width()).arg(img.height());
}

// Builds the dump from eight sections. Field positions and sizes are grouped as four-element
// arrays, and "defaults" uses the same per-field encoding as each item.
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
            {QStringLiteral("positions"), jsonIntArray({f.labelPos, f.editorPos, f.pos3, f.pos4})},
            {QStringLiteral("sizes"), jsonIntArray({f.labelSize, f.editorSize, f.size3, f.size4})},
            {QStringLiteral("columnWidth"), f.columnWidth}, {QStringLiteral("columnMode"), f.columnMode},
            {QStringLiteral("previewOrder"), f.previewOrder}, {QStringLiteral("previewSection"), f.previewSection},
            {QStringLiteral("previewStyle"), f.previewStyle}});
    }
    QJsonArray groups;
    for (const FieldGroup &g : db.groups)
        groups.append(QJsonObject{{QStringLiteral("name"), g.name}, {QStringLiteral("icon"), sizeText(g.icon)}});
    QJsonArray items;
    for (const ItemPtr &item : db.items)
        items.append(recordJson(db, *item));
    QJsonArray persons;
    for (const PersonRec &p : db.persons)
        persons.append(QJsonObject{
            {QStringLiteral("firstName"), p.firstName}, {QStringLiteral("lastName"), p.lastName},
            {QStringLiteral("pseudonym"), p.pseudonym}, {QStringLiteral("links"), p.links},
            {QStringLiteral("info"), p.info}, {QStringLiteral("notes2"), p.notes2},
            {QStringLiteral("born"), p.born}, {QStringLiteral("died"), p.died},
            {QStringLiteral("gender"), p.gender}, {QStringLiteral("extra1"), p.extra1},
            {QStringLiteral("photos"), jsonIntArray(p.photos)}, {QStringLiteral("extra2"), p.extra2}});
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
    // trailing counts the bytes the reader found after the collection's end; zero or less means
    // none.
    if (trailing > 0)
        p << QStringLiteral("%1 bytes follow the end of the collection").arg(trailing);
    // Holds the keys seen so far: the first use of a key passes and each later use is reported, so
    // a key used three times gives two messages.
    QSet<QString> keys;
    for (int i = 0; i < db.fields.size(); ++i) {
        const FieldDef &f = db.fields.at(i);
        if (!FT::isValid(f.type))
            p << QStringLiteral("field %1 (%2) has the unknown type %3").arg(i).arg(f.key).arg(f.type);
        if (keys.contains(f.key))
            p << QStringLiteral("field %1 repeats the key \"%2\"").arg(i).arg(f.key);
        keys.insert(f.key);
        // groupNo may equal groups.size(): with three tabs, numbers 0 to 3 pass and 4 or -1 are
        // reported.
        if (f.groupNo < 0 || f.groupNo > db.groups.size())
            p << QStringLiteral("field %1 (%2) names the missing tab %3").arg(i).arg(f.key).arg(f.groupNo);
    }
    for (int k = 0; k < db.filters.size(); ++k)
        for (const FilterCond &c : db.filters.at(k).conds) {
            // A condition is checked together with its direct children; children of children are
            // not visited here.
            QList<FilterCond> all{c};
            all += c.children;
            for (const FilterCond &x : all)
                if (x.field < 0 || x.field >= db.fields.size())
                    p << QStringLiteral("filter \"%1\" names the missing field %2").arg(db.filters.at(k).name).arg(x.field);
        }
    // Picture numbers, not the icon's thumbnail (that lives in the icon cache).
    QList<int> pictureFields;
    // Collects the indices of fields whose type holds picture numbers; only these values are
    // searched below.
    for (int i = 0; i < db.fields.size(); ++i)
        if (fieldTypeInfo(db.fields.at(i).type).holdsPictures)
            pictureFields.append(i);
    QSet<qint32> pictures;
    for (const ItemPtr &item : db.items)
        for (int i : std::as_const(pictureFields)) {
            const FieldValue &v = item->values.at(i);
            // A value may hold a list of numbers or a single number. Both forms are collected, and
            // a single value of zero means no picture.
            if (const auto *list = std::get_if<QList<qint32>>(&v.storage()))
                for (qint32 n : *list)
                    pictures.insert(n);
            if (v.toInt() != 0)
                pictures.insert(v.toInt());
        }
    for (const PersonRec &pr : db.persons)
        for (qint32 n : pr.photos)
            pictures.insert(n);
    // A default CStorage is used only through imageFileName, to build the file names that pictures
    // have in the image folder.
    const CStorage names;
    int missing = 0;
    // Each distinct number is tested once, so two items sharing picture 7 count it once in both
    // the missing count and the total.
    for (qint32 n : std::as_const(pictures))
        if (!QFileInfo::exists(imageFolder + names.imageFileName(quint32(n), true)))
            ++missing;
    if (missing)
        p << QStringLiteral("%1 of %2 pictures are missing from %3").arg(missing).arg(pictures.size()).arg(imageFolder);
    return p;
}

// ---------------------------------------------------------------------------
// Options and commands. Every command is one function and one row of the
// table below; the general help, each command's help and each command's
// parser are made from that row.

enum class Opt { Name, Password, PasswordFile, NewPassword, NewPasswordFile, Wait, Copies, BackupFolder, AllFields,
                 // Each value maps to one QCommandLineOption in option(). Command rows list these
                 // values, and kAllOptions fixes their order in the general help.
                 DryRun, Html, Pdf, AddChoices };

// The program's usual number of backup copies; the tool never reads the
// program's settings, so a scheduled backup says otherwise with --copies.
constexpr int kDefaultCopies = 3;

// Returns the option's name, help text and value name; an option given no value name is a flag.
QCommandLineOption option(Opt o)
{
    switch (o) {
    case Opt::Name:
        return {QStringLiteral("name"), QStringLiteral("the name of the new collection"), QStringLiteral("NAME")};
    case Opt::Password:
        return {QStringLiteral("password"), QStringLiteral("the password of a protected collection"),
                QStringLiteral("TEXT")};
    case Opt::PasswordFile:
        return {QStringLiteral("password-file"),
                QStringLiteral("read that password from the first line of a file, or of standard input when PATH "
                               "is \"-\", so that it does not show in the list of processes"),
                QStringLiteral("PATH")};
    case Opt::NewPassword:
        return {QStringLiteral("new-password"),
                QStringLiteral("the new password (an empty one removes the protection); only Latin-1 characters "
                               "can be used"),
                QStringLiteral("TEXT")};
    case Opt::NewPasswordFile:
        return {QStringLiteral("new-password-file"),
                QStringLiteral("read the new password the same way as --password-file; from standard input it is "
                               "the line after the present password"),
                QStringLiteral("PATH")};
    case Opt::Wait:
        return {QStringLiteral("wait"),
                QStringLiteral("how long to wait for another program saving the same file (default 10; 0 gives "
                               "up at once)"),
                QStringLiteral("SECONDS")};
    case Opt::Copies:
        return {QStringLiteral("copies"),
                QStringLiteral("how many backup copies of the collection are kept, copy 0 the newest (default %1; "
                               "0 makes no copy)")
                    .arg(kDefaultCopies),
                QStringLiteral("N")};
    case Opt::AllFields:
        return {QStringLiteral("all-fields"),
                QStringLiteral("write every field that has a text form, in structure order, instead of the grid's "
                               "columns")};
    case Opt::DryRun:
        return {QStringLiteral("dry-run"), QStringLiteral("print what would be imported and change nothing")};
    case Opt::AddChoices:
        return {QStringLiteral("add-choices"),
                QStringLiteral("add the values of a Category Set that none of its choices names to its choices "
                               "(else they are left out and listed)")};
    case Opt::Html:
        return {QStringLiteral("html"),
                QStringLiteral("write the browsable HTML collection into the folder (index.html and items/)"),
                QStringLiteral("DIR")};
    case Opt::Pdf:
        return {QStringLiteral("pdf"),
                QStringLiteral("write the list report as a PDF file (\".pdf\" is added to a name without a "
                               "suffix)"),
                QStringLiteral("OUT.pdf")};
    case Opt::BackupFolder:
        return {QStringLiteral("backup-folder"),
                QStringLiteral("the folder the copies go in (default \"%1\")").arg(ProgramFolders::standard().backups),
                QStringLiteral("PATH")};
    }
    // Reached only for a value that none of the cases above handles.
    return QCommandLineOption(QStringLiteral("?"));
}
// Sets the order of the option section in the general help. An option left out of this list would
// still parse for its commands, but it would not be shown there.
const QList<Opt> kAllOptions{Opt::Name,         Opt::Password,     Opt::PasswordFile, Opt::NewPassword,
                             Opt::NewPasswordFile, Opt::Wait,   Opt::Copies,   Opt::BackupFolder,
                             Opt::AllFields,       Opt::DryRun, Opt::Html,     Opt::Pdf,
                             Opt::AddChoices};

// Added to every command parser and to every command's help, apart from the table rows.
QCommandLineOption helpOption()
{
    return {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this help and exit")};
}

// What the command line gave a command.
struct Request {
    QString command;
    QString path;
    QString password;
    // Kept apart from password, so an empty --password or an empty password line still counts as
    // given.
    bool passwordGiven = false;
    QString newPassword;
    bool newPasswordGiven = false;
    QString name;
    bool nameGiven = false;
    // In milliseconds; --wait is given in seconds and multiplied by 1000 in the parser.
    int waitMs = CollectionFile::kLockWaitMs;
    int copies = kDefaultCopies;
    // Starts as the command row's value. A dry-run import and report change it before reading, and
    // that decides whether the collection gets an image store.
    bool readOnly = false;
    // The second file of export-csv and import-csv.
    QString second;
    bool allFields = false;
    bool dryRun = false;
    bool addChoices = false;
    QString htmlFolder;
    QString pdfPath;
    // The program's folders as they are for this user; the program's
    // settings file is neither read nor written.
    ProgramFolders folders;
};

// One row drives the general help, the command's own help, the options its parser accepts, and the
// dispatch to run.
struct Command {
    const char *name;
    const char *arguments; // after the name in the usage line
    const char *summary;
    QList<Opt> options;
    bool readOnly; // changes nothing on disk
    // Returns one of the Exit codes.
    int (*run)(Request &);
    // Checked against the positional arguments in parseCommand; the commands with their own
    // parsers check their own counts.
    int files = 1; // file arguments: the collection, and for some commands one more
};

int runInfo(Request &);
int runDump(Request &);
int runVerify(Request &);
int runResave(Request &);
int runBackup(Request &);
int runRestore(Request &);
int runCreateSample(Request &);
int runNew(Request &);
int runSetPassword(Request &);
int runExportCsv(Request &);
int runImportCsv(Request &);
int runReport(Request &);
int runLookup(Request &);
int runAdd(Request &);
int runScan(Request &);

// The password options, which the reading commands accept.
const QList<Opt> kPasswords{Opt::Password, Opt::PasswordFile};

// A function-local static built on the first call, so the pointers that findCommand returns stay
// valid for the rest of the run.
const QList<Command> &commands()
{
    static const QList<Command> table{
        // info and verify need no password; they take one all the same, so that a
        // script may give it to every command.
        {"info", "FILE", "name, version, items, fields, persons, filters, protection", kPasswords, true, runInfo},
        {"dump", "FILE", "the whole collection as JSON on standard output", kPasswords, true, runDump},
        {"verify", "FILE", "read and check the file; exit 0 only for a sound file", kPasswords, true, runVerify},
        {"resave", "FILE",
         "read the file and save it again with the safe save (the previous file is kept as FILE.000)",
         {Opt::Password, Opt::PasswordFile, Opt::Wait}, false, runResave},
        {"backup", "FILE",
         "make a backup copy in the program's backup folder, rotating the older copies (for scheduled backups)",
         {Opt::Password, Opt::PasswordFile, Opt::Copies, Opt::BackupFolder}, false, runBackup},
        {"restore", "BACKUP.bth", "restore a backup copy (or any collection file) into the documents folder",
         kPasswords, false, runRestore},
        {"create-sample", "FILE", "write the sample collection of classics to FILE", {}, false, runCreateSample},
        {"new", "FILE --name NAME",
         "create an empty collection with the default book structure (FILE gains \".bth\" unless it ends in it)",
         {Opt::Name}, false, runNew},
        {"set-password", "FILE",
         "protect the collection with the new password given by --new-password or --new-password-file (an "
         "empty one removes the protection); a protected collection also needs its present password",
         {Opt::Password, Opt::PasswordFile, Opt::NewPassword, Opt::NewPasswordFile, Opt::Wait}, false,
         runSetPassword},
        {"export-csv", "FILE OUT.csv",
         "write the items as comma-separated text (UTF-8): a line of field keys, a line of captions, a line per "
         "item; the grid's columns, or every field with --all-fields",
         {Opt::Password, Opt::PasswordFile, Opt::AllFields}, true, runExportCsv, 2},
        {"import-csv", "FILE IN.csv",
         "add one item per line of a CSV file (or a Goodreads library export) through the safe save; with "
         "--dry-run only print what would be added",
         {Opt::Password, Opt::PasswordFile, Opt::Wait, Opt::DryRun, Opt::AddChoices}, false, runImportCsv, 2},
        {"report", "FILE --html DIR | --pdf OUT.pdf",
         "write the browsable HTML collection or the PDF list report of the collection's stored grid columns",
         {Opt::Password, Opt::PasswordFile, Opt::Html, Opt::Pdf}, true, runReport},
        // lookup and add read their own options (parseLookupCommand).
        {"lookup", "[--source S] [--timeout SECONDS] ISBN|WORDS...",
         "look a book up online and print the books found as JSON; S is openlibrary, googlebooks or amazon "
         "(default: the source last chosen in the program, first Open Library); the details of the books are "
         "fetched a few at a time, and all is over within --timeout (default 60)",
         {}, true, runLookup},
        {"add", "FILE --isbn ISBN [--isbn ISBN]... [--source S] [--allow-duplicates]",
         "look each ISBN up and add the first book found, with its cover, to the collection through the safe save; "
         "an ISBN already in the collection is skipped unless --allow-duplicates; a book whose cover does not "
         "come is added without it; the lookups end within --timeout SECONDS (default 60; also --password, "
         "--password-file, --wait)",
         {}, false, runAdd},
        // scan reads its own arguments (parseScanCommand).
        {"scan", "PICTURE...",
         "print the barcodes found in each picture (a photo of a book's back cover, say), one line per code; a "
         "picture without one is named on the error output; exit 1 when no picture held a code",
         {}, true, runScan, 0},
    };
    return table;
}

// Matches the first argument exactly, with case, against the row names; anything else gives
// nullptr.
const Command *findCommand(const QString &name)
{
    for (const Command &c : commands())
        if (name == QLatin1String(c.name))
            return &c;
    return nullptr;
}

// "  first" padded to the text column, then text wrapped to the line width.
QString columns(const QString &first, const QString &text)
{
    // The text starts at column 22 and is wrapped before column 79.
    constexpr int kColumn = 22, kWidth = 79;
    QString s = QStringLiteral("  ") + first;
    QString line;
    // A first column that would leave no space before column 22 goes on a line of its own. For
    // example, "  report FILE --html DIR | --pdf OUT.pdf" is 40 characters, so its text starts on
    // the next line, indented by 22.
    if (s.size() + 1 > kColumn) {
        s += QLatin1Char('\n');
        line = QString(kColumn, QLatin1Char(' '));
    } else {
        // Otherwise the first column is padded: "  info FILE" (11 characters) grows to 22, and the
        // text follows right after it.
        line = s.leftJustified(kColumn);
        s.clear();
    }
    // fresh marks a line that has no word yet, so a word longer than the width still goes onto an
    // empty line and is not moved again.
    bool fresh = true;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word moves to a new line when it would pass column 79, counting the space in front of
        // it.
        if (!fresh && line.size() + 1 + word.size() > kWidth) {
            s += line + QLatin1Char('\n');
            line = QString(kColumn, QLatin1Char(' '));
            fresh = true;
        }
        if (!fresh)
            line += QLatin1Char(' ');
        line += word;
        fresh = false;
    }
    return s + line + QLatin1Char('\n');
}

// One-letter names get a single dash and longer names get two, e.g. "-h, --help"; a value name
// follows after a space, e.g. "--wait SECONDS".
QString optionText(const QCommandLineOption &o)
{
    QStringList names;
    for (const QString &n : o.names())
        names << (n.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + n;
    QString s = names.join(QStringLiteral(", "));
    if (!o.valueName().isEmpty())
        s += QLatin1Char(' ') + o.valueName();
    return s;
}

// Builds the general help: the commands, then each option with the commands that take it, then the
// exit codes.
QString usageText()
{
    QString s = QStringLiteral("Usage: bth COMMAND [OPTIONS] FILE\n"
                               "       bth help COMMAND, or bth COMMAND --help: the command's own options\n"
                               "\n"
                               "Work with Vorlix Vider Tomeharbourage collection files (.bth).\n"
                               "\n"
                               "Commands:\n");
    for (const Command &c : commands())
        s += columns(QLatin1String(c.name) + QLatin1Char(' ') + QLatin1String(c.arguments),
                     QString::fromUtf8(c.summary));
    s += QStringLiteral("\nOptions (each taken only by the commands named):\n");
    // Each option lists the commands whose rows name it. lookup, add and scan have empty rows, so
    // they are never listed here.
    for (const Opt o : kAllOptions) {
        QStringList takers;
        for (const Command &c : commands())
            if (c.options.contains(o))
                takers << QLatin1String(c.name);
        const QCommandLineOption opt = option(o);
        s += columns(optionText(opt), opt.description() + QStringLiteral(" [") + takers.join(QStringLiteral(", "))
                                          + QLatin1Char(']'));
    }
    // --help and --version are handled in runTool and are not in the option table, so they are
    // added by hand.
    s += columns(QStringLiteral("--help"), QStringLiteral("show this text, or a command's own help, and exit"));
    s += columns(QStringLiteral("--version"), QStringLiteral("show the version and exit"));
    s += QStringLiteral("\n"
                        "Exit codes: 0 success, 1 the file is unreadable, unsound or the operation\n"
                        "failed, 2 wrong usage (also a password file that cannot be read, or a new\n"
                        "password that cannot be used), 3 password missing or wrong.\n");
    return s;
}

// Builds a command's own help: the usage line, the summary as a sentence, and only the options
// that command takes.
QString commandUsage(const Command &c)
{
    QString s = QStringLiteral("Usage: bth %1 %2%3\n\n")
                    .arg(QLatin1String(c.name), QLatin1String(c.arguments),
                         c.options.isEmpty() ? QString() : QStringLiteral(" [OPTIONS]"));
    // The summary as a sentence of its own, wrapped like the rest.
    QString summary = QString::fromUtf8(c.summary) + QLatin1Char('.');
    // The first letter is raised and a period is added, so "name, version, ..., protection"
    // becomes "Name, version, ..., protection.".
    summary[0] = summary.at(0).toUpper();
    QString line;
    for (const QString &word : summary.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Wraps at 79 columns like columns(), but with no indent.
        if (!line.isEmpty() && line.size() + 1 + word.size() > 79) {
            s += line + QLatin1Char('\n');
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    s += line + QStringLiteral("\n\nOptions:\n");
    for (const Opt o : c.options) {
        const QCommandLineOption opt = option(o);
        s += columns(optionText(opt), opt.description());
    }
    s += columns(optionText(helpOption()), helpOption().description());
    return s;
}

// The option as it was written, for messages.
QString written(const QStringList &args, const QString &name)
{
    // Returns the first argument that is the option itself or the option followed by "=", so
    // "--wait=5" is quoted as typed; with no match the dashed name is returned.
    const QString dashed = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    for (const QString &a : args)
        if (a == dashed || a.startsWith(dashed + QLatin1Char('=')))
            return a;
    return dashed;
}

// Parses a command's options into the request; returns -1 to go on, else the
// exit code.
int parseCommand(const Command &c, const QStringList &args, Request &r)
{
    // Each command gets a fresh parser that holds only its own options, so an option that belongs
    // to another command is reported as unknown.
    QCommandLineParser parser;
    // Options after FILE still count as options, so "bth resave FILE --wait 5" works.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOption(helpOption());
    for (const Opt o : c.options)
        parser.addOption(option(o));
    // QCommandLineParser takes the first element as the program name, which is why "bth" is put in
    // front.
    if (!parser.parse(QStringList{QStringLiteral("bth")} + args)) {
        if (!parser.unknownOptionNames().isEmpty()) {
            err() << "bth: unknown option '" << written(args, parser.unknownOptionNames().constFirst()) << "'\n";
            return Usage;
        }
        // The only other fault: an option that takes a value came last.
        const QString last = args.value(args.size() - 1);
        if (last == QLatin1String("--wait"))
            err() << "bth: --wait needs a number of seconds\n";
        else if (last == QLatin1String("--copies"))
            err() << "bth: --copies needs a number from 0 to 10\n";
        else if (last.startsWith(QLatin1Char('-')) && parser.errorText().contains(last))
            err() << "bth: " << last << " needs a value\n";
        else
            err() << "bth: " << parser.errorText() << "\n";
        return Usage;
    }
    // --help is checked before the file count below, so "bth info --help" needs no FILE.
    if (parser.isSet(QStringLiteral("help"))) {
        out() << commandUsage(c);
        return Success;
    }
    // In the order given: with "-" two password files read two lines of
    // standard input one after the other.
    QHash<QString, int> seen;
    // optionNames lists each use of an option in command-line order, and seen counts the uses per
    // name, so the k-th use gets the k-th value. For example, "--password-file -
    // --new-password-file -" reads the first line of standard input, then the second.
    for (const QString &n : parser.optionNames()) {
        const QString value = parser.values(n).value(seen[n]++);
        // The "new-" prefix sends the value to the new-password fields; the same branches serve
        // both passwords.
        const bool fresh = n.startsWith(QLatin1String("new-"));
        if (n == QLatin1String("password") || n == QLatin1String("new-password")) {
            (fresh ? r.newPassword : r.password) = value;
            (fresh ? r.newPasswordGiven : r.passwordGiven) = true;
        } else if (n.endsWith(QLatin1String("password-file"))) {
            if (!readPasswordFile(value, fresh ? &r.newPassword : &r.password)) {
                err() << "bth: cannot read a password from "
                      << (value == QLatin1String("-") ? QStringLiteral("standard input") : value) << "\n";
                return Usage;
            }
            (fresh ? r.newPasswordGiven : r.passwordGiven) = true;
        } else if (n == QLatin1String("wait")) {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            // The range is 0 to 3600 seconds; 0 is accepted and becomes a wait of 0 ms.
            if (!ok || seconds < 0 || seconds > 3600) {
                err() << "bth: --wait needs a number of seconds from 0 to 3600\n";
                return Usage;
            }
            // A repeated --wait overwrites the earlier one, so the last one counts.
            r.waitMs = seconds * 1000;
        } else if (n == QLatin1String("name")) {
            r.name = value;
            r.nameGiven = true;
        } else if (n == QLatin1String("copies")) {
            bool ok = false;
            const int copies = value.toInt(&ok);
            if (!ok || copies < 0 || copies > 10) {
                err() << "bth: --copies needs a number from 0 to 10\n";
                return Usage;
            }
            r.copies = copies;
        } else if (n == QLatin1String("all-fields")) {
            r.allFields = true;
        } else if (n == QLatin1String("dry-run")) {
            r.dryRun = true;
        } else if (n == QLatin1String("add-choices")) {
            r.addChoices = true;
        } else if (n == QLatin1String("html") || n == QLatin1String("pdf")) {
            // An empty value such as "--html=" is refused here; report checks later that exactly
            // one of the two is set.
            if (value.isEmpty()) {
                err() << "bth: --" << n << " needs a path\n";
                return Usage;
            }
            (n == QLatin1String("html") ? r.htmlFolder : r.pdfPath) = value;
        } else if (n == QLatin1String("backup-folder")) {
            if (value.isEmpty()) {
                err() << "bth: --backup-folder needs a folder\n";
                return Usage;
            }
            r.folders.backups = value;
        }
    }
    const QStringList files = parser.positionalArguments();
    // lookup, add and scan use their own parsers, so the commands parsed here need one or two
    // files.
    if (files.size() != c.files) {
        if (c.files == 1)
            err() << "bth: " << c.name << " needs exactly one FILE\n\n" << commandUsage(c);
        else
            err() << "bth: " << c.name << " needs " << c.arguments << "\n\n" << commandUsage(c);
        return Usage;
    }
    // files holds at least one entry here, because its size matched c.files.
    r.path = files.first();
    // Empty for the commands that take one file.
    r.second = files.value(1);
    // -1 tells runTool to go on and run the command.
    return -1;
}

// Reads the collection at r.path into db. With a lock, the file stays locked from reading it to writing it back, so that
// no other save comes in between. Returns -1 to go on, else the exit code.
int readCollection(const Request &r, CCollectionDB &db, CollectionFile::Lock *lock,
                   CollectionFile::ReadDetails &details)
{
    // Only rewrite passes a lock; the other readers read without one.
    if (lock) {
        QString why;
        // Waits up to r.waitMs for another saver to let go; Busy means that wait ran out.
        switch (lock->acquire(r.path, r.waitMs, &why)) {
        case CollectionFile::Lock::Locked:
        case CollectionFile::Lock::NoFile: // reading it says why
            break;
        case CollectionFile::Lock::Busy:
            err() << "bth: " << r.path << ": Another program is saving this collection; it was not saved."
                  << " Try again in a moment.\n";
            return Failed;
        case CollectionFile::Lock::Failed:
            err() << "bth: " << r.path << ": the file could not be locked for saving (" << why << ")\n";
            return Failed;
        }
    }
    // The same reader as the program's: a file that is not a regular one is
    // refused before it is opened for reading, and only the bytes the
    // collection needs are read.
    const int result = CollectionFile::load(db, r.path, &details);
    // On any result but Ok, the reader's own text, built from the details, is printed and the tool
    // exits with Failed.
    if (result != CollectionFile::Ok) {
        err() << "bth: " << r.path << ": " << CollectionFile::resultText(result, &details) << "\n";
        return Failed;
    }
    // The lock's identity of the file is stored in the collection, for the save that follows under
    // the same lock.
    if (lock && lock->isHeld())
        db.diskIdentity = lock->identity();
    // Damaged pictures were left out; verify counts them as problems.
    if (r.command != QLatin1String("verify"))
        for (const QString &picture : std::as_const(details.damagedPictures))
            err() << "bth: " << r.path << ": warning: " << CollectionFile::pictureLeftOutText(picture) << "\n";
    return -1;
}

// The image store of a command that writes; the icon cache is the
// program's, not the tool's.
struct Store : CStorage {
    Store() { keepIconCache = false; }
};

// A collection for a command to read into: a reading command's has no image
// store, so that reading it makes no folders and rebuilds no thumbnails.
// Each command reads one collection and the tool ends with the command, so
// the items are not freed one by one at the end: the system takes the
// memory back at once when the process exits.
struct Collection {
    Store storage;
    CCollectionDB db;
    // With readOnly set, the collection gets no image store; the Store member is still constructed
    // but goes unused.
    explicit Collection(const Request &r) : db(r.readOnly ? nullptr : &storage, r.folders) {}
    // The items are moved into a list that is never deleted, so their destructors do not run.
    ~Collection() { (void)new QList<ItemPtr>(std::move(db.items)); }
};

// Reads without a lock and without checking the password, so the header counts are printed for a
// protected collection too.
int runInfo(Request &r)
{
    Collection c(r);
    CCollectionDB &db = c.db;
    CollectionFile::ReadDetails details;
    // The init-statement keeps e scoped to the if; a value of e >= 0 is an exit code to return.
    if (const int e = readCollection(r, db, nullptr, details); e >= 0)
        return e;
    out() << "name: " << db.name << "\n"
          << "version: " << details.version << "\n"
          << "items: " << db.items.size() << "\n"
          << "fields: " << db.fields.size() << "\n"
          << "persons: " << db.persons.size() << "\n"
          << "filters: " << db.filters.size() << "\n"
          << "protected: " << (isProtected(db) ? "yes" : "no") << "\n";
    return Success;
}

// Exits 0 only when the file reads and problems() finds nothing. Damaged pictures enter the
// problem list here, in place of the warning that readCollection gives other commands.
int runVerify(Request &r)
{
    Collection c(r);
    CCollectionDB &db = c.db;
    CollectionFile::ReadDetails details;
    if (const int e = readCollection(r, db, nullptr, details); e >= 0)
        return e;
    // Pictures are looked up in the folder that CPictureFolder derives from the collection's path;
    // the slash is added so that file names can be appended.
    const QStringList p = problems(db, details.trailing, details.damagedPictures,
                                   CPictureFolder::path(r.path) + QLatin1Char('/'));
    for (const QString &s : p)
        err() << "bth: " << r.path << ": " << s << "\n";
    if (!p.isEmpty())
        return Failed;
    out() << r.path << ": sound (version " << details.version << ", " << db.items.size() << " items)\n";
    return Success;
}

// Unlike info and verify, dump needs the password of a protected collection before it prints every
// value.
int runDump(Request &r)
{
    Collection c(r);
    CCollectionDB &db = c.db;
    CollectionFile::ReadDetails details;
    if (const int e = readCollection(r, db, nullptr, details); e >= 0)
        return e;
    if (const int access = checkAccess(db, r.password, r.passwordGiven); access != Success)
        return access;
    out() << QJsonDocument(dumpJson(db, details.version)).toJson(QJsonDocument::Indented);
    return Success;
}

// Reads the file under its lock, lets change() alter the collection and saves
// it with the safe save; prints done, the path and where the previous file is.
int rewrite(Request &r, const std::function<int(CCollectionDB &)> &change, const QString &done)
{
    // The steps run in this order: read under the lock, check the password, record the pictures in
    // use, run change, then save while the lock is still held.
    Collection c(r);
    CCollectionDB &db = c.db;
    CollectionFile::Lock lock;
    CollectionFile::ReadDetails details;
    // The lock taken in readCollection is handed to saveFile below, so no other save can land
    // between the read and the write.
    if (const int e = readCollection(r, db, &lock, details); e >= 0)
        return e;
    // A missing or wrong password returns before change runs, so nothing is altered or saved.
    if (const int access = checkAccess(db, r.password, r.passwordGiven); access != Success)
        return access;
    // A picture nothing used before the change may still be needed by a
    // program that has the collection open (for an undo step, or a book it
    // has not saved yet): only what this change left unused goes.
    const QSet<quint32> usedBefore = CStorage::picturesOf(db);
    // change returns -1 to have the collection saved. Any other value, Success included, ends the
    // command without a save.
    if (const int e = change(db); e >= 0)
        return e;
    CollectionFile::SaveOptions options;
    options.heldLock = &lock;
    options.lockWaitMs = r.waitMs;
    // Only the pictures in use before the change, plus those the store wrote during it, may be
    // pruned by the save.
    options.prunableOnly = usedBefore + c.storage.written();
    const CollectionFile::SaveReport report = CollectionFile::saveFile(db, options);
    // Any result but Saved prints the save's own text and exits with Failed. A warning given
    // alongside a completed save still ends in success.
    if (report.result != CollectionFile::SaveResult::Saved) {
        err() << "bth: " << r.path << ": " << report.text() << "\n";
        return Failed;
    }
    if (!report.warning.isEmpty())
        err() << "bth: " << r.path << ": " << report.warningText() << "\n";
    // done is the verb printed before the path, e.g. "saved FILE (previous file kept as
    // FILE.000)".
    out() << done << r.path;
    if (!report.previousPath.isEmpty())
        out() << " (previous file kept as " << report.previousPath << ")";
    out() << "\n";
    return Success;
}

int runResave(Request &r)
{
    // The change alters nothing and asks for the save, so the file is read and written back
    // through rewrite.
    return rewrite(r, [](CCollectionDB &) { return -1; }, QStringLiteral("saved "));
}

int runSetPassword(Request &r)
{
    // Both checks run before the file is read, so a usage mistake never takes the lock.
    if (!r.newPasswordGiven) {
        err() << "bth: set-password needs --new-password or --new-password-file\n\n"
              << commandUsage(*findCommand(r.command));
        return Usage;
    }
    // passwordAllowed decides what is accepted (the option text speaks of Latin-1 characters); a
    // refused password exits with Usage.
    if (!CCollectionDB::passwordAllowed(r.newPassword)) {
        err() << "bth: " << CCollectionDB::passwordRefusedText() << "\n";
        return Usage;
    }
    return rewrite(
        r,
        [&r](CCollectionDB &db) {
            // Checked under the lock on the collection as read; it ends with Failed and no save.
            if (db.cannotBeProtected()) {
                err() << "bth: " << r.path << ": the password of a collection without items cannot be changed\n";
                return int(Failed);
            }
            db.setPassword(r.newPassword);
            return -1;
        },
        r.newPassword.isEmpty() ? QStringLiteral("removed the password of ") : QStringLiteral("set the password of "));
}

// Reads without a lock, checks the password, then copies. --copies 0 passes parsing but is refused
// here after the read, with Failed.
int runBackup(Request &r)
{
    Collection c(r);
    CCollectionDB &db = c.db;
    CollectionFile::ReadDetails details;
    if (const int e = readCollection(r, db, nullptr, details); e >= 0)
        return e;
    if (const int access = checkAccess(db, r.password, r.passwordGiven); access != Success)
        return access;
    if (r.copies < 1) {
        err() << "bth: --copies 0 keeps no backup copies; nothing was copied\n";
        return Failed;
    }
    QString why;
    if (!CBackup::backupNow(db, r.folders, r.copies, &why)) {
        err() << "bth: the backup of " << r.path << " failed: " << why << "\n";
        return Failed;
    }
    // Copy 0 is the newest, so the folder printed is the one just written.
    out() << "backed up to " << CBackup::copyFolder(r.folders, db, 0) << "\n";
    return Success;
}

// Restores only after the copy has been read and its password checked; the restore itself works
// from the file path.
int runRestore(Request &r)
{
    {
        // The copy is read first: an unreadable or protected one is refused
        // before anything is restored.
        Collection c(r);
        CCollectionDB &db = c.db;
        CollectionFile::ReadDetails details;
        if (const int e = readCollection(r, db, nullptr, details); e >= 0)
            return e;
        if (const int access = checkAccess(db, r.password, r.passwordGiven); access != Success)
            return access;
    }
    // The collection read above is gone by now. An empty result from restoreFromPath means
    // failure, and why says the reason.
    QString why;
    const QString restored = CBackup::restoreFromPath(r.path, r.folders, &why);
    if (restored.isEmpty()) {
        err() << "bth: " << r.path << " could not be restored: " << why << "\n";
        return Failed;
    }
    out() << "restored to " << restored << "\n";
    return Success;
}

// Takes no lock and no password: the sample is written straight to r.path with an image store
// attached, and the item count comes from the db it filled.
int runCreateSample(Request &r)
{
    Store storage;
    CCollectionDB db(&storage, r.folders);
    QString error;
    if (!writeSampleCollection(db, r.path, &error)) {
        err() << "bth: " << error << "\n";
        return Failed;
    }
    out() << "wrote " << r.path << " with " << db.items.size() << " items\n";
    return Success;
}

// --name is required; without it the command's help goes to standard error with Usage.
int runNew(Request &r)
{
    if (!r.nameGiven) {
        err() << "bth: new needs --name NAME\n\n" << commandUsage(*findCommand(r.command));
        return Usage;
    }
    Store storage;
    CCollectionDB db(&storage, r.folders);
    QString created, error;
    // Name and path mistakes give Usage, and an existing file or a failed save gives Failed.
    // created holds the path actually used, e.g. with ".bth" added.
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
    // Reached only for a result value that none of the cases names.
    return Failed;
}

// Reads the collection for a command that only reads it and checks the password.
int readForOutput(Request &r, CCollectionDB &db)
{
    // Shared by export-csv, import-csv --dry-run and report: reads without a lock, checks the
    // password, then rebuilds the grid's visible columns, which those outputs follow.
    CollectionFile::ReadDetails details;
    if (const int e = readCollection(r, db, nullptr, details); e >= 0)
        return e;
    if (const int access = checkAccess(db, r.password, r.passwordGiven); access != Success)
        return access;
    // Runs after the password check, so a refused collection never gets its columns rebuilt.
    db.rebuildVisibleColumns();
    return -1;
}

// The output file is the second positional argument, r.second.
int runExportCsv(Request &r)
{
    // Read without the image store: the export holds no pictures.
    Collection c(r);
    if (const int e = readForOutput(r, c.db); e >= 0)
        return e;
    QString why;
    // The column choice is made twice, once for the write and once for the count printed; both use
    // the same --all-fields flag.
    if (!Csv::exportFile(c.db, r.second, r.allFields ? Csv::Columns::AllFields : Csv::Columns::Grid, &why)) {
        err() << "bth: " << r.second << ": cannot be written (" << why << ")\n";
        return Failed;
    }
    out() << "exported " << c.db.items.size() << " items (" << Csv::exportFields(c.db, r.allFields ? Csv::Columns::AllFields : Csv::Columns::Grid).size()
          << " columns) to " << r.second << "\n";
    return Success;
}

// What an import read, for the user.
void printImport(const CCollectionDB &db, const Csv::ImportResult &ir, const QString &source)
{
    // Prints the encoding and format that were detected, the field each CSV column went to, and
    // the lines, records and choices that were left out.
    if (ir.utf16)
        out() << source << ": UTF-16 text\n";
    if (ir.goodreads)
        out() << source << ": a Goodreads library export\n";
    // Columns are numbered from 1; an empty match means the column was ignored.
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
    // choicesAfter is empty when the unknown values were left out and non-empty when --add-choices
    // added them, and that picks the closing line.
    if (!unknown.isEmpty())
        out() << (ir.choicesAfter.isEmpty() ? "  these values were left out (--add-choices adds them to the choices)\n"
                                            : "  these values were added to the choices\n");
    if (ir.skippedLong > 0)
        out() << "  " << ir.skippedLong << " records over 1 MB were skipped\n";
}

// Parses the CSV against db's fields. The four statuses named here stop the import with a message;
// every other status goes on.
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

// A dry run prints what the import would add. A real import goes through rewrite, so it is read,
// parsed and saved under one lock.
int runImportCsv(Request &r)
{
    if (r.dryRun) {
        // A dry run reads with no image store and no lock, so nothing on disk is touched.
        r.readOnly = true;
        Collection c(r);
        if (const int e = readForOutput(r, c.db); e >= 0)
            return e;
        Csv::ImportResult ir;
        if (!readImport(r, c.db, &ir))
            return Failed;
        printImport(c.db, ir, r.second);
        // Each would-be item is shown by the text of field 0 with its whitespace collapsed; with
        // no fields, each "+" is followed by nothing.
        const int first = c.db.fields.isEmpty() ? -1 : 0;
        for (const ItemPtr &item : std::as_const(ir.items))
            out() << "  + " << (first < 0 ? QString() : fieldFilterText(c.db, item.get(), first)).simplified() << "\n";
        out() << "would import " << ir.items.size() << " items into " << r.path << " (nothing was changed)\n";
        return Success;
    }
    // Filled in inside the change. The CSV is parsed against the collection as it was read under
    // the lock.
    int imported = 0;
    return rewrite(
        r,
        [&r, &imported](CCollectionDB &db) {
            Csv::ImportResult ir;
            if (!readImport(r, db, &ir))
                return int(Failed);
            printImport(db, ir, r.second);
            // applyTo puts the parsed items, and any new choices, into db; the save in rewrite
            // then writes them.
            Csv::applyTo(db, ir);
            imported = int(ir.items.size());
            out() << "imported " << imported << " items\n";
            return -1;
        },
        QStringLiteral("saved "));
}

// Writes exactly one of the two outputs, from the stored grid columns.
int runReport(Request &r)
{
    // Equal emptiness means neither path or both were given; either way the help is printed and
    // Usage returned.
    if (r.htmlFolder.isEmpty() == r.pdfPath.isEmpty()) {
        err() << "bth: report needs either --html DIR or --pdf OUT.pdf\n\n" << commandUsage(*findCommand(r.command));
        return Usage;
    }
    // The item pages copy pictures out of the image store, which is only
    // read.
    r.readOnly = false;
    Collection c(r);
    if (const int e = readForOutput(r, c.db); e >= 0)
        return e;
    // The stored grid columns and rows, shared by both outputs.
    const Report::Table table = Report::storedTable(c.db);
    if (!r.pdfPath.isEmpty()) {
        QString written;
        // written receives the path actually used, e.g. with ".pdf" added to a name without a
        // suffix, and the messages show that path.
        if (!Report::writePdfListReport(c.db, table, r.pdfPath, Report::Progress(), &written)) {
            err() << "bth: " << written << ": cannot be written\n";
            return Failed;
        }
        out() << "wrote the list report of " << table.rows.size() << " items to " << written << "\n";
        return Success;
    }
    const Report::HtmlOutcome o =
        Report::writeHtmlCollection(c.db, table, Preview::generatedTemplate(c.db.fields), r.htmlFolder);
    if (o.status != Report::HtmlOutcome::Written) {
        err() << "bth: " << r.htmlFolder << ": cannot be created\n";
        return Failed;
    }
    out() << "wrote " << r.htmlFolder << "/index.html and " << o.pages << " item pages (" << o.pictures
          << " pictures copied)\n";
    return Success;
}


// ---------------------------------------------------------------------------
// Online lookup: "lookup" and "add" use the program's lookup sources, hosts
// and limits.

struct LookupArgs {
    QString source;          // empty: the source last chosen in the program
    QStringList words;       // lookup: the ISBN or words
    QStringList isbns;       // add
    bool allowDuplicates = false;
    int timeoutMs = 60000;   // the whole command's lookups
};
// Filled by parseLookupCommand and read by runLookup and runAdd, because Request has no fields for
// these options.
LookupArgs g_lookup;

// The lookups of a command end by this time.
QElapsedTimer g_lookupClock;
// Milliseconds left of the command's limit, never below 0: with the default 60000 and 61 s gone,
// it is 0.
int lookupTimeLeft()
{
    return int(qMax<qint64>(0, g_lookup.timeoutMs - g_lookupClock.elapsed()));
}
// The time limit of the next request: its own, within what is left.
int requestTimeout()
{
    // Never less than 1 ms. A request gets its own limit or the time left, whichever is smaller;
    // with 200 ms left it gets at most 200 ms, and with 0 left it gets 1.
    return qMax(1, qMin(CLookupFetcher::kTimeoutMs, lookupTimeLeft()));
}

// Parses lookup and add by hand, with the same "-1 to go on" convention as parseCommand.
int parseLookupCommand(const Command &c, const QStringList &args, Request &r)
{
    // The same parser serves both commands; only add accepts --isbn, --allow-duplicates, the
    // password options and --wait.
    const bool add = c.run == runAdd;
    QStringList positional;
    bool onlyFiles = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args.at(i);
        // Takes the value from "--name=value" or from the next argument, which it consumes by
        // moving i; returns false when the option is the last argument.
        auto value = [&](const QString &name, QString *v) {
            if (a.startsWith(name + QLatin1Char('='))) {
                *v = a.mid(name.size() + 1);
                return true;
            }
            if (i + 1 >= args.size())
                return false;
            *v = args.at(++i);
            return true;
        };
        // The part before "=", so "--timeout=30" and "--timeout 30" reach the same branch.
        const QString name = a.section(QLatin1Char('='), 0, 0);
        // Plain words and a lone "-" are positional, and so is everything after "--".
        if (onlyFiles || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            positional << a;
            continue;
        }
        QString v;
        if (a == QLatin1String("--")) {
            onlyFiles = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out() << commandUsage(c);
            return Success;
        } else if (name == QLatin1String("--source")) {
            // "--source=" with nothing after it, or a name that is not among the ids, is refused.
            if (!value(name, &v) || !LookupSource::ids().contains(v)) {
                err() << "bth: --source needs one of " << LookupSource::ids().join(QStringLiteral(", ")) << "\n";
                return Usage;
            }
            g_lookup.source = v;
        } else if (add && name == QLatin1String("--isbn")) {
            if (!value(name, &v)) {
                err() << "bth: --isbn needs an ISBN\n";
                return Usage;
            }
            g_lookup.isbns << v; // one each, as every option takes
        } else if (name == QLatin1String("--timeout")) {
            bool ok = false;
            // A missing value gives -1, which fails the range check just as a non-number does.
            const int seconds = value(name, &v) ? v.toInt(&ok) : -1;
            if (!ok || seconds < 1 || seconds > 3600) {
                err() << "bth: --timeout needs a number of seconds from 1 to 3600\n";
                return Usage;
            }
            g_lookup.timeoutMs = seconds * 1000;
        } else if (add && a == QLatin1String("--allow-duplicates")) {
            g_lookup.allowDuplicates = true;
        } else if (add && (name == QLatin1String("--password") || name == QLatin1String("--password-file"))) {
            if (!value(name, &v)) {
                err() << "bth: " << name << " needs a value\n";
                return Usage;
            }
            if (name == QLatin1String("--password")) {
                r.password = v;
            } else if (!readPasswordFile(v, &r.password)) {
                err() << "bth: cannot read a password from "
                      << (v == QLatin1String("-") ? QStringLiteral("standard input") : v) << "\n";
                return Usage;
            }
            r.passwordGiven = true;
        } else if (add && name == QLatin1String("--wait")) {
            bool ok = false;
            const int seconds = value(name, &v) ? v.toInt(&ok) : -1;
            if (!ok || seconds < 0 || seconds > 3600) {
                err() << "bth: --wait needs a number of seconds from 0 to 3600\n";
                return Usage;
            }
            r.waitMs = seconds * 1000;
        } else {
            err() << "bth: unknown option '" << a << "'\n";
            return Usage;
        }
    }
    // add needs exactly one FILE and at least one --isbn; lookup needs some query text.
    if (add) {
        if (positional.size() != 1) {
            err() << "bth: add needs exactly one FILE\n\n" << commandUsage(c);
            return Usage;
        }
        if (g_lookup.isbns.isEmpty()) {
            err() << "bth: add needs --isbn ISBN\n\n" << commandUsage(c);
            return Usage;
        }
        r.path = positional.first();
    } else {
        g_lookup.words = positional;
        // Whitespace alone counts as no query: the squeezed, joined words must leave something.
        if (squeezed(positional.join(QLatin1Char(' '))).isEmpty()) {
            err() << "bth: lookup needs an ISBN or words\n\n" << commandUsage(c);
            return Usage;
        }
    }
    return -1;
}

// The program's settings as far as the lookup reads them: the data folder
// and the application-data folder with their hosts.cfg files.
struct LookupSetup {
    CAppSettings settings;
    CLookupSession session;
    // Members are built in declaration order, so settings exists before session reads its folders.
    LookupSetup() : settings(nullptr, ProgramFolders::locateDataFolder()), session(settings.folders())
    {
        // An empty --source falls back to the source stored in the program's lookup preferences.
        const QString id = g_lookup.source.isEmpty() ? LookupPrefs::source(settings.appDataFolder) : g_lookup.source;
        session.setSource(id);
    }
};

// What a source is asked for the text: an ISBN as its digits (an ISBN-10 as
// its ISBN-13 where the source needs one), anything else as words.
void splitQuery(const CLookupSession &session, const QString &text, QString *words, QString *isbn)
{
    // The text is squeezed before it is tested and sent.
    const QString t = squeezed(text);
    static const QRegularExpression isbnLike(QStringLiteral("^[0-9][0-9 -]*[0-9Xx]$"));
    const QString normal = Isbn::normalized(t);
    // Only text shaped like an ISBN, whose normalized form has 10 or 13 characters, is sent as an
    // ISBN. "1984" has the shape but only 4 characters, so it is searched as words.
    if (isbnLike.match(t).hasMatch() && (normal.size() == 10 || normal.size() == 13)) {
        const QString as13 = Isbn::toIsbn13(normal);
        *isbn = session.sourceId() == QLatin1String("amazon") || as13.isEmpty() ? normal : as13;
        words->clear();
    } else {
        *words = t;
        isbn->clear();
    }
}

// Runs the event loop until done() holds.
void waitFor(const std::function<bool()> &done)
{
    // done is tested before each round of events, so a condition that already holds returns at
    // once; each round waits up to 100 ms.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

// Searches; the hits, or an empty list with why set on a failure.
QList<LookupHit> searchNow(CLookupSession &session, const QString &words, const QString &isbn, QString *why)
{
    // finished is set by either signal, or at once when the search does not start.
    bool finished = false;
    QList<LookupHit> hits;
    // The handlers write into this function's locals and are disconnected before the return.
    const auto a = QObject::connect(&session, &CLookupSession::searchDone, [&](const QList<LookupHit> &h) {
        hits = h;
        finished = true;
    });
    const auto b = QObject::connect(&session, &CLookupSession::searchFailed, [&](const QString &w) {
        *why = w;
        finished = true;
    });
    // A search that does not start leaves hits empty and why unchanged.
    if (!session.search(words, isbn))
        finished = true;
    waitFor([&]() { return finished; });
    QObject::disconnect(a);
    QObject::disconnect(b);
    session.cancelSearch(); // the command needs no thumbnails
    return hits;
}

// The book of a hit with its details (and cover); false with why on a failure.
bool fetchNow(CLookupSession &session, const LookupHit &hit, StoreItemInfo *info, QString *why, bool withCover = true)
{
    // ok becomes true only through itemReady; an itemFailed leaves it false and sets why.
    bool finished = false, ok = false;
    const auto a = QObject::connect(&session, &CLookupSession::itemReady, [&](const StoreItemInfo &i) {
        *info = i;
        ok = finished = true;
    });
    const auto b = QObject::connect(&session, &CLookupSession::itemFailed, [&](const QString &w) {
        *why = w;
        finished = true;
    });
    session.fetchItem(hit, withCover);
    waitFor([&]() { return finished; });
    QObject::disconnect(a);
    QObject::disconnect(b);
    return ok;
}

// Turns a book into the JSON object that lookup prints, one object per hit.
QJsonObject bookJson(const StoreItemInfo &info)
{
    QJsonObject o;
    o.insert(QStringLiteral("title"), info.title);
    o.insert(QStringLiteral("authors"), QJsonArray::fromStringList(info.authors));
    o.insert(QStringLiteral("publisher"), info.publisher);
    // A year of 0 or less becomes null. Pages keep the value 0 and become null only below 0.
    o.insert(QStringLiteral("year"), info.year > 0 ? QJsonValue(info.year) : QJsonValue());
    o.insert(QStringLiteral("isbn"), info.isbn);
    o.insert(QStringLiteral("pages"), info.pages >= 0 ? QJsonValue(info.pages) : QJsonValue());
    o.insert(QStringLiteral("language"), info.language);
    o.insert(QStringLiteral("description"), info.description);
    o.insert(QStringLiteral("cover"), info.coverAddress);
    o.insert(QStringLiteral("detail"), info.detailAddress);
    return o;
}

// Searches once, then fetches each hit's details with up to four sessions running at once, all
// within --timeout, and prints the books as a JSON array.
int runLookup(Request &)
{
    // The clock starts before the setup, so the setup's time counts against --timeout.
    g_lookupClock.start();
    LookupSetup setup;
    // The search gets the limit computed here; each detail session gets its own limit just before
    // its fetch.
    setup.session.setTimeout(requestTimeout());
    QString words, isbn, why;
    splitQuery(setup.session, g_lookup.words.join(QLatin1Char(' ')), &words, &isbn);
    const QList<LookupHit> hits = searchNow(setup.session, words, isbn, &why);
    if (!why.isEmpty()) {
        err() << "bth: the lookup failed: " << why << "\n";
        return Failed;
    }
    // The details of the books (without their pictures: the list only names
    // the covers), a few at a time, each in a session of its own, all within
    // the command's time.
    constexpr int kAtOnce = 4;
    QList<StoreItemInfo> infos;
    // One entry per hit, empty until that hit's details fail.
    QStringList failures(hits.size());
    QList<int> waiting;
    for (int i = 0; i < hits.size(); ++i) {
        // Each book starts as what the search returned; a successful detail fetch replaces that
        // entry.
        infos.append(hits.at(i).info);
        // A hit whose source gives no valid detail address is never fetched and keeps the search's
        // data.
        if (setup.session.source()->detailRequest(hits.at(i)).url().isValid())
            waiting.append(i);
    }
    const QString late = QStringLiteral("no answer within %1 seconds (--timeout)").arg(g_lookup.timeoutMs / 1000);
    std::vector<std::unique_ptr<CLookupSession>> sessions;
    QHash<CLookupSession *, int> fetching; // the session and the hit it fetches
    // Gives session s the next waiting hit, unless none is left or the time is up; when nothing
    // starts, s stays out of fetching.
    auto startNext = [&](CLookupSession *s) {
        if (waiting.isEmpty() || lookupTimeLeft() == 0)
            return;
        const int i = waiting.takeFirst();
        fetching.insert(s, i);
        s->setTimeout(requestTimeout());
        s->fetchItem(hits.at(i), false);
    };
    // At most four sessions, fewer when fewer hits wait. With 10 hits of which 9 wait, four fetch
    // at once and each takes the next hit as it finishes, until all nine are done.
    for (int k = 0; k < kAtOnce && k < waiting.size(); ++k) {
        auto s = std::make_unique<CLookupSession>(setup.settings.folders());
        s->setSource(setup.session.sourceId());
        CLookupSession *raw = s.get();
        // raw is the context object, so the handler goes away with its session. fetching.take
        // finds the hit and frees the session's slot in one step.
        QObject::connect(raw, &CLookupSession::itemReady, raw, [&, raw](const StoreItemInfo &info) {
            infos[fetching.take(raw)] = info;
            startNext(raw);
        });
        QObject::connect(raw, &CLookupSession::itemFailed, raw, [&, raw](const QString &w) {
            // A request whose own limit was the lookup's end failed because the time is up.
            failures[fetching.take(raw)] = lookupTimeLeft() == 0 ? late : w;
            startNext(raw);
        });
        sessions.push_back(std::move(s));
    }
    for (const auto &s : sessions)
        startNext(s.get());
    QTimer deadline; // wakes the wait when the time is up
    deadline.setSingleShot(true);
    deadline.start(lookupTimeLeft());
    // Ends when no fetch is running, or when the time is up.
    waitFor([&]() { return fetching.isEmpty() || lookupTimeLeft() == 0; });
    // Fetches still running at the end are cancelled and their hits marked late; the same goes for
    // hits that never started.
    for (auto it = fetching.cbegin(); it != fetching.cend(); ++it) {
        it.key()->cancelItem();
        failures[it.value()] = late;
    }
    for (const int i : std::as_const(waiting))
        failures[i] = late;

    QJsonArray books;
    for (int i = 0; i < hits.size(); ++i) {
        const LookupHit &hit = hits.at(i);
        // A failed hit falls back to the search's data and is named on the error output; the book
        // is still listed.
        StoreItemInfo info = failures.at(i).isEmpty() ? infos.at(i) : hit.info;
        if (!failures.at(i).isEmpty())
            err() << "bth: " << hit.title << ": details not read: " << failures.at(i) << "\n";
        // A missing title or detail address is filled in from the hit.
        if (info.title.isEmpty())
            info.title = hit.title;
        if (info.detailAddress.isEmpty())
            info.detailAddress = hit.detailAddress;
        books.append(bookJson(info));
    }
    out() << QJsonDocument(books).toJson(QJsonDocument::Indented);
    // The empty array is printed before the failure exit, so standard output still holds a JSON
    // array.
    if (books.isEmpty()) {
        err() << "bth: no book found\n";
        return Failed;
    }
    return Success;
}

// The cover at the book's address into info.cover; false with why when it
// did not come or is no picture.
bool fetchCover(StoreItemInfo *info, QString *why)
{
    // Waits on the event loop until the fetcher's callback has run.
    CLookupFetcher fetcher;
    bool finished = false;
    // The picture size limit and the request time limit both bound the download.
    fetcher.get(LookupSource::request(QUrl(info->coverAddress)), CLookupFetcher::kPictureLimit, requestTimeout(),
                [&](const FetchResult &r) {
                    if (r.ok) {
                        info->cover = CLookupFetcher::decodePicture(r.body);
                        if (info->cover.isNull())
                            *why = QStringLiteral("the picture could not be read");
                    } else {
                        *why = r.error;
                    }
                    finished = true;
                });
    waitFor([&]() { return finished; });
    // The result is whether a picture was decoded; why is set for a failed request or for a body
    // that would not decode.
    return !info->cover.isNull();
}

// The grid's thumbnail of a book added with its cover, made from the cover
// as the item form makes it; nth tells books added at once apart.
void setThumbnail(const CCollectionDB &db, ItemRec &item, const QImage &cover, int nth)
{
    // Nothing is set when there is no cover, no "images" field, or the item has fewer values than
    // that field's index.
    const int images = db.findField(QStringLiteral("images"));
    if (cover.isNull() || images < 0 || images >= item.values.size())
        return;
    // The first picture number of the "images" field; 0 or a negative number means no picture, and
    // nothing is set.
    const qint32 picture = item.values.at(images).intList().value(0);
    if (picture <= 0)
        return;
    // Only the first field of icon kind gets the thumbnail; the function returns right after it.
    for (int i = 0; i < db.fields.size() && i < item.values.size(); ++i) {
        if (fieldTypeInfo(db.fields.at(i).type).kind != ValueKind::Icon)
            continue;
        IconValue icon;
        icon.imageNo = picture;
        // nth is added to a fresh key so that the books added in one run get distinct keys.
        icon.cacheKey = newCacheKey() + nth;
        // Scaled to fit within 80 by 80 with the aspect kept, so a 400x600 cover becomes 53x80.
        icon.icon = cover.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        item.values[i] = FieldValue::ofIcon(icon);
        return;
    }
}

// Checks access, looks each ISBN up without holding the lock, then adds what was found in one
// rewrite. The password is checked again inside rewrite.
int runAdd(Request &r)
{
    // The collection is read first for its password and the ISBNs it holds;
    // the lookups run without holding its lock.
    {
        // A read-only copy of the request, so this read gets no image store; the write later uses
        // its own writable copy.
        Request readOnly = r;
        readOnly.readOnly = true;
        Collection c(readOnly);
        CollectionFile::ReadDetails details;
        if (const int e = readCollection(readOnly, c.db, nullptr, details); e >= 0)
            return e;
        if (const int access = checkAccess(c.db, r.password, r.passwordGiven); access != Success)
            return access;
    }
    // The clock starts after the first read, so that read does not count against --timeout.
    g_lookupClock.start();
    LookupSetup setup;
    struct Found {
        QString isbn;
        StoreItemInfo info;
        QString noCover; // why the cover did not come
    };
    QList<Found> found;
    QStringList report;
    int failures = 0;
    for (const QString &given : std::as_const(g_lookup.isbns)) {
        // Anything that does not normalize to 10 or 13 characters is reported and counted as a
        // failure, with no lookup.
        const QString normal = Isbn::normalized(given);
        if (normal.size() != 10 && normal.size() != 13) {
            report << QStringLiteral("%1: not an ISBN").arg(given);
            ++failures;
            continue;
        }
        // A wrong check digit only warns; the lookup still runs.
        if (Isbn::hasWrongCheckDigit(normal))
            err() << "bth: " << given << ": warning: the check digit is wrong\n";
        // Once the time is used up, each remaining ISBN is reported as failed without a request.
        if (lookupTimeLeft() == 0) {
            report << QStringLiteral("%1: failed: no time left (--timeout)").arg(given);
            ++failures;
            continue;
        }
        QString words, isbn, why;
        splitQuery(setup.session, normal, &words, &isbn);
        setup.session.setTimeout(requestTimeout());
        const QList<LookupHit> hits = searchNow(setup.session, words, isbn, &why);
        if (!why.isEmpty()) {
            report << QStringLiteral("%1: failed: %2").arg(given, why);
            ++failures;
            continue;
        }
        // No hit is reported but not counted as a failure, so on its own it does not make the exit
        // code 1.
        if (hits.isEmpty()) {
            report << QStringLiteral("%1: not found").arg(given);
            continue;
        }
        // The details first, then the cover on its own: a cover that does
        // not come does not cost the book.
        StoreItemInfo info;
        setup.session.setTimeout(requestTimeout());
        // Only the first hit is used, and its details are fetched without the cover.
        if (!fetchNow(setup.session, hits.first(), &info, &why, false)) {
            report << QStringLiteral("%1: failed: %2").arg(given, why);
            ++failures;
            continue;
        }
        QString noCover;
        // A failed cover leaves noCover set, and the book is kept.
        if (!info.coverAddress.isEmpty())
            fetchCover(&info, &noCover);
        // The ISBN asked for when the source named none.
        if (info.isbn.isEmpty())
            info.isbn = normal;
        found.append({given, info, noCover});
    }
    int added = 0;
    // When nothing was found there is no write at all: e stays -1, and the collection is neither
    // locked nor saved.
    const int e = found.isEmpty() ? -1 : [&]() {
        Request writing = r;
        writing.readOnly = false;
        QString done;
        return rewrite(
            writing,
            [&](CCollectionDB &db) {
                for (const Found &f : std::as_const(found)) {
                    // Both the ISBN as typed and the one the source gave are checked against the
                    // collection as read under the lock.
                    if (!g_lookup.allowDuplicates
                        && (LookupItem::findIsbn(db, f.isbn) >= 0 || LookupItem::findIsbn(db, f.info.isbn) >= 0)) {
                        report << QStringLiteral("%1: skipped, already in the collection").arg(f.isbn);
                        continue;
                    }
                    ItemPtr item = LookupItem::build(db, f.info);
                    // Authors go in through the collection's person names, as the item form stores them.
                    const int authors = db.findField(QStringLiteral("authors"));
                    // Each author text goes through personFromText, and an empty result drops that
                    // author.
                    if (authors >= 0)
                        if (QStringList *list = item->values[authors].textListPtr()) {
                            QStringList names;
                            for (const QString &a : std::as_const(*list))
                                if (const QString n = db.personFromText(a); !n.isEmpty())
                                    names << n;
                            *list = names;
                        }
                    // added is the count so far, which keeps each thumbnail key in this run
                    // distinct.
                    setThumbnail(db, *item, f.info.cover, added);
                    db.appendItem(item);
                    db.modified = true;
                    ++added;
                    report << QStringLiteral("%1: added \"%2\"%3")
                                  .arg(f.isbn, f.info.title,
                                       !f.info.cover.isNull() ? QString()
                                       : f.noCover.isEmpty()  ? QStringLiteral(" (no cover)")
                                                              : QStringLiteral(" (without its cover: %1)").arg(f.noCover));
                }
                // With nothing added, for example when all were duplicates, Success is returned,
                // and that ends rewrite without a save.
                return added ? -1 : int(Success);
            },
            QStringLiteral("saved "));
    }();
    // The report is printed after the save, whatever its outcome, in the order the ISBNs were
    // given.
    for (const QString &line : std::as_const(report))
        out() << line << "\n";
    // An e above 0 (Failed, Refused and so on) ends here; 0 or -1 go on to the summary.
    if (e > 0)
        return e;
    out() << added << " of " << g_lookup.isbns.size() << " added\n";
    // Any counted failure makes the exit 1 even when books were added. With three ISBNs, one not
    // an ISBN, one not found and one added, it prints "1 of 3 added" and exits 1.
    return failures ? Failed : Success;
}

// scan: the pictures to read, named by the arguments.
QStringList g_scanPictures;

// Every argument that does not start with "-", a lone "-", and everything after "--" name
// pictures; -h and --help are the only options accepted.
int parseScanCommand(const Command &c, const QStringList &args, Request &)
{
    bool onlyFiles = false;
    for (const QString &a : args) {
        if (onlyFiles || !a.startsWith(QLatin1Char('-')) || a == QLatin1String("-")) {
            g_scanPictures << a;
        } else if (a == QLatin1String("--")) {
            onlyFiles = true;
        } else if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            out() << commandUsage(c);
            return Success;
        } else {
            err() << "bth: unknown option '" << a << "'\n";
            return Usage;
        }
    }
    if (g_scanPictures.isEmpty()) {
        err() << "bth: scan needs at least one PICTURE\n\n" << commandUsage(c);
        return Usage;
    }
    return -1;
}

// Reads the pictures in order. An error, or a picture with no code, is named on standard error,
// the codes go to standard output, and the exit is 0 if any picture held a code.
int runScan(Request &)
{
    BarcodeReader reader;
    bool found = false;
    for (const QString &picture : std::as_const(g_scanPictures)) {
        QString why;
        const QStringList codes = reader.readPictureFile(picture, &why);
        if (!why.isEmpty())
            err() << "bth: " << picture << ": " << why << "\n";
        else if (codes.isEmpty())
            err() << "bth: " << picture << ": no barcode found\n";
        for (const QString &code : codes)
            out() << code << "\n";
        found = found || !codes.isEmpty();
    }
    return found ? Success : Failed;
}

} // namespace

namespace {

// A signal that ends the tool while it saves: the half-written temporary
// file goes first, then the signal does what it always does.
void endBySignal(int sig)
{
    // Nothing is removed when no temporary save file is in progress.
    if (const char *pending = CollectionFile::temporaryInProgress())
        ::unlink(pending);
    // Resetting to the default action and raising again ends the process with the signal's own
    // status.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Whatever went to standard output, written out; false with why when it
// could not be (a full disk, a file-size limit, a closed pipe).
bool flushOutput(QString *why, bool *closedPipe)
{
    // errno is cleared so that an error number seen below comes from these writes.
    errno = 0;
    out().flush();
    bool ok = out().status() == QTextStream::Ok;
    int error = errno;
    // The C stream is also flushed and checked; a failure in either one clears ok.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        ok = false;
        error = errno;
    }
    if (ok)
        return true;
    const QString said = out().device() ? out().device()->errorString() : QString();
    *closedPipe = error == EPIPE || said == QString::fromLocal8Bit(std::strerror(EPIPE));
    *why = error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : said;
    if (why->isEmpty())
        *why = QStringLiteral("the output could not be written");
    return false;
}

int runTool(const QStringList &arguments);

// Qt's own notes stay quiet where they concern the tool's environment
// rather than its work: the runtime folder, which it never uses, is missing
// under cron.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Debug and warning messages starting with "QStandardPaths: " are dropped; every other
    // message, critical and info included, goes to standard error.
    if (type < QtCriticalMsg && message.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

} // namespace

// Sets the process limits and signals before anything runs, builds a display-less Qt application,
// runs the command, then checks that standard output was written.
int main(int argc, char *argv[])
{
    // Passwords of collections pass through the tool's memory: it never
    // leaves a core dump.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // A file-size limit makes a write fail with EFBIG, which the save reports,
    // instead of killing the tool; so does a closed pipe (EPIPE).
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGPIPE ignored, a write to a closed pipe becomes an EPIPE error, which flushOutput
    // recognizes.
    std::signal(SIGPIPE, SIG_IGN);
    // INT, TERM, HUP and QUIT all remove a half-written temporary file before their default
    // action.
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(sig, endBySignal);

    qInstallMessageHandler(quietMessages);
    // The arguments are the tool's own: Qt never sees them (it would take
    // "--name" or "-display" for itself).
    QStringList args;
    // argv[0] is skipped, and the rest are converted with the local 8-bit encoding.
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Pictures and icons in collection files are read through Qt Gui, which
    // never talks to a display here: a stale DISPLAY of an ssh or tmux
    // session, or none at all, makes no difference.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    // Static, because the application object keeps references to argc and argv for its whole life;
    // only the program name is passed to it.
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));

    const int code = runTool(args);
    QString why;
    bool closedPipe = false;
    // A failed flush turns a success into Failed but keeps any other exit code, so "bth dump X |
    // head" exits 1 without a message.
    if (!flushOutput(&why, &closedPipe)) {
        // Nobody reads any more (bth dump X | head): nothing to tell.
        if (!closedPipe)
            err() << "bth: standard output could not be written: " << why << "\n";
        err().flush();
        return code == Success ? int(Failed) : code;
    }
    return code;
}

namespace {

// Dispatches on the first argument: help and version are answered here, and a known command has
// its arguments parsed and then runs.
int runTool(const QStringList &arguments)
{
    QStringList args = arguments;
    // With no arguments, the general help goes to standard error and the exit is Usage.
    if (args.isEmpty()) {
        err() << usageText();
        return Usage;
    }
    const QString first = args.takeFirst();
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        // "help COMMAND" prints that command's help; a second argument or an unknown command gives
        // Usage.
        if (first == QLatin1String("help") && !args.isEmpty()) {
            const Command *c = findCommand(args.first());
            if (!c || args.size() > 1) {
                if (c)
                    err() << "bth: help takes one COMMAND\n\n" << usageText();
                else
                    err() << "bth: unknown command '" << args.first() << "'\n\n" << usageText();
                return Usage;
            }
            out() << commandUsage(*c);
            return Success;
        }
        out() << usageText();
        return Success;
    }
    if (first == QLatin1String("--version")) {
        out() << "bth " << TH_VERSION << "\n";
        // Where the program's data is found: beside the executable, else ../share/tomeharbourage/.
        const QString data = ProgramFolders::locateDataFolder();
        out() << "data: " << data << (QFileInfo(data).isDir() ? "" : " (missing)") << "\n";
        return Success;
    }
    const Command *command = findCommand(first);
    if (!command) {
        err() << "bth: unknown command '" << first << "'\n\n" << usageText();
        return Usage;
    }

    Request request;
    request.command = first;
    // readOnly comes from the command's row; folders are the user's standard ones, which
    // --backup-folder may change.
    request.readOnly = command->readOnly;
    request.folders = ProgramFolders::standard();
    // scan, lookup and add read their arguments their own way, chosen by comparing the run
    // function.
    if (command->run == runScan) {
        if (const int e = parseScanCommand(*command, args, request); e >= 0)
            return e;
        return command->run(request);
    }
    if (command->run == runLookup || command->run == runAdd) {
        if (const int e = parseLookupCommand(*command, args, request); e >= 0)
            return e;
        return command->run(request);
    }
    if (const int e = parseCommand(*command, args, request); e >= 0)
        return e;
    return command->run(request);
}

} // namespace
