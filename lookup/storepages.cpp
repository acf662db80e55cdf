/*
 * Reads store pages that have already been parsed into an HtmlNode tree, and builds the search
 * paths and keyword strings used to request them. Each reader passes a lambda to walkBelow, which
 * tests every node by tag, lowered id and class, and by its parent's and grandparent's tags. The
 * result walk fills three separate lists. The product walk fills one StoreItemInfo and leaves
 * unmatched members as they were. Small converters turn matched text into the rating, price, cover
 * address, pages, year and ISBN digits.
 */
#include "lookup/storepages.h"

#include "lookup/htmltree.h"

#include <QRegularExpression>
#include <QUrl>

namespace StorePages {

namespace {

QString lowerTag(const HtmlNode *n)
{
    // A null node gives an empty tag, so parent and grandparent tests at the root simply fail.
    return n ? n->tag.toLower() : QString();
}

// The text of x from index from up to, not including, the first of the stop
// characters at or after from (the end when there is none).
QString textBetween(const QString &x, int from, const QString &stops)
{
    if (from >= x.size())
        return QString();
    // Several stops may occur, so the nearest one is kept. For example, textBetween("Publisher: X
    // (May)", 10, ";(") stops at '(' and returns " X ".
    int end = int(x.size());
    for (const QChar c : stops) {
        const int i = int(x.indexOf(c, from));
        if (i >= 0 && i < end)
            end = i;
    }
    return x.mid(from, end - from);
}

void readBinding(const QString &x, const QString &format, StoreItemInfo &info)
{
    info.format = format;
    const QStringList parts = x.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Part 0 is the binding word itself. Every later part that parses as an integer overwrites
    // pages, so the last number wins: "Paperback: 320 pages" gives 320.
    for (int i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const int v = parts.at(i).toInt(&ok, 10);
        if (ok)
            info.pages = v;
    }
}

} // namespace

QString squeeze(const QString &s)
{
    return s.simplified();
}

void readResultPage(const HtmlNode *root, ResultLists &lists)
{
    // Each test is checked on its own, so one element may add to more than one list.
    walkBelow(root, [&](const HtmlNode *e) {
        const QString t = lowerTag(e);
        const QString k = e->attribute(QStringLiteral("class")).toLower();
        if (t == QLatin1String("img") && k == QLatin1String("productimage"))
            lists.thumbnails.append(e->attribute(QStringLiteral("src")));
        if (t == QLatin1String("h3") && k == QLatin1String("title"))
            lists.titles.append(e->plainText());
        if (t == QLatin1String("a") && k == QLatin1String("title"))
            lists.addresses.append(e->attribute(QStringLiteral("href")));
    });
}

QString coverRequestAddress(const QString &src)
{
    // Example: "img/123._SX.jpg" becomes "img/123." plus "jpg". A src with no '_' yields only
    // "jpg".
    const int cut = int(src.indexOf(QLatin1Char('_')));
    return (cut >= 0 ? src.left(cut) : QString()) + QStringLiteral("jpg");
}

int ratingFromTitle(const QString &title)
{
    bool ok = false;
    // Only the first three characters are read. A title like "4.5 out of 5 stars" gives 45, and
    // unreadable text gives 0 rather than -1.
    const double v = squeeze(title.left(3)).toDouble(&ok);
    return ok ? int(v * 10.0) : 0;
}

double priceFromText(const QString &text)
{
    QString kept;
    for (const QChar c : text)
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(','))
            kept += c;
    bool ok = false;
    const double v = kept.toDouble(&ok);
    return ok ? v : 0.0;
}

