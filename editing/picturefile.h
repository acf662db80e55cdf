#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// A picture file the user picks to add to a picture list: read only after its
// header shows a picture of a size that can be held, so that a damaged,
// foreign or enormous file is refused with a reason instead of being decoded.
struct PictureFile {
    enum Problem {
        None,
        Unreadable, // missing, or cannot be opened
        Empty, // no bytes
        NotPicture, // no picture format recognised, or the picture cannot be decoded
        TooLarge, // width or height above kMaxSide, or more than kMaxPixels pixels
    };

    // The largest picture read: 64 Mi pixels (256 MiB decoded at 4 bytes a
    // pixel, Qt's own allocation limit) and no side above 32767 pixels.
    static constexpr qint64 kMaxPixels = qint64(64) * 1024 * 1024;
    static constexpr int kMaxSide = 32767;

    // The thumbnail size of the editors.
    static constexpr int kThumbnailSize = 80;

    Problem problem = None;
    // The size the file's header gives (invalid when it gives none).
    QSize size;
    QImage image;

    bool ok() const { return problem == None; }

    // Checks the file from its header and, when it is acceptable, decodes it.
    // With a valid limit the picture is scaled to fit within it (aspect ratio
    // kept, smooth scaling).
    static PictureFile load(const QString &path, QSize limit = QSize());
    // Only the check of the header; image stays empty.
    static PictureFile check(const QString &path);

    // The message that tells the user why the file was refused (translated);
    // empty when there is no problem.
    QString message(const QString &path) const;
};

// The picture scaled to fit within the editors' 80 x 80 thumbnails, aspect
// ratio kept, smooth scaling; an empty picture gives an empty thumbnail.
QImage thumbnailOf(const QImage &picture);
