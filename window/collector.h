#pragma once

#include "ui/framelesswindow.h"
#include "data/collectionfile.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class CAppSettings;
class CCategoryList;
class CCollectorActions;
class CListWidget;
class CManualWindow;
class CCollectionDB;
class CDocument;
class CEntryDlgWin;
struct CameraSlot;
class CCategoryValues;
class CItemPreview;
class CRecentMenu;
class CStatusWidget;
class CStorage;
class QNetworkAccessManager;
class QNetworkReply;
class QPrinter;
class QSplitter;
class QTimer;
class QUrl;

// The collection window: the program's one working window, drawn inside the
// frameless main frame (its frame, dragging and sizing are CFramelessWindow's,
// its buttons, menus and actions CCollectorActions'). It owns the settings,
// the image store and the one collection, runs the document lifecycle (new,
// open, save, save as, auto save, exit) and opens every dialog.
class CCollector : public CFramelessWindow
{
    Q_OBJECT
public:
    // startUp: run the start-up sequence (animation, fade-in, open dialog).
    explicit CCollector(QWidget *parent = nullptr, bool startUp = true);
    ~CCollector() override;

    CAppSettings *settings() const { return m_settings; }
    CCollectionDB *collection() const { return m_db; }
    CDocument *document() const { return m_doc; }
    CStorage *storage() const { return m_storage; }
    CStatusWidget *statusWidget() const { return m_status; }
    QTimer *autoSaveTimer() const { return m_autoSaveTimer; }
    CListWidget *views() const { return m_views; }
    CCategoryList *categories() const { return m_categories; }
    CItemPreview *preview() const { return m_preview; }
    // The buttons, menus and actions.
    CCollectorActions *ui() const { return m_ui; }
    // File > Open Recent.
    CRecentMenu *recentMenu() const { return m_recentMenu; }

    // The safe save into the collection's folder and file; false when it failed
    // (the user has been told) or there is no file to save to.
    bool SaveCollection();
    // Reads the collection at path; on failure the user is told why and the
    // collection that was open stays open, bound to its own file.
    bool LoadCollection(const QString &path);
    void UpdateControls();
    void FillItemViews(bool rebuildColumns);
    void ApplyStyle();
    // What follows the start-up animation: status text, the fade-in, the
    // update check and then the open-collection dialog.
    void beginFadeIn();
    // Opens the collection at path as the open dialog does. A read that
    // takes longer than loadingProgressAfterMs shows its progress with a
    // Cancel; a cancelled read changes nothing. The day's backup is then
    // made on a worker thread.
    bool openPath(const QString &path);
    // Whether the last openPath was cancelled by the user.
    bool openWasCancelled() const { return m_openCancelled; }
    // After how long a read shows its progress. Replaceable for tests.
    int loadingProgressAfterMs = 500;
    // A file given on the command line or by a later start of the program
    // (empty: only bring the window to the front). Before the start-up has
    // finished it is opened instead of showing the open dialog; later, once
    // no dialog is open, after asking about unsaved changes.
    void openRequested(const QString &path);
    // Opens a file the user named outside the open dialog: asks for its
    // password, adds it to the known collections, and shows the open dialog
    // when it could not be opened and no collection is open.
    bool openGivenFile(const QString &path);
    // True once the start-up has finished and requests are served at once.
    bool isStarted() const { return m_started; }

    // The logo area in global coordinates, where the start-up logo settles.
    QRect logoArea() const;
    // Row height of the grid for a stored value: below 16 gives 22, above 64 gives 64.
    static int clampRowHeight(int stored);
    // Refills the grid (with its columns), the category list and the
    // thumbnails, once each, keeping the grouping choice and the sort.
    void refreshViews();

    QSplitter *outerSplitter = nullptr;
    QSplitter *innerSplitter = nullptr;
    QWidget *categoryHost = nullptr;
    QWidget *viewsHost = nullptr;
    QWidget *previewHost = nullptr;

    // Hands an address to the desktop's browser or mail program; false when
    // none could be started. Replaceable for tests.
    std::function<bool(const QUrl &)> openUrl;
    // The item form, built for the current structure (rebuilt after the
    // structure changed or another collection was opened).
    CEntryDlgWin *entryDialog();
    // Edits the item at index in the item form; one undoable step on "Ok".
    void editItem(int index);

    // Ctrl+Tab: the keyboard goes from the view that has it (the grid, the
    // thumbnails, the category tree, the preview) to the next widget Tab
    // reaches after it, or before it (Ctrl+Shift+Tab).
    void leaveArea(bool forward);