void readProductPage(const HtmlNode *root, StoreItemInfo &info, QStringList *coverRequests)
{
    walkBelow(root, [&](const HtmlNode *e) {
        const QString t = lowerTag(e);
        const QString i = e->attribute(QStringLiteral("id")).toLower();
        const QString k = e->attribute(QStringLiteral("class")).toLower();
        const HtmlNode *p = e->parent;
        const QString pt = lowerTag(p);
        // The parent's id and class are compared exactly as written, unlike the node's own id and
        // class, which are lowered.
        const QString pi = p ? p->attribute(QStringLiteral("id")) : QString();
        const QString pc = p ? p->attribute(QStringLiteral("class")) : QString();
        const QString gt = lowerTag(p ? p->parent : nullptr);

        // 1. Cover.
        if (t == QLatin1String("img") && i == QLatin1String("prodimage")) {
            const QString address = coverRequestAddress(e->attribute(QStringLiteral("src")));
            if (coverRequests)
                coverRequests->append(address);
            info.coverAddress = address;
        }
        // 2. Title.
        if (t == QLatin1String("span") && i == QLatin1String("btasintitle")) {
            const QString text = e->plainText();
            // Anything from the first '[' on is dropped before squeezing, and an empty result
            // leaves the title untouched.
            const int bracket = int(text.indexOf(QLatin1Char('[')));
            const QString title = squeeze(bracket >= 0 ? text.left(bracket) : text);
            if (!title.isEmpty())
                info.title = title;
        }
        // 3. Format from the title line.
        if (pt == QLatin1String("span") && pi == QLatin1String("btasintitle") && t == QLatin1String("span"))
            info.format = e->plainText();
        // 4. Rating.
        if (t == QLatin1String("span") && k.startsWith(QLatin1String("swsprite s_star")))
            info.rating = ratingFromTitle(e->attribute(QStringLiteral("title")));
        // 5. Authors, from the first matching span only.
        if (pt == QLatin1String("div") && pc == QLatin1String("buying") && t == QLatin1String("span")
            && info.authors.isEmpty()) {
            const QStringList parts = e->plainText().split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (QString part : parts) {
                part.remove(QStringLiteral("(Author)"), Qt::CaseInsensitive);
                part = squeeze(part);
                if (!part.isEmpty())
                    info.authors.append(part);
            }
        }
        // 6. The details list.
        if (gt == QLatin1String("div") && pt == QLatin1String("ul") && t == QLatin1String("li")) {
            const QString x = e->plainText();
            const QString l = x.toLower();
            if (l.startsWith(QLatin1String("paperback")))
                readBinding(x, QStringLiteral("Paperback"), info);
            if (l.startsWith(QLatin1String("hardcover")))
                readBinding(x, QStringLiteral("Hardcover"), info);
            if (l.startsWith(QLatin1String("publisher"))) {
                // 10 is the length of "Publisher:". The text runs up to the first ';' or '('.
                const QString publisher = squeeze(textBetween(x, 10, QStringLiteral(";(")));
                if (!publisher.isEmpty())
                    info.publisher = publisher;
                // The edition is the second ';' part cut at '('. For example, "Publisher: X; 2
                // edition (May 2010)" gives "2 edition".
                const QStringList parts = x.split(QLatin1Char(';'), Qt::SkipEmptyParts);
                if (parts.size() >= 2) {
                    const QString second = squeeze(parts.at(1));
                    const int paren = int(second.indexOf(QLatin1Char('(')));
                    const QString edition = squeeze(paren >= 0 ? second.left(paren) : second);
                    if (!edition.isEmpty())
                        info.edition = edition;
                }
                const QStringList words = x.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                if (!words.isEmpty()) {
                    bool ok = false;
                    // Reads the first four characters of the last word, so "2010)" gives 2010. A
                    // non-number sets year to 0, not -1.
                    const int year = squeeze(words.last()).left(4).toInt(&ok, 10);
                    info.year = ok ? year : 0;
                }
            }
            if (l.startsWith(QLatin1String("language"))) {
                // 9 is the length of "Language:".
                const QString language = squeeze(textBetween(x, 9, QStringLiteral(";")));
                if (!language.isEmpty())
                    info.language = language;
            }
            if (l.startsWith(QLatin1String("isbn-13"))) {
                // 8 is the length of "ISBN-13:". Hyphens are removed before squeezing.
                const QString isbn = squeeze(textBetween(x, 8, QStringLiteral(";")).remove(QLatin1Char('-')));
                if (!isbn.isEmpty())
                    info.isbn = isbn;
            }
        }
        // 7. Description.
        if (pi == QLatin1String("ps-content") && pc == QLatin1String("bucket") && t == QLatin1String("div")
            && k == QLatin1String("content"))
            info.description = e->plainText();
        // 8. Price.
        if (t == QLatin1String("span") && i == QLatin1String("actualpricevalue"))
            info.price = priceFromText(e->plainText());
    });
}

