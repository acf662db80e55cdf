/*
 * Runs the main collection window. It builds the settings, folders, storage and the one document,
 * then the buttons, the three panes, the category tree, the item views and the preview. Document
 * signals are mapped onto incremental updates: added, removed or changed items touch only their
 * row, thumbnail and groups, while a reset or a structure change refills the views. UpdateControls
 * brings the buttons, count, hint and title in line after each change. The window fades in, may
 * check for updates, accepts dropped collection files, and writes its size and splitter sizes back
 * to the settings when it is destroyed.
 */
#include "window/collector.h"

#include "ui/focusring.h"
#include "ui/palettewatcher.h"
#include "ui/shutpanes.h"

#include "app/appsettings.h"
#include "app/hosts.h"
#include "app/translator.h"
#include "app/vorlixdlg.h"
#include "data/collectiondb.h"
#include "data/document.h"
#include "data/storage.h"
#include "filters/filtereval.h"
#include "filters/searchtexts.h"
#include "lookup/cameracapture.h"
#include "output/itempreview.h"
#include "setup/newcollection.h"
#include "window/categorylist.h"
#include "window/collectoractions.h"
#include "window/manualwindow.h"
#include "window/datagrid.h"
#include "window/gridmodel.h"
#include "ui/infodlg.h"
#include "window/listwidget.h"
#include "window/recentmenu.h"
#include "window/statuswidget.h"
#include "window/quicksearch.h"
#include "window/updatecheck.h"

#include <QAction>
#include <QActionGroup>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QListWidget>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include <memory>
#include <utility>

// Each numbered step needs the ones before it. The views need m_db and m_settings, while
// setTabOrder and connectDocument need the views and m_ui. With runStartUp false, no animation or
// open dialog runs and the window counts as started at once.
CCollector::CCollector(QWidget *parent, bool runStartUp)
    : CFramelessWindow(parent), m_camera(std::make_shared<CameraSlot>())
{
    // 1. Settings first: everything else reads them.
    m_settings = new CAppSettings(this);
    m_settings->load();
    setColourSchemes(&m_settings->schemes);
    // The control with the keyboard is marked, in this window and its dialogs.
    CFocusRing::install();
    // A new palette of the desktop (light to dark): the "System" scheme follows it.
    new CPaletteWatcher(this, [this] {
        m_settings->schemes.setSystemPalette(QGuiApplication::palette());
        // m_ui is checked because ApplyStyle uses it, and a palette change can arrive before step
        // 5 has made it.
        if (m_settings->schemes.currentIndex() == CColourSchemes::kSystem && m_ui)
            ApplyStyle();
    });

    // 2. The program's folders, workspace, image store, the one collection,
    // network. The documents folder is where the file dialogs start and new
    // collections go.
    QDir().mkpath(CStorage::documentsFolder());
    m_settings->makeFolders();
    // The samples copied into the documents folder on the very first run are
    // known collections from the start.
    const QStringList samples = CStorage::prepareWorkspace(m_settings->folders(), m_settings->firstRun);
    // Samples are registered and saved right away, so later code sees them as known collections.
    if (m_settings->firstRun) {
        for (const QString &sample : samples)
            m_settings->addKnownCollection(sample, false);
        m_settings->save();
    }
    StorageConfig config;
    config.workingFolder = CStorage::workingFolder();
    m_storage = new CStorage(this, config);
    m_doc = new CDocument(m_storage, m_settings->folders(), this);
    m_db = m_doc->collection();
    m_network = new QNetworkAccessManager(this);
    connect(m_network, &QNetworkAccessManager::finished, this, &CCollector::replyFinished);

    // 3. Status widget.
    m_status = new CStatusWidget(this);

    // 4. Auto save.
    m_autoSaveTimer = new QTimer(this);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &CCollector::OnAutoSave);
    restartAutoSave();

    // 5. Buttons and menus, splitters and views.
    m_ui = new CCollectorActions(this, m_settings);
    // File > Open Recent, below Open.
    m_recentMenu = new CRecentMenu(m_settings, m_ui->fileMenu);
    // Qt's insertMenu places the recent menu before the Save action.
    m_ui->fileMenu->insertMenu(m_ui->actSave, m_recentMenu);
    connect(m_recentMenu, &CRecentMenu::chosen, this, &CCollector::openRequested);
    // Collection files dropped on the window.
    setAcceptDrops(true);
    m_status->raise();
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // Many commands change the collection: the unsaved mark follows its flag.
    auto *titleWatch = new QTimer(this);
    connect(titleWatch, &QTimer::timeout, this, &CCollector::updateWindowTitle);
    titleWatch->start(250);
    createViews();
    setTabOrder();
    connectDocument();

    // 6. Title, minimum size, geometry.
    setMinimumSize(800, 400);
    applyGeometry();
    ApplyStyle();
    UpdateControls();

    if (runStartUp)
        startUp();
    else
        m_started = true;
}

