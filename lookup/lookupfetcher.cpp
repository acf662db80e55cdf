/*
 * Runs bounded GET requests through one QNetworkAccessManager. Each request is a Fetch kept in
 * m_fetches under its id until finish or cancel takes it out, which happens at most once.
 * Exceeding the size limit or the timeout only sets a flag and aborts the reply. The finished
 * signal that follows reaches finish, which turns the flags, the HTTP status and the reply's error
 * into one FetchResult for the done callback. A cancelled request never calls done.
 */
#include "lookup/lookupfetcher.h"

#include <QBuffer>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

// The state of one request, shared by the signal lambdas and finish. The flags record why an
// aborted reply ended.
struct CLookupFetcher::Fetch {
    QPointer<QNetworkReply> reply;
    QTimer *timer = nullptr; // deleted later: it may be the one signalling
    int timeoutMs = 0;
    qint64 limit = 0;
    bool tooLarge = false;
    bool timedOut = false;
    std::function<void(const FetchResult &)> done;
};

namespace {

// A compressed answer that Qt stopped unpacking because it grows far beyond
// its packed size (a "zip bomb"): Qt names no unpacking error for it, unlike
// a damaged stream.
bool unpackedTooLarge(const QNetworkReply *reply)
{
    if (!reply->hasRawHeader("Content-Encoding") || reply->error() != QNetworkReply::UnknownContentError)
        return false;
    const QString why = reply->errorString().trimmed();
    return why.endsWith(QLatin1Char(':')) || why.contains(QLatin1String("exceeds"));
}

} // namespace

CLookupFetcher::CLookupFetcher(QObject *parent) : QObject(parent), m_nam(new QNetworkAccessManager(this))
{
}

CLookupFetcher::~CLookupFetcher()
{
    cancelAll();
}

quint64 CLookupFetcher::get(const QNetworkRequest &request, qint64 limit, int timeoutMs,
                            std::function<void(const FetchResult &)> done)
{
    const quint64 id = m_next++;
    auto *f = new Fetch;
    f->limit = limit;
    f->done = std::move(done);
    m_fetches.insert(id, f);
    // No reply is made, so f->reply stays null and finish reports that no address was given.
    if (!request.url().isValid()) {
        // Reported from the event loop, like every other ending.
        QTimer::singleShot(0, this, [this, id]() { finish(id); });
        return id;
    }
    QNetworkReply *reply = m_nam->get(request);
    f->reply = reply;
    // Captures f itself. The reply is disconnected in finish and cancel before f is deleted, so no
    // later signal reaches it.
    auto checkSize = [f, reply](qint64 received) {
        // The flag makes the reply abort only once, whichever check passes the limit first.
        if (received > f->limit && !f->tooLarge) {
            f->tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, checkSize]() {
        // A declared Content-Length refuses the answer before its body arrives. With a 5 MB limit
        // and an 8 MB header, the reply aborts at the headers.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid())
            checkSize(length.toLongLong());
    });
    connect(reply, &QNetworkReply::downloadProgress, this,
            [checkSize](qint64 received, qint64) { checkSize(received); });
    connect(reply, &QNetworkReply::finished, this, [this, id]() { finish(id); });
    f->timer = new QTimer(this);
    f->timer->setSingleShot(true);
    f->timeoutMs = timeoutMs;
    connect(f->timer, &QTimer::timeout, this, [f, reply]() {
        f->timedOut = true;
        reply->abort();
    });
    f->timer->start(timeoutMs);
    return id;
}

void CLookupFetcher::finish(quint64 id)
{
    // Taking the entry out makes a second call for the same id do nothing.
    Fetch *f = m_fetches.take(id);
    if (!f)
        return;
    if (f->timer) {
        f->timer->stop();
        f->timer->deleteLater();
    }
    // The reasons in the user's language (English without a translator).
    auto tr = [this](const char *text) { return translated(translate, QString::fromUtf8(text)); };
    // Integer division: a limit of 5,000,000 bytes reads "4 MB".
    const QString tooLarge = tr("the answer is larger than %1 MB").arg(f->limit / (1024 * 1024));
    FetchResult r;
    QNetworkReply *reply = f->reply;
    if (!reply) {
        r.error = tr("no address to ask");
    } else {
        r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The flags come before the reply's own error, because abort leaves only a cancellation
        // error that does not say why.
        if (f->tooLarge)
            r.error = tooLarge;
        else if (f->timedOut)
            r.error = tr("no answer within %1 seconds").arg((f->timeoutMs + 999) / 1000);
        else if (reply->error() == QNetworkReply::TooManyRedirectsError)
            r.error = tr("too many redirects");
        else if (r.status != 0 && r.status != 200)
            r.error = tr("the server answered with status %1").arg(r.status);
        else if (reply->error() != QNetworkReply::NoError && r.status == 0)
            r.error = reply->errorString();
        else if (reply->error() != QNetworkReply::NoError && unpackedTooLarge(reply))
            r.error = tooLarge;
        else if (reply->error() != QNetworkReply::NoError)
            // Status 200, then the connection broke: a part is no answer.
            r.error = tr("the answer broke off: %1").arg(reply->errorString());
        else {
            r.body = reply->readAll();
            // A body above the limit is refused here as well, even if no earlier check caught it.
            if (r.body.size() > f->limit) {
                r.body.clear();
                r.error = tooLarge;
            } else {
                r.ok = true;
                r.contentType = reply->rawHeader("Content-Type");
            }
        }
        // Disconnects before deleteLater, so no late signal runs the lambdas over the deleted
        // Fetch.
        reply->disconnect(this);
        reply->deleteLater();
    }
    // f leaves the map and memory before done runs, so the callback may start or cancel requests
    // on this fetcher.
    auto done = std::move(f->done);
    delete f;
    if (done)
        done(r);
}

void CLookupFetcher::cancel(quint64 id)
{
    Fetch *f = m_fetches.take(id);
    if (!f)
        return;
    if (f->timer) {
        f->timer->stop();
        f->timer->deleteLater();
    }
    if (f->reply) {
        f->reply->disconnect(this);
        // Aborting after the disconnect keeps the finished signal from reaching finish, so done is
        // never called.
        f->reply->abort();
        f->reply->deleteLater();
    }
    delete f;
}

void CLookupFetcher::cancelAll()
{
    // Copies the keys first, because cancel removes each entry from the map.
    const QList<quint64> ids = m_fetches.keys();
    for (const quint64 id : ids)
        cancel(id);
}

int CLookupFetcher::running() const
{
    return int(m_fetches.size());
}

QImage CLookupFetcher::decodePicture(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the image header. An image of 8000 × 5000 (40 million pixels) is refused
    // before it is decoded. When the size cannot be read, the image is decoded anyway.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > 32 * 1024 * 1024)
        return QImage();
    return reader.read();
}
