#include "lookup/camframes.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace CamFrames {

cv::Rect fitRect(cv::Size source, cv::Size target)
{
    const double W = source.width, H = source.height;
    const double w = target.width, h = target.height;
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0)
        return {};
    const double s = std::max(w / W, h / H);
    const int dx = int(std::fabs((w - W * s) / 2));
    const int dy = int(std::fabs((h - H * s) / 2));
    cv::Rect r(int(dx / s), int(dy / s), int((W * s - 2 * dx) / s), int((H * s - 2 * dy) / s));
    // A source only a few pixels across would otherwise give no pixel at all
    // on its short side.
    r.width = std::clamp(r.width, 1, source.width);
    r.height = std::clamp(r.height, 1, source.height);
    r.x = std::clamp(r.x, 0, source.width - r.width);
    r.y = std::clamp(r.y, 0, source.height - r.height);
    return r;
}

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

QImage toImage(const cv::Mat &bgr, bool mirror)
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

QImage whitePicture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool usable(const cv::Mat &frame)
{
    return !frame.empty() && frame.type() == CV_8UC3 && frame.dims == 2;
}

QImage snapshot(const cv::Mat &frame)
{
    return toImage(frame);
}

} // namespace CamFrames

using namespace CamFrames;

CamScanFrames::CamScanFrames()
    : m_picture(whitePicture(kScanPicture)),
      m_display(kScanPicture.height(), kScanPicture.width(), CV_8UC3),
      m_scan(kScanImage.height(), kScanImage.width(), CV_8UC1)
{
}

void CamScanFrames::clear()
{
    m_picture = whitePicture(kScanPicture);
    m_code.clear();
}

bool CamScanFrames::process(const cv::Mat &frame, bool mirror)
{
    if (!usable(frame))
        return false;
    const cv::Size displaySize(kScanPicture.width(), kScanPicture.height());
    cv::resize(frame(fitRect(frame.size(), displaySize)), m_display, displaySize, 0, 0, cv::INTER_LINEAR);
    drawBrackets(m_display);
    m_picture = toImage(m_display, mirror);

    // The code is read from the middle half of the unmirrored frame (the
    // grey picture is made anew when the frame's size changes).
    cv::cvtColor(frame, m_grey, cv::COLOR_BGR2GRAY);
    m_code.clear();
    const cv::Rect middle(m_grey.cols / 4, m_grey.rows / 4, m_grey.cols / 2, m_grey.rows / 2);
    if (middle.width > 0 && middle.height > 0) {
        const cv::Size scanSize(kScanImage.width(), kScanImage.height());
        cv::Rect region = fitRect(middle.size(), scanSize);
        region.x += middle.x;
        region.y += middle.y;
        cv::resize(m_grey(region), m_scan, scanSize, 0, 0, cv::INTER_LINEAR);
        const QStringList texts =
            m_reader.read(QImage(m_scan.data, m_scan.cols, m_scan.rows, int(m_scan.step), QImage::Format_Grayscale8));
        // A book's ISBN before any other code in view (a price label, say).
        m_code = BarcodeReader::preferredCode(texts);
    }
    return true;
}

CamSnapFrames::CamSnapFrames()
    : m_picture(whitePicture(kSnapPicture)), m_display(kSnapPicture.height(), kSnapPicture.width(), CV_8UC3)
{
}

void CamSnapFrames::clear()
{
    m_picture = whitePicture(kSnapPicture);
}

bool CamSnapFrames::process(const cv::Mat &frame)
{
    if (!usable(frame))
        return false;
    const cv::Size size(kSnapPicture.width(), kSnapPicture.height());
    cv::resize(frame, m_display, size, 0, 0, cv::INTER_LINEAR);
    m_picture = toImage(m_display);
    return true;
}
