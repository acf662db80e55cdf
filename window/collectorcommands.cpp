// The collection window's commands: new, open, save, save as, exit, backups,
// the password, the structure and settings dialogs, and the item commands.
// Each is a slot of the window; what it changes in the collection goes
// through the document (data/document.h), and the views follow the
// document's signals (collector.cpp).
#include "window/collector.h"
#include "window/celltext.h"
#include "window/collectoractions.h"

#include "app/appsettings.h"
#include "app/cursettingsdlg.h"
#include "app/hosts.h"
#include "output/itempreview.h"
#include "app/settingsdlg.h"
#include "app/backupmanagerdlg.h"
#include "app/desktoprecent.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/document.h"
#include "data/documentcommands.h"
#include "data/readprogress.h"
#include "data/storage.h"
#include "filters/filtereval.h"
#include "setup/dbstructuredlg.h"
#include "setup/newfiledlg.h"
#include "setup/shownvalues.h"
#include "window/datagrid.h"
#include "window/ebayquery.h"
#include "window/findcommands.h"
#include "window/gridmodel.h"
#include "ui/infodlg.h"
#include "window/listwidget.h"
#include "window/openfiledlg.h"
#include "window/openfilelist.h"
#include "window/personsdlg.h"
#include "window/statuswidget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

#include <utility>

// ---------------------------------------------------------------- lifecycle

namespace {
// Set while a collection file is read: the read lets the window paint (and,
// once its progress shows, take the progress's Cancel), and a file handed
// over meanwhile waits for it.
bool g_reading = false;
} // namespace

bool CCollector::SaveCollection()
{
    if (m_doc->filePath().isEmpty())
        return false;
    if (m_waitingForLock)
        return false;
    CollectionFile::Lock lock;
    CollectionFile::SaveOptions options;
    if (!waitForSaveLock(lock))
        options.lockWaitMs = 0; // the save says the other program is still saving
    options.heldLock = &lock;
    CollectionFile::SaveReport report = m_doc->save(options);
    if (report.result == CollectionFile::SaveResult::ChangedOnDisk) {
        // Someone else changed the file since it was opened or saved here:
        // it is overwritten only when the user says so. No auto save comes
        // in between while the question is open, and no other program waits
        // for the lock meanwhile.
        lock.release();
        const bool timerWasActive = m_autoSaveTimer->isActive();
        m_autoSaveTimer->stop();
        const bool overwrite = InfoPages::question(
                                   m_settings, this, QStringLiteral("Warning"),
                                   tr(QStringLiteral(
                                       "The file was changed by another program since it was read or saved here."))
                                       + QStringLiteral("\r\n") + report.detail + QStringLiteral("\r\n")
                                       + tr(QStringLiteral("Overwrite it with the collection shown here?")))
                               == 0;
        if (timerWasActive)
            restartAutoSave();
        if (!overwrite) {
            UpdateControls();
            return false;
        }
        options.overwriteChanged = true;
        options.lockWaitMs = waitForSaveLock(lock) ? CollectionFile::kLockWaitMs : 0;
        report = m_doc->save(options);
    }
    if (report.result != CollectionFile::SaveResult::Saved) {
        showSaveFailure(report);
        UpdateControls();
        return false;
    }
    showSaveWarning(report);
    m_settings->addKnownCollection(m_doc->filePath(), true);
    UpdateControls();
    return true;
}

bool CCollector::waitForSaveLock(CollectionFile::Lock &lock)
{
    const QString path = m_doc->filePath();
    CollectionFile::Lock::Outcome outcome = lock.acquire(path, 0);
    if (outcome != CollectionFile::Lock::Busy)
        return true; // locked, or nothing to lock: the save goes on and says what it finds
    m_status->ShowMessage(tr(QStringLiteral("Waiting for another program to finish saving…")));
    m_waitingForLock = true;
    QEventLoop loop;
    QTimer retry;
    QElapsedTimer waited;
    waited.start();
    connect(&retry, &QTimer::timeout, &loop, [&] {
        outcome = lock.acquire(path, 0);
        if (outcome != CollectionFile::Lock::Busy || waited.elapsed() >= CollectionFile::kLockWaitMs)
            loop.quit();
    });
    retry.start(50);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_waitingForLock = false;
    return outcome != CollectionFile::Lock::Busy;
}

