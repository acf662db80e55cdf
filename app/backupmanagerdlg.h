#pragma once

#include "ui/dialogframe.h"
#include "data/backup.h"

#include <QList>
#include <QWidget>

#include <functional>

class CAppSettings;
class CCollectionDB;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

// The Backup Manager: lists the copies in the backup folder, restores the
// chosen one or any collection file into the documents folder.
class CBackupManagerDlg : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    CBackupManagerDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    // Set when a collection was restored: the window reloads it then. A
    // failed restore leaves it clear, shows why and keeps the dialog open.
    bool restored = false;
    QString restoredPath;
    QList<BackupEntry> entries; // every copy found
    QList<BackupEntry> shownEntries; // the copies in the list, in list order

    // Shown while backups are off: that they are, and where to turn them on.
    QLabel *offLabel = nullptr;
    QComboBox *selector = nullptr;
    QListWidget *list = nullptr;
    QPushButton *restoreButton = nullptr;
    QPushButton *restorePathButton = nullptr;

    // Asks the restore question; true for yes. Replaceable for tests.
    std::function<bool()> confirm;
    // Asks for a collection file; empty when none was chosen. Replaceable for tests.
    std::function<QString()> chooseFile;

public slots:
    void OnRestore();
    void OnRestoreFromPath();
    void OnCurrentIndexChanged(int index);

private:
    void restoreFrom(const QString &path);

    CAppSettings *m_settings;
    CCollectionDB *m_collection;
};

class CBackupManagerDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    CBackupManagerDlgWin(QWidget *parent, CAppSettings *settings, CCollectionDB *collection);
    CBackupManagerDlg *dlg;
};
