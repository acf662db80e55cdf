#pragma once

#include <QString>

// The lookup source the user chose last, kept in "lookup.cfg" in the
// application-data folder (the settings file's layout is fixed). One line
// "source=<id>"; anything else, or no file, gives "openlibrary".
namespace LookupPrefs {
QString source(const QString &appDataFolder);
bool setSource(const QString &appDataFolder, const QString &id);
} // namespace LookupPrefs
