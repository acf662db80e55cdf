#include "data/pngwalk.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QImageReader>

#include <cstring>

namespace {

const char kPngSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
// The last chunk of every PNG: length 0, "IEND", and its fixed checksum.
const char kPngEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', '\xae', 'B', '`', '\x82'};

enum class PngWalk { Ok, PastEnd, Broken };

quint32 be32(const char *p)
{
    return (quint32(uchar(p[0])) << 24) | (quint32(uchar(p[1])) << 16) | (quint32(uchar(p[2])) << 8) | uchar(p[3]);
}

bool chunkName(const char *p)
{
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
            return false;
    }
    return true;
}

// Walks the chunks of the PNG starting at start: finds where it ends and its
// width and height. PastEnd when its chunks, sound so far, run past the end
// of the device; Broken when they are not chunks at all.
PngWalk walkPng(QIODevice *d, qint64 start, qint64 *end, quint32 *width, quint32 *height)
{
    const qint64 size = d->size();
    char head[8];
    if (!d->seek(start) || d->read(head, 8) != 8)
        return PngWalk::PastEnd;
    if (memcmp(head, kPngSignature, 8) != 0)
        return PngWalk::Broken;
    qint64 pos = start + 8;
    for (bool first = true;; first = false) {
        if (!d->seek(pos) || d->read(head, 8) != 8)
            return PngWalk::PastEnd;
        const quint32 length = be32(head);
        if (length > 0x7FFFFFFFu || !chunkName(head + 4))
            return PngWalk::Broken;
        if (first) {
            char dims[8];
            if (memcmp(head + 4, "IHDR", 4) != 0 || length != 13)
                return PngWalk::Broken;
            if (d->read(dims, 8) != 8)
                return PngWalk::PastEnd;
            *width = be32(dims);
            *height = be32(dims + 4);
        }
        const qint64 next = pos + 12 + qint64(length);
        if (next > size)
            return PngWalk::PastEnd;
        if (memcmp(head + 4, "IEND", 4) == 0) {
            *end = next;
            return PngWalk::Ok;
        }
        pos = next;
    }
}

// The position just after the first PNG end marker at or after from, or -1.
qint64 findPngEnd(QIODevice *d, qint64 from)
{
    if (auto *buf = qobject_cast<QBuffer *>(d)) {
        const qsizetype at = buf->data().indexOf(QByteArrayView(kPngEnd, 12), from);
        return at < 0 ? -1 : qint64(at) + 12;
    }
    constexpr qint64 kBlock = 1 << 16;
    QByteArray carry;
    qint64 pos = from;
    if (!d->seek(from))
        return -1;
    for (;;) {
        const QByteArray block = d->read(kBlock);
        if (block.isEmpty())
            return -1;
        const QByteArray hay = carry + block;
        const qsizetype at = hay.indexOf(QByteArrayView(kPngEnd, 12));
        if (at >= 0)
            return pos - carry.size() + at + 12;
        pos += block.size();
        carry = hay.right(11);
    }
}

} // namespace

PictureRead readPng(QDataStream &in, QImage *image, qint64 *pixelsLeft)
{
    QIODevice *d = in.device();
    if (!d || d->isSequential()) {
        // Not a file or a buffer: read as the stream reads it, unchecked.
        *image = d ? QImageReader(d, "png").read() : QImage();
        return image->isNull() ? PictureRead::Truncated : PictureRead::Ok;
    }
    const qint64 start = d->pos();
    qint64 end = 0;
    quint32 width = 0, height = 0;
    const PngWalk walk = walkPng(d, start, &end, &width, &height);
    if (walk == PngWalk::Ok) {
        const qint64 pixels = qint64(width) * qint64(height);
        if (pixels > *pixelsLeft)
            return PictureRead::TooLarge;
        *pixelsLeft -= pixels;
        d->seek(start);
        const QByteArray png = d->read(end - start);
        d->seek(end);
        *image = QImage::fromData(png, "PNG");
        return image->isNull() ? PictureRead::Damaged : PictureRead::Ok;
    }
    // The chunks do not lead to the end: look for the end marker instead. When
    // there is none, a picture whose chunks ran past the end of the file is
    // cut short with it; a picture that is not made of chunks is lost.
    const qint64 found = findPngEnd(d, start);
    if (found < 0) {
        d->seek(d->size());
        return walk == PngWalk::PastEnd ? PictureRead::Truncated : PictureRead::Lost;
    }
    d->seek(found);
    *image = QImage();
    return PictureRead::GuessedEnd;
}
