#pragma once

#include "lookup/storeiteminfo.h"

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

struct ProgramFolders;

// One entry of a source's result list.
struct LookupHit {
    QString title;
    QString coverAddress; // the small picture for the list; may be empty
    QString detailAddress; // what the detail request reads
    // What the result list already tells (a JSON source's list holds most of
    // the book); the detail answer fills in the rest.
    StoreItemInfo info;
};
Q_DECLARE_METATYPE(LookupHit)

// A place books are looked up: it builds its requests and reads its answers;
// fetching is left to the caller (LookupFetcher), so that every source is read
// the same way and tested on saved answers.
class LookupSource
{
public:
    virtual ~LookupSource() = default;

    // "openlibrary", "googlebooks" or "amazon".
    virtual QString id() const = 0;
    // The name the "Get info from:" box shows.
    virtual QString displayName() const = 0;
    // The address of the service, as hosts.cfg gives it.
    virtual QString base() const = 0;

    // The search for the words and the ISBN digits (either may be empty, not
    // both); an invalid request when there is nothing to search.
    virtual QNetworkRequest searchRequest(const QString &words, const QString &isbn) const = 0;
    // Reads a search answer; false, with a reason, for an answer of the
    // wrong kind or shape (an answer that lists nothing is not a fault).
    // isbn is the ISBN searched for (empty for words): a book that lists it
    // among its editions is that edition.
    virtual bool readResults(const QByteArray &body, const QString &isbn, QList<LookupHit> *hits,
                             QString *why) const = 0;
    // The detail request of a hit: its detail address, the same for every
    // source; invalid when the hit's own data is all there is.
    QNetworkRequest detailRequest(const LookupHit &hit) const;
    // Reads a detail answer into info (which starts as the hit's info).
    virtual bool readDetail(const QByteArray &body, const LookupHit &hit, StoreItemInfo *info, QString *why) const = 0;

    // Every source this program knows, in the order the box lists them.
    static QStringList ids();
    // The source of that id with its hosts from the settings' hosts.cfg;
    // null for an unknown id.
    static std::unique_ptr<LookupSource> create(const QString &id, const ProgramFolders &folders);
    // The display name of an id ("Open Library" for "openlibrary").
    static QString nameOf(const QString &id);

    // A request as every lookup request goes out: the program's name and
    // version as User-Agent, at most 5 redirects, none to a less safe scheme.
    static QNetworkRequest request(const QUrl &url);
    // A base address from hosts.cfg joined with a path and query; an invalid
    // address when the base is not http or https.
    static QUrl join(const QString &base, const QString &pathAndQuery);
    // An address from an answer, resolved against the address it came from;
    // only http and https are accepted (otherwise empty).
    static QString resolve(const QUrl &from, const QString &address);
};
