/*
 * Builds the Backup Manager dialog: it finds every backup copy through CBackup::listBackups,
 * offers one combo box entry per collection name plus "All", and lists the chosen copies newest
 * first. Restoring, either from the list or from a file picked through chooseFile, first asks
 * confirm and then hands the path to CBackup::restoreFromPath. On success it adds the restored
 * file to the settings' known collections, sets restored and restoredPath, and closes the dialog
 * as accepted. CBackupManagerDlgWin only puts this body into a dialog frame.
 */
#include "app/backupmanagerdlg.h"

#include "app/appsettings.h"
#include "ui/dialogparts.h"
#include "data/collectiondb.h"
#include "ui/infodlg.h"
#include "app/translator.h"

#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Item data of the "All" entry. Name entries carry their index 0..n-1 instead, so this value must
// stay above any index a name entry can get.
constexpr int kAll = 1000;
}

CBackupManagerDlg::CBackupManagerDlg(CAppSettings *settings, CCollectionDB *collection, QWidget *parent)
    : CDialogBody(settings, parent), m_settings(settings), m_collection(collection)
{
    QVBoxLayout *lay = makeFrame(tr(QStringLiteral("Backup Manager")), QMargins(14, 10, 10, 14), 8);

    offLabel = new QLabel(tr(QStringLiteral("Backups are off.")) + QLatin1Char(' ')
                              + tr(QStringLiteral("Turn them on in Settings > Preferences > Backup's count.")),
                          this);
    offLabel->setWordWrap(true);
    // Shown only when there are settings and backupCount is below 1; the list still fills with
    // whatever copies are found.
    offLabel->setVisible(m_settings && m_settings->backupCount < 1);
    selector = new QComboBox(this);
    list = new QListWidget(this);
    restoreButton = DialogParts::filledButton(tr(QStringLiteral("Restore DB")), this, settings);
    restorePathButton = DialogParts::outlinedButton(tr(QStringLiteral("Restore from custom path")), this, settings);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(restorePathButton);
    buttons->addStretch(1);
    buttons->addWidget(restoreButton);

    lay->addWidget(offLabel);
    lay->addWidget(selector);
    lay->addWidget(list, 1);
    lay->addLayout(buttons);
    resize(420, 360);

    // Default implementations. restoreFrom and OnRestoreFromPath call them through these members,
    // so a test can replace them after construction.
    confirm = [this] {
        const QString text = tr(QStringLiteral("Would you like to proceed with previous DB restoration?"))
                             + QStringLiteral("\r\n")
                             + tr(QStringLiteral("Your current database will be overwritten!"));
        return InfoPages::question(m_settings, this, tr(QStringLiteral("Warning")), text) == 0;
    };
    chooseFile = [this] {
        return QFileDialog::getOpenFileName(
            this, tr(QStringLiteral("Restore from custom path")), m_settings ? m_settings->backupFolder : QString(),
            tr(QStringLiteral("Vider Tomeharbourage Files")) + QStringLiteral(" (*.bth)"));
    };

    // Without settings, entries stays empty and the selector holds only "All". stable_sort keeps
    // copies with equal creation times in the order listBackups gave them.
    if (m_settings)
        entries = CBackup::listBackups(m_settings->folders());
    // Newest first in the list.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const BackupEntry &a, const BackupEntry &b) { return a.created > b.created; });
    // Names follow the sorted entries, so the collection with the most recent copy comes first;
    // each name is listed once however many copies it has.
    QStringList names;
    for (const BackupEntry &e : std::as_const(entries))
        if (!names.contains(e.name))
            names.append(e.name);
    for (int i = 0; i < names.size(); ++i)
        selector->addItem(names.at(i), i);
    selector->addItem(tr(QStringLiteral("All")), kAll);
    // The open collection's copies are shown first when there are any.
    int current = selector->count() - 1;
    // The default is the last item, "All". Example: names {A, B} give items A=0, B=1, All=2, and
    // an open collection named B selects item 1.
    if (m_collection) {
        const int i = names.indexOf(m_collection->name);
        if (i >= 0)
            current = i;
    }
    selector->setCurrentIndex(current);
    // Called by hand because the signal is connected only afterwards; without this call the list
    // would stay empty until the selection changed.
    OnCurrentIndexChanged(current);

    connect(selector, &QComboBox::currentIndexChanged, this, &CBackupManagerDlg::OnCurrentIndexChanged);
    connect(restoreButton, &QPushButton::clicked, this, &CBackupManagerDlg::OnRestore);
    connect(restorePathButton, &QPushButton::clicked, this, &CBackupManagerDlg::OnRestoreFromPath);
}

void CBackupManagerDlg::OnCurrentIndexChanged(int index)
{
    list->clear();
    shownEntries.clear();
    if (index < 0)
        return;
    // "All" is told apart by its item data, not its text, so a collection whose name equals the
    // translated "All" still filters by name.
    const bool all = selector->itemData(index).toInt() == kAll;
    const QString name = selector->itemText(index);
    for (const BackupEntry &e : std::as_const(entries)) {
        if (!all && e.name != name)
            continue;
        // shownEntries is kept row for row with the list, so OnRestore can map the current row
        // back to a file path.
        shownEntries.append(e);
        list->addItem(e.name + QStringLiteral("(") + e.created.date().toString(Qt::TextDate) + QStringLiteral(")"));
    }
    if (list->count() > 0)
        list->setCurrentRow(0);
}

void CBackupManagerDlg::restoreFrom(const QString &path)
{
    // Nothing happens without settings or for an empty path; confirm is asked only when both of
    // those checks pass, and a "no" stops here.
    if (!m_settings || path.isEmpty() || !confirm())
        return;
    QString why;
    // An empty result means failure, with the reason in why.
    const QString done = CBackup::restoreFromPath(path, m_settings->folders(), &why);
    if (done.isEmpty()) {
        // Nothing was replaced: the dialog stays open and the window keeps
        // the collection it has.
        InfoPages::message(m_settings, this, QStringLiteral("Error"),
                           tr(QStringLiteral("The collection could not be restored.")) + QStringLiteral("\r\n") + why);
        return;
    }
    // Saved at once (saveNow is true), so the restored file stays known even if the program ends
    // before the next settings save.
    m_settings->addKnownCollection(done, true);
    restoredPath = done;
    restored = true;
    finish(QDialog::Accepted);
}

void CBackupManagerDlg::OnRestore()
{
    const int row = list->currentRow();
    // Guards against no current row (-1) and against any row past shownEntries.
    if (row < 0 || row >= shownEntries.size())
        return;
    restoreFrom(shownEntries.at(row).filePath);
}

void CBackupManagerDlg::OnRestoreFromPath()
{
    const QString path = chooseFile();
    if (!path.isEmpty())
        restoreFrom(path);
}

CBackupManagerDlgWin::CBackupManagerDlgWin(QWidget *parent, CAppSettings *settings, CCollectionDB *collection)
    : CDialogFrame(parent)
{
    dlg = new CBackupManagerDlg(settings, collection);
    setContent(dlg);
}
