/*
 * Derives every part of a collection's location from its absolute path and the index of its last
 * slash, both fixed in ofFile. An empty path leaves m_slash at -1, and every derived accessor then
 * returns an empty string.
 */
#include "data/collectionlocation.h"

#include <QFileInfo>

CollectionLocation CollectionLocation::ofFile(const QString &filePath, CPictureFolder::Use use)
{
    CollectionLocation l;
    if (filePath.isEmpty())
        return l;
    l.m_path = QFileInfo(filePath).absoluteFilePath();
    l.m_slash = l.m_path.lastIndexOf(QLatin1Char('/'));
    l.m_pictureFolderName = CPictureFolder::name(l.m_path, use);
    return l;
}

// For "/books/a.bth" the slash is at 6, giving "/books". For "/a.bth" it is at 0; qMax raises it
// to 1, giving "/".
QString CollectionLocation::folder() const
{
    // The root folder keeps its "/".
    return m_slash < 0 ? QString() : m_path.left(qMax<qsizetype>(m_slash, 1));
}

QString CollectionLocation::folderPath() const
{
    return m_slash < 0 ? QString() : m_path.left(m_slash + 1);
}

QString CollectionLocation::fileName() const
{
    return m_slash < 0 ? QString() : m_path.mid(m_slash + 1);
}

QString CollectionLocation::pictureFolder() const
{
    if (m_slash < 0)
        return QString();
    // Room for a picture's file name, which is what most callers add.
    QString s;
    s.reserve(m_slash + 1 + m_pictureFolderName.size() + 1 + 16);
    // For "/books/Vol.2.bth" with folder name "Vol.2" this gives "/books/Vol.2/".
    s.append(QStringView(m_path).left(m_slash + 1)).append(m_pictureFolderName).append(QLatin1Char('/'));
    return s;
}

QString CollectionLocation::iconCacheFolder(const QString &appData, const QString &collectionId) const
{
    if (m_slash < 0)
        return QString();
    return CPictureFolder::iconCache(appData, collectionId, m_pictureFolderName);
}
