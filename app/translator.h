#pragma once

#include <QString>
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

// The form of a text for a count: one for 1, other for every other count
// (the rule of every language the program speaks). Both come translated;
// the caller fills in the count.
inline QString countForm(qint64 n, const QString &one, const QString &other)
{
    return n == 1 ? one : other;
}
