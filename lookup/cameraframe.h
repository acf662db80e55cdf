#pragma once

#include <QSize>
#include <QtGlobal>

#include <memory>

// A frame as a camera delivers it, in plain terms: rows of pixels of a number
// of channels, each channel a number of a given kind. The pixels are shared,
// not copied: the frame keeps whatever holds them alive. Only 8-bit frames of
// three channels (blue, green, red) are shown, scanned or captured.
class CameraFrame
{
public:
    // The kind of each channel's number.
    enum class Depth { UInt8, Int8, UInt16, Int16, Int32, Float32, Float64, Float16 };

    CameraFrame() = default;
    // A frame over pixels that owner keeps alive; bytesPerLine is the
    // distance from one row to the next.
    CameraFrame(const uchar *bits, QSize size, qsizetype bytesPerLine, int channels, Depth depth,
                std::shared_ptr<const void> owner);

    bool isEmpty() const { return !m_bits || m_size.isEmpty(); }
    QSize size() const { return m_size; }
    int channels() const { return m_channels; }
    Depth depth() const { return m_depth; }
    qsizetype bytesPerLine() const { return m_bytesPerLine; }
    const uchar *bits() const { return m_bits; }
    // 8-bit, 3 channels (blue, green, red), not empty.
    bool isBgr8() const { return !isEmpty() && m_channels == 3 && m_depth == Depth::UInt8; }

private:
    const uchar *m_bits = nullptr;
    QSize m_size;
    qsizetype m_bytesPerLine = 0;
    int m_channels = 0;
    Depth m_depth = Depth::UInt8;
    std::shared_ptr<const void> m_owner;
};
