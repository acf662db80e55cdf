#pragma once
// The CSV import.
//
// Records of bytes, a record ending at a line end outside a quoted
// part. As spreadsheet programs read it, a double quote opens a quoted part
// only at the start of a cell; inside it a doubled double quote is one double
// quote and a single one closes it; anywhere else a double quote is an
// ordinary character. A quoted part still open at the end of the file is
// taken as ordinary text up to its line's end (that line is then skipped and
// named). A file with a UTF-16 byte-order mark is read as UTF-16; otherwise
// each record is read as UTF-8 when it is valid UTF-8 (a UTF-8 byte-order
// mark is left out), else as Windows-1252. A file with NUL bytes that is not
// UTF-16 is refused.
//
// The first record is the header. Its separator is the one of ",", ";" and
// tab that splits it into the most cells (outside quotes); only that one
// separates cells in the whole file. Every header cell names a field by its
// key or its caption (as stored or as the session shows it), else by the
// start of its key; an empty last cell (after a closing separator, as the
// export writes) is left out. A header that names no field is refused.
// Every further record with as many cells becomes one new item (a closing
// separator after the last cell is allowed); a record that repeats the
// matched columns' captions (the export's second line) is skipped, and so
// is a record over 1 MB. Values of a Category Set that none of its choices
// names are reported per field, and may be added to the choices. A
// Goodreads library export is recognised by its header and mapped onto the
// default book structure.

#include "data/collectiondb.h"
#include "data/texttranslator.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QIODevice;

namespace Csv {

// Records over this many bytes are skipped.
constexpr qint64 kMaxRecordBytes = 1 << 20;
// At most this many cells of a record are read.
constexpr int kMaxCells = 255;

// Reads records from a device: a record ends at a line feed outside double
// quotes; its line end (LF or CR LF) is not part of it.
//
// A double quote opens a quoted part only at the start of a cell: at the
// start of the record or after one of the separators (at first ",", ";" and
// tab; setSeparator narrows them to one). When the device can seek, a quoted
// part still open at its end is read again as ordinary text, so that the
// record ends at its line's end and the records after it are read.
class RecordReader
{
public:
    explicit RecordReader(QIODevice *device);
    // The next record's bytes; false at the end of the device. A record over
    // kMaxRecordBytes comes back empty with *tooLong set.
    bool next(QByteArray *record, bool *tooLong);
    // How many bytes were consumed so far.
    qint64 position() const { return m_consumed; }
    // The line (from 1) the last record began on.
    qint64 line() const { return m_recordLine; }
    void setSeparator(char separator);

private:
    bool fill();

