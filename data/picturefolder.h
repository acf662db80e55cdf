#pragma once

#include <QString>
#include <QStringList>

// Where the pictures of a collection file live. Every place that names a
// collection's picture folder, its icon cache or its backup copies asks here.
//
// The folder sits beside the file and is named after the file:
//  - New files (and "Save as", restores and backups) use the name without the
//    extension, all of it: "Vol. 2.bth" keeps its pictures in "Vol. 2",
//    "Books 2.0.bth" in "Books 2.0". No two collection files share that name.
//  - Files written by earlier versions of the program kept their pictures in
//    the folder named with the part before the first dot ("Vol" for
//    "Vol.1.bth"). An existing file whose own folder ("Vol.1") does not exist
//    keeps using that first-dot folder when it exists and no "Vol.bth" beside
//    it claims it. Once "Vol.1" exists, it is the file's folder for good.
//  - The previous file a save keeps ("Vol. 2.bth.000") uses the folder of its
//    collection ("Vol. 2").
//  - A file without a name before the extension (".bth") uses
//    "<file name>.pictures", never the folder the file is in.
class CPictureFolder
{
public:
    enum Use {
        Existing, // an existing file: the first-dot folder of an earlier version may still be its folder
        New, // a file about to be made: always a folder of its own
    };

    // The folder's name (no path): also the base of the icon cache name and of
    // the backup copies ("<name>.bth0", ...).
    static QString name(const QString &filePath, Use use = Existing);
    // The folder's absolute path, without a trailing "/".
    static QString path(const QString &filePath, Use use = Existing);

    // The icon cache of a collection: appData + "/VorlixTH/" + identifier +
    // picture folder name + ".cch/" (a "/" or "\\" in the identifier, which
    // comes from the file, becomes "_").
    static QString iconCache(const QString &appData, const QString &collectionId, const QString &folderName);

    // The other collection files beside filePath whose pictures are, or may be,
    // in folder: files that resolve to it, and files of an earlier version
    // whose own folder is missing and whose first-dot folder it is. Nothing may
    // be deleted or replaced in folder while this list is not empty. Empty
    // when folder does not exist.
    static QStringList otherUsers(const QString &filePath, const QString &folder);

    // True when name ends in ".bth" (any letter case): the files counted as
    // collections when deciding who uses a folder.
    static bool isCollectionFileName(const QString &name);
};
