#pragma once

// What every fuzz target needs once per process: a private home folder, a
// headless GUI application (pictures and icons are read through Qt Gui) and
// the program's settings.
#include "app/appsettings.h"
#include "testkit/testenv.h"

#include <QGuiApplication>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

class FuzzEnv
{
public:
    FuzzEnv()
    {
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

    TestHome home;
    int argc = 1;
    char arg0[8] = "fuzz";
    char *argv[2] = {arg0, nullptr};
    QGuiApplication *app = nullptr;
    CAppSettings *settings = nullptr;
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
