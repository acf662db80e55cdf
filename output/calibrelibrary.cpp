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

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <linux/openat2.h>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// Every book's values from one query ("SELECT book, value … ORDER BY book,
// …"), in the query's order: one query a table instead of one a book.
// value makes a row's value; blank ones are left out.
QHash<int, QStringList> byBook(const QSqlDatabase &sql, const char *text,
                               const std::function<QString(const QSqlQuery &)> &value)
{
    QHash<int, QStringList> values;
    QSqlQuery q(sql);
    q.setForwardOnly(true);
    if (q.exec(QString::fromLatin1(text)))
        while (q.next())
            if (const QString v = value(q); !v.isEmpty())
                values[q.value(0).toInt()].append(v);
    return values;
}

QHash<int, QStringList> byBook(const QSqlDatabase &sql, const char *text)
{
    return byBook(sql, text, [](const QSqlQuery &q) { return q.value(1).toString().trimmed(); });
}

// The bytes of the file at relative below the library's folder, at most
// limit of them; empty when it is missing, no plain file, larger, or lies
// outside the folder (through "..", an absolute path or a link that leads
// out). The kernel resolves the path beneath the folder (openat2) where it
// can; else the path is made canonical and compared.
struct Folder {
    explicit Folder(const QDir &dir)
        : path(dir), fd(::open(QFile::encodeName(dir.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~Folder()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    const QDir path;
    const int fd;
};

QByteArray readBelow(const Folder &library, const QString &relative, qint64 limit)
{
    if (library.fd < 0)
        return QByteArray();
    open_how how{};
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = int(::syscall(SYS_openat2, library.fd, QFile::encodeName(relative).constData(), &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM)) {
        // No openat2 here (an old kernel, or a sandbox that forbids it).
        const QString canonical = QFileInfo(library.path.absoluteFilePath(relative)).canonicalFilePath();
        if (canonical.isEmpty() || !canonical.startsWith(library.path.canonicalPath() + QLatin1Char('/')))
            return QByteArray();
        fd = ::open(QFile::encodeName(canonical).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    }
    if (fd < 0)
        return QByteArray();
    QByteArray bytes;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= limit) {
        // As large as the file says it is (one byte more tells whether it
        // grew meanwhile: then it is not read).
        bytes.resize(qsizetype(st.st_size) + 1);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += n;
        }
        bytes.resize(got == qsizetype(st.st_size) ? got : 0);
    }
    ::close(fd);
    return bytes;
}

} // namespace

void readCalibre(Builder &b, const QString &path, const Limits &limits)
{
    Result &r = b.r;
    const QFileInfo given(path);
    const QString dbFile = given.isDir() ? QDir(path).filePath(QStringLiteral("metadata.db")) : path;
    const QDir library = QFileInfo(dbFile).absoluteDir();
    // Shared with the picture thread's reads, closed after the last.
    const auto folder = std::make_shared<const Folder>(library);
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
            const QHash<int, QStringList> authors = byBook(
                sql,
                "SELECT l.book, a.sort, a.name FROM books_authors_link l JOIN authors a ON a.id = l.author "
                "ORDER BY l.book, l.id",
                // "Last, First", the sort form calibre keeps, as the persons list stores names.
                [](const QSqlQuery &q) {
                    const QString sort = q.value(1).toString().trimmed();
                    return sort.isEmpty() ? q.value(2).toString() : sort;
                });
            const QHash<int, QStringList> series = byBook(
                sql, "SELECT l.book, s.name FROM books_series_link l JOIN series s ON s.id = l.series "
                     "ORDER BY l.book, l.id");
            const QHash<int, QStringList> tags = byBook(
                sql,
                "SELECT l.book, t.name FROM books_tags_link l JOIN tags t ON t.id = l.tag ORDER BY l.book, t.name");
            const QHash<int, QStringList> publisher = byBook(
                sql, "SELECT l.book, p.name FROM books_publishers_link l JOIN publishers p ON "
                     "p.id = l.publisher ORDER BY l.book, l.id");
            const QHash<int, QStringList> identifiers = byBook(
                sql, "SELECT book, type || ':' || val FROM identifiers ORDER BY book, type");
            const QHash<int, QStringList> languages = byBook(
                sql, "SELECT l.book, g.lang_code FROM books_languages_link l JOIN languages g ON "
                     "g.id = l.lang_code ORDER BY l.book, l.item_order");
            const QHash<int, QStringList> rating = byBook(
                sql, "SELECT l.book, g.rating FROM books_ratings_link l JOIN ratings g ON g.id = l.rating "
                     "ORDER BY l.book, l.id");
            const QHash<int, QStringList> comments = byBook(sql, "SELECT book, text FROM comments ORDER BY book, id");
            qint64 all = 0;
            if (QSqlQuery size(sql); size.exec(QStringLiteral("SELECT COUNT(*) FROM books")) && size.next())
                all = size.value(0).toLongLong();
            int count = 0;
            while (r.status == Result::Ok && books.next() && b.going(count, all)) {
                if (++count > limits.maxItems)
                    break;
                const int id = books.value(0).toInt();
                ItemPtr item = b.newItem();
                b.setText(*item, "title", books.value(1).toString());
                b.setAuthors(*item, authors.value(id));
                const QStringList inSeries = series.value(id);
                if (!inSeries.isEmpty()) {
                    b.setText(*item, "series", inSeries.constFirst());
                    const double index = books.value(3).toDouble();
                    b.setText(*item, "vol", QString::number(index, 'g', 6));
                }
                b.setChoices(*item, "genre", tags.value(id));
                b.setText(*item, "publ", publisher.value(id).value(0));
                // calibre's "no date" is the year 101.
                const int year = books.value(2).toString().left(4).toInt();
                if (year > 101)
                    b.setText(*item, "date", QString::number(year));
                QString isbn;
                for (const QString &pair : identifiers.value(id)) {
                    const qsizetype colon = pair.indexOf(QLatin1Char(':'));
                    const QString type = pair.left(colon), value = pair.mid(colon + 1);
                    if (type == QLatin1String("isbn") && isbn.isEmpty())
                        isbn = value;
                    else
                        b.addNote(QStringLiteral("Identifier ") + type, value);
                }
                b.setText(*item, "id", isbn);
                const QStringList codes = languages.value(id);
                if (!codes.isEmpty())
                    b.setLanguage(*item, codes.constFirst());
                if (codes.size() > 1)
                    b.addNote(QStringLiteral("Languages"), codes.join(QStringLiteral("; ")));
                // calibre rates from 0 to 10 (two per star).
                const QStringList rated = rating.value(id);
                if (!rated.isEmpty())
                    b.setStars(*item, rated.constFirst().toInt() / 2.0);
                b.setText(*item, "plot", htmlText(comments.value(id).value(0)));
                if (books.value(5).toBool() && b.storesPictures()) {
                    // Read on the builder's picture thread.
                    const QString cover = books.value(4).toString() + QStringLiteral("/cover.jpg");
                    b.addPicture(item, cover, [folder, cover, limit = limits.maxPictureBytes] {
                        return readBelow(*folder, cover, limit);
                    });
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
