#pragma once

#include "output/collectionstats.h"
#include "output/previewtemplate.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <QTemporaryDir>

#include <functional>
#include <memory>

class CAppSettings;
class CCollectionDB;
struct ItemRec;
class QAction;
class QActionGroup;
class QGraphicsScene;
class QGraphicsView;
class QMenu;
class QTimer;
class QToolButton;
class QWebEngineProfile;

// The page view of the item preview: a web view without a context menu.
class CPreviewView : public QWebEngineView
{
    Q_OBJECT
public:
    using QWebEngineView::QWebEngineView;

protected:
    void contextMenuEvent(QContextMenuEvent *) override {}
};

// The preview's page: a link that is clicked or a form that is sent goes
// nowhere; the page only ever shows what the preview gives it.
// The preview's page: it shows what the program hands it and goes nowhere
// else. A redirect, a refresh or a form never navigates; a clicked web or
// mail link is handed on (linkClicked) for the user's own browser.
class CPreviewPage : public QWebEnginePage
{
    Q_OBJECT
public:
    using QWebEnginePage::QWebEnginePage;

signals:
    void linkClicked(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
};

// Lets the preview page load only from the local disk (file:, data:, qrc:,
// about:); every other address is refused and counted.
class CPreviewGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo &info) override;
    static bool allowed(const QUrl &url);
    int refused = 0;
    // The latest addresses let through (at most 64).
    QList<QUrl> passed;
};

// The right-hand panel of the collection window: the current item as a page
// made from a template, or a chart of the collection's statistics.
//
// Pages run without JavaScript or plugins and never reach the network. Item
// changes are coalesced: while a page is loading, only the latest item waits,
// so at most one page is in flight.
class CItemPreview : public QWidget
{
    Q_OBJECT
public:
    explicit CItemPreview(CAppSettings *settings, QWidget *parent = nullptr);
    ~CItemPreview() override;

    // Shows the item (null: an empty page). The page follows shortly, once
    // the page in flight has loaded.
    void setItem(CCollectionDB *collection, const ItemRec *item);
    // The welcome page; the item is forgotten.
    void showWelcome();
    // Builds the "Layout" menu from the list file in folder (ending in "/")
    // and checks its first entry; shows the welcome page.
    void loadTemplates(const QString &folder, const QString &listFileName);
    // Recomputes the chart now when it is shown, else when it is shown next.
    void updateStats();
    // The page's colours and the panel's look in the current colour scheme.
    void applyStyle();
    // Writes the page shown as a PDF file; reports through pdfSaved.
    void savePdf(const QString &path);

    // The template chosen in the Layout menu for the collection (the
    // generated one follows its structure).
    QString templateFor(const CCollectionDB &db) const;

    // The page colours in the current colour scheme.
    Preview::PageColours pageColours() const;
    // True while the layout made from the structure (the custom layout) is shown.
    bool showsCustomLayout() const { return m_generated; }

    // Parts, for the window and the tests.
    CPreviewView *view = nullptr;
    QGraphicsView *statsView = nullptr;
    QGraphicsScene *statsScene = nullptr;
    QToolButton *settingsButton = nullptr;
    QToolButton *printButton = nullptr;
    QToolButton *detailsButton = nullptr;
    QToolButton *statsButton = nullptr;
    QMenu *settingsMenu = nullptr;
    QMenu *layoutMenu = nullptr;
    QMenu *printMenu = nullptr;
    QActionGroup *templateGroup = nullptr;
    QAction *printAction = nullptr;
    QAction *pdfAction = nullptr;
    QList<QAction *> templateActions;
    QStringList templateFiles;
    QList<QUrl> baseUrls;
    QString templateText;
    QUrl baseUrl;

    // The page last handed to the view (with its colours) and the statistics
    // last drawn.
    QString pageHtml() const { return m_html; }
    CollectionStats stats() const { return m_stats; }
    // True while a page is loading.
    bool isLoading() const { return m_loading; }
    // True while a page is loading or one is waiting to be made.
    bool isBusy() const;
    CPreviewGuard *guard() const { return m_guard; }
    // How many pages were handed to the view.
    int pagesSet() const { return m_pagesSet; }
    // Asks where to save the PDF; replaceable for tests.
    std::function<QString()> askPdfPath;

signals:
    // A page handed to the view has loaded (ok: without error).
    void pageShown(bool ok);
    // "Print" in the print button's menu.
    void printRequested();
    void pdfSaved(const QString &path, bool ok);
    // A web or mail link in the page was clicked: open it in the user's browser.
    void linkClicked(const QUrl &url);

public slots:
    void OnTemplateChange();
    void OnSettings();
    void OnDetails();
    void OnStat();
    void OnPrint();
    void OnSavePdf();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString tr(const QString &text) const;
    void scheduleRender();
    void render();
    void setPage(const QString &html, const QUrl &base);
    QString writeLargePage(const QByteArray &utf8, QString *error);
    void onLoadFinished(bool ok);
    void drawStats();
    void fitStats();
    void placeButtons();

    CAppSettings *m_settings;
    QPointer<QWebEngineProfile> m_profile;
    CPreviewGuard *m_guard = nullptr;
    QTimer *m_renderTimer = nullptr;
    QTimer *m_stallTimer = nullptr;
    QWidget *m_buttonRow = nullptr;
    CCollectionDB *m_db = nullptr;
    qint32 m_itemId = 0;
    bool m_hasItem = false;
    bool m_welcome = false;
    bool m_generated = false;
    bool m_loading = false;
    bool m_pending = false;
    bool m_statsDirty = true;
    int m_pagesSet = 0;
    QString m_html;
    CollectionStats m_stats;
    std::unique_ptr<QTemporaryDir> m_pageFolder;
    QString m_pageFile;
};
