#pragma once

#include "data/collectiondb.h"
#include "lookup/storeiteminfo.h"

// Turning what a lookup found into a new item of a collection.
namespace LookupItem {

// A new item (not in the collection yet) with the collection's default
// values, filled through the fields' keys from info: a value is stored only
// when it is present and the field's type holds that kind of value. The
// cover, when info has one, goes into the image store and replaces the
// "images" list. Year 0 and a price of 0 count as absent.
ItemPtr build(CCollectionDB &db, const StoreItemInfo &info);

// The name a found language is stored under: an ISO 639 code ("en", "eng",
// "ger", "de-DE") as the language's name, in the form the "lang" field's
// choices hold it (a translated name only where they do), otherwise in
// English; anything else as it is.
QString languageName(const CCollectionDB &db, const QString &language);

// The item "Manual" makes: the defaults, then the title/author text in
// "title" and the ISBN text as typed in "id", each only when not empty.
ItemPtr manual(CCollectionDB &db, const QString &title, const QString &isbnText);

// The rating's stars: (rating + 5) / 10, rounded half up.
inline int starsOf(int rating)
{
    return (rating + 5) / 10;
}

// Index of an item whose "id" names the same ISBN (hyphens and blanks
// ignored, an ISBN-10 matching its ISBN-13), or -1.
int findIsbn(const CCollectionDB &db, const QString &isbn);

} // namespace LookupItem