    QIODevice *m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_base = 0;
    qint64 m_consumed = 0;
    qint64 m_lines = 0; // line ends consumed
    qint64 m_recordLine = 0;
    bool m_eof = false;
    bool m_plain = false; // the record is read again with its quotes as ordinary text
    bool m_separator[256] = {};
};

// A record's text: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString decodeRecord(const QByteArray &bytes);

// The cells of a record (at most kMaxCells, and one more when the record
// has more): the separator outside quoted
// parts ends a cell, a CR outside them ends the record. A double quote at
// the start of a cell opens a quoted part, in which a doubled double quote
// gives one double quote and a single one closes it; other double quotes
// are kept. *unclosed tells of a quoted part still open at the end.
QStringList splitRecord(const QString &record, QChar separator, bool *unclosed = nullptr);
// The separator of a header: the one of ",", ";" and tab that splits it into
// the most cells (the first of them on a tie).
QChar headerSeparator(const QString &header);

// The field a header cell names (ignoring case and surrounding blanks): the
// field of that key, else of that caption (as stored, or as translate
// shows it), else the first field whose key starts with the text; an empty
// text names the first field; -1 for none.
int fieldOfHeader(const CCollectionDB &db, const QString &cell, const TextTranslator &translate = TextTranslator());

// Progress of long work: done out of total; false asks to stop.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// How an import reads.
struct ImportOptions {
    Progress progress;
    // The captions as the session shows them, for the header.
    TextTranslator translate;
    // Values of a Category Set that no choice names become new choices
    // (else they are left out and reported).
    bool addChoices = false;
    // Columns the user mapped, by their header text (ignoring case and
    // surrounding blanks): the field each fills, -1 for none. The other
    // columns are matched by their header. With a map, a Goodreads export
    // is read as any other file.
    QList<QPair<QString, int>> columnMap;
};

// Values of one Category Set field that none of its choices names.
struct UnknownChoices {
    int field = -1;
    QStringList values; // each once, in the order first met
};

// What an import read.
struct ImportResult {
    enum Status { Ok, CannotOpen, BadHeader, NoFields, Binary, Cancelled } status = Ok;
    QList<ItemPtr> items; // the new items, not yet in the collection
    QList<PersonRec> personsBefore; // the collection's persons before and after
    QList<PersonRec> personsAfter; // the names of the new items were added
    qint32 nextItemId = 0; // the collection's next id after the new items
    bool goodreads = false;
    bool captionsSkipped = false; // the export's caption line was left out
    int skippedLines = 0; // records with another number of cells or an unclosed quote
    QList<qint64> skippedAt; // the lines the first of them began on
    int skippedLong = 0; // records over 1 MB
    int columns = 0; // header columns read
    int unusedColumns = 0; // header columns that name no field
    QStringList matched; // per header column: the field key it fills, or empty
    QChar separator; // the header's separator
    bool utf16 = false; // the file was UTF-16
    QStringList unmappedColumns; // the header texts of the columns that fill no field
    QStringList unknownMapColumns; // columns of the map that the header does not have
    // Category Set values no choice names (with addChoices: those added).
    QList<UnknownChoices> unknownChoices;
    // With addChoices: the fields' choices before and after the additions.
    QList<QPair<int, QStringList>> choicesBefore;
    QList<QPair<int, QStringList>> choicesAfter;
};

// At most this many skipped lines are named.
constexpr int kNamedLines = 5;

// Reads the file into new items for db. The collection itself is left as it
// was (its persons and next id are in the result). The progress is asked
// every few thousand records; a cancelled import gives no items.
ImportResult readFile(CCollectionDB &db, const QString &path, const Progress &progress = Progress());
ImportResult readFile(CCollectionDB &db, const QString &path, const ImportOptions &options);
ImportResult readDevice(CCollectionDB &db, QIODevice *device, const Progress &progress = Progress());
ImportResult readDevice(CCollectionDB &db, QIODevice *device, const ImportOptions &options);

// The report of values outside the choices, a line per field:
// "Genre: 3 values are not among the choices: Coocking, …" (translated by tr).
QStringList unknownChoicesLines(const CCollectionDB &db, const ImportResult &result,
                                const TextTranslator &tr = TextTranslator());
// The skipped lines named: "1 line was skipped (line 7)" (translated by tr).
QString skippedLinesText(const ImportResult &result, const TextTranslator &tr = TextTranslator());

// Puts the result's items and persons into a collection that is not in a
// document (the command-line tool).
void applyTo(CCollectionDB &db, const ImportResult &result);

// personFromText for many names: a name asked again while the list of
// persons has not changed (other than by the persons this added) gets the
// same answer without walking the list, and a new name finds its person, or
// its place in the ordered list, through an index instead of a walk.
class PersonNames
{
public:
    explicit PersonNames(CCollectionDB &db) : m_db(db) {}
    QString operator()(const QString &text);

private:
    QString commaForm(const QString &name) const;
    QString find(const QString &text);
    void index();
    void indexPerson(qsizetype slot);

    CCollectionDB &m_db;
    qsizetype m_known = -1;
    QHash<QString, QString> m_answers;
    // The persons as the list held them when indexed, by the case-folded
    // forms a text may name them in ('n' + "First Last", 'p' + pseudonym,
    // 's' + "Last,First"); and the sort names in the list's order, while
    // that order holds.
    QList<PersonRec> m_people;
    QMultiHash<QString, qsizetype> m_byForm;
    QStringList m_sortNames;
    bool m_ordered = false;
};

} // namespace Csv
