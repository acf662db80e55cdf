#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>

class CAppSettings;

// The program's translator: installed in the application by the settings
// that load the program's translation table (CAppSettings::load and
// loadTranslation), it answers QCoreApplication::translate in the program's
// own context from that table. Every widget translates through it (thTr),
// so none needs the settings only to translate.
//
// Each settings object owns one; the one installed last answers. A text the
// table lacks is answered with itself (and reported to the settings' missing
// text hook), so that no older table answers in another language.
class CTranslator : public QTranslator
{
    Q_OBJECT
public:
    // The translation context of the program's texts.
    static constexpr const char *kContext = "Tomeharbourage";

    explicit CTranslator(const CAppSettings *settings, QObject *parent = nullptr);
    ~CTranslator() override;

    // Installs this translator in the application (once; installing again
    // makes it the one that answers). Does nothing without an application.
    void install();

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    const CAppSettings *m_settings;
};

// The text in the language the program shows, from the installed
// translation table; the text itself when there is none.
QString thTr(const QString &english);

// Changes whenever a translation table is installed or goes, so that texts
// translated once can be kept until then.
int translationGeneration();

// The form of a text for a count: one for 1, other for every other count
// (the rule of every language the program speaks). Both come translated;
// the caller fills in the count.
inline QString countForm(qint64 n, const QString &one, const QString &other)
{
    return n == 1 ? one : other;
}

// The languages the program speaks (the names of lang.cfg) against the
// system's locales.
namespace Languages {
// The first of names the locales ask for ("de_DE.UTF-8", "de", "en_GB"...),
// in their order; empty when none has a translation.
QString choiceFor(const QStringList &localeNames, const QStringList &names);
// The locales the system asks for, as gettext reads them: LANGUAGE's list
// and then the locale of LC_ALL, LC_MESSAGES or LANG (the first set); none
// for the "C" or "POSIX" locale; Qt's system locale when none is set.
QStringList systemLocaleNames();
// The language of the system (choiceFor the systemLocaleNames), else "English".
QString systemChoice(const QStringList &names);
// The locale of a language named in its own language or in English
// ("Deutsch", "English"); the C locale for an unknown name.
QLocale localeOf(const QString &languageName);
// Loads Qt's own translation for the locale ("qt_de.qm", else "qtbase_de.qm"
// from Qt's translations folder) into the application, in place of an earlier
// one; English and a missing file take it away. True when one was loaded.
bool installToolkitTranslation(const QLocale &locale);
} // namespace Languages
