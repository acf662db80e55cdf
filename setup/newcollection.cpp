/*
 * Path and picture helpers for creating a new collection. checkNewCollection decides whether a
 * path and name can be used: it adds the extension and refuses the path if the file, the same path
 * without the extension, or the picture folder already exists. defaultCollectionPath picks the
 * first free numbered file name in a folder. The picture helpers scale images to the collection
 * icon size, give stock pictures their alpha from a mask, and load the numbered stock pictures.
 */
#include "setup/newcollection.h"

#include "data/picturefolder.h"

#include <QFileInfo>

namespace {

// Anything already at the path blocks it: a folder where the file or its
// picture folder should go, or a file where the picture folder should go.
bool taken(const QString &path)
{
    // QFileInfo::exists is true for files and folders alike.
    return QFileInfo::exists(path);
}

QString withoutExtension(const QString &path)
{
    // Only a trailing extension is removed; any other path is returned unchanged.
    return path.endsWith(collectionExtension()) ? path.left(path.size() - collectionExtension().size()) : path;
}

} // namespace

QString pictureFolderOf(const QString &collectionPath)
{
    return CPictureFolder::path(collectionPath, CPictureFolder::New);
}

QString defaultCollectionPath(const QString &documentsFolder)
{
    QString base;
    // Tries mybookcollection1, then 2, and so on. For example, if mybookcollection1 with the
    // extension exists, the result is mybookcollection2 with the extension. A number is skipped if
    // either the file or a folder of the bare name is there.
    for (int n = 1; n <= 999999; ++n) {
        base = documentsFolder + QStringLiteral("mybookcollection") + QString::number(n);
        if (!taken(base + collectionExtension()) && !taken(base))
            break;
    }
    return base + collectionExtension();
}

QString withCollectionExtension(const QString &path)
{
    return path.endsWith(collectionExtension()) ? path : path + collectionExtension();
}

bool isBlankName(const QString &name)
{
    for (const QChar c : name)
        if (!c.isSpace())
            return false;
    return true;
}

NewCollectionCheck checkNewCollection(const QString &path, const QString &name, QString *finalPath)
{
    // An empty path is reported before a blank name when both are wrong.
    if (path.isEmpty())
        return NewCollectionCheck::EmptyPath;
    if (isBlankName(name))
        return NewCollectionCheck::EmptyName;
    const QString full = withCollectionExtension(path);
    if (taken(full) || taken(withoutExtension(full)) || taken(pictureFolderOf(full)))
        return NewCollectionCheck::Exists;
    if (finalPath)
        *finalPath = full;
    return NewCollectionCheck::Ok;
}

QImage collectionIcon(const QImage &picture)
{
    // A null or already square picture of the right size is returned as it is. Others are scaled
    // inside the square keeping their aspect, so a non-square picture ends up smaller on one side.
    if (picture.isNull() || picture.size() == QSize(kCollectionIconSize, kCollectionIconSize))
        return picture;
    return picture.scaled(kCollectionIconSize, kCollectionIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage withAlphaOf(const QImage &picture, const QImage &mask)
{
    if (picture.isNull() || mask.isNull())
        return picture;
    // The mask is stretched to the picture's size ignoring its aspect, and its alpha replaces the
    // picture's own.
    QImage alpha = mask.convertToFormat(QImage::Format_Alpha8);
    if (alpha.size() != picture.size())
        alpha = alpha.scaled(picture.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    out.setAlphaChannel(alpha);
    return out;
}

QImage stockPictureMask(const QString &imagesFolder)
{
    return QImage(imagesFolder + QStringLiteral("aimg.png"));
}

QList<StockPicture> stockCollectionPictures(const QString &imagesFolder, const QImage &mask)
{
    QList<StockPicture> list;
    // Loads ctbook01 to ctbook15 with two-digit numbers. A file that fails to load is skipped but
    // keeps its number's place empty, so a missing ctbook03 gives the numbers 1, 2 and 4.
    for (int n = 1; n <= 15; ++n) {
        const QString file = imagesFolder + QStringLiteral("ctbook%1.png").arg(n, 2, 10, QLatin1Char('0'));
        const QImage img(file);
        if (img.isNull())
            continue;
        list.append(StockPicture{n, withAlphaOf(collectionIcon(img), mask)});
    }
    return list;
}
