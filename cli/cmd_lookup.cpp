// Online lookup and barcodes: lookup, add and scan. lookup and add use the
// program's lookup sources, hosts and limits.
#include "cli/commands.h"
#include "cli/opencollection.h"
#include "cli/tool.h"
#include "app/appsettings.h"
#include "data/fieldtypes.h"
#include "data/valuetext.h"
#include "editing/imagelist.h"
#include "lookup/barcodereader.h"
#include "lookup/isbn.h"
#include "lookup/lookupfetcher.h"
#include "lookup/lookupitem.h"
#include "lookup/lookupprefs.h"
#include "lookup/lookupsession.h"
#include "lookup/lookupsource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// The lookups of a command end by this time.
class Deadline
{
public:
    explicit Deadline(int ms) : m_ms(ms) { m_clock.start(); }
    int seconds() const { return m_ms / 1000; }
    int left() const { return int(qMax<qint64>(0, m_ms - m_clock.elapsed())); }
    // The time limit of the next request: its own, within what is left.
    int requestTimeout() const { return qMax(1, qMin(CLookupFetcher::kTimeoutMs, left())); }

private:
    int m_ms;
    QElapsedTimer m_clock;
};

// The program's settings as far as the lookup reads them: the data folder
// and the application-data folder with their hosts.cfg files.
struct LookupSetup {
    CAppSettings settings;
    CLookupSession session;
    explicit LookupSetup(const QString &source)
        : settings(nullptr, ProgramFolders::locateDataFolder()), session(settings.folders())
    {
        session.setSource(source.isEmpty() ? LookupPrefs::source(settings.appDataFolder) : source);
    }
};

// What a source is asked for the text: an ISBN as its digits (an ISBN-10 as
// its ISBN-13 where the source needs one), anything else as words.
void splitQuery(const CLookupSession &session, const QString &text, QString *words, QString *isbn)
{
    const QString t = squeezed(text);
    static const QRegularExpression isbnLike(QStringLiteral("^[0-9][0-9 -]*[0-9Xx]$"));
    const QString normal = Isbn::normalized(t);
    if (isbnLike.match(t).hasMatch() && (normal.size() == 10 || normal.size() == 13)) {
        const QString as13 = Isbn::toIsbn13(normal);
        *isbn = session.sourceId() == QLatin1String("amazon") || as13.isEmpty() ? normal : as13;
        words->clear();
    } else {
        *words = t;
        isbn->clear();
    }
}

// Runs the event loop until done() holds.
void waitFor(const std::function<bool()> &done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
}

// Searches; the hits, or an empty list with why set on a failure.
QList<LookupHit> searchNow(CLookupSession &session, const QString &words, const QString &isbn, QString *why)
{
    bool finished = false;
    QList<LookupHit> hits;
    const auto a = QObject::connect(&session, &CLookupSession::searchDone, [&](const QList<LookupHit> &h) {
        hits = h;
        finished = true;
    });
    const auto b = QObject::connect(&session, &CLookupSession::searchFailed, [&](const QString &w) {
        *why = w;
        finished = true;
    });
    if (!session.search(words, isbn))
        finished = true;
    waitFor([&]() { return finished; });
    QObject::disconnect(a);
    QObject::disconnect(b);
    session.cancelSearch(); // the command needs no thumbnails
    return hits;
}

// The book of a hit with its details (without its cover); false with why on
// a failure.
bool fetchNow(CLookupSession &session, const LookupHit &hit, StoreItemInfo *info, QString *why)
{
    bool finished = false, ok = false;
    const auto a = QObject::connect(&session, &CLookupSession::itemReady, [&](const StoreItemInfo &i) {
        *info = i;
        ok = finished = true;
    });
    const auto b = QObject::connect(&session, &CLookupSession::itemFailed, [&](const QString &w) {
        *why = w;
        finished = true;
    });
    session.fetchItem(hit, false);
    waitFor([&]() { return finished; });
    QObject::disconnect(a);
    QObject::disconnect(b);
    return ok;
}

