#pragma once

#include "app/colourschemes.h"
#include "data/programfolders.h"
#include "data/texttranslator.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class CTranslator;
class QDataStream;

// Program-wide settings, the program's folders, the list of known collections
// and the translation table. Saved in "<app data>/bthset.cfg".
class CAppSettings : public QObject
{
    Q_OBJECT
public:
    // dataFolder: the program's "thdata" folder with a trailing "/"; empty looks
    // beside the executable, then in the installed place.
    explicit CAppSettings(QObject *parent = nullptr, const QString &dataFolder = QString());
    ~CAppSettings() override;

    // Reads the settings file and the translation of its language; creates
    // nothing. The settings become the program's: their translation table
    // answers every translation from now on (see CTranslator).
    void load();
    // Writes the settings file and makes the backup folder.
    void save();
    // Makes the backup folder when it is missing (the program at its start).
    void makeFolders() const;
    void addKnownCollection(const QString &path, bool saveNow);
    // Puts the collection first in the recent list (at most kRecentCount, no
    // path twice); does not save.
    void addRecentCollection(const QString &path);
    void registerDocumentCollections();
    // The text from this object's translation table; the text itself when
    // the table has no entry for it.
    QString tr(const QString &text) const;
    // tr as a function for the storage code's messages.
    TextTranslator translator() const;
    // The folders the storage code works in: the standard ones with this
    // object's data folder and the backup folder of the settings.
    ProgramFolders folders() const;
    // Told of every text tr finds no entry for (the translation tests set it).
    static std::function<void(const QString &)> missingTextHook;

    // Reads a translation file into the table (emptied first) and installs
    // the table as the program's.
    void loadTranslation(const QString &path);
    // Reads the language list into languageNames and languageFiles.
    void readLanguageList();

    // Where the settings file lives.
    QString settingsFilePath() const { return appDataFolder + QStringLiteral("/bthset.cfg"); }

    // Writes and reads the stored items; read returns false for a foreign or
    // damaged file and leaves the members as they were.
    void writeTo(QDataStream &out) const;
    bool readFrom(QDataStream &in);

    // Finds "thdata/" beside the executable, else in ../share/tomeharbourage/.
    static QString locateDataFolder() { return ProgramFolders::locateDataFolder(); }

    bool firstRun = true;
    // Three copies for a new user; a settings file keeps what it holds.
    qint32 backupCount = 3;
    QString backupFolder;
    qint32 windowX = 10;
    qint32 windowY = 20;
    qint32 windowWidth = 1024;
    qint32 windowHeight = 650;
    qint32 layoutMode = 2;
    qint32 splitterSizes[4] = {100, 600, 300, 300};
    bool saveGeometry = false;
    qint32 startupAnimation = 0;
    qint32 autoSaveMinutes = 3;
    qint32 updateCheck = 1;
    QString language;
    QStringList knownCollections;
    // The collections opened last, the latest first (File > Open Recent).
    static constexpr int kRecentCount = 10;
    QStringList recentCollections;
    QDateTime lastUpdateCheck;
    qint32 colourScheme = 0;
    // The category tree shows groups no shown item is in, with "(0)".
    bool showEmptyGroups = false;
    QList<QPair<QString, QString>> translations;
    QStringList languageNames;
    QStringList languageFiles;
    QString dataFolder;
    QString templatesFolder;
    QString imagesFolder;
    QString appDataFolder;
    QString documentsFolder;
    CColourSchemes schemes;

private:
    QHash<QString, QString> m_trIndex; // source -> translation of its first pair
    CTranslator *m_translator = nullptr; // answers the application from m_trIndex once installed
};
