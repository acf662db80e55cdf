#pragma once
// bth verify: the rules a readable collection file must keep to be sound.

#include "data/collectiondb.h"

#include <QString>
#include <QStringList>

// What makes a readable file unsound, a sentence each: damaged pictures,
// bytes after the end, unknown field types, repeated keys, tabs and filter
// fields that do not exist, pictures missing from imageFolder.
QStringList problems(const CCollectionDB &db, qint64 trailing, const QStringList &damagedPictures,
                     const QString &imageFolder);
