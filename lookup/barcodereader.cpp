#include "lookup/barcodereader.h"

#include "lookup/isbn.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <zbar.h>

#include <algorithm>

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

QStringList BarcodeReader::read(const cv::Mat &grey)
{
    QStringList texts;
    if (!m_scanner->scanner || grey.empty() || grey.type() != CV_8UC1)
        return texts;
    // zbar reads rows of exactly the picture's width.
    const cv::Mat packed = grey.isContinuous() ? grey : grey.clone();
    zbar::zbar_image_t *image = zbar::zbar_image_create();
    zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image, unsigned(packed.cols), unsigned(packed.rows));
    zbar::zbar_image_set_data(image, packed.data, size_t(packed.cols) * size_t(packed.rows), nullptr);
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

QStringList BarcodeReader::readPicture(const cv::Mat &grey)
{
    if (grey.empty() || grey.type() != CV_8UC1)
        return {};
    // A phone photo is large and its code may be small or large in it: first
    // a size at which a code across part of the picture has bars of a few
    // pixels, then the full size, then smaller; a small picture is also
    // tried enlarged.
    const int longSide = std::max(grey.cols, grey.rows);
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
        cv::Mat scaled;
        if (side == longSide) {
            scaled = grey;
        } else {
            const double f = double(side) / longSide;
            const cv::Size size(std::max(1, int(grey.cols * f)), std::max(1, int(grey.rows * f)));
            cv::resize(grey, scaled, size, 0, 0, f < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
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
    cv::Mat grey;
    try {
        const cv::Mat raw(1, int(bytes.size()), CV_8UC1, const_cast<char *>(bytes.constData()));
        grey = cv::imdecode(raw, cv::IMREAD_GRAYSCALE);
    } catch (const cv::Exception &) {
        grey.release();
    }
    if (grey.empty() || qint64(grey.cols) * grey.rows > kMaxPicturePixels)
        return fail(QStringLiteral("This file is not a picture."));
    return readPicture(grey);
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
