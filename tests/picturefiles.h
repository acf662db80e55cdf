#pragma once

// Picture files for the tests of the picture editors: real pictures, and the
// files an editor has to refuse.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>
#include <QtEndian>

namespace PictureFiles {

// Writes a w x h picture of one colour as a PNG file; the path, or empty.
inline QString writePicture(const QString &path, int w, int h, QRgb colour = 0xff3060a0)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG") ? path : QString();
}

inline QString writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// A BMP file whose header announces a w x h picture of 24 bits a pixel and
// that holds only the first row of it.
inline QByteArray bmpHeader(qint32 w, qint32 h)
{
    QByteArray b(54, '\0');
    auto put32 = [&b](int at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); };
    auto put16 = [&b](int at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); };
    b[0] = 'B';
    b[1] = 'M';
    const quint32 row = (quint32(w) * 3 + 3) / 4 * 4;
    put32(2, 54 + row * quint32(h)); // the size the whole picture would have
    put32(10, 54); // pixel data offset
    put32(14, 40); // info header size
    put32(18, quint32(w));
    put32(22, quint32(h));
    put16(26, 1); // planes
    put16(28, 24); // bits per pixel
    b.append(QByteArray(int(row), '\x7f'));
    return b;
}

inline quint32 crc32(const QByteArray &bytes)
{
    quint32 c = 0xffffffffu;
    for (const char ch : bytes) {
        c ^= quint8(ch);
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG file whose header announces a w x h picture and that holds almost no
// picture data.
inline QByteArray pngHeader(quint32 w, quint32 h)
{
    auto chunk = [](const char *type, const QByteArray &data) {
        QByteArray body = QByteArray(type, 4) + data;
        QByteArray out(4, '\0');
        qToBigEndian<quint32>(quint32(data.size()), out.data());
        out += body;
        QByteArray crc(4, '\0');
        qToBigEndian<quint32>(crc32(body), crc.data());
        return out + crc;
    };
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(w, ihdr.data());
    qToBigEndian<quint32>(h, ihdr.data() + 4);
    ihdr[8] = 8; // bits per channel
    ihdr[9] = 2; // truecolour
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr)
           + chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", QByteArray());
}

} // namespace PictureFiles