void CCollector::showSaveFailure(const CollectionFile::SaveReport &report)
{
    QString text = tr(QStringLiteral("Can't create file!")) + QStringLiteral("\r\n") + tr(report.message);
    if (!report.detail.isEmpty())
        text += QStringLiteral("\r\n") + report.detail;
    InfoPages::message(m_settings, this, QStringLiteral("Error"), text);
}

void CCollector::showSaveWarning(const CollectionFile::SaveReport &report)
{
    if (!report.warning.isEmpty())
        InfoPages::message(m_settings, this, QStringLiteral("Warning"),
                           tr(report.warning) + QStringLiteral("\r\n") + report.warningDetail);
}

bool CCollector::LoadCollection(const QString &path)
{
    CollectionFile::ReadDetails details;
    const int result = m_doc->open(path, &details, m_settings->translator());
    if (result == CollectionFile::Cancelled)
        return false; // the user knows
    if (result != CollectionFile::Ok) {
        QString text = tr(QStringLiteral("Can't open file!"));
        if (result != CollectionFile::CannotOpen)
            text += QStringLiteral("\r\n") + CollectionFile::resultText(result, &details, m_settings->translator());
        InfoPages::message(m_settings, this, QStringLiteral("Error"), text + QStringLiteral("\r\n") + path);
        return false;
    }
    // A damaged picture was left out; the rest of the collection is whole.
    if (!details.damagedPictures.isEmpty()) {
        QStringList lines;
        for (const QString &picture : std::as_const(details.damagedPictures))
            lines << CollectionFile::pictureLeftOutText(picture, m_settings->translator());
        InfoPages::message(m_settings, this, QStringLiteral("Warning"),
                           lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + path);
    }
    return true;
}

bool CCollector::askToSave(const QString &question)
{
    if (!hasCollection() || !m_doc->isModified())
        return true;
    const qint32 answer = InfoPages::questionWithCancel(m_settings, this, QStringLiteral("Warning"), question);
    if (answer == InfoPages::kYes)
        return saveDoc();
    return answer == InfoPages::kNo;
}

void CCollector::stopAutoSave()
{
    m_autoSaveTimer->stop();
}

void CCollector::restartAutoSave()
{
    m_autoSaveTimer->stop();
    if (m_settings->autoSaveMinutes > 0)
        m_autoSaveTimer->start(m_settings->autoSaveMinutes * 60000);
}

QString CCollector::outcomeText(const QString &operation, bool ok) const
{
    return tr(operation) + tr(ok ? QStringLiteral("done") : QStringLiteral("failed"));
}

bool CCollector::saveDoc()
{
    if (!hasCollection())
        return false;
    m_status->ShowMessage(tr(QStringLiteral("Saving database...")));
    const bool ok = SaveCollection();
    m_status->FinishMessage(outcomeText(QStringLiteral("Saving database..."), ok));
    return ok;
}

void CCollector::OnSaveDoc()
{
    saveDoc();
}

void CCollector::OnAutoSave()
{
    // An unchanged collection is not written again: that would only replace
    // the .000 copy of the previous state with the same content.
    if (!m_doc->needsAutoSave() || m_waitingForLock)
        return;
    m_status->ShowMessage(tr(QStringLiteral("Auto saving...")));
    const bool ok = SaveCollection();
    m_status->FinishMessage(outcomeText(QStringLiteral("Auto saving..."), ok));
}

void CCollector::OnNewDoc()
{
    if (!askToSave(tr(QStringLiteral("Would you like to save changes?"))))
        return;
    newCollection();
}

void CCollector::newCollection()
{
    stopAutoSave();
    CNewFileDlgWin win(m_settings, m_db, this);
    win.exec();
    if (win.dlg->result != 0) {
        // Cancelled: the wizard has not touched the collection that is open.
        restartAutoSave();
        return;
    }
    // The views show the new collection before it is saved, so that the save
    // stores its own view state, not the one of the collection before it.
    m_doc->adoptNew(win.dlg->filePath);
    SaveCollection();
    restartAutoSave();
    if (hasCollection())
        m_status->ShowMessage(tr(QStringLiteral("New document created")));
    update();
}

