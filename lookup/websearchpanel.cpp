/*
 * Builds the item form's web search page and routes its searches and picture picks. Auction-site
 * and bookstore searches fetch a results page with CLookupFetcher, parse it on another thread, and
 * show the image addresses found as a grid. Cover searches go through CLookupSession, whose
 * searchDone handler gathers cover addresses instead. Each new search and each Open URL raises
 * m_readGeneration, so a page parse that finishes late is dropped. Right clicks and double clicks
 * in the view end in pickPicture, which fetches the picture and hands it to whatever list images()
 * returns at that moment.
 */
#include "lookup/websearchpanel.h"

#include "app/appsettings.h"
#include "app/hosts.h"
#include "app/translator.h"
#include "editing/imagemanager.h"
#include "lookup/aside.h"
#include "lookup/htmltree.h"
#include "lookup/isbn.h"
#include "lookup/lookupfetcher.h"
#include "lookup/lookupprefs.h"
#include "lookup/lookupsession.h"
#include "lookup/lookupsource.h"
#include "lookup/storepages.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineScript>

CWView::CWView(QWidget *parent) : QWebEngineView(parent)
{
}

void CWView::contextMenuEvent(QContextMenuEvent *event)
{
    // Every right click is accepted and the base handler is never called, so no menu opens. Only a
    // click on an image emits its address.
    const QWebEngineContextMenuRequest *request = lastContextMenuRequest();
    if (request && request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage)
        emit pictureRequested(request->mediaUrl());
    event->accept();
}

bool CWView::event(QEvent *event)
{
    // The page is drawn by a child widget that receives the mouse: watch it.
    if (event->type() == QEvent::ChildPolished)
        if (QWidget *child = qobject_cast<QWidget *>(static_cast<QChildEvent *>(event)->child()))
            child->installEventFilter(this);
    return QWebEngineView::event(event);
}

bool CWView::eventFilter(QObject *watched, QEvent *event)
{
    // Only double clicks are reported. The position is mapped from the child widget to the view,
    // the coordinates pickAt expects, and the event still goes on to the base filter.
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto *me = static_cast<QMouseEvent *>(event);
        if (auto *w = qobject_cast<QWidget *>(watched))
            emit doubleClicked(w->mapTo(this, me->position().toPoint()));
    }
    return QWebEngineView::eventFilter(watched, event);
}

// Widgets get fixed geometries here. The web view is not made here; webView() makes it on first
// show or use. Without settings, the session gets default folders.
CWebSearchPanel::CWebSearchPanel(CAppSettings *settings, QWidget *parent)
    : QWidget(parent), timeoutMs(CLookupFetcher::kTimeoutMs), m_settings(settings), m_fetcher(new CLookupFetcher(this)),
      m_session(new CLookupSession(settings ? settings->folders() : ProgramFolders(), this))
{
    // Fetcher and session both translate through thTr, the same function tr() uses.
    m_fetcher->translate = [](const QString &text) { return thTr(text); };
    m_session->setTranslator(m_fetcher->translate);
    auto *phraseLabel = new QLabel(tr(QStringLiteral("Search phrase")), this);
    phraseLabel->setGeometry(0, 0, 110, 24);
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("searchPhrase"));
    searchEdit->setGeometry(112, 0, 322, 24);
    ebayButton = new QPushButton(tr(QStringLiteral("eBay")), this);
    ebayButton->setGeometry(440, 0, 60, 24);
    amazonButton = new QPushButton(tr(QStringLiteral("Amazon")), this);
    amazonButton->setGeometry(504, 0, 72, 24);
    coversButton = new QPushButton(tr(QStringLiteral("Covers")), this);
    coversButton->setGeometry(580, 0, 74, 24);
    coversButton->setToolTip(tr(QStringLiteral("The covers the lookup source has for the search phrase")));
    addressEdit = new QLineEdit(this);
    addressEdit->setGeometry(0, 28, 470, 24);
    addressEdit->setText(Hosts::address(settings, QStringLiteral("websearch")));
    openButton = new QPushButton(tr(QStringLiteral("Open URL")), this);
    openButton->setGeometry(476, 28, 110, 24);
    backButton = new QPushButton(QStringLiteral("<<"), this);
    backButton->setGeometry(592, 28, 62, 24);
    hintLabel = new QLabel(tr(QStringLiteral("Double click or use Right Button on Image to Add it into list")), this);
    hintLabel->setGeometry(0, 56, 654, 18);

    connect(ebayButton, &QPushButton::clicked, this, &CWebSearchPanel::OnEBaySearch);
    connect(amazonButton, &QPushButton::clicked, this, &CWebSearchPanel::OnAmazonSearch);
    connect(coversButton, &QPushButton::clicked, this, &CWebSearchPanel::OnCoversSearch);
    connect(openButton, &QPushButton::clicked, this, &CWebSearchPanel::OnGoogleSearch);
    connect(backButton, &QPushButton::clicked, this, &CWebSearchPanel::OnWebBack);
    connect(m_session, &CLookupSession::searchDone, this, [this](const QList<LookupHit> &hits) {
        m_found.clear();
        for (const LookupHit &hit : hits) {
            // A hit's own info cover wins over the hit's cover address. Hits with neither are left
            // out.
            const QString cover = hit.info.coverAddress.isEmpty() ? hit.coverAddress : hit.info.coverAddress;
            if (!cover.isEmpty())
                m_found << cover;
        }
        m_session->cancelSearch(); // the page shows the pictures itself
        setButtonsEnabled(true);
        // The first cover's address is the grid's base URL. With no covers, value(0) is empty and
        // so is the base.
        showFound(QUrl(m_found.value(0)));
        emit searchEnded(true);
    });
    connect(m_session, &CLookupSession::searchFailed, this, [this]() {
        setButtonsEnabled(true);
        showMessage(tr(QStringLiteral("Unable to complete request!")));
        emit searchEnded(false);
    });
}

