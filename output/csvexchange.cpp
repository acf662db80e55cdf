#include "output/csvexchange.h"

#include "data/fieldtypes.h"

#include "data/document.h"
#include "data/valuetext.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

namespace Csv {

// Export --------------------------------------------------------------------

namespace {

void appendQuoted(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    if (text.contains(QLatin1Char('"'))) {
        QString doubled = text;
        doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
        out += doubled;
    } else {
        out += text;
    }
    out += QLatin1String("\",");
}

} // namespace

QList<int> exportFields(const CCollectionDB &db, Columns columns)
{
    QList<int> list;
    if (columns == Columns::Grid) {
        for (const VisibleColumn &c : db.visibleColumns)
            if (c.fieldIndex >= 0 && c.fieldIndex < db.fields.size())
                list.append(c.fieldIndex);
    } else {
        for (int i = 0; i < db.fields.size(); ++i)
            if (hasTextForm(db.fields.at(i).type))
                list.append(i);
    }
    return list;
}

QString quoted(const QString &text)
{
    QString out;
    appendQuoted(out, text);
    out.chop(1);
    return out;
}

namespace {

// Appends the quoted cell and its "," as UTF-8 in one pass: a double quote
// is doubled as it goes.
void appendQuotedUtf8(QByteArray &out, QStringView text)
{
    // At most three bytes per UTF-16 unit, two for a doubled quote.
    const qsizetype at = out.size();
    out.resize(at + text.size() * 3 + 3);
    char *o = out.data() + at;
    *o++ = '"';
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    while (p < end) {
        const char16_t c = *p++;
        if (c < 0x80) {
            if (c == u'"')
                *o++ = '"';
            *o++ = char(c);
        } else if (c < 0x800) {
            *o++ = char(0xC0 | (c >> 6));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && p < end && QChar::isLowSurrogate(*p)) {
            const char32_t u = QChar::surrogateToUcs4(c, *p++);
            *o++ = char(0xF0 | (u >> 18));
            *o++ = char(0x80 | ((u >> 12) & 0x3F));
            *o++ = char(0x80 | ((u >> 6) & 0x3F));
            *o++ = char(0x80 | (u & 0x3F));
        } else {
            // A lone surrogate is written as the replacement character.
            const char16_t u = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
            *o++ = char(0xE0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3F));
            *o++ = char(0x80 | (u & 0x3F));
        }
    }
    *o++ = '"';
    *o++ = ',';
    out.resize(o - out.constData());
}

} // namespace

QByteArray exportBytes(const CCollectionDB &db, Columns columns)
{
    const QList<int> fields = exportFields(db, columns);
    QByteArray out;
    out.reserve(qsizetype(db.items.size() + 2) * (fields.size() * 10 + 2));
    for (int f : fields)
        appendQuotedUtf8(out, db.fields.at(f).key);
    out += "\r\n";
    for (int f : fields)
        appendQuotedUtf8(out, db.fields.at(f).caption);
    out += "\r\n";
    qsizetype done = 0;
    for (const ItemPtr &item : db.items) {
        // The first lines tell how large the whole text will be.
        if (++done == 256 && db.items.size() > 512)
            out.reserve(out.size() / 256 * (db.items.size() + 16) * 11 / 10);
        for (int f : fields) {
            const FieldDef &fd = db.fields.at(f);
            appendQuotedUtf8(out, f < item->values.size() ? csvCellText(fd.type, fd.choices, item->values.at(f))
                                                          : QString());
        }
        out += "\r\n";
    }
    return out;
}

QString exportText(const CCollectionDB &db, Columns columns)
{
    return QString::fromUtf8(exportBytes(db, columns));
}

