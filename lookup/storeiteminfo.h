#pragma once

#include <QImage>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The data of one book as a lookup source found it; a member left at its
// neutral value (empty, -1) was not found.
struct StoreItemInfo {
    QImage cover;
    QString title;
    QString publisher;
    QString language;
    QString isbn;
    QString edition;
    QStringList authors;
    QString format;
    QString description;
    QString links;
    int rating = -1; // the store's stars times 10 (0 to 50)
    int pages = -1;
    int year = -1;
    double price = -1.0;
    // Not stored in the item: where the cover picture is fetched from.
    QString coverAddress;
    // Not stored either: the page or record the data came from.
    QString detailAddress;
};

Q_DECLARE_METATYPE(StoreItemInfo)
