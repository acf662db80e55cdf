/*
 * Implements the pixel operations behind picture editing on 32-bit ARGB buffers: channel tables
 * for RGB gain and brightness/contrast, an integer HSV adjustment, flips, quarter and half turns,
 * and cropping. Callers turn a picture into a buffer with toBuffer and may work on a smaller
 * previewOf copy. The adjust functions write into a caller-kept dst that prepare reuses when it
 * already has the right size and format. The colour operations carry alpha through unchanged, and
 * the HSV path looks quotients up in a table built once instead of dividing per pixel.
 */
#include "editing/imageops.h"

#include <algorithm>
#include <cstring>

namespace ImageOps {

namespace {

// Prepares dst as a buffer of src's size; false when it cannot be had.
bool prepare(const QImage &src, QImage &dst)
{
    // dst is kept by the caller and only reallocated when its size or format differ; for a src not
    // in ARGB32 the result is false and no pixels are written.
    if (dst.size() != src.size() || dst.format() != QImage::Format_ARGB32)
        dst = QImage(src.size(), QImage::Format_ARGB32);
    return !dst.isNull() && src.format() == QImage::Format_ARGB32;
}

// Maps red, green and blue through their own tables, keeping alpha.
void mapChannels(const QImage &src, QImage &dst, const std::array<uchar, 256> &tr, const std::array<uchar, 256> &tg,
                 const std::array<uchar, 256> &tb)
{
    if (!prepare(src, dst))
        return;
    const int w = src.width();
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            // Each channel is one byte of the QRgb: alpha is kept by the mask, and red, green and
            // blue are each looked up in their own table.
            out[x] = (p & 0xff000000u) | (QRgb(tr[(p >> 16) & 0xff]) << 16) | (QRgb(tg[(p >> 8) & 0xff]) << 8)
                     | QRgb(tb[p & 0xff]);
        }
    }
}

std::array<uchar, 256> gainTable(int gain)
{
    std::array<uchar, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = uchar(std::min(255, i * (gain + 100) / 100));
    return t;
}

// Quotients the HSV conversion needs, x * 256 / d for 0 <= x <= d <= 255,
// looked up instead of divided per pixel (the same integers).
struct Quotients {
    // 65536 entries of 16 bits, built once on first use by quotients().
    quint16 q[256][256]; // q[d][x]
    Quotients()
    {
        for (int d = 0; d < 256; ++d)
            for (int x = 0; x < 256; ++x)
                q[d][x] = d == 0 || x > d ? 0 : quint16(x * 256 / d);
    }
};

const Quotients &quotients()
{
    // A function-local static, so the table is built on the first call only, with initialisation
    // made thread-safe by the language.
    static const Quotients table;
    return table;
}

struct HsvParams {
    int shift; // hue shift in 1/256 degree
    int fs; // saturation factor, 256 = unchanged
    int fv; // value factor, 256 = unchanged
    bool colorize;
};

HsvParams hsvParams(int hue, int saturation, int lightness, bool colorize)
{
    HsvParams p;
    // hue is a percentage of 180 degrees: hue 50 gives 90 degrees, stored as 90 * 256 = 23040.
    p.shift = (hue * 180 / 100) * 256;
    // saturation and lightness are percentages from -100 upward: 0 gives 256 (unchanged) and -100
    // gives 0.
    p.fs = int((saturation + 100) * 2.56);
    p.fv = int((lightness + 100) * 2.56);
    p.colorize = colorize;
    return p;
}

// 360 degrees in the 1/256 degree units of the hue arithmetic.
constexpr int kFullCircle = 360 * 256;