QString CWebSearchPanel::tr(const QString &text) const
{
    return thTr(text);
}

CWView *CWebSearchPanel::webView()
{
    if (!m_view) {
        m_view = new CWView(this);
        // Takes the panel's width, or 654 while the panel has not been laid out yet (width 0).
        m_view->setGeometry(0, 78, width() > 0 ? width() : 654, 306);
        m_view->page()->setBackgroundColor(Qt::white);
        connect(m_view, &CWView::pictureRequested, this, &CWebSearchPanel::pickPicture);
        connect(m_view, &CWView::doubleClicked, this, &CWebSearchPanel::pickAt);
        m_view->show();
    }
    return m_view;
}

void CWebSearchPanel::showEvent(QShowEvent *event)
{
    // Makes the view on first show, so it exists before any search uses it.
    webView();
    QWidget::showEvent(event);
}

void CWebSearchPanel::setButtonsEnabled(bool on)
{
    // backButton is not in this list, so it stays usable throughout a search.
    for (QPushButton *b : {ebayButton, amazonButton, coversButton, openButton})
        b->setEnabled(on);
}

void CWebSearchPanel::showMessage(const QString &html)
{
    // html goes in raw, so callers escape user text, as startSearch and OnCoversSearch do with
    // toHtmlEscaped.
    webView()->setHtml(QStringLiteral("<html><body>") + html + QStringLiteral("</body></html>"));
}

void CWebSearchPanel::showFound(const QUrl &base)
{
    // base is the address that relative links on the grid page resolve against.
    webView()->setHtml(StorePages::imageGridPage(m_found), base);
}

void CWebSearchPanel::OnEBaySearch()
{
    // An empty phrase does nothing. The zoom goes back to 1.0 because Open URL sets 0.6.
    if (searchEdit->text().isEmpty())
        return;
    webView()->setZoomFactor(1.0);
    // Site 0 is the auction site; OnAmazonSearch passes 1 for the bookstore, and searchSite
    // records the choice.
    startSearch(0);
}

void CWebSearchPanel::OnAmazonSearch()
{
    if (searchEdit->text().isEmpty())
        return;
    webView()->setZoomFactor(1.0);
    startSearch(1);
}

