/*
 * Maps each settings combo's index to the value it stores, and back, using fixed arrays in the
 * order of the entries. Out-of-range indexes and unknown stored values both land on a per-setting
 * default, so what the dialog shows matches what it would store.
 */
#include "app/settingschoices.h"

#include <iterator>

namespace {

const int kAutoSave[] = {1, 3, 5, 15, 30, 60, 120, 0};
const int kBackupCounts[] = {10, 7, 5, 3, 2, 1, 0};
const int kUpdateCodes[] = {1, 2, 3, 0};
const int kStartup[] = {0, 1, 2};

template<std::size_t N>
int valueAt(const int (&values)[N], int index, int otherwise)
{
    // For example, auto-save index 7 gives 0 (off), while index 8 or -1 gives the fallback 5.
    return index >= 0 && index < int(N) ? values[index] : otherwise;
}

// The entry holding value, else the entry holding fallback.
template<std::size_t N>
int indexOf(const int (&values)[N], int value, int fallback)
{
    // For autoSaveIndexForMinutes(10), 10 is not in the array, so the second loop finds 5 at index
    // 2.
    for (std::size_t i = 0; i < N; ++i)
        if (values[i] == value)
            return int(i);
    for (std::size_t i = 0; i < N; ++i)
        if (values[i] == fallback)
            return int(i);
    // Reached only when the fallback is missing from the array; every fallback passed in this file
    // is present.
    return 0;
}

} // namespace

namespace SettingsChoices {

QList<int> autoSaveMinutesList()
{
    return QList<int>(std::begin(kAutoSave), std::end(kAutoSave));
}

int autoSaveMinutesForIndex(int index)
{
    return valueAt(kAutoSave, index, 5);
}

int autoSaveIndexForMinutes(int minutes)
{
    return indexOf(kAutoSave, minutes, 5);
}

QList<int> backupCountList()
{
    return QList<int>(std::begin(kBackupCounts), std::end(kBackupCounts));
}

int backupCountForIndex(int index)
{
    return valueAt(kBackupCounts, index, 3);
}

int backupIndexForCount(int count)
{
    return indexOf(kBackupCounts, count, 3);
}

int updateCheckForIndex(int index)
{
    return valueAt(kUpdateCodes, index, 1);
}

int updateCheckIndexForCode(int code)
{
    return indexOf(kUpdateCodes, code, 1);
}

int startupAnimationForIndex(int index)
{
    return valueAt(kStartup, index, 0);
}

int startupAnimationIndexForValue(int value)
{
    return indexOf(kStartup, value, 0);
}

QStringList updateCheckCaptions()
{
    return {QStringLiteral("Everyday"), QStringLiteral("Once a week"), QStringLiteral("Once a month"),
            QStringLiteral("Don't check")};
}

QStringList startupAnimationCaptions()
{
    return {QStringLiteral("Show"), QStringLiteral("Show (Sound Off)"), QStringLiteral("Don't show")};
}

QStringList currencySymbols()
{
    return {QStringLiteral("$"),   QString(QChar(0x20AC)), QString(QChar(0x00A3)), QString(QChar(0x00A5)),
            QStringLiteral("Fr"),  QStringLiteral("USD"),  QStringLiteral("EUR"),  QStringLiteral("GBP"),
            QStringLiteral("CAD"), QStringLiteral("AUD"),  QStringLiteral("JPY"),  QStringLiteral("CHF")};
}

QString currencySymbolFromText(const QString &text)
{
    if (text.size() <= kMaxCurrencySymbol)
        return text;
    int n = kMaxCurrencySymbol;
    // For a 17-character text whose index 15 holds the first half of a pair, n drops to 15 and the
    // whole pair goes.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

int currencyChoiceFromIndex(int index)
{
    // Index -1, which a combo reports when nothing is selected, stores 0.
    return index < 0 ? 0 : index;
}

int currencyIndexForChoice(int value, int count)
{
    return value >= 0 && value < count ? value : 0;
}

} // namespace SettingsChoices
