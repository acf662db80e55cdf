#pragma once

#include <QString>

// The folders the storage code works in, made in one place (standard()) and
// handed to it as a value: it never reads the program's settings file.
struct ProgramFolders {
    // "<documents>/Vorlix Tomeharbourage Docs/" (with the trailing "/"): new
    // collections, restored collections and the samples.
    QString documents;
    // The program's own data (no trailing "/"): the settings file, the icon caches.
    QString appData;
    // Where backup copies go, with or without a trailing "/" (the settings
    // may name another folder).
    QString backups;
    // The program's "thdata/" folder with the trailing "/" (pictures,
    // samples, languages).
    QString dataFolder;

    QString images() const { return dataFolder + QStringLiteral("images/"); }
    QString templates() const { return dataFolder + QStringLiteral("templates/"); }

    // The folders of the user the process runs as. dataFolder: the "thdata"
    // folder to use; empty finds it with locateDataFolder. Makes no folder.
    static ProgramFolders standard(const QString &dataFolder = QString());
    // "thdata/" beside the executable, else in ../share/tomeharbourage/ (the
    // one beside the executable when neither exists).
    static QString locateDataFolder();
};