QJsonObject bookJson(const StoreItemInfo &info)
{
    QJsonObject o;
    o.insert(QStringLiteral("title"), info.title);
    o.insert(QStringLiteral("authors"), QJsonArray::fromStringList(info.authors));
    o.insert(QStringLiteral("publisher"), info.publisher);
    o.insert(QStringLiteral("year"), info.year > 0 ? QJsonValue(info.year) : QJsonValue());
    o.insert(QStringLiteral("isbn"), info.isbn);
    o.insert(QStringLiteral("pages"), info.pages >= 0 ? QJsonValue(info.pages) : QJsonValue());
    o.insert(QStringLiteral("language"), info.language);
    o.insert(QStringLiteral("description"), info.description);
    o.insert(QStringLiteral("cover"), info.coverAddress);
    o.insert(QStringLiteral("detail"), info.detailAddress);
    return o;
}

// The details of the hits (without their pictures: the list only names the
// covers), a few at a time, each in a session of its own, all within the
// command's time. infos gets a hit's details, failures why they did not come.
void fetchDetails(LookupSetup &setup, const QList<LookupHit> &hits, const Deadline &deadline,
                  QList<StoreItemInfo> &infos, QStringList &failures)
{
    constexpr int kAtOnce = 4;
    QList<int> waiting;
    for (int i = 0; i < hits.size(); ++i) {
        infos.append(hits.at(i).info);
        if (setup.session.source()->detailRequest(hits.at(i)).url().isValid())
            waiting.append(i);
    }
    const QString late = QStringLiteral("no answer within %1 seconds (--timeout)").arg(deadline.seconds());
    std::vector<std::unique_ptr<CLookupSession>> sessions;
    QHash<CLookupSession *, int> fetching; // the session and the hit it fetches
    auto startNext = [&](CLookupSession *s) {
        if (waiting.isEmpty() || deadline.left() == 0)
            return;
        const int i = waiting.takeFirst();
        fetching.insert(s, i);
        s->setTimeout(deadline.requestTimeout());
        s->fetchItem(hits.at(i), false);
    };
    for (int k = 0; k < kAtOnce && k < waiting.size(); ++k) {
        auto s = std::make_unique<CLookupSession>(setup.settings.folders());
        s->setSource(setup.session.sourceId());
        CLookupSession *raw = s.get();
        QObject::connect(raw, &CLookupSession::itemReady, raw, [&, raw](const StoreItemInfo &info) {
            infos[fetching.take(raw)] = info;
            startNext(raw);
        });
        QObject::connect(raw, &CLookupSession::itemFailed, raw, [&, raw](const QString &w) {
            // A request whose own limit was the lookup's end failed because the time is up.
            failures[fetching.take(raw)] = deadline.left() == 0 ? late : w;
            startNext(raw);
        });
        sessions.push_back(std::move(s));
    }
    for (const auto &s : sessions)
        startNext(s.get());
    QTimer wake; // wakes the wait when the time is up
    wake.setSingleShot(true);
    wake.start(deadline.left());
    waitFor([&]() { return fetching.isEmpty() || deadline.left() == 0; });
    for (auto it = fetching.cbegin(); it != fetching.cend(); ++it) {
        it.key()->cancelItem();
        failures[it.value()] = late;
    }
    for (const int i : std::as_const(waiting))
        failures[i] = late;
}

// The cover at the book's address into info.cover; false with why when it
// did not come or is no picture.
bool fetchCover(StoreItemInfo *info, const Deadline &deadline, QString *why)
{
    CLookupFetcher fetcher;
    bool finished = false;
    fetcher.get(LookupSource::request(QUrl(info->coverAddress)), CLookupFetcher::kPictureLimit,
                deadline.requestTimeout(), [&](const FetchResult &r) {
                    if (r.ok) {
                        info->cover = CLookupFetcher::decodePicture(r.body);
                        if (info->cover.isNull())
                            *why = QStringLiteral("the picture could not be read");
                    } else {
                        *why = r.error;
                    }
                    finished = true;
                });
    waitFor([&]() { return finished; });
    return !info->cover.isNull();
}

