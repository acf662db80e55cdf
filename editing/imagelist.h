#pragma once

#include <QList>
#include <QtGlobal>

// The pictures of one picture editor while the item form is open: the image
// numbers in display order and, beside each, its thumbnail cache key: the time
// in milliseconds since the epoch at which the picture was added or last
// edited in the editor, 0 for a picture that came from the item.
struct ImageList {
    QList<qint32> imageNumbers;
    QList<qint64> cacheKeys;

    int count() const { return int(imageNumbers.size()); }
    bool isEmpty() const { return imageNumbers.isEmpty(); }
    bool isValidRow(int row) const { return row >= 0 && row < count(); }

    void append(qint32 number, qint64 key = 0);
    // Each returns false, changing nothing, for a row outside the list.
    bool removeAt(int row);
    // Moves the entry to the top; false for the first row as well.
    bool moveFirst(int row);
    bool replace(int row, qint32 number, qint64 key);
    void clear();

    // The cache key of the item's thumbnail, made from the first picture: the
    // first picture's key or, when that is 0 (it came from the item), now.
    // 0 when the list is empty.
    qint64 thumbnailKey(qint64 now) const;
};

// The key of a picture added or edited now: milliseconds since the epoch.
qint64 newCacheKey();

// Moves entry row of list to the top; false, changing nothing, when row is 0
// or outside the list.
template<typename T>
bool moveEntryFirst(QList<T> &list, int row)
{
    if (row <= 0 || row >= list.size())
        return false;
    list.move(row, 0);
    return true;
}
