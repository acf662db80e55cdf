#include "lookup/cameracapture.h"

#include <QFile>

#include <opencv2/core/utils/logger.hpp>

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

} // namespace

std::unique_ptr<CameraCapture> CameraCapture::openCamera(int index)
{
    quietLogging();
    if (index < 0 || index > 9)
        return nullptr;
    std::unique_ptr<CameraCapture> camera(new CameraCapture);
    try {
        if (!camera->m_capture.open(index, cv::CAP_ANY) || !camera->m_capture.isOpened())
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
        m_capture.release();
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
        return m_capture.open(name, api) && m_capture.isOpened();
    } catch (const cv::Exception &) {
        return false;
    }
}

bool CameraCapture::grab()
{
    m_frame.release();
    try {
        if (m_capture.isOpened() && m_capture.grab())
            return true;
        // A stand-in source starts again from its first frame.
        if (!isFileSource())
            return false;
        m_capture.release();
        return openFile() && m_capture.grab();
    } catch (const cv::Exception &) {
        return false;
    }
}

const cv::Mat &CameraCapture::retrieve()
{
    try {
        if (!m_capture.retrieve(m_frame))
            m_frame.release();
    } catch (const cv::Exception &) {
        m_frame.release();
    }
    return m_frame;
}
