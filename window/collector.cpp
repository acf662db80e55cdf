#include "window/collector.h"

#include "app/appsettings.h"
#include "app/cursettingsdlg.h"
#include "app/settingsdlg.h"
#include "app/hosts.h"
#include "app/vorlixdlg.h"
#include "data/backup.h"
#include "data/backupmanagerdlg.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/document.h"
#include "data/documentcommands.h"
#include "data/picturefolder.h"
#include "data/storage.h"
#include "filters/filtereval.h"
#include "setup/dbstructuredlg.h"
#include "setup/newcollection.h"
#include "setup/newfiledlg.h"
#include "window/categorylist.h"
#include "window/datagrid.h"
#include "window/findcommands.h"
#include "window/gridmodel.h"
#include "window/infodlg.h"
#include "window/listwidget.h"
#include "window/openfiledlg.h"
#include "window/openfilelist.h"
#include "window/statuswidget.h"
#include "window/updatecheck.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kTopBar = 40;    // height of the title and menu row
constexpr int kBottomBar = 56; // height of the command row

} // namespace

CCollector::CCollector(QWidget *parent, bool runStartUp)
    : QWidget(parent)
{
    // 1. Settings first: everything else reads them.
    m_settings = new CAppSettings(this);
    m_settings->load();

    // 2. The program's folders, workspace, image store, the one collection,
    // network. The documents folder is where the file dialogs start and new
    // collections go.
    QDir().mkpath(CStorage::documentsFolder());
    m_settings->makeFolders();
    // The samples copied into the documents folder on the very first run are
    // known collections from the start.
    const QStringList samples = CStorage::prepareWorkspace(m_settings->folders(), m_settings->firstRun);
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
    setMouseTracking(true);

    // 3. Status widget.
    m_status = new CStatusWidget(this);

    // 4. Auto save.
    m_autoSaveTimer = new QTimer(this);
    connect(m_autoSaveTimer, &QTimer::timeout, this, &CCollector::OnAutoSave);
    restartAutoSave();

    // 5. Buttons, splitters, views, menus.
    createButtons();
    createViews();
    createMenus();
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

CCollector::~CCollector()
{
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
    delete m_doc;
    m_doc = nullptr;
    m_db = nullptr;
}

QString CCollector::tr(const QString &text) const
{
    return m_settings->tr(text);
}

bool CCollector::hasCollection() const
{
    return !m_db->isEmpty();
}

void CCollector::createButtons()
{
    appIcon = new QLabel(this);
    appIcon->setPixmap(QPixmap(m_settings->imagesFolder + QStringLiteral("appicon.png"))
                           .scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    appIcon->setGeometry(12, 8, 24, 24);
    appIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel = new QLabel(QStringLiteral("Vider Tomeharbourage"), this);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto frameButton = [this](const QString &text, const QString &tip) {
        auto *b = new QPushButton(text, this);
        b->setToolTip(tr(tip));
        b->setFixedSize(26, 22);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    exitButton = frameButton(QStringLiteral("\u2715"), QStringLiteral("Exit"));
    maxButton = frameButton(QStringLiteral("\u25a1"), QStringLiteral("Maximize"));
    minButton = frameButton(QStringLiteral("_"), QStringLiteral("Minimize"));
    connect(exitButton, &QPushButton::clicked, this, &CCollector::OnExit);
    connect(maxButton, &QPushButton::clicked, this, &CCollector::OnMaximize);
    connect(minButton, &QPushButton::clicked, this, &CCollector::OnHide);

    auto menuButton = [this](const QString &text) {
        auto *b = new QPushButton(tr(text), this);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedHeight(24);
        b->setMinimumWidth(64);
        return b;
    };
    fileButton = menuButton(QStringLiteral("File"));
    toolsButton = menuButton(QStringLiteral("Tools"));
    settingsButton = menuButton(QStringLiteral("Settings"));
    helpButton = menuButton(QStringLiteral("Help"));
    connect(fileButton, &QPushButton::clicked, this, &CCollector::OnFile);
    connect(toolsButton, &QPushButton::clicked, this, &CCollector::OnTools);
    connect(settingsButton, &QPushButton::clicked, this, &CCollector::OnSettingsMenu);
    connect(helpButton, &QPushButton::clicked, this, &CCollector::OnHelpMenu);

    auto commandButton = [this](const QString &text, const QString &picture) {
        auto *b = new QToolButton(this);
        b->setText(tr(text));
        b->setIcon(QIcon(m_settings->imagesFolder + picture));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // Wide enough for the translated text ("Hinzufügen") at the button's 11-pixel font.
        QFont font = b->font();
        font.setPixelSize(11);
        b->setFixedSize(qMax(58, QFontMetrics(font).horizontalAdvance(b->text()) + 14), 52);
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    addButton = commandButton(QStringLiteral("Add"), QStringLiteral("badd.png"));
    deleteButton = commandButton(QStringLiteral("Delete"), QStringLiteral("bdelete.png"));
    searchButton = commandButton(QStringLiteral("Search"), QStringLiteral("bsearch.png"));
    seriesButton = commandButton(QStringLiteral("Series"), QStringLiteral("badd.png"));
    seriesButton->hide();
    connect(deleteButton, &QToolButton::clicked, this, &CCollector::OnDelItem);
    connect(searchButton, &QToolButton::clicked, this, &CCollector::OnSearch);

    logoButton = new QPushButton(this);
    logoButton->setFixedSize(70, 44);
    logoButton->setFocusPolicy(Qt::NoFocus);
    logoButton->setToolTip(QStringLiteral("Vorlix Vider Tomeharbourage"));
    connect(logoButton, &QPushButton::clicked, this, &CCollector::OnLogo);

    countLabel = new QLabel(this);
    countLabel->setObjectName(QStringLiteral("itemCount"));
    countLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyHint = new QLabel(this);
    emptyHint->setObjectName(QStringLiteral("emptyHint"));
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setWordWrap(true);
    emptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyHint->setText(tr(QStringLiteral("No collection is open.")) + QStringLiteral("\n")
                       + tr(QStringLiteral("Open one with File > Open (Ctrl+O) or create one with File > New (Ctrl+N).")));
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    // Many commands change the collection: the unsaved mark follows its flag.
    auto *titleWatch = new QTimer(this);
    connect(titleWatch, &QTimer::timeout, this, &CCollector::updateWindowTitle);
    titleWatch->start(250);

    m_status->raise();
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
    for (QWidget *w : {categoryHost, viewsHost, previewHost}) {
        w->setAttribute(Qt::WA_StyledBackground);
        auto *l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
    }
    outerSplitter->insertWidget(0, categoryHost);
    innerSplitter->addWidget(viewsHost);
    innerSplitter->addWidget(previewHost);
    // The item preview is not built yet: the views take its place meanwhile.
    previewHost->hide();

    m_views = new CListWidget(m_settings, m_db, viewsHost);
    viewsHost->layout()->addWidget(m_views);
    m_categories = new CCategoryList(m_settings, m_db, categoryHost);
    categoryHost->layout()->addWidget(m_categories);
    m_views->setCategoryList(m_categories);
    connect(m_categories, &CCategoryList::itemSelected, this, &CCollector::OnCatItemSelected);
    connect(m_views, &CListWidget::itemMenuRequested, this, [this](const QPoint &pos) { itemMenu->popup(pos); });
    connect(m_views, &CListWidget::controlsChanged, this, &CCollector::UpdateControls);
    connect(m_views, &CListWidget::filterEditorRequested, this, &CCollector::OnFilter);
    connect(m_views, &CListWidget::filterToggleRequested, this, &CCollector::OnFilterTrig);
    outerSplitter->setChildrenCollapsible(true);
    innerSplitter->setChildrenCollapsible(false);
}

void CCollector::createMenus()
{
    auto add = [this](QMenu *menu, const QString &text, void (CCollector::*slot)(), bool available = true) {
        QAction *a = menu->addAction(text);
        if (slot)
            connect(a, &QAction::triggered, this, slot);
        if (!available) {
            m_notYetAvailable.append(a);
            a->setEnabled(false);
        }
        return a;
    };

    fileMenu = new QMenu(this);
    actNew = add(fileMenu, tr(QStringLiteral("New")), &CCollector::OnNewDoc);
    actOpen = add(fileMenu, tr(QStringLiteral("Open")), &CCollector::OnOpenDoc);
    actSave = add(fileMenu, tr(QStringLiteral("Save")), &CCollector::OnSaveDoc);
    actSaveAs = add(fileMenu, tr(QStringLiteral("Save as ...")), &CCollector::OnSaveCopy);
    fileMenu->addSeparator();
    actSetPassword = add(fileMenu, tr(QStringLiteral("Set Password")), &CCollector::OnSetPassword);
    fileMenu->addSeparator();
    QMenu *exportMenu = fileMenu->addMenu(tr(QStringLiteral("Export")) + QStringLiteral("..."));
    actExportCSV = add(exportMenu, tr(QStringLiteral("Export to")) + QStringLiteral(" .CSV"), nullptr, false);
    QMenu *importMenu = fileMenu->addMenu(tr(QStringLiteral("Import")) + QStringLiteral("..."));
    actImportCSV = add(importMenu, tr(QStringLiteral("Import from")) + QStringLiteral(" .CSV"), nullptr, false);
    fileMenu->addSeparator();
    actExit = add(fileMenu, tr(QStringLiteral("Exit")), &CCollector::OnExit);

    toolsMenu = new QMenu(this);
    actReport = add(toolsMenu, tr(QStringLiteral("Report")), nullptr, false);
    toolsMenu->addSeparator();
    actDefValues = add(toolsMenu, tr(QStringLiteral("Default Values")), nullptr, false);
    toolsMenu->addSeparator();
    actAuthors = add(toolsMenu, tr(QStringLiteral("Authors Manager")), nullptr, false);
    toolsMenu->addSeparator();
    actDBSettings = add(toolsMenu, tr(QStringLiteral("DB Settings")), &CCollector::OnChangeStructure);
    actCatManager = add(toolsMenu, tr(QStringLiteral("Category Manager")), &CCollector::OnCategoryManager);
    toolsMenu->addSeparator();
    actBackupNow = add(toolsMenu, tr(QStringLiteral("Backup Now")), &CCollector::OnBackupNow);
    actBackupManager = add(toolsMenu, tr(QStringLiteral("Backup Manager")), &CCollector::OnBackupManager);

    settingsMenu = new QMenu(this);
    styleMenu = settingsMenu->addMenu(tr(QStringLiteral("Style")));
    styleGroup = new QActionGroup(this);
    styleGroup->setExclusive(true);
    const QStringList names = m_settings->schemes.names();
    for (int i = 0; i < names.size(); ++i) {
        QAction *a = styleMenu->addAction(tr(names.at(i)));
        a->setCheckable(true);
        a->setChecked(i == m_settings->schemes.currentIndex());
        styleGroup->addAction(a);
        connect(a, &QAction::triggered, this, &CCollector::OnStyleChange);
    }
    layoutMenu = settingsMenu->addMenu(tr(QStringLiteral("Layout")));
    layoutGroup = new QActionGroup(this);
    layoutGroup->setExclusive(true);
    const char *layouts[] = {"Vertical", "Horizontal", "Combined layout", "Horizontal Split"};
    for (int i = 0; i < 4; ++i) {
        QAction *a = layoutMenu->addAction(tr(QString::fromLatin1(layouts[i])));
        a->setCheckable(true);
        a->setChecked(i == m_settings->layoutMode);
        layoutGroup->addAction(a);
        connect(a, &QAction::triggered, this, &CCollector::OnLayoutChange);
    }
    actPreferences = add(settingsMenu, tr(QStringLiteral("Preferences")) + QStringLiteral("..."), &CCollector::OnPreferences);
    settingsMenu->addSeparator();

    helpMenu = new QMenu(this);
    actManual = add(helpMenu, tr(QStringLiteral("Manual")), &CCollector::OnManual);
    helpMenu->addSeparator();
    actRequest = add(helpMenu, tr(QStringLiteral("Feature request")), &CCollector::OnRequest);
    actSupport = add(helpMenu, tr(QStringLiteral("Support / Bug report")), &CCollector::OnSupport);
    helpMenu->addSeparator();
    actAbout = add(helpMenu, tr(QStringLiteral("About")), &CCollector::OnAbout);

    itemMenu = new QMenu(this);
    actEdit = add(itemMenu, tr(QStringLiteral("Edit")), nullptr, false);
    actCopy = add(itemMenu, tr(QStringLiteral("Copy")), nullptr, false);
    itemMenu->addSeparator();
    actPrint = add(itemMenu, tr(QStringLiteral("Print")), nullptr, false);
    itemMenu->addSeparator();
    actDelete = add(itemMenu, tr(QStringLiteral("Delete")), &CCollector::OnDelItem);
    itemMenu->addSeparator();
    actEBay = add(itemMenu, tr(QStringLiteral("Find on eBay")), nullptr, false);

    // Shown in the item preview's own menu.
    actLayoutManager = new QAction(tr(QStringLiteral("Layout Manager")), this);
    m_notYetAvailable.append(actLayoutManager);
    actCurSettings = new QAction(tr(QStringLiteral("Currency Settings")), this);
    connect(actCurSettings, &QAction::triggered, this, &CCollector::OnCurSettings);

    for (QMenu *m : {fileMenu, toolsMenu, settingsMenu, helpMenu, itemMenu})
        connect(m, &QMenu::aboutToHide, this, &CCollector::updateHover);

    // The usual desktop keys; the menus show them beside their entries.
    toolsMenu->addSeparator();
    actRefresh = add(toolsMenu, tr(QStringLiteral("Refresh")), &CCollector::refreshViews);
    auto *actSearch = new QAction(tr(QStringLiteral("Search")), this);
    connect(actSearch, &QAction::triggered, this, &CCollector::OnSearch);
    const std::pair<QAction *, QKeySequence> keys[] = {
        {actNew, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {actOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {actSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {actSaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {actExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {actSearch, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {actDelete, QKeySequence(Qt::Key_Delete)},
        {actManual, QKeySequence(Qt::Key_F1)},
        {actRefresh, QKeySequence(Qt::Key_F5)},
    };
    for (const auto &[action, key] : keys) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        action->setShortcutVisibleInContextMenu(true);
        // The menus are pop-ups: the window itself carries the keys.
        addAction(action);
    }
    searchButton->setToolTip(tr(QStringLiteral("Search")) + QStringLiteral(" (Ctrl+F)"));
}

void CCollector::applyGeometry()
{
    QWidget *frame = window();
    if (frame != this)
        frame->setWindowTitle(QStringLiteral("Vider Tomeharbourage"));
    frame->setMinimumSize(800, 400);
    const QRect avail = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1280, 800);
    if (!m_settings->saveGeometry) {
        const QSize size(avail.width() < 1200 ? 1024 : 1200, 650);
        frame->resize(size);
        frame->move(avail.center() - QPoint(size.width() / 2, size.height() / 2));
        applyLayoutMode(m_settings->layoutMode);
    } else {
        frame->resize(qMax(800, int(m_settings->windowWidth)), qMax(400, int(m_settings->windowHeight)));
        frame->move(m_settings->windowX, m_settings->windowY);
        outerSplitter->setSizes({m_settings->splitterSizes[0], m_settings->splitterSizes[1]});
        innerSplitter->setSizes({m_settings->splitterSizes[2], m_settings->splitterSizes[3]});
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

    if (UpdateCheck::isDue(m_settings->lastUpdateCheck, m_settings->updateCheck))
        m_network->get(UpdateCheck::request(m_settings));
}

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
    if (m_settings->firstRun)
        openWebPage(QStringLiteral("/books-collecting-software-setup.html"));
    m_started = true;
    // A file given on the command line is opened instead of the open dialog.
    const QString given = std::exchange(m_pendingOpen, QString());
    if (given.isEmpty()) {
        OnOpenDoc();
    } else {
        stopAutoSave();
        openGivenFile(given);
        restartAutoSave();
    }
}

int CCollector::clampRowHeight(int stored)
{
    if (stored < 16)
        return 22;
    if (stored > 64)
        return 64;
    return stored;
}

// ---------------------------------------------------------------- lifecycle

bool CCollector::SaveCollection()
{
    if (m_doc->filePath().isEmpty())
        return false;
    CollectionFile::SaveOptions options;
    CollectionFile::SaveReport report = m_doc->save(options);
    if (report.result == CollectionFile::SaveResult::ChangedOnDisk) {
        // Someone else changed the file since it was opened or saved here:
        // it is overwritten only when the user says so. No auto save comes
        // in between while the question is open.
        const bool timerWasActive = m_autoSaveTimer->isActive();
        m_autoSaveTimer->stop();
        const bool overwrite = InfoPages::question(
            m_settings, this, QStringLiteral("Warning"),
            tr(QStringLiteral("The file was changed by another program since it was read or saved here."))
                + QStringLiteral("\r\n") + report.detail + QStringLiteral("\r\n")
                + tr(QStringLiteral("Overwrite it with the collection shown here?"))) == 0;
        if (timerWasActive)
            restartAutoSave();
        if (!overwrite) {
            UpdateControls();
            return false;
        }
        options.overwriteChanged = true;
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

void CCollector::showStoredView()
{
    m_db->currentItem = -1;
    m_categories->fill(m_db->currentCategory);
    m_views->fillAsStored();
    m_views->fillThumbnails();
}

void CCollector::connectDocument()
{
    connect(m_doc, &CDocument::reset, this, &CCollector::onDocumentReset);
    connect(m_doc, &CDocument::structureChanged, this, &CCollector::refreshViews);
    connect(m_doc, &CDocument::findingChanged, this, &CCollector::refreshViews);
    connect(m_doc, &CDocument::itemRemoved, this, &CCollector::onItemRemoved);
    connect(m_doc, &CDocument::itemAdded, this, &CCollector::onItemAdded);
    connect(m_doc, &CDocument::itemChanged, this, &CCollector::onItemChanged);
    connect(m_doc, &CDocument::modifiedChanged, this, &CCollector::updateWindowTitle);
    connect(m_doc, &CDocument::aboutToSave, this, [this] {
        // The views' state is saved with the collection.
        m_views->storeViewState();
        m_db->rowHeight = m_views->rowHeight() & 0xFF;
        m_db->currentCategory = qMax(0, int(m_db->currentCategory));
    });
    connect(m_views, &CListWidget::columnsChanged, m_doc, &CDocument::markModified);

    QUndoStack *stack = m_doc->undoStack();
    actUndo = stack->createUndoAction(this, tr(QStringLiteral("Undo")));
    actRedo = stack->createRedoAction(this, tr(QStringLiteral("Redo")));
    actUndo->setShortcut(QKeySequence::Undo);
    actRedo->setShortcut(QKeySequence::Redo);
    for (QAction *a : {actUndo, actRedo})
        a->setShortcutContext(Qt::WindowShortcut);
    addActions({actUndo, actRedo});
    toolsMenu->insertActions(toolsMenu->actions().value(0), {actUndo, actRedo});
    toolsMenu->insertSeparator(toolsMenu->actions().value(2));
    connect(stack, &QUndoStack::indexChanged, this, &CCollector::UpdateControls);
}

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

void CCollector::refreshViews()
{
    FillItemViews(true);
    UpdateControls();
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
    if (!m_doc->needsAutoSave())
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
    // The grouping choice and the sort come from the file.
    const bool ok = LoadCollection(path);
    m_status->FinishMessage(outcomeText(QStringLiteral("Loading database..."), ok));
    UpdateControls();
    if (ok && m_doc->needsBackupToday(m_settings->folders(), m_settings->backupCount))
        OnBackupNow();
    update();
    return ok;
}

void CCollector::openRequested(const QString &path)
{
    QWidget *frame = window();
    if (frame->isMinimized())
        frame->showNormal();
    frame->show();
    frame->raise();
    frame->activateWindow();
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
    QString path;
    bool restored = false;
    const qint32 outcome = COpenFileDlg::run(m_settings, m_db, this, &path, &restored);
    if (restored) {
        // The Backup Manager replaced a file on disk: what is in memory must not
        // be saved over it.
        m_doc->forget();
        m_status->ShowMessage(tr(QStringLiteral("Backup database restored!")));
    }
    // The question about unsaved changes was answered above.
    if (outcome == COpenFileDlg::CreateNew)
        newCollection();
    else if (outcome == COpenFileDlg::Open && !path.isEmpty())
        openPath(path);
    restartAutoSave();
}

void CCollector::OnSaveCopy()
{
    if (!hasCollection())
        return;
    QString path = QFileDialog::getSaveFileName(
        this, tr(QStringLiteral("Save as")), !m_db->location.isSet() ? CStorage::documentsFolder() : m_db->location.folder(),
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
        InfoPages::message(m_settings, this, QStringLiteral("Error"),
                           tr(QStringLiteral("The picture folder %1 is used by another collection: %2"))
                                   .arg(QDir::toNativeSeparators(report.folder), report.otherUsers.join(QStringLiteral(", ")))
                               + QStringLiteral("\r\n") + tr(QStringLiteral("Please choose another name.")));
        return;
    case CDocument::SaveAsReport::PicturesNotCopied:
        InfoPages::message(m_settings, this, QStringLiteral("Error"),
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
    m_status->FinishMessage(outcomeText(QStringLiteral("Saving database..."), report.outcome == CDocument::SaveAsReport::Saved));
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
    const bool ok = m_doc->backupNow(m_settings->folders(), m_settings->backupCount);
    m_status->FinishMessage(outcomeText(QStringLiteral("Backing up database..."), ok));
}

void CCollector::OnBackupManager()
{
    if (!askToSave(tr(QStringLiteral("Would you like to save changes?")) + QStringLiteral("\r\n")
                   + tr(QStringLiteral("All unsaved data will be lost!"))))
        return;
    stopAutoSave();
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
    CDBStructureDlgWin win(m_settings, m_db, this);
    win.exec();
    m_status->ShowMessage(tr(QStringLiteral("Structure changed")));
    m_doc->markModified();
    restartAutoSave();
}

void CCollector::OnPreferences()
{
    stopAutoSave();
    CSettingsDlg::run(m_settings, this);
    restartAutoSave();
}

void CCollector::OnCurSettings()
{
    if (!hasCollection())
        return;
    if (!CCurSettingsDlg::run(m_settings, m_db, this))
        return;
    m_views->fillItemViews(false);
    m_status->ShowMessage(tr(QStringLiteral("Currency Settings updated...")));
    m_doc->markModified();
}

// ---------------------------------------------------------------- item commands

void CCollector::OnDelItem()
{
    const int index = m_views->currentItemIndex();
    if (index < 0 || index >= m_db->items.size()) {
        UpdateControls();
        return;
    }
    if (InfoPages::question(m_settings, this, QStringLiteral("Question"),
                            tr(QStringLiteral("Do You want to delete selected item?")) + QStringLiteral("\r\n")
                                + tr(QStringLiteral("Are You sure?"))) == 0) {
        // The row above the deleted one becomes current: a grid row, which is
        // not the item's index once the grid is sorted.
        const int row = m_views->grid->currentIndex().row();
        m_doc->push(new CRemoveItemCommand(m_doc, m_db->items.at(index)->id, tr(QStringLiteral("Delete item"))));
        if (m_views->grid->gridModel()->rowCount() > 0)
            m_views->selectGridRow(qMax(0, row - 1));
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
    for (QAction *a : {actSave, actSaveAs, actDBSettings, actAuthors, actCatManager, actDefValues, actReport,
                       actBackupNow, actSetPassword, actLayoutManager, actCurSettings})
        a->setEnabled(loaded);
    if (loaded)
        actReport->setEnabled(m_db->location.isSet() && !m_db->items.isEmpty());
    searchButton->setEnabled(loaded);
    const bool selected = loaded && m_views->hasSelection();
    deleteButton->setEnabled(selected);
    seriesButton->setEnabled(selected);
    actDelete->setEnabled(selected);
    m_views->setControlsEnabled(loaded);
    m_views->setFilterActive(m_db->activeFilter != 0);
    for (QAction *a : std::as_const(m_notYetAvailable))
        a->setEnabled(false);
    // Adding items arrives with the quick-add dialog.
    addButton->setEnabled(false);
    titleLabel->setText(loaded && !m_db->name.isEmpty()
                            ? QStringLiteral("Vider Tomeharbourage - ") + m_db->name
                            : QStringLiteral("Vider Tomeharbourage"));
    actRefresh->setEnabled(loaded);
    countLabel->setText(countText());
    countLabel->setVisible(loaded);
    emptyHint->setVisible(!loaded);
    updateWindowTitle();
    placeWidgets();
}

QString CCollector::countText() const
{
    if (!hasCollection())
        return QString();
    const int total = int(m_db->items.size());
    const FilterDef *filter = activeFilterDef(*m_db);
    if (!filter)
        return tr(QStringLiteral("%1 items")).arg(total);
    const CGridModel *model = m_views->grid->gridModel();
    int shown = 0;
    for (int r = 0, n = model->rowCount(); r < n; ++r)
        shown += model->rowPasses(r) ? 1 : 0;
    const QString name = m_db->activeFilter == 1 ? tr(QStringLiteral("Search")) : filter->name;
    return tr(QStringLiteral("%1 of %2 items")).arg(shown).arg(total) + QStringLiteral("   ")
           + tr(QStringLiteral("Filter:")) + QLatin1Char(' ') + name;
}

void CCollector::updateWindowTitle()
{
    QWidget *frame = window();
    const bool named = hasCollection() && !m_db->name.isEmpty();
    // "[*]" shows the unsaved mark while the collection has unsaved changes.
    const QString title = named ? m_db->name + QStringLiteral("[*] \u2014 Vider Tomeharbourage")
                                : QStringLiteral("Vider Tomeharbourage");
    if (frame->windowTitle() != title)
        frame->setWindowTitle(title);
    frame->setWindowModified(named && m_doc->isModified());
}

// ---------------------------------------------------------------- style and layout

void CCollector::ApplyStyle()
{
    const CColourSchemes &s = m_settings->schemes;
    for (QPushButton *b : {fileButton, toolsButton, settingsButton, helpButton})
        b->setStyleSheet(s.sheet(4));
    for (QPushButton *b : {exitButton, maxButton, minButton})
        b->setStyleSheet(s.sheet(4) + QStringLiteral("QPushButton { padding: 0px; font-size: 13px; }"));
    for (QToolButton *b : {addButton, deleteButton, searchButton, seriesButton})
        b->setStyleSheet(s.sheet(2) + QStringLiteral("QToolButton { color: %1; font-size: 11px; }"
                                                     "QToolButton:hover { background: %2; border-radius: 6px; }"
                                                     "QToolButton:disabled { color: %3; }")
                                          .arg(s.tone(QColor(0x22, 0x22, 0x22)).name(),
                                               s.tone(QColor(0xcc, 0xcc, 0xcc)).name(),
                                               s.tone(QColor(0x99, 0x99, 0x99)).name()));
    titleLabel->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: bold; color: %1; background: transparent;")
                                  .arg(s.tone(QColor(0x33, 0x33, 0x33)).name()));
    countLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: transparent;")
                                  .arg(s.tone(QColor(0x33, 0x33, 0x33)).name()));
    emptyHint->setStyleSheet(QStringLiteral("font-size: 15px; color: %1; background: transparent;")
                                 .arg(s.tone(QColor(0x44, 0x44, 0x44)).name()));
    const QString logo = m_settings->imagesFolder;
    logoButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; image: url(%1logo1.png); }"
                                             "QPushButton:hover { image: url(%1logo1h.png); }")
                                  .arg(logo));
    outerSplitter->setStyleSheet(s.sheet(2));
    m_views->applyStyle();
    m_categories->applyStyle();
    categoryHost->setStyleSheet(s.sheet(3));
    viewsHost->setStyleSheet(s.sheet(0));
    previewHost->setStyleSheet(s.sheet(3));
    for (QMenu *m : {fileMenu, toolsMenu, settingsMenu, helpMenu, itemMenu, styleMenu, layoutMenu})
        m->setStyleSheet(s.popupSheet());
    update();
}

void CCollector::OnStyleChange()
{
    const QList<QAction *> actions = styleGroup->actions();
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
    const QList<QAction *> actions = layoutGroup->actions();
    for (int i = 0; i < actions.size(); ++i) {
        if (actions.at(i)->isChecked()) {
            m_settings->layoutMode = i;
            applyLayoutMode(i);
            break;
        }
    }
    update();
}

// ---------------------------------------------------------------- menus and help

void CCollector::popMenu(QMenu *menu, QPushButton *button)
{
    menu->popup(button->mapToGlobal(QPoint(0, 28)));
}

void CCollector::OnFile() { popMenu(fileMenu, fileButton); }
void CCollector::OnTools() { popMenu(toolsMenu, toolsButton); }
void CCollector::OnSettingsMenu() { popMenu(settingsMenu, settingsButton); }
void CCollector::OnHelpMenu() { popMenu(helpMenu, helpButton); }

void CCollector::updateHover()
{
    for (QWidget *w : {static_cast<QWidget *>(fileButton), static_cast<QWidget *>(toolsButton),
                       static_cast<QWidget *>(settingsButton), static_cast<QWidget *>(helpButton),
                       static_cast<QWidget *>(minButton), static_cast<QWidget *>(maxButton)}) {
        if (w->underMouse())
            continue;
        QEvent leave(QEvent::HoverLeave);
        QApplication::sendEvent(w, &leave);
        QEvent leave2(QEvent::Leave);
        QApplication::sendEvent(w, &leave2);
    }
}

void CCollector::openWebPage(const QString &path)
{
    QString host = Hosts::address(m_settings, QStringLiteral("maker"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    openAddress(host + path);
}

void CCollector::openAddress(const QString &address)
{
    const QUrl url(address);
    if (openUrl && openUrl(url))
        return;
    const bool mail = url.scheme() == QLatin1String("mailto");
    const QString text = mail ? tr(QStringLiteral("No e-mail program could be started. Please write to:"))
                                    + QStringLiteral("\r\n") + url.path()
                              : tr(QStringLiteral("No web browser could be started. The page is at:"))
                                    + QStringLiteral("\r\n") + url.toString();
    InfoPages::message(m_settings, this, QStringLiteral("Warning"), text);
}

void CCollector::OnManual() { openWebPage(QStringLiteral("/books-collecting-software-manual.html")); }
void CCollector::OnSupport() { openAddress(Hosts::address(m_settings, QStringLiteral("support"))); }
void CCollector::OnRequest() { OnSupport(); }
void CCollector::OnAbout() { InfoPages::about(m_settings, this); }
void CCollector::OnLogo() { OnAbout(); }
void CCollector::OnAMIP() {}

void CCollector::replyFinished(QNetworkReply *reply)
{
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

// ---------------------------------------------------------------- frame

QRect CCollector::logoArea() const
{
    return QRect(logoButton->mapToGlobal(QPoint(0, 0)), logoButton->size());
}

void CCollector::placeWidgets()
{
    int x = width() - 12 - exitButton->width();
    for (QPushButton *b : {exitButton, maxButton, minButton}) {
        b->move(x, 9);
        x -= b->width() + 4;
    }
    int mx = 44;
    for (QPushButton *b : {fileButton, toolsButton, settingsButton, helpButton}) {
        b->adjustSize();
        b->resize(qMax(64, b->width()), 24);
        b->move(mx, 8);
        mx += b->width() + 4;
    }
    titleLabel->adjustSize();
    const int titleX = qMax(mx + 12, (width() - titleLabel->width()) / 2);
    titleLabel->move(titleX, 12);
    outerSplitter->setGeometry(10, kTopBar, width() - 20, height() - kTopBar - kBottomBar);
    int bx = 12;
    for (QToolButton *b : {addButton, deleteButton, searchButton, seriesButton}) {
        if (b->isHidden())
            continue;
        b->move(bx, height() - kBottomBar + 2);
        bx += b->width() + 4;
    }
    logoButton->move((width() - logoButton->width()) / 2, height() - kBottomBar + 6);
    if (countLabel) {
        const int right = logoButton->x() - 8;
        countLabel->setGeometry(bx + 8, height() - kBottomBar + 2, qMax(0, right - bx - 8), 52);
        emptyHint->setGeometry(outerSplitter->geometry().adjusted(40, 40, -40, -40));
        emptyHint->raise();
    }
    m_status->move(width() - m_status->width() - kGripSize - 8, height() - m_status->height() - 6);
    m_status->raise();
}

void CCollector::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeWidgets();
}

void CCollector::paintEvent(QPaintEvent *)
{
    const CColourSchemes &s = m_settings->schemes;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, 10, 10);
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, s.tone(QColor(0xdd, 0xdd, 0xdd)));
    g.setColorAt(1, s.tone(QColor(0xbb, 0xbb, 0xbb)));
    p.fillPath(path, g);
    p.setPen(s.tone(QColor(0x77, 0x77, 0x77)));
    p.drawPath(path);

    const QImage grip(s.resizeImage);
    const QRect gr(width() - kGripSize - 2, height() - kGripSize - 2, kGripSize, kGripSize);
    if (!grip.isNull()) {
        p.drawImage(gr, grip);
    } else {
        p.setPen(QPen(s.tone(QColor(0x66, 0x66, 0x66)), 1.2));
        for (int i = 4; i <= 12; i += 4)
            p.drawLine(gr.right() - i, gr.bottom(), gr.right(), gr.bottom() - i);
    }
}

bool CCollector::inGrip(const QPoint &pos) const
{
    return pos.x() >= width() - kGripSize && pos.y() >= height() - kGripSize;
}

void CCollector::mousePressEvent(QMouseEvent *event)
{
    m_pressPos = event->globalPosition().toPoint();
    if (inGrip(event->position().toPoint()))
        m_resizing = true;
    else
        m_moving = true;
    grabMouse();
}

void CCollector::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint now = event->globalPosition().toPoint();
    QWidget *frame = window();
    if (m_moving) {
        frame->move(frame->pos() + (now - m_pressPos));
        m_pressPos = now;
    } else if (m_resizing) {
        const QPoint d = now - m_pressPos;
        const QSize want(frame->width() + d.x(), frame->height() + d.y());
        const QSize min = frame->minimumSize().expandedTo(minimumSize());
        const QSize got(qMax(want.width(), min.width()), qMax(want.height(), min.height()));
        frame->resize(got);
        if (got.width() == want.width())
            m_pressPos.setX(now.x());
        if (got.height() == want.height())
            m_pressPos.setY(now.y());
    } else {
        setCursor(inGrip(event->position().toPoint()) ? Qt::SizeFDiagCursor : Qt::ArrowCursor);
    }
}

void CCollector::mouseReleaseEvent(QMouseEvent *)
{
    m_moving = false;
    m_resizing = false;
    releaseMouse();
    setCursor(Qt::ArrowCursor);
}

void CCollector::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous()) {
        window()->showNormal();
        update();
    }
}

void CCollector::OnHide()
{
    window()->showMinimized();
}

void CCollector::OnMaximize()
{
    QWidget *frame = window();
    const QRect a = frame->screen() ? frame->screen()->availableGeometry() : QRect(0, 0, 1024, 700);
    if (frame->geometry() == a) {
        const QSize s(1024, 700);
        frame->setGeometry(QRect(a.center() - QPoint(s.width() / 2, s.height() / 2), s));
    } else if (a.width() >= 1024 && a.height() >= 700) {
        frame->setGeometry(a);
    } else {
        frame->setGeometry(QRect(a.topLeft(), QSize(1024, 700)));
    }
}
