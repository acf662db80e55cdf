/*
 * Builds the collection window's controls as children of the CCollector window: the frame buttons,
 * the five menu buttons with their pop-up menus, the command row, the quick search, the logo, the
 * count label and the empty-collection hint. Every action is connected straight to a CCollector
 * slot, so this class holds no document state of its own. The window calls place() on each resize,
 * placeHint() for the views' area, applyStyle() for a colour scheme and updateControls() whenever
 * what is loaded or selected changes. While a bar menu is open, eventFilter and moveAcrossMenus
 * let Left and Right step from one menu button's menu to the next, as a menu bar does.
 */
#include "window/collectoractions.h"

#include "app/appsettings.h"
#include "app/translator.h"
#include "window/collector.h"
#include "window/quicksearch.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUndoStack>

#include <utility>

// The QObject parent is the window, so this object is destroyed with it.
CCollectorActions::CCollectorActions(CCollector *window, CAppSettings *settings)
    : QObject(window), m_window(window), m_settings(settings)
{
    // The order matters: createMenus connects actQuickSearch to the quickSearch made in
    // createButtons, and addShortcuts uses the actions and buttons both of them make.
    createButtons();
    createMenus();
    addShortcuts();
}

void CCollectorActions::createButtons()
{
    // The widgets are children of the window, not of this object, so their lifetime follows the
    // window.
    CCollector *w = m_window;
    appIcon = new QLabel(w);
    appIcon->setPixmap(QPixmap(m_settings->imagesFolder + QStringLiteral("appicon.png"))
                           .scaled(24, 24, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // This fixed spot at the top left is never changed by place(); the menu buttons start at x 44,
    // just right of it.
    appIcon->setGeometry(12, 8, 24, 24);
    // A press on the icon falls through to the window beneath it, as a press on the bare title
    // area does.
    appIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel = new QLabel(QStringLiteral("Vider Tomeharbourage"), w);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The glyphs say nothing to a screen reader: each button has a name.
    auto frameButton = [w](const QString &text, const QString &tip, const QString &name) {
        auto *b = new QPushButton(text, w);
        b->setToolTip(thTr(tip));
        b->setAccessibleName(thTr(name));
        // place() lines these buttons up from the right edge, each at this fixed width plus a
        // 4-pixel gap.
        b->setFixedSize(26, 22);
        // Reached by Tab; a click leaves the keyboard where it was.
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    // The third argument is the accessible name, so the exit button is read as "Close" while its
    // tooltip says "Exit".
    exitButton = frameButton(QStringLiteral("\u2715"), QStringLiteral("Exit"), QStringLiteral("Close"));
    maxButton = frameButton(QStringLiteral("\u25a1"), QStringLiteral("Maximize"), QStringLiteral("Maximize"));
    minButton = frameButton(QStringLiteral("_"), QStringLiteral("Minimize"), QStringLiteral("Minimize"));
    connect(exitButton, &QPushButton::clicked, w, &CCollector::OnExit);
    connect(maxButton, &QPushButton::clicked, w, &CCollector::OnMaximize);
    connect(minButton, &QPushButton::clicked, w, &CCollector::OnHide);

    // The texts carry their letter for Alt ("&File"); the button opens its
    // menu without taking the keyboard (eventFilter).
    auto menuButton = [this, w](const QString &text) {
        auto *b = new QPushButton(thTr(text), w);
        b->setFocusPolicy(Qt::TabFocus);
        b->setFixedHeight(24);
        b->setMinimumWidth(64);
        // The filter is what catches each button's Alt-letter Shortcut event in eventFilter.
        b->installEventFilter(this);
        return b;
    };
    fileButton = menuButton(QStringLiteral("&File"));
    itemButton = menuButton(QStringLiteral("&Item"));
    toolsButton = menuButton(QStringLiteral("&Tools"));
    settingsButton = menuButton(QStringLiteral("&Settings"));
    helpButton = menuButton(QStringLiteral("&Help"));
    connect(fileButton, &QPushButton::clicked, w, &CCollector::OnFile);
    connect(itemButton, &QPushButton::clicked, w, &CCollector::OnItemMenu);
    connect(toolsButton, &QPushButton::clicked, w, &CCollector::OnTools);
    connect(settingsButton, &QPushButton::clicked, w, &CCollector::OnSettingsMenu);
    connect(helpButton, &QPushButton::clicked, w, &CCollector::OnHelpMenu);

    auto commandButton = [this, w](const QString &text, const QString &picture) {
        auto *b = new QToolButton(w);
        b->setText(thTr(text));
        b->setIcon(QIcon(m_settings->imagesFolder + picture));
        b->setIconSize(QSize(32, 32));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // Wide enough for the translated text ("Hinzufügen") at the button's 11-pixel font.
        QFont font = b->font();
        font.setPixelSize(11);
        // Width is the text's advance at 11 pixels plus 14, but never under 58. A 30-pixel text
        // gives 58; a 60-pixel text gives 74. The font is only measured here; applyStyle's sheet
        // is what sets 11px on the button.
        b->setFixedSize(qMax(58, QFontMetrics(font).horizontalAdvance(b->text()) + 14), 52);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    addButton = commandButton(QStringLiteral("Add"), QStringLiteral("badd.png"));
    deleteButton = commandButton(QStringLiteral("Delete"), QStringLiteral("bdelete.png"));
    searchButton = commandButton(QStringLiteral("Search"), QStringLiteral("bsearch.png"));
    // This button reuses the add picture and starts hidden; place() skips hidden buttons, so the
    // row closes up without it.
    seriesButton = commandButton(QStringLiteral("Series"), QStringLiteral("badd.png"));
    seriesButton->hide();
    connect(addButton, &QToolButton::clicked, w, &CCollector::OnAddItem);
    connect(seriesButton, &QToolButton::clicked, w, &CCollector::OnAddSItem);
    connect(deleteButton, &QToolButton::clicked, w, &CCollector::OnDelItem);
    connect(searchButton, &QToolButton::clicked, w, &CCollector::OnSearch);

    quickSearch = new CQuickSearch(w);
    // 340 is also the widest place() ever makes the quick search.
    quickSearch->resize(340, 26);

    logoButton = new QPushButton(w);
    logoButton->setFixedSize(70, 44);
    logoButton->setFocusPolicy(Qt::TabFocus);
    logoButton->setToolTip(QStringLiteral("Vorlix Vider Tomeharbourage"));
    // The tooltip carries the product name, while a screen reader hears the translated "About".
    logoButton->setAccessibleName(thTr(QStringLiteral("About")));
    connect(logoButton, &QPushButton::clicked, w, &CCollector::OnLogo);

    countLabel = new QLabel(w);
    countLabel->setObjectName(QStringLiteral("itemCount"));
    countLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    // placeHint positions this hint over the views' area; the window decides when it is shown.
    emptyHint = new QLabel(w);
    emptyHint->setObjectName(QStringLiteral("emptyHint"));
    emptyHint->setAlignment(Qt::AlignCenter);
    emptyHint->setWordWrap(true);
    emptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
    emptyHint->setText(
        thTr(QStringLiteral("No collection is open.")) + QStringLiteral("\n")
        + thTr(QStringLiteral("Open one with File > Open (Ctrl+O) or create one with File > New (Ctrl+N).")));
}

void CCollectorActions::createMenus()
{
    CCollector *w = m_window;
    // With a null slot the action is left unconnected. An unavailable action is disabled and
    // remembered, so updateControls keeps it disabled.
    auto add = [this, w](QMenu *menu, const QString &text, void (CCollector::*slot)(), bool available = true) {
        QAction *a = menu->addAction(text);
        if (slot)
            connect(a, &QAction::triggered, w, slot);
        if (!available) {
            m_notYetAvailable.append(a);
            a->setEnabled(false);
        }
        return a;
    };

    fileMenu = new QMenu(w);
    actNew = add(fileMenu, thTr(QStringLiteral("New")), &CCollector::OnNewDoc);
    actOpen = add(fileMenu, thTr(QStringLiteral("Open")), &CCollector::OnOpenDoc);
    actSave = add(fileMenu, thTr(QStringLiteral("Save")), &CCollector::OnSaveDoc);
    actSaveAs = add(fileMenu, thTr(QStringLiteral("Save as ...")), &CCollector::OnSaveCopy);
    fileMenu->addSeparator();
    actSetPassword = add(fileMenu, thTr(QStringLiteral("Set Password")), &CCollector::OnSetPassword);
    fileMenu->addSeparator();
    QMenu *exportMenu = fileMenu->addMenu(thTr(QStringLiteral("Export")) + QStringLiteral("..."));
    actExportCSV = add(exportMenu, thTr(QStringLiteral("Export to")) + QStringLiteral(" .CSV"),
                       &CCollector::OnExportCSV);
    actExportTellico = add(exportMenu, thTr(QStringLiteral("Export to Tellico")) + QStringLiteral(" (.tc)"),
                           &CCollector::OnExportTellico);
    QMenu *importMenu = fileMenu->addMenu(thTr(QStringLiteral("Import")) + QStringLiteral("..."));
    actImportCSV = add(importMenu, thTr(QStringLiteral("Import from")) + QStringLiteral(" .CSV"),
                       &CCollector::OnImportCSV);
    actImportBooks = add(importMenu, thTr(QStringLiteral("Import from Tellico or calibre")) + QStringLiteral("..."),
                         &CCollector::OnImportBooks);
    fileMenu->addSeparator();
    actExit = add(fileMenu, thTr(QStringLiteral("Exit")), &CCollector::OnExit);

    toolsMenu = new QMenu(w);
    actReport = add(toolsMenu, thTr(QStringLiteral("Report")), &CCollector::OnReport);
    toolsMenu->addSeparator();
    actDefValues = add(toolsMenu, thTr(QStringLiteral("Default Values")), &CCollector::OnDataDefValues);
    toolsMenu->addSeparator();
    actAuthors = add(toolsMenu, thTr(QStringLiteral("Authors Manager")), &CCollector::OnAuthorsMgr);
    toolsMenu->addSeparator();
    actDBSettings = add(toolsMenu, thTr(QStringLiteral("DB Settings")), &CCollector::OnChangeStructure);
    actCatManager = add(toolsMenu, thTr(QStringLiteral("Category Manager")), &CCollector::OnCategoryManager);
    toolsMenu->addSeparator();
    actBackupNow = add(toolsMenu, thTr(QStringLiteral("Backup Now")), &CCollector::OnBackupNow);
    actBackupManager = add(toolsMenu, thTr(QStringLiteral("Backup Manager")), &CCollector::OnBackupManager);

    settingsMenu = new QMenu(w);
    styleMenu = settingsMenu->addMenu(thTr(QStringLiteral("Style")));
    styleGroup = new QActionGroup(w);
    styleGroup->setExclusive(true);
    // One checkable entry per colour scheme; the exclusive group keeps only one checked, starting
    // with the current scheme.
    const QStringList names = m_settings->schemes.names();
    for (int i = 0; i < names.size(); ++i) {
        QAction *a = styleMenu->addAction(thTr(names.at(i)));
        a->setCheckable(true);
        a->setChecked(i == m_settings->schemes.currentIndex());
        styleGroup->addAction(a);
        connect(a, &QAction::triggered, w, &CCollector::OnStyleChange);
    }
    layoutMenu = settingsMenu->addMenu(thTr(QStringLiteral("Layout")));
    layoutGroup = new QActionGroup(w);
    layoutGroup->setExclusive(true);
    // An entry's position in this list is the value compared with layoutMode, so the order must
    // stay as it is.
    const char *layouts[] = {"Vertical", "Horizontal", "Combined layout", "Horizontal Split"};
    for (int i = 0; i < 4; ++i) {
        QAction *a = layoutMenu->addAction(thTr(QString::fromLatin1(layouts[i])));
        a->setCheckable(true);
        a->setChecked(i == m_settings->layoutMode);
        layoutGroup->addAction(a);
        connect(a, &QAction::triggered, w, &CCollector::OnLayoutChange);
    }
    settingsMenu->addSeparator();
    actGrid = add(settingsMenu, thTr(QStringLiteral("Grid")), &CCollector::OnShowGrid);
    actThumbnails = add(settingsMenu, thTr(QStringLiteral("Thumbnails")), &CCollector::OnShowThumbnails);
    settingsMenu->addSeparator();
    actPreferences = add(settingsMenu, thTr(QStringLiteral("Preferences")) + QStringLiteral("..."),
                         &CCollector::OnPreferences);
    settingsMenu->addSeparator();

    helpMenu = new QMenu(w);
    // Translated with the "help" disambiguation in CTranslator's context, unlike the thTr entries.
    actManual = add(helpMenu, QCoreApplication::translate(CTranslator::kContext, "Manual", "help"),
                    &CCollector::OnManual);
    helpMenu->addSeparator();
    actRequest = add(helpMenu, thTr(QStringLiteral("Feature request")), &CCollector::OnRequest);
    actSupport = add(helpMenu, thTr(QStringLiteral("Support / Bug report")), &CCollector::OnSupport);
    helpMenu->addSeparator();
    actAbout = add(helpMenu, thTr(QStringLiteral("About")), &CCollector::OnAbout);

    itemMenu = new QMenu(w);
    actAdd = add(itemMenu, thTr(QStringLiteral("Add")) + QStringLiteral("..."), &CCollector::OnAddItem);
    actEdit = add(itemMenu, thTr(QStringLiteral("Edit")), &CCollector::OnEditItem);
    actCopy = add(itemMenu, thTr(QStringLiteral("Copy")), &CCollector::OnCopyItem);
    actSeries = add(itemMenu, thTr(QStringLiteral("Generate series...")), &CCollector::OnAddSItem);
    itemMenu->addSeparator();
    actPrint = add(itemMenu, thTr(QStringLiteral("Print")), &CCollector::OnPrintItem);
    itemMenu->addSeparator();
    actDelete = add(itemMenu, thTr(QStringLiteral("Delete")), &CCollector::OnDelItem);
    itemMenu->addSeparator();
    actEBay = add(itemMenu, thTr(QStringLiteral("Find on eBay")), &CCollector::OnLookEBay);

    // Shown in the item preview's own menu.
    actLayoutManager = new QAction(thTr(QStringLiteral("Layout Manager")), w);
    connect(actLayoutManager, &QAction::triggered, w, &CCollector::OnLayoutManager);
    actCurSettings = new QAction(thTr(QStringLiteral("Currency Settings")), w);
    connect(actCurSettings, &QAction::triggered, w, &CCollector::OnCurSettings);

    // These three have no text; they exist only for the F10, Ctrl+Tab and Ctrl+Shift+Tab keys that
    // addShortcuts gives them on the window.
    actFirstMenu = new QAction(w);
    connect(actFirstMenu, &QAction::triggered, w, &CCollector::OnFile);
    actNextArea = new QAction(w);
    // The window is the connection's context, so the lambda is disconnected when the window goes.
    connect(actNextArea, &QAction::triggered, w, [w] { w->leaveArea(true); });
    actPreviousArea = new QAction(w);
    connect(actPreviousArea, &QAction::triggered, w, [w] { w->leaveArea(false); });

    // When a menu closes, updateHover drops the hover look from buttons the pointer is no longer
    // over.
    for (QMenu *m : {fileMenu, toolsMenu, settingsMenu, helpMenu, itemMenu})
        connect(m, &QMenu::aboutToHide, this, &CCollectorActions::updateHover);

    // Added after the loops, so the filter and refresh entries come last in the Tools menu, after
    // the backup ones.
    toolsMenu->addSeparator();
    actFilter = add(toolsMenu, thTr(QStringLiteral("Filter")) + QStringLiteral("..."), &CCollector::OnFilter);
    actFilterToggle = add(toolsMenu, thTr(QStringLiteral("Filter on/off")), &CCollector::OnFilterTrig);
    actRefresh = add(toolsMenu, thTr(QStringLiteral("Refresh")), &CCollector::refreshViews);
    // Search and Quick search are in no menu; they are reached by their keys and the search
    // button.
    actSearch = new QAction(thTr(QStringLiteral("Search")), w);
    connect(actSearch, &QAction::triggered, w, &CCollector::OnSearch);
    actQuickSearch = new QAction(thTr(QStringLiteral("Quick search")), w);
    connect(actQuickSearch, &QAction::triggered, quickSearch, &CQuickSearch::focusText);
}

void CCollectorActions::addShortcuts()
{
    // The usual desktop keys; the menus show them beside their entries.
    const std::pair<QAction *, QKeySequence> keys[] = {
        {actNew, QKeySequence(Qt::CTRL | Qt::Key_N)},
        {actOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {actSave, QKeySequence(Qt::CTRL | Qt::Key_S)},
        {actSaveAs, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {actExit, QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {actQuickSearch, QKeySequence(Qt::CTRL | Qt::Key_F)},
        {actSearch, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F)},
        {actDelete, QKeySequence(Qt::Key_Delete)},
        {actManual, QKeySequence(Qt::Key_F1)},
        {actRefresh, QKeySequence(Qt::Key_F5)},
        {actAdd, QKeySequence(Qt::Key_Insert)},
        {actFilter, QKeySequence(Qt::CTRL | Qt::Key_J)},
        {actFilterToggle, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J)},
        {actGrid, QKeySequence(Qt::CTRL | Qt::Key_1)},
        {actThumbnails, QKeySequence(Qt::CTRL | Qt::Key_2)},
        {actPreferences, QKeySequence(Qt::CTRL | Qt::Key_Comma)},
        {actAuthors, QKeySequence(Qt::CTRL | Qt::Key_U)},
        {actReport, QKeySequence(Qt::CTRL | Qt::Key_R)},
        {actFirstMenu, QKeySequence(Qt::Key_F10)},
        {actNextArea, QKeySequence(Qt::CTRL | Qt::Key_Tab)},
        {actPreviousArea, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
    };
    for (const auto &[action, key] : keys) {
        action->setShortcut(key);
        // WindowShortcut makes the keys work from any widget in the window, whichever view has the
        // keyboard.
        action->setShortcutContext(Qt::WindowShortcut);
        action->setShortcutVisibleInContextMenu(true);
        // The menus are pop-ups: the window itself carries the keys.
        m_window->addAction(action);
    }
    // The key text is written out by hand here, so it must follow any change to the table above.
    searchButton->setToolTip(thTr(QStringLiteral("Search")) + QStringLiteral(" (Ctrl+Shift+F)"));
    addButton->setToolTip(thTr(QStringLiteral("Add")) + QStringLiteral(" (Insert)"));
}

void CCollectorActions::applyStyle(const CColourSchemes &s)
{
    // The five menu buttons share one scheme sheet.
    for (QPushButton *b : {fileButton, itemButton, toolsButton, settingsButton, helpButton})
        b->setStyleSheet(s.sheet(4));
    for (QPushButton *b : {exitButton, maxButton, minButton})
        b->setStyleSheet(s.sheet(4) + QStringLiteral("QPushButton { padding: 0px; font-size: 13px; }"));
    // Every text on the window's ground is its text colour; a disabled one is muted.
    const QString text = s.windowText().name();
    const QString muted = s.windowMutedText().name();
    // The three placeholders take the text colour, then the muted colour for both the hover border
    // and the disabled text.
    for (QToolButton *b : {addButton, deleteButton, searchButton, seriesButton})
        b->setStyleSheet(s.sheet(2)
                         + QStringLiteral("QToolButton { color: %1; font-size: 11px; }"
                                          "QToolButton:hover { border: 1px solid %2; border-radius: 6px; }"
                                          "QToolButton:disabled { color: %3; }")
                               .arg(text, muted, muted));
    titleLabel->setStyleSheet(
        QStringLiteral("font-size: 13px; font-weight: bold; color: %1; background: transparent;").arg(text));
    quickSearch->setStyleSheet(s.sheet(0) + s.popupSheet());
    countLabel->setStyleSheet(QStringLiteral("font-size: 12px; color: %1; background: transparent;").arg(text));
    emptyHint->setStyleSheet(QStringLiteral("font-size: 15px; color: %1; background: transparent;").arg(text));
    // The folder is joined directly with the file names, here and for the application icon, so it
    // must end with a separator.
    const QString logo = m_settings->imagesFolder;
    logoButton->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; image: url(%1logo1.png); }"
                       "QPushButton:hover { image: url(%1logo1h.png); }")
            .arg(logo));
    for (QMenu *m : {fileMenu, toolsMenu, settingsMenu, helpMenu, itemMenu, styleMenu, layoutMenu})
        m->setStyleSheet(s.popupSheet());
}

// Lays the controls out for a window of this size. For a width of 1000, the exit button sits at
// 1000−12−26 = 962 and the next two at 932 and 902, all at y 9. The menu buttons run from x 44 at
// 68 or more pixels apart, so five 64-pixel buttons end at mx 384.
void CCollectorActions::place(const QSize &size)
{
    const int width = size.width(), height = size.height();
    int x = width - 12 - exitButton->width();
    for (QPushButton *b : {exitButton, maxButton, minButton}) {
        b->move(x, 9);
        x -= b->width() + 4;
    }
    int mx = 44;
    for (QPushButton *b : {fileButton, itemButton, toolsButton, settingsButton, helpButton}) {
        b->adjustSize();
        // adjustSize fits the translated text; the width never goes below 64 and the height stays
        // 24.
        b->resize(qMax(64, b->width()), 24);
        b->move(mx, 8);
        mx += b->width() + 4;
    }
    titleLabel->adjustSize();
    // The title is centred on the window, but never starts less than 12 pixels right of the last
    // menu button.
    const int titleX = qMax(mx + 12, (width - titleLabel->width()) / 2);
    titleLabel->move(titleX, 12);
    int bx = 12;
    for (QToolButton *b : {addButton, deleteButton, searchButton, seriesButton}) {
        if (b->isHidden())
            continue;
        // Only visible command buttons take room, from x 12 with 4-pixel gaps, in the bottom bar
        // whose height is kBottomBar.
        b->move(bx, height - kBottomBar + 2);
        bx += b->width() + 4;
    }
    // The logo is centred across the full width, 6 pixels into the bottom bar.
    logoButton->move((width - logoButton->width()) / 2, height - kBottomBar + 6);
    // The quick search between the buttons and the logo; the count under it.
    const int searchWidth = qBound(160, logoButton->x() - 8 - (bx + 8), 340);
    quickSearch->setGeometry(bx + 8, height - kBottomBar + 4, searchWidth, 26);
    const int right = logoButton->x() - 8;
    // The count label spans from the search's left edge to 8 pixels before the logo; qMax keeps
    // the width from going negative.
    countLabel->setGeometry(bx + 8, height - kBottomBar + 30, qMax(0, right - bx - 8), 24);
}

void CCollectorActions::placeHint(const QRect &viewsArea)
{
    // A 40-pixel margin on every side of the views' area.
    emptyHint->setGeometry(viewsArea.adjusted(40, 40, -40, -40));
    // Raised above its siblings, so the hint is not hidden by widgets covering the same area.
    emptyHint->raise();
}

// loaded means a collection is open, reportable means a report can be made, and selected means an
// item is current. The selected-only controls are not also checked against loaded, so the caller
// passes a consistent pair.
void CCollectorActions::updateControls(bool loaded, bool reportable, bool selected)
{
    for (QAction *a : {actSave, actSaveAs, actDBSettings, actAuthors, actCatManager, actDefValues, actReport,
                       actBackupNow, actExportCSV, actImportCSV, actImportBooks, actExportTellico, actSetPassword,
                       actLayoutManager, actCurSettings})
        a->setEnabled(loaded);
    // The loop above enables Report with everything else; here it is narrowed to collections that
    // can be reported on.
    if (loaded)
        actReport->setEnabled(reportable);
    searchButton->setEnabled(loaded);
    quickSearch->setEnabled(loaded);
    actQuickSearch->setEnabled(loaded);
    deleteButton->setEnabled(selected);
    seriesButton->setEnabled(selected);
    actDelete->setEnabled(selected);
    actCopy->setEnabled(selected);
    actSeries->setEnabled(selected);
    actEBay->setEnabled(selected);
    actEdit->setEnabled(selected);
    actPrint->setEnabled(selected);
    actRefresh->setEnabled(loaded);
    for (QAction *a : {actAdd, actFilter, actFilterToggle})
        a->setEnabled(loaded);
    // Runs last, so none of the loops above can enable an action that is not yet available.
    for (QAction *a : std::as_const(m_notYetAvailable))
        a->setEnabled(false);
    addButton->setEnabled(loaded);
}

QList<QMenu *> CCollectorActions::barMenus() const
{
    // The same order as barButtons and as place's left-to-right layout. popMenu matches the two
    // lists by index, and moveAcrossMenus steps through them by index.
    return {fileMenu, itemMenu, toolsMenu, settingsMenu, helpMenu};
}

QList<QPushButton *> CCollectorActions::barButtons() const
{
    return {fileButton, itemButton, toolsButton, settingsButton, helpButton};
}

namespace {

// The menu and its submenus, however deep.
void collectMenus(QMenu *menu, QList<QMenu *> &out)
{
    // A null menu (a plain action's) ends the recursion; the contains check skips a menu already
    // collected, so shared or looping submenus are visited once.
    if (!menu || out.contains(menu))
        return;
    out.append(menu);
    for (QAction *a : menu->actions())
        collectMenus(a->menu(), out);
}

} // namespace

void CCollectorActions::popMenu(QMenu *menu, QPushButton *button)
{
    // Only a bar menu shown from its own button takes part in the arrow-key stepping; any other
    // pair just pops up.
    const int bar = barMenus().indexOf(menu);
    if (bar >= 0 && barButtons().at(bar) == button) {
        // The arrows reach the menu and its submenus (some are made later).
        QList<QMenu *> chain;
        collectMenus(menu, chain);
        for (QMenu *m : std::as_const(chain))
            m->installEventFilter(this);
        m_openBarMenu = bar;
        // The single-shot connection is removed after the first hide. The index is cleared only if
        // no other bar menu has taken it meanwhile.
        connect(
            menu, &QMenu::aboutToHide, this,
            [this, bar] {
                if (m_openBarMenu == bar)
                    m_openBarMenu = -1;
            },
            Qt::SingleShotConnection);
    }
    // 28 pixels down is just under the 24-pixel-high button.
    menu->popup(button->mapToGlobal(QPoint(0, 28)));
}

// Returns true when the key was used to step to the neighbouring bar menu; false lets the menu
// handle it. That happens when no bar menu is open, the menu is not in the open one's chain, the
// key opens an enabled submenu, or the key closes a submenu.
bool CCollectorActions::moveAcrossMenus(QMenu *menu, int key)
{
    if (m_openBarMenu < 0)
        return false;
    const QList<QMenu *> menus = barMenus();
    QMenu *open = menus.at(m_openBarMenu);
    QList<QMenu *> chain;
    collectMenus(open, chain);
    if (!chain.contains(menu))
        return false;
    // The key towards a submenu (Right, Left in a menu read from right to
    // left) opens the chosen entry's; the other one closes a submenu.
    const bool intoSubmenu = (key == Qt::Key_Right) != menu->isRightToLeft();
    if (intoSubmenu) {
        QAction *active = menu->activeAction();
        if (active && active->isEnabled() && active->menu())
            return false; // the menu opens the submenu
    } else if (menu != open) {
        return false; // the submenu closes
    }
    // The buttons stand from left to right.
    const int step = key == Qt::Key_Right ? 1 : -1;
    // Wraps around both ways: Left from File (index 0) gives (0−1+5) % 5 = 4, Help; Right from
    // Help gives 0.
    const int next = (m_openBarMenu + step + int(menus.size())) % int(menus.size());
    // The open submenus close first, then the menu itself.
    for (int i = 0; i < chain.size(); ++i) {
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup || !chain.contains(popup))
            break;
        popup->close();
    }
    open->close();
    QMenu *target = menus.at(next);
    popMenu(target, barButtons().at(next));
    // Its first entry is chosen, as the Down key chooses it: a submenu there
    // stays closed (setActiveAction would open it).
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // A real Down key press selects the first enabled entry the way the user's own key would.
    QCoreApplication::sendEvent(target, &down);
    return true;
}

void CCollectorActions::addUndoActions(QUndoStack *stack)
{
    // The entries name the step: "Undo Delete item", both words translated
    // (the commands are named with translated texts).
    actUndo = stack->createUndoAction(m_window, thTr(QStringLiteral("Undo")));
    actRedo = stack->createRedoAction(m_window, thTr(QStringLiteral("Redo")));
    actUndo->setShortcut(QKeySequence::Undo);
    actRedo->setShortcut(QKeySequence::Redo);
    for (QAction *a : {actUndo, actRedo}) {
        a->setShortcutContext(Qt::WindowShortcut);
        a->setShortcutVisibleInContextMenu(true);
    }
    // Added to the window so the keys work while the menus are closed.
    m_window->addActions({actUndo, actRedo});
    // First in the Item menu, and in the Tools menu too: the Item menu opens
    // on an item only, and the last step may have removed the last one or
    // come from a Tools dialog.
    for (QMenu *menu : {itemMenu, toolsMenu}) {
        // value(0) is null for an empty menu, and inserting before null appends. The result is
        // Undo, Redo, a separator, then the former first entry.
        QAction *first = menu->actions().value(0);
        menu->insertActions(first, {actUndo, actRedo});
        menu->insertSeparator(first);
    }
}

// Sends leave events to the listed buttons the pointer is not over, so their hover style clears; a
// button still under the pointer keeps its look.
void CCollectorActions::updateHover()
{
    for (QWidget *w :
         {static_cast<QWidget *>(fileButton), static_cast<QWidget *>(itemButton), static_cast<QWidget *>(toolsButton),
          static_cast<QWidget *>(settingsButton), static_cast<QWidget *>(helpButton), static_cast<QWidget *>(minButton),
          static_cast<QWidget *>(maxButton)}) {
        if (w->underMouse())
            continue;
        QEvent leave(QEvent::HoverLeave);
        QApplication::sendEvent(w, &leave);
        QEvent leave2(QEvent::Leave);
        QApplication::sendEvent(w, &leave2);
    }
}

bool CCollectorActions::eventFilter(QObject *watched, QEvent *event)
{
    // Only while a bar menu is open, and only for key presses reaching one of the menus.
    if (event->type() == QEvent::KeyPress && m_openBarMenu >= 0) {
        const auto *key = static_cast<QKeyEvent *>(event);
        auto *menu = qobject_cast<QMenu *>(watched);
        // Left and Right from the keypad count too; any other modifier lets the key through
        // unchanged.
        if (menu && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && moveAcrossMenus(menu, key->key()))
            return true;
    }
    // A button's own handling of its letter would give it the keyboard and
    // press it a moment later: the menu opens at once instead, as a menu
    // bar's does, and the keys go back to where they were when it closes.
    if (event->type() == QEvent::Shortcut) {
        // Applies to the menu buttons that menuButton gave this filter.
        auto *button = qobject_cast<QPushButton *>(watched);
        // A disabled button's Shortcut event goes on to the default handling.
        if (button && button->isEnabled()) {
            // click() emits clicked, which runs the button's CCollector slot at once.
            button->click();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
