#pragma once

// Runs the built bth as a user runs it, and collects what it said.
#include <QProcess>
#include <QString>
#include <QStringList>

struct BthRun {
    int code; // -1: did not end in time, -2: crashed
    QString out;
    QString err;
};

// With input, that is what the tool reads on its standard input (else it
// reads nothing there).
inline BthRun runBth(const QStringList &args, const QByteArray &input = {})
{
    QProcess p;
    p.start(QStringLiteral(TH_BIN_DIR "/bth"), args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {-1, {}, {}};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}
