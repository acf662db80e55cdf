// Whole commands to time beside bth:
//   bench_collectionfile make COUNT PATH   writes the benchmarks' large
//       collection of COUNT books (see makeLargeCollection) to PATH;
//   bench_collectionfile parse PATH        parses PATH with a plain
//       QDataStream into QStrings and nothing else, dropping each at once
//       (a yardstick for "bth verify PATH"), and prints the number of items;
//   bench_collectionfile parse-keep PATH   the same, keeping the items'
//       QStrings (and their memory) until it exits.
// Both start a QGuiApplication, as bth does. The image store's folders of
// "make" go to a temporary home that is removed again.
#include "app/appsettings.h"
#include "plainparse.h"
#include "testkit/collectionbuilder.h"
#include "testkit/testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const bool make = argc == 4 && std::strcmp(argv[1], "make") == 0;
    const bool keep = argc == 3 && std::strcmp(argv[1], "parse-keep") == 0;
    const bool parse = keep || (argc == 3 && std::strcmp(argv[1], "parse") == 0);
    if (!make && !parse) {
        std::fprintf(stderr, "usage: bench_collectionfile make COUNT PATH | parse PATH | parse-keep PATH\n");
        return 2;
    }
    TestHome home;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qargc = 1;
    QGuiApplication app(qargc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("TomeharbourageBench"));
    if (parse) {
        QStringList kept;
        const qint64 items = plainParse(QString::fromLocal8Bit(argv[2]), keep ? &kept : nullptr);
        std::printf("items: %lld\n", static_cast<long long>(items));
        // Like bth, the texts are left to the system to free at exit.
        (void)new QStringList(std::move(kept));
        return items < 0 ? 1 : 0;
    }
    const int count = QByteArray(argv[2]).toInt();
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();
    CAppSettings settings;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (count < 0 || !writeLargeCollection(&settings, path, QStringLiteral("mk%1").arg(count), count, false)) {
        std::fprintf(stderr, "could not write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
