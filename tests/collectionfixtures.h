#pragma once

// Real collection files for the open-collection tests: the default book
// structure saved through the storage layer (writeCollection), and files
// spoilt in known ways.
#include "testkit/collectionbuilder.h"

#include <QByteArray>
#include <QDataStream>
#include <QFile>
#include <QString>

// Overwrites the big-endian 32-bit word at offset.
inline bool patchWord(const QString &path, qint64 offset, qint32 value)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite) || !f.seek(offset))
        return false;
    QDataStream out(&f);
    out << value;
    return out.status() == QDataStream::Ok;
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Where the words of the header lie: 4-byte magic length, 26-byte magic, version.
constexpr qint64 kVersionOffset = 30;
// The item count follows name, identifier, password flag, password and header value.
inline qint64 itemCountOffset(const CollectionSpec &spec, const QString &scrambledPassword)
{
    auto str = [](const QString &s) { return qint64(4 + 2 * s.size()); };
    return kVersionOffset + 4 + str(spec.name) + str(spec.id) + 4 + str(scrambledPassword) + 4;
}
