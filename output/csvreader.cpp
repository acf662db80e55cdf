/*
 * Reads a CSV file into new items without leaving changes in the collection. RecordReader splits
 * the bytes into records, letting quoted parts span lines, capping record length and rereading an
 * unclosed quote as plain text. decodeRecord, splitRecord and headerSeparator turn a record into
 * cells, and fieldOfHeader matches header cells to fields. readDevice temporarily adds persons
 * (through PersonNames, which caches answers and indexes people by folded name forms) and Category
 * Set choices to the collection, then restores them and returns before-and-after copies. The
 * caller later applies those copies with applyTo or CDocument::insertItems.
 */
#include "output/csvreader.h"

#include "data/fieldtypes.h"
#include "data/valuetext.h"
#include "output/goodreads.h"

#include <QBuffer>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace Csv {

// Records -------------------------------------------------------------------

RecordReader::RecordReader(QIODevice *device) : m_device(device), m_base(device->pos())
{
    // Before the header picks one, a quote opens a quoted part at the line start or after any of
    // the three candidate separators.
    m_separator[uchar(',')] = m_separator[uchar(';')] = m_separator[uchar('\t')] = true;
}

void RecordReader::setSeparator(char separator)
{
    // Afterwards only the chosen separator byte starts a new cell, which decides where an opening
    // quote is recognised.
    std::fill(std::begin(m_separator), std::end(m_separator), false);
    m_separator[uchar(separator)] = true;
}

