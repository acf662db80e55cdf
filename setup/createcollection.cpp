/*
 * Creates and saves a new collection file in one call, with no dialog. The path and name are
 * checked first, and a refused check returns before the collection is touched. After that the
 * collection is rebuilt with the default structure, given its name, stock picture and location,
 * and saved. On a failed save the collection keeps the new structure and location in memory, and
 * only a picture folder that this save created is removed.
 */
#include "setup/createcollection.h"

#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "setup/defaultstructure.h"
#include "setup/newcollection.h"

#include <QDir>
#include <QFileInfo>

CreateResult createCollectionFile(CCollectionDB &db, const QString &path, const QString &name, QString *finalPath,
                                  QString *error)
{
    // Stores the text only when the caller asked for one, then hands back the result so each
    // failure can be returned in one statement.
    auto fail = [error](CreateResult r, const QString &text) {
        if (error)
            *error = text;
        return r;
    };
    QString full;
    switch (checkNewCollection(path, name, &full)) {
    case NewCollectionCheck::EmptyPath:
        return fail(CreateResult::BadPath, QStringLiteral("Wrong database file name!"));
    case NewCollectionCheck::EmptyName:
        return fail(CreateResult::BadName, QStringLiteral("Wrong collection name!"));
    case NewCollectionCheck::Exists:
        return fail(CreateResult::Exists, QStringLiteral("Files or folders for new collection already exists!"));
    case NewCollectionCheck::Ok:
        break;
    }

    // The structure has to exist before the header is set, because the picture comes from the
    // images folder of this same collection.
    buildDefaultStructure(db);
    setNewCollectionHeader(db, name, collectionIcon(defaultCollectionPicture(db.folders().images())));

    const QFileInfo fi(full);
    db.location = CollectionLocation::ofFile(fi.absoluteFilePath(), CPictureFolder::New);
    // A save that fails leaves nothing that would block the next try: the
    // picture folder it made goes again (rmdir removes only an empty one).
    const QString pictures = db.location.pictureFolder();
    const bool hadPictures = !pictures.isEmpty() && QFileInfo::exists(pictures);
    QString why;
    if (!CollectionFile::save(db, &why)) {
        if (!pictures.isEmpty() && !hadPictures)
            QDir().rmdir(pictures);
        return fail(CreateResult::SaveFailed, why);
    }
    // The caller's path is written only on success, and it is the absolute form of the path with
    // the extension added.
    if (finalPath)
        *finalPath = fi.absoluteFilePath();
    return CreateResult::Created;
}
