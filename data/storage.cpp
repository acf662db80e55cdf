#include "data/storage.h"

#include <QStandardPaths>

CStorage::CStorage(QObject *owner, const StorageConfig &config)
    : QObject(owner), m_config(config)
{
    reset();
}

void CStorage::reset()
{
    m_nextNumber = 1;
    m_slots = QList<Slot>(qMax(0, m_config.cacheSlots));
}

QString CStorage::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
           + QStringLiteral("/Vorlix Tomeharbourage Docs/");
}
