#pragma once

// What the collection file's reader and writer share with the rest of
// data/collectionfile.cpp; used by those files only.

class CCollectionDB;

namespace CollectionFormat {

// The start of every collection file, after its length: 25 characters and the zero.
inline constexpr char kMagic[26] = "BooksTomeharbourageFile->";

// Points the collection's image store at the collection (whose location it
// then works in) and makes the icon cache, and the picture folder too when
// createImageFolder.
void pointStorage(CCollectionDB &db, bool createImageFolder);

} // namespace CollectionFormat
