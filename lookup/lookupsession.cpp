/*
 * Runs one lookup against the current LookupSource. A search fetches a result page, reads it on
 * another thread through runAside, publishes the hits, then fetches each thumbnail; fetchItem
 * reads one hit's detail page the same way, then its cover. The search and the item each have a
 * generation counter: every callback captures the value at its start and returns when the counter
 * has moved, which is how cancelSearch, cancelItem and a new request silence work still running.
 * Fetch ids are kept so that cancelling also stops the network side, and a single-shot timer
 * bounds a whole book rather than each answer.
 */
#include "lookup/lookupsession.h"

#include "lookup/aside.h"
#include "lookup/htmltree.h"
#include "lookup/lookupfetcher.h"

#include <QTimer>

// The session starts on the "openlibrary" source and the fetcher's default time limit; setSource
// and setTimeout change them later.
CLookupSession::CLookupSession(const ProgramFolders &folders, QObject *parent)
    : QObject(parent), m_folders(folders), m_fetcher(new CLookupFetcher(this)), m_timeoutMs(CLookupFetcher::kTimeoutMs),
      m_itemTimer(new QTimer(this))
{
    m_source = LookupSource::create(QStringLiteral("openlibrary"), folders);
    m_itemTimer->setSingleShot(true);
    connect(m_itemTimer, &QTimer::timeout, this, [this]() {
        auto tr = [this](const char *text) { return translated(m_fetcher->translate, QString::fromUtf8(text)); };
        // The seconds are rounded up: 20000 ms gives 20 and 1500 ms gives (1500 + 999) / 1000 = 2.
        if (m_itemRunning)
            itemDone(m_itemGeneration, false, tr("no answer within %1 seconds").arg((m_timeoutMs + 999) / 1000));
    });
}

void CLookupSession::setTranslator(const TextTranslator &translate)
{
    m_fetcher->translate = translate;
}

CLookupSession::~CLookupSession() = default;

void CLookupSession::setSource(const QString &id)
{
    // Only a known id replaces the source; both runs are cancelled first, so answers for the old
    // source are dropped by their generation checks.
    if (auto s = LookupSource::create(id, m_folders)) {
        cancelSearch();
        cancelItem();
        m_source = std::move(s);
    }
}

QString CLookupSession::sourceId() const
{
    return m_source ? m_source->id() : QString();
}

bool CLookupSession::search(const QString &words, const QString &isbn)
{
    const QNetworkRequest request = m_source->searchRequest(words, isbn);
    // An invalid request means either nothing to search or a base address that is not http or
    // https; joining the base with "/" tells the two apart.
    if (!request.url().isValid()) {
        if (LookupSource::join(m_source->base(), QStringLiteral("/")).isValid())
            return false; // nothing to search
        // The service's address cannot be asked: the search fails, naming it.
        cancelSearch();
        const quint64 generation = m_searchGeneration;
        const QString why = QStringLiteral("the address \"%1\" in hosts.cfg is not an http or https address")
                                .arg(m_source->base());
        // The failure is posted to the event loop so it arrives after search() has returned, like
        // a network failure; a search or cancel in between moves the generation and drops it.
        QTimer::singleShot(0, this, [this, generation, why]() {
            if (generation == m_searchGeneration)
                emit searchFailed(why, false);
        });
        return true;
    }
    cancelSearch();
    // Captured after cancelSearch has bumped the counter, so it identifies this search alone.
    const quint64 generation = m_searchGeneration;
    m_searchFetches.append(m_fetcher->get(request, CLookupFetcher::kPageLimit, m_timeoutMs,
                                          [this, generation, isbn](const FetchResult &r) {
                                              if (generation != m_searchGeneration)
                                                  return;
                                              // The page fetch has ended, so its id no longer
                                              // needs cancelling; thumbnail ids are appended later
                                              // by showHits.
                                              m_searchFetches.clear();
                                              if (!r.ok) {
                                                  // answered is false: no readable answer came
                                                  // (connection, status, size or time limit).
                                                  emit searchFailed(r.error, false);
                                                  return;
                                              }
                                              // Read on a thread of its own: a page may take long to read.
                                              struct Read {
                                                  bool ok = false;
                                                  QList<LookupHit> hits;
                                                  QString why;
                                              };
                                              // The worker gets its own copies: the shared_ptr
                                              // keeps the source alive even if setSource replaces
                                              // m_source while the page is read.
                                              std::shared_ptr<const LookupSource> source = m_source;
                                              const QByteArray body = HtmlTree::utf8Page(r.body, r.contentType);
                                              runAside<Read>(
                                                  this,
                                                  [source, body, isbn]() {
                                                      Read read;
                                                      read.ok = source->readResults(body, isbn, &read.hits, &read.why);
                                                      return read;
                                                  },
                                                  [this, generation](const Read &read) {
                                                      if (generation != m_searchGeneration)
                                                          return;
                                                      if (!read.ok) {
                                                          // answered is true: an answer arrived but the source
                                                          // could not read a list of books from it.
                                                          emit searchFailed(read.why, true);
                                                          return;
                                                      }
                                                      showHits(generation, read.hits);
                                                  });
                                          }));
    return true;
}

