// calibre libraries: metadata.db read through Qt's SQLite driver, opened
// read-only, and each book's cover.jpg beside it.
#include "output/bookimportbuilder.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

namespace BookImport {

namespace {

// calibre's comments are HTML: their text with the paragraphs' line breaks.
QString htmlText(const QString &html)
{
    if (!html.contains(QLatin1Char('<')) && !html.contains(QLatin1Char('&')))
        return html.trimmed();
    QString s = html;
    static const QRegularExpression breaks(QStringLiteral("<\\s*(br\\s*/?|/p|/div|/li|/h[1-6])\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    s.replace(breaks, QStringLiteral("\n"));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    s.remove(tags);
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9A-Fa-f]{1,6}|#[0-9]{1,7}|[A-Za-z]{2,8});"));
    static const QHash<QString, QString> named{
        {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QStringLiteral("\u00A0")},
    };
    QString out;
    qsizetype at = 0;
    for (auto it = entity.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += s.mid(at, m.capturedStart() - at);
        const QString e = m.captured(1);
        char32_t code = 0;
        if (e.startsWith(QLatin1String("#x")))
            code = e.mid(2).toUInt(nullptr, 16);
        else if (e.startsWith(QLatin1Char('#')))
            code = e.mid(1).toUInt();
        if (code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF))
            out += QString::fromUcs4(&code, 1);
        else
            out += named.value(e, m.captured(0));
        at = m.capturedEnd();
    }
    out += s.mid(at);
    // Blank lines at most one at a time, no blanks at the lines' ends.
    QStringList lines;
    for (const QString &line : out.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty() || (!lines.isEmpty() && !lines.constLast().isEmpty()))
            lines.append(line.trimmed());
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines.join(QLatin1Char('\n'));
}

QStringList column(QSqlQuery &q, int book)
{
    q.bindValue(0, book);
    QStringList values;
    if (q.exec())
        while (q.next())
            if (const QString v = q.value(0).toString().trimmed(); !v.isEmpty())
                values.append(v);
    return values;
}

} // namespace

void readCalibre(Builder &b, const QString &path, const Limits &limits)
{
    Result &r = b.r;
    const QFileInfo given(path);
    const QString dbFile = given.isDir() ? QDir(path).filePath(QStringLiteral("metadata.db")) : path;
    const QDir library = QFileInfo(dbFile).absoluteDir();
    const QString connection = QStringLiteral("calibre-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        if (!sql.isValid()) {
            r.status = Result::Refused;
            r.error = QStringLiteral("the SQLite driver of Qt is missing");
        } else {
            sql.setDatabaseName(dbFile);
            // Read-only: SQLite itself refuses every write to the library.
            sql.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!sql.open()) {
                r.status = Result::Refused;
                r.error = QStringLiteral("metadata.db cannot be opened (%1)").arg(sql.lastError().text());
            }
        }
        if (r.status == Result::Ok) {
            QSqlQuery books(sql);
            books.setForwardOnly(true);
            if (!books.exec(QStringLiteral("SELECT id, title, pubdate, series_index, path, has_cover FROM books "
                                           "ORDER BY id"))) {
                r.status = Result::Refused;
                r.error = QStringLiteral("metadata.db is not a calibre library (%1)").arg(books.lastError().text());
            }
            auto prepared = [&sql](const char *text) {
                QSqlQuery q(sql);
                q.setForwardOnly(true);
                q.prepare(QString::fromLatin1(text));
                return q;
            };
            QSqlQuery authors = prepared("SELECT a.sort, a.name FROM books_authors_link l JOIN authors a ON "
                                         "a.id = l.author WHERE l.book = ? ORDER BY l.id");
            QSqlQuery series = prepared("SELECT s.name FROM books_series_link l JOIN series s ON s.id = l.series "
                                        "WHERE l.book = ?");
            QSqlQuery tags = prepared("SELECT t.name FROM books_tags_link l JOIN tags t ON t.id = l.tag WHERE "
                                      "l.book = ? ORDER BY t.name");
            QSqlQuery publisher = prepared("SELECT p.name FROM books_publishers_link l JOIN publishers p ON "
                                           "p.id = l.publisher WHERE l.book = ?");
            QSqlQuery identifiers = prepared("SELECT type || ':' || val FROM identifiers WHERE book = ? ORDER BY "
                                             "type");
            QSqlQuery languages = prepared("SELECT g.lang_code FROM books_languages_link l JOIN languages g ON "
                                           "g.id = l.lang_code WHERE l.book = ? ORDER BY l.item_order");
            QSqlQuery rating = prepared("SELECT g.rating FROM books_ratings_link l JOIN ratings g ON g.id = "
                                        "l.rating WHERE l.book = ?");
            QSqlQuery comments = prepared("SELECT text FROM comments WHERE book = ?");
            int count = 0;
            while (r.status == Result::Ok && books.next()) {
                if (++count > limits.maxItems)
                    break;
                const int id = books.value(0).toInt();
                ItemPtr item = b.newItem();
                b.setText(*item, "title", books.value(1).toString());
                // "Last, First", the sort form calibre keeps, as the persons list stores names.
                QStringList names;
                authors.bindValue(0, id);
                if (authors.exec())
                    while (authors.next()) {
                        const QString sort = authors.value(0).toString().trimmed();
                        names.append(sort.isEmpty() ? authors.value(1).toString() : sort);
                    }
                b.setAuthors(*item, names);
                const QStringList inSeries = column(series, id);
                if (!inSeries.isEmpty()) {
                    b.setText(*item, "series", inSeries.constFirst());
                    const double index = books.value(3).toDouble();
                    b.setText(*item, "vol", QString::number(index, 'g', 6));
                }
                b.setChoices(*item, "genre", column(tags, id));
                b.setText(*item, "publ", column(publisher, id).value(0));
                // calibre's "no date" is the year 101.
                const int year = books.value(2).toString().left(4).toInt();
                if (year > 101)
                    b.setText(*item, "date", QString::number(year));
                QString isbn;
                for (const QString &pair : column(identifiers, id)) {
                    const qsizetype colon = pair.indexOf(QLatin1Char(':'));
                    const QString type = pair.left(colon), value = pair.mid(colon + 1);
                    if (type == QLatin1String("isbn") && isbn.isEmpty())
                        isbn = value;
                    else
                        b.addNote(QStringLiteral("Identifier ") + type, value);
                }
                b.setText(*item, "id", isbn);
                const QStringList codes = column(languages, id);
                if (!codes.isEmpty())
                    b.setLanguage(*item, codes.constFirst());
                if (codes.size() > 1)
                    b.addNote(QStringLiteral("Languages"), codes.join(QStringLiteral("; ")));
                // calibre rates from 0 to 10 (two per star).
                const QStringList rated = column(rating, id);
                if (!rated.isEmpty())
                    b.setStars(*item, rated.constFirst().toInt() / 2.0);
                b.setText(*item, "plot", htmlText(column(comments, id).value(0)));
                if (books.value(5).toBool() && b.storesPictures()) {
                    // The book's folder must lie inside the library.
                    const QString folder = books.value(4).toString();
                    const QString cover = library.absoluteFilePath(folder + QStringLiteral("/cover.jpg"));
                    const QString canonical = QFileInfo(cover).canonicalFilePath();
                    const QString root = library.canonicalPath() + QLatin1Char('/');
                    QByteArray picture;
                    if (!canonical.isEmpty() && canonical.startsWith(root)
                        && QFileInfo(canonical).size() <= limits.maxPictureBytes) {
                        QFile file(canonical);
                        if (file.open(QIODevice::ReadOnly))
                            picture = file.read(limits.maxPictureBytes);
                    }
                    if (picture.isEmpty() || !b.addPicture(*item, picture))
                        r.missingPictures.append(folder + QStringLiteral("/cover.jpg"));
                }
                b.add(item);
            }
            if (count > limits.maxItems)
                r.skipped.append(QStringLiteral("books after the first %1").arg(limits.maxItems));
        }
        sql.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

} // namespace BookImport
