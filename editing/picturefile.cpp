/*
 * Decides whether a path is a usable picture and reads it. check looks only at the file and the
 * image header and sets one problem code; load runs check first, decodes only when it passed, and
 * may scale down to a limit. message turns the problem code into translated text for the user, and
 * thumbnailOf makes the list-sized copy.
 */
#include "editing/picturefile.h"

#include "app/translator.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

PictureFile PictureFile::check(const QString &path)
{
    PictureFile result;
    const QFileInfo info(path);
    // The tests run from cheapest to costliest: file state, then size on disk, then format, then
    // dimensions.
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
        result.problem = Unreadable;
        return result;
    }
    if (info.size() == 0) {
        result.problem = Empty;
        return result;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (!reader.canRead()) {
        // A header without a size leaves size invalid and is not rejected here; load then bounds
        // the decoding itself.
        result.problem = reader.error() == QImageReader::FileNotFoundError ? Unreadable : NotPicture;
        return result;
    }
    result.size = reader.size();
    if (result.size.isValid()
        && (result.size.width() > kMaxSide || result.size.height() > kMaxSide
            || qint64(result.size.width()) * result.size.height() > kMaxPixels))
        result.problem = TooLarge;
    return result;
}

PictureFile PictureFile::load(const QString &path, QSize limit)
{
    PictureFile result = check(path);
    if (!result.ok())
        return result;
    // A fresh reader is needed because check's reader has already been used and is gone.
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    // A header that gave no size is held to the same bound while decoding.
    reader.setAllocationLimit(int(kMaxPixels * 4 / (1024 * 1024)));
    result.image = reader.read();
    if (result.image.isNull()) {
        result.problem = NotPicture;
        return result;
    }
    // size keeps the picture's own dimensions even after the scaling below, so a TooLarge message
    // and the caller see the real size.
    if (!result.size.isValid())
        result.size = result.image.size();
    // An invalid limit such as QSize() means no scaling. Pictures are only shrunk, never enlarged.
    if (limit.isValid() && (result.image.width() > limit.width() || result.image.height() > limit.height()))
        result.image = result.image.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return result;
}

QString PictureFile::message(const QString &path) const
{
    // Native separators show backslashes on Windows.
    const QString name = QDir::toNativeSeparators(path);
    switch (problem) {
    case None:
        return QString();
    case Unreadable:
        return thTr(QStringLiteral("The file %1 cannot be read.")).arg(name);
    case Empty:
        return thTr(QStringLiteral("The file %1 is empty.")).arg(name);
    case NotPicture:
        return thTr(QStringLiteral("The file %1 is not a picture that can be read.")).arg(name);
    case TooLarge:
        return thTr(QStringLiteral("The picture %1 is too large (%2 x %3 pixels)."))
            .arg(name)
            .arg(size.width())
            .arg(size.height());
    }
    // Reached only for a value outside the enum.
    return QString();
}

QImage thumbnailOf(const QImage &picture)
{
    if (picture.isNull())
        return QImage();
    // QImage::scaled also enlarges, so a small picture grows to fill the thumbnail square.
    return picture.scaled(PictureFile::kThumbnailSize, PictureFile::kThumbnailSize, Qt::KeepAspectRatio,
                          Qt::SmoothTransformation);
}