void CWebSearchPanel::startSearch(int site)
{
    const QString phrase = searchEdit->text();
    showMessage(tr(QStringLiteral("Processing request")) + QStringLiteral(": \"") + phrase.toHtmlEscaped()
                + QStringLiteral("\""));
    m_found.clear();
    const QString keywords = StorePages::panelKeywords(phrase);
    QUrl url;
    if (site == 0) {
        QRandomGenerator *g = QRandomGenerator::global();
        // Three random numbers, in [0, 9999), [0, 999) and [0, 9999), go into the auction search
        // path.
        const int r1 = int(g->bounded(9999)), r2 = int(g->bounded(999)), r3 = int(g->bounded(9999));
        url = LookupSource::join(Hosts::address(m_settings, QStringLiteral("auction")),
                                 StorePages::auctionSearchPath(keywords, r1, r2, r3));
    } else {
        url = LookupSource::join(Hosts::address(m_settings, QStringLiteral("bookstore")),
                                 StorePages::bookstoreSearchPath(keywords));
    }
    // The buttons stay disabled until one of the callbacks below enables them again.
    setButtonsEnabled(false);
    searchSite = site;
    // The previous search's fetch is cancelled and the generation raised, so a parse that search
    // started cannot overwrite this one's grid.
    m_fetcher->cancel(m_searchFetch);
    ++m_readGeneration;
    m_searchFetch = m_fetcher->get(
        LookupSource::request(url), CLookupFetcher::kPageLimit, timeoutMs, [this, site, url](const FetchResult &r) {
            if (!r.ok) {
                setButtonsEnabled(true);
                showMessage(tr(QStringLiteral("Unable to complete request!")));
                emit searchEnded(false);
                return;
            }
            // The page is read on a thread of its own; one past the reader's
            // limits finds nothing.
            struct Read {
                bool ok = false;
                QStringList images;
            };
            // The body is prepared on this thread by HtmlTree::utf8Page from the bytes and the
            // content type; the parse happens on the other thread.
            const QByteArray body = HtmlTree::utf8Page(r.body, r.contentType);
            // The generation is raised again when the parse starts. For example, if generation 5
            // is captured and an Open URL then makes m_readGeneration 6, the result handler sees 5
            // != 6 and returns without touching the page.
            const quint64 generation = ++m_readGeneration;
            runAside<Read>(
                this,
                [body, site]() {
                    Read read;
                    HtmlTree tree(body);
                    read.ok = tree.ok();
                    if (read.ok)
                        read.images = StorePages::readImages(tree.root(), site);
                    return read;
                },
                [this, url, generation](const Read &read) {
                    // A stale parse also leaves the buttons alone, since a newer search owns them
                    // now.
                    if (generation != m_readGeneration)
                        return;
                    setButtonsEnabled(true);
                    if (!read.ok) {
                        showMessage(tr(QStringLiteral("Unable to complete request!")));
                        emit searchEnded(false);
                        return;
                    }
                    m_found.clear();
                    // Each image source is resolved against the results page's URL, and sources
                    // that resolve to an empty address are skipped.
                    for (const QString &src : read.images)
                        if (const QString address = LookupSource::resolve(url, src); !address.isEmpty())
                            m_found << address;
                    showFound(url);
                    emit searchEnded(true);
                });
        });
}

void CWebSearchPanel::OnCoversSearch()
{
    // simplified() collapses runs of whitespace, so splitting on single spaces yields no empty
    // words.
    const QString phrase = searchEdit->text().simplified();
    if (phrase.isEmpty())
        return;
    webView()->setZoomFactor(1.0);
    showMessage(tr(QStringLiteral("Processing request")) + QStringLiteral(": \"") + phrase.toHtmlEscaped()
                + QStringLiteral("\""));
    m_found.clear();
    // Raising the generation drops any auction or bookstore parse still running.
    ++m_readGeneration;
    searchSite = 2;
    // Without settings, the source is openlibrary.
    m_session->setSource(m_settings ? LookupPrefs::source(m_settings->appDataFolder) : QStringLiteral("openlibrary"));
    m_session->setTimeout(timeoutMs);
    // A word that is an ISBN is looked up as one; the other words as words.
    QStringList words;
    QString isbn;
    // Only the first word that matches isbnLike and validates becomes the ISBN. Any later
    // ISBN-like word stays among the words.
    for (const QString &w : phrase.split(QLatin1Char(' '))) {
        static const QRegularExpression isbnLike(QStringLiteral("^[0-9][0-9-]*[0-9Xx]$"));
        const QString n = Isbn::normalized(w);
        if (isbn.isEmpty() && isbnLike.match(w).hasMatch() && Isbn::isValid(n))
            isbn = m_session->sourceId() == QLatin1String("amazon") ? n : Isbn::toIsbn13(n);
        else
            words << w;
    }
    setButtonsEnabled(false);
    // With an ISBN, the words are not sent and the search goes by ISBN alone. A false return means
    // the search did not start, so failure is reported at once; otherwise searchDone or
    // searchFailed ends it.
    if (!m_session->search(isbn.isEmpty() ? words.join(QLatin1Char(' ')) : QString(), isbn)) {
        setButtonsEnabled(true);
        showMessage(tr(QStringLiteral("Unable to complete request!")));
        emit searchEnded(false);
    }
}

