/*
 * Builds a frame that only points at pixels held elsewhere; owner keeps those pixels alive for
 * every copy.
 */
#include "lookup/cameraframe.h"

#include <utility>

CameraFrame::CameraFrame(const uchar *bits, QSize size, qsizetype bytesPerLine, int channels, Depth depth,
                         std::shared_ptr<const void> owner)
    : m_bits(bits), m_size(size), m_bytesPerLine(bytesPerLine), m_channels(channels), m_depth(depth),
      m_owner(std::move(owner))
{
}
