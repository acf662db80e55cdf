/*
 * Implements the three lookup sources and the helpers shared by their requests and answers.
 * OpenLibrarySource and GoogleBooksSource read JSON through parseObject and small helpers that
 * turn missing or mistyped values into empty text, empty lists or -1; StoreSource reads HTML pages
 * through HtmlTree and StorePages. Each source builds its search request, reads the result list
 * into LookupHit entries whose info already holds what the list tells, and later reads one detail
 * answer on top of that info. create takes the addresses from hosts.cfg, and every address built,
 * or taken from an answer, passes join or resolve, which accept only http and https addresses with
 * a host.
 */
#include "lookup/lookupsource.h"

#include "app/hosts.h"
#include "lookup/htmltree.h"
#include "lookup/isbn.h"
#include "lookup/storepages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>

namespace {

// A number becomes text, e.g. 2010 gives "2010"; arrays, objects, null and booleans give empty
// text.
QString jsonText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    return QString();
}

// A value that is not an array gives an empty list; blank entries are dropped, so value(0) on the
// result is the first non-blank entry or empty.
QStringList jsonTexts(const QJsonValue &v)
{
    QStringList list;
    for (const QJsonValue &e : v.toArray()) {
        const QString s = jsonText(e).simplified();
        if (!s.isEmpty())
            list.append(s);
    }
    return list;
}

// The first four-digit run of a date text ("May 1, 2010", "2010-05-01").
int yearOf(const QString &date)
{
    // The lookarounds reject longer digit runs: "May 1, 2010" gives 2010, while "20101" has no
    // four-digit run on its own and gives -1.
    static const QRegularExpression re(QStringLiteral("(?<![0-9])([0-9]{4})(?![0-9])"));
    const QRegularExpressionMatch m = re.match(date);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

int wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return -1;
    const double d = v.toDouble();
    // -1 marks absent, negative or too large; a fraction is cut off, e.g. 312.7 gives 312, and
    // values from 1e9 up are refused so the conversion stays within int.
    return d >= 0 && d < 1e9 ? int(d) : -1;
}

bool parseObject(const QByteArray &body, QJsonObject *object, QString *why)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    // why is set both for a syntax error and for a top-level array or scalar; object is written
    // only on success.
    if (error.error != QJsonParseError::NoError) {
        *why = QStringLiteral("the answer is not JSON (%1)").arg(error.errorString());
        return false;
    }
    if (!doc.isObject()) {
        *why = QStringLiteral("the answer is not a JSON object");
        return false;
    }
    *object = doc.object();
    return true;
}

// A description that may hold HTML (paragraphs, line breaks, emphasis) as
// plain text with line breaks.
QString plainDescription(const QString &text)
{
    const QString t = text.trimmed();
    // Text with no tag or entity start is returned as it is, without parsing.
    if (!t.contains(QLatin1Char('<')) && !t.contains(QLatin1Char('&')))
        return t;
    // The wrapper lets a fragment parse as a page body; if parsing fails, the trimmed text is
    // returned unchanged.
    HtmlTree tree(QByteArray("<html><body>") + t.toUtf8());
    if (!tree.ok() || !tree.root())
        return t;
    // Each line of the extracted text is trimmed so indentation from the markup does not reach the
    // item.
    QStringList lines = tree.root()->plainText().split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed();
    return lines.join(QLatin1Char('\n')).trimmed();
}

// ---------------------------------------------------------------------------

class OpenLibrarySource : public LookupSource
{
public:
    OpenLibrarySource(QString base, QString covers) : m_base(std::move(base)), m_covers(std::move(covers)) {}
    QString id() const override { return QStringLiteral("openlibrary"); }
    QString displayName() const override { return QStringLiteral("Open Library"); }
    QString base() const override { return m_base; }

