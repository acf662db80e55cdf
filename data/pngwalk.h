#pragma once

#include <QtGlobal>

class QDataStream;
class QImage;

// A picture is stored as the data stream writes a QImage: a nonzero 32-bit
// marker, then a PNG file. The PNG is walked chunk by chunk before it is
// decoded, so that its size is known (and checked against what the file may
// make the reader allocate) and its end is known even when its content is
// damaged: the rest of the collection can then be read on after it.

enum class PictureRead { Ok, Damaged, GuessedEnd, Truncated, Lost, TooLarge };

// Reads the PNG of a picture whose marker has been read. Damaged: its end was
// found by its chunks, the device stands after it, and image is null.
// GuessedEnd: the same, but the end was found by looking for the end marker,
// which may belong to a later picture. TooLarge: it has more pixels than
// pixelsLeft, which is lowered by what is decoded.
PictureRead readPng(QDataStream &in, QImage *image, qint64 *pixelsLeft);
