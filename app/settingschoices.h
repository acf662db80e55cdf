#pragma once

#include <QString>
#include <QStringList>

// The entries of the settings and currency dialogs and the value each entry
// stores. The dialogs only show these lists and move indexes through them.
namespace SettingsChoices {

// "Auto Save Timeout": 1, 3, 5, 15, 30, 60, 120 minutes, then "AutoSave OFF" (0).
// Any other index stores 5 minutes.
QList<int> autoSaveMinutesList();
int autoSaveMinutesForIndex(int index);
// The entry showing a stored interval; an interval that has no entry shows
// the entry of 5 minutes, the value such a choice would store.
int autoSaveIndexForMinutes(int minutes);

// "Backup's count": 10, 7, 5, 3, 2, 1, then "Backup OFF" (0). Any other index stores 3.
QList<int> backupCountList();
int backupCountForIndex(int index);
int backupIndexForCount(int count);

// "Check for Updates": "Everyday", "Once a week", "Once a month", "Don't check"
// store the codes 1, 2, 3, 0. Any other index stores 1, the code of a new start.
int updateCheckForIndex(int index);
int updateCheckIndexForCode(int code);

// "Show Startup Animation": "Show", "Show (Sound Off)", "Don't show" store
// 0, 1, 2. Any other index stores 0.
int startupAnimationForIndex(int index);
int startupAnimationIndexForValue(int value);

// The untranslated captions of the entries, in order.
QStringList updateCheckCaptions();
QStringList startupAnimationCaptions();

// Currency: the preset symbols of the editable "Currency" combo box.
QStringList currencySymbols();
// The longest currency symbol kept.
constexpr int kMaxCurrencySymbol = 16;
// The symbol cut to its first 16 characters; a character made of two UTF-16
// halves is never split (it is dropped whole when it would straddle the cut).
QString currencySymbolFromText(const QString &text);
// Format and position store their combo index; a negative index stores 0.
int currencyChoiceFromIndex(int index);
// The entry showing a stored format or position among count entries; a value
// outside them shows the first entry, the value an "Ok" would store.
int currencyIndexForChoice(int value, int count);

} // namespace SettingsChoices
