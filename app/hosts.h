#pragma once

#include <QString>

class CAppSettings;
struct ProgramFolders;

// Addresses of outside services (maker's pages, update check, bookstore,
// auction site, web search). They come from "hosts.cfg" in the data folder,
// overridden key by key by a "hosts.cfg" in the application-data folder.
// Lines read "key=address"; blank lines and lines starting with "#" are skipped.
namespace Hosts {
QString address(const ProgramFolders &folders, const QString &key);
// The same with the folders of the settings (the built-in address without them).
QString address(const CAppSettings *settings, const QString &key);
} // namespace Hosts
