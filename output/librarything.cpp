// A LibraryThing export, tab-separated (.tsv) or JSON, mapped onto the
// default book structure as the Tellico and calibre readers map theirs:
// title, authors ("Last, First"), ISBN (the ISBN-13 where the export holds
// one), publisher (the name before the year in "Publication"), year, pages,
// format, tags as genres, rating (a half star also kept in the notes), language, LCCN and
// Dewey, the collections as the status ("Wishlist" is "Wanted") and in the
// notes, the review and the comments as notes.
#include "output/bookimportbuilder.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace BookImport {

namespace {

// The text of the export's bytes: UTF-16 with its byte-order mark, else
// UTF-8 (a byte-order mark left out).
QString decoded(const QByteArray &bytes)
{
    // An FF FE start means UTF-16 little-endian and FE FF means big-endian. The two mark bytes are
    // dropped before decoding.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return QString(d(bytes.mid(2)));
    }
    // The three-byte UTF-8 mark is stripped so that it does not end up in the first header cell or
    // break the JSON start check.
    return QString::fromUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes);
}

// The values a book of either form gives.
struct Book {
    // Holds one book in a neutral form, so both readers fill it and add maps it onto the structure
    // in only one place.
    QString title;
    QStringList authors; // "Last, First"
    QString publication;
    QString date;
    QString pages;
    QString media;
    QStringList tags;
    QStringList collections;
    QString language;
    QStringList isbns;
    QString lccn;
    QString dewey;
    double rating = 0;
    QString review;
    QString comment;
    QString privateComment;
};

QString year(const QString &date)
{
    // Takes the first free-standing four-digit group. "March 1970" gives "1970", "c. 19701" gives
    // nothing, and a date with no such group gives an empty year.
    static const QRegularExpression four(QStringLiteral("\\b(\\d{4})\\b"));
    return four.match(date).captured(1);
}

void add(Builder &b, const Book &book)
{
    ItemPtr item = b.newItem();
    b.setText(*item, "title", book.title);
    b.setAuthors(*item, book.authors);
    // "Editorial Sudamericana (1970), Edition: …, Hardcover, 417 pages"
    const QString publication = book.publication.trimmed();
    // The publisher is the text before " (" when that is not at the very start. Otherwise it is
    // the text up to the first comma, so "Penguin, 2001" gives "Penguin".
    const qsizetype paren = publication.indexOf(QStringLiteral(" ("));
    b.setText(*item, "publ", paren > 0 ? publication.left(paren) : publication.section(QLatin1Char(','), 0, 0));
    b.setText(*item, "date", year(book.date));
    // Only a plain integer survives toInt. Any other text, "417 pages" for example, is written as
    // "0".
    b.setText(*item, "pages", QString::number(book.pages.trimmed().toInt()));
    b.setText(*item, "format", book.media);
    b.setChoices(*item, "genre", book.tags);
    QString isbn;
    // Every non-digit except X is stripped first. Any 13-digit candidate replaces the current
    // choice, so the last one wins. A 10-digit candidate is taken only while nothing has been
    // chosen yet. Other lengths, empty strings included, are ignored.
    for (const QString &raw : book.isbns) {
        QString digits = raw;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9Xx]")));
        // With ["0140449132", "9780140449136"] the 10-digit value is taken first and then replaced
        // by the 13-digit one. In the reverse order the 13-digit value stays.
        if (digits.size() == 13 || (digits.size() == 10 && isbn.isEmpty()))
            isbn = digits;
    }
    b.setText(*item, "id", isbn);
    b.setText(*item, "code1", book.lccn);
    b.setText(*item, "code2", book.dewey);
    // Blank language text leaves the language unset rather than passing an empty name on.
    if (!book.language.trimmed().isEmpty())
        b.setLanguage(*item, book.language);
    b.setStars(*item, book.rating);
    // A book with no collections leaves the status untouched. Otherwise "Wishlist" in any case
    // makes it "Wanted", even alongside other collections.
    if (!book.collections.isEmpty()) {
        const bool wanted = book.collections.contains(QStringLiteral("Wishlist"), Qt::CaseInsensitive);
        b.setText(*item, "stat", wanted ? QStringLiteral("Wanted") : QStringLiteral("In collection"));
        b.addNote(QStringLiteral("Collections"), book.collections.join(QStringLiteral(", ")));
    }
    b.addNotesText(book.review);
    b.addNote(QStringLiteral("Comment"), book.comment);
    b.addNote(QStringLiteral("Private comment"), book.privateComment);
    b.add(item);
}