// The camera slot is reset and the document's signals are cut first, so nothing reaches a
// half-torn-down window. The position is read from window(), which may be an outer frame, while
// the size comes from this widget. A splitter with fewer sizes stores 0 through value().
CCollector::~CCollector()
{
    // The camera is released now (widgets only watch the slot); a camera
    // widget still holding one (in a dialog that goes with the window)
    // releases its own.
    m_camera.reset();
    // The document says nothing more to a window that is going.
    m_doc->disconnect(this);
    m_doc->undoStack()->disconnect(this);
    const QWidget *frame = window();
    m_settings->windowWidth = width();
    m_settings->windowHeight = height();
    m_settings->windowX = frame->x();
    m_settings->windowY = frame->y();
    const QList<int> outer = outerSplitter->sizes();
    const QList<int> inner = innerSplitter->sizes();
    m_settings->splitterSizes[0] = outer.value(0);
    m_settings->splitterSizes[1] = outer.value(1);
    m_settings->splitterSizes[2] = inner.value(0);
    m_settings->splitterSizes[3] = inner.value(1);
    m_settings->save();
    // The views hold the collection: they go first.
    delete outerSplitter;
    outerSplitter = innerSplitter = nullptr;
    m_views = nullptr;
    m_categories = nullptr;
    endQuickSearch(*m_db);
    delete m_doc;
    m_doc = nullptr;
    m_db = nullptr;
}

QString CCollector::tr(const QString &text) const
{
    return thTr(text);
}

bool CCollector::hasCollection() const
{
    return !m_db->isEmpty();
}

