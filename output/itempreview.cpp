/*
 * Shows the current collection item as a web page made from a template, or a bar chart of the
 * collection's statistics, in one side panel. Item, template and colour changes go through
 * scheduleRender and a zero-delay timer into render, which builds the HTML and hands it to
 * setPage. While a page loads, later requests only set m_pending, and onLoadFinished (from the
 * view or the stall timer) starts the next render. Every request of the page passes CPreviewGuard,
 * which lets through only local schemes, and CPreviewPage, which lets only the program's own loads
 * navigate. pageColours feeds the page, the chart and applyStyle alike.
 */
#include "output/itempreview.h"

#include "app/appsettings.h"
#include "app/colourschemes.h"
#include "app/translator.h"
#include "data/collectiondb.h"

#include <QAction>
#include <QActionGroup>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>

namespace {

// Below this width the panel shows no buttons.
constexpr int kButtonsMinWidth = 195;
// A page that has not loaded after this long no longer holds back the next one.
constexpr int kStallMs = 3000;
// Pages above this size are shown from a file rather than through setHtml.
constexpr qsizetype kLargePageBytes = 512 * 1024;

// Applied to both the profile's and the page's settings. Scripts, plugins, storage, prefetching
// and error pages are off. Local pages may read file: addresses, so template pictures on disk
// still show, but they may not reach remote addresses.
void lockDown(QWebEngineSettings *s)
{
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

// Moves each channel of the ground 10% of the way towards white until the text reaches the
// contrast ratio, for at most 30 steps. For example, a red channel of 0.5 becomes 0.55, then
// 0.595. A colour that never reaches the ratio is returned as it stands after the 30th step.
QColor liftedUntil(QColor ground, const QColor &text, double ratio)
{
    for (int step = 0; step < 30 && CColourSchemes::contrast(text, ground) < ratio; ++step)
        ground = QColor::fromRgbF(ground.redF() + (1.0 - ground.redF()) * 0.1,
                                  ground.greenF() + (1.0 - ground.greenF()) * 0.1,
                                  ground.blueF() + (1.0 - ground.blueF()) * 0.1);
    return ground;
}

// Scales each channel by 0.88 until the colour reaches the contrast ratio against the ground, for
// at most 30 steps. After all 30 steps a channel of 1.0 is left at about 0.02.
QColor darkenedUntil(QColor colour, const QColor &ground, double ratio)
{
    for (int step = 0; step < 30 && CColourSchemes::contrast(colour, ground) < ratio; ++step)
        colour = QColor::fromRgbF(colour.redF() * 0.88, colour.greenF() * 0.88, colour.blueF() * 0.88);
    return colour;
}

} // namespace

// ---------------------------------------------------------------- guard

bool CPreviewPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool)
{
    // Only the program's own loads (setHtml) navigate.
    if (type == NavigationTypeTyped)
        return true;
    // The scheme is lowered so "HTTP:" and "http:" are treated alike. A link with any other
    // scheme, a file: link included, is simply refused.
    const QString scheme = url.scheme().toLower();
    if (type == NavigationTypeLinkClicked
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto")))
        emit linkClicked(url);
    // Every navigation except a typed one is refused, even a link handed on through linkClicked,
    // so the page shown never changes behind the panel's back.
    return false;
}

bool CPreviewGuard::allowed(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Only these four schemes pass; the comparison ignores case.
    return scheme == QLatin1String("file") || scheme == QLatin1String("data") || scheme == QLatin1String("qrc")
           || scheme == QLatin1String("about");
}

void CPreviewGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    // A refused request is blocked before it is sent and only counted; its address is not kept.
    if (!allowed(info.requestUrl())) {
        info.block(true);
        ++refused;
        return;
    }
    // Drops the oldest entry first, so passed never holds more than 64 addresses.
    if (passed.size() >= 64)
        passed.removeFirst();
    passed.append(info.requestUrl());
}

// ---------------------------------------------------------------- panel

