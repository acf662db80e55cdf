/*
 * Keeps the two parallel lists of an ImageList in step: every method here changes imageNumbers and
 * cacheKeys at the same row, so entry i of one pairs with entry i of the other. newCacheKey stamps
 * added or edited pictures with the current time in milliseconds.
 */
#include "editing/imagelist.h"

#include <QDateTime>

void ImageList::append(qint32 number, qint64 key)
{
    imageNumbers.append(number);
    cacheKeys.append(key);
}

bool ImageList::removeAt(int row)
{
    if (!isValidRow(row))
        return false;
    imageNumbers.removeAt(row);
    cacheKeys.removeAt(row);
    return true;
}

bool ImageList::moveFirst(int row)
{
    if (!isValidRow(row) || row == 0)
        return false;
    moveEntryFirst(imageNumbers, row);
    moveEntryFirst(cacheKeys, row);
    return true;
}

bool ImageList::replace(int row, qint32 number, qint64 key)
{
    if (!isValidRow(row))
        return false;
    imageNumbers[row] = number;
    cacheKeys[row] = key;
    return true;
}

void ImageList::clear()
{
    imageNumbers.clear();
    cacheKeys.clear();
}

qint64 ImageList::thumbnailKey(qint64 now) const
{
    if (isEmpty())
        return 0;
    // A key of 0 marks a picture from the item, so the caller's now is returned instead; e.g. keys
    // {0, 1700} give now.
    return cacheKeys.first() != 0 ? cacheKeys.first() : now;
}

qint64 newCacheKey()
{
    return QDateTime::currentMSecsSinceEpoch();
}