QStringList readImages(const HtmlNode *root, int site)
{
    QStringList images;
    walkBelow(root, [&](const HtmlNode *e) {
        if (lowerTag(e) != QLatin1String("img"))
            return;
        const QString src = e->attribute(QStringLiteral("src"));
        // For site 0 the "src" must contain "thumbs". For any other value, the class must be
        // "productimage".
        if (site == 0 ? src.contains(QLatin1String("thumbs"))
                      : e->attribute(QStringLiteral("class")).toLower() == QLatin1String("productimage"))
            images.append(src);
    });
    return images;
}

QString isbnDigitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    // An ISBN-10 may end in the check character X.
    const QString t = text.trimmed();
    // Nine digits followed by a trailing X or x count as an ISBN-10, stored with an upper-case
    // "X".
    if (digits.size() == 9 && (t.endsWith(QLatin1Char('X')) || t.endsWith(QLatin1Char('x'))))
        digits += QLatin1Char('X');
    return digits.size() == 10 || digits.size() == 13 ? digits : QString();
}

QString quickAddKeywords(const QString &a, const QString &b)
{
    // Joins both fields, turns commas into blanks and squeezes again. For example, "Qt, Book" with
    // an empty b becomes "Qt Book", then "Qt+Book".
    QString q = squeeze(a + QLatin1Char(' ') + b);
    q.replace(QLatin1Char(','), QLatin1Char(' '));
    q = squeeze(q);
    if (q.isEmpty())
        return QString();
    const QStringList parts = q.split(QLatin1Char(' '));
    // The first word is not percent-encoded. Squeezing leaves no empty parts, so the emptiness
    // check never skips anything here.
    QString keywords = parts.first();
    for (int i = 1; i < parts.size(); ++i)
        if (!parts.at(i).isEmpty())
            keywords += QLatin1Char('+') + QString::fromLatin1(QUrl::toPercentEncoding(parts.at(i)));
    return keywords;
}

QString bookstoreSearchPath(const QString &keywords)
{
    return QStringLiteral("/s/ref=nb_sb_noss?url=search-alias=stripbooks&field-keywords=") + keywords;
}

QString productAddress(const QString &address)
{
    const int q = int(address.lastIndexOf(QLatin1Char('?')));
    // q > 0 keeps an address that starts with "?" whole.
    return q > 0 ? address.left(q) : address;
}

QString panelKeywords(const QString &phrase)
{
    // Splitting at single blanks can produce empty parts. The later ones are skipped, so "a  b"
    // gives "a+b", but a leading blank leaves the first part empty.
    const QStringList parts = phrase.split(QLatin1Char(' '));
    QString keywords = parts.first();
    for (int i = 1; i < parts.size(); ++i)
        if (!parts.at(i).isEmpty())
            keywords += QLatin1Char('+') + parts.at(i);
    return keywords;
}

QString auctionSearchPath(const QString &keywords, int r1, int r2, int r3)
{
    // Example: r1=12, r2=3, r3=45 ends the path with "&_trksid=p45.c0.m3.l12".
    return QStringLiteral("/sch/i.html?_nkw=") + keywords + QStringLiteral("&_sacat=See-All-Categories")
           + QStringLiteral("&_trksid=p") + QString::number(r3) + QStringLiteral(".c0.m") + QString::number(r2)
           + QStringLiteral(".l") + QString::number(r1);
}

QString imageGridPage(const QStringList &images)
{
    const int n = int(images.size());
    // Rounds n up to a multiple of 5 while rows break every 4 cells. For example, n=7 gives 10
    // cells laid out as rows of 4, 4 and 2, and cells from n on stay empty.
    const int cells = (n + 4) / 5 * 5;
    QString page = QStringLiteral("<html><body><table><tr>");
    for (int c = 0; c < cells; ++c) {
        if (c != 0 && c % 4 == 0)
            page += QStringLiteral("</tr><tr>");
        page += QStringLiteral("<td width=\"140px\" align=\"center\">");
        if (c < n)
            page += QStringLiteral("<img class=\"img\" src=\"") + images.at(c).toHtmlEscaped()
                    + QStringLiteral("\" alt=\"Item image\" i=\"i\" itemprop=\"image\"><br>");
        page += QStringLiteral("</td>");
    }
    page += QStringLiteral("</tr></table></body></html>");
    return page;
}

} // namespace StorePages
