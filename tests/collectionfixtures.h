#pragma once

// Real collection files for the open-collection tests: the default book
// structure saved through the storage layer, and files spoilt in known ways.
#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"
#include "setup/defaultstructure.h"

#include <QDataStream>
#include <QFile>
#include <QImage>
#include <QString>

struct CollectionSpec {
    QString name;
    int items = 0;
    QString password;   // empty: not protected
    QImage picture;     // null: none stored
    QString id = QStringLiteral("1a2b3c");
};

// Saves a collection as folder + "/" + base + ".bth" and returns its path
// (empty when the save failed). The save adds it to settings' known list.
inline QString writeCollection(CAppSettings *settings, const QString &folder, const QString &base,
                               const CollectionSpec &spec)
{
    CStorage storage;
    CCollectionDB db(&storage, settings);
    buildDefaultStructure(db);
    db.name = spec.name;
    db.collectionId = spec.id;
    db.image = spec.picture;
    for (int i = 0; i < spec.items; ++i) {
        auto *item = new ItemRec;
        db.initItem(item);
        db.appendItem(item);
    }
    db.folder = folder;
    db.fileName = base + QStringLiteral(".bth");
    if (!spec.password.isEmpty())
        db.setPassword(spec.password);
    if (!CollectionFile::save(db))
        return QString();
    return folder + QLatin1Char('/') + db.fileName;
}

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
