/*
 * Looks up service addresses by key. Both config files are parsed into one hash, with the later
 * file replacing entries of the earlier one. A key without a non-empty value falls back to a fixed
 * built-in table. The files are read again on every call, so edits take effect without a restart.
 */
#include "app/hosts.h"

#include "app/appsettings.h"
#include "data/programfolders.h"

#include <QFile>
#include <QHash>
#include <QTextStream>

namespace {

void readInto(const QString &path, QHash<QString, QString> &map)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream ts(&f);
    int lines = 0;
    // At most 1000 lines are examined, blank and comment lines included; the rest of a longer file
    // is ignored.
    while (!ts.atEnd() && lines++ < 1000) {
        const QString line = ts.readLine(4096).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const int eq = int(line.indexOf(QLatin1Char('=')));
        // A line with no "=" (eq is -1) or starting with "=" (eq is 0) has no key and is skipped.
        if (eq <= 0)
            continue;
        // Key and value are trimmed separately, so " update = x " stores "update" with "x". Only
        // the first "=" splits the line, so a value may itself contain "=".
        map.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
}

QString builtIn(const QString &key)
{
    if (key == QLatin1String("maker"))
        return QStringLiteral("https://vorlix.example/");
    if (key == QLatin1String("update"))
        return QStringLiteral("https://vorlix.example");
    if (key == QLatin1String("support"))
        return QStringLiteral("mailto:support@vorlix.example");
    // These two keys share one built-in address.
    if (key == QLatin1String("ebay") || key == QLatin1String("auction"))
        return QStringLiteral("https://www.ebay.com");
    if (key == QLatin1String("bookstore"))
        return QStringLiteral("https://www.amazon.com");
    if (key == QLatin1String("websearch"))
        return QStringLiteral("https://www.google.com");
    if (key == QLatin1String("openlibrary"))
        return QStringLiteral("https://openlibrary.org");
    if (key == QLatin1String("openlibrary-covers"))
        return QStringLiteral("https://covers.openlibrary.org");
    if (key == QLatin1String("googlebooks"))
        return QStringLiteral("https://www.googleapis.com");
    // An unknown key that has no file entry yields an empty string.
    return QString();
}

} // namespace

QString Hosts::address(const ProgramFolders &folders, const QString &key)
{
    QHash<QString, QString> map;
    // A folder not known is not looked in (not the working folder either).
    if (!folders.dataFolder.isEmpty())
        readInto(folders.dataFolder + QStringLiteral("hosts.cfg"), map);
    if (!folders.appData.isEmpty())
        readInto(folders.appData + QStringLiteral("/hosts.cfg"), map);
    const QString v = map.value(key);
    // An entry with an empty value, such as "update=", does not blank the address; the built-in
    // one is used instead.
    return v.isEmpty() ? builtIn(key) : v;
}

QString Hosts::address(const CAppSettings *settings, const QString &key)
{
    return address(settings ? settings->folders() : ProgramFolders(), key);
}
