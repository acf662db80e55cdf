#pragma once

#include <QString>

class CCollectionDB;

// Creates a new collection file without the wizard: the default book
// structure, the given name, the stock picture, saved with the safe save.
enum class CreateResult {
    Created,
    BadName, // blank name
    BadPath, // empty path
    Exists, // the file or its picture folder is already there
    SaveFailed,
};

// path gains ".bth" as in the wizard; on Created, *finalPath holds it.
// error receives a short text for every result but Created.
CreateResult createCollectionFile(CCollectionDB &db, const QString &path, const QString &name,
                                  QString *finalPath = nullptr, QString *error = nullptr);