bool CCollector::openPath(const QString &path)
{
    m_status->ShowMessage(tr(QStringLiteral("Loading database...")));
    // The window says what it does before the read takes its time: the
    // message is painted now, and an empty window says it in its middle too.
    const QString emptyText = m_ui->emptyHint->text();
    if (!hasCollection())
        m_ui->emptyHint->setText(tr(QStringLiteral("Loading database...")));
    if (isVisible())
        window()->repaint();
    bool ok = false;
    {
        // A long read shows how far it is and can be cancelled; the
        // collection that is open is replaced only once the whole file is
        // read. Until the progress shows, the window paints but takes no input.
        QProgressDialog progress(tr(QStringLiteral("Loading database...")), tr(QStringLiteral("Cancel")), 0, 1000,
                                 this);
        progress.setObjectName(QStringLiteral("loadingProgress"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(loadingProgressAfterMs);
        progress.setAutoClose(false);
        progress.setAutoReset(false);
        QElapsedTimer reading;
        reading.start();
        ReadProgress watch([&](qint64 done, qint64 total) {
            if (!progress.isVisible() && reading.elapsed() >= loadingProgressAfterMs)
                progress.show();
            progress.setValue(total > 0 ? int(done * 1000 / total) : 0);
            QCoreApplication::processEvents(progress.isVisible() ? QEventLoop::AllEvents
                                                                 : QEventLoop::ExcludeUserInputEvents);
            return !progress.wasCanceled();
        });
        // The grouping choice and the sort come from the file.
        const bool wasReading = std::exchange(g_reading, true);
        ok = LoadCollection(path);
        g_reading = wasReading;
        m_openCancelled = watch.stopped();
    }
    if (ok)
        noteOpened(path);
    m_ui->emptyHint->setText(emptyText);
    m_status->FinishMessage(m_openCancelled
                                ? tr(QStringLiteral("Loading database...")) + tr(QStringLiteral("cancelled"))
                                : outcomeText(QStringLiteral("Loading database..."), ok));
    UpdateControls();
    if (ok)
        startDailyBackup();
    update();
    return ok;
}

void CCollector::noteOpened(const QString &path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    m_settings->addRecentCollection(file);
    m_settings->save();
    // The desktop's list is a convenience: a list it cannot write is left as it is.
    DesktopRecent::record(file);
}

void CCollector::startDailyBackup()
{
    if (!hasCollection() || !m_doc->needsBackupToday(m_settings->folders(), m_settings->backupCount))
        return;
    if (m_doc->backupRunning()) {
        m_backupPending = true;
        return;
    }
    if (m_doc->startBackup(m_settings->folders(), m_settings->backupCount))
        m_status->ShowMessage(tr(QStringLiteral("Backing up database...")));
}

void CCollector::finishRunningBackup()
{
    if (!m_doc->backupRunning())
        return;
    QEventLoop loop;
    connect(m_doc, &CDocument::backupFinished, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void CCollector::openRequested(const QString &path)
{
    QWidget *frame = window();
    if (frame->isMinimized())
        frame->showNormal();
    frame->show();
    frame->raise();
    frame->activateWindow();
    // A dialog that is open stays in front of its window and keeps the
    // keyboard: the window behind it would look as if it hung. A dialog
    // opened from a dialog comes up with the one it belongs to, over it.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        QList<QWidget *> dialogs;
        for (QWidget *d = modal; d && d != frame; d = d->parentWidget() ? d->parentWidget()->window() : nullptr)
            dialogs.prepend(d);
        for (QWidget *d : std::as_const(dialogs))
            d->raise();
        modal->activateWindow();
    }
    if (path.isEmpty())
        return;
    m_pendingOpen = path;
    if (m_started)
        servePendingOpen();
}

void CCollector::servePendingOpen()
{
    if (m_pendingOpen.isEmpty())
        return;
    if (g_reading) {
        QTimer::singleShot(200, this, &CCollector::servePendingOpen);
        return;
    }
    if (QWidget *modal = QApplication::activeModalWidget()) {
        // The open dialog gives way to the file; any other dialog is finished first.
        if (qobject_cast<COpenFileDlgWin *>(modal))
            modal->close();
        QTimer::singleShot(200, this, &CCollector::servePendingOpen);
        return;
    }
    const QString path = std::exchange(m_pendingOpen, QString());
    // Cancel keeps the collection that is open, as Open does.
    if (!askToSave(tr(QStringLiteral("Would you like to save changes?"))))
        return;
    stopAutoSave();
    openGivenFile(path);
    restartAutoSave();
}

bool CCollector::openGivenFile(const QString &path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    OpenFileEntry entry;
    bool ok = true;
    if (readOpenFileEntry(file, &entry) == HeaderStatus::Ok && !entry.password.isEmpty()) {
        const InfoTextAnswer answer = InfoPages::passwordRequest(m_settings, this);
        if (answer.result != 0) {
            ok = false;
        } else if (!m_db->checkPassword(answer.text, entry.password)) {
            InfoPages::message(m_settings, this, QStringLiteral("Error"), tr(QStringLiteral("Wrong password!")));
            ok = false;
        }
    }
    // A file that cannot be read is reported by the load.
    ok = ok && openPath(file);
    if (ok)
        m_settings->addKnownCollection(file, true);
    else if (!hasCollection())
        OnOpenDoc();
    return ok;
}

void CCollector::OnOpenDoc()
{
    if (!askToSave(tr(QStringLiteral("Would you like to save changes?"))))
        return;
    stopAutoSave();
    for (;;) {
        QString path;
        bool restored = false;
        const qint32 outcome = COpenFileDlg::run(m_settings, m_db, this, &path, &restored,
                                                 [this] { finishRunningBackup(); });
        if (restored) {
            // The Backup Manager replaced a file on disk: what is in memory must not
            // be saved over it.
            m_doc->forget();
            m_status->ShowMessage(tr(QStringLiteral("Backup database restored!")));
        }
        // The question about unsaved changes was answered above.
        if (outcome == COpenFileDlg::CreateNew)
            newCollection();
        else if (outcome == COpenFileDlg::Open && !path.isEmpty() && !openPath(path) && m_openCancelled)
            continue; // a cancelled open comes back to the list
        break;
    }
    restartAutoSave();
}

void CCollector::OnSaveCopy()
{
    if (!hasCollection())
        return;
    QString path = QFileDialog::getSaveFileName(
        this, tr(QStringLiteral("Save as")),
        !m_db->location.isSet() ? CStorage::documentsFolder() : m_db->location.folder(),
        tr(QStringLiteral("Vider Tomeharbourage Files")) + QStringLiteral(" (*.bth)"));
    if (path.size() <= 4)
        return;
    if (!path.endsWith(QLatin1String(".bth")))
        path += QStringLiteral(".bth");

    m_status->ShowMessage(tr(QStringLiteral("Saving database...")));
    const CDocument::SaveAsReport report = m_doc->saveAs(path, tr(QStringLiteral("New")));
    switch (report.outcome) {
    case CDocument::SaveAsReport::FolderTaken:
        m_status->FinishMessage(outcomeText(QStringLiteral("Saving database..."), false));
        InfoPages::message(
            m_settings, this, QStringLiteral("Error"),
            tr(QStringLiteral("The picture folder %1 is used by another collection: %2"))
                    .arg(QDir::toNativeSeparators(report.folder), report.otherUsers.join(QStringLiteral(", ")))
                + QStringLiteral("\r\n") + tr(QStringLiteral("Please choose another name.")));
        return;
    case CDocument::SaveAsReport::PicturesNotCopied:
        InfoPages::message(
            m_settings, this, QStringLiteral("Error"),
            tr(QStringLiteral("The pictures could not be copied to %1")).arg(QDir::toNativeSeparators(report.folder)));
        break;
    case CDocument::SaveAsReport::SaveFailed:
        showSaveFailure(report.save);
        break;
    case CDocument::SaveAsReport::Saved:
        showSaveWarning(report.save);
        m_settings->addKnownCollection(m_doc->filePath(), true);
        break;
    }
    m_status->FinishMessage(
        outcomeText(QStringLiteral("Saving database..."), report.outcome == CDocument::SaveAsReport::Saved));
    UpdateControls();
    update();
}

void CCollector::OnExit()
{
    if (!askToSave(tr(QStringLiteral("Save changes?"))))
        return;
    QApplication::exit(0);
}

void CCollector::OnBackupNow()
{
    m_status->ShowMessage(tr(QStringLiteral("Backing up database...")));
    if (m_settings->backupCount < 1) {
        // Nothing is written: say so, and where backups are switched on.
        m_status->FinishMessage(tr(QStringLiteral("Backups are off")));
        InfoPages::message(m_settings, this, QStringLiteral("Warning"),
                           tr(QStringLiteral("Backups are off.")) + QStringLiteral("\r\n")
                               + tr(QStringLiteral("Turn them on in Settings > Preferences > Backup's count.")));
        return;
    }
    // The day's copy made after an open finishes first.
    finishRunningBackup();
    m_status->ShowMessage(tr(QStringLiteral("Backing up database...")));
    const bool ok = m_doc->backupNow(m_settings->folders(), m_settings->backupCount);
    m_status->FinishMessage(outcomeText(QStringLiteral("Backing up database..."), ok));
}

void CCollector::OnBackupManager()
{
    if (!askToSave(tr(QStringLiteral("Would you like to save changes?")) + QStringLiteral("\r\n")
                   + tr(QStringLiteral("All unsaved data will be lost!"))))
        return;
    stopAutoSave();
    // A restore never meets a backup that is still copying.
    finishRunningBackup();
    CBackupManagerDlgWin win(this, m_settings, m_db);
    win.exec();
    const bool restored = win.dlg->restored;
    if (restored) {
        m_doc->forget();
        update();
        m_status->ShowMessage(tr(QStringLiteral("Backup database restored!")));
    }
    restartAutoSave();
    if (restored)
        OnOpenDoc();
}

void CCollector::OnSetPassword()
{
    const InfoTextsAnswer a = InfoPages::changePassword(m_settings, this);
    if (a.result != 0)
        return;
    if (a.texts.value(1) != a.texts.value(2)) {
        InfoPages::message(m_settings, this, QStringLiteral("Error"),
                           tr(QStringLiteral("Your new password didn't match confirmation!")));
        return;
    }
    if (!m_db->checkPassword(a.texts.value(0))) {
        InfoPages::message(m_settings, this, QStringLiteral("Error"), tr(QStringLiteral("Wrong old password!")));
        return;
    }
    if (!CCollectionDB::passwordAllowed(a.texts.value(1))) {
        InfoPages::message(m_settings, this, QStringLiteral("Error"), tr(CCollectionDB::passwordRefusedText()));
        return;
    }
    m_db->setPassword(a.texts.value(1));
    m_doc->markModified();
    OnSaveDoc();
}

void CCollector::OnChangeStructure()
{
    if (!hasCollection())
        return;
    stopAutoSave();
    const QString nameBefore = m_db->name;
    const QImage imageBefore = m_db->image;
    // Renamed fields are one undoable step; the views and the item form
    // are built again with the new captions.
    const bool captions = CCollectionStateCommand::record(m_doc, tr(QStringLiteral("Structure Editor")),
                                                          CollectionState::Categories, [this] {
                                                              CDBStructureDlgWin win(m_settings, m_db, this);
                                                              win.exec();
                                                              m_db->rebuildVisibleColumns();
                                                          });
    if (captions || m_db->name != nameBefore || m_db->image != imageBefore) {
        m_status->ShowMessage(tr(QStringLiteral("Structure changed")));
        m_doc->markModified();
    }
    UpdateControls();
    restartAutoSave();
}

void CCollector::OnPreferences()
{
    stopAutoSave();
    // Before a language was chosen the program speaks English.
    const auto spoken = [this] {
        return m_settings->language.isEmpty() ? QStringLiteral("English") : m_settings->language;
    };
    const QString languageBefore = spoken();
    CSettingsDlg::run(m_settings, this);
    // Every window and menu took its texts when it was made: the new
    // language comes with the next start.
    if (spoken() != languageBefore)
        InfoPages::message(m_settings, this, tr(QStringLiteral("Language")),
                           tr(QStringLiteral("The new language is used after the program is restarted.")));
    restartAutoSave();
}

void CCollector::OnCurSettings()
{
    if (!hasCollection())
        return;
    if (!CCurSettingsDlg::run(m_settings, m_db, this))
        return;
    m_views->fillItemViews(false);
    m_preview->OnTemplateChange();
    showCurrentItem();
    m_status->ShowMessage(tr(QStringLiteral("Currency Settings updated...")));
    m_doc->markModified();
}

// ---------------------------------------------------------------- item commands

void CCollector::OnCopyItem()
{
    const int index = m_views->currentItemIndex();
    if (index < 0 || index >= m_db->items.size())
        return;
    ItemPtr item = m_db->copiedItem(m_db->items.at(index).get(), tr(QStringLiteral("(Copy)")));
    m_doc->push(new CAddItemsCommand(m_doc, {item}, tr(QStringLiteral("Copy item"))));
    m_status->ShowMessage(tr(QStringLiteral("Item copied")));
    UpdateControls();
}

void CCollector::OnLookEBay()
{
    const int index = m_views->currentItemIndex();
    if (index < 0 || index >= m_db->items.size())
        return;
    openAddress(EBayQuery::addressOfItem(Hosts::address(m_settings, QStringLiteral("ebay")), *m_db,
                                         *m_db->items.at(index), EBayQuery::Tracking::random()));
}

void CCollector::OnAddSItem()
{
    const int index = m_views->currentItemIndex();
    if (index < 0 || index >= m_db->items.size())
        return;
    const InfoTextsAnswer a = InfoPages::generateSeries(m_settings, this);
    if (a.result != 0)
        return;
    // Title, Prefix, Start Number, End Number, Suffix; a number that cannot
    // be read makes no series (it is not taken as 0).
    const QString title = a.texts.value(0), prefix = a.texts.value(1), suffix = a.texts.value(4);
    bool startOk = false, endOk = false;
    const qint64 start = a.texts.value(2).trimmed().toLongLong(&startOk);
    const qint64 end = a.texts.value(3).trimmed().toLongLong(&endOk);
    const QList<ItemPtr> series = startOk && endOk ? m_db->seriesOfItem(m_db->items.at(index).get(), title, prefix,
                                                                        suffix, start, end)
                                                   : QList<ItemPtr>();
    if (series.isEmpty()) {
        InfoPages::message(m_settings, this, QStringLiteral("Error"), tr(QStringLiteral("Incorrect series!")));
        return;
    }
    m_doc->push(new CAddItemsCommand(m_doc, series, tr(QStringLiteral("Generate series"))));
    m_status->ShowMessage(tr(QStringLiteral("Series generated")));
    UpdateControls();
}

namespace {

// How a question names a book: its title, or its first field's text, as the
// views show it (a built-in value in the interface's language).
QString itemCaption(const CCollectionDB &db, const ItemRec &item)
{
    int f = db.findField(QStringLiteral("title"));
    if (f < 0 || f >= item.values.size() || item.values.at(f).text().isEmpty())
        f = 0;
    if (f >= db.fields.size() || f >= item.values.size())
        return QString();
    return shownCellText(db.fields.at(f), item.values.at(f)).simplified();
}

} // namespace

void CCollector::OnDelItem()
{
    const int index = m_views->currentItemIndex();
    if (index < 0 || index >= m_db->items.size()) {
        UpdateControls();
        return;
    }
    // The question names the book it deletes.
    if (InfoPages::question(m_settings, this, QStringLiteral("Question"),
                            tr(QStringLiteral("Delete \"%1\"?")).arg(itemCaption(*m_db, *m_db->items.at(index)))
                                + QStringLiteral("\r\n") + tr(QStringLiteral("Are You sure?")))
        == 0) {
        // The views move the current to the shown row above the deleted one.
        m_doc->push(new CRemoveItemCommand(m_doc, m_db->items.at(index)->id, tr(QStringLiteral("Delete item"))));
        m_status->ShowMessage(tr(QStringLiteral("Item deleted")));
    }
    UpdateControls();
}

void CCollector::OnSearch()
{
    if (!hasCollection())
        return;
    if (FindCommands::runSearch(m_settings, m_db, this))
        m_doc->notifyFindingChanged();
    UpdateControls();
}

void CCollector::OnFilter()
{
    if (!hasCollection())
        return;
    stopAutoSave();
    CCollectionStateCommand::record(m_doc, tr(QStringLiteral("Filter")), CollectionState::Finding,
                                    [this] { FindCommands::runFilterEditor(m_settings, m_db, this); });
    restartAutoSave();
}

void CCollector::OnFilterTrig()
{
    if (!hasCollection())
        return;
    toggleFilter(*m_db);
    m_doc->notifyFindingChanged();
}

void CCollector::OnCategoryManager()
{
    if (!hasCollection())
        return;
    stopAutoSave();
    CCollectionStateCommand::record(m_doc, tr(QStringLiteral("Category Manager")), CollectionState::Categories,
                                    [this] { FindCommands::runCategoryManager(m_settings, m_db, this); });
    m_status->ShowMessage(tr(QStringLiteral("Categories updated")));
    restartAutoSave();
}

void CCollector::OnAuthorsMgr()
{
    if (!hasCollection())
        return;
    stopAutoSave();
    // The whole session is one step on the undo stack.
    CCollectionStateCommand::record(m_doc, tr(QStringLiteral("Authors Manager")), CollectionState::Persons,
                                    [this] { CPersonsDlg::run(m_settings, m_db, this); });
    restartAutoSave();
}