inline QRgb hsvOne(QRgb px, const HsvParams &hp, const Quotients &qt)
{
    const int r = (px >> 16) & 0xff, g = (px >> 8) & 0xff, b = px & 0xff;
    const int mx = std::max(r, std::max(g, b));
    const int mn = std::min(r, std::min(g, b));
    const int d = mx - mn;
    int s = 0;
    int hue = 0;
    if (mx != 0) {
        // Saturation as d * 256 / mx, so a fully saturated colour gives 256.
        s = qt.q[mx][d];
        if (d > 0) {
            // (a - b) * 256 / d with the division truncating toward zero
            auto ratio = [&](int a, int c) { return a >= c ? int(qt.q[d][a - c]) : -int(qt.q[d][c - a]); };
            // The offsets 512 and 1024 are 2 and 4 sixths of the circle before the factor 60,
            // putting hue in 1/256 degree; e.g. pure green gives 60 * 512 = 30720 = 120 * 256.
            if (r == mx)
                hue = 60 * ratio(g, b);
            else if (g == mx)
                hue = 60 * (ratio(b, r) + 512);
            else
                hue = 60 * (ratio(r, g) + 1024);
            if (hue < 0)
                hue += kFullCircle;
        }
    }
    // With colorize the pixel's own hue is dropped and every coloured pixel takes the shift as its
    // hue, keeping its saturation and value.
    int nh = hp.shift + (hp.colorize ? 0 : hue);
    if (nh < 0)
        nh += kFullCircle;
    else if (nh > kFullCircle)
        nh -= kFullCircle;
    // Saturation is capped at 256; value is not capped here, since fv above 256 can push it past
    // 255, and the results are clamped at the end.
    const int ns = std::min(256, (s * hp.fs) >> 8);
    const int v = (mx * hp.fv) >> 8;
    int ro, go, bo;
    if (ns == 0) {
        ro = go = bo = v;
    } else {
        // nh / 60 is the position in sixths of the circle with 8 fraction bits; e.g. 90 degrees
        // gives 23040 / 60 = 384, sector 1, f 128.
        const int q = nh / 60;
        const int sector = q >> 8;
        const int f = q & 255;
        // pp, a and c are v(1-s), v(1-(1-f)s) and v(1-fs) in 1/256 fixed point, assigned to the
        // channels by sector.
        const int pp = ((256 - ns) * v) >> 8;
        const int a = ((256 - (((256 - f) * ns) >> 8)) * v) >> 8;
        const int c = ((256 - ((f * ns) >> 8)) * v) >> 8;
        switch (sector) {
        case 1:
            ro = c;
            go = v;
            bo = pp;
            break;
        case 2:
            ro = pp;
            go = v;
            bo = a;
            break;
        case 3:
            ro = pp;
            go = c;
            bo = v;
            break;
        case 4:
            ro = a;
            go = pp;
            bo = v;
            break;
        case 5:
            ro = v;
            go = pp;
            bo = c;
            break;
        default:
            ro = v;
            go = a;
            bo = pp;
            break; // 0, and 6 for a hue of exactly 360 degrees
        }
    }
    ro = std::min(ro, 255);
    go = std::min(go, 255);
    bo = std::min(bo, 255);
    return (px & 0xff000000u) | (QRgb(ro) << 16) | (QRgb(go) << 8) | QRgb(bo);
}

} // namespace

QImage toBuffer(const QImage &image)
{
    if (image.isNull())
        return QImage();
    // Every operation here reads 32-bit ARGB, so a picture in any other format is converted once
    // at the start.
    return image.convertToFormat(QImage::Format_ARGB32);
}

QImage previewOf(const QImage &buffer)
{
    // A picture already within kPreviewSide on both sides is copied, not scaled, so the preview is
    // a buffer of its own.
    if (buffer.width() <= kPreviewSide && buffer.height() <= kPreviewSide)
        return buffer.copy();
    // The conversion makes sure the scaled result is in ARGB32, as the other operations require.
    return buffer.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32);
}

void adjustRgb(const QImage &src, QImage &dst, int red, int green, int blue)
{
    mapChannels(src, dst, gainTable(red), gainTable(green), gainTable(blue));
}

std::array<uchar, 256> brightnessContrastTable(int brightness, int contrast)
{
    std::array<uchar, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = uchar(std::clamp(127 + ((i + brightness - 127) * (contrast + 200)) / 200, 0, 255));
    return t;
}

void adjustBrightnessContrast(const QImage &src, QImage &dst, int brightness, int contrast)
{
    const auto t = brightnessContrastTable(brightness, contrast);
    mapChannels(src, dst, t, t, t);
}

QRgb hsvPixel(QRgb pixel, int hue, int saturation, int lightness, bool colorize)
{
    return hsvOne(pixel, hsvParams(hue, saturation, lightness, colorize), quotients());
}

void adjustHsv(const QImage &src, QImage &dst, int hue, int saturation, int lightness, bool colorize)
{
    if (!prepare(src, dst))
        return;
    const HsvParams hp = hsvParams(hue, saturation, lightness, colorize);
    const Quotients &qt = quotients();
    const int w = src.width();
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
        // Neighbouring pixels often share a colour: reuse the last answer.
        QRgb lastIn = 0, lastOut = hsvOne(0, hp, qt);
        for (int x = 0; x < w; ++x) {
            const QRgb p = in[x];
            if (p != lastIn) {
                lastIn = p;
                lastOut = hsvOne(p, hp, qt);
            }
            out[x] = lastOut;
        }
    }
}