namespace {

// Writes bytes to an open file piece by piece; false with the reason when a
// piece could not be written or the file did not take them all (a full disk
// or a file-size limit can cut a file without a failed write).
bool writeWhole(QFileDevice &file, const QByteArray &bytes, bool checkSize, QString *why)
{
    constexpr qsizetype kPiece = 64 * 1024;
    bool ok = true;
    for (qsizetype at = 0; ok && at < bytes.size(); at += kPiece) {
        const qsizetype n = qMin(kPiece, bytes.size() - at);
        ok = file.write(bytes.constData() + at, n) == n;
    }
    ok = ok && file.flush() && file.error() == QFileDevice::NoError;
    const bool whole = !checkSize || file.size() == bytes.size();
    if (ok && whole)
        return true;
    const QString reason = file.errorString();
    *why = !whole || reason.isEmpty() || file.error() == QFileDevice::NoError
               ? QStringLiteral("not all of it could be written: the disk is full or a file size limit was "
                                "reached")
               : reason;
    return false;
}

} // namespace

bool exportFile(const CCollectionDB &db, const QString &path, Columns columns, QString *error)
{
    QString why;
    const QByteArray bytes = exportBytes(db, columns);
    const QFileInfo target(path);
    if (target.exists() && !target.isFile()) {
        // A device or a pipe is written to as it is, never replaced.
        QFile file(path);
        if (file.open(QIODevice::WriteOnly) && writeWhole(file, bytes, false, &why))
            return true;
        if (error)
            *error = why.isEmpty() ? file.errorString() : why;
        return false;
    }
    // Written under another name and put in place when complete, so that a
    // failed export leaves an earlier file of that name as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!writeWhole(file, bytes, true, &why)) {
        file.cancelWriting();
        if (error)
            *error = why;
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// Records -------------------------------------------------------------------

RecordReader::RecordReader(QIODevice *device) : m_device(device), m_base(device->pos())
{
    m_separator[uchar(',')] = m_separator[uchar(';')] = m_separator[uchar('\t')] = true;
}

void RecordReader::setSeparator(char separator)
{
    std::fill(std::begin(m_separator), std::end(m_separator), false);
    m_separator[uchar(separator)] = true;
}

bool RecordReader::fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype old = m_buffer.size();
    constexpr qsizetype kChunk = 256 * 1024;
    m_buffer.resize(old + kChunk);
    const qint64 got = m_device->read(m_buffer.data() + old, kChunk);
    m_buffer.resize(old + qMax<qint64>(got, 0));
    if (got <= 0) {
        m_eof = true;
        return false;
    }
    return true;
}

bool RecordReader::next(QByteArray *record, bool *tooLong)
{
    record->clear();
    *tooLong = false;
    const qint64 startConsumed = m_consumed;
    const qint64 startLines = m_lines;
    bool quoted = false;
    bool closing = false;    // a double quote inside the quoted part: closing or doubled
    bool cellStart = true;
    qint64 lineEnds = 0;     // line ends inside quoted parts
    qsizetype scan = m_pos;  // where to go on looking for the end
    qint64 dropped = 0;      // bytes of an over-long record already let go
    for (;;) {
        const char *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        qsizetype i = scan;
        for (; i < size; ++i) {
            const char c = data[i];
            if (quoted) {
                if (closing) {
                    closing = false;
                    if (c == '"')
                        continue;
                    quoted = false; // closed: c is read outside
                } else {
                    if (c == '"')
                        closing = true;
                    else if (c == '\n')
                        ++lineEnds;
                    continue;
                }
            }
            if (c == '\n')
                break;
            if (c == '"' && cellStart && !m_plain) {
                quoted = true;
                cellStart = false;
            } else {
                cellStart = m_separator[uchar(c)];
            }
        }
        if (i < size) {
            // A whole record: [m_pos, i).
            const qsizetype length = i - m_pos;
            if (dropped + length > kMaxRecordBytes)
                *tooLong = true;
            else
                *record = m_buffer.mid(m_pos, length);
            if (!*tooLong && record->endsWith('\r'))
                record->chop(1);
            m_consumed += length + 1;
            m_pos = i + 1;
            m_recordLine = startLines + 1;
            m_lines = startLines + lineEnds + 1;
            m_plain = false;
            return true;
        }
        // The record goes on beyond the buffer.
        if (dropped + (size - m_pos) > kMaxRecordBytes) {
            // Too long: its bytes so far are let go; the end is still sought.
            dropped += size - m_pos;
            m_consumed += size - m_pos;
            m_buffer.clear();
            m_pos = 0;
            *tooLong = true;
        }
        const qsizetype scanned = m_buffer.size() - m_pos;
        const bool more = fill(); // moves the record to the start of the buffer
        scan = m_pos + scanned;
        if (!more) {
            if (quoted && !closing && !m_plain && !m_device->isSequential()
                && m_device->seek(m_base + startConsumed)) {
                // A quoted part never closed: its double quote was an
                // ordinary character; the record is read again up to its
                // line's end.
                m_buffer.clear();
                m_pos = 0;
                m_eof = false;
                m_consumed = startConsumed;
                m_lines = startLines;
                m_plain = true;
                return next(record, tooLong);
            }
            // The end of the device ends the last record.
            const qsizetype length = m_buffer.size() - m_pos;
            if (length == 0 && dropped == 0)
                return false;
            if (!*tooLong && dropped + length <= kMaxRecordBytes) {
                *record = m_buffer.mid(m_pos, length);
                if (record->endsWith('\r'))
                    record->chop(1);
            } else {
                *tooLong = true;
            }
            m_consumed += length;
            m_buffer.clear();
            m_pos = 0;
            m_recordLine = startLines + 1;
            m_lines = startLines + lineEnds;
            m_plain = false;
            return true;
        }
    }
}