void CCollector::createViews()
{
    outerSplitter = new QSplitter(Qt::Horizontal, this);
    innerSplitter = new QSplitter(Qt::Horizontal, outerSplitter);
    categoryHost = new QWidget;
    categoryHost->setObjectName(QStringLiteral("categories"));
    viewsHost = new QWidget;
    viewsHost->setObjectName(QStringLiteral("views"));
    previewHost = new QWidget;
    previewHost->setObjectName(QStringLiteral("preview"));
    // Each host gets a margin-free vertical layout; the later layout()->addWidget calls rely on
    // it.
    for (QWidget *w : {categoryHost, viewsHost, previewHost}) {
        w->setAttribute(Qt::WA_StyledBackground);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
    }
    outerSplitter->insertWidget(0, categoryHost);
    innerSplitter->addWidget(viewsHost);
    innerSplitter->addWidget(previewHost);
    auto *shutPanes = new CShutPanes(this);
    for (QWidget *w : {categoryHost, viewsHost, previewHost})
        shutPanes->watch(w);

    m_views = new CListWidget(m_settings, m_db, viewsHost);
    viewsHost->layout()->addWidget(m_views);
    m_categories = new CCategoryList(m_settings, m_db, categoryHost);
    categoryHost->layout()->addWidget(m_categories);
    m_views->setCategoryList(m_categories);
    connect(m_categories, &CCategoryList::itemSelected, this, &CCollector::OnCatItemSelected);
    connect(m_views, &CListWidget::itemMenuRequested, this, [this](const QPoint &pos) { m_ui->itemMenu->popup(pos); });
    connect(m_views, &CListWidget::controlsChanged, this, &CCollector::UpdateControls);
    connect(m_views, &CListWidget::editItemRequested, this, &CCollector::editItem);
    connect(m_views, &CListWidget::filterEditorRequested, this, &CCollector::OnFilter);
    connect(m_views, &CListWidget::filterToggleRequested, this, &CCollector::OnFilterTrig);
    connect(m_ui->quickSearch, &CQuickSearch::searchRequested, this, &CCollector::applyQuickSearch);
    connect(m_ui->quickSearch, &CQuickSearch::resultsWanted, m_views, &CListWidget::focusResults);
    // While the user types (before the typing pause ends), the books' search
    // texts are made a few thousand at a time between the keys, so the first
    // search over all fields finds them made.
    auto *prepareTexts = new QTimer(this);
    prepareTexts->setInterval(0);
    // The two lambdas below share this index. Once preparing has run, a negative value means it
    // has finished.
    auto nextText = std::make_shared<int>(-1);
    // Each zero-interval tick prepares up to 2000 items and gets back the next index, or a
    // negative value when all are done, which stops the timer.
    connect(prepareTexts, &QTimer::timeout, this, [this, prepareTexts, nextText] {
        *nextText = SearchTexts::prepare(*m_db, *nextText, 2000);
        if (*nextText < 0)
            prepareTexts->stop();
    });
    connect(m_ui->quickSearch->edit, &QLineEdit::textEdited, prepareTexts, [this, prepareTexts, nextText] {
        // Typing restarts nothing while a run is active, and a chosen field (index 0 or more)
        // needs no preparing.
        if (prepareTexts->isActive() || m_ui->quickSearch->field() >= 0)
            return;
        *nextText = 0;
        prepareTexts->start();
    });
    // The category pane can be collapsed to zero width; the list and the preview cannot.
    outerSplitter->setChildrenCollapsible(true);
    innerSplitter->setChildrenCollapsible(false);

    m_preview = new CItemPreview(m_settings, previewHost);
    previewHost->layout()->addWidget(m_preview);
    m_preview->settingsMenu->addSeparator();
    m_preview->settingsMenu->addAction(m_ui->actLayoutManager);
    m_preview->settingsMenu->addAction(m_ui->actCurSettings);
    m_preview->loadTemplates(m_settings->templatesFolder, QStringLiteral("templates.cfg"));
    connect(m_views, &CListWidget::currentItemChanged, this, &CCollector::showCurrentItem);
    connect(m_preview, &CItemPreview::printRequested, this, &CCollector::OnPrintItem);
    // A link in the preview opens in the user's browser, never in the preview.
    connect(m_preview, &CItemPreview::linkClicked, this, [this](const QUrl &url) { openAddress(url); });
}

void CCollector::setTabOrder()
{
    // The focus chain is linked pairwise in this order: top buttons, view switches, the grid and
    // thumbnails, then the bottom buttons.
    QList<QWidget *> order{m_ui->fileButton, m_ui->itemButton, m_ui->toolsButton, m_ui->settingsButton,
                           m_ui->helpButton};
    order << m_views->thumbsButton << m_views->listButton << m_views->rowButton << m_views->filterButton
          << m_views->filterTrigButton << m_views->grid << m_views->thumbs;
    order << m_ui->addButton << m_ui->deleteButton << m_ui->searchButton << m_ui->seriesButton << m_ui->logoButton
          << m_ui->minButton << m_ui->maxButton << m_ui->exitButton;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}

