#pragma once

#include "lookup/barcodereader.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <opencv2/core.hpp>

// The work the camera widgets do on each frame, apart from the widgets: the
// preview picture, the corner brackets, mirroring, the scan region and the
// decoding, and the snapshot.
namespace CamFrames {

inline constexpr QSize kScanPicture(320, 200);
inline constexpr QSize kSnapPicture(320, 240);
inline constexpr QSize kScanImage(800, 600);

// The rectangle of a source of the given size that fills the target without
// distortion: the middle of the source cut to the target's aspect ratio.
// Never empty for a source of at least one pixel.
cv::Rect fitRect(cv::Size source, cv::Size target);

// The corner brackets around the part of the preview that is scanned, drawn
// into a 320 x 200, 8-bit, 3-channel picture.
void drawBrackets(cv::Mat &display);

// An 8-bit, 3-channel (blue, green, red) picture as an opaque RGB32 image;
// mirrored left to right when asked.
QImage toImage(const cv::Mat &bgr, bool mirror = false);

// A picture of the given size filled white: the camera is stopped.
QImage whitePicture(QSize size);

// Only 8-bit, 3-channel frames are shown, scanned or captured.
bool usable(const cv::Mat &frame);

// A snapshot at the frame's full size; null for a frame that is not usable.
QImage snapshot(const cv::Mat &frame);

} // namespace CamFrames

// One tick of the scanning widget: the 320 x 200 preview (the middle of the
// frame, with the brackets, mirrored on request) and the code read from the
// middle half of the frame, unmirrored.
class CamScanFrames
{
public:
    CamScanFrames();

    // False for a frame that is not usable: picture and code stay as they are.
    bool process(const cv::Mat &frame, bool mirror);
    const QImage &picture() const { return m_picture; }
    // What the last usable frame held: the code BarcodeReader::preferredCode
    // takes of its symbols (an ISBN before other codes), or empty.
    const QString &code() const { return m_code; }
    void clear();

    // The 800 x 600 grey picture the last frame's scan region was fitted into.
    const cv::Mat &scanImage() const { return m_scan; }

private:
    QImage m_picture;
    QString m_code;
    cv::Mat m_display;
    cv::Mat m_grey;
    cv::Mat m_scan;
    BarcodeReader m_reader;
};

// One tick of the snapshot widget: the whole frame squeezed into 320 x 240.
class CamSnapFrames
{
public:
    CamSnapFrames();

    bool process(const cv::Mat &frame);
    const QImage &picture() const { return m_picture; }
    void clear();

private:
    QImage m_picture;
    cv::Mat m_display;
};
