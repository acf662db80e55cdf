#pragma once

// Builds collection files byte by byte as the format documents them, so tests
// compare the program's reading and writing with the layout, not with itself.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <cstring>

class Bytes
{
public:
    Bytes &i32(qint32 v) { return raw(qToBigEndian(v)); }
    Bytes &i64(qint64 v) { return raw(qToBigEndian(v)); }
    Bytes &f64(double v)
    {
        quint64 bits;
        std::memcpy(&bits, &v, sizeof bits);
        return raw(qToBigEndian(bits));
    }
    Bytes &str(const QString &s)
    {
        if (s.isNull())
            return raw(qToBigEndian(quint32(0xFFFFFFFFu)));
        raw(qToBigEndian(quint32(s.size() * 2)));
        for (QChar c : s)
            raw(qToBigEndian(quint16(c.unicode())));
        return *this;
    }
    Bytes &strs(const QStringList &l)
    {
        i32(qint32(l.size()));
        for (const QString &s : l)
            str(s);
        return *this;
    }
    Bytes &bytes(const QByteArray &b)
    {
        m_b.append(b);
        return *this;
    }
    Bytes &magic(qint32 version)
    {
        i32(26);
        m_b.append("BooksTomeharbourageFile->", 25);
        m_b.append('\0');
        return i32(version);
    }
    // One field record of the given version; preview words as given.
    Bytes &field(qint32 version, qint32 type, const QString &caption, const QString &key, const QString &note,
                 const QStringList &choices, qint32 width, qint32 order = 100, qint32 section = 0, qint32 style = 0)
    {
        i32(type).str(caption).str(key).str(note).strs(choices);
        i32(3).i32(6).i32(1); // columnOrder, kind, groupNo
        i32(0x0101).i32(0x0301).i32(0).i32(0); // positions
        i32(0x0250).i32(0x0450).i32(0).i32(0); // sizes
        i32(width).i32(1); // columnWidth, columnMode
        if (version >= 514)
            i32(order).i32(section);
        if (version >= 516)
            i32(style);
        return *this;
    }
    const QByteArray &data() const { return m_b; }

private:
    template<typename T>
    Bytes &raw(T v)
    {
        m_b.append(reinterpret_cast<const char *>(&v), sizeof v);
        return *this;
    }
    QByteArray m_b;
};

#include "data/collectiondb.h"