bool RecordReader::fill()
{
    // Once a read returned nothing, the device is not read again, so a later next() only drains
    // the buffer.
    if (m_eof)
        return false;
    // Records already returned are dropped from the front, so the buffer holds only the current
    // record and never grows past one record plus a chunk.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    const qsizetype old = m_buffer.size();
    constexpr qsizetype kChunk = 256 * 1024;
    // The buffer grows by a chunk and shrinks back to what arrived; a read error (-1) is treated
    // like end of data.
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
    // The start counters are saved so an unclosed quote can rewind the record and its line count.
    const qint64 startConsumed = m_consumed;
    const qint64 startLines = m_lines;
    bool quoted = false;
    bool closing = false; // a double quote inside the quoted part: closing or doubled
    bool cellStart = true;
    qint64 lineEnds = 0; // line ends inside quoted parts
    // Scanning resumes where it stopped, so bytes already examined are not rechecked after each
    // fill.
    qsizetype scan = m_pos; // where to go on looking for the end
    qint64 dropped = 0; // bytes of an over-long record already let go
    for (;;) {
        const char *data = m_buffer.constData();
        const qsizetype size = m_buffer.size();
        qsizetype i = scan;
        for (; i < size; ++i) {
            const char c = data[i];
            // Inside quotes, a '"' only marks a possible close. If the next byte is '"' too, it is
            // a doubled quote and the part stays open; any other byte closes the part and is
            // handled as unquoted below. Newlines inside quotes are counted but never end the
            // record.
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
            // A quote opens a quoted part only at a cell's start and never in plain mode, so a"b
            // stays ordinary text.
            if (c == '"' && cellStart && !m_plain) {
                quoted = true;
                cellStart = false;
            } else {
                // Example: for `a,"b` the comma sets cellStart, so the next '"' opens a quoted
                // part.
                cellStart = m_separator[uchar(c)];
            }
        }
        if (i < size) {
            // A whole record: [m_pos, i).
            const qsizetype length = i - m_pos;
            // An over-long record comes back empty with tooLong set; the reader still moves past
            // it so the next record is read normally.
            if (dropped + length > kMaxRecordBytes)
                *tooLong = true;
            else
                *record = m_buffer.mid(m_pos, length);
            if (!*tooLong && record->endsWith('\r'))
                record->chop(1);
            // The + 1 counts the newline, which is not part of the record.
            m_consumed += length + 1;
            m_pos = i + 1;
            m_recordLine = startLines + 1;
            m_lines = startLines + lineEnds + 1;
            // Plain mode applies to the single reread record only.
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
        // scanned is taken before fill moves the record to the buffer's start, so the scan resumes
        // at the same byte.
        const qsizetype scanned = m_buffer.size() - m_pos;
        const bool more = fill(); // moves the record to the start of the buffer
        scan = m_pos + scanned;
        if (!more) {
            // A closing state means the quote closed on the last byte, so only a still-open part
            // counts as unclosed. Rewinding needs a seekable device; m_base is added because
            // m_consumed counts from the position the reader started at. A sequential device keeps
            // everything after the quote as one record.
            if (quoted && !closing && !m_plain && !m_device->isSequential() && m_device->seek(m_base + startConsumed)) {
                // A quoted part never closed: its double quote was an
                // ordinary character; the record is read again up to its
                // line's end.
                m_buffer.clear();
                m_pos = 0;
                m_eof = false;
                m_consumed = startConsumed;
                m_lines = startLines;
                m_plain = true;
                // In plain mode quotes are ignored, so the reread ends at the first newline and
                // the rest of the file is read as further records.
                return next(record, tooLong);
            }
            // The end of the device ends the last record.
            const qsizetype length = m_buffer.size() - m_pos;
            // Nothing left ends the reading, except that a too-long last record with no newline is
            // still reported once.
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
            // No newline follows the last record, so the line count adds only the line ends inside
            // quotes.
            m_lines = startLines + lineEnds;
            m_plain = false;
            return true;
        }
    }
}

QString decodeRecord(const QByteArray &bytes)
{
    // Pure ASCII decodes the same in every candidate encoding, so the cheap Latin-1 path is taken.
    bool ascii = true;
    for (const char c : bytes)
        if (uchar(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return QString::fromLatin1(bytes);
    // Valid UTF-8 is preferred; any decoding error falls back to Windows-1252 for the whole
    // record.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // The five bytes Windows-1252 leaves unused keep their Latin-1 meaning.
    static thread_local QStringDecoder windows1252("windows-1252", QStringDecoder::Flag::Stateless);
    return windows1252.isValid() ? windows1252(bytes) : QString::fromLatin1(bytes);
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
        // A doubled quote inside quotes gives one '"'. A single one closes the part, and
        // characters after it join the same cell unquoted, so `"ab"c` gives abc.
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
        // Any character other than a separator, including a quote that closes or opens a part,
        // ends the cell's start.
        cellStart = false;
    }
    if (cells.size() <= kMaxCells)
        cells.append(cell);
    // unclosed is true when the record ended inside a quoted part.
    if (unclosed)
        *unclosed = quoted;
    return cells;
}

QChar headerSeparator(const QString &header)
{
    QChar best = u',';
    qsizetype most = 0;
    // The separator giving the most cells wins, with ties kept by the earlier candidate. "a;b;c"
    // gives comma 1, semicolon 3, tab 1, so ';' is chosen; a header with none of them keeps ','.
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
    // A blank header cell maps to the first field when the collection has one; readDevice does not
    // let such a match alone count as a match.
    if (text.isEmpty())
        return db.fields.isEmpty() ? -1 : 0;
    // The passes go from strict to loose: exact key, exact caption, translated caption, then key
    // prefix. Each ignores case and the first hit in field order wins, so "pri" reaches a "price"
    // key only when nothing earlier matched.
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

// Persons -------------------------------------------------------------------

QString PersonNames::operator()(const QString &text)
{
    // Only a change in the person count is noticed. Then the cache and index are rebuilt from the
    // collection, covering persons added by personFromText or from outside.
    if (m_db.persons.size() != m_known) {
        m_answers.clear();
        index();
    }
    // Answers are cached by the exact text, so repeated names in a file cost one lookup.
    const auto it = m_answers.constFind(text);
    if (it != m_answers.cend())
        return *it;
    QString name = find(text);
    // A text written with a comma gets the "Last, First" form when the found name lacks one.
    if (text.contains(QLatin1Char(',')) && !name.contains(QLatin1Char(',')))
        name = commaForm(name);
    // A person added for this name leaves the earlier answers as they were:
    // each of those names found its person before, and the new one is not
    // the form of any of them (else this name would have found that person).
    m_answers.insert(text, name);
    return name;
}

namespace {

// A text folded as QString::compare folds it without regard to case: each
// code point on its own (simple case folding), so that two texts that
// compare equal fold to the same key.
QString folded(QChar tag, QStringView text)
{
    QString key;
    key.reserve(text.size() + 1);
    // The tag letter keeps the name, pseudonym and sort-name forms in separate key spaces, so a
    // pseudonym never matches a sort name.
    key.append(tag);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A surrogate pair is folded as one code point; a lone surrogate is folded on its own.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            key.append(QChar::fromUcs4(QChar::toCaseFolded(QChar::surrogateToUcs4(c, text.at(i + 1)))));
            ++i;
        } else {
            key.append(c.toCaseFolded());
        }
    }
    return key;
}

} // namespace

void PersonNames::index()
{
    // m_people is a working copy whose slots never move: new persons are appended, so the slots
    // stored in m_byForm stay valid. m_sortNames follows the order of m_db.persons instead.
    m_known = m_db.persons.size();
    m_people = m_db.persons;
    m_byForm.clear();
    // Up to three keys per person: name, pseudonym when set, and sort name.
    m_byForm.reserve(3 * m_people.size());
    m_sortNames.clear();
    m_ordered = true;
    // m_ordered records whether the collection's list is sorted by sort name without regard to
    // case; only then can a new person's place be found by binary search.
    for (qsizetype i = 0; i < m_people.size(); ++i) {
        indexPerson(i);
        m_sortNames.append(CCollectionDB::personSortName(m_people.at(i)));
        if (i > 0 && m_sortNames.at(i - 1).compare(m_sortNames.at(i), Qt::CaseInsensitive) > 0)
            m_ordered = false;
    }
    if (!m_ordered)
        m_sortNames.clear();
}

void PersonNames::indexPerson(qsizetype slot)
{
    const PersonRec &p = m_people.at(slot);
    // Several persons may share a form; each stays filed, and find checks them all.
    m_byForm.insert(folded(u'n', CCollectionDB::personName(p.firstName, p.lastName, false)), slot);
    if (!p.pseudonym.isEmpty())
        m_byForm.insert(folded(u'p', p.pseudonym), slot);
    m_byForm.insert(folded(u's', CCollectionDB::personSortName(p)), slot);
}

// What personFromText answers, from the index: the persons a form of the
// text names are checked as personFromText checks them; when they give
// different answers, which one comes first in the list decides, and the list
// is walked after all.
QString PersonNames::find(const QString &text)
{
    const CCollectionDB::PersonText t = CCollectionDB::readPersonText(text);
    // A text with neither a first nor a last name names no one.
    if (t.first.isEmpty() && t.last.isEmpty())
        return QString();
    std::optional<QString> answer;
    bool several = false;
    // The text's name is tried both as a name and as a pseudonym, and its sort name as a sort
    // name. personNamed decides for each candidate whether it matches and how the name is written.
    for (const QString &key : {folded(u'n', t.name), folded(u'p', t.name), folded(u's', t.sortName)})
        for (auto it = m_byForm.constFind(key); it != m_byForm.cend() && it.key() == key; ++it)
            if (const std::optional<QString> named = CCollectionDB::personNamed(m_people.at(it.value()), t)) {
                several = several || (answer && *answer != *named);
                answer = named;
            }
    // Candidates that disagree are settled by the full walk over the list, which is what
    // personFromText does.
    if (several)
        return m_db.personFromText(text);
    if (answer)
        return *answer;
    if (!m_ordered) {
        // A list out of order: its new person's place is found by the walk.
        const QString name = m_db.personFromText(text);
        index();
        return name;
    }
    // upper_bound places the new person after any with an equal sort name. With ["Adams, J",
    // "Brown, K"], "Baker, L" goes to place 1.
    const auto at = std::upper_bound(
        m_sortNames.cbegin(), m_sortNames.cend(), t.sortName,
        [](const QString &name, const QString &listed) { return listed.compare(name, Qt::CaseInsensitive) > 0; });
    PersonRec fresh;
    fresh.firstName = t.first;
    fresh.lastName = t.last;
    const qsizetype place = at - m_sortNames.cbegin();
    // The collection list and m_sortNames get the same insertion so they stay aligned; m_people
    // gets it at the end so existing slots keep their meaning.
    m_db.persons.insert(place, fresh);
    m_sortNames.insert(place, CCollectionDB::personSortName(fresh));
    m_people.append(fresh);
    indexPerson(m_people.size() - 1);
    // Raising m_known here keeps the next call from rebuilding the index because of this person.
    m_known = m_db.persons.size();
    return CCollectionDB::personName(t.first, t.last, t.commaForm);
}

// A known person found by a name written "Last, First" comes back as
// "First Last"; the import keeps the form the file wrote.
QString PersonNames::commaForm(const QString &name) const
{
    // Only persons with both names qualify; the size test skips building the joined string for
    // most persons. "Jane Doe" comes back as "Doe, Jane".
    for (const PersonRec &p : std::as_const(m_db.persons))
        if (!p.firstName.isEmpty() && !p.lastName.isEmpty() && name.size() == p.firstName.size() + 1 + p.lastName.size()
            && name == p.firstName + QLatin1Char(' ') + p.lastName)
            return p.lastName + QStringLiteral(", ") + p.firstName;
    return name;
}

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
    // A file that cannot be opened gives CannotOpen and leaves the collection untouched.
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
    // A Category Set cell lists its values separated by ';'; blank pieces and pieces matching a
    // choice are skipped.
    for (const QString &raw : cell.split(QLatin1Char(';'))) {
        const QString piece = raw.simplified();
        if (piece.isEmpty() || csvChoiceIndex(db.fields.at(f).choices, piece) >= 0)
            continue;
        // Unknown values are grouped per field, one entry for each field.
        auto it = std::find_if(r.unknownChoices.begin(), r.unknownChoices.end(),
                               [f](const UnknownChoices &u) { return u.field == f; });
        if (it == r.unknownChoices.end()) {
            r.unknownChoices.append(UnknownChoices{f, {}});
            it = r.unknownChoices.end() - 1;
        }
        if (add) {
            // The field's choices are saved only the first time, so readDevice restores them to
            // what they were before the import.
            if (std::none_of(r.choicesBefore.cbegin(), r.choicesBefore.cend(),
                             [f](const QPair<int, QStringList> &p) { return p.first == f; }))
                r.choicesBefore.append({f, db.fields.at(f).choices});
            // Once appended, the piece is a known choice for later cells, so it is recorded here
            // only once.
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
    // The persons and next item id are saved so the collection can be put back at the end.
    r.personsBefore = db.persons;
    r.nextItemId = db.nextItemId;

    // UTF-16 (with a byte-order mark, or plain text whose first character
    // has a zero byte) is read as the same text in UTF-8.
    QBuffer utf8Copy;
    const QByteArray start = device->peek(2);
    if (start.size() == 2 && (start == "\xFF\xFE" || start == "\xFE\xFF" || (start.at(0) == 0) != (start.at(1) == 0))) {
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
        // utf16 reports to the caller that the file was read as UTF-16.
        r.utf16 = true;
    } else if (device->peek(64 * 1024).contains('\0')) {
        // A picture, an archive: not text.
        r.status = ImportResult::Binary;
        return r;
    }

    // total is only for progress; a sequential device reports 0.
    const qint64 total = device->isSequential() ? 0 : device->size();
    RecordReader reader(device);
    QByteArray bytes;
    bool tooLong = false;

    // The header: the first record (a record too long to be one ends the import).
    if (!reader.next(&bytes, &tooLong) || tooLong) {
        r.status = ImportResult::BadHeader;
        return r;
    }
    // A NUL byte in the header means binary data.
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
    // Per column: the field it fills, or -1.
    QList<int> columns;
    std::optional<GoodreadsMapping> goodreads;
    // Goodreads detection is used only without a user map; with a map, the map decides.
    r.goodreads = options.columnMap.isEmpty() && isGoodreadsHeader(headerCells);
    bool anyMatched = false; // by a cell with text
    if (r.goodreads) {
        goodreads.emplace(db, headerCells);
        columns = goodreads->fields();
        anyMatched = std::any_of(columns.cbegin(), columns.cend(), [](int f) { return f >= 0; });
    } else {
        for (const QString &name : std::as_const(headerCells)) {
            const int f = fieldOfHeader(db, name, options.translate);
            // Blank header cells map to field 0 but do not count as a match.
            anyMatched = anyMatched || (f >= 0 && !name.trimmed().isEmpty());
            columns.append(f);
        }
        // The user's map over what the header names.
        for (const auto &[name, field] : options.columnMap) {
            bool found = false;
            for (qsizetype c = 0; c < headerCells.size(); ++c)
                if (headerCells.at(c).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
                    columns[c] = field >= 0 && field < db.fields.size() ? field : -1;
                    found = true;
                }
            if (!found)
                r.unknownMapColumns.append(name);
        }
        // With a user map, any column filling a field counts, even one with a blank header.
        if (!options.columnMap.isEmpty())
            anyMatched = std::any_of(columns.cbegin(), columns.cend(), [](int f) { return f >= 0; });
    }
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const int f = columns.at(c);
        r.unusedColumns += f < 0 ? 1 : 0;
        r.matched.append(f < 0 ? QString() : db.fields.at(f).key);
        if (f < 0)
            r.unmappedColumns.append(headerCells.at(c).trimmed());
    }
    r.columns = int(columns.size());
    // When no column fills a field, no lines are read and no items result.
    if (!anyMatched) {
        r.status = ImportResult::NoFields;
        return r;
    }
    const qsizetype n = columns.size();

    PersonNames names(db);
    // second stays true only until the first data record is seen, including one that is skipped,
    // so the caption check applies to the line right after the header alone.
    bool second = true;
    qint64 records = 0;
    // Only the first kNamedLines skipped lines keep their line numbers; the count covers all of
    // them.
    auto skipped = [&r, &reader]() {
        ++r.skippedLines;
        if (r.skippedAt.size() < kNamedLines)
            r.skippedAt.append(reader.line());
    };
    while (reader.next(&bytes, &tooLong)) {
        // Progress is asked every 2048 records; a false answer cancels, and the items read so far
        // are dropped below.
        if (progress && (++records % 2048) == 0 && !progress(reader.position(), total)) {
            r.status = ImportResult::Cancelled;
            break;
        }
        // Over-long records are counted apart from skippedLines and never become items.
        if (tooLong) {
            ++r.skippedLong;
            second = false;
            continue;
        }
        // A NUL byte later in the file stops the import as binary.
        if (bytes.contains('\0')) {
            r.status = ImportResult::Binary;
            break;
        }
        const QString record = decodeRecord(bytes);
        // Blank lines are passed over without being counted as skipped.
        if (record.isEmpty()) {
            second = false;
            continue;
        }
        bool unclosed = false;
        QStringList cells = splitRecord(record, r.separator, &unclosed);
        // A closing separator after the last cell.
        if (cells.size() == n + 1 && cells.constLast().isEmpty())
            cells.removeLast();
        // A line with the wrong number of cells or an unclosed quote is skipped, not guessed at.
        if (cells.size() != n || unclosed) {
            skipped();
            second = false;
            continue;
        }
        if (second) {
            second = false;
            // The export's second line: the captions of the matched columns.
            bool captions = true;
            // Only matched columns are compared, and each must equal its field's caption exactly;
            // otherwise the line is imported as data.
            for (int c = 0; captions && c < columns.size(); ++c)
                if (columns.at(c) >= 0)
                    captions = cells.value(c) == db.fields.at(columns.at(c)).caption;
            if (captions) {
                r.captionsSkipped = true;
                continue;
            }
        }
        auto item = std::make_shared<ItemRec>();
        db.initItem(item.get());
        if (goodreads) {
            goodreads->fill(db, *item, cells, names);
        } else {
            for (int c = 0; c < n; ++c) {
                const int f = columns.at(c);
                if (f < 0)
                    continue;
                // Choices are checked before the cell is set, so with addChoices new values are
                // already choices when the cell is read.
                if (db.fields.at(f).type == FT::CategorySet)
                    checkChoices(db, f, cells.at(c), options.addChoices, r);
                const FieldDef &fd = db.fields.at(f);
                // The same PersonNames is used for every cell, so persons added for one item are
                // found for the next.
                setFromCsvCell(fd.type, fd.choices, cells.at(c), item->values[f], std::ref(names));
            }
        }
        r.items.append(item);
    }
    // The final 100% report is sent only when the import finished normally.
    if (progress && r.status == ImportResult::Ok)
        progress(total, total);

    // The collection stays as it was; the result says what the import adds.
    r.personsAfter = db.persons;
    db.persons = r.personsBefore;
    for (const auto &[f, before] : std::as_const(r.choicesBefore)) {
        r.choicesAfter.append({f, db.fields.at(f).choices});
        db.fields[f].choices = before;
    }
    // The swap gives the result the next id reached while reading and gives the collection its
    // starting value back.
    std::swap(r.nextItemId, db.nextItemId);
    // On cancel or a binary record the result carries no changes, so applying it changes nothing;
    // the column reports are kept.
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
        // A field index outside the collection's fields is skipped.
        if (u.field < 0 || u.field >= db.fields.size())
            continue;
        // At most five values are shown, then "…": seven unknown values give five names and "…"
        // after "7 values are not among the choices:".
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
    // No skipped lines gives an empty text.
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
    // The choices are applied before the items, and the persons list is replaced whole by the
    // import's final list.
    for (const auto &[f, choices] : result.choicesAfter)
        db.fields[f].choices = choices;
    for (const ItemPtr &item : result.items)
        db.appendItem(item);
    db.persons = result.personsAfter;
    // The next item id never goes down, even if the collection moved past the result's value after
    // the import was read.
    db.nextItemId = qMax(db.nextItemId, result.nextItemId);
}

} // namespace Csv
