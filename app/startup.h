#pragma once

#include <QString>

class QLockFile;

namespace Startup {
// The lock that keeps a second copy of the program from starting, in the
// per-user application-data folder.
QString lockFilePath();
// True when this process is the only running copy; the lock lives as long as lock.
bool takeSingleInstanceLock(QLockFile &lock);
// Path of the settings file; the agreement is shown while it does not exist.
QString settingsFilePath();
// Shows the agreement when the settings file does not exist yet. False when
// the user rejected it or closed it: the program then ends.
bool passFirstRunAgreement();
} // namespace Startup
