/*
 * Decides when an update check is due, builds its request and reads the answer. applyAnswer
 * records the check time only for an answer that did not fail and has a non-empty part. A failed
 * or empty reply therefore leaves the next check due again.
 */
#include "window/updatecheck.h"

#include "app/appsettings.h"
#include "app/hosts.h"

#include <QUrl>

int UpdateCheck::intervalDays(int code)
{
    switch (code) {
    case 1:
        return 1;
    case 2:
        return 7;
    case 3:
        return 30;
    default:
        return 0;
    }
}

bool UpdateCheck::isDue(const QDateTime &lastCheck, int code, const QDateTime &now)
{
    const int days = intervalDays(code);
    if (days <= 0)
        return false;
    // An unset last check is always due. With code 2 and a check made on the 1st, the next one is
    // due after that hour on the 8th.
    return !lastCheck.isValid() || lastCheck.addDays(days) < now;
}

QNetworkRequest UpdateCheck::request(const CAppSettings *settings)
{
    QString host = Hosts::address(settings, QStringLiteral("update"));
    // Trailing slashes are dropped so that the path joins the host with a single slash.
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    QNetworkRequest req(QUrl(host + QStringLiteral("/bthupd.php")));
    req.setRawHeader("User-Agent", "Check for updates");
    req.setTransferTimeout(20000);
    return req;
}

bool UpdateCheck::applyAnswer(CAppSettings &settings, bool failed, const QByteArray &body, const QDateTime &now)
{
    if (failed)
        return false;
    // Only the start of an answer is looked at: a huge page is no answer.
    const QList<QByteArray> parts = body.left(4096).split(',');
    QList<QByteArray> kept;
    for (const QByteArray &p : parts)
        if (!p.isEmpty())
            kept.append(p);
    if (kept.isEmpty())
        return false;
    settings.lastUpdateCheck = now;
    settings.save();
    bool ok = false;
    const qulonglong version = kept.first().trimmed().toULongLong(&ok, 16);
    return ok && version > kRunningVersion;
}
