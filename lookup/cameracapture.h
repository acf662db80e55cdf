#pragma once

#include "lookup/cameraframe.h"

#include <QString>

#include <memory>

// An open camera: a capture device by its index, or a video file or image
// sequence standing in for one. Frames are grabbed and then retrieved, on
// the thread that calls; a grab waits for the next frame.
class CameraCapture
{
public:
    // The camera at index (0 to 9); null when it cannot be opened.
    static std::unique_ptr<CameraCapture> openCamera(int index);
    // A video file or an image sequence (a printf-style pattern such as
    // "frames/frame%03d.png"); it plays in a loop. Null when it cannot be
    // opened.
    static std::unique_ptr<CameraCapture> openSource(const QString &source);
    // The stand-in source named by the environment variable
    // TH_CAMERA_SOURCE; empty when it is not set.
    static QString testSource();

    ~CameraCapture();

    // Waits for the next frame; false when the camera is gone (unplugged,
    // busy, or a source that can no longer be read).
    bool grab();
    // The frame grabbed last, as the device delivers it (empty when it gave
    // none). Valid until the next grab.
    CameraFrame retrieve();
    CameraFrame lastFrame() const { return m_frame; }
    bool isFileSource() const { return !m_source.isEmpty(); }

private:
    struct Device; // the capture device
    CameraCapture();
    bool openFile();

    std::unique_ptr<Device> m_device;
    QString m_source;
    CameraFrame m_frame;
};

// The camera kept by the collection window while no camera widget holds it,
// so that a camera started in one dialog keeps running in the next.
struct CameraSlot {
    std::unique_ptr<CameraCapture> capture;
};