// The grid's thumbnail of a book added with its cover, made from the cover
// as the item form makes it; nth tells books added at once apart.
void setThumbnail(const CCollectionDB &db, ItemRec &item, const QImage &cover, int nth)
{
    const int images = db.findField(QStringLiteral("images"));
    if (cover.isNull() || images < 0 || images >= item.values.size())
        return;
    const qint32 picture = item.values.at(images).intList().value(0);
    if (picture <= 0)
        return;
    for (int i = 0; i < db.fields.size() && i < item.values.size(); ++i) {
        if (fieldTypeInfo(db.fields.at(i).type).kind != ValueKind::Icon)
            continue;
        IconValue icon;
        icon.imageNo = picture;
        icon.cacheKey = newCacheKey() + nth;
        icon.icon = cover.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        item.values[i] = FieldValue::ofIcon(icon);
        return;
    }
}

// A book found for an ISBN that add was given.
struct Found {
    QString isbn;
    StoreItemInfo info;
    QString noCover; // why the cover did not come
};

// Looks the ISBNs up one by one: the books found, a line for the report
// of each ISBN that brought none, and how many lookups failed.
QList<Found> lookUpIsbns(const Request &r, const Deadline &deadline, QStringList &report, int &failures)
{
    LookupSetup setup(r.source);
    QList<Found> found;
    for (const QString &given : std::as_const(r.isbns)) {
        const QString normal = Isbn::normalized(given);
        if (normal.size() != 10 && normal.size() != 13) {
            report << QStringLiteral("%1: not an ISBN").arg(given);
            ++failures;
            continue;
        }
        if (Isbn::hasWrongCheckDigit(normal))
            err() << "bth: " << given << ": warning: the check digit is wrong\n";
        if (deadline.left() == 0) {
            report << QStringLiteral("%1: failed: no time left (--timeout)").arg(given);
            ++failures;
            continue;
        }
        QString words, isbn, why;
        splitQuery(setup.session, normal, &words, &isbn);
        setup.session.setTimeout(deadline.requestTimeout());
        const QList<LookupHit> hits = searchNow(setup.session, words, isbn, &why);
        if (!why.isEmpty()) {
            report << QStringLiteral("%1: failed: %2").arg(given, why);
            ++failures;
            continue;
        }
        if (hits.isEmpty()) {
            report << QStringLiteral("%1: not found").arg(given);
            continue;
        }
        // The details first, then the cover on its own: a cover that does
        // not come does not cost the book.
        StoreItemInfo info;
        setup.session.setTimeout(deadline.requestTimeout());
        if (!fetchNow(setup.session, hits.first(), &info, &why)) {
            report << QStringLiteral("%1: failed: %2").arg(given, why);
            ++failures;
            continue;
        }
        QString noCover;
        if (!info.coverAddress.isEmpty())
            fetchCover(&info, deadline, &noCover);
        // The ISBN asked for when the source named none.
        if (info.isbn.isEmpty())
            info.isbn = normal;
        found.append({given, info, noCover});
    }
    return found;
}

// Adds the books found that the collection does not hold yet (or all of
// them); a line for the report of each. Returns how many were added.
int addBooks(CCollectionDB &db, const QList<Found> &found, bool allowDuplicates, QStringList &report)
{
    int added = 0;
    const int authors = db.findField(QStringLiteral("authors"));
    for (const Found &f : found) {
        if (!allowDuplicates && (LookupItem::findIsbn(db, f.isbn) >= 0 || LookupItem::findIsbn(db, f.info.isbn) >= 0)) {
            report << QStringLiteral("%1: skipped, already in the collection").arg(f.isbn);
            continue;
        }
        ItemPtr item = LookupItem::build(db, f.info);
        // Authors go in through the collection's person names, as the item form stores them.
        if (authors >= 0)
            if (QStringList *list = item->values[authors].textListPtr()) {
                QStringList names;
                for (const QString &a : std::as_const(*list))
                    if (const QString n = db.personFromText(a); !n.isEmpty())
                        names << n;
                *list = names;
            }
        setThumbnail(db, *item, f.info.cover, added);
        db.appendItem(item);
        db.modified = true;
        ++added;
        report << QStringLiteral("%1: added \"%2\"%3")
                      .arg(f.isbn, f.info.title,
                           !f.info.cover.isNull() ? QString()
                           : f.noCover.isEmpty()  ? QStringLiteral(" (no cover)")
                                                  : QStringLiteral(" (without its cover: %1)").arg(f.noCover));
    }
    return added;
}

} // namespace