// Moves focus out of the big area holding it: the grid, thumbnails, category tree or preview.
// Focus outside these areas counts as its own area, so it simply moves to the next widget. The
// walk skips widgets inside the area and those in other windows, and gives focus to the first
// visible, enabled, tab-focusable widget without a focus proxy. It stops when the chain ends,
// wraps back to the start, or reaches 10000 steps.
void CCollector::leaveArea(bool forward)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != window())
        return;
    QWidget *area = focus;
    for (QWidget *view : {static_cast<QWidget *>(m_views->grid), static_cast<QWidget *>(m_views->thumbs),
                          static_cast<QWidget *>(m_categories->tree), static_cast<QWidget *>(m_preview->view)})
        if (view == focus || view->isAncestorOf(focus))
            area = view;
    QWidget *w = focus;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == focus)
            return;
        if (w == area || area->isAncestorOf(w) || w->window() != window())
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void CCollector::applyGeometry()
{
    QWidget *frame = window();
    // The title is set here only when the window sits inside another frame.
    if (frame != this)
        frame->setWindowTitle(QStringLiteral("Vider Tomeharbourage"));
    frame->setMinimumSize(800, 400);
    // Without a primary screen, a 1280x800 area is assumed.
    const QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1280, 800);
    if (!m_settings->saveGeometry) {
        // On an available area 1366 wide, 1366 is not below 1200, so the window is 1200x650 and
        // centred.
        const QSize size(avail.width() < 1200 ? 1024 : 1200, 650);
        frame->resize(size);
        frame->move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
        applyLayoutMode(m_settings->layoutMode);
    } else {
        // Saved sizes below 800x400 are raised to that minimum.
        frame->resize(qMax(800, int(m_settings->windowWidth)), qMax(400, int(m_settings->windowHeight)));
        frame->move(m_settings->windowX, m_settings->windowY);
        outerSplitter->setSizes({m_settings->splitterSizes[0], m_settings->splitterSizes[1]});
        innerSplitter->setSizes({m_settings->splitterSizes[2], m_settings->splitterSizes[3]});
        // Layout modes 1 and 3 stack the list and preview vertically, matching applyLayoutMode.
        innerSplitter->setOrientation(m_settings->layoutMode == 1 || m_settings->layoutMode == 3 ? Qt::Vertical
                                                                                                 : Qt::Horizontal);
    }
}

void CCollector::startUp()
{
    placeWidgets();
    runStartupAnimation(m_settings, logoArea(), nullptr);
    beginFadeIn();
}

void CCollector::beginFadeIn()
{
    UpdateControls();
    m_status->ShowMessage(tr(QStringLiteral("Starting Vorlix Vider Tomeharbourage...")));
    window()->setWindowOpacity(0.0);
    m_fadeCounter = 0;
    m_fadeTimer = new QTimer(this);
    connect(m_fadeTimer, &QTimer::timeout, this, &CCollector::OnLUTimer);
    m_fadeTimer->start(15);

    // The reply comes back in replyFinished through the finished connection made in the
    // constructor.
    if (UpdateCheck::isDue(m_settings->lastUpdateCheck, m_settings->updateCheck))
        m_network->get(UpdateCheck::request(m_settings));
}

// Runs every 15 ms. Ticks 1 to 4 set the opacity from 0.2 to 0.8, and tick 5 sets it to 1.0,
// deletes the timer, and then opens either the pending file or the open dialog.
void CCollector::OnLUTimer()
{
    ++m_fadeCounter;
    if (m_fadeCounter < 5) {
        window()->setWindowOpacity(m_fadeCounter * 0.2);
        return;
    }
    window()->setWindowOpacity(1.0);
    m_fadeTimer->stop();
    m_fadeTimer->deleteLater();
    m_fadeTimer = nullptr;
    // The welcome page is a greeting only: where no browser can be started,
    // the very first start says nothing about it.
    if (m_settings->firstRun && openUrl)
        openUrl(webPageUrl(QStringLiteral("/books-collecting-software-setup.html")));
    m_started = true;
    // A file given on the command line is opened instead of the open dialog.
    const QString given = std::exchange(m_pendingOpen, QString());
    if (given.isEmpty()) {
        OnOpenDoc();
    } else {
        // Auto save is held off while the given file opens.
        stopAutoSave();
        openGivenFile(given);
        restartAutoSave();
    }
}

// Stored heights below 16 fall back to 22 rather than 16, and heights above 64 are capped. For
// example, 10 gives 22, 80 gives 64, and 30 stays 30.
int CCollector::clampRowHeight(int stored)
{
    if (stored < 16)
        return 22;
    if (stored > 64)
        return 64;
    return stored;
}

void CCollector::showStoredView()
{
    // No item is current until the views are filled again. The tree uses the grouping choice
    // stored with the collection.
    m_db->currentItem = -1;
    m_categories->fill(m_db->currentCategory);
    m_views->fillAsStored();
    m_views->fillThumbnails();
}

