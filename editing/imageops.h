#pragma once

#include <QImage>
#include <QRect>

#include <array>

// The picture operations of the image adjustment: colour tools that read a
// source buffer and write a destination buffer of the same size, and the
// geometry changes (flips, quarter turns, crop).
//
// A buffer is a QImage in Format_ARGB32: 32-bit pixels, bytes blue, green,
// red, alpha in memory, rows top to bottom. Alpha is always copied unchanged.
// All colour work is integer or fixed point.
namespace ImageOps {

// Side of the square the preview picture fits into.
constexpr int kPreviewSide = 800;
// A crop rectangle must be larger than this in both directions.
constexpr int kMinCropSide = 16;

// The picture as a buffer (Format_ARGB32); a null image when it cannot be had.
QImage toBuffer(const QImage &image);
// The preview of a buffer: scaled (aspect ratio kept) to fit within
// kPreviewSide by kPreviewSide when larger, otherwise a copy.
QImage previewOf(const QImage &buffer);

// RGB gains, each -100..100: channel' = min(255, channel * (gain + 100) / 100).
void adjustRgb(const QImage &src, QImage &dst, int red, int green, int blue);

// The brightness and contrast table: t[i] = clamp(127 + ((i + br - 127) *
// (ct + 200)) / 200, 0, 255), division truncating toward zero.
std::array<uchar, 256> brightnessContrastTable(int brightness, int contrast);
// Maps blue, green and red of every pixel through that table.
void adjustBrightnessContrast(const QImage &src, QImage &dst, int brightness, int contrast);

// Fixed-point HSV change: hue shift, saturation and lightness (-100..100).
// With colorize the picture's own hues are dropped and every pixel gets the
// shift as its hue.
void adjustHsv(const QImage &src, QImage &dst, int hue, int saturation, int lightness, bool colorize);
// The same for one pixel (alpha kept).
QRgb hsvPixel(QRgb pixel, int hue, int saturation, int lightness, bool colorize);

// Geometry: each returns a new buffer.
QImage flippedH(const QImage &src); // column x goes to width - 1 - x
QImage flippedV(const QImage &src); // row y goes to height - 1 - y
QImage halfTurn(const QImage &src); // both mirrors
QImage rotatedCW(const QImage &src); // new (x, y) comes from old (y, height - 1 - x)
QImage rotatedCCW(const QImage &src); // old (x, y) goes to new (y, width - 1 - x)

// The rectangle spanned by two corners: left and top the smaller
// coordinates, width and height the differences.
QRect spannedRect(const QPoint &a, const QPoint &b);
// Whether a crop rectangle is large enough to be applied.
bool cropAccepted(const QRect &rect);
// The region of the picture inside rect; a null image when the rectangle is
// too small (see cropAccepted) or not inside the picture.
QImage cropped(const QImage &src, const QRect &rect);

} // namespace ImageOps