    QNetworkRequest searchRequest(const QString &words, const QString &isbn) const override
    {
        QString q = words.simplified();
        // Words and ISBN go into one query: words "dune" with isbn "123" give "dune isbn:123",
        // percent-encoded; with both empty the request is invalid, which the session takes as
        // nothing to search.
        if (!isbn.isEmpty())
            q = (q.isEmpty() ? QString() : q + QLatin1Char(' ')) + QStringLiteral("isbn:") + isbn;
        if (q.isEmpty())
            return QNetworkRequest();
        // The fields parameter limits the answer to what readResults reads, and at most 20 books
        // are asked for.
        return request(join(m_base, QStringLiteral("/search.json?q=%1&limit=20&fields=%2")
                                        .arg(QString::fromLatin1(QUrl::toPercentEncoding(q)),
                                             QStringLiteral("key,title,author_name,first_publish_year,cover_i,isbn,"
                                                            "publisher,language,number_of_pages_median"))));
    }

    bool readResults(const QByteArray &body, const QString &asked, QList<LookupHit> *hits, QString *why) const override
    {
        QJsonObject o;
        if (!parseObject(body, &o, why))
            return false;
        // asked13 stays empty unless the asked text is a valid ISBN, so a word search skips the
        // edition match below.
        const QString asked13 = Isbn::isValid(Isbn::normalized(asked)) ? Isbn::toIsbn13(Isbn::normalized(asked))
                                                                       : QString();
        if (!o.value(QStringLiteral("docs")).isArray()) {
            *why = QStringLiteral("the answer holds no list of books");
            return false;
        }
        for (const QJsonValue &v : o.value(QStringLiteral("docs")).toArray()) {
            const QJsonObject d = v.toObject();
            LookupHit hit;
            StoreItemInfo &info = hit.info;
            info.title = jsonText(d.value(QStringLiteral("title"))).simplified();
            // An entry without a title is left out of the list.
            if (info.title.isEmpty())
                continue;
            hit.title = info.title;
            info.authors = jsonTexts(d.value(QStringLiteral("author_name")));
            if (!info.authors.isEmpty())
                hit.title += QStringLiteral(" - ") + info.authors.join(QStringLiteral(", "));
            info.year = wholeNumber(d.value(QStringLiteral("first_publish_year")));
            // Only the first non-blank publisher and language are kept.
            info.publisher = jsonTexts(d.value(QStringLiteral("publisher"))).value(0);
            info.language = jsonTexts(d.value(QStringLiteral("language"))).value(0);
            info.pages = wholeNumber(d.value(QStringLiteral("number_of_pages_median")));
            // A work lists the ISBNs of all its editions: the one asked for
            // wins, else the first valid ISBN-13.
            const QStringList isbns = jsonTexts(d.value(QStringLiteral("isbn")));
            // The ISBN is chosen in three steps: the asked edition if the work lists it, else the
            // first valid 13-digit ISBN, else the first listed one normalized, even if it is 10
            // digits or invalid.
            if (!asked13.isEmpty())
                for (const QString &i : isbns)
                    if (Isbn::isValid(Isbn::normalized(i)) && Isbn::toIsbn13(Isbn::normalized(i)) == asked13) {
                        info.isbn = asked13;
                        break;
                    }
            for (const QString &i : isbns) {
                if (!info.isbn.isEmpty())
                    break;
                if (Isbn::normalized(i).size() == 13 && Isbn::isValid(i))
                    info.isbn = Isbn::normalized(i);
            }
            if (info.isbn.isEmpty() && !isbns.isEmpty())
                info.isbn = Isbn::normalized(isbns.first());
            const int cover = wholeNumber(d.value(QStringLiteral("cover_i")));
            // An absent cover_i (-1) or 0 gives no picture; the list gets the "-M" address and the
            // book the "-L" one.
            if (cover > 0) {
                hit.coverAddress = join(m_covers, QStringLiteral("/b/id/%1-M.jpg").arg(cover)).toString();
                info.coverAddress = join(m_covers, QStringLiteral("/b/id/%1-L.jpg").arg(cover)).toString();
            }
            const QString key = jsonText(d.value(QStringLiteral("key")));
            // Only a key that starts with "/" is joined to the base; the result is the work's
            // page, used in links.
            info.detailAddress = key.startsWith(QLatin1Char('/')) ? join(m_base, key).toString() : QString();
            // The detail request is the ISBN books API, so a hit without any ISBN has no detail
            // address and the session keeps the list's data alone.
            if (!info.isbn.isEmpty())
                hit.detailAddress = join(m_base, QStringLiteral("/api/books?bibkeys=ISBN:%1&format=json&jscmd=data")
                                                     .arg(info.isbn))
                                        .toString();
            // links prefer the work's page and fall back to the detail request's address.
            info.links = QStringLiteral("Open Library: ")
                         + (info.detailAddress.isEmpty() ? hit.detailAddress : info.detailAddress);
            hits->append(hit);
        }
        return true;
    }