void CCollector::connectDocument()
{
    // Another collection starts without a quick search (the collection's is
    // cleared with it); a changed structure keeps it, over its new fields.
    connect(m_doc, &CDocument::reset, this, [this] {
        endQuickSearch(*m_db);
        m_ui->quickSearch->reset();
        offerQuickSearchFields();
    });
    connect(m_doc, &CDocument::structureChanged, this, [this] {
        offerQuickSearchFields();
        ::applyQuickSearch(*m_db, m_ui->quickSearch->field(), m_ui->quickSearch->text());
    });
    connect(m_doc, &CDocument::reset, this, &CCollector::onDocumentReset);
    // The item form is built from the structure: made again at its next use.
    connect(m_doc, &CDocument::reset, this, [this] { m_entryStale = true; });
    connect(m_doc, &CDocument::structureChanged, this, [this] { m_entryStale = true; });
    connect(m_doc, &CDocument::structureChanged, this, &CCollector::refreshViews);
    connect(m_doc, &CDocument::findingChanged, this, &CCollector::refreshViews);
    connect(m_doc, &CDocument::itemRemoved, this, &CCollector::onItemRemoved);
    connect(m_doc, &CDocument::itemAdded, this, &CCollector::onItemAdded);
    connect(m_doc, &CDocument::itemChanged, this, &CCollector::onItemChanged);
    connect(m_doc, &CDocument::modifiedChanged, this, &CCollector::updateWindowTitle);
    connect(m_doc, &CDocument::aboutToSave, this, [this] {
        // The views' state is saved with the collection.
        m_views->storeViewState();
        // Only the low byte is kept. A height read back is clamped again by clampRowHeight.
        m_db->rowHeight = m_views->rowHeight() & 0xFF;
        // A current category of -1 is saved as 0.
        m_db->currentCategory = qMax(0, int(m_db->currentCategory));
    });
    connect(m_views, &CListWidget::columnsChanged, m_doc, &CDocument::markModified);
    // The backup made on a worker thread says how far it is.
    connect(m_doc, &CDocument::backupProgress, this, [this](qint64 done, qint64 total) {
        m_status->FinishMessage(tr(QStringLiteral("Backing up database..."))
                                + QStringLiteral(" %1 %").arg(total > 0 ? done * 100 / total : 0));
    });
    connect(m_doc, &CDocument::backupFinished, this, [this](bool ok) {
        m_status->FinishMessage(outcomeText(QStringLiteral("Backing up database..."), ok));
        // A daily backup asked for while one was running starts once that one finishes; exchange
        // clears the request first.
        if (std::exchange(m_backupPending, false))
            startDailyBackup();
    });

    // The preview and its statistics follow every change, after the views.
    auto previewFollows = [this] {
        showCurrentItem();
        m_preview->updateStats();
    };
    connect(m_doc, &CDocument::reset, this, previewFollows);
    connect(m_doc, &CDocument::structureChanged, this, previewFollows);
    connect(m_doc, &CDocument::findingChanged, this, previewFollows);
    connect(m_doc, &CDocument::itemRemoved, this, previewFollows);
    connect(m_doc, &CDocument::itemAdded, this, previewFollows);
    connect(m_doc, &CDocument::itemChanged, this, previewFollows);

    QUndoStack *stack = m_doc->undoStack();
    m_ui->addUndoActions(stack);
    connect(stack, &QUndoStack::indexChanged, this, &CCollector::UpdateControls);
}

// fromFile is true when the collection was read from a file; otherwise the current row height
// stays.
void CCollector::onDocumentReset(bool fromFile)
{
    // A new collection keeps the row height shown; a file brings its own.
    if (fromFile)
        m_views->setRowHeight(clampRowHeight(m_db->rowHeight));
    showStoredView();
    UpdateControls();
}

// One item coming or going touches its row, its thumbnail and its groups;
// nothing is filled or sorted again.
void CCollector::onItemRemoved(qint32 id, int index)
{
    m_views->removeItem(id, index);
    m_categories->removeItem(id);
    UpdateControls();
}

void CCollector::onItemAdded(qint32, int index)
{
    m_views->insertItem(index);
    m_categories->insertItem(index);
    UpdateControls();
}

// Removing and then inserting the item regroups it by its new values. An id that is not found
// changes nothing.
void CCollector::onItemChanged(qint32 id)
{
    const int index = m_db->findItem(id);
    if (index < 0)
        return;
    m_views->refillItem(index);
    m_categories->removeItem(id);
    m_categories->insertItem(index);
    UpdateControls();
}

