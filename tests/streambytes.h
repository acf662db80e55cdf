#pragma once

// Builds the bytes of a Qt 4.7 data stream by hand, so tests can compare what
// the program writes with the documented layout rather than with itself.
#include <QByteArray>
#include <QString>
#include <QtEndian>

class StreamBytes
{
public:
    StreamBytes &i32(qint32 v) { return raw(qToBigEndian(v)); }
    StreamBytes &u32(quint32 v) { return raw(qToBigEndian(v)); }
    StreamBytes &i64(qint64 v) { return raw(qToBigEndian(v)); }
    StreamBytes &i8(qint8 v)
    {
        m_b.append(char(v));
        return *this;
    }
    StreamBytes &boolean(bool v)
    {
        m_b.append(char(v ? 1 : 0));
        return *this;
    }
    StreamBytes &f64(double v)
    {
        quint64 bits;
        memcpy(&bits, &v, sizeof bits);
        return raw(qToBigEndian(bits));
    }
    // A Qt string: byte count, then UTF-16 big-endian; a null string is 0xFFFFFFFF.
    StreamBytes &str(const QString &s)
    {
        if (s.isNull())
            return u32(0xFFFFFFFFu);
        u32(quint32(s.size() * 2));
        for (QChar c : s)
            raw(qToBigEndian(quint16(c.unicode())));
        return *this;
    }
    StreamBytes &bytes(const QByteArray &b)
    {
        m_b.append(b);
        return *this;
    }
    const QByteArray &data() const { return m_b; }

private:
    template<typename T>
    StreamBytes &raw(T v)
    {
        m_b.append(reinterpret_cast<const char *>(&v), sizeof v);
        return *this;
    }
    QByteArray m_b;
};
