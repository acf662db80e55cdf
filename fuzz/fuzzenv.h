#pragma once

// What every fuzz target needs once per process: a private home folder, a
// headless GUI application (pictures and icons are read through Qt Gui) and
// the program's settings.
#include "app/appsettings.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

class FuzzEnv
{
public:
    FuzzEnv()
    {
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/.local/share")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/.cache")).toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_LOGGING_RULES", "*=false");
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
        app = new QGuiApplication(argc, argv);
        settings = new CAppSettings(nullptr, home.path() + QStringLiteral("/thdata/"));
    }
    static FuzzEnv &get()
    {
        static FuzzEnv env;
        return env;
    }

    QTemporaryDir home;
    int argc = 1;
    char arg0[8] = "fuzz";
    char *argv[2] = {arg0, nullptr};
    QGuiApplication *app = nullptr;
    CAppSettings *settings = nullptr;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