int runLookup(Request &r)
{
    if (squeezed(r.files.join(QLatin1Char(' '))).isEmpty())
        return usageError(*r.command, QStringLiteral("lookup needs an ISBN or words"));
    const Deadline deadline(r.timeoutMs);
    LookupSetup setup(r.source);
    setup.session.setTimeout(deadline.requestTimeout());
    QString words, isbn, why;
    splitQuery(setup.session, r.files.join(QLatin1Char(' ')), &words, &isbn);
    const QList<LookupHit> hits = searchNow(setup.session, words, isbn, &why);
    if (!why.isEmpty()) {
        err() << "bth: the lookup failed: " << why << "\n";
        return Failed;
    }
    QList<StoreItemInfo> infos;
    QStringList failures(hits.size());
    fetchDetails(setup, hits, deadline, infos, failures);
    QJsonArray books;
    for (int i = 0; i < hits.size(); ++i) {
        const LookupHit &hit = hits.at(i);
        StoreItemInfo info = failures.at(i).isEmpty() ? infos.at(i) : hit.info;
        if (!failures.at(i).isEmpty())
            err() << "bth: " << hit.title << ": details not read: " << failures.at(i) << "\n";
        if (info.title.isEmpty())
            info.title = hit.title;
        if (info.detailAddress.isEmpty())
            info.detailAddress = hit.detailAddress;
        books.append(bookJson(info));
    }
    out() << QJsonDocument(books).toJson(QJsonDocument::Indented);
    if (books.isEmpty()) {
        err() << "bth: no book found\n";
        return Failed;
    }
    return Success;
}

int runAdd(Request &r)
{
    if (r.files.isEmpty())
        return usageError(*r.command, QStringLiteral("add needs a FILE"));
    // --title, --authors or KEY=VALUE: one item as given, without a lookup.
    const bool values = !r.assignments.isEmpty()
                        || std::any_of(r.files.cbegin() + 1, r.files.cend(),
                                       [](const QString &a) { return a.contains(QLatin1Char('=')); });
    if (r.isbns.isEmpty() && (values || r.files.size() > 1))
        return runAddItem(r);
    if (values)
        return usageError(*r.command, QStringLiteral("add takes either --isbn or the values of an item "
                                                     "(--title, --authors, KEY=VALUE), not both"));
    if (r.isbns.isEmpty())
        return usageError(*r.command, QStringLiteral("add needs --isbn ISBN, or --title, --authors or KEY=VALUE"));
    if (r.files.size() != 1)
        return usageError(*r.command, QStringLiteral("add needs exactly one FILE"));
    // The collection is read first for its password and the ISBNs it holds;
    // the lookups run without holding its lock.
    {
        Collection c(r, Pictures::Untouched);
        if (const int e = openCollection(r, c); e != kGoOn)
            return e;
    }
    const Deadline deadline(r.timeoutMs);
    QStringList report;
    int failures = 0;
    const QList<Found> found = lookUpIsbns(r, deadline, report, failures);
    int added = 0;
    const int e = found.isEmpty() ? kGoOn
                                  : rewrite(
                                      r,
                                      [&](CCollectionDB &db) {
                                          added = addBooks(db, found, r.allowDuplicates, report);
                                          return added ? kGoOn : int(Success);
                                      },
                                      QStringLiteral("saved "));
    for (const QString &line : std::as_const(report))
        out() << line << "\n";
    if (e > 0)
        return e;
    out() << added << " of " << r.isbns.size() << " added\n";
    return failures ? Failed : Success;
}

int runScan(Request &r)
{
    if (r.files.isEmpty())
        return usageError(*r.command, QStringLiteral("scan needs at least one PICTURE"));
    BarcodeReader reader;
    bool found = false;
    for (const QString &picture : std::as_const(r.files)) {
        QString why;
        const QStringList codes = reader.readPictureFile(picture, &why);
        if (!why.isEmpty())
            err() << "bth: " << picture << ": " << why << "\n";
        else if (codes.isEmpty())
            err() << "bth: " << picture << ": no barcode found\n";
        for (const QString &code : codes)
            out() << code << "\n";
        found = found || !codes.isEmpty();
    }
    return found ? Success : Failed;
}
