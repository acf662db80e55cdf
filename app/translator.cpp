#include "app/translator.h"

#include "app/appsettings.h"

#include <QCoreApplication>

CTranslator::CTranslator(const CAppSettings *settings, QObject *parent)
    : QTranslator(parent), m_settings(settings)
{
}

void CTranslator::install()
{
    if (!QCoreApplication::instance())
        return;
    // Installing puts a translator first in the application's list; taken out
    // first, this one is never listed twice.
    QCoreApplication::removeTranslator(this);
    QCoreApplication::installTranslator(this);
}

QString CTranslator::translate(const char *context, const char *sourceText, const char *, int) const
{
    if (!m_settings || !sourceText || qstrcmp(context, kContext) != 0)
        return QString();
    return m_settings->tr(QString::fromUtf8(sourceText));
}

QString thTr(const QString &english)
{
    if (english.isEmpty())
        return english;
    return QCoreApplication::translate(CTranslator::kContext, english.toUtf8().constData());
}