void CCollector::offerQuickSearchFields()
{
    QStringList captions;
    // Captions and field indices are kept in the same order, so the quick search maps a chosen
    // caption back to its field.
    const QList<int> fields = filterableFields(*m_db);
    for (int f : fields)
        captions << m_db->fields.at(f).caption;
    m_ui->quickSearch->setFields(captions, fields);
}

void CCollector::applyQuickSearch(int field, const QString &text)
{
    if (!hasCollection())
        return;
    // Views and groups are refilled only when applying the quick search reports a change, but the
    // controls and count are refreshed every time.
    if (::applyQuickSearch(*m_db, field, text)) {
        m_views->refilter();
        m_categories->fill();
    }
    UpdateControls();
}

void CCollector::refreshViews()
{
    FillItemViews(true);
    UpdateControls();
}

void CCollector::OnCatItemSelected(int id)
{
    m_views->OnCatItemSelected(id);
}

// ---------------------------------------------------------------- views

void CCollector::FillItemViews(bool rebuildColumns)
{
    // One grid fill with one sort; with rebuildColumns one fill of the
    // category tree, whose grouping choice is kept.
    m_views->fillItemViews(rebuildColumns);
    if (rebuildColumns)
        m_categories->fill();
    m_views->fillThumbnails();
}

void CCollector::UpdateControls()
{
    const bool loaded = hasCollection();
    // Reports need a collection with a location set and at least one item.
    const bool reportable = m_db->location.isSet() && !m_db->items.isEmpty();
    m_ui->updateControls(loaded, reportable, loaded && m_views->currentItemIndex() >= 0);
    m_views->setControlsEnabled(loaded);
    // An active filter of 0 means no filter.
    m_views->setFilterActive(m_db->activeFilter != 0);
    m_ui->titleLabel->setText(loaded && !m_db->name.isEmpty() ? QStringLiteral("Vider Tomeharbourage - ") + m_db->name
                                                              : QStringLiteral("Vider Tomeharbourage"));
    m_ui->countLabel->setText(countText());
    m_ui->countLabel->setVisible(loaded);
    m_ui->emptyHint->setVisible(!loaded);
    updateWindowTitle();
    placeWidgets();
}

// With no filter and no quick search, the text is a plain item count. Otherwise shown rows are
// counted from the grid model: 15 passing rows of 120 give "15 of 120 items". The filter name
// follows, with filter 1 shown as "Search", and then the quick search text in quotes.
QString CCollector::countText() const
{
    if (!hasCollection())
        return QString();
    const int total = int(m_db->items.size());
    const QLocale locale;
    const FilterDef *filter = activeFilterDef(*m_db);
    const bool quick = quickSearchActive(*m_db);
    if (!filter && !quick)
        return countForm(total, tr(QStringLiteral("%1 item")), tr(QStringLiteral("%1 items")))
            .arg(locale.toString(total));
    const CGridModel *model = m_views->grid->gridModel();
    int shown = 0;
    for (int r = 0, n = model->rowCount(); r < n; ++r)
        shown += model->rowPasses(r) ? 1 : 0;
    QString text = countForm(total, tr(QStringLiteral("%1 of %2 item")), tr(QStringLiteral("%1 of %2 items")))
                       .arg(locale.toString(shown), locale.toString(total));
    // Both apply together: the saved filter and the quick search on top.
    if (filter) {
        const QString name = m_db->activeFilter == 1 ? tr(QStringLiteral("Search")) : filter->name;
        text += QStringLiteral("   ") + tr(QStringLiteral("Filter:")) + QLatin1Char(' ') + name;
    }
    if (quick)
        text += QStringLiteral("   ") + tr(QStringLiteral("Quick search:")) + QStringLiteral(" \u201c")
                + quickSearch(*m_db).conds.first().value + QStringLiteral("\u201d");
    return text;
}

