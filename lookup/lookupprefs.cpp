/*
 * Reads and writes the chosen lookup source as a "source=<id>" line in lookup.cfg, accepting only
 * ids that LookupSource::ids() lists.
 */
#include "lookup/lookupprefs.h"

#include "lookup/lookupsource.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace LookupPrefs {

QString source(const QString &appDataFolder)
{
    QFile f(appDataFolder + QStringLiteral("/lookup.cfg"));
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Only the first 20 lines, each read with a length bound, are looked at; the first one
        // naming a known id wins.
        for (int i = 0; i < 20 && !f.atEnd(); ++i) {
            const QString line = QString::fromUtf8(f.readLine(256)).trimmed();
            if (line.startsWith(QLatin1String("source="))) {
                const QString id = line.mid(7).trimmed();
                if (LookupSource::ids().contains(id))
                    return id;
            }
        }
    }
    return QStringLiteral("openlibrary");
}

bool setSource(const QString &appDataFolder, const QString &id)
{
    if (!LookupSource::ids().contains(id) || appDataFolder.isEmpty())
        return false;
    QDir().mkpath(appDataFolder);
    // QSaveFile replaces lookup.cfg only on commit, so a failed write leaves the earlier file; the
    // new file holds just the one line.
    QSaveFile f(appDataFolder + QStringLiteral("/lookup.cfg"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    f.write("source=" + id.toUtf8() + "\n");
    return f.commit();
}

} // namespace LookupPrefs
