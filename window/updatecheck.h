#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QNetworkRequest>

class CAppSettings;

// The check for a newer version: a GET of "/bthupd.php" on the update host,
// answered with comma-separated parts whose first is the newest version as a
// hexadecimal number (major, minor and patch bytes).
namespace UpdateCheck {

constexpr quint32 kRunningVersion = 0x20102; // 2.1.2

// Days between checks for the update-check codes 1, 2 and 3 ("Everyday",
// "Once a week", "Once a month"); 0 for code 0 ("Don't check").
int intervalDays(int code);
// True when a check should be sent now.
bool isDue(const QDateTime &lastCheck, int code, const QDateTime &now = QDateTime::currentDateTime());
QNetworkRequest request(const CAppSettings *settings);
// Takes an answer: a usable one records the time of the check in the
// settings (and saves them). True when the user should be offered the update.
bool applyAnswer(CAppSettings &settings, bool failed, const QByteArray &body,
                 const QDateTime &now = QDateTime::currentDateTime());

} // namespace UpdateCheck
