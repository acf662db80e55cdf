#pragma once

#include "data/collectiondb.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUndoCommand>

#include <functional>

class CDocument;
class QIODevice;

// Items exchanged with other programs as comma-separated text.
//
// Export: a line of field keys, a line of captions, then one line per item,
// every cell quoted (inner quotes doubled), cells separated by "," and every
// line ended by "," and CR LF, in UTF-8 without a byte-order mark. The
// closing "," makes the import (which reads the cells before the last
// separator) take every column back.
//
// Import: records of bytes, a record ending at a line end outside double
// quotes (a quoted cell may span lines), each record read as UTF-8 when it is
// valid UTF-8, else as Windows-1252. Cells are separated by ",", ";" or a tab
// outside quotes. The first record is the header: its cells before the last
// separator name fields by the start of their key. Every further record with
// as many separators as the header becomes one new item; a record that
// repeats the matched columns' captions (the export's second line) is
// skipped, and so is a record over 1 MB. A Goodreads library export is
// recognised by its header and mapped onto the default book structure.
namespace Csv {

// Which fields an export writes.
enum class Columns {
    Grid,     // the grid's columns (the collection's visible columns, in structure order)
    AllFields // every field that has a text form, in structure order
};

// The fields an export writes, as indexes into db.fields.
QList<int> exportFields(const CCollectionDB &db, Columns columns);

// The quoted form of a cell: the text with every double quote doubled, in
// double quotes.
QString quoted(const QString &text);

// The whole export as the UTF-8 bytes of the file, and as text.
QByteArray exportBytes(const CCollectionDB &db, Columns columns);
QString exportText(const CCollectionDB &db, Columns columns);

// Writes the export to path; false with a reason when the file cannot be
// written.
bool exportFile(const CCollectionDB &db, const QString &path, Columns columns, QString *error = nullptr);

// Records over this many bytes are skipped.
constexpr qint64 kMaxRecordBytes = 1 << 20;
// At most this many cells of a record are read.
constexpr int kMaxCells = 255;

// Reads records from a device: a record ends at a line feed outside double
// quotes; its line end (LF or CR LF) is not part of it.
class RecordReader
{
public:
    explicit RecordReader(QIODevice *device) : m_device(device) {}
    // The next record's bytes; false at the end of the device. A record over
    // kMaxRecordBytes comes back empty with *tooLong set.
    bool next(QByteArray *record, bool *tooLong);
    // How many bytes were consumed so far.
    qint64 position() const { return m_consumed; }

private:
    bool fill();

    QIODevice *m_device;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qint64 m_consumed = 0;
    bool m_eof = false;
};

// A record's text: UTF-8 when the bytes are valid UTF-8, else Windows-1252.
QString decodeRecord(const QByteArray &bytes);
// Windows-1252 bytes as text.
QString fromWindows1252(const QByteArray &bytes);

// The separators (",", ";", tab) outside double quotes; a double quote
// toggles the quoted state.
int separatorCount(const QString &record);
// The cells of a record (at most kMaxCells): separators outside quotes end a
// cell, a CR outside quotes ends the record, a doubled double quote inside a
// quoted cell gives one double quote, other double quotes open or close the
// quoted part and are dropped.
QStringList splitRecord(const QString &record);

// The field a header cell names: the first field whose key starts with the
// text, ignoring case (an empty text names the first field); -1 for none.
int fieldOfHeader(const CCollectionDB &db, const QString &cell);

// True when the header is a Goodreads library export's.
bool isGoodreadsHeader(const QStringList &cells);
// The ISBN of a Goodreads cell without its ="…" wrapping.
QString unwrapGoodreads(const QString &cell);

// Progress of long work: done out of total; false asks to stop.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// What an import read.
struct ImportResult {
    enum Status { Ok, CannotOpen, BadHeader, Cancelled } status = Ok;
    QList<ItemPtr> items;           // the new items, not yet in the collection
    QList<PersonRec> personsBefore; // the collection's persons before and after
    QList<PersonRec> personsAfter;  // the names of the new items were added
    qint32 nextItemId = 0;          // the collection's next id after the new items
    bool goodreads = false;
    bool captionsSkipped = false;   // the export's caption line was left out
    int skippedLines = 0;           // records with another number of separators
    int skippedLong = 0;            // records over 1 MB
    int columns = 0;                // header columns read
    int unusedColumns = 0;          // header columns that name no field
    QStringList matched;            // per header column: the field key it fills, or empty
};

// Reads the file into new items for db. The collection itself is left as it
// was (its persons and next id are in the result). The progress is asked
// every few thousand records; a cancelled import gives no items.
ImportResult readFile(CCollectionDB &db, const QString &path, const Progress &progress = Progress());
ImportResult readDevice(CCollectionDB &db, QIODevice *device, const Progress &progress = Progress());

// Puts the result's items and persons into a collection that is not in a
// document (the command-line tool).
void applyTo(CCollectionDB &db, const ImportResult &result);

// The import as one undoable step ("Import CSV"): the new items after the last
// one, and the persons their names added. The views are refilled once.
class CImportCommand : public QUndoCommand
{
public:
    CImportCommand(CDocument *doc, const ImportResult &result, const QString &text);
    void redo() override;
    void undo() override;

private:
    CDocument *m_doc;
    QList<ItemPtr> m_items;
    QList<PersonRec> m_before;
    QList<PersonRec> m_after;
};

// Pushes the import onto the document's undo stack (and takes its ids).
void importIntoDocument(CDocument *doc, const ImportResult &result, const QString &text);

} // namespace Csv