    bool readDetail(const QByteArray &body, const LookupHit &hit, StoreItemInfo *info, QString *why) const override
    {
        QJsonObject o;
        if (!parseObject(body, &o, why))
            return false;
        // {"ISBN:<digits>": {...}}; an empty object: the book has no record.
        const QJsonObject d = o.value(QStringLiteral("ISBN:") + hit.info.isbn).toObject();
        // A missing or empty record is not a failure: info keeps the list's values.
        if (d.isEmpty())
            return true;
        const QString title = jsonText(d.value(QStringLiteral("title"))).simplified();
        if (!title.isEmpty())
            info->title = title;
        QStringList authors;
        for (const QJsonValue &a : d.value(QStringLiteral("authors")).toArray())
            if (const QString n = jsonText(a.toObject().value(QStringLiteral("name"))).simplified(); !n.isEmpty())
                authors.append(n);
        if (!authors.isEmpty())
            info->authors = authors;
        const QJsonArray publishers = d.value(QStringLiteral("publishers")).toArray();
        if (!publishers.isEmpty())
            if (const QString p = jsonText(publishers.first().toObject().value(QStringLiteral("name"))).simplified();
                !p.isEmpty())
                info->publisher = p;
        // Each value below overwrites info only when present, so the list's values stay for
        // anything the record lacks.
        if (const int y = yearOf(jsonText(d.value(QStringLiteral("publish_date")))); y > 0)
            info->year = y;
        if (const int p = wholeNumber(d.value(QStringLiteral("number_of_pages"))); p >= 0)
            info->pages = p;
        // The cover address is resolved against the detail address; an empty or non-http result
        // keeps the list's cover.
        const QString large = resolve(
            QUrl(hit.detailAddress),
            jsonText(d.value(QStringLiteral("cover")).toObject().value(QStringLiteral("large"))));
        if (!large.isEmpty())
            info->coverAddress = large;
        const QStringList isbn13 = jsonTexts(
            d.value(QStringLiteral("identifiers")).toObject().value(QStringLiteral("isbn_13")));
        // The record's first ISBN-13 replaces the ISBN taken from the list.
        if (!isbn13.isEmpty())
            info->isbn = Isbn::normalized(isbn13.first());
        QString description;
        const QJsonValue notes = d.value(QStringLiteral("notes"));
        // notes may be an object holding "value" or a plain string; both become text.
        description = notes.isObject() ? jsonText(notes.toObject().value(QStringLiteral("value"))) : jsonText(notes);
        if (description.isEmpty()) {
            // The first excerpt stands in when there are no notes.
            const QJsonArray excerpts = d.value(QStringLiteral("excerpts")).toArray();
            if (!excerpts.isEmpty())
                description = jsonText(excerpts.first().toObject().value(QStringLiteral("text")));
        }
        if (!description.trimmed().isEmpty())
            info->description = description.trimmed();
        const QString url = jsonText(d.value(QStringLiteral("url")));
        // The record's url replaces the detail address only when it resolves to an http or https
        // address.
        if (!resolve(QUrl(hit.detailAddress), url).isEmpty())
            info->detailAddress = resolve(QUrl(hit.detailAddress), url);
        // links are rebuilt from detailAddress, which may still be the work page set by
        // readResults.
        info->links = QStringLiteral("Open Library: ") + info->detailAddress;
        return true;
    }

private:
    QString m_base;
    QString m_covers;
};

// ---------------------------------------------------------------------------

class GoogleBooksSource : public LookupSource
{
public:
    explicit GoogleBooksSource(QString base) : m_base(std::move(base)) {}
    QString id() const override { return QStringLiteral("googlebooks"); }
    QString displayName() const override { return QStringLiteral("Google Books"); }
    QString base() const override { return m_base; }

