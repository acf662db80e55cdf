#pragma once

// Collections made from code for the tests and the benchmarks. Every builder
// uses the default book structure; the large ones are seeded, so every run
// makes the same collection and benchmark figures stay comparable.
#include <QImage>
#include <QString>
#include <QStringList>

#include <memory>

class CAppSettings;
class CCollectionDB;

// "Book 1" to "Book count".
QStringList bookTitles(int count);

// Fills db with the default structure, a new collection header of this name
// and one book (default values) per title.
void makeBooks(CCollectionDB *db, const QStringList &titles, const QString &name = QStringLiteral("Shelf"));
// The same with the titles "Book 1" to "Book count".
void makeBooks(CCollectionDB *db, int count, const QString &name = QStringLiteral("Shelf"));

// Saves a collection of books with these titles and this stored view state
// (sort state, current category) at path. False when it could not be saved.
bool writeBooks(const QString &path, const QStringList &titles, qint32 sortState = 0, qint32 category = 0);

// Fills db with the default structure and count items with varied realistic
// values. With thumbnails, every item gets an "Icon" value whose cache file is
// written into the image store's cache folder, which the collection's
// location must name. A location and an identifier already set are kept.
void makeLargeCollection(CCollectionDB &db, int count, bool thumbnails);

// A collection without storage or settings with count varied books for
// finding items (filters, grid, category tree); one item in twenty has a
// thumbnail held in memory.
std::unique_ptr<CCollectionDB> makeFindingCollection(int count);

// Saves a large collection (see makeLargeCollection) with this identifier at
// path; with thumbnails, their cache files go to the icon cache of the
// collection under settings' application data folder. False when it could
// not be saved.
bool writeLargeCollection(CAppSettings *settings, const QString &path, const QString &id, int count, bool thumbnails);

// A collection file of the default structure with empty items.
struct CollectionSpec {
    QString name;
    int items = 0;
    QString password; // empty: not protected
    QImage picture; // null: none stored
    QString id = QStringLiteral("1a2b3c");
};

// Saves a collection as folder + "/" + base + ".bth" and returns its path
// (empty when the save failed). The save adds it to settings' known list.
QString writeCollection(CAppSettings *settings, const QString &folder, const QString &base, const CollectionSpec &spec);
