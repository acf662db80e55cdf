#include "lookup/camframes.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// CameraFrame's depths are OpenCV's, in OpenCV's order.
static_assert(int(CameraFrame::Depth::UInt8) == CV_8U && int(CameraFrame::Depth::Int8) == CV_8S
              && int(CameraFrame::Depth::UInt16) == CV_16U && int(CameraFrame::Depth::Int16) == CV_16S
              && int(CameraFrame::Depth::Int32) == CV_32S && int(CameraFrame::Depth::Float32) == CV_32F
              && int(CameraFrame::Depth::Float64) == CV_64F && int(CameraFrame::Depth::Float16) == CV_16F);

// The frame's pixels as OpenCV's matrix (shared, not copied).
cv::Mat matOf(const CameraFrame &frame)
{
    if (frame.isEmpty())
        return cv::Mat();
    return cv::Mat(frame.size().height(), frame.size().width(), CV_MAKETYPE(int(frame.depth()), frame.channels()),
                   const_cast<uchar *>(frame.bits()), size_t(frame.bytesPerLine()));
}

cv::Size cvSize(QSize size)
{
    return cv::Size(size.width(), size.height());
}

// The fitted rectangle in OpenCV's terms.
cv::Rect fitCvRect(cv::Size source, cv::Size target)
{
    const QRect r = CamFrames::fitRect(QSize(source.width, source.height), QSize(target.width, target.height));
    return cv::Rect(r.x(), r.y(), r.width(), r.height());
}

// The corner brackets around the part of the preview that is scanned, drawn
// into a 320 x 200, 8-bit, 3-channel picture.
void drawBrackets(cv::Mat &display)
{
    const cv::Scalar green(0, 255, 0);
    auto line = [&](int x1, int y1, int x2, int y2) {
        cv::line(display, cv::Point(x1, y1), cv::Point(x2, y2), green, 1, cv::LINE_8);
    };
    line(80, 50, 80, 70);
    line(80, 150, 80, 130);
    line(240, 50, 240, 70);
    line(240, 150, 240, 130);
    line(80, 50, 90, 50);
    line(240, 150, 230, 150);
    line(240, 50, 230, 50);
    line(80, 150, 90, 150);
}

// Only 8-bit, 3-channel frames are shown, scanned or captured.
bool usable(const cv::Mat &frame)
{
    return !frame.empty() && frame.type() == CV_8UC3 && frame.dims == 2;
}

// An 8-bit, 3-channel (blue, green, red) picture as an opaque RGB32 image;
// mirrored left to right when asked.
QImage toImage(const cv::Mat &bgr, bool mirror = false)
{
    if (!usable(bgr))
        return {};
    QImage image(bgr.cols, bgr.rows, QImage::Format_RGB32);
    const int last = bgr.cols - 1;
    for (int y = 0; y < bgr.rows; ++y) {
        const uchar *from = bgr.ptr<uchar>(y);
        auto *to = reinterpret_cast<QRgb *>(image.scanLine(y));
        if (mirror) {
            for (int x = 0; x < bgr.cols; ++x, from += 3)
                to[last - x] = qRgb(from[2], from[1], from[0]);
        } else {
            for (int x = 0; x < bgr.cols; ++x, from += 3)
                to[x] = qRgb(from[2], from[1], from[0]);
        }
    }
    return image;
}

} // namespace

namespace CamFrames {

QRect fitRect(QSize source, QSize target)
{
    const double W = source.width(), H = source.height();
    const double w = target.width(), h = target.height();
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return {};
    const double s = std::max(w / W, h / H);
    const int dx = int(std::fabs((w - W * s) / 2));
    const int dy = int(std::fabs((h - H * s) / 2));
    // A source only a few pixels across would otherwise give no pixel at all
    // on its short side.
    const int width = std::clamp(int((W * s - 2 * dx) / s), 1, source.width());
    const int height = std::clamp(int((H * s - 2 * dy) / s), 1, source.height());
    const int x = std::clamp(int(dx / s), 0, source.width() - width);
    const int y = std::clamp(int(dy / s), 0, source.height() - height);
    return QRect(x, y, width, height);
}

QImage whitePicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

QImage snapshot(const CameraFrame &frame)
{
    return toImage(matOf(frame));
}

} // namespace CamFrames

using namespace CamFrames;

struct CamScanFrames::Buffers {
    cv::Mat display = cv::Mat(kScanPicture.height(), kScanPicture.width(), CV_8UC3);
    cv::Mat grey;
    cv::Mat scan = cv::Mat(kScanImage.height(), kScanImage.width(), CV_8UC1);
};

CamScanFrames::CamScanFrames() : m_picture(whitePicture(kScanPicture)), m_buffers(std::make_unique<Buffers>())
{
}

CamScanFrames::~CamScanFrames() = default;

QImage CamScanFrames::scanImage() const
{
    const cv::Mat &scan = m_buffers->scan;
    return QImage(scan.data, scan.cols, scan.rows, int(scan.step), QImage::Format_Grayscale8);
}

void CamScanFrames::clear()
{
    m_picture = whitePicture(kScanPicture);
    m_code.clear();
}

bool CamScanFrames::process(const CameraFrame &cameraFrame, bool mirror)
{
    const cv::Mat frame = matOf(cameraFrame);
    if (!usable(frame))
        return false;
    cv::Mat &display = m_buffers->display;
    cv::Mat &grey = m_buffers->grey;
    cv::Mat &scan = m_buffers->scan;
    const cv::Size displaySize = cvSize(kScanPicture);
    cv::resize(frame(fitCvRect(frame.size(), displaySize)), display, displaySize, 0, 0, cv::INTER_LINEAR);
    drawBrackets(display);
    m_picture = toImage(display, mirror);

    // The code is read from the middle half of the unmirrored frame (the
    // grey picture is made anew when the frame's size changes).
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    m_code.clear();
    const cv::Rect middle(grey.cols / 4, grey.rows / 4, grey.cols / 2, grey.rows / 2);
    if (middle.width > 0 && middle.height > 0) {
        const cv::Size scanSize = cvSize(kScanImage);
        cv::Rect region = fitCvRect(middle.size(), scanSize);
        region.x += middle.x;
        region.y += middle.y;
        cv::resize(grey(region), scan, scanSize, 0, 0, cv::INTER_LINEAR);
        const QStringList texts = m_reader.read(scanImage());
        // A book's ISBN before any other code in view (a price label, say).
        m_code = BarcodeReader::preferredCode(texts);
    }
    return true;
}

struct CamSnapFrames::Buffers {
    cv::Mat display = cv::Mat(kSnapPicture.height(), kSnapPicture.width(), CV_8UC3);
};

CamSnapFrames::CamSnapFrames() : m_picture(whitePicture(kSnapPicture)), m_buffers(std::make_unique<Buffers>())
{
}

CamSnapFrames::~CamSnapFrames() = default;

void CamSnapFrames::clear()
{
    m_picture = whitePicture(kSnapPicture);
}

bool CamSnapFrames::process(const CameraFrame &cameraFrame)
{
    const cv::Mat frame = matOf(cameraFrame);
    if (!usable(frame))
        return false;
    cv::resize(frame, m_buffers->display, cvSize(kSnapPicture), 0, 0, cv::INTER_LINEAR);
    m_picture = toImage(m_buffers->display);
    return true;
}
