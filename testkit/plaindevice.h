#pragma once

// Bytes in memory behind a device that is not a QBuffer. The collection reader
// reads the items of a buffer straight from its bytes and those of any other
// device through the data stream, so reading the same bytes through a QBuffer
// and through this device compares the two ways.
#include <QByteArray>
#include <QIODevice>

#include <cstring>

class PlainDevice : public QIODevice
{
public:
    explicit PlainDevice(QByteArray bytes) : m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return m_bytes.size(); }
    bool seek(qint64 pos) override
    {
        if (pos < 0 || pos > m_bytes.size())
            return false;
        m_pos = pos;
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, qint64(m_bytes.size()) - m_pos);
        if (n <= 0)
            return 0;
        std::memcpy(data, m_bytes.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
};
