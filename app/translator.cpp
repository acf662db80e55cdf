#include "app/translator.h"

#include "app/appsettings.h"

#include <QCoreApplication>
#include <atomic>
#include <QLibraryInfo>
#include <QRegularExpression>

namespace {

std::atomic<int> g_generation{0};

} // namespace

CTranslator::CTranslator(const CAppSettings *settings, QObject *parent) : QTranslator(parent), m_settings(settings)
{
}

CTranslator::~CTranslator()
{
    ++g_generation;
}

int translationGeneration()
{
    return g_generation.load();
}

void CTranslator::install()
{
    if (!QCoreApplication::instance())
        return;
    // Installing puts a translator first in the application's list; taken out
    // first, this one is never listed twice.
    QCoreApplication::removeTranslator(this);
    QCoreApplication::installTranslator(this);
    ++g_generation;
}

QString CTranslator::translate(const char *context, const char *sourceText, const char *disambiguation, int) const
{
    if (!m_settings || !sourceText || qstrcmp(context, kContext) != 0)
        return QString();
    const QString source = QString::fromUtf8(sourceText);
    // One English word can need two translations ("Manual" is the manual in
    // the Help menu and "by hand" in the quick add): the table may hold an
    // entry "English|disambiguation" for one of them.
    if (disambiguation && *disambiguation) {
        const QString key = source + QLatin1Char('|') + QString::fromUtf8(disambiguation);
        for (const auto &[english, translated] : m_settings->translations)
            if (english == key)
                return translated;
    }
    return m_settings->tr(source);
}

QString thTr(const QString &english)
{
    if (english.isEmpty())
        return english;
    return QCoreApplication::translate(CTranslator::kContext, english.toUtf8().constData());
}

namespace Languages {

namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; "C" and "POSIX" -> empty.
QString plainLocaleName(QString name)
{
    name = name.trimmed();
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    if (name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return QString();
    return name;
}

bool namesLanguage(const QString &name, QLocale::Language language)
{
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return false;
    return name.compare(QLocale(language).nativeLanguageName(), Qt::CaseInsensitive) == 0
           || name.compare(QLocale::languageToString(language), Qt::CaseInsensitive) == 0;
}

} // namespace

QString choiceFor(const QStringList &localeNames, const QStringList &names)
{
    for (const QString &localeName : localeNames) {
        const QString plain = plainLocaleName(localeName);
        if (plain.isEmpty())
            continue;
        const QLocale::Language language = QLocale(plain).language();
        // QLocale answers an unknown name with the C locale, never guessing.
        if (language == QLocale::C || language == QLocale::AnyLanguage)
            continue;
        for (const QString &name : names)
            if (namesLanguage(name, language))
                return name;
    }
    return QString();
}

QStringList systemLocaleNames()
{
    QString locale;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = qEnvironmentVariable(variable);
        if (!locale.isEmpty())
            break;
    }
    if (locale.isEmpty() && qEnvironmentVariableIsEmpty("LANGUAGE"))
        return QLocale::system().uiLanguages();
    // As gettext does: in the "C" locale LANGUAGE is not heard.
    if (!locale.isEmpty() && plainLocaleName(locale).isEmpty())
        return {};
    QStringList wanted = qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (!locale.isEmpty())
        wanted.append(locale);
    return wanted;
}

QString systemChoice(const QStringList &names)
{
    const QString choice = choiceFor(systemLocaleNames(), names);
    return choice.isEmpty() ? QStringLiteral("English") : choice;
}

QLocale localeOf(const QString &languageName)
{
    if (languageName.trimmed().isEmpty())
        return QLocale::c();
    for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l) {
        const auto language = QLocale::Language(l);
        if (language != QLocale::C && namesLanguage(languageName.trimmed(), language))
            return QLocale(language);
    }
    return QLocale::c();
}

bool installToolkitTranslation(const QLocale &locale)
{
    // One for the program's run; taken out before it loads another.
    static QTranslator *toolkit = nullptr;
    if (!QCoreApplication::instance())
        return false;
    if (!toolkit)
        toolkit = new QTranslator(QCoreApplication::instance());
    QCoreApplication::removeTranslator(toolkit);
    if (locale.language() == QLocale::C || locale.language() == QLocale::English)
        return false;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!toolkit->load(locale, QStringLiteral("qt"), QStringLiteral("_"), folder)
        && !toolkit->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        return false;
    QCoreApplication::installTranslator(toolkit);
    return true;
}

} // namespace Languages
