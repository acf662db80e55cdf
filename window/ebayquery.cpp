/*
 * Builds the search address for an item on the auction site: words() splits the title and id,
 * query() joins them percent-encoded after "book" and adds the category and tracking parts, and
 * address() puts that query under the search page path on the given host. addressOfItem() first
 * takes the two texts from the item's fields.
 */
#include "window/ebayquery.h"

#include "data/collectiondb.h"
#include "data/valuetext.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace EBayQuery {

Tracking Tracking::random()
{
    QRandomGenerator *g = QRandomGenerator::global();
    return Tracking{int(g->bounded(9999)), int(g->bounded(999)), int(g->bounded(9999))};
}

QStringList words(const QString &title, const QString &id)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return title.split(blanks, Qt::SkipEmptyParts) + id.split(blanks, Qt::SkipEmptyParts);
}

QByteArray query(const QString &title, const QString &id, const Tracking &tracking)
{
    QByteArray q("_nkw=book");
    // Each word is encoded on its own and joined by a literal "+", so a "+" inside a word becomes
    // %2B and is not read as a separator.
    for (const QString &word : words(title, id))
        q += '+' + QUrl::toPercentEncoding(word);
    q += "&_sacat=See-All-Categories";
    q += "&_trksid=p" + QByteArray::number(tracking.a) + ".c0.m" + QByteArray::number(tracking.b) + ".l"
         + QByteArray::number(tracking.c);
    return q;
}

QUrl address(const QString &host, const QString &title, const QString &id, const Tracking &tracking)
{
    QUrl url(host);
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path + QStringLiteral("/sch/i.html"));
    // Already encoded: the words' own "&", "+" and "#" stay encoded.
    url.setQuery(QString::fromLatin1(query(title, id, tracking)), QUrl::StrictMode);
    return url;
}

QUrl addressOfItem(const QString &host, const CCollectionDB &db, const ItemRec &item, const Tracking &tracking)
{
    auto text = [&db, &item](const QString &key) {
        const int f = db.findField(key);
        if (f < 0 || f >= item.values.size())
            return QString();
        // As stored: the address goes to the site, not to the user.
        const FieldDef &field = db.fields.at(f);
        return cellText(field.type, field.choices, item.values.at(f));
    };
    return address(host, text(QStringLiteral("title")), text(QStringLiteral("id")), tracking);
}

} // namespace EBayQuery
