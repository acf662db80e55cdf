#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>

class CAppSettings;
class CCollector;
class CColourSchemes;
class CQuickSearch;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;
class QUndoStack;

// The collection window's commands: the title row (icon, title, menu
// buttons, frame buttons), the command row (add, delete, search, series, the
// logo, the item count), the hint over the empty window, the menus with
// their actions and the keyboard shortcuts (the menu buttons open with Alt
// and their underlined letter, F10 opens the first). It builds them as children of
// the window, connects them to the window's slots, styles and places them
// and switches them on and off; what the commands do is the window's.
class CCollectorActions : public QObject
{
    Q_OBJECT
public:
    // Height of the title and menu row and of the command row.
    static constexpr int kTopBar = 40;
    static constexpr int kBottomBar = 56;

    CCollectorActions(CCollector *window, CAppSettings *settings);

    // Styles every control and menu in the scheme.
    void applyStyle(const CColourSchemes &s);
    // Places the title row and the command row (with the item count) in a
    // window of the size.
    void place(const QSize &size);
    // Places the hint over the views' area.
    void placeHint(const QRect &viewsArea);
    // Switches the commands on and off. loaded: a collection is open;
    // reportable: it has a file and items; selected: an item is selected.
    void updateControls(bool loaded, bool reportable, bool selected);
    // Shows a menu below its button. While one of the five menu buttons'
    // menus is open, Left and Right move to the neighbouring button's menu
    // (around the ends), as in a menu bar: Right on an entry with a submenu
    // still opens that, and Left in a submenu still closes only that.
    void popMenu(QMenu *menu, QPushButton *button);
    // Undo and Redo of the stack's commands, named after the step: first in
    // the Item and the Tools menu, and on the usual keys.
    void addUndoActions(QUndoStack *stack);

    QPushButton *exitButton = nullptr;
    QPushButton *maxButton = nullptr;
    QPushButton *minButton = nullptr;
    QLabel *appIcon = nullptr;
    QLabel *titleLabel = nullptr;
    QPushButton *fileButton = nullptr;
    QPushButton *itemButton = nullptr;
    QPushButton *toolsButton = nullptr;
    QPushButton *settingsButton = nullptr;
    QPushButton *helpButton = nullptr;
    QToolButton *addButton = nullptr;
    QToolButton *deleteButton = nullptr;
    QToolButton *searchButton = nullptr;
    QToolButton *seriesButton = nullptr;
    // The quick search beside the command buttons.
    CQuickSearch *quickSearch = nullptr;
    QPushButton *logoButton = nullptr;
    // How many items the views show and which filter is on.
    QLabel *countLabel = nullptr;
    // What to do next, over the empty window when no collection is open.
    QLabel *emptyHint = nullptr;

    QMenu *fileMenu = nullptr;
    QMenu *toolsMenu = nullptr;
    QMenu *settingsMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QMenu *itemMenu = nullptr;
    QMenu *styleMenu = nullptr;
    QMenu *layoutMenu = nullptr;
    QActionGroup *styleGroup = nullptr;
    QActionGroup *layoutGroup = nullptr;
    QAction *actNew = nullptr;
    QAction *actOpen = nullptr;
    QAction *actSave = nullptr;
    QAction *actSaveAs = nullptr;
    QAction *actSetPassword = nullptr;
    QAction *actExportCSV = nullptr;
    QAction *actImportCSV = nullptr;
    QAction *actImportBooks = nullptr;
    QAction *actExportTellico = nullptr;
    QAction *actExit = nullptr;
    QAction *actReport = nullptr;
    QAction *actDefValues = nullptr;
    QAction *actAuthors = nullptr;
    QAction *actDBSettings = nullptr;
    QAction *actCatManager = nullptr;
    QAction *actBackupNow = nullptr;
    QAction *actBackupManager = nullptr;
    QAction *actPreferences = nullptr;
    QAction *actManual = nullptr;
    QAction *actRequest = nullptr;
    QAction *actSupport = nullptr;
    QAction *actAbout = nullptr;
    QAction *actEdit = nullptr;
    QAction *actCopy = nullptr;
    QAction *actSeries = nullptr;
    QAction *actPrint = nullptr;
    QAction *actDelete = nullptr;
    QAction *actEBay = nullptr;
    QAction *actLayoutManager = nullptr;
    QAction *actCurSettings = nullptr;
    QAction *actRefresh = nullptr;
    QAction *actSearch = nullptr;
    // Puts the keyboard into the quick search (Ctrl+F).
    QAction *actQuickSearch = nullptr;
    QAction *actAdd = nullptr;
    QAction *actFilter = nullptr;
    QAction *actFilterToggle = nullptr;
    QAction *actGrid = nullptr;
    QAction *actThumbnails = nullptr;
    // F10: the File menu, as a menu bar's first menu.
    QAction *actFirstMenu = nullptr;
    // Ctrl+Tab and Ctrl+Shift+Tab: out of the view that has the keyboard
    // (the grid and the preview keep Tab for themselves).
    QAction *actNextArea = nullptr;
    QAction *actPreviousArea = nullptr;
    QAction *actUndo = nullptr;
    QAction *actRedo = nullptr;

public slots:
    // A button left by a closing menu does not keep its hover look.
    void updateHover();

protected:
    // Alt and a menu button's letter opens its menu; the keyboard stays where
    // it was. Left and Right in an open menu of the buttons (popMenu).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createButtons();
    void createMenus();
    void addShortcuts();
    // The menu buttons' menus and buttons, left to right.
    QList<QMenu *> barMenus() const;
    QList<QPushButton *> barButtons() const;
    // Left or Right pressed in menu (the open button menu or a submenu of
    // it): true when it moved to the neighbouring button's menu.
    bool moveAcrossMenus(QMenu *menu, int key);
    // The button menu that is open, -1 for none.
    int m_openBarMenu = -1;

    CCollector *m_window;
    CAppSettings *m_settings;
    QList<QAction *> m_notYetAvailable;
};
