#pragma once

#include <QString>

class CCollectionDB;

// Collections made from code: the sample collection of public-domain classics
// shipped with the program, and large varied collections for measurements.
// Both use the default book structure.

// Builds the sample collection (about 30 classics with a few cover pictures
// and thumbnails) and saves it safely at path. False, with error set, when it
// could not be written.
bool writeSampleCollection(CCollectionDB &db, const QString &path, QString *error);

// Fills db with the default structure and count items with varied realistic
// values (seeded, so every run makes the same collection). With thumbnails,
// every item gets an "Icon" value whose cache file is written into the image
// store's cache folder, which must be set.
void buildLargeCollection(CCollectionDB &db, int count, bool thumbnails);