    QNetworkRequest searchRequest(const QString &words, const QString &isbn) const override
    {
        // Same query shape as OpenLibrarySource, with at most 20 volumes asked for.
        QString q = words.simplified();
        if (!isbn.isEmpty())
            q = (q.isEmpty() ? QString() : q + QLatin1Char(' ')) + QStringLiteral("isbn:") + isbn;
        if (q.isEmpty())
            return QNetworkRequest();
        return request(join(m_base, QStringLiteral("/books/v1/volumes?q=%1&maxResults=20")
                                        .arg(QString::fromLatin1(QUrl::toPercentEncoding(q)))));
    }

    // Reads one volume (its volumeInfo and saleInfo) into hit.
    void readVolume(const QJsonObject &volume, LookupHit &hit) const
    {
        const QJsonObject v = volume.value(QStringLiteral("volumeInfo")).toObject();
        StoreItemInfo &info = hit.info;
        info.title = jsonText(v.value(QStringLiteral("title"))).simplified();
        const QString subtitle = jsonText(v.value(QStringLiteral("subtitle"))).simplified();
        // A subtitle is added only to a title that exists, e.g. "Dune" and "A Novel" give "Dune: A
        // Novel".
        if (!subtitle.isEmpty() && !info.title.isEmpty())
            info.title += QStringLiteral(": ") + subtitle;
        info.authors = jsonTexts(v.value(QStringLiteral("authors")));
        info.publisher = jsonText(v.value(QStringLiteral("publisher"))).simplified();
        info.year = yearOf(jsonText(v.value(QStringLiteral("publishedDate"))));
        info.description = plainDescription(jsonText(v.value(QStringLiteral("description"))));
        info.pages = wholeNumber(v.value(QStringLiteral("pageCount")));
        info.language = jsonText(v.value(QStringLiteral("language"))).simplified();
        if (v.value(QStringLiteral("averageRating")).isDouble()) {
            const double r = v.value(QStringLiteral("averageRating")).toDouble();
            // Ratings from 0 to 5 become tenths, cut off: 4.5 gives 45 and 3.75 gives 37; starsOf
            // turns them into stars later.
            if (r >= 0 && r <= 5)
                info.rating = int(r * 10.0);
        }
        QString isbn10;
        for (const QJsonValue &idv : v.value(QStringLiteral("industryIdentifiers")).toArray()) {
            const QJsonObject id = idv.toObject();
            const QString type = jsonText(id.value(QStringLiteral("type")));
            const QString value = Isbn::normalized(jsonText(id.value(QStringLiteral("identifier"))));
            // The last non-empty ISBN_13 wins; an ISBN_10 is used only when no ISBN_13 was found.
            if (type == QLatin1String("ISBN_13") && !value.isEmpty())
                info.isbn = value;
            else if (type == QLatin1String("ISBN_10"))
                isbn10 = value;
        }
        if (info.isbn.isEmpty())
            info.isbn = isbn10;
        const QJsonObject links = v.value(QStringLiteral("imageLinks")).toObject();
        // Relative image and info links are resolved against the service's root address.
        const QUrl from = join(m_base, QStringLiteral("/"));
        hit.coverAddress = resolve(from, jsonText(links.value(QStringLiteral("thumbnail"))));
        info.coverAddress = hit.coverAddress;
        // Each larger size that resolves replaces the previous one, so the book gets the largest
        // present while the list keeps the thumbnail.
        for (const char *bigger : {"small", "medium", "large"})
            if (const QString a = resolve(from, jsonText(links.value(QLatin1String(bigger)))); !a.isEmpty())
                info.coverAddress = a;
        const QJsonValue amount = volume.value(QStringLiteral("saleInfo"))
                                      .toObject()
                                      .value(QStringLiteral("listPrice"))
                                      .toObject()
                                      .value(QStringLiteral("amount"));
        // A price is taken only when positive; otherwise the item keeps its default.
        if (amount.isDouble() && amount.toDouble() > 0)
            info.price = amount.toDouble();
        info.detailAddress = resolve(from, jsonText(v.value(QStringLiteral("infoLink"))));
        info.links = QStringLiteral("Google Books: ") + info.detailAddress;
        hit.title = info.title;
        if (!info.authors.isEmpty())
            hit.title += QStringLiteral(" - ") + info.authors.join(QStringLiteral(", "));
        const QString id = jsonText(volume.value(QStringLiteral("id")));
        // The volume id goes into a path, so only 1 to 64 letters, digits, '_' or '-' are
        // accepted; any other id leaves no detail address.
        static const QRegularExpression safeId(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
        if (safeId.match(id).hasMatch())
            hit.detailAddress = join(m_base, QStringLiteral("/books/v1/volumes/") + id).toString();
    }

    bool readResults(const QByteArray &body, const QString &, QList<LookupHit> *hits, QString *why) const override
    {
        QJsonObject o;
        if (!parseObject(body, &o, why))
            return false;
        const QJsonValue items = o.value(QStringLiteral("items"));
        // No "items" at all: nothing was found (the service leaves it out).
        if (items.isUndefined())
            return o.contains(QStringLiteral("totalItems")) || o.contains(QStringLiteral("kind"))
                       ? true
                       : (*why = QStringLiteral("the answer holds no list of books"), false);
        if (!items.isArray()) {
            *why = QStringLiteral("the answer holds no list of books");
            return false;
        }
        for (const QJsonValue &v : items.toArray()) {
            LookupHit hit;
            readVolume(v.toObject(), hit);
            // Volumes without a title are not listed.
            if (!hit.info.title.isEmpty())
                hits->append(hit);
        }
        return true;
    }

    bool readDetail(const QByteArray &body, const LookupHit &hit, StoreItemInfo *info, QString *why) const override
    {
        QJsonObject o;
        if (!parseObject(body, &o, why))
            return false;
        // Without a "volumeInfo" object the answer is not a volume and fails.
        if (!o.value(QStringLiteral("volumeInfo")).isObject()) {
            *why = QStringLiteral("the answer holds no book");
            return false;
        }
        LookupHit detail;
        readVolume(o, detail);
        // The detail fills what it has; the list's values stay otherwise.
        StoreItemInfo &d = detail.info;
        // The merge keeps the list's values unless the detail has its own: non-empty text and
        // lists, a year above 0, pages and rating from 0, a price above 0.
        StoreItemInfo merged = hit.info;
        auto take = [](QString &to, const QString &from) {
            if (!from.isEmpty())
                to = from;
        };
        take(merged.title, d.title);
        take(merged.publisher, d.publisher);
        take(merged.language, d.language);
        take(merged.isbn, d.isbn);
        take(merged.description, d.description);
        take(merged.coverAddress, d.coverAddress);
        take(merged.detailAddress, d.detailAddress);
        if (!d.authors.isEmpty())
            merged.authors = d.authors;
        if (d.year > 0)
            merged.year = d.year;
        if (d.pages >= 0)
            merged.pages = d.pages;
        if (d.rating >= 0)
            merged.rating = d.rating;
        if (d.price > 0)
            merged.price = d.price;
        // links are rebuilt from the merged detail address.
        merged.links = QStringLiteral("Google Books: ") + merged.detailAddress;
        *info = merged;
        return true;
    }

private:
    QString m_base;
};

// ---------------------------------------------------------------------------

class StoreSource : public LookupSource
{
public:
    explicit StoreSource(QString base) : m_base(std::move(base)) {}
    QString id() const override { return QStringLiteral("amazon"); }
    QString displayName() const override { return QStringLiteral("Amazon"); }
    QString base() const override { return m_base; }

