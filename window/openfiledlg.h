#pragma once

#include "ui/dialogframe.h"
#include "window/openfilelist.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class CAppSettings;
class CCollectionDB;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

// The dialog every collection is opened through: the known collections as
// large pictures with their name and item count. It opens one (asking for its
// password when it has one), asks for a new one, adds a file to the known
// list, removes an entry from it, or runs the Backup Manager.
class COpenFileDlg : public CDialogBody
{
    Q_OBJECT
public:
    // The program's own translation (thTr), not QObject::tr.
    using CDialogBody::tr;

    enum Outcome : qint32 { None = 0, CreateNew = 1, Open = 2 };

    COpenFileDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);

    // Runs the dialog modally and returns its outcome; on Open, *path holds
    // the chosen collection file and *backupRestored tells whether the Backup
    // Manager restored a collection while the dialog was open.
    // beforeBackupManager runs before the Backup Manager opens.
    static qint32 run(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr,
                      QString *path = nullptr, bool *backupRestored = nullptr,
                      const std::function<void()> &beforeBackupManager = std::function<void()>());

    // Rebuilds the entries and the list from the known collections.
    void fillList();

    // Results, read after the frame has closed.
    qint32 outcome = None;
    QString chosenPath;
    // Set when the Backup Manager restored a collection.
    bool backupRestored = false;

    QList<OpenFileEntry> entries;

    QListWidget *list = nullptr;
    QPushButton *newButton = nullptr;
    QPushButton *openButton = nullptr;
    QPushButton *browseButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *backupButton = nullptr;

    // Asks for a collection file to add; empty when none was chosen.
    // Replaceable for tests.
    std::function<QString()> chooseFile;
    // Runs before the Backup Manager opens (the window lets a running backup
    // finish first).
    std::function<void()> beforeBackupManager;

public slots:
    void OnNew();
    void OnOpen();
    void OnBrowse();
    void OnDelete();
    void OnBckManager();
    void OnThumbItemDoubleClicked(QListWidgetItem *item);

private:
    CAppSettings *m_settings;
    CCollectionDB *m_collection;
};

class COpenFileDlgWin : public CDialogFrame
{
    Q_OBJECT
public:
    COpenFileDlgWin(CAppSettings *settings, CCollectionDB *collection, QWidget *parent = nullptr);
    COpenFileDlg *dlg;
};