// Splits, trims each piece and drops blank pieces, so "a, ,b" gives ["a", "b"] and an empty text
// gives an empty list.
QStringList listOf(const QString &text, QChar separator)
{
    QStringList list;
    for (const QString &piece : text.split(separator))
        if (!piece.trimmed().isEmpty())
            list.append(piece.trimmed());
    return list;
}

void readTsv(Builder &b, const QString &text, const Limits &limits)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Columns are found by header name, so their order in the export does not matter. A missing
    // column gives -1, and cells.value(-1) is then an empty string.
    const QStringList header = lines.takeFirst().trimmed().split(QLatin1Char('\t'));
    auto column = [&header](const char *name) { return int(header.indexOf(QLatin1String(name))); };
    const int title = column("Title"), primary = column("Primary Author"), secondary = column("Secondary Author"),
              publication = column("Publication"), date = column("Date"), review = column("Review"),
              rating = column("Rating"), comment = column("Comment"), privateComment = column("Private Comment"),
              media = column("Media"), pages = column("Page Count"), lccn = column("LCCN"), tags = column("Tags"),
              collections = column("Collections"), languages = column("Languages"), isbn = column("ISBN"),
              isbns = column("ISBNs"), dewey = column("Dewey Decimal");
    // line starts at the header's number, so ++line yields the file's own line number for the skip
    // messages.
    int count = 0, line = 1;
    for (QString l : std::as_const(lines)) {
        ++line;
        // Strips the \r that CRLF files leave after splitting on \n.
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
        if (l.trimmed().isEmpty())
            continue;
        // Every non-blank line counts toward the limit, including lines skipped later for having
        // no title.
        if (++count > limits.maxItems) {
            b.r.skipped.append(QStringLiteral("books after the first %1").arg(limits.maxItems));
            break;
        }
        const QStringList cells = l.split(QLatin1Char('\t'));
        auto cell = [&cells](int c) {
            QString s = cells.value(c).trimmed();
            // Removes one pair of enclosing quotes and turns doubled quotes back into single ones.
            // "He said ""hi""" in quotes gives He said "hi".
            if (s.size() >= 2 && s.startsWith(QLatin1Char('"')) && s.endsWith(QLatin1Char('"')))
                s = s.mid(1, s.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
            return s;
        };
        Book book;
        book.title = cell(title);
        if (book.title.isEmpty()) {
            b.r.skipped.append(QStringLiteral("line %1: no title").arg(line));
            continue;
        }
        // Primary authors come first, then secondary ones. Each cell may hold several names
        // separated by "|".
        book.authors = listOf(cell(primary), QLatin1Char('|')) + listOf(cell(secondary), QLatin1Char('|'));
        book.publication = cell(publication);
        book.date = cell(date);
        book.pages = cell(pages);
        book.media = cell(media);
        book.tags = listOf(cell(tags), QLatin1Char(','));
        book.collections = listOf(cell(collections), QLatin1Char(','));
        // Only the first listed language is kept.
        book.language = listOf(cell(languages), QLatin1Char(',')).value(0);
        // The single ISBN column is appended after the ISBNs list. When it is empty, add ignores
        // it because of its length.
        book.isbns = listOf(cell(isbns), QLatin1Char(',')) + QStringList{cell(isbn)};
        book.lccn = cell(lccn);
        book.dewey = cell(dewey);
        // A rating that does not parse as a number gives 0.
        book.rating = cell(rating).toDouble();
        book.review = cell(review);
        book.comment = cell(comment);
        book.privateComment = cell(privateComment);
        add(b, book);
    }
}

QStringList texts(const QJsonValue &v)
{
    // Reduces a JSON value to strings. For an array, object elements give their "text" member and
    // other elements their value. For an object, its member values are used. A single scalar is
    // also accepted. Null, undefined and empty results give nothing.
    QStringList list;
    if (v.isArray()) {
        for (const QJsonValue &x : v.toArray())
            list << (x.isObject() ? x.toObject().value(QStringLiteral("text")).toString() : x.toVariant().toString());
    } else if (v.isObject()) {
        for (const QJsonValue &x : v.toObject())
            list << x.toVariant().toString();
    } else if (!v.isNull() && !v.isUndefined()) {
        list << v.toVariant().toString();
    }
    list.removeAll(QString());
    return list;
}