void CCollector::updateWindowTitle()
{
    QWidget *frame = window();
    const bool named = hasCollection() && !m_db->name.isEmpty();
    // "[*]" shows the unsaved mark while the collection has unsaved changes.
    const QString title = named ? m_db->name + QStringLiteral("[*] \u2014 Vider Tomeharbourage")
                                : QStringLiteral("Vider Tomeharbourage");
    // The title is set only when it differs, since this also runs from the 250 ms poll.
    if (frame->windowTitle() != title)
        frame->setWindowTitle(title);
    frame->setWindowModified(named && m_doc->isModified());
}

// ---------------------------------------------------------------- style and layout

void CCollector::ApplyStyle()
{
    // Each host takes a style sheet by index from the scheme; the category and preview hosts share
    // sheet 3.
    const CColourSchemes &s = m_settings->schemes;
    m_ui->applyStyle(s);
    m_status->setTextColour(s.windowText());
    outerSplitter->setStyleSheet(s.sheet(2));
    m_views->applyStyle();
    m_categories->applyStyle();
    categoryHost->setStyleSheet(s.sheet(3));
    viewsHost->setStyleSheet(s.sheet(0));
    previewHost->setStyleSheet(s.sheet(3));
    m_preview->applyStyle();
    update();
}

// The position of the checked action is the scheme index, and it is saved at once.
void CCollector::OnStyleChange()
{
    const QList<QAction *> actions = m_ui->styleGroup->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->isChecked()) {
            m_settings->schemes.select(i);
            m_settings->colourScheme = i;
            break;
        }
    }
    ApplyStyle();
    m_settings->save();
    update();
}

// Modes 2 and 3 collapse the category pane and give the inner splitter the whole width, so sizes
// 200 and 900 become 0 and 1100. Other modes set a 100:600 split. The inner splitter is reset to
// equal halves each time. qMax keeps the total at least 1.
void CCollector::applyLayoutMode(int mode)
{
    const int outerTotal = qMax(1, outerSplitter->sizes().value(0) + outerSplitter->sizes().value(1));
    innerSplitter->setOrientation(mode == 1 || mode == 3 ? Qt::Vertical : Qt::Horizontal);
    innerSplitter->setSizes({300, 300});
    if (mode == 2 || mode == 3)
        outerSplitter->setSizes({0, outerTotal});
    else
        outerSplitter->setSizes({100, 600});
}

void CCollector::OnLayoutChange()
{
    const QList<QAction *> actions = m_ui->layoutGroup->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->isChecked()) {
            // The mode is written to the settings on disk when the window is destroyed.
            m_settings->layoutMode = i;
            applyLayoutMode(i);
            break;
        }
    }
    update();
}

void CCollector::OnShowGrid()
{
    m_views->OnList();
    m_views->grid->setFocus(Qt::ShortcutFocusReason);
}

void CCollector::OnShowThumbnails()
{
    m_views->OnThumb();
    m_views->thumbs->setFocus(Qt::ShortcutFocusReason);
}

// ---------------------------------------------------------------- menus and help

void CCollector::OnFile()
{
    m_ui->popMenu(m_ui->fileMenu, m_ui->fileButton);
}
void CCollector::OnItemMenu()
{
    m_ui->popMenu(m_ui->itemMenu, m_ui->itemButton);
}
void CCollector::OnTools()
{
    m_ui->popMenu(m_ui->toolsMenu, m_ui->toolsButton);
}
void CCollector::OnSettingsMenu()
{
    m_ui->popMenu(m_ui->settingsMenu, m_ui->settingsButton);
}
void CCollector::OnHelpMenu()
{
    m_ui->popMenu(m_ui->helpMenu, m_ui->helpButton);
}

