#pragma once

#include "data/texttranslator.h"

#include <QByteArray>
#include <QImage>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// What one GET brought back.
struct FetchResult {
    bool ok = false; // status 200 with a whole body within the limit
    int status = 0; // the HTTP status, 0 when there was none
    QByteArray body; // only when ok
    QByteArray contentType; // the Content-Type header, when ok
    QString error; // why not, for the user and the command-line tool
};

// Fetches answers for the lookup: every answer is outside input, so each
// fetch has a size limit and a time limit, and ends exactly once in its
// callback (never before get() has returned).
class CLookupFetcher : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kPageLimit = 5 * 1024 * 1024; // pages and JSON answers
    static constexpr qint64 kPictureLimit = 20 * 1024 * 1024; // pictures
    static constexpr int kTimeoutMs = 20000;

    explicit CLookupFetcher(QObject *parent = nullptr);
    // Stops whatever is still running; no callback is called.
    ~CLookupFetcher() override;

    // Starts a GET of request (an invalid request ends at once as failed).
    // The callback is not called once the fetch was cancelled.
    quint64 get(const QNetworkRequest &request, qint64 limit, int timeoutMs,
                std::function<void(const FetchResult &)> done);
    // Stops a fetch (its callback is not called); unknown ids are ignored.
    void cancel(quint64 id);
    void cancelAll();
    int running() const;

    // Turns the reasons of a failed fetch (FetchResult::error) into the
    // user's language; without one they stay English (the command-line tool).
    TextTranslator translate;

    // Decodes a picture from outside; one that would need more than 128 MB
    // once decoded is refused (a null image), like one that does not decode.
    static QImage decodePicture(const QByteArray &bytes);

private:
    struct Fetch;
    void finish(quint64 id);

    QNetworkAccessManager *m_nam;
    quint64 m_next = 1;
    QHash<quint64, Fetch *> m_fetches;
};
