/*
 * Rebuilds File > Open Recent from the settings' recent list each time the menu is about to show,
 * and once at construction. Each entry carries its full path as data. If the file still exists,
 * the entry emits chosen with that path.
 */
#include "window/recentmenu.h"

#include "app/appsettings.h"
#include "app/translator.h"

#include <QDir>
#include <QFileInfo>

CRecentMenu::CRecentMenu(CAppSettings *settings, QWidget *parent)
    : QMenu(thTr(QStringLiteral("Open Recent")), parent), m_settings(settings)
{
    setObjectName(QStringLiteral("recentMenu"));
    setToolTipsVisible(true);
    connect(this, &QMenu::aboutToShow, this, &CRecentMenu::refresh);
    refresh();
}

void CRecentMenu::refresh()
{
    clear();
    // Without settings the menu shows the same placeholder as an empty list.
    const QStringList paths = m_settings ? m_settings->recentCollections : QStringList();
    if (paths.isEmpty()) {
        addAction(thTr(QStringLiteral("No collections opened yet")))->setEnabled(false);
        return;
    }
    QStringList names;
    // Names are counted over the whole list, so a duplicate beyond the shown entries still adds
    // the folder.
    for (const QString &path : paths)
        names << QFileInfo(path).fileName();
    for (int i = 0; i < paths.size() && i < CAppSettings::kRecentCount; ++i) {
        const QString path = paths.at(i);
        const QFileInfo info(path);
        // "&1" to "&9", then "1&0": the tenth is chosen with 0.
        const QString number = i < 9 ? QStringLiteral("&%1").arg(i + 1) : QStringLiteral("1&0");
        QString name = info.fileName();
        // Collections of the same name tell their folders.
        if (names.count(name) > 1)
            name += QStringLiteral(" (") + QDir::toNativeSeparators(info.absolutePath()) + QLatin1Char(')');
        // A single & would be read as a mnemonic marker, so it is doubled to show as itself.
        name.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *entry = addAction(number + QStringLiteral("  ") + name);
        entry->setData(path);
        const QString shown = QDir::toNativeSeparators(path);
        if (info.isFile()) {
            entry->setToolTip(shown);
            connect(entry, &QAction::triggered, this, [this, path] { emit chosen(path); });
        } else {
            entry->setEnabled(false);
            entry->setToolTip(thTr(QStringLiteral("The file is no longer there: %1")).arg(shown));
        }
    }
}
