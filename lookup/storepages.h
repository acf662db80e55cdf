#pragma once

#include "lookup/storeiteminfo.h"

#include <QList>
#include <QString>
#include <QStringList>

struct HtmlNode;

// The bookstore's and the auction site's pages, read the way the program
// always has: elements recognised by tag, "id", "class" and their parent and
// grandparent, matched literally.
namespace StorePages {

// What a bookstore search result page lists. Pictures are the addresses the
// thumbnails' "src" name (they are fetched, not rendered).
struct ResultLists {
    QStringList titles;
    QStringList addresses;
    QStringList thumbnails;
};

// The result-page walk below root (the document element).
void readResultPage(const HtmlNode *root, ResultLists &lists);

// The product-page walk below root into info. Each matching cover image adds
// the address to request to coverRequests (rule 1: the "src" cut before its
// first "_" plus "jpg").
void readProductPage(const HtmlNode *root, StoreItemInfo &info, QStringList *coverRequests = nullptr);

// The image walk of the web search panel: site 0 is the auction site, 1 the
// bookstore.
QStringList readImages(const HtmlNode *root, int site);

// The conversions of the product-page walk, one function each.
QString coverRequestAddress(const QString &src);
int ratingFromTitle(const QString &title);
double priceFromText(const QString &text);

// squeeze: trimmed, inner white-space runs turned into one blank.
QString squeeze(const QString &s);

// The search keywords of the quick-add dialog for the title/author text A and
// the ISBN digits B: empty when there is nothing to search; otherwise the
// first word as typed and each further one as "+" and its percent-encoding.
QString quickAddKeywords(const QString &a, const QString &b);
// The ISBN text's digits when exactly 10 or 13 remain (an ISBN-10's last
// may be the check character X, kept as "X"); otherwise empty.
QString isbnDigitsOf(const QString &text);
// The bookstore search path and query for keywords (appended to the host).
QString bookstoreSearchPath(const QString &keywords);
// A product address with everything from its last "?" on dropped (when that
// "?" is not its first character).
QString productAddress(const QString &address);

// The web search panel's keywords: the phrase split at single blanks; the
// first part as it is, each further non-empty part after a "+" (no encoding).
QString panelKeywords(const QString &phrase);
// The auction site's search path for keywords with the three pseudo-random
// numbers (r1, r3 below 9999, r2 below 999).
QString auctionSearchPath(const QString &keywords, int r1, int r2, int r3);
// The panel's page of found pictures: rows of four cells, the cell count
// padded to a multiple of 5. Addresses are HTML-escaped.
QString imageGridPage(const QStringList &images);

} // namespace StorePages