QImage flippedH(const QImage &src)
{
    // src is read as 32-bit QRgb rows, so it is expected in ARGB32 as toBuffer makes it.
    QImage dst(src.size(), QImage::Format_ARGB32);
    if (dst.isNull())
        return dst;
    const int w = src.width();
    for (int y = 0; y < src.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(src.constScanLine(y));
        QRgb *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
        for (int x = 0; x < w; ++x)
            out[w - 1 - x] = in[x];
    }
    return dst;
}

QImage flippedV(const QImage &src)
{
    QImage dst(src.size(), QImage::Format_ARGB32);
    if (dst.isNull())
        return dst;
    const int h = src.height();
    // Each row is moved whole, width * 4 bytes in one memcpy, without the per-pixel loop of
    // flippedH.
    const size_t row = size_t(src.width()) * 4;
    for (int y = 0; y < h; ++y)
        std::memcpy(dst.scanLine(h - 1 - y), src.constScanLine(y), row);
    return dst;
}

QImage halfTurn(const QImage &src)
{
    // Flipping both ways turns the picture by 180 degrees, through one intermediate buffer.
    return flippedV(flippedH(src));
}

namespace {

// Quarter turns in tiles, so that both buffers are walked cache-friendly.
constexpr int kTile = 64;

// A quarter turn in tiles; from(x, y, w, h)
// is the index of the source pixel that lands at (x, y) of the turned picture.
template<typename From>
QImage quarterTurn(const QImage &src, From from)
{
    const int w = src.width(), h = src.height();
    // The turned picture swaps sides, h wide and w high, so the loops below run y over w rows and
    // x over h columns.
    QImage dst(h, w, QImage::Format_ARGB32);
    if (dst.isNull())
        return dst;
    const QRgb *in = reinterpret_cast<const QRgb *>(src.constBits());
    // The stride is counted in pixels from bytesPerLine, so any row padding of src is stepped
    // over.
    const qsizetype inStride = src.bytesPerLine() / 4;
    // Writes go along rows of dst while reads step down columns of src; keeping both within one 64
    // x 64 tile keeps the memory touched at a time small.
    for (int ty = 0; ty < w; ty += kTile)
        for (int tx = 0; tx < h; tx += kTile)
            for (int y = ty; y < std::min(ty + kTile, w); ++y) {
                QRgb *out = reinterpret_cast<QRgb *>(dst.scanLine(y));
                for (int x = tx; x < std::min(tx + kTile, h); ++x)
                    out[x] = in[from(x, y, w, h, inStride)];
            }
    return dst;
}

} // namespace

// E.g. a 3 x 2 picture becomes 2 x 3, and new (0, 0) takes old (0, 1), the bottom-left pixel.
QImage rotatedCW(const QImage &src)
{
    // new (x, y) <- old (y, h - 1 - x); new is h wide and w high
    return quarterTurn(src, [](int x, int y, int, int h, qsizetype stride) { return (h - 1 - x) * stride + y; });
}

// E.g. new (0, 0) takes old (w - 1, 0), the top-right pixel, as a counter-clockwise turn needs.
QImage rotatedCCW(const QImage &src)
{
    // new (x, y) <- old (w - 1 - y, x)
    return quarterTurn(src, [](int x, int y, int w, int, qsizetype stride) { return x * stride + (w - 1 - y); });
}

QRect spannedRect(const QPoint &a, const QPoint &b)
{
    // Either corner may be the start of the drag; e.g. (50, 40) and (10, 20) give a rectangle at
    // (10, 20), 40 x 20 pixels.
    return QRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(a.x() - b.x()), std::abs(a.y() - b.y()));
}

bool cropAccepted(const QRect &rect)
{
    // Both sides must be strictly larger than kMinCropSide, so a click without a drag, of size 0,
    // is no crop.
    return rect.width() > kMinCropSide && rect.height() > kMinCropSide;
}

QImage cropped(const QImage &src, const QRect &rect)
{
    // A rectangle refused by cropAccepted or reaching outside the picture gives a null image
    // rather than a partly filled one.
    if (!cropAccepted(rect) || !src.rect().contains(rect))
        return QImage();
    return src.copy(rect).convertToFormat(QImage::Format_ARGB32);
}

} // namespace ImageOps
