// bth: the command-line tool for collection files. main() sets up the
// process, picks the command and hands it its arguments; the commands are in
// cmd_*.cpp, their options in options.cpp.
#include "cli/commands.h"
#include "cli/tool.h"
#include "data/programfolders.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A signal that ends the tool while it saves: the half-written temporary
// file goes first, then the signal does what it always does.
void endBySignal(int sig)
{
    if (const char *pending = CollectionFile::temporaryInProgress())
        ::unlink(pending);
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// Whatever went to standard output, written out; false with why when it
// could not be (a full disk, a file-size limit, a closed pipe).
bool flushOutput(QString *why, bool *closedPipe)
{
    errno = 0;
    out().flush();
    bool ok = out().status() == QTextStream::Ok;
    int error = errno;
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

// Qt's own notes stay quiet where they concern the tool's environment
// rather than its work: the runtime folder, which it never uses, is missing
// under cron.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type < QtCriticalMsg && message.startsWith(QLatin1String("QStandardPaths: ")))
        return;
    std::fprintf(stderr, "%s\n", qUtf8Printable(message));
}

// A name that is no command, with the command it most likely meant.
int unknownCommand(const QString &name)
{
    err() << "bth: unknown command '" << name << "'";
    if (const QString near = nearestCommand(name); !near.isEmpty())
        err() << ". Did you mean '" << near << "'?";
    err() << "\n\n" << usageText();
    return Usage;
}

// bth help [COMMAND], bth --help, bth -h.
int help(const QStringList &args)
{
    if (args.isEmpty()) {
        out() << usageText();
        return Success;
    }
    const Command *c = findCommand(args.first());
    if (!c)
        return unknownCommand(args.first());
    if (args.size() > 1) {
        err() << "bth: help takes one COMMAND\n\n" << usageText();
        return Usage;
    }
    out() << commandUsage(*c);
    return Success;
}

int runTool(QStringList args)
{
    if (args.isEmpty()) {
        err() << usageText();
        return Usage;
    }
    const QString first = args.takeFirst();
    if (first == QLatin1String("help"))
        return help(args);
    if (first == QLatin1String("--help") || first == QLatin1String("-h"))
        return help({});
    if (first == QLatin1String("--version")) {
        out() << "bth " << TH_VERSION << "\n";
        // Where the program's data is found: beside the executable, else ../share/tomeharbourage/.
        const QString data = ProgramFolders::locateDataFolder();
        out() << "data: " << data << (QFileInfo(data).isDir() ? "" : " (missing)") << "\n";
        return Success;
    }
    const Command *command = findCommand(first);
    if (!command)
        return unknownCommand(first);
    Request request;
    request.command = command;
    request.folders = ProgramFolders::standard();
    if (const int e = parseCommand(*command, args, request); e != kGoOn)
        return e;
    return command->run(request);
}

} // namespace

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
    std::signal(SIGPIPE, SIG_IGN);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        std::signal(sig, endBySignal);

    qInstallMessageHandler(quietMessages);
    // The arguments are the tool's own: Qt never sees them (it would take
    // "--name" or "-display" for itself).
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Pictures and icons in collection files are read through Qt Gui, which
    // never talks to a display here: a stale DISPLAY of an ssh or tmux
    // session, or none at all, makes no difference.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_QPA_PLATFORMTHEME");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    static int qtArgc = 1;
    static char *qtArgv[] = {argv[0], nullptr};
    QGuiApplication app(qtArgc, qtArgv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));

    const int code = runTool(args);
    QString why;
    bool closedPipe = false;
    if (!flushOutput(&why, &closedPipe)) {
        // Nobody reads any more (bth dump X | head): nothing to tell.
        if (!closedPipe)
            err() << "bth: standard output could not be written: " << why << "\n";
        err().flush();
        return code == Success ? int(Failed) : code;
    }
    return code;
}
