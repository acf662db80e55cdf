/*
 * Maps a Goodreads library export onto the fields of the default book structure. GoodreadsMapping
 * is built once from the header: each column name is looked up in a fixed table, and its field is
 * found through the key goodreadsKey gives for that column. fill then walks each record's cells in
 * header order. Most columns are set at once. Authors, ISBNs, years and notes are gathered first
 * and written after the walk, because two columns feed each of those fields. Author names are
 * turned into person entries through the PersonNames passed in, which is shared across records.
 */
#include "output/goodreads.h"

#include "data/fieldtypes.h"
#include "data/valuetext.h"
#include "output/csvreader.h"

#include <QHash>
#include <QRegularExpression>

namespace Csv {

// All four names must be present and must match exactly, case and blanks included; their order and
// any other columns do not matter.
bool isGoodreadsHeader(const QStringList &cells)
{
    return cells.contains(QLatin1String("Book Id")) && cells.contains(QLatin1String("Title"))
           && cells.contains(QLatin1String("Author l-f")) && cells.contains(QLatin1String("Exclusive Shelf"));
}

// For example, " =\"123\" " loses its blanks, then its leading '=', then every double quote (not
// only the outer ones), and gives "123".
QString unwrapGoodreads(const QString &cell)
{
    QString s = cell.trimmed();
    if (s.startsWith(QLatin1Char('=')))
        s.remove(0, 1);
    s.remove(QLatin1Char('"'));
    return s.trimmed();
}

namespace {

using Column = GoodreadsMapping::Column;

// Where each Goodreads column goes; columns not named here are not used.
Column goodreadsColumn(const QString &name)
{
    // Names match exactly and with case; the table is a function-local static, built on the first
    // call.
    static const QHash<QString, Column> columns{
        {QStringLiteral("Title"), Column::Title},
        {QStringLiteral("Author l-f"), Column::AuthorLF},
        {QStringLiteral("Additional Authors"), Column::Additional},
        {QStringLiteral("ISBN"), Column::Isbn},
        {QStringLiteral("ISBN13"), Column::Isbn13},
        {QStringLiteral("My Rating"), Column::Rating},
        {QStringLiteral("Publisher"), Column::Publisher},
        {QStringLiteral("Binding"), Column::Binding},
        {QStringLiteral("Number of Pages"), Column::Pages},
        {QStringLiteral("Year Published"), Column::Year},
        {QStringLiteral("Original Publication Year"), Column::OriginalYear},
        {QStringLiteral("Exclusive Shelf"), Column::Shelf},
        {QStringLiteral("My Review"), Column::Review},
        {QStringLiteral("Private Notes"), Column::Notes},
        {QStringLiteral("Owned Copies"), Column::OwnedCopies},
    };
    return columns.value(name, Column::None);
}

// The key of the field of the default book structure a Goodreads column fills.
QString goodreadsKey(Column g)
{
    // Several pairs of columns share a key (authors, id, date, notes), and fill merges each pair
    // into one value.
    switch (g) {
    case Column::Title:
        return QStringLiteral("title");
    case Column::AuthorLF:
    case Column::Additional:
        return QStringLiteral("authors");
    case Column::Isbn:
    case Column::Isbn13:
        return QStringLiteral("id");
    case Column::Rating:
        return QStringLiteral("rating");
    case Column::Publisher:
        return QStringLiteral("publ");
    case Column::Binding:
        return QStringLiteral("format");
    case Column::Pages:
        return QStringLiteral("pages");
    case Column::Year:
    case Column::OriginalYear:
        return QStringLiteral("date");
    case Column::Shelf:
        return QStringLiteral("stat");
    case Column::Review:
    case Column::Notes:
        return QStringLiteral("notes");
    case Column::OwnedCopies:
        return QStringLiteral("quantity");
    case Column::None:
        break;
    }
    return QString();
}

// "First Middle Last" as "Last, First Middle" (a name with a comma stays).
QString lastFirst(const QString &name)
{
    const QString s = name.simplified();
    if (s.contains(QLatin1Char(',')))
        return s;
    // Only the last blank splits: "Jane Q Public" gives "Public, Jane Q", and a one-word name is
    // returned as it is.
    const qsizetype blank = s.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return s;
    return s.mid(blank + 1) + QStringLiteral(", ") + s.left(blank);
}

// A Goodreads review keeps its line breaks as "<br/>".
QString reviewText(const QString &s)
{
    QString out = s;
    // Matches "<br>", "<br/>" and "<br />" in any case, so "a<BR/>b" gives "a\nb".
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    out.replace(br, QStringLiteral("\n"));
    return out.trimmed();
}

} // namespace

GoodreadsMapping::GoodreadsMapping(const CCollectionDB &db, const QStringList &header)
{
    for (const QString &name : header) {
        Mapped m;
        m.column = goodreadsColumn(name);
        // Column::None skips the lookup; fill skips every column whose field is below zero.
        m.field = m.column == Column::None ? -1 : db.findField(goodreadsKey(m.column));
        m_columns.append(m);
    }
}

QList<int> GoodreadsMapping::fields() const
{
    QList<int> list;
    for (const Mapped &m : m_columns)
        list.append(m.field);
    return list;
}

void GoodreadsMapping::fill(CCollectionDB &db, ItemRec &item, const QStringList &cells, PersonNames &names) const
{
    QString isbn, isbn13, year, originalYear, review, notes;
    QStringList authors;
    int authorsField = -1, idField = -1, dateField = -1, notesField = -1;
    auto setText = [&](int f, const QString &text) {
        const FieldDef &fd = db.fields.at(f);
        setFromCsvCell(fd.type, fd.choices, text, item.values[f], names);
    };
    // A record with fewer cells than the header leaves the fields of its missing columns
    // untouched, and cells past the header are ignored.
    for (int c = 0; c < m_columns.size() && c < cells.size(); ++c) {
        const Mapped &col = m_columns.at(c);
        if (col.field < 0)
            continue;
        const QString cell = cells.at(c);
        switch (col.column) {
        case Column::AuthorLF:
            authorsField = col.field;
            // Prepended so that the main author comes first even when "Additional Authors"
            // precedes it in the header; it is already in "Last, First" form.
            if (!cell.trimmed().isEmpty())
                authors.prepend(cell.simplified());
            break;
        case Column::Additional:
            authorsField = col.field;
            // The additional names are "First Last", separated by commas, and each is turned
            // around by lastFirst.
            for (const QString &name : cell.split(QLatin1Char(',')))
                if (!name.trimmed().isEmpty())
                    authors.append(lastFirst(name));
            break;
        case Column::Isbn:
            idField = col.field;
            isbn = unwrapGoodreads(cell);
            break;
        case Column::Isbn13:
            idField = col.field;
            isbn13 = unwrapGoodreads(cell);
            break;
        case Column::Year:
            dateField = col.field;
            year = cell.trimmed();
            break;
        case Column::OriginalYear:
            dateField = col.field;
            originalYear = cell.trimmed();
            break;
        case Column::Review:
            notesField = col.field;
            review = reviewText(cell);
            break;
        case Column::Notes:
            notesField = col.field;
            notes = cell.trimmed();
            break;
        case Column::Shelf: {
            // To-read books are wanted; read and current ones are at hand.
            const FieldDef &fd = db.fields.at(col.field);
            const QString wanted = cell.trimmed() == QLatin1String("to-read") ? QStringLiteral("Wanted")
                                                                              : QStringLiteral("In collection");
            // A FixedCategory field is set only when it has that choice, so no value outside its
            // choices is given; other field types take the text.
            if (fd.type != FT::FixedCategory || fd.choices.contains(wanted))
                setText(col.field, wanted);
            break;
        }
        default:
            setText(col.field, cell.trimmed());
        }
    }
    // Set whenever either author column is mapped, so an item with no names gets an empty list.
    if (authorsField >= 0) {
        // Each name as its own entry: a name's comma separates last and first name.
        QStringList list;
        for (const QString &a : std::as_const(authors)) {
            const QString name = names(a);
            if (!name.isEmpty())
                list.append(name);
        }
        item.values[authorsField].setTextList(list);
    }
    // ISBN13 wins: with ISBN "123" and an empty ISBN13 the id is "123".
    if (idField >= 0)
        setText(idField, isbn13.isEmpty() ? isbn : isbn13);
    // The edition's year wins, and the original year is used only when it is empty.
    if (dateField >= 0)
        setText(dateField, year.isEmpty() ? originalYear : year);
    // The review comes first and the private notes follow after a blank line; when both are empty
    // the field is set to empty text.
    if (notesField >= 0) {
        QString text = review;
        if (!notes.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + notes;
        setText(notesField, text);
    }
}

} // namespace Csv