void CWebSearchPanel::OnGoogleSearch()
{
    // Browsing uses a 0.6 zoom, which pickAt divides out.
    webView()->setZoomFactor(0.6);
    ++m_readGeneration;
    const QString text = addressEdit->text().trimmed();
    // An empty address edit falls back to the configured websearch address.
    QUrl url = text.isEmpty() ? QUrl(Hosts::address(m_settings, QStringLiteral("websearch")))
                              : QUrl::fromUserInput(text);
    // Only web addresses: no local files or scripts from the edit.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        url = QUrl(Hosts::address(m_settings, QStringLiteral("websearch")));
    webView()->load(url);
}

void CWebSearchPanel::OnWebBack()
{
    webView()->back();
}

void CWebSearchPanel::pickAt(const QPoint &position)
{
    // If images is unset or returns null, nothing happens and no signal is emitted.
    CImageManager *list = images ? images() : nullptr;
    if (!list)
        return;
    // A full list shows its error and reports the pick as not added.
    if (list->isFull()) {
        list->showError(tr(QStringLiteral("You have added max number of images!")));
        emit picked(false);
        return;
    }
    // Widget pixels are divided by the zoom to get page coordinates for elementFromPoint. At zoom
    // 0.6, a click at (300, 120) asks for the element at (500, 200).
    const double zoom = webView()->zoomFactor() > 0 ? webView()->zoomFactor() : 1.0;
    const QString script = QStringLiteral("(function(){var e=document.elementFromPoint(%1,%2);"
                                          "return e&&e.tagName==='IMG'?e.src:'';})()")
                               .arg(position.x() / zoom)
                               .arg(position.y() / zoom);
    // Runs in the application world, apart from the page's own scripts. Only an IMG element under
    // the point yields a non-empty src, which goes on to pickPicture.
    webView()->page()->runJavaScript(script, QWebEngineScript::ApplicationWorld, [this](const QVariant &v) {
        const QString src = v.toString();
        if (!src.isEmpty())
            pickPicture(QUrl(src));
    });
}

void CWebSearchPanel::pickPicture(const QUrl &picture)
{
    CImageManager *list = images ? images() : nullptr;
    if (!list)
        return;
    if (list->isFull()) {
        list->showError(tr(QStringLiteral("You have added max number of images!")));
        emit picked(false);
        return;
    }
    // Only http and https pictures are fetched; any other scheme reports false at once.
    const QString scheme = picture.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        emit picked(false);
        return;
    }
    // The fetch id is not kept, so startSearch's cancel never stops a pick, and picks run
    // alongside searches.
    m_fetcher->get(LookupSource::request(picture), CLookupFetcher::kPictureLimit, timeoutMs,
                   [this](const FetchResult &r) {
                       // The list asked for anew: the page may have gone meanwhile.
                       CImageManager *target = images ? images() : nullptr;
                       const QImage image = r.ok ? CLookupFetcher::decodePicture(r.body) : QImage();
                       // A picture that did not come or does not decode adds nothing.
                       emit picked(target && !image.isNull() && target->addPicture(image));
                   });
}

void markWrongIsbn(QLineEdit *edit, const QString &tip)
{
    if (!edit)
        return;
    auto update = [edit, tip]() {
        const bool wrong = Isbn::hasWrongCheckDigit(edit->text());
        // An empty style sheet removes the red frame, along with any other style sheet the edit
        // had.
        edit->setStyleSheet(wrong ? QStringLiteral("QLineEdit { border: 1px solid #C62828; }") : QString());
        edit->setToolTip(wrong ? tip : QString());
    };
    // The check reruns on each text change. The edit is the connection's context, so the
    // connection ends with the edit.
    QObject::connect(edit, &QLineEdit::textChanged, edit, update);
    // Runs once right away, so a text already in the edit is marked too.
    update();
}
