#pragma once

#include <QString>
#include <QStringList>

class QImage;

// Reads barcodes with zbar's image scanner in its default configuration
// (every symbology it knows, EAN-13 and so ISBNs among them).
class BarcodeReader
{
public:
    BarcodeReader();
    ~BarcodeReader();
    BarcodeReader(const BarcodeReader &) = delete;
    BarcodeReader &operator=(const BarcodeReader &) = delete;

    // The texts of the symbols found in a grey (QImage::Format_Grayscale8)
    // picture, in zbar's order; partial symbols are left out. Empty for any
    // other kind of picture.
    QStringList read(const QImage &grey);

    // A whole picture (a photo of a book's back cover, say), read in grey:
    // scanned at a few scales until one of them gives codes, each code once.
    QStringList readPicture(const QImage &picture);

    // The same for a picture file. Empty with *error set when the file
    // cannot be read or is no picture; empty with no error when it holds no
    // code.
    QStringList readPictureFile(const QString &path, QString *error);

    // Of several codes, the last one that is an ISBN (EAN-13 starting with
    // 978 or 979), otherwise the last one.
    static QString preferredCode(const QStringList &codes);

private:
    struct Scanner;
    Scanner *m_scanner;
};
