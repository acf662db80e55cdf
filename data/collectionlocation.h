#pragma once

#include "data/picturefolder.h"

#include <QString>

// Where the open collection lives: the collection file's absolute path (empty
// while the collection has no file yet) and the name of its picture folder,
// decided once by CPictureFolder when the location is made (a file written by
// an earlier version may keep its pictures in its first-dot folder). Every
// other part of the location is derived from these two by one function each.
class CollectionLocation
{
public:
    CollectionLocation() = default;

    // The location of the collection file at filePath (made absolute), with
    // the picture folder CPictureFolder gives it for use; Existing looks at
    // the disk. An empty filePath gives the empty location.
    static CollectionLocation ofFile(const QString &filePath, CPictureFolder::Use use = CPictureFolder::Existing);

    // False while the collection has no file.
    bool isSet() const { return !m_path.isEmpty(); }
    // The collection file, absolute; empty when not set.
    const QString &filePath() const { return m_path; }
    // The folder the file is in, without a trailing "/".
    QString folder() const;
    // The same with the trailing "/".
    QString folderPath() const;
    // The file's name ("Vol.2.bth").
    QString fileName() const;
    // The picture folder's name ("Vol.2", or "Vol" for a file of an earlier
    // version); also the base of the icon cache's and the backup copies' names.
    const QString &pictureFolderName() const { return m_pictureFolderName; }
    // The picture folder's path with the trailing "/".
    QString pictureFolder() const;
    // The icon cache (CPictureFolder::iconCache) of the collection with this
    // identifier, with the trailing "/".
    QString iconCacheFolder(const QString &appData, const QString &collectionId) const;

    bool operator==(const CollectionLocation &) const = default;

private:
    QString m_path;
    QString m_pictureFolderName;
    qsizetype m_slash = -1; // the last "/" of m_path
};