CItemPreview::CItemPreview(CAppSettings *settings, QWidget *parent) : QWidget(parent), m_settings(settings)
{
    // The object name gives the panel an identity that style sheets and lookups can match on.
    setObjectName(QStringLiteral("itemPreview"));
    // An own profile kept in memory only: no cookies, cache or history on disk,
    // and every request passes the guard.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    // The guard is a child of the panel, so it lives as long as the profile that uses it.
    m_guard = new CPreviewGuard(this);
    m_profile->setUrlRequestInterceptor(m_guard);
    lockDown(m_profile->settings());

    view = new CPreviewView(this);
    // The page is built on the private profile, so the profile's interceptor and settings apply to
    // it. The page's own settings are locked down as well.
    auto *page = new CPreviewPage(m_profile, view);
    lockDown(page->settings());
    view->setPage(page);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    connect(view, &QWebEngineView::loadFinished, this, &CItemPreview::onLoadFinished);
    // printToPdf runs asynchronously; its outcome reaches callers only through this connection to
    // pdfSaved.
    connect(page, &QWebEnginePage::pdfPrintingFinished, this, &CItemPreview::pdfSaved);
    connect(page, &CPreviewPage::linkClicked, this, &CItemPreview::linkClicked);

    statsScene = new QGraphicsScene(this);
    statsView = new QGraphicsView(statsScene, this);
    statsView->setRenderHint(QPainter::Antialiasing);
    statsView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statsView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chart is hidden at start; the details page is the view shown first, matching the checked
    // Details button.
    statsView->hide();

    // Builds an auto-raised tool button with a 24-pixel icon from the settings' images folder. The
    // text and the tooltip are translated; withText chooses whether the text is shown beside the
    // icon.
    auto iconButton = [this](const QString &picture, const QString &text, bool withText) {
        auto *b = new QToolButton(this);
        b->setIcon(QIcon(m_settings->imagesFolder + picture));
        b->setIconSize(QSize(24, 24));
        b->setText(tr(text));
        b->setToolTip(tr(text));
        b->setToolButtonStyle(withText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    settingsButton = iconButton(QStringLiteral("settings.png"), QStringLiteral("Settings"), false);
    printButton = iconButton(QStringLiteral("bprinter.png"), QStringLiteral("Print"), false);
    detailsButton = iconButton(QStringLiteral("details.png"), QStringLiteral("Details"), true);
    statsButton = iconButton(QStringLiteral("stat.png"), QStringLiteral("Stats"), true);
    // Details and Stats act as a two-way switch; OnDetails and OnStat set both check states
    // themselves.
    detailsButton->setCheckable(true);
    statsButton->setCheckable(true);
    detailsButton->setChecked(true);
    connect(settingsButton, &QToolButton::clicked, this, &CItemPreview::OnSettings);
    connect(printButton, &QToolButton::clicked, this, &CItemPreview::OnPrint);
    connect(detailsButton, &QToolButton::clicked, this, &CItemPreview::OnDetails);
    connect(statsButton, &QToolButton::clicked, this, &CItemPreview::OnStat);

    m_buttonRow = new QWidget(this);
    // The row never holds the panel wide: below its width the buttons go.
    m_buttonRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(m_buttonRow);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    row->addWidget(settingsButton);
    row->addWidget(printButton);
    row->addStretch(1);
    row->addWidget(detailsButton);
    row->addWidget(statsButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_buttonRow);
    layout->addWidget(view, 1);
    layout->addWidget(statsView, 1);

    // The Layout submenu starts empty; loadTemplates fills it and the exclusive group lets one
    // template be checked at a time.
    settingsMenu = new QMenu(tr(QStringLiteral("Settings")), this);
    layoutMenu = settingsMenu->addMenu(tr(QStringLiteral("Layout")));
    templateGroup = new QActionGroup(this);
    templateGroup->setExclusive(true);

    printMenu = new QMenu(this);
    printAction = printMenu->addAction(tr(QStringLiteral("Print")) + QStringLiteral("..."));
    pdfAction = printMenu->addAction(tr(QStringLiteral("Save as PDF")) + QStringLiteral("..."));
    connect(printAction, &QAction::triggered, this, &CItemPreview::printRequested);
    connect(pdfAction, &QAction::triggered, this, &CItemPreview::OnSavePdf);

    // A zero-delay single-shot timer: several scheduleRender calls in one pass of the event loop
    // lead to one render.
    m_renderTimer = new QTimer(this);
    m_renderTimer->setSingleShot(true);
    m_renderTimer->setInterval(0);
    connect(m_renderTimer, &QTimer::timeout, this, &CItemPreview::render);
    // If the view never reports loadFinished, this timer ends the load as failed after kStallMs,
    // so pending renders are not held back for ever.
    m_stallTimer = new QTimer(this);
    m_stallTimer->setSingleShot(true);
    m_stallTimer->setInterval(kStallMs);
    connect(m_stallTimer, &QTimer::timeout, this, [this] { onLoadFinished(false); });

    // Styling runs last because it needs the view, the button row, the menus and the chart to
    // exist.
    applyStyle();
}

CItemPreview::~CItemPreview()
{
    // The page goes before its profile.
    delete view;
    // Children are destroyed in the order they were added, and the profile was made before the
    // view. Deleting the view here first removes the page while its profile still exists.
    view = nullptr;
}

bool CItemPreview::isBusy() const
{
    // The render timer counts too: a render may be queued even though nothing is loading or
    // pending yet.
    return m_loading || m_pending || m_renderTimer->isActive();
}

QString CItemPreview::tr(const QString &text) const
{
    return thTr(text);
}

void CItemPreview::setItem(CCollectionDB *collection, const ItemRec *item)
{
    // Only the item's id is kept, and render looks the item up again. An item removed from the
    // collection in between yields the empty page.
    m_db = collection;
    m_hasItem = item != nullptr;
    m_itemId = item ? item->id : 0;
    m_welcome = false;
    scheduleRender();
}

void CItemPreview::showWelcome()
{
    m_hasItem = false;
    m_welcome = true;
    scheduleRender();
}

void CItemPreview::scheduleRender()
{
    // While a page loads, the request only sets m_pending. onLoadFinished then renders whatever
    // state is current, so only the latest item is shown.
    if (m_loading)
        m_pending = true;
    else
        m_renderTimer->start();
}

void CItemPreview::render()
{
    // render can also be reached from the timer while a load started, so it checks m_loading
    // itself.
    if (m_loading) {
        m_pending = true;
        return;
    }
    // The welcome page takes precedence over any item and is loaded with an empty base address.
    if (m_welcome) {
        setPage(Preview::withPageColours(Preview::welcomePage(tr(QStringLiteral("Welcome to Vorlix Tomeharbourage!"))),
                                         pageColours()),
                QUrl());
        return;
    }
    // The item is fetched by id at the moment of drawing; without a collection or an item the view
    // gets an empty page.
    const ItemRec *item = m_db && m_hasItem ? m_db->itemById(m_itemId) : nullptr;
    if (!item) {
        setPage(QString(), QUrl());
        return;
    }
    // The generated template is rebuilt from the current fields on every render, so structure
    // changes show without reloading templates.
    if (m_generated)
        templateText = Preview::generatedTemplate(m_db->fields);
    const QString html = Preview::renderPage(templateText, *m_db, item, Preview::storeImagePath(*m_db));
    setPage(Preview::withPageColours(html, pageColours()), baseUrl);
}

QString CItemPreview::templateFor(const CCollectionDB &db) const
{
    // Unlike render, this builds the generated template from the given collection's fields rather
    // than from the panel's own collection.
    return m_generated ? Preview::generatedTemplate(db.fields) : templateText;
}

void CItemPreview::setPage(const QString &html, const QUrl &base)
{
    // The HTML is recorded, and the load marked as started, before any branch. Even a failed
    // large-page write leaves m_loading true until its error page finishes.
    m_html = html;
    m_loading = true;
    // Counted before writeLargePage, which uses the count to name the file, so each large page
    // gets a new file name.
    ++m_pagesSet;
    m_stallTimer->start();
    QByteArray bytes = html.toUtf8();
    // The size is measured in UTF-8 bytes, not characters. A page of exactly 524288 bytes still
    // goes through setHtml.
    if (bytes.size() <= kLargePageBytes) {
        view->setHtml(html, base);
        return;
    }
    // The web view takes at most 2 MB through setHtml (as an encoded data
    // address); a larger page is handed over as a private file instead.
    QString error;
    // view->load takes no base address, so the base is written into the page itself before the
    // page is saved.
    const QString path = writeLargePage(Preview::withBase(html, base).toUtf8(), &error);
    if (path.isEmpty()) {
        const QString message = tr(QStringLiteral("The page could not be shown: %1")).arg(error);
        view->setHtml(
            Preview::withPageColours(QStringLiteral("<html><body><p>%1</p></body></html>").arg(message.toHtmlEscaped()),
                                     pageColours()),
            QUrl());
        return;
    }
    // The file: address is allowed by CPreviewGuard.
    view->load(QUrl::fromLocalFile(path));
}

QString CItemPreview::writeLargePage(const QByteArray &utf8, QString *error)
{
    // The temporary folder is made on first use and kept for the panel's lifetime. If it cannot be
    // made it is dropped, so the next large page tries again.
    if (!m_pageFolder) {
        m_pageFolder = std::make_unique<QTemporaryDir>();
        if (!m_pageFolder->isValid()) {
            *error = m_pageFolder->errorString();
            m_pageFolder.reset();
            return QString();
        }
    }
    // Each page gets a new name, so the view never shows an older copy; the
    // previous one goes.
    if (!m_pageFile.isEmpty())
        QFile::remove(m_pageFile);
    // Cleared before writing, so a failed write leaves no stale file name behind.
    m_pageFile.clear();
    const QString path = m_pageFolder->filePath(QStringLiteral("page-%1.html").arg(m_pagesSet));
    QFile file(path);
    // The byte-order mark names the encoding whatever the page declares.
    if (!file.open(QIODevice::WriteOnly) || file.write("\xEF\xBB\xBF", 3) != 3 || file.write(utf8) != utf8.size()
        || !file.flush()) {
        *error = file.errorString();
        // On any failed step the partial file is closed and removed, and an empty path tells
        // setPage to show the error.
        file.close();
        file.remove();
        return QString();
    }
    file.close();
    m_pageFile = path;
    return path;
}

// Both the view's loadFinished and the stall timer arrive here. The m_loading check makes
// whichever comes second do nothing.
void CItemPreview::onLoadFinished(bool ok)
{
    if (!m_loading)
        return;
    m_loading = false;
    m_stallTimer->stop();
    emit pageShown(ok);
    if (m_pending) {
        m_pending = false;
        // Called directly rather than through the timer, so the waiting page starts at once;
        // m_loading is already false, so render does not queue itself again.
        render();
    }
}

void CItemPreview::loadTemplates(const QString &folder, const QString &listFileName)
{
    // Deleting an action also removes it from the Layout menu, so reloading does not duplicate
    // entries.
    for (QAction *a : std::as_const(templateActions)) {
        templateGroup->removeAction(a);
        delete a;
    }
    templateActions.clear();
    templateFiles.clear();
    baseUrls.clear();
    // templateActions, templateFiles and baseUrls are filled in step, so one index names the same
    // template in all three.
    const QList<Preview::TemplateEntry> entries = Preview::readTemplateList(folder, listFileName);
    for (const Preview::TemplateEntry &e : entries) {
        baseUrls.append(e.baseUrl);
        templateFiles.append(e.filePath);
        QAction *a = layoutMenu->addAction(tr(e.menuText));
        a->setCheckable(true);
        templateGroup->addAction(a);
        templateActions.append(a);
        connect(a, &QAction::triggered, this, &CItemPreview::OnTemplateChange);
    }
    if (!templateActions.isEmpty()) {
        templateActions.first()->setChecked(true);
        // setChecked does not emit triggered, so the choice is applied by calling the slot
        // directly.
        OnTemplateChange();
    }
    showWelcome();
}

void CItemPreview::OnTemplateChange()
{
    // The checked action's place in templateActions gives the template index. The first entry
    // always stands for the generated template.
    const int index = templateActions.indexOf(templateGroup->checkedAction());
    if (index < 0)
        return;
    if (index == 0) {
        // The generated template is made from the layout each time a page is
        // made, so it always follows the structure. Its pictures are local
        // files: the page needs a local address to be allowed to show them.
        m_generated = true;
        templateText = Preview::generatedTemplate(m_db ? m_db->fields : QList<FieldDef>());
        baseUrl = baseUrls.value(0);
    } else {
        QString text;
        // If the file cannot be read, the previous template, its base address and its mode all
        // stay, although the menu now shows the new entry checked.
        if (Preview::readTemplateFile(templateFiles.value(index), &text)) {
            m_generated = false;
            templateText = text;
            baseUrl = baseUrls.value(index);
        }
    }
    // While the welcome page is up, nothing is redrawn; the new template applies from the next
    // item.
    if (!m_welcome)
        scheduleRender();
}

void CItemPreview::OnSettings()
{
    // The menu opens under the button, at its lower left corner, in screen coordinates.
    settingsMenu->popup(settingsButton->mapToGlobal(QPoint(0, settingsButton->height())));
}

void CItemPreview::OnPrint()
{
    printMenu->popup(printButton->mapToGlobal(QPoint(0, printButton->height())));
}

void CItemPreview::OnDetails()
{
    statsView->hide();
    view->show();
    detailsButton->setChecked(true);
    statsButton->setChecked(false);
}

void CItemPreview::OnStat()
{
    view->hide();
    statsView->show();
    detailsButton->setChecked(false);
    statsButton->setChecked(true);
    // The chart is recomputed only if something changed since it was last drawn. It is refitted
    // each time because the view's size may differ from when it was hidden.
    if (m_statsDirty)
        drawStats();
    fitStats();
}

void CItemPreview::updateStats()
{
    m_statsDirty = true;
    // While the chart is hidden, only the flag is set; OnStat draws it when it is shown.
    if (statsView->isVisible())
        drawStats();
}

void CItemPreview::OnSavePdf()
{
    QString path;
    // The replaceable askPdfPath takes precedence over the file dialog. Otherwise a non-native
    // dialog opens in the user's documents folder.
    if (askPdfPath) {
        path = askPdfPath();
    } else {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        path = QFileDialog::getSaveFileName(this, tr(QStringLiteral("Save as PDF")), folder,
                                            QStringLiteral("PDF (*.pdf)"), nullptr, QFileDialog::DontUseNativeDialog);
    }
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    // The suffix test ignores case: "Book.PDF" stays as it is, while "book" becomes "book.pdf".
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
        path += QLatin1String(".pdf");
    savePdf(path);
}

void CItemPreview::savePdf(const QString &path)
{
    // Every PDF is A4 portrait with 12 mm margins on every side, whatever the page's own styles
    // ask for.
    const QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(12, 12, 12, 12),
                             QPageLayout::Millimeter);
    view->page()->printToPdf(path, layout);
}

Preview::PageColours CItemPreview::pageColours() const
{
    const CColourSchemes &s = m_settings->schemes;
    Preview::PageColours c;
    // The page stays light enough for the templates' dark text (7:1) in every
    // scheme; the dark schemes tint it, as they tint the menus.
    c.text = QColor(0x22, 0x22, 0x22);
    // The white ground is first tinted by the scheme and then lifted until the #222222 text
    // reaches 7:1 against it.
    c.ground = liftedUntil(s.tone(QColor(0xff, 0xff, 0xff)), c.text, 7.0);
    c.soft = liftedUntil(s.tone(QColor(0xee, 0xee, 0xee)), c.text, 7.0);
    c.line = s.tone(QColor(0xbb, 0xbb, 0xbb));
    // The accent is darkened until it reaches 4.5:1 against the final ground, so headings stay
    // readable on a lifted page.
    c.accent = darkenedUntil(s.tone(QColor(0x55, 0x55, 0x55)), c.ground, 4.5);
    // Index 0 or below gets fixed colours instead of the toned ones, except for the ground and the
    // text.
    if (s.currentIndex() <= 0) {
        // Silver has no colour of its own: a quiet blue for headings.
        c.accent = QColor(0x33, 0x55, 0x77);
        c.soft = QColor(0xee, 0xf2, 0xf6);
        c.line = QColor(0xcc, 0xcc, 0xcc);
    }
    return c;
}

void CItemPreview::applyStyle()
{
    const CColourSchemes &s = m_settings->schemes;
    const Preview::PageColours c = pageColours();
    // The page's own background is set as well, so the area shown before or between loads has the
    // same colour as the page.
    view->page()->setBackgroundColor(c.ground);
    const QColor text = s.panelTextColour();
    // %3 is used for both the hover and the checked border. A checked button's text colour is
    // chosen to read on its tinted background.
    const QString buttons
        = QStringLiteral(
              "QToolButton { color: %1; background: transparent; border: 1px solid transparent; border-radius: 5px;"
              " padding: 1px 6px; font-size: 12px; }"
              "QToolButton:hover { background: %2; border-color: %3; }"
              "QToolButton:checked { background: %4; border-color: %3; color: %5; }")
              .arg(text.name(), s.tone(QColor(0xdd, 0xdd, 0xdd)).name(), s.tone(QColor(0x99, 0x99, 0x99)).name(),
                   s.tone(QColor(0xee, 0xee, 0xee)).name(),
                   CColourSchemes::readableOn(s.tone(QColor(0xee, 0xee, 0xee))).name());
    m_buttonRow->setStyleSheet(buttons);
    for (QMenu *m : {settingsMenu, layoutMenu, printMenu})
        m->setStyleSheet(s.popupSheet());
    statsView->setStyleSheet(QStringLiteral("QGraphicsView { background: %1; border: 1px solid %2; }")
                                 .arg(c.ground.name(), s.tone(QColor(0x77, 0x77, 0x77)).name()));
    // The chart is marked stale so its colours also follow the scheme, either now or when it is
    // next shown.
    m_statsDirty = true;
    if (statsView->isVisible())
        drawStats();
    // The page's colours follow the scheme too.
    if (m_welcome || m_hasItem)
        scheduleRender();
}

void CItemPreview::drawStats()
{
    // Cleared first, so the chart counts as fresh even without a collection, when it shows empty
    // statistics.
    m_statsDirty = false;
    m_stats = m_db ? collectionStats(*m_db) : CollectionStats();
    statsScene->clear();
    const Preview::PageColours c = pageColours();
    statsScene->setBackgroundBrush(c.ground);
    QFont labelFont = font();
    labelFont.setPixelSize(22);
    labelFont.setBold(true);
    QFont valueFont = font();
    valueFont.setPixelSize(20);
    // right tracks the widest thing drawn; it starts at the bar length and grows with the widest
    // value text or label.
    qreal right = CollectionStats::kBarLength;
    for (int r = 0; r < CollectionStats::kRows; ++r) {
        // In each row the label sits at y, the 30-pixel track and bar start at y + 34, and the
        // value text sits 10 pixels right of the track at y + 36.
        const qreal y = r * CollectionStats::kRowSpacing;
        auto *label = statsScene->addSimpleText(tr(CollectionStats::label(r)), labelFont);
        label->setBrush(c.text);
        label->setPos(0, y);
        const qreal bar = m_stats.bars[size_t(r)];
        // Rows from TotalPrice onwards are money rows and are drawn in green instead of the
        // scheme's accent.
        const bool money = r >= CollectionStats::TotalPrice;
        // A vertical gradient over the bar's own 30-pixel height, lighter at the top.
        QLinearGradient g(0, y + 34, 0, y + 64);
        const QColor base = money ? QColor(0x4a, 0x8a, 0x3a) : c.accent;
        g.setColorAt(0, base.lighter(135));
        g.setColorAt(1, base);
        // A light track of the full length under each bar.
        statsScene->addRect(0, y + 34, CollectionStats::kBarLength, 30, QPen(c.line), QBrush(c.soft));
        auto *rect = statsScene->addRect(0, y + 34, bar, 30, QPen(base.darker(120)), QBrush(g));
        // A zero-length bar is hidden, so only its empty track shows.
        rect->setVisible(bar > 0);
        auto *value = statsScene->addSimpleText(m_stats.valueText(r), valueFont);
        value->setBrush(c.text);
        value->setPos(CollectionStats::kBarLength + 10, y + 36);
        right = qMax(right, CollectionStats::kBarLength + 10 + value->boundingRect().width());
        right = qMax(right, label->boundingRect().width());
    }
    // The scene rect adds a 16-pixel margin to the left and top and widens by 32, so fitInView
    // scales the whole chart with room around it.
    statsScene->setSceneRect(-16, -16, right + 32, CollectionStats::kRows * CollectionStats::kRowSpacing + 8);
    fitStats();
}

void CItemPreview::fitStats()
{
    // A hidden view is not fitted; OnStat and resizeEvent fit it once it is shown or resized.
    if (statsView->isVisible())
        statsView->fitInView(statsScene->sceneRect(), Qt::KeepAspectRatio);
}

void CItemPreview::placeButtons()
{
    // Below 195 pixels the whole row is hidden; its Ignored width keeps it from holding the panel
    // wider.
    m_buttonRow->setVisible(width() >= kButtonsMinWidth);
}

void CItemPreview::resizeEvent(QResizeEvent *event)
{
    // The base handler runs first, so the new size is in place before the buttons and the chart
    // adapt to it.
    QWidget::resizeEvent(event);
    placeButtons();
    fitStats();
}