    QNetworkRequest searchRequest(const QString &words, const QString &isbn) const override
    {
        // StorePages builds the keywords from words and ISBN; empty keywords give an invalid
        // request, meaning nothing to search.
        const QString keywords = StorePages::quickAddKeywords(words, isbn);
        if (keywords.isEmpty())
            return QNetworkRequest();
        return request(join(m_base, StorePages::bookstoreSearchPath(keywords)));
    }

    bool readResults(const QByteArray &body, const QString &, QList<LookupHit> *hits, QString *why) const override
    {
        // A page that is not HTML still parses; it simply lists nothing. One
        // past the reader's limits is refused.
        HtmlTree tree(body);
        // tree.error() gives the reason, which the session reports as an answer that could not be
        // read.
        if (!tree.ok()) {
            *why = tree.error();
            return false;
        }
        StorePages::ResultLists lists;
        StorePages::readResultPage(tree.root(), lists);
        const QUrl from = join(m_base, QStringLiteral("/"));
        // Title i with thumbnail i and product address i; a title without a
        // thumbnail is not listed.
        for (int i = 0; i < lists.titles.size() && i < lists.thumbnails.size(); ++i) {
            LookupHit hit;
            hit.title = lists.titles.at(i).simplified();
            hit.coverAddress = resolve(from, lists.thumbnails.at(i));
            hit.detailAddress = resolve(from, StorePages::productAddress(lists.addresses.value(i)));
            hit.info.links = QStringLiteral("Amazon: ") + hit.detailAddress;
            hits->append(hit);
        }
        return true;
    }

