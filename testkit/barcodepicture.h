#pragma once

// EAN-13 barcodes drawn from their digits, and frames and image sequences
// holding them, for the camera and barcode tests, benchmarks and screenshots.
#include "lookup/cameraframe.h"

#include <QImage>
#include <QList>
#include <QString>

#include <opencv2/core.hpp>

namespace BarcodePicture {

// The 95 modules of the code ('1' a bar, '0' a space) for 13 digits; empty
// for anything else.
QString ean13Modules(const QString &digits);

// Black bars on white (8-bit, 3 channels), each module `module` pixels wide
// and the bars `height` pixels tall, with the quiet zones on both sides.
cv::Mat ean13(const QString &digits, int module = 3, int height = 120);

// A camera-like frame: a soft grey-blue background with some texture.
cv::Mat frame(int width, int height);

// A book's back cover held in front of a camera: the cover with a line of
// text and the code in its middle, moved `shift` pixels to the right.
cv::Mat bookBack(int width, int height, const QString &digits, int shift = 0);

// Copies the code into the frame with its top left corner at (x, y).
void place(cv::Mat &frame, const cv::Mat &code, int x, int y);
// ... or centred on (cx, cy).
void placeCentred(cv::Mat &frame, const cv::Mat &code, int cx, int cy);

// A grey (8-bit, 1-channel) picture as the barcode reader takes it
// (QImage::Format_Grayscale8, a copy).
QImage greyImage(const cv::Mat &grey);

// The picture as a camera frame (sharing its pixels), as the camera code
// takes it.
CameraFrame cameraFrame(const cv::Mat &picture);

// Writes the frames into dir as frame000.png, frame001.png, ... and returns
// the pattern that names them for cv::VideoCapture.
QString writeSequence(const QString &dir, const QList<cv::Mat> &frames);

} // namespace BarcodePicture
