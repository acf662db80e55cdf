#include "app/appsettings.h"

#include "app/translator.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

constexpr int kMaxLineLength = 4096;

// Reads a UTF-16 text file line by line. A line longer than the limit is cut
// into pieces of at most that length, each taken as a line of its own.
QStringList readUtf16Lines(const QString &path)
{
    QStringList lines;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    QTextStream ts(&f);
    ts.setEncoding(QStringConverter::Utf16);
    ts.setAutoDetectUnicode(true);
    while (!ts.atEnd()) {
        QString line = ts.readLine(kMaxLineLength);
        lines.append(line);
    }
    return lines;
}

} // namespace

CAppSettings::CAppSettings(QObject *parent, const QString &dataFolderPath) : QObject(parent)
{
    const ProgramFolders standard = ProgramFolders::standard(dataFolderPath);
    dataFolder = standard.dataFolder;
    templatesFolder = standard.templates();
    imagesFolder = standard.images();
    schemes = CColourSchemes(imagesFolder);
    appDataFolder = standard.appData;
    documentsFolder = standard.documents;
    backupFolder = standard.backups;
    // Making the object touches no disk: the program makes its folders when it
    // starts (makeFolders), a backup makes the backup folder when it copies.
    readLanguageList();
    m_translator = new CTranslator(this, this);
}

CAppSettings::~CAppSettings()
{
    // Out of the application before the table it reads goes.
    delete m_translator;
    m_translator = nullptr;
}

ProgramFolders CAppSettings::folders() const
{
    ProgramFolders f;
    f.documents = documentsFolder;
    f.appData = appDataFolder;
    f.backups = backupFolder;
    f.dataFolder = dataFolder;
    return f;
}

TextTranslator CAppSettings::translator() const
{
    return [this](const QString &text) { return tr(text); };
}

void CAppSettings::writeTo(QDataStream &out) const
{
    out << QStringLiteral("THSET") << backupFolder << language << colourScheme << saveGeometry << windowX << windowY
        << windowWidth << windowHeight << autoSaveMinutes << backupCount << layoutMode;
    for (qint32 s : splitterSizes)
        out << s;
    out << startupAnimation;
    out << qint32(knownCollections.size());
    for (const QString &p : knownCollections)
        out << p;
    out << lastUpdateCheck;
    // Added later, at the end, so that older files end before them and older
    // programs stop reading before them: whether empty groups show, then the
    // recent list, only when there is one.
    out << showEmptyGroups;
    if (!recentCollections.isEmpty()) {
        out << qint32(recentCollections.size());
        for (const QString &p : recentCollections)
            out << p;
    }
}

bool CAppSettings::readFrom(QDataStream &in)
{
    QString header;
    in >> header;
    if (in.status() != QDataStream::Ok || header != QLatin1String("THSET"))
        return false;

    // Read into a copy so that a cut or damaged file changes nothing.
    QString bf, lang;
    qint32 scheme = 0, x = 0, y = 0, w = 0, h = 0, autoSave = 0, bcount = 0, layout = 0, anim = 0;
    qint32 split[4] = {0, 0, 0, 0};
    bool geom = false;
    in >> bf >> lang >> scheme >> geom >> x >> y >> w >> h >> autoSave >> bcount >> layout;
    for (qint32 &s : split)
        in >> s;
    in >> anim;
    qint32 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0)
        return false;
    // Each path takes at least four bytes: never trust the count beyond what is left.
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    if (qint64(count) * 4 > left)
        return false;
    QStringList known;
    for (qint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
        QString p;
        in >> p;
        known.append(p);
    }
    QDateTime last;
    in >> last;
    if (in.status() != QDataStream::Ok)
        return false;
    // Added later: a file written before ends here.
    bool emptyGroups = false;
    if (!in.atEnd()) {
        in >> emptyGroups;
        if (in.status() != QDataStream::Ok)
            return false;
    }
    // The recent list, when the file has one; a damaged one is left out.
    QStringList recent;
    if (in.device() && !in.atEnd()) {
        qint32 recentCount = 0;
        in >> recentCount;
        if (in.status() == QDataStream::Ok && recentCount > 0 && recentCount <= kRecentCount
            && qint64(recentCount) * 4 <= in.device()->bytesAvailable()) {
            for (qint32 i = 0; i < recentCount && in.status() == QDataStream::Ok; ++i) {
                QString p;
                in >> p;
                recent.append(p);
            }
        }
        if (in.status() != QDataStream::Ok)
            recent.clear();
        in.resetStatus();
    }

    backupFolder = bf;
    language = lang;
    colourScheme = scheme;
    saveGeometry = geom;
    windowX = x;
    windowY = y;
    windowWidth = w;
    windowHeight = h;
    autoSaveMinutes = autoSave;
    backupCount = bcount;
    layoutMode = layout;
    std::copy(std::begin(split), std::end(split), std::begin(splitterSizes));
    startupAnimation = anim;
    knownCollections = known;
    lastUpdateCheck = last;
    recentCollections = recent;
    showEmptyGroups = emptyGroups;
    return true;
}

