#include "app/appsettings.h"
#include "app/commandline.h"
#include "app/instanceserver.h"
#include "app/startup.h"
#include "app/th.h"
#include "window/collector.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QLockFile>
#include <QPointer>

#include <cstdio>
#include <unistd.h>

namespace {

void setNames()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TH_VERSION));
}

} // namespace

int main(int argc, char *argv[])
{
    const QString programName = argc > 0 ? QFileInfo(QString::fromLocal8Bit(argv[0])).fileName()
                                         : QStringLiteral("tomeharbourage");
    QStringList raw;
    for (int i = 0; i < argc; ++i)
        raw.append(QString::fromLocal8Bit(argv[i]));
    CommandLine::Result command = CommandLine::parse(raw);
    // --help, --version and mistakes are answered without a display.
    if (command.help || command.version || (!command.ok && !command.onlyToolkitOptions)) {
        QCoreApplication core(argc, argv);
        setNames();
        return CommandLine::answerWithoutDisplay(command, programName);
    }

    // The item preview's web engine shares the display's drawing contexts;
    // its sandbox cannot run for the root user.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    setNames();
    QApplication::setDesktopFileName(QStringLiteral("tomeharbourage"));
    if (!command.ok) {
        // The toolkit has taken its own options away by now.
        command = CommandLine::parse(app.arguments());
        const int code = CommandLine::answerWithoutDisplay(command, programName);
        if (code >= 0)
            return code;
    }

    QLockFile lock(Startup::lockFilePath());
    if (!Startup::takeSingleInstanceLock(lock)) {
        // Another copy runs: it shows the file in its window.
        if (CInstanceServer::handOver(command.file))
            return 0;
        std::fprintf(stderr, "%s: another copy of the program is running but did not answer within 3 seconds.\n",
                     qPrintable(programName));
        return 1;
    }

    // Requests of later starts: kept until the window exists, then handed to it.
    CInstanceServer server;
    if (!server.listen())
        std::fprintf(stderr, "%s: later starts cannot reach this window: %s\n", qPrintable(programName),
                     qPrintable(server.errorString()));
    QPointer<TH> th;
    QString startFile = command.file.isEmpty() ? QString() : QFileInfo(command.file).absoluteFilePath();
    QObject::connect(&server, &CInstanceServer::requested, &app, [&th, &startFile](const QString &file) {
        if (th)
            th->collector()->openRequested(file);
        else if (!file.isEmpty())
            startFile = file;
    });

    QApplication::setWindowIcon(QIcon(CAppSettings::locateDataFolder() + QStringLiteral("images/thicon.png")));

    if (!Startup::passFirstRunAgreement())
        return 0;

    th = new TH;
    if (!startFile.isEmpty())
        th->collector()->openRequested(startFile);
    th->show();
    const int code = app.exec();
    delete th;
    return code;
}