    bool readDetail(const QByteArray &body, const LookupHit &hit, StoreItemInfo *info, QString *why) const override
    {
        HtmlTree tree(body);
        if (!tree.ok()) {
            *why = tree.error();
            return false;
        }
        // read starts empty apart from links and the detail address, so the page's values replace
        // the hit's info instead of being merged into it.
        StoreItemInfo read;
        read.links = hit.info.links;
        read.detailAddress = hit.detailAddress;
        StorePages::readProductPage(tree.root(), read);
        // A page without a cover fails the book, unlike the JSON sources where the cover is
        // optional.
        if (read.coverAddress.isEmpty()) {
            // Without a recognised cover the program never builds the item.
            *why = QStringLiteral("the page shows no cover");
            return false;
        }
        read.coverAddress = resolve(QUrl(hit.detailAddress), read.coverAddress);
        *info = read;
        return true;
    }

private:
    QString m_base;
};

} // namespace

QStringList LookupSource::ids()
{
    // The order is the order the box lists them; LookupPrefs and setSource accept only these ids.
    return {QStringLiteral("openlibrary"), QStringLiteral("googlebooks"), QStringLiteral("amazon")};
}

QString LookupSource::nameOf(const QString &id)
{
    if (id == QLatin1String("openlibrary"))
        return QStringLiteral("Open Library");
    if (id == QLatin1String("googlebooks"))
        return QStringLiteral("Google Books");
    if (id == QLatin1String("amazon"))
        return QStringLiteral("Amazon");
    return QString();
}

std::unique_ptr<LookupSource> LookupSource::create(const QString &id, const ProgramFolders &folders)
{
    if (id == QLatin1String("openlibrary"))
        return std::make_unique<OpenLibrarySource>(Hosts::address(folders, QStringLiteral("openlibrary")),
                                                   Hosts::address(folders, QStringLiteral("openlibrary-covers")));
    if (id == QLatin1String("googlebooks"))
        return std::make_unique<GoogleBooksSource>(Hosts::address(folders, QStringLiteral("googlebooks")));
    if (id == QLatin1String("amazon"))
        return std::make_unique<StoreSource>(Hosts::address(folders, QStringLiteral("bookstore")));
    // An unknown id gives null, which setSource treats as keeping the present source.
    return nullptr;
}

QNetworkRequest LookupSource::detailRequest(const LookupHit &hit) const
{
    // An empty detail address gives a request with an invalid URL, which fetchItem takes as no
    // detail to read.
    return hit.detailAddress.isEmpty() ? QNetworkRequest() : request(QUrl(hit.detailAddress));
}

QNetworkRequest LookupSource::request(const QUrl &url)
{
    // An invalid URL gives a default request whose URL is invalid too, so callers test
    // url().isValid().
    if (!url.isValid())
        return QNetworkRequest();
    QNetworkRequest r(url);
    r.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tomeharbourage/%1").arg(QStringLiteral(TH_VERSION)));
    // Redirects are followed, up to five, but none from https to http.
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setMaximumRedirectsAllowed(5);
    return r;
}

QUrl LookupSource::join(const QString &base, const QString &pathAndQuery)
{
    QString b = base.trimmed();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    const QUrl url(b + pathAndQuery, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // The scheme is compared in lower case, and a URL without a host is refused along with any
    // other scheme.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QUrl();
    return url;
}

QString LookupSource::resolve(const QUrl &from, const QString &address)
{
    const QString a = address.trimmed();
    if (a.isEmpty())
        return QString();
    // A relative address is resolved against from, and one starting with "//" takes from's scheme;
    // the result must still be http or https with a host.
    const QUrl url = from.resolved(QUrl(a, QUrl::TolerantMode));
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QString();
    return url.toString();
}