void CAppSettings::load()
{
    QFile f(settingsFilePath());
    if (f.open(QIODevice::ReadOnly)) {
        firstRun = false;
        QDataStream in(&f);
        in.setVersion(QDataStream::Qt_4_7);
        readFrom(in);
    }
    schemes.select(colourScheme);

    // On the first start the program speaks the desktop's language when it
    // can; from then on the saved choice.
    if (firstRun && language.isEmpty())
        language = Languages::systemChoice(languageNames);
    const int li = languageNames.indexOf(language);
    if (!language.isEmpty() && li >= 0 && li < languageFiles.size())
        loadTranslation(languageFiles.at(li));
    else
        m_translator->install();
    // Qt's own texts (file dialogs, the menus of text fields, the names of
    // keys in shortcuts) in the same language.
    Languages::installToolkitTranslation(Languages::localeOf(language));

    QStringList tidy;
    for (QString p : std::as_const(knownCollections)) {
        p.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!tidy.contains(p))
            tidy.append(p);
    }
    knownCollections = tidy;
}

void CAppSettings::makeFolders() const
{
    QDir().mkpath(backupFolder);
}

void CAppSettings::save()
{
    if (!QFileInfo(appDataFolder).isDir()) {
        QDir().mkpath(appDataFolder);
        firstRun = true;
    }
    const QString path = settingsFilePath();
    if (!QFileInfo::exists(path))
        firstRun = true;
    // Written beside the old file and put in place in one step, so a crash
    // while saving never leaves a cut settings file.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        QDataStream out(&f);
        out.setVersion(QDataStream::Qt_4_7);
        writeTo(out);
        if (out.status() == QDataStream::Ok)
            f.commit();
        else
            f.cancelWriting();
    }
    QDir().mkpath(backupFolder);
}

void CAppSettings::addKnownCollection(const QString &path, bool saveNow)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (knownCollections.contains(p))
        return;
    knownCollections.append(p);
    if (saveNow)
        save();
}

void CAppSettings::addRecentCollection(const QString &path)
{
    if (path.isEmpty())
        return;
    recentCollections.removeAll(path);
    recentCollections.prepend(path);
    while (recentCollections.size() > kRecentCount)
        recentCollections.removeLast();
}

void CAppSettings::registerDocumentCollections()
{
    const QString docs = documentsFolder;
    const QStringList names = QDir(docs).entryList({QStringLiteral("*.bth")}, QDir::Files, QDir::Name);
    for (const QString &n : names)
        addKnownCollection(docs + n, false);
}

std::function<void(const QString &)> CAppSettings::missingTextHook;

QString CAppSettings::tr(const QString &text) const
{
    const auto it = m_trIndex.constFind(text);
    if (it != m_trIndex.constEnd())
        return it.value();
    if (missingTextHook)
        missingTextHook(text);
    return text;
}

void CAppSettings::readLanguageList()
{
    languageNames.clear();
    languageFiles.clear();
    const QStringList lines = readUtf16Lines(dataFolder + QStringLiteral("languages/lang.cfg"));
    for (const QString &line : lines) {
        const QStringList parts = line.split(QLatin1Char(','));
        if (parts.size() != 2)
            continue;
        languageNames.append(parts.at(0));
        languageFiles.append(dataFolder + QStringLiteral("languages/") + parts.at(1));
    }
}

void CAppSettings::loadTranslation(const QString &path)
{
    translations.clear();
    m_trIndex.clear();
    const QStringList lines = readUtf16Lines(path);
    for (const QString &line : lines) {
        const QStringList parts = line.split(QStringLiteral("##"));
        if (parts.size() == 2 && !parts.at(0).isEmpty() && !parts.at(1).isEmpty()) {
            translations.append({parts.at(0), parts.at(1)});
            if (!m_trIndex.contains(parts.at(0)))
                m_trIndex.insert(parts.at(0), parts.at(1));
        }
    }
    m_translator->install();
}
