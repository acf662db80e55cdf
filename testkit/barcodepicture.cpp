/*
 * Draws EAN-13 codes and camera-like test pictures with OpenCV and hands them on as files, grey
 * QImages or camera frames. ean13Modules turns the digits into a string of bars and spaces, and
 * ean13 paints that string. bookBack draws a cover over frame's striped background and centres the
 * painted code on it through placeCentred and place. writeSequence saves frames as numbered files,
 * and greyImage and cameraFrame wrap pictures in the types the reader and the camera code take.
 */
#include "barcodepicture.h"

#include <QDir>
#include <QFile>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace BarcodePicture {

namespace {

// The left-hand "odd" (L) patterns; "even" (G) patterns are the right-hand
// (R) patterns reversed, and R is L with bars and spaces swapped.
const char *const kL[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                            "0110001", "0101111", "0111011", "0110111", "0001011"};
// Which of the left six digits use G, chosen by the first digit.
const char *const kParity[10] = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL", "LGLLGG",
                                 "LGGLLG", "LGGGLL", "LGLGLG", "LGLGGL", "LGGLGL"};

// The R pattern of digit d is L with every module flipped, so "0001101" becomes "1110010". d must
// lie between 0 and 9, which the digit check in ean13Modules ensures.
QString rPattern(int d)
{
    QString r = QString::fromLatin1(kL[d]);
    for (QChar &c : r)
        c = c == QLatin1Char('1') ? QLatin1Char('0') : QLatin1Char('1');
    return r;
}

} // namespace

QString ean13Modules(const QString &digits)
{
    if (digits.size() != 13)
        return {};
    for (QChar c : digits)
        if (!c.isDigit())
            return {};
    // The code is a start guard, six left digits, the centre guard "01010", six right digits and
    // an end guard: 3 + 42 + 5 + 42 + 3 = 95 modules.
    QString m = QStringLiteral("101");
    // The first digit draws no bars of its own; it only picks, through kParity, which left digits
    // use G (R reversed) instead of L.
    const int first = digits.at(0).digitValue();
    for (int i = 1; i <= 6; ++i) {
        const int d = digits.at(i).digitValue();
        if (kParity[first][i - 1] == 'L') {
            m += QString::fromLatin1(kL[d]);
        } else {
            QString g = rPattern(d);
            std::reverse(g.begin(), g.end());
            m += g;
        }
    }
    m += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i)
        m += rPattern(digits.at(i).digitValue());
    m += QStringLiteral("101");
    return m;
}

cv::Mat ean13(const QString &digits, int module, int height)
{
    const QString modules = ean13Modules(digits);
    // There are 11 modules of white on each side and 4 modules above and below the bars. With
    // module 3 and height 120 this gives 95 * 3 + 66 = 351 pixels by 120 + 24 = 144 pixels.
    // Invalid digits give empty modules, and so only the white margins.
    const int quiet = 11 * module;
    cv::Mat code(height + 2 * module * 4, int(modules.size()) * module + 2 * quiet, CV_8UC3, cv::Scalar(255, 255, 255));
    for (int i = 0; i < modules.size(); ++i)
        if (modules.at(i) == QLatin1Char('1'))
            cv::rectangle(code, cv::Rect(quiet + i * module, module * 4, module, height), cv::Scalar(0, 0, 0),
                          cv::FILLED);
    return code;
}

cv::Mat frame(int width, int height)
{
    cv::Mat f(height, width, CV_8UC3, cv::Scalar(150, 120, 100));
    // Diagonal stripes so that fitting and mirroring show.
    for (int x = -height; x < width; x += 40)
        cv::line(f, cv::Point(x, 0), cv::Point(x + height, height), cv::Scalar(120, 140, 170), 6);
    return f;
}

cv::Mat bookBack(int width, int height, const QString &digits, int shift)
{
    cv::Mat f = frame(width, height);
    // The cover is 3/5 of the width and 5/6 of the height, centred and then moved by shift. A 640
    // x 480 frame gives a 384 x 400 cover at x = 128 + shift, y = 40.
    const int coverW = width * 3 / 5, coverH = height * 5 / 6;
    const cv::Rect cover(width / 2 - coverW / 2 + shift, height / 2 - coverH / 2, coverW, coverH);
    cv::rectangle(f, cover, cv::Scalar(170, 215, 235), cv::FILLED);
    cv::rectangle(f, cover, cv::Scalar(60, 90, 120), 2);
    // Text size and stroke scale with the frame height, taking 480 rows as 1.
    const double text = height / 480.0;
    cv::putText(f, "A story told well", cv::Point(cover.x + coverW / 10, cover.y + coverH / 6),
                cv::FONT_HERSHEY_SIMPLEX, 0.8 * text, cv::Scalar(50, 60, 80), std::max(1, int(2 * text)), cv::LINE_AA);
    // Module width grows with the frame: 640 pixels wide gives 1-pixel modules and bars 50 pixels
    // tall, and 840 gives 2 and 100.
    const int module = std::max(1, width / 420);
    cv::Mat code = ean13(digits, module, module * 50);
    placeCentred(f, code, cover.x + coverW / 2, cover.y + coverH / 2 + coverH / 8);
    return f;
}

void place(cv::Mat &frame, const cv::Mat &code, int x, int y)
{
    // The intersection with the frame clips a code that sticks out. The matching part of the code
    // starts at (target.x - x, target.y - y), so a code placed at x = -10 is copied from its
    // column 10.
    const cv::Rect target = cv::Rect(x, y, code.cols, code.rows) & cv::Rect(0, 0, frame.cols, frame.rows);
    if (target.empty())
        return;
    // copyTo writes into the frame's own pixels only when the code has the frame's type.
    code(cv::Rect(target.x - x, target.y - y, target.width, target.height)).copyTo(frame(target));
}

void placeCentred(cv::Mat &frame, const cv::Mat &code, int cx, int cy)
{
    place(frame, code, cx - code.cols / 2, cy - code.rows / 2);
}

QString writeSequence(const QString &dir, const QList<cv::Mat> &frames)
{
    QDir().mkpath(dir);
    for (int i = 0; i < frames.size(); ++i) {
        const QString name = dir + QStringLiteral("/frame%1.png").arg(i, 3, 10, QLatin1Char('0'));
        cv::imwrite(QFile::encodeName(name).toStdString(), frames.at(i));
    }
    // The printf-style "%03d" matches the three-digit zero-padded names written above.
    return dir + QStringLiteral("/frame%03d.png");
}

QImage greyImage(const cv::Mat &grey)
{
    if (grey.empty() || grey.type() != CV_8UC1)
        return QImage();
    // copy() gives the image its own pixels; without it the QImage would only borrow the Mat's
    // buffer.
    return QImage(grey.data, grey.cols, grey.rows, int(grey.step), QImage::Format_Grayscale8).copy();
}

CameraFrame cameraFrame(const cv::Mat &picture)
{
    if (picture.empty() || picture.dims != 2)
        return CameraFrame();
    // A cv::Mat copy shares the pixel buffer, so holding owner in the frame keeps the pixels that
    // data points to alive.
    auto owner = std::make_shared<const cv::Mat>(picture);
    return CameraFrame(owner->data, QSize(owner->cols, owner->rows), qsizetype(owner->step), owner->channels(),
                       CameraFrame::Depth(owner->depth()), owner);
}

} // namespace BarcodePicture
