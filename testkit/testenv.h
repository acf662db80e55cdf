#pragma once

// Gives a test or a benchmark its own empty home folder, so that documents, application
// data and settings of the person running the tests are never touched.
#include "app/appsettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtGlobal>

class TestHome
{
public:
    TestHome()
    {
        qputenv("HOME", m_dir.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (m_dir.path() + QStringLiteral("/.local/share")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (m_dir.path() + QStringLiteral("/.config")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (m_dir.path() + QStringLiteral("/.cache")).toLocal8Bit());
        qunsetenv("XDG_DOCUMENTS_DIR");
    }
    QString path() const { return m_dir.path(); }
    QString appData() const { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }
    QString documents() const { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }

private:
    QTemporaryDir m_dir;
};

// The program's names, and a settings file with which the window starts at
// once and stays quiet: no start-up animation, no backups, no update check.
inline void writeQuietSettings()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
    QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    CAppSettings s;
    s.startupAnimation = 2;
    s.backupCount = 0;
    s.updateCheck = 0;
    s.save();
}
