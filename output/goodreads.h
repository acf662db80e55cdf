#pragma once
// A Goodreads library export, recognised by its header and mapped onto the
// default book structure: title, authors ("Author l-f" and "Additional
// Authors", as "Last, First"), ISBN (ISBN13 preferred, without the ="…"
// wrapping), rating, publisher, format, pages, year, status ("to-read" is
// "Wanted", the other shelves "In collection") and the review and private
// notes as notes. Columns the collection has no field for are not used.

#include "data/collectiondb.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Csv {

class PersonNames;

// True when the header is a Goodreads library export's.
bool isGoodreadsHeader(const QStringList &cells);
// The ISBN of a Goodreads cell without its ="…" wrapping.
QString unwrapGoodreads(const QString &cell);

// Where the columns of one Goodreads header go in a collection.
class GoodreadsMapping
{
public:
    enum class Column {
        None,
        Title,
        AuthorLF,
        Additional,
        Isbn,
        Isbn13,
        Rating,
        Publisher,
        Binding,
        Pages,
        Year,
        OriginalYear,
        Shelf,
        Review,
        Notes,
        OwnedCopies
    };

    GoodreadsMapping(const CCollectionDB &db, const QStringList &header);
    // Per header column: the field it fills, or -1.
    QList<int> fields() const;
    // Fills item from a record of the export.
    void fill(CCollectionDB &db, ItemRec &item, const QStringList &cells, PersonNames &names) const;

private:
    struct Mapped {
        int field = -1;
        Column column = Column::None;
    };
    QList<Mapped> m_columns;
};

} // namespace Csv