void CLookupSession::showHits(quint64 generation, const QList<LookupHit> &hits)
{
    // The hits are stored and emitted before any thumbnail is fetched, so the row in
    // thumbnailReady indexes the list just sent; thumbnail ids join m_searchFetches so
    // cancelSearch stops them too, and a failed or undecodable thumbnail is dropped without a
    // signal.
    m_hits = hits;
    emit searchDone(m_hits);
    for (int row = 0; row < m_hits.size(); ++row) {
        const QString address = m_hits.at(row).coverAddress;
        if (address.isEmpty())
            continue;
        m_searchFetches.append(m_fetcher->get(LookupSource::request(QUrl(address)), CLookupFetcher::kPictureLimit,
                                              m_timeoutMs, [this, generation, row](const FetchResult &c) {
                                                  if (generation != m_searchGeneration || !c.ok)
                                                      return;
                                                  const QImage image = CLookupFetcher::decodePicture(c.body);
                                                  if (!image.isNull())
                                                      emit thumbnailReady(row, image);
                                              }));
    }
}

void CLookupSession::cancelSearch()
{
    // The generation is bumped first, so callbacks that can no longer be cancelled, such as a page
    // still being read aside, ignore themselves when they arrive.
    ++m_searchGeneration;
    for (const quint64 id : std::as_const(m_searchFetches))
        m_fetcher->cancel(id);
    m_searchFetches.clear();
    m_hits.clear();
}

void CLookupSession::fetchItem(const LookupHit &hit, bool withCover)
{
    cancelItem();
    m_withCover = withCover;
    m_itemRunning = true;
    m_itemHit = hit;
    // m_item starts as what the list already told, so a hit without a detail request still yields
    // a book; links fall back to the source's name and the hit's detail address.
    m_item = hit.info;
    if (m_item.links.isEmpty() && !hit.detailAddress.isEmpty())
        m_item.links = m_source->displayName() + QStringLiteral(": ") + hit.detailAddress;
    const quint64 generation = m_itemGeneration;
    // This timer covers detail and cover together, on top of the limit each single fetch gets from
    // get().
    m_itemTimer->start(m_timeoutMs);
    const QNetworkRequest detail = m_source->detailRequest(hit);
    if (!detail.url().isValid()) {
        // With no detail request the cover step is posted rather than called, so itemReady or
        // itemFailed still comes after fetchItem has returned.
        QTimer::singleShot(0, this, [this, generation]() { fetchCover(generation); });
        return;
    }
    m_itemFetches.append(
        m_fetcher->get(detail, CLookupFetcher::kPageLimit, m_timeoutMs, [this, generation](const FetchResult &r) {
            if (generation != m_itemGeneration)
                return;
            if (!r.ok) {
                itemDone(generation, false, r.error);
                return;
            }
            struct Read {
                bool ok = false;
                StoreItemInfo info;
                QString why;
            };
            std::shared_ptr<const LookupSource> source = m_source;
            const QByteArray body = HtmlTree::utf8Page(r.body, r.contentType);
            // The hit and the starting info are copied by value for the worker, which runs on
            // another thread and must not touch the session's members.
            const LookupHit itemHit = m_itemHit;
            const StoreItemInfo start = m_item;
            runAside<Read>(
                this,
                [source, body, itemHit, start]() {
                    Read read;
                    read.info = start;
                    read.ok = source->readDetail(body, itemHit, &read.info, &read.why);
                    return read;
                },
                [this, generation](const Read &read) {
                    if (generation != m_itemGeneration)
                        return;
                    if (!read.ok) {
                        itemDone(generation, false, read.why);
                        return;
                    }
                    m_item = read.info;
                    fetchCover(generation);
                });
        }));
}

void CLookupSession::fetchCover(quint64 generation)
{
    if (generation != m_itemGeneration)
        return;
    // Without a cover address, or when the caller asked for no cover, the book ends at once as it
    // stands.
    if (m_item.coverAddress.isEmpty() || !m_withCover) {
        itemDone(generation, true, QString());
        return;
    }
    m_itemFetches.append(m_fetcher->get(LookupSource::request(QUrl(m_item.coverAddress)), CLookupFetcher::kPictureLimit,
                                        m_timeoutMs, [this, generation](const FetchResult &r) {
                                            if (generation != m_itemGeneration)
                                                return;
                                            // A cover that failed or does not decode still gives the book.
                                            if (r.ok)
                                                m_item.cover = CLookupFetcher::decodePicture(r.body);
                                            // The book succeeds whether or not the cover arrived;
                                            // a failed fetch or a picture that does not decode
                                            // leaves m_item.cover as it was.
                                            itemDone(generation, true, QString());
                                        }));
}

void CLookupSession::itemDone(quint64 generation, bool ok, const QString &why)
{
    // The one place a book ends: the check on m_itemRunning and the generation lets only the first
    // of timer, detail failure and cover end it and emit.
    if (generation != m_itemGeneration || !m_itemRunning)
        return;
    m_itemRunning = false;
    m_itemTimer->stop();
    for (const quint64 id : std::as_const(m_itemFetches))
        m_fetcher->cancel(id);
    m_itemFetches.clear();
    // The generation is bumped before the signal, so any callback of this run still queued is
    // ignored, even when a slot starts another fetchItem.
    ++m_itemGeneration;
    if (ok)
        emit itemReady(m_item);
    else
        emit itemFailed(why);
}

void CLookupSession::cancelItem()
{
    // Unlike itemDone, cancelling emits no signal.
    ++m_itemGeneration;
    m_itemRunning = false;
    m_itemTimer->stop();
    for (const quint64 id : std::as_const(m_itemFetches))
        m_fetcher->cancel(id);
    m_itemFetches.clear();
}
