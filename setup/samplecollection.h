#pragma once

#include <QString>

class CCollectionDB;

// The sample collection of public-domain classics shipped with the program,
// made from code with the default book structure.

// Builds the sample collection (about 30 classics with a few cover pictures
// and thumbnails) and saves it safely at path. False, with error set, when it
// could not be written.
bool writeSampleCollection(CCollectionDB &db, const QString &path, QString *error);