// Trailing slashes are removed from the host, so the path, which starts with '/', does not produce
// a double slash.
QUrl CCollector::webPageUrl(const QString &path) const
{
    QString host = Hosts::address(m_settings, QStringLiteral("maker"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return QUrl(host + path);
}

void CCollector::openWebPage(const QString &path)
{
    openAddress(webPageUrl(path));
}

void CCollector::openAddress(const QString &address)
{
    openAddress(QUrl(address));
}

void CCollector::openAddress(const QUrl &url)
{
    // A missing openUrl or a failed open falls through to a message that shows the address to the
    // user.
    if (openUrl && openUrl(url))
        return;
    // For a mailto address, only the path, the bare e-mail address, is shown.
    const bool mail = url.scheme() == QLatin1String("mailto");
    const QString text = mail ? tr(QStringLiteral("No e-mail program could be started. Please write to:"))
                                    + QStringLiteral("\r\n") + url.path()
                              : tr(QStringLiteral("No web browser could be started. The page is at:"))
                                    + QStringLiteral("\r\n") + url.toString();
    InfoPages::message(m_settings, this, QStringLiteral("Warning"), text);
}

// The manual is shown inside the program: it needs no browser.
void CCollector::OnManual()
{
    // The manual window is made once. Later calls reload it and bring it to the front.
    if (!m_manual) {
        m_manual = new CManualWindow(m_settings, window());
        m_manual->setAttribute(Qt::WA_DeleteOnClose);
    } else {
        m_manual->reload();
    }
    m_manual->show();
    m_manual->raise();
    m_manual->activateWindow();
}
void CCollector::OnSupport()
{
    openAddress(Hosts::address(m_settings, QStringLiteral("support")));
}
void CCollector::OnRequest()
{
    OnSupport();
}
void CCollector::OnAbout()
{
    InfoPages::about(m_settings, this);
}
void CCollector::OnLogo()
{
    OnAbout();
}
void CCollector::OnAMIP()
{
}

void CCollector::replyFinished(QNetworkReply *reply)
{
    // At most 4096 bytes of a successful reply are read. applyAnswer decides from them whether to
    // ask the user, and an answer of 0 opens the download page.
    reply->deleteLater();
    const bool failed = reply->error() != QNetworkReply::NoError;
    const QByteArray body = failed ? QByteArray() : reply->read(4096);
    if (!UpdateCheck::applyAnswer(*m_settings, failed, body))
        return;
    const QString title = QStringLiteral("Vorlix Vider Tomeharbourage ") + tr(QStringLiteral("Update"));
    const QString text = tr(QStringLiteral("New version of Vorlix Vider Tomeharbourage available for download"))
                         + QStringLiteral("\r\n") + tr(QStringLiteral("Would you like to update?"));
    if (InfoPages::question(m_settings, this, title, text) == 0)
        openWebPage(QStringLiteral("/books-collecting-software.html"));
}

// ---------------------------------------------------------------- placing

QRect CCollector::logoArea() const
{
    // The logo button's rectangle in screen coordinates, used by the start-up animation.
    return QRect(m_ui->logoButton->mapToGlobal(QPoint(0, 0)), m_ui->logoButton->size());
}

void CCollector::placeWidgets()
{
    // Resize events can arrive before m_ui or the splitters exist.
    if (!m_ui || !outerSplitter)
        return;
    m_ui->place(size());
    // The splitter fills the width less 10 px on each side, between the top and bottom bars.
    outerSplitter->setGeometry(10, CCollectorActions::kTopBar, width() - 20,
                               height() - CCollectorActions::kTopBar - CCollectorActions::kBottomBar);
    m_ui->placeHint(outerSplitter->geometry());
    // The status widget sits at the bottom right, left of the resize grip.
    m_status->move(width() - m_status->width() - kGripSize - 8, height() - m_status->height() - 6);
    m_status->raise();
}

void CCollector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeWidgets();
}

namespace {

// The collection files among what is dragged.
QStringList droppedCollections(const QMimeData *data)
{
    // Only local files whose names end in ".bth", in any letter case, count.
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls())
        if (url.isLocalFile() && url.toLocalFile().endsWith(QLatin1String(".bth"), Qt::CaseInsensitive))
            files.append(url.toLocalFile());
    return files;
}

} // namespace

void CCollector::dragEnterEvent(QDragEnterEvent *event)
{
    // Both enter and move must accept the drag, or the drop is not delivered.
    if (!droppedCollections(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CCollector::dragMoveEvent(QDragMoveEvent *event)
{
    if (!droppedCollections(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void CCollector::dropEvent(QDropEvent *event)
{
    const QStringList files = droppedCollections(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // One window shows one collection: the first file. It is opened once the
    // drop has ended, so that the program that dragged it is not kept waiting
    // by the questions the opening may ask.
    const QString file = files.first();
    // A zero-delay single shot runs the open after the drop event has returned.
    QTimer::singleShot(0, this, [this, file] { openRequested(file); });
}