    // The text of the count label for the collection and filter shown now.
    QString countText() const;
    // Applies what the quick search holds now: the views show the items that
    // pass it and the active filter (no refill, no sort, no undo step).
    void applyQuickSearch(int field, const QString &text);

public slots:
    void OnExit();
    void OnMaximize() { toggleMaximized(); }
    void OnHide() { minimize(); }
    void OnNewDoc();
    void OnSaveDoc();
    void OnOpenDoc();
    void OnSaveCopy();
    void OnTools();
    void OnFile();
    void OnItemMenu();
    // Ctrl+1 and Ctrl+2: the grid or the thumbnails, with the keyboard.
    void OnShowGrid();
    void OnShowThumbnails();
    void OnSettingsMenu();
    void OnHelpMenu();
    void OnSetPassword();
    void OnChangeStructure();
    void OnPreferences();
    void OnCurSettings();
    void OnBackupNow();
    void OnBackupManager();
    void OnStyleChange();
    void OnLayoutChange();
    void OnManual();
    void OnSupport();
    void OnRequest();
    void OnAbout();
    void OnLogo();
    void OnAutoSave();
    void OnAMIP();
    void OnLUTimer();
    void replyFinished(QNetworkReply *reply);
    void OnAddItem();
    void OnEditItem();
    void OnDataDefValues();
    void OnDelItem();
    void OnCopyItem();
    void OnLookEBay();
    void OnAddSItem();
    void OnSearch();
    void OnFilter();
    void OnFilterTrig();
    void OnCategoryManager();
    void OnAuthorsMgr();
    void OnCatItemSelected(int id);
    void OnPrintItem();
    void OnPrintPreview();
    void printPreview(QPrinter *printer);
    void OnLayoutManager();
    // Output (collectoroutput.cpp): CSV export and import, and the reports.
    void OnExportCSV();
    void OnImportCSV();
    void OnImportBooks();
    void OnExportTellico();
    void OnReport();
    void makePdfListReport();
    void makeHtmlCollection();
    // The preview follows the grid's current item (the welcome page without one).
    void showCurrentItem();

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A collection file dropped on the window is opened as File > Open does.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QString tr(const QString &text) const;
    void placeWidgets();
    void createViews();
    // Tab goes through the menu buttons, the views and the command row.
    void setTabOrder();
    void startUp();
    void applyGeometry();
    void applyLayoutMode(int mode);
    void stopAutoSave();
    void restartAutoSave();
    // Asks whether to save unsaved changes (Yes, No, Cancel) and saves on yes.
    // False when the user cancelled or the save failed: the caller stops and
    // the collection stays as it is.
    bool askToSave(const QString &question);
    // New without the unsaved-changes question: the wizard, then the new
    // collection is saved and shown.
    void newCollection();
    // The Save command; false when nothing was saved.
    bool saveDoc();
    // The status text that ends an operation: "done" or "failed" appended.
    QString outcomeText(const QString &operation, bool ok) const;
    // Fills the views of a collection just opened, created or restored with
    // the grouping choice and sort it stores.
    void showStoredView();
    // The address of a page of the maker's web site.
    QUrl webPageUrl(const QString &path) const;
    void openWebPage(const QString &path);
    // Opens the address; when nothing could be started, says so and shows it.
    void openAddress(const QString &address);
    void openAddress(const QUrl &url);
    // The title the desktop shows for the window (task bar, window switcher).
    void updateWindowTitle();
    bool hasCollection() const;
    // Takes the save lock of the collection's file into lock. While another
    // program holds it, the window keeps painting and tries again on a timer
    // (user input waits), saying so, for as long as a save waits for the
    // lock; false when the other program still holds it then.
    bool waitForSaveLock(CollectionFile::Lock &lock);
    // What a save said, shown to the user.
    void showSaveFailure(const CollectionFile::SaveReport &report);
    void showSaveWarning(const CollectionFile::SaveReport &report);
    // The document's signals: the views follow what changed.
    void connectDocument();
    void onDocumentReset(bool fromFile);
    void onItemRemoved(qint32 id, int index);
    void onItemAdded(qint32 id, int index);
    void onItemChanged(qint32 id);
    // The quick search offers the searchable fields of the structure.
    void offerQuickSearchFields();
    // The day's backup of a collection just opened, on a worker thread;
    // when another copy is running, it is made after that one.
    void startDailyBackup();
    // Lets a backup that is running finish (the window paints meanwhile,
    // input waits).
    void finishRunningBackup();

    CAppSettings *m_settings = nullptr;
    CStorage *m_storage = nullptr;
    CDocument *m_doc = nullptr;
    CCollectionDB *m_db = nullptr; // the document's collection
    QNetworkAccessManager *m_network = nullptr;
    CStatusWidget *m_status = nullptr;
    CRecentMenu *m_recentMenu = nullptr;
    CListWidget *m_views = nullptr;
    CCategoryList *m_categories = nullptr;
    CItemPreview *m_preview = nullptr;
    QTimer *m_autoSaveTimer = nullptr;
    bool m_waitingForLock = false; // a save waits for another program's
    CCollectorActions *m_ui = nullptr;
    QPointer<CEntryDlgWin> m_entry;
    QPointer<CManualWindow> m_manual;
    CCategoryValues *m_categoryValues = nullptr;
    bool m_entryStale = true;
    // The open camera while no camera widget holds it: a camera started in
    // one dialog keeps running in the next. Released with the window.
    std::shared_ptr<CameraSlot> m_camera;
    int m_fadeCounter = 0;
    QTimer *m_fadeTimer = nullptr;
    bool m_started = false;
    QString m_pendingOpen;
    bool m_openCancelled = false;
    bool m_backupPending = false; // the day's backup waits for the running one
    void servePendingOpen();
    // Records a collection just opened: first in Open Recent, and in the
    // desktop's list of recent files.
    void noteOpened(const QString &path);
};