void readJson(Builder &b, const QByteArray &bytes, const Limits &limits)
{
    QJsonParseError error;
    // The bytes are decoded and then re-encoded to UTF-8, so UTF-16 exports parse as well.
    const QJsonDocument doc = QJsonDocument::fromJson(decoded(bytes).toUtf8(), &error);
    // A parse error refuses the whole file, and no book is added.
    if (doc.isNull()) {
        b.r.status = Result::Refused;
        b.r.error = QStringLiteral("the LibraryThing JSON cannot be read (%1)").arg(error.errorString());
        return;
    }
    // An object of books by their ids, or a list of them.
    QJsonArray books;
    // For an object, its keys are ignored and its member values are taken as books, in
    // QJsonObject's sorted key order.
    if (doc.isArray())
        books = doc.array();
    else
        for (const QJsonValue &v : doc.object())
            books.append(v);
    int count = 0;
    for (const QJsonValue &v : std::as_const(books)) {
        // An entry that is not an object becomes an empty object, which is then skipped for having
        // no title.
        const QJsonObject o = v.toObject();
        if (++count > limits.maxItems) {
            b.r.skipped.append(QStringLiteral("books after the first %1").arg(limits.maxItems));
            break;
        }
        // Numbers and strings both become text through the variant, so a numeric id still shows in
        // the skip message.
        auto text = [&o](const char *key) { return o.value(QLatin1String(key)).toVariant().toString().trimmed(); };
        Book book;
        book.title = text("title");
        if (book.title.isEmpty()) {
            b.r.skipped.append(QStringLiteral("book %1: no title").arg(text("books_id")));
            continue;
        }
        // Authors come from each entry's "lf" form. "primaryauthor" is used only when that yields
        // none.
        for (const QJsonValue &a : o.value(QStringLiteral("authors")).toArray())
            if (const QString lf = a.toObject().value(QStringLiteral("lf")).toString(); !lf.trimmed().isEmpty())
                book.authors.append(lf);
        if (book.authors.isEmpty() && !text("primaryauthor").isEmpty())
            book.authors.append(text("primaryauthor"));
        book.publication = text("publication");
        book.date = text("date");
        book.pages = text("pages");
        book.media = texts(o.value(QStringLiteral("format"))).value(0);
        book.tags = texts(o.value(QStringLiteral("tags")));
        book.collections = texts(o.value(QStringLiteral("collections")));
        book.language = texts(o.value(QStringLiteral("language"))).value(0);
        // "originalisbn" goes last, so when it holds 13 digits add prefers it over earlier
        // 13-digit ISBNs.
        book.isbns = texts(o.value(QStringLiteral("isbn"))) + QStringList{text("originalisbn")};
        book.lccn = texts(o.value(QStringLiteral("lccn"))).value(0);
        // The Dewey number is the "code" member of the "ddc" object. That member may itself be an
        // array, an object or a scalar, which texts handles.
        const QJsonValue ddc = o.value(QStringLiteral("ddc")).toObject().value(QStringLiteral("code"));
        book.dewey = texts(ddc).value(0);
        // Accepts the rating as a number or as numeric text. Anything else gives 0.
        book.rating = o.value(QStringLiteral("rating")).toVariant().toDouble();
        book.review = text("review");
        book.comment = text("comment");
        book.privateComment = text("privatecomment");
        add(b, book);
    }
}

} // namespace

bool isLibraryThing(const QByteArray &start)
{
    // Decides from the given start bytes alone. The first line must open with the TSV header or
    // contain the "Primary Author" column. Otherwise the text must begin with { or [ and contain
    // the "books_id" key within those bytes.
    const QString text = decoded(start);
    const QString first = text.section(QLatin1Char('\n'), 0, 0);
    if (first.startsWith(QLatin1String("Book Id\tTitle\t")) || first.contains(QLatin1String("\tPrimary Author\t")))
        return true;
    const QString t = text.trimmed();
    return (t.startsWith(QLatin1Char('{')) || t.startsWith(QLatin1Char('[')))
           && t.contains(QLatin1String("\"books_id\""));
}

void readLibraryThing(Builder &b, const QString &path, const Limits &limits)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        b.r.status = Result::CannotOpen;
        b.r.error = f.errorString();
        return;
    }
    // The size is checked before the whole file is read. The >> 20 turns the byte limit into whole
    // megabytes for the message.
    if (f.size() > limits.maxXmlBytes) {
        b.r.status = Result::Refused;
        b.r.error = QStringLiteral("the export is larger than %1 MB").arg(limits.maxXmlBytes >> 20);
        return;
    }
    const QByteArray bytes = f.readAll();
    // The form is chosen by the first non-blank character of the first 4096 bytes. The JSON reader
    // gets the raw bytes and decodes them itself, while the TSV reader gets the decoded text.
    const QString text = decoded(bytes.left(4096)).trimmed();
    if (text.startsWith(QLatin1Char('{')) || text.startsWith(QLatin1Char('[')))
        readJson(b, bytes, limits);
    else
        readTsv(b, decoded(bytes), limits);
}

} // namespace BookImport
