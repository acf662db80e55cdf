#pragma once

#include <QImage>
#include <QObject>
#include <QString>

// Settings of an image store.
struct StorageConfig {
    int maxWidth = 1024;
    int maxHeight = 1024;
    int cacheSlots = 16;
    QString saveFormat = QStringLiteral("JPG");
    int saveQuality = 100;
    QString workingFolder;
};

// The image store of one collection window: numbers, writes, reads and caches
// the pictures of the current collection and its thumbnail cache.
class CStorage : public QObject
{
    Q_OBJECT
public:
    explicit CStorage(QObject *owner = nullptr, const StorageConfig &config = StorageConfig());

    // Forgets the cache and starts numbering at 1 again.
    void reset();

    // "<documents>/Vorlix Tomeharbourage Docs/", with the trailing "/".
    static QString documentsFolder();

    const StorageConfig &config() const { return m_config; }
    quint32 nextNumber() const { return m_nextNumber; }

    QString imageFolder;
    QString cacheFolder;

private:
    struct Slot {
        qint64 number = -1;
        QImage image;
        int age = 16384;
    };

    StorageConfig m_config;
    quint32 m_nextNumber = 1;
    QList<Slot> m_slots;
};
