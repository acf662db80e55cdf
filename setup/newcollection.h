#pragma once

#include <QImage>
#include <QList>
#include <QString>

// The rules of the new-collection wizard, free of widgets.

// The extension of collection files.
inline QString collectionExtension()
{
    return QStringLiteral(".bth");
}

// documentsFolder (with its trailing "/") + "mybookcollection" + n + ".bth" for
// the first n from 1 to 999 999 for which neither that file nor the folder
// "mybookcollection" + n exists (the last one tried when all are taken).
QString defaultCollectionPath(const QString &documentsFolder);

// The path with ".bth" appended unless it already ends in ".bth" (case-sensitive,
// so "books.BTH" becomes "books.BTH.bth").
QString withCollectionExtension(const QString &path);

// The folder a new collection file's pictures go into (CPictureFolder, New):
// its folder + "/" + the file name without the extension ("a.b.bth" keeps its
// pictures in "a.b"), absolute.
QString pictureFolderOf(const QString &collectionPath);

// Checks the wizard's input in the order the user is told about problems.
enum class NewCollectionCheck {
    Ok,
    EmptyPath, // "Wrong database file name!"
    EmptyName, // "Wrong collection name!" (the name is empty once blanks are removed)
    Exists, // the file, the name without ".bth", or its picture folder is already there
};
// path is the typed path; on Ok, *finalPath (when given) receives it with its extension.
NewCollectionCheck checkNewCollection(const QString &path, const QString &name, QString *finalPath = nullptr);

// True when the text holds nothing but white space.
bool isBlankName(const QString &name);

// Collection pictures are 96 x 96.
constexpr int kCollectionIconSize = 96;

// A picture scaled into 96 x 96 keeping its aspect ratio (unchanged when it has that size).
QImage collectionIcon(const QImage &picture);

// The picture with the alpha channel of mask (scaled to the picture's size when
// it differs); a null mask leaves the picture as it is.
QImage withAlphaOf(const QImage &picture, const QImage &mask);

// One of the program's stock collection pictures.
struct StockPicture {
    int number = 0; // 1 to 15, from its file name
    QImage image; // 96 x 96, with the alpha of "aimg.png"
};

// "ctbook01.png" ... "ctbook15.png" from the images folder (with its trailing
// "/"), each made a collection icon and given the alpha channel of mask (the
// program's "aimg.png"). Pictures that fail to load are skipped.
QList<StockPicture> stockCollectionPictures(const QString &imagesFolder, const QImage &mask);

// The mask the stock pictures are cut with: "aimg.png" from the images folder.
QImage stockPictureMask(const QString &imagesFolder);
