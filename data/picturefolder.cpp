#include "data/picturefolder.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct Names {
    QString dir; // the folder of the file, absolute, no trailing "/"
    QString own; // the file name without its last extension
    QString first; // the file name up to its first dot (how earlier versions named the folder)
};

Names namesOf(const QString &filePath)
{
    const QFileInfo fi(filePath);
    QString file = fi.fileName();
    // The previous file a save kept ("Shelf.bth.000") is a version of its
    // collection, whose pictures it names.
    if (file.endsWith(QLatin1String(".000")) && CPictureFolder::isCollectionFileName(file.chopped(4)))
        file.chop(4);
    Names n;
    n.dir = fi.absolutePath();
    const int last = file.lastIndexOf(QLatin1Char('.'));
    n.own = last > 0 ? file.left(last) : QString();
    // A name with nothing before its extension, or without any extension,
    // would name the collection's own folder or the file itself.
    if (n.own.isEmpty())
        n.own = file + QStringLiteral(".pictures");
    const int first = file.indexOf(QLatin1Char('.'));
    n.first = first > 0 ? file.left(first) : QString();
    return n;
}

bool isDir(const QString &path)
{
    return QFileInfo(path).isDir();
}

} // namespace

QString CPictureFolder::name(const QString &filePath, Use use)
{
    const Names n = namesOf(filePath);
    if (use == New || n.first.isEmpty() || n.first == n.own)
        return n.own;
    if (isDir(n.dir + QLatin1Char('/') + n.own))
        return n.own;
    // An existing file of an earlier version: its pictures are in the first-dot
    // folder unless a "<first>.bth" beside it owns that folder.
    if (QFileInfo(filePath).isFile() && isDir(n.dir + QLatin1Char('/') + n.first)
        && !QFileInfo::exists(n.dir + QLatin1Char('/') + n.first + QStringLiteral(".bth")))
        return n.first;
    return n.own;
}

QString CPictureFolder::path(const QString &filePath, Use use)
{
    return namesOf(filePath).dir + QLatin1Char('/') + name(filePath, use);
}

QString CPictureFolder::iconCache(const QString &appData, const QString &collectionId, const QString &folderName)
{
    // One allocation, with room for the cache file's name the store adds
    // ("it" + 16 digits): thumbnails are looked up here one by one.
    const QLatin1StringView vorlix("/VorlixTH/");
    const QLatin1StringView cch(".cch/");
    QString s;
    s.reserve(appData.size() + vorlix.size() + collectionId.size() + folderName.size() + cch.size() + 18);
    s.append(appData).append(vorlix);
    for (QChar c : collectionId)
        s.append(c == QLatin1Char('/') || c == QLatin1Char('\\') ? QLatin1Char('_') : c);
    s.append(folderName).append(cch);
    return s;
}

QStringList CPictureFolder::otherUsers(const QString &filePath, const QString &folder)
{
    QStringList users;
    const QFileInfo self(filePath);
    QString f = folder;
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    const QFileInfo folderInfo(f);
    const QString dir = self.absolutePath();
    // Picture folders always sit beside their files; a folder that does not
    // exist holds nobody's pictures.
    if (!folderInfo.isDir() || QDir(folderInfo.absolutePath()) != QDir(dir))
        return users;
    const QString folderName = folderInfo.fileName();
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &other : names) {
        if (other == self.fileName() || !isCollectionFileName(other))
            continue;
        const QString otherPath = dir + QLatin1Char('/') + other;
        const Names n = namesOf(otherPath);
        if (name(otherPath) == folderName || (n.first == folderName && !isDir(dir + QLatin1Char('/') + n.own)))
            users.append(otherPath);
    }
    return users;
}

bool CPictureFolder::isCollectionFileName(const QString &name)
{
    return name.endsWith(QStringLiteral(".bth"), Qt::CaseInsensitive);
}
