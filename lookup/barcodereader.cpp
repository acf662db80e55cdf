#include "lookup/barcodereader.h"

#include "lookup/isbn.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <zbar.h>

#include <algorithm>
#include <cmath>

namespace {

// Pictures are read whole into memory: larger files are refused, and so are
// pictures of more pixels than a camera makes (a 16:9 picture of 100 MP).
constexpr qint64 kMaxPictureBytes = 200 * 1024 * 1024;
constexpr qint64 kMaxPicturePixels = 100'000'000;

} // namespace

struct BarcodeReader::Scanner {
    zbar::zbar_image_scanner_t *scanner = nullptr;
};

BarcodeReader::BarcodeReader() : m_scanner(new Scanner)
{
    m_scanner->scanner = zbar::zbar_image_scanner_create();
}

BarcodeReader::~BarcodeReader()
{
    if (m_scanner->scanner)
        zbar::zbar_image_scanner_destroy(m_scanner->scanner);
    delete m_scanner;
}

QStringList BarcodeReader::read(const QImage &grey)
{
    QStringList texts;
    if (!m_scanner->scanner || grey.isNull() || grey.format() != QImage::Format_Grayscale8)
        return texts;
    // zbar reads rows of exactly the picture's width (QImage pads rows to 4 bytes).
    const int w = grey.width(), h = grey.height();
    QByteArray packed;
    const uchar *data = grey.constBits();
    if (grey.bytesPerLine() != w) {
        packed.resize(qsizetype(w) * h);
        for (int y = 0; y < h; ++y)
            std::copy_n(grey.constScanLine(y), w, packed.data() + qsizetype(y) * w);
        data = reinterpret_cast<const uchar *>(packed.constData());
    }
    zbar::zbar_image_t *image = zbar::zbar_image_create();
    zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image, unsigned(w), unsigned(h));
    zbar::zbar_image_set_data(image, data, size_t(w) * size_t(h), nullptr);
    if (zbar::zbar_scan_image(m_scanner->scanner, image) > 0) {
        const zbar::zbar_symbol_set_t *results = zbar::zbar_image_scanner_get_results(m_scanner->scanner);
        for (const zbar::zbar_symbol_t *symbol = zbar::zbar_symbol_set_first_symbol(results); symbol;
             symbol = zbar::zbar_symbol_next(symbol)) {
            const zbar::zbar_symbol_type_t type = zbar::zbar_symbol_get_type(symbol);
            if (type == zbar::ZBAR_NONE || type == zbar::ZBAR_PARTIAL)
                continue;
            texts << QString::fromUtf8(zbar::zbar_symbol_get_data(symbol),
                                       int(zbar::zbar_symbol_get_data_length(symbol)));
        }
    }
    zbar::zbar_image_scanner_recycle_image(m_scanner->scanner, image);
    zbar::zbar_image_destroy(image);
    return texts;
}

QStringList BarcodeReader::readPicture(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QImage grey = picture.format() == QImage::Format_Grayscale8
                            ? picture
                            : picture.convertToFormat(QImage::Format_Grayscale8);
    // A phone photo is large and its code may be small or large in it: first
    // a size at which a code across part of the picture has bars of a few
    // pixels, then the full size, then smaller; a small picture is also
    // tried enlarged.
    const int longSide = std::max(grey.width(), grey.height());
    QList<int> sides;
    auto add = [&](int side) {
        if (side >= 16 && !sides.contains(side))
            sides << side;
    };
    add(std::min(longSide, 1600));
    add(longSide);
    add(std::min(longSide, 800));
    if (longSide < 600)
        add(longSide * 2);
    for (int side : std::as_const(sides)) {
        QImage scaled;
        if (side == longSide) {
            scaled = grey;
        } else {
            // Smooth scaling averages the pixels it shrinks and interpolates
            // the ones it enlarges.
            const double f = double(side) / longSide;
            const QSize size(std::max(1, int(grey.width() * f)), std::max(1, int(grey.height() * f)));
            scaled = grey.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            if (scaled.format() != QImage::Format_Grayscale8)
                scaled = scaled.convertToFormat(QImage::Format_Grayscale8);
        }
        QStringList codes;
        for (const QString &code : read(scaled))
            if (!code.isEmpty() && !codes.contains(code))
                codes << code;
        if (!codes.isEmpty())
            return codes;
    }
    return {};
}

QStringList BarcodeReader::readPictureFile(const QString &path, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return QStringList();
    };
    if (error)
        error->clear();
    // Only plain files: a device or pipe could send bytes without end.
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) || file.isSequential())
        return fail(QStringLiteral("The picture cannot be read."));
    if (file.size() > kMaxPictureBytes)
        return fail(QStringLiteral("The picture is too large."));
    {
        // The header tells the size before anything is decoded.
        QImageReader header(&file);
        const QSize size = header.size();
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels)
            return fail(QStringLiteral("The picture is too large."));
    }
    file.seek(0);
    const QByteArray bytes = file.read(kMaxPictureBytes);
    if (bytes.size() != file.size())
        return fail(QStringLiteral("The picture cannot be read."));
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // As the camera saw it: a photo turned by its EXIF orientation.
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels)
        return fail(QStringLiteral("The picture is too large."));
    // Qt decodes into 4 bytes a pixel and refuses pictures above its
    // allocation limit: those are decoded as large as the limit allows.
    const qint64 limitPixels = qint64(QImageReader::allocationLimit()) * 1024 * 1024 / 4;
    if (size.isValid() && limitPixels > 0 && qint64(size.width()) * size.height() > limitPixels) {
        const double f = std::sqrt(double(limitPixels) / (double(size.width()) * size.height())) * 0.99;
        reader.setScaledSize(QSize(std::max(1, int(size.width() * f)), std::max(1, int(size.height() * f))));
    }
    const QImage picture = reader.read();
    if (picture.isNull() || qint64(picture.width()) * picture.height() > kMaxPicturePixels)
        return fail(QStringLiteral("This file is not a picture."));
    return readPicture(picture.convertToFormat(QImage::Format_Grayscale8));
}

QString BarcodeReader::preferredCode(const QStringList &codes)
{
    for (auto it = codes.crbegin(); it != codes.crend(); ++it) {
        const QString &code = *it;
        if (Isbn::isBookEan(code) && Isbn::isValid(code))
            return code;
    }
    return codes.isEmpty() ? QString() : codes.last();
}
