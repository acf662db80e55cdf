#include "lookup/cameracapture.h"

#include <QFile>

#include <opencv2/core.hpp>
#include <opencv2/core/utils/logger.hpp>
#include <opencv2/videoio.hpp>

struct CameraCapture::Device {
    cv::VideoCapture capture;
};

namespace {

// OpenCV reports every camera it cannot open on the terminal; the widgets
// show a stopped camera instead.
void quietLogging()
{
    static const bool done = [] {
        cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_ERROR);
        return true;
    }();
    Q_UNUSED(done);
}

// The matrix as a frame: the frame shares its pixels and keeps it alive.
CameraFrame frameOf(const cv::Mat &mat)
{
    if (mat.empty() || mat.dims != 2)
        return CameraFrame();
    auto owner = std::make_shared<const cv::Mat>(mat);
    return CameraFrame(owner->data, QSize(owner->cols, owner->rows), qsizetype(owner->step), owner->channels(),
                       CameraFrame::Depth(owner->depth()), owner);
}

} // namespace

CameraCapture::CameraCapture() : m_device(std::make_unique<Device>())
{
}

std::unique_ptr<CameraCapture> CameraCapture::openCamera(int index)
{
    quietLogging();
    if (index < 0 || index > 9)
        return nullptr;
    std::unique_ptr<CameraCapture> camera(new CameraCapture);
    try {
        if (!camera->m_device->capture.open(index, cv::CAP_ANY) || !camera->m_device->capture.isOpened())
            return nullptr;
    } catch (const cv::Exception &) {
        return nullptr;
    }
    return camera;
}

std::unique_ptr<CameraCapture> CameraCapture::openSource(const QString &source)
{
    quietLogging();
    if (source.isEmpty())
        return nullptr;
    std::unique_ptr<CameraCapture> camera(new CameraCapture);
    camera->m_source = source;
    if (!camera->openFile())
        return nullptr;
    return camera;
}

QString CameraCapture::testSource()
{
    return qEnvironmentVariable("TH_CAMERA_SOURCE");
}

CameraCapture::~CameraCapture()
{
    try {
        m_device->capture.release();
    } catch (const cv::Exception &) {
    }
}

bool CameraCapture::openFile()
{
    const std::string name = QFile::encodeName(m_source).toStdString();
    try {
        // A pattern names an image sequence, read picture by picture as the
        // files are (a grey picture stays grey); anything else is a video.
        const int api = m_source.contains(QLatin1Char('%')) ? cv::CAP_IMAGES : cv::CAP_ANY;
        return m_device->capture.open(name, api) && m_device->capture.isOpened();
    } catch (const cv::Exception &) {
        return false;
    }
}

bool CameraCapture::grab()
{
    m_frame = CameraFrame();
    cv::VideoCapture &capture = m_device->capture;
    try {
        if (capture.isOpened() && capture.grab())
            return true;
        // A stand-in source starts again from its first frame.
        if (!isFileSource())
            return false;
        capture.release();
        return openFile() && capture.grab();
    } catch (const cv::Exception &) {
        return false;
    }
}

CameraFrame CameraCapture::retrieve()
{
    cv::Mat mat;
    try {
        if (!m_device->capture.retrieve(mat))
            mat.release();
    } catch (const cv::Exception &) {
        mat.release();
    }
    m_frame = frameOf(mat);
    return m_frame;
}
