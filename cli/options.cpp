// The option layer of bth: one table of options, one parser for every
// command, and the help made from both.
#include "cli/options.h"

#include "cli/commands.h"
#include "cli/tool.h"
#include "lookup/lookupsource.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <functional>
#include <sys/stat.h>

namespace {

// Reads a password from the first line of a file, or of standard input for
// "-" (each "-" takes the next line). The line end is not part of it.
bool readPasswordFile(const QString &path, QString *password)
{
    // Static, so that every "-" reads from the same buffered stream: the second "-" gets the line
    // after the first, which a new stream could have buffered away.
    static QTextStream in(stdin);
    QString line;
    if (path == QLatin1String("-")) {
        // Standard input is read as UTF-8, the same as the file bytes below.
        in.setEncoding(QStringConverter::Utf8);
        // Empty or closed standard input gives false, and the caller then says it cannot read a
        // password from standard input.
        if (in.atEnd())
            return false;
        // QTextStream::readLine drops the line end itself.
        line = in.readLine();
    } else {
        // A file or a pipe ("--password-file <(pass show books)"), not a folder.
        QFile f(path);
        // A folder is refused before anything is read, and a file that cannot be opened gives
        // false the same way.
        if (QFileInfo(path).isDir() || !f.open(QIODevice::ReadOnly))
            return false;
        struct stat st {
        };
        // Only a regular file is warned about, so a pipe or process substitution stays quiet; the
        // warning comes when group or others have the read bit, and the file is still read.
        if (::fstat(f.handle(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IRGRP | S_IROTH)))
            err() << "bth: warning: " << path << " can be read by other users; only you should be able to read a "
                  << "password file (chmod 600 " << path << ")\n"
                  << Qt::flush;
        // Only the first line is read, bounded at 64 * 1024 bytes; the rest of the file is
        // ignored.
        QByteArray bytes = f.readLine(64 * 1024);
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        line = QString::fromUtf8(bytes);
    }
    // A file with Windows line ends keeps its carriage return after the newline is chopped:
    // "secret\r\n" becomes "secret\r" above and "secret" here.
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    *password = line;
    return true;
}

// A whole number from min to max.
bool number(const QString &text, int min, int max, int *n)
{
    // toInt fails on empty or non-numeric text such as "5s"; min and max are both allowed, so for
    // --wait "3600" passes and "3601" fails, leaving n as it was.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max)
        return false;
    *n = value;
    return true;
}

// Takes an option's value into the request; false with why to say.
using Take = std::function<bool(const QString &value, Request &r, QString *why)>;

// One row of the option table: id ties it to Opt and to the commands' option lists, name is the
// long name without dashes that findOption matches, and take fills the Request from the value,
// giving false with why on a refusal.
struct OptionDef {
    Opt id;
    const char *name;
    const char *valueName; // nullptr for a switch
    QString text; // for the help
    QString needs; // said of a missing value; empty: "--NAME needs a value"
    Take take;
};

// A switch takes no value; the assignment yields true, so it never refuses.
Take switchOn(bool Request::*flag)
{
    return [flag](const QString &, Request &r, QString *) { return (r.*flag = true); };
}

// Any text is taken, the empty one included; the given flag tells an empty value from an absent
// option, which --new-password "" needs to remove a protection.
Take text(QString Request::*value, bool Request::*given)
{
    return [value, given](const QString &v, Request &r, QString *) {
        r.*value = v;
        r.*given = true;
        return true;
    };
}

// The file is read while parsing, in the option's turn, so two "-" options take two lines of
// standard input in the order they are given.
Take passwordFile(QString Request::*value, bool Request::*given)
{
    return [value, given](const QString &v, Request &r, QString *why) {
        // An empty name is refused before any reading.
        if (v.isEmpty()) {
            *why = QStringLiteral("a password file needs a name (\"-\" for standard input)");
            return false;
        }
        if (!readPasswordFile(v, &(r.*value))) {
            *why = QStringLiteral("cannot read a password from ")
                   + (v == QLatin1String("-") ? QStringLiteral("standard input") : v);
            return false;
        }
        r.*given = true;
        // Stays true once any password came from standard input.
        r.passwordFromStdin = r.passwordFromStdin || v == QLatin1String("-");
        return true;
    };
}

Take path(QString Request::*value, const QString &needs)
{
    // why is set before the check; the parser prints it only when an empty value makes take return
    // false.
    return [value, needs](const QString &v, Request &r, QString *why) {
        *why = needs;
        r.*value = v;
        return !v.isEmpty();
    };
}

// Seconds from min to 3600 become milliseconds: --wait 5 gives 5000, and the largest, 3600, gives
// 3600000, which fits an int.
Take seconds(int Request::*ms, int min, const QString &needs)
{
    return [ms, min, needs](const QString &v, Request &r, QString *why) {
        int s = 0;
        *why = needs;
        if (!number(v, min, 3600, &s))
            return false;
        r.*ms = s * 1000;
        return true;
    };
}

// The table is built once, on the first call, and its order is the order of the general help; each
// needs text is shared by a row's needs field and its take, and sourceNeeds lists
// LookupSource::ids() as they are at that first call.
const QList<OptionDef> &optionDefs()
{
    static const QString waitNeeds = QStringLiteral("--wait needs a number of seconds from 0 to 3600");
    static const QString copiesNeeds = QStringLiteral("--copies needs a number from 0 to 10");
    static const QString timeoutNeeds = QStringLiteral("--timeout needs a number of seconds from 1 to 3600");
    static const QString sourceNeeds = QStringLiteral("--source needs one of ")
                                       + LookupSource::ids().join(QStringLiteral(", "));
    static const QString isbnNeeds = QStringLiteral("--isbn needs an ISBN");
    static const QList<OptionDef> defs{
        {Opt::Name,
         "name",
         "NAME",
         QStringLiteral("the name of the new collection"),
         {},
         text(&Request::name, &Request::nameGiven)},
        {Opt::Password,
         "password",
         "TEXT",
         QStringLiteral("the password of a protected collection"),
         {},
         text(&Request::password, &Request::passwordGiven)},
        {Opt::PasswordFile,
         "password-file",
         "PATH",
         QStringLiteral("read that password from the first line of a file, or of standard input when PATH is "
                        "\"-\", so that it does not show in the list of processes"),
         {},
         passwordFile(&Request::password, &Request::passwordGiven)},
        {Opt::NewPassword,
         "new-password",
         "TEXT",
         QStringLiteral("the new password (an empty one removes the protection); only Latin-1 characters can "
                        "be used"),
         {},
         text(&Request::newPassword, &Request::newPasswordGiven)},
        {Opt::NewPasswordFile,
         "new-password-file",
         "PATH",
         QStringLiteral("read the new password the same way as --password-file; from standard input it is the "
                        "line after the present password"),
         {},
         passwordFile(&Request::newPassword, &Request::newPasswordGiven)},
        {Opt::Wait, "wait", "SECONDS",
         QStringLiteral("how long to wait for another program saving the same file (default 10; 0 gives up at "
                        "once)"),
         waitNeeds, seconds(&Request::waitMs, 0, waitNeeds)},
        {Opt::Copies, "copies", "N",
         QStringLiteral("how many backup copies of the collection are kept, copy 0 the newest (default %1; 0 "
                        "makes no copy)")
             .arg(kDefaultCopies),
         copiesNeeds,
         [](const QString &v, Request &r, QString *why) {
             *why = copiesNeeds;
             // number leaves copies as it was on a refusal, and a refusal ends the parsing anyway.
             return number(v, 0, 10, &r.copies);
         }},
        {Opt::BackupFolder,
         "backup-folder",
         "PATH",
         QStringLiteral("the folder the copies go in (default \"%1\")").arg(ProgramFolders::standard().backups),
         {},
         [](const QString &v, Request &r, QString *why) {
             *why = QStringLiteral("--backup-folder needs a folder");
             // The folder is stored even when empty, but then take returns false and the command
             // does not go on.
             r.folders.backups = v;
             return !v.isEmpty();
         }},
        {Opt::AllFields,
         "all-fields",
         nullptr,
         QStringLiteral("write every field that has a text form, in structure order, instead of the grid's "
                        "columns"),
         {},
         switchOn(&Request::allFields)},
        {Opt::DryRun,
         "dry-run",
         nullptr,
         QStringLiteral("print what would be imported and change nothing"),
         {},
         switchOn(&Request::dryRun)},
        {Opt::Html,
         "html",
         "DIR",
         QStringLiteral("write the browsable HTML collection into the folder (index.html and items/)"),
         {},
         path(&Request::htmlFolder, QStringLiteral("--html needs a path"))},
        {Opt::Pdf,
         "pdf",
         "OUT.pdf",
         QStringLiteral("write the list report as a PDF file (\".pdf\" is added to a name without a suffix)"),
         {},
         path(&Request::pdfPath, QStringLiteral("--pdf needs a path"))},
        {Opt::AddChoices,
         "add-choices",
         nullptr,
         QStringLiteral("add the values of a Category Set that none of its choices names to its choices (else "
                        "they are left out and listed)"),
         {},
         switchOn(&Request::addChoices)},
        {Opt::Source, "source", "S",
         QStringLiteral("where to look: %1 (default: the source last chosen in the program, first Open Library)")
             .arg(LookupSource::ids().join(QStringLiteral(", "))),
         sourceNeeds,
         [](const QString &v, Request &r, QString *why) {
             *why = sourceNeeds;
             // The value is stored before it is checked; an id not among LookupSource::ids() is
             // refused with the list of them.
             r.source = v;
             return LookupSource::ids().contains(v);
         }},
        {Opt::Timeout, "timeout", "SECONDS",
         QStringLiteral("all lookups of the command are over within this time (default 60)"), timeoutNeeds,
         seconds(&Request::timeoutMs, 1, timeoutNeeds)},
        {Opt::Isbn, "isbn", "ISBN", QStringLiteral("an ISBN to look up and add; give it once per ISBN"), isbnNeeds,
         [](const QString &v, Request &r, QString *) {
             // Each --isbn adds one; parseCommand visits every occurrence, so --isbn A --isbn B
             // gives both, in that order.
             r.isbns << v;
             return true;
         }},
        {Opt::AllowDuplicates,
         "allow-duplicates",
         nullptr,
         QStringLiteral("add a book whose ISBN the collection already holds"),
         {},
         switchOn(&Request::allowDuplicates)},
        {Opt::Json, "json", nullptr, QStringLiteral("print JSON instead of text"), {}, switchOn(&Request::json)},
        {Opt::CsvOutput,
         "csv",
         nullptr,
         QStringLiteral("print comma-separated text as export-csv writes it, with the items' IDs first"),
         {},
         switchOn(&Request::csv)},
        {Opt::Fields, "fields", "KEYS",
         QStringLiteral("the fields to show, by key, separated by commas (\"all\" for every field with a text "
                        "form; default: the grid's columns)"),
         QStringLiteral("--fields needs field keys separated by commas"),
         [](const QString &v, Request &r, QString *why) {
             *why = QStringLiteral("--fields needs field keys separated by commas");
             // Empty and blank keys are dropped: "title, ,authors" gives title and authors, while
             // a value of only commas leaves nothing and is refused. A second --fields adds to the
             // first.
             for (const QString &k : v.split(QLatin1Char(',')))
                 if (!k.trimmed().isEmpty())
                     r.fieldKeys << k.trimmed();
             return !r.fieldKeys.isEmpty();
         }},
        {Opt::Search,
         "search",
         "TEXT",
         QStringLiteral("only the items whose field (see --search-field) contains the text, ignoring case, as "
                        "the program's Search finds them"),
         {},
         text(&Request::search, &Request::searchGiven)},
        {Opt::SearchField,
         "search-field",
         "KEY",
         QStringLiteral("the field --search looks in (default: the first field the search can name, as in the "
                        "program)"),
         {},
         path(&Request::searchField, QStringLiteral("--search-field needs a field key"))},
        {Opt::Filter,
         "filter",
         "NAME",
         QStringLiteral("only the items that the collection's saved filter NAME shows"),
         {},
         text(&Request::filterName, &Request::filterGiven)},
        {Opt::Sort,
         "sort",
         "KEY",
         QStringLiteral("order the items by the field's text as the grid shows it, as a click on its column "
                        "header does (default: the order of the collection)"),
         {},
         path(&Request::sortKey, QStringLiteral("--sort needs a field key"))},
        {Opt::Yes,
         "yes",
         nullptr,
         QStringLiteral("remove without asking (needed when there is no terminal to ask on)"),
         {},
         switchOn(&Request::yes)},
        {Opt::Title,
         "title",
         "TEXT",
         QStringLiteral("the title of the item to add (as title=TEXT); no lookup"),
         {},
         [](const QString &v, Request &r, QString *) {
             // Kept as an assignment, in order with --authors, so --title Dune becomes
             // "title=Dune".
             r.assignments << QStringLiteral("title=") + v;
             return true;
         }},
        {Opt::Authors,
         "authors",
         "NAMES",
         QStringLiteral("the authors of the item to add, separated by \";\" (as authors=NAMES); no lookup"),
         {},
         [](const QString &v, Request &r, QString *) {
             r.assignments << QStringLiteral("authors=") + v;
             return true;
         }},
        {Opt::Map,
         "map",
         "MAP",
         QStringLiteral("which field each column fills, as \"Column=key,Other column=key\" (a column mapped to "
                        "nothing, \"Column=\", is left out); the columns not named are matched by their header as "
                        "without --map"),
         {},
         text(&Request::map, &Request::mapGiven)},
    };
    return defs;
}

// A linear search by long name; a name outside the table, such as help, gives nullptr.
const OptionDef *findOption(const QString &name)
{
    for (const OptionDef &d : optionDefs())
        if (name == QLatin1String(d.name))
            return &d;
    return nullptr;
}

// Not in the table: parseCommand adds it to every command's parser, and commandUsage lists it
// apart.
QCommandLineOption helpOption()
{
    return {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this help and exit")};
}

// "  first" padded to the text column, then text wrapped to the line width.
QString columns(const QString &first, const QString &text)
{
    // Text starts at column 22 and lines end by column 79. "  --wait SECONDS" is 16 long, so its
    // text follows on the same line, padded to 22; "  --new-password-file PATH" is 26 long, so its
    // text starts on the next line, indented 22.
    constexpr int kColumn = 22, kWidth = 79;
    QString s = QStringLiteral("  ") + first;
    QString line;
    if (s.size() + 1 > kColumn) {
        s += QLatin1Char('\n');
        line = QString(kColumn, QLatin1Char(' '));
    } else {
        line = s.leftJustified(kColumn);
        s.clear();
    }
    bool fresh = true;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A word moves to a new line only when the line already holds one, so a word longer than
        // the space left still sits alone and no empty line is written.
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

// One-letter names get one dash and longer ones two: helpOption gives "-h, --help", and a value
// name follows, as in "--wait SECONDS".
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

// The option as it was written, for messages: "--name=value" as given, and
// "-xyz" for the letter x that the parser took out of it.
QString written(const QStringList &args, const QString &name)
{
    // An exact match or the "--name=value" form comes first; for a one-letter name, a bundled
    // short group holding the letter, such as "-xv" for x, comes next; else the plain dashed name.
    const QString dashed = (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    for (const QString &a : args)
        if (a == dashed || a.startsWith(dashed + QLatin1Char('=')))
            return a;
    if (name.size() == 1)
        for (const QString &a : args)
            if (a.startsWith(QLatin1Char('-')) && !a.startsWith(QLatin1String("--")) && a.mid(1).contains(name))
                return a;
    return dashed;
}

// The message of arguments the parser refused.
QString refusal(const Command &c, const QCommandLineParser &parser, const QStringList &args)
{
    // Only the first unknown option is named.
    if (!parser.unknownOptionNames().isEmpty())
        return QStringLiteral("unknown option '%1'").arg(written(args, parser.unknownOptionNames().constFirst()));
    // The only other fault: an option that takes a value came last.
    const QString last = args.value(args.size() - 1);
    // A long option the command takes, one with a value, written last: the row's needs text, or
    // "--NAME needs a value" when needs is empty. An option the command does not take falls
    // through to the parser's own text.
    if (last.startsWith(QLatin1String("--")))
        if (const OptionDef *d = findOption(last.mid(2)); d && d->valueName && c.options.contains(d->id))
            return d->needs.isEmpty() ? last + QStringLiteral(" needs a value") : d->needs;
    if (last.startsWith(QLatin1Char('-')) && parser.errorText().contains(last))
        return last + QStringLiteral(" needs a value");
    return parser.errorText();
}

} // namespace

// Built from the table row on each call; the "?" option only comes back for an Opt that has no
// row.
QCommandLineOption option(Opt o)
{
    for (const OptionDef &d : optionDefs())
        if (d.id == o)
            return d.valueName ? QCommandLineOption(QLatin1String(d.name), d.text, QLatin1String(d.valueName))
                               : QCommandLineOption(QLatin1String(d.name), d.text);
    return QCommandLineOption(QStringLiteral("?"));
}

int parseCommand(const Command &c, const QStringList &args, Request &r)
{
    QCommandLineParser parser;
    // Options after a file are still options, so "bth list books.bth --json" works.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    parser.addOption(helpOption());
    for (const Opt o : c.options)
        parser.addOption(option(o));
    // The parser skips the first entry as the program name, so one is put in front of the
    // arguments.
    if (!parser.parse(QStringList{QStringLiteral("bth")} + args)) {
        err() << "bth: " << refusal(c, parser, args) << "\n";
        return Usage;
    }
    // Help is answered before any value is taken, so no password file is read for --help.
    if (parser.isSet(QStringLiteral("help"))) {
        out() << commandUsage(c);
        return Success;
    }
    // In the order given: with "-" two password files read two lines of
    // standard input one after the other.
    QHash<QString, int> seen;
    // optionNames has one entry per occurrence, in order, and seen counts them per name to pick
    // that occurrence's value: with --isbn A --isbn B the first pass takes values[0] and the
    // second values[1].
    for (const QString &n : parser.optionNames()) {
        const OptionDef *d = findOption(n);
        const QString value = d->valueName ? parser.values(n).value(seen[n]++) : QString();
        QString why;
        if (!d->take(value, r, &why)) {
            err() << "bth: " << why << "\n";
            return Usage;
        }
    }
    r.files = parser.positionalArguments();
    // With kAnyFiles any count passes; otherwise the count must be exact, and the message says
    // "needs exactly one FILE" for one file and quotes the command's arguments text for any other
    // count.
    if (c.files != kAnyFiles && r.files.size() != c.files)
        return usageError(c, QLatin1String(c.name)
                                 + (c.files == 1 ? QStringLiteral(" needs exactly one FILE")
                                                 : QStringLiteral(" needs ") + QLatin1String(c.arguments)));
    // value() gives an empty string for a missing file, so path and second are empty when fewer
    // files were given.
    r.path = r.files.value(0);
    r.second = r.files.value(1);
    return kGoOn;
}

// Lists each command, then each option with the commands whose lists hold it in brackets, then the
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
    for (const OptionDef &d : optionDefs()) {
        QStringList takers;
        for (const Command &c : commands())
            if (c.options.contains(d.id))
                takers << QLatin1String(c.name);
        const QCommandLineOption opt = option(d.id);
        s += columns(optionText(opt),
                     opt.description() + QStringLiteral(" [") + takers.join(QStringLiteral(", ")) + QLatin1Char(']'));
    }
    s += columns(QStringLiteral("--help"), QStringLiteral("show this text, or a command's own help, and exit"));
    s += columns(QStringLiteral("--version"), QStringLiteral("show the version and exit"));
    s += QStringLiteral("\n"
                        "Exit codes: 0 success, 1 the file is unreadable, unsound or the operation\n"
                        "failed, 2 wrong usage (also a password file that cannot be read, or a new\n"
                        "password that cannot be used, an unknown field key or a value a field does not\n"
                        "take), 3 password missing or wrong; for several files the worst of their codes.\n");
    return s;
}

QString commandUsage(const Command &c)
{
    // " [OPTIONS]" shows only for a command that has options of its own.
    QString s = QStringLiteral("Usage: bth %1 %2%3\n\n")
                    .arg(QLatin1String(c.name), QLatin1String(c.arguments),
                         c.options.isEmpty() ? QString() : QStringLiteral(" [OPTIONS]"));
    // The summary as a sentence of its own, wrapped like the rest.
    QString summary = QString::fromUtf8(c.summary) + QLatin1Char('.');
    // The period is added first, so even an empty summary has a first character to capitalize.
    summary[0] = summary.at(0).toUpper();
    QString line;
    for (const QString &word : summary.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Wrapped at 79 with no indent; the first word of a line is never pushed to a new one.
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
    // Help comes last in every command's own list.
    s += columns(optionText(helpOption()), helpOption().description());
    return s;
}

// Prints the message, a blank line and the command's help, then returns Usage, 2, as the exit
// code.
int usageError(const Command &c, const QString &message)
{
    err() << "bth: " << message << "\n\n" << commandUsage(c);
    return Usage;
}
