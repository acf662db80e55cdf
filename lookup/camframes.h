#pragma once

#include "lookup/barcodereader.h"
#include "lookup/cameraframe.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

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
QRect fitRect(QSize source, QSize target);

// A picture of the given size filled white: the camera is stopped.
QImage whitePicture(QSize size);

// A snapshot at the frame's full size, an opaque RGB32 image; null for a
// frame that is not usable (CameraFrame::isBgr8).
QImage snapshot(const CameraFrame &frame);

} // namespace CamFrames

// One tick of the scanning widget: the 320 x 200 preview (the middle of the
// frame, with the brackets, mirrored on request) and the code read from the
// middle half of the frame, unmirrored.
class CamScanFrames
{
public:
    CamScanFrames();
    ~CamScanFrames();

    // False for a frame that is not usable: picture and code stay as they are.
    bool process(const CameraFrame &frame, bool mirror);
    const QImage &picture() const { return m_picture; }
    // What the last usable frame held: the code BarcodeReader::preferredCode
    // takes of its symbols (an ISBN before other codes), or empty.
    const QString &code() const { return m_code; }
    void clear();

    // The 800 x 600 grey picture (Format_Grayscale8) the last frame's scan
    // region was fitted into; valid until the next frame.
    QImage scanImage() const;

private:
    struct Buffers; // the pictures of each step, kept from frame to frame
    QImage m_picture;
    QString m_code;
    std::unique_ptr<Buffers> m_buffers;
    BarcodeReader m_reader;
};

// One tick of the snapshot widget: the whole frame squeezed into 320 x 240.
class CamSnapFrames
{
public:
    CamSnapFrames();
    ~CamSnapFrames();

    bool process(const CameraFrame &frame);
    const QImage &picture() const { return m_picture; }
    void clear();

private:
    struct Buffers;
    QImage m_picture;
    std::unique_ptr<Buffers> m_buffers;
};