QString fromWindows1252(const QByteArray &bytes)
{
    // 0x80 to 0x9F differ from Latin-1; the five bytes Windows-1252 leaves
    // unused keep their Latin-1 meaning.
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *o = out.data();
    for (const char ch : bytes) {
        const uchar b = uchar(ch);
        *o++ = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

QString decodeRecord(const QByteArray &bytes)
{
    bool ascii = true;
    for (const char c : bytes)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return fromWindows1252(bytes);
}

QStringList splitRecord(const QString &record, QChar separator, bool *unclosed)
{
    QStringList cells;
    QString cell;
    bool quoted = false;
    bool cellStart = true;
    const qsizetype size = record.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = record.at(i);
        if (quoted) {
            if (c != u'"') {
                cell += c;
            } else if (i + 1 < size && record.at(i + 1) == u'"') {
                cell += c;
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == separator) {
            cells.append(cell);
            cell.clear();
            cellStart = true;
            if (cells.size() > kMaxCells)
                break;
            continue;
        } else if (c == u'\r') {
            break;
        } else if (c == u'"' && cellStart) {
            quoted = true;
        } else {
            cell += c;
        }
        cellStart = false;
    }
    if (cells.size() <= kMaxCells)
        cells.append(cell);
    if (unclosed)
        *unclosed = quoted;
    return cells;
}

QChar headerSeparator(const QString &header)
{
    QChar best = u',';
    qsizetype most = 0;
    for (const QChar c : {QChar(u','), QChar(u';'), QChar(u'\t')}) {
        const qsizetype n = splitRecord(header, c).size();
        if (n > most) {
            most = n;
            best = c;
        }
    }
    return best;
}

int fieldOfHeader(const CCollectionDB &db, const QString &cell, const TextTranslator &translate)
{
    const QString text = cell.trimmed();
    if (text.isEmpty())
        return db.fields.isEmpty() ? -1 : 0;
    for (int i = 0; i < db.fields.size(); ++i)
        if (db.fields.at(i).key.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    for (int i = 0; i < db.fields.size(); ++i)
        if (db.fields.at(i).caption.compare(text, Qt::CaseInsensitive) == 0)
            return i;
    if (translate)
        for (int i = 0; i < db.fields.size(); ++i)
            if (translate(db.fields.at(i).caption).compare(text, Qt::CaseInsensitive) == 0)
                return i;
    for (int i = 0; i < db.fields.size(); ++i)
        if (db.fields.at(i).key.startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

// Goodreads -------------------------------------------------------------------

bool isGoodreadsHeader(const QStringList &cells)
{
    return cells.contains(QLatin1String("Book Id")) && cells.contains(QLatin1String("Title"))
           && cells.contains(QLatin1String("Author l-f")) && cells.contains(QLatin1String("Exclusive Shelf"));
}

QString unwrapGoodreads(const QString &cell)
{
    QString s = cell.trimmed();
    if (s.startsWith(QLatin1Char('=')))
        s.remove(0, 1);
    s.remove(QLatin1Char('"'));
    return s.trimmed();
}

namespace {

// Where each Goodreads column goes; columns not named here are not used.
enum class Goodreads { None, Title, AuthorLF, Additional, Isbn, Isbn13, Rating, Publisher, Binding, Pages,
                       Year, OriginalYear, Shelf, Review, Notes, OwnedCopies };

Goodreads goodreadsColumn(const QString &name)
{
    static const QHash<QString, Goodreads> columns{
        {QStringLiteral("Title"), Goodreads::Title},
        {QStringLiteral("Author l-f"), Goodreads::AuthorLF},
        {QStringLiteral("Additional Authors"), Goodreads::Additional},
        {QStringLiteral("ISBN"), Goodreads::Isbn},
        {QStringLiteral("ISBN13"), Goodreads::Isbn13},
        {QStringLiteral("My Rating"), Goodreads::Rating},
        {QStringLiteral("Publisher"), Goodreads::Publisher},
        {QStringLiteral("Binding"), Goodreads::Binding},
        {QStringLiteral("Number of Pages"), Goodreads::Pages},
        {QStringLiteral("Year Published"), Goodreads::Year},
        {QStringLiteral("Original Publication Year"), Goodreads::OriginalYear},
        {QStringLiteral("Exclusive Shelf"), Goodreads::Shelf},
        {QStringLiteral("My Review"), Goodreads::Review},
        {QStringLiteral("Private Notes"), Goodreads::Notes},
        {QStringLiteral("Owned Copies"), Goodreads::OwnedCopies},
    };
    return columns.value(name, Goodreads::None);
}

// The key of the field of the default book structure a Goodreads column fills.
QString goodreadsKey(Goodreads g)
{
    switch (g) {
    case Goodreads::Title: return QStringLiteral("title");
    case Goodreads::AuthorLF:
    case Goodreads::Additional: return QStringLiteral("authors");
    case Goodreads::Isbn:
    case Goodreads::Isbn13: return QStringLiteral("id");
    case Goodreads::Rating: return QStringLiteral("rating");
    case Goodreads::Publisher: return QStringLiteral("publ");
    case Goodreads::Binding: return QStringLiteral("format");
    case Goodreads::Pages: return QStringLiteral("pages");
    case Goodreads::Year:
    case Goodreads::OriginalYear: return QStringLiteral("date");
    case Goodreads::Shelf: return QStringLiteral("stat");
    case Goodreads::Review:
    case Goodreads::Notes: return QStringLiteral("notes");
    case Goodreads::OwnedCopies: return QStringLiteral("quantity");
    case Goodreads::None: break;
    }
    return QString();
}

// "First Middle Last" as "Last, First Middle" (a name with a comma stays).
QString lastFirst(const QString &name)
{
    const QString s = name.simplified();
    if (s.contains(QLatin1Char(',')))
        return s;
    const qsizetype blank = s.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return s;
    return s.mid(blank + 1) + QStringLiteral(", ") + s.left(blank);
}

// A Goodreads review keeps its line breaks as "<br/>".
QString reviewText(const QString &s)
{
    QString out = s;
    static const QRegularExpression br(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    out.replace(br, QStringLiteral("\n"));
    return out.trimmed();
}

// personFromText for many names: a name asked again while the list of
// persons has not changed gets the same answer without walking the list.
class PersonNames
{
public:
    explicit PersonNames(CCollectionDB &db) : m_db(db) {}
    QString operator()(const QString &text)
    {
        if (m_db.persons.size() != m_known) {
            m_answers.clear();
            m_known = m_db.persons.size();
        }
        const auto it = m_answers.constFind(text);
        if (it != m_answers.cend())
            return *it;
        QString name = m_db.personFromText(text);
        if (text.contains(QLatin1Char(',')) && !name.contains(QLatin1Char(',')))
            name = commaForm(name);
        if (m_db.persons.size() == m_known)
            m_answers.insert(text, name);
        return name;
    }

private:
    // A known person found by a name written "Last, First" comes back as
    // "First Last"; the import keeps the form the file wrote.
    QString commaForm(const QString &name) const
    {
        for (const PersonRec &p : std::as_const(m_db.persons))
            if (!p.firstName.isEmpty() && !p.lastName.isEmpty() && name.size() == p.firstName.size() + 1 + p.lastName.size()
                && name == p.firstName + QLatin1Char(' ') + p.lastName)
                return p.lastName + QStringLiteral(", ") + p.firstName;
        return name;
    }

    CCollectionDB &m_db;
    qsizetype m_known = -1;
    QHash<QString, QString> m_answers;
};

struct Column {
    int field = -1;
    Goodreads goodreads = Goodreads::None;
};

// Fills item from a Goodreads record.
void fillGoodreads(CCollectionDB &db, ItemRec &item, const QList<Column> &columns, const QStringList &cells,
                   PersonNames &names)
{
    QString isbn, isbn13, year, originalYear, review, notes;
    QStringList authors;
    int authorsField = -1, idField = -1, dateField = -1, notesField = -1;
    auto setText = [&](int f, const QString &text) {
        const FieldDef &fd = db.fields.at(f);
        setFromCsvCell(fd.type, fd.choices, text, item.values[f], names);
    };
    for (int c = 0; c < columns.size() && c < cells.size(); ++c) {
        const Column &col = columns.at(c);
        if (col.field < 0)
            continue;
        const QString cell = cells.at(c);
        switch (col.goodreads) {
        case Goodreads::AuthorLF:
            authorsField = col.field;
            if (!cell.trimmed().isEmpty())
                authors.prepend(cell.simplified());
            break;
        case Goodreads::Additional:
            authorsField = col.field;
            for (const QString &name : cell.split(QLatin1Char(',')))
                if (!name.trimmed().isEmpty())
                    authors.append(lastFirst(name));
            break;
        case Goodreads::Isbn: idField = col.field; isbn = unwrapGoodreads(cell); break;
        case Goodreads::Isbn13: idField = col.field; isbn13 = unwrapGoodreads(cell); break;
        case Goodreads::Year: dateField = col.field; year = cell.trimmed(); break;
        case Goodreads::OriginalYear: dateField = col.field; originalYear = cell.trimmed(); break;
        case Goodreads::Review: notesField = col.field; review = reviewText(cell); break;
        case Goodreads::Notes: notesField = col.field; notes = cell.trimmed(); break;
        case Goodreads::Shelf: {
            // To-read books are wanted; read and current ones are at hand.
            const FieldDef &fd = db.fields.at(col.field);
            const QString wanted = cell.trimmed() == QLatin1String("to-read") ? QStringLiteral("Wanted")
                                                                                : QStringLiteral("In collection");
            if (fd.type != FT::FixedCategory || fd.choices.contains(wanted))
                setText(col.field, wanted);
            break;
        }
        default:
            setText(col.field, cell.trimmed());
        }
    }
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
    if (idField >= 0)
        setText(idField, isbn13.isEmpty() ? isbn : isbn13);
    if (dateField >= 0)
        setText(dateField, year.isEmpty() ? originalYear : year);
    if (notesField >= 0) {
        QString text = review;
        if (!notes.isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral("\n\n")) + notes;
        setText(notesField, text);
    }
}

} // namespace

// Import ----------------------------------------------------------------------

ImportResult readFile(CCollectionDB &db, const QString &path, const Progress &progress)
{
    ImportOptions options;
    options.progress = progress;
    return readFile(db, path, options);
}

ImportResult readFile(CCollectionDB &db, const QString &path, const ImportOptions &options)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ImportResult r;
        r.status = ImportResult::CannotOpen;
        return r;
    }
    return readDevice(db, &file, options);
}

ImportResult readDevice(CCollectionDB &db, QIODevice *device, const Progress &progress)
{
    ImportOptions options;
    options.progress = progress;
    return readDevice(db, device, options);
}

namespace {

// Records a Category Set cell's pieces that no choice names; with add, they
// become new choices of the field (in db, for the cells after it).
void checkChoices(CCollectionDB &db, int f, const QString &cell, bool add, ImportResult &r)
{
    for (const QString &raw : cell.split(QLatin1Char(';'))) {
        const QString piece = raw.simplified();
        if (piece.isEmpty() || csvChoiceIndex(db.fields.at(f).choices, piece) >= 0)
            continue;
        auto it = std::find_if(r.unknownChoices.begin(), r.unknownChoices.end(),
                               [f](const UnknownChoices &u) { return u.field == f; });
        if (it == r.unknownChoices.end()) {
            r.unknownChoices.append(UnknownChoices{f, {}});
            it = r.unknownChoices.end() - 1;
        }
        if (add) {
            if (std::none_of(r.choicesBefore.cbegin(), r.choicesBefore.cend(),
                             [f](const QPair<int, QStringList> &p) { return p.first == f; }))
                r.choicesBefore.append({f, db.fields.at(f).choices});
            db.fields[f].choices.append(piece);
        }
        if (!it->values.contains(piece))
            it->values.append(piece);
    }
}

} // namespace

ImportResult readDevice(CCollectionDB &db, QIODevice *device, const ImportOptions &options)
{
    const Progress &progress = options.progress;
    ImportResult r;
    r.personsBefore = db.persons;
    r.nextItemId = db.nextItemId;

    // UTF-16 (with a byte-order mark, or plain text whose first character
    // has a zero byte) is read as the same text in UTF-8.
    QBuffer utf8Copy;
    const QByteArray start = device->peek(2);
    if (start.size() == 2
        && (start == "\xFF\xFE" || start == "\xFE\xFF" || (start.at(0) == 0) != (start.at(1) == 0))) {
        const QByteArray bytes = device->readAll();
        QStringDecoder decoder(start.startsWith('\0') || start == "\xFE\xFF" ? QStringDecoder::Utf16BE
                                                                               : QStringDecoder::Utf16LE,
                               QStringDecoder::Flag::Stateless);
        QString text = decoder(bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        utf8Copy.setData(text.toUtf8());
        utf8Copy.open(QIODevice::ReadOnly);
        device = &utf8Copy;
        r.utf16 = true;
    } else if (device->peek(64 * 1024).contains('\0')) {
        // A picture, an archive: not text.
        r.status = ImportResult::Binary;
        return r;
    }

    const qint64 total = device->isSequential() ? 0 : device->size();
    RecordReader reader(device);
    QByteArray bytes;
    bool tooLong = false;

    // The header: the first record (a record too long to be one ends the import).
    if (!reader.next(&bytes, &tooLong) || tooLong) {
        r.status = ImportResult::BadHeader;
        return r;
    }
    if (bytes.contains('\0')) {
        r.status = ImportResult::Binary;
        return r;
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString header = decodeRecord(bytes);
    r.separator = headerSeparator(header);
    reader.setSeparator(char(r.separator.unicode()));
    QStringList headerCells = splitRecord(header, r.separator);
    if (headerCells.size() > kMaxCells || header.trimmed().isEmpty()) {
        r.status = ImportResult::BadHeader;
        return r;
    }
    // A closing separator leaves an empty last cell, which names nothing.
    if (headerCells.size() > 1 && headerCells.constLast().trimmed().isEmpty())
        headerCells.removeLast();
    QList<Column> columns;
    r.goodreads = isGoodreadsHeader(headerCells);
    bool anyMatched = false; // by a cell with text
    if (r.goodreads) {
        for (const QString &name : headerCells) {
            Column c;
            c.goodreads = goodreadsColumn(name);
            c.field = c.goodreads == Goodreads::None ? -1 : db.findField(goodreadsKey(c.goodreads));
            anyMatched = anyMatched || c.field >= 0;
            columns.append(c);
        }
    } else {
        for (const QString &name : std::as_const(headerCells)) {
            Column c;
            c.field = fieldOfHeader(db, name, options.translate);
            anyMatched = anyMatched || (c.field >= 0 && !name.trimmed().isEmpty());
            columns.append(c);
        }
    }
    for (const Column &c : std::as_const(columns)) {
        r.unusedColumns += c.field < 0 ? 1 : 0;
        r.matched.append(c.field < 0 ? QString() : db.fields.at(c.field).key);
    }
    r.columns = int(columns.size());
    if (!anyMatched) {
        r.status = ImportResult::NoFields;
        return r;
    }
    const qsizetype n = columns.size();

    PersonNames names(db);
    bool second = true;
    qint64 records = 0;
    auto skipped = [&r, &reader]() {
        ++r.skippedLines;
        if (r.skippedAt.size() < kNamedLines)
            r.skippedAt.append(reader.line());
    };
    while (reader.next(&bytes, &tooLong)) {
        if (progress && (++records % 2048) == 0 && !progress(reader.position(), total)) {
            r.status = ImportResult::Cancelled;
            break;
        }
        if (tooLong) {
            ++r.skippedLong;
            second = false;
            continue;
        }
        if (bytes.contains('\0')) {
            r.status = ImportResult::Binary;
            break;
        }
        const QString record = decodeRecord(bytes);
        if (record.isEmpty()) {
            second = false;
            continue;
        }
        bool unclosed = false;
        QStringList cells = splitRecord(record, r.separator, &unclosed);
        // A closing separator after the last cell.
        if (cells.size() == n + 1 && cells.constLast().isEmpty())
            cells.removeLast();
        if (cells.size() != n || unclosed) {
            skipped();
            second = false;
            continue;
        }
        if (second) {
            second = false;
            // The export's second line: the captions of the matched columns.
            bool captions = true;
            for (int c = 0; captions && c < columns.size(); ++c)
                if (columns.at(c).field >= 0)
                    captions = cells.value(c) == db.fields.at(columns.at(c).field).caption;
            if (captions) {
                r.captionsSkipped = true;
                continue;
            }
        }
        auto item = std::make_shared<ItemRec>();
        db.initItem(item.get());
        if (r.goodreads) {
            fillGoodreads(db, *item, columns, cells, names);
        } else {
            for (int c = 0; c < n; ++c) {
                const int f = columns.at(c).field;
                if (f < 0)
                    continue;
                if (db.fields.at(f).type == FT::CategorySet)
                    checkChoices(db, f, cells.at(c), options.addChoices, r);
                const FieldDef &fd = db.fields.at(f);
                setFromCsvCell(fd.type, fd.choices, cells.at(c), item->values[f], std::ref(names));
            }
        }
        r.items.append(item);
    }
    if (progress && r.status == ImportResult::Ok)
        progress(total, total);

    // The collection stays as it was; the result says what the import adds.
    r.personsAfter = db.persons;
    db.persons = r.personsBefore;
    for (const auto &[f, before] : std::as_const(r.choicesBefore)) {
        r.choicesAfter.append({f, db.fields.at(f).choices});
        db.fields[f].choices = before;
    }
    std::swap(r.nextItemId, db.nextItemId);
    if (r.status != ImportResult::Ok) {
        r.items.clear();
        r.personsAfter = r.personsBefore;
        r.nextItemId = db.nextItemId;
        r.choicesBefore.clear();
        r.choicesAfter.clear();
        r.unknownChoices.clear();
    }
    return r;
}

QStringList unknownChoicesLines(const CCollectionDB &db, const ImportResult &result, const TextTranslator &translate)
{
    auto tr = [&translate](const char *text) { return translated(translate, QString::fromUtf8(text)); };
    QStringList lines;
    for (const UnknownChoices &u : result.unknownChoices) {
        if (u.field < 0 || u.field >= db.fields.size())
            continue;
        QStringList shown = u.values.mid(0, 5);
        if (u.values.size() > shown.size())
            shown.append(QStringLiteral("\u2026"));
        const QString count = u.values.size() == 1 ? tr("1 value is not among the choices:")
                                                   : tr("%1 values are not among the choices:").arg(u.values.size());
        lines.append(translated(translate, db.fields.at(u.field).caption) + QStringLiteral(": ") + count
                     + QLatin1Char(' ') + shown.join(QStringLiteral(", ")));
    }
    return lines;
}

QString skippedLinesText(const ImportResult &result, const TextTranslator &translate)
{
    auto tr = [&translate](const char *text) { return translated(translate, QString::fromUtf8(text)); };
    if (result.skippedLines <= 0)
        return QString();
    QStringList numbers;
    for (qint64 line : result.skippedAt)
        numbers.append(QString::number(line));
    if (result.skippedLines > result.skippedAt.size())
        numbers.append(QStringLiteral("\u2026"));
    const QString text = result.skippedLines == 1 ? tr("1 line was skipped (line %1)")
                                                  : tr("%1 lines were skipped (lines %2)").arg(result.skippedLines);
    return text.arg(numbers.join(QStringLiteral(", ")));
}

void applyTo(CCollectionDB &db, const ImportResult &result)
{
    for (const auto &[f, choices] : result.choicesAfter)
        db.fields[f].choices = choices;
    for (const ItemPtr &item : result.items)
        db.appendItem(item);
    db.persons = result.personsAfter;
    db.nextItemId = qMax(db.nextItemId, result.nextItemId);
}

CImportCommand::CImportCommand(CDocument *doc, const ImportResult &result, const QString &text)
    : QUndoCommand(text), m_doc(doc), m_items(result.items), m_before(result.personsBefore),
      m_after(result.personsAfter), m_choicesBefore(result.choicesBefore), m_choicesAfter(result.choicesAfter)
{
}

void CImportCommand::redo()
{
    CCollectionDB *db = m_doc->collection();
    for (const auto &[f, choices] : std::as_const(m_choicesAfter))
        db->fields[f].choices = choices;
    db->items.reserve(db->items.size() + m_items.size());
    for (const ItemPtr &item : std::as_const(m_items))
        db->appendItem(item);
    db->persons = m_after;
    db->currentItem = -1;
    m_doc->notifyStructureChanged();
}

void CImportCommand::undo()
{
    CCollectionDB *db = m_doc->collection();
    // The items are the last ones while this command is the one undone.
    const qsizetype n = m_items.size();
    bool atEnd = db->items.size() >= n;
    for (qsizetype i = 0; atEnd && i < n; ++i)
        atEnd = db->items.at(db->items.size() - n + i) == m_items.at(i);
    if (atEnd) {
        db->items.resize(db->items.size() - n);
    } else {
        for (const ItemPtr &item : std::as_const(m_items))
            db->items.removeOne(item);
    }
    db->persons = m_before;
    for (const auto &[f, choices] : std::as_const(m_choicesBefore))
        db->fields[f].choices = choices;
    db->currentItem = -1;
    m_doc->notifyStructureChanged();
}

void importIntoDocument(CDocument *doc, const ImportResult &result, const QString &text)
{
    CCollectionDB *db = doc->collection();
    db->nextItemId = qMax(db->nextItemId, result.nextItemId);
    doc->push(new CImportCommand(doc, result, text));
}

} // namespace Csv
