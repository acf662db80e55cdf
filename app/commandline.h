#pragma once

#include <QString>
#include <QStringList>

// The program's command line: tomeharbourage [--help] [--version] [FILE.bth].
namespace CommandLine {

struct Result {
    bool ok = true; // false: errorText says what is wrong
    bool help = false; // --help or -h
    bool version = false; // --version or -v
    // Every unknown option is one of the toolkit's own window options
    // (-platform, -style, ...), which the application object takes away.
    bool onlyToolkitOptions = false;
    QString file; // the collection file to open, empty when none
    QString errorText;
};

// Parses the arguments (the program's name first). Needs no application object.
Result parse(const QStringList &arguments);

// What --help prints; the program's name is shown as programName.
QString helpText(const QString &programName);
// What --version prints.
QString versionText();

// For --help, --version and a wrong command line: prints what is asked for
// (help and version on stdout, errors on stderr) and gives the exit code;
// -1 when the program should start. Needs no display.
int answerWithoutDisplay(const Result &result, const QString &programName);

} // namespace CommandLine
