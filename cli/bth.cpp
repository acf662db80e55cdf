// bth: the command-line tool for collection files.
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

const char *kUsage =
    "Usage: bth COMMAND [OPTIONS] [FILE]\n"
    "\n"
    "Work with Vorlix Vider Tomeharbourage collection files (.bth).\n"
    "\n"
    "Options:\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n";

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.isEmpty()) {
        err << kUsage;
        return 2;
    }
    const QString cmd = args.first();
    if (cmd == QLatin1String("--help") || cmd == QLatin1String("-h") || cmd == QLatin1String("help")) {
        out << kUsage;
        return 0;
    }
    if (cmd == QLatin1String("--version")) {
        out << "bth " << TH_VERSION << "\n";
        return 0;
    }
    err << "bth: unknown command '" << cmd << "'\n\n" << kUsage;
    return 2;
}
