#pragma once

#include <QMenu>
#include <QString>

class CAppSettings;

// File > Open Recent: the collections of the settings' recent list, the
// latest first, numbered 1 to 9 and 0 as their mnemonics. A file that is no
// longer there stays in the list, greyed out, and says so in its tool tip.
// The entries are made anew each time the menu opens.
class CRecentMenu : public QMenu
{
    Q_OBJECT
public:
    CRecentMenu(CAppSettings *settings, QWidget *parent = nullptr);

    // Makes the entries from the recent list.
    void refresh();

signals:
    // The user chose the collection at path.
    void chosen(const QString &path);

private:
    CAppSettings *m_settings;
};
