/*
 * Parses the program's arguments and answers the ones that need no window. One QCommandLineParser
 * setup serves both parsing and help, so the help always lists the options that parse accepts.
 * parse turns the parser's verdict into a Result, and answerWithoutDisplay turns that Result into
 * printed text and an exit code, or -1 when the program should go on to start. A command line that
 * fails only because of the toolkit's own window options also gives -1, because the application
 * object takes those options away later.
 */
#include "app/commandline.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {

// Options the toolkit reads from the command line for itself.
const char *const kToolkitOptions[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "reverse",
    "session",
    "style",
    "stylesheet",
    "widgetcount",
    "display",
    "geometry",
    "title",
    "name",
    "visual",
    "ncols",
    "cmap",
    "nograb",
    "dograb",
    "sync",
    "qmljsdebugger",
};

void setUp(QCommandLineParser &parser)
{
    // Reads a single-dash word such as "-platform" as one long option named "platform" rather than
    // as the letters p, l, a, and so on. Its name then matches an entry of kToolkitOptions when it
    // is reported as unknown.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Vorlix Vider Tomeharbourage: a catalogue for book collectors.\n"
                       "Opens FILE when one is given; when the program already runs, its window\n"
                       "comes to the front and opens FILE there."));
    parser.addOption(QCommandLineOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Shows this help and exits.")));
    parser.addOption(QCommandLineOption({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Shows the version and exits.")));
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A collection file (.bth) to open."),
                                 QStringLiteral("[FILE.bth]"));
}

// A linear, case-sensitive comparison against the table; a name that is not in it makes the line
// an error for the user.
bool isToolkitOption(const QString &name)
{
    for (const char *o : kToolkitOptions)
        if (name == QLatin1String(o))
            return true;
    return false;
}

void print(FILE *to, const QString &text)
{
    // Converts the text to the locale's encoding and writes the raw bytes. The flush makes the
    // text appear before the program exits with its code.
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
    std::fflush(to);
}

} // namespace

CommandLine::Result CommandLine::parse(const QStringList &arguments)
{
    Result r;
    QCommandLineParser parser;
    setUp(parser);
    if (!parser.parse(arguments)) {
        r.ok = false;
        r.errorText = parser.errorText();
        const QStringList unknown = parser.unknownOptionNames();
        // Starts true only when some option is unknown, so a failure with no unknown name stays a
        // plain error. Each unknown name must be in the table: "-style" alone gives true, while
        // "-style -x" gives false.
        r.onlyToolkitOptions = !unknown.isEmpty();
        for (const QString &u : unknown)
            r.onlyToolkitOptions = r.onlyToolkitOptions && isToolkitOption(u);
        return r;
    }
    r.help = parser.isSet(QStringLiteral("help"));
    r.version = parser.isSet(QStringLiteral("version"));
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1) {
        r.ok = false;
        r.errorText = QStringLiteral("Only one collection file can be opened at a time.");
        return r;
    }
    // value(0) gives an empty string when no file was named, which Result treats as no file.
    r.file = files.value(0);
    return r;
}

QString CommandLine::helpText(const QString &programName)
{
    QCommandLineParser parser;
    setUp(parser);
    QString text = parser.helpText();
    // The parser names the running executable; show the name it is installed as.
    const int firstLineEnd = text.indexOf(QLatin1Char('\n'));
    return QStringLiteral("Usage: ") + programName + QStringLiteral(" [options] [FILE.bth]") + text.mid(firstLineEnd);
}

QString CommandLine::versionText()
{
    // TH_VERSION has to expand to a string literal, since the compiler joins it with the pieces
    // around it.
    return QStringLiteral("tomeharbourage " TH_VERSION "\n");
}

int CommandLine::answerWithoutDisplay(const Result &result, const QString &programName)
{
    if (!result.ok) {
        // Toolkit options are not an error here: the program starts, and the application object
        // consumes them.
        if (result.onlyToolkitOptions)
            return -1;
        print(stderr, programName + QStringLiteral(": ") + result.errorText + QStringLiteral("\n")
                          + QStringLiteral("Try '") + programName + QStringLiteral(" --help' for more information.\n"));
        return 1;
    }
    // Help takes precedence when --help and --version are both given; each one exits with 0.
    if (result.help) {
        print(stdout, helpText(programName));
        return 0;
    }
    if (result.version) {
        print(stdout, versionText());
        return 0;
    }
    return -1;
}
