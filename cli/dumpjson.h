#pragma once
// bth dump: the whole collection as JSON.

#include "data/collectiondb.h"

#include <QJsonObject>

// Header, every field member, tabs, defaults, items with typed values,
// persons, filters with their groups and the view state; pictures as their
// sizes.
QJsonObject dumpJson(const CCollectionDB &db, qint32 version);
