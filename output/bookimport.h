#pragma once
// Books from other catalogue programs: a Tellico collection (a ".tc" zip
// holding tellico.xml and its images/), a calibre library (a folder with
// metadata.db and a folder per book) and a LibraryThing export (.tsv or
// .json, without pictures), mapped onto the default book
// structure through the fields' keys. The source is only read, never
// written: the zip is opened read-only and nothing is unpacked to disk, the
// calibre database is opened read-only by SQLite.
//
// The result is a CSV import's result (new items, the persons and choices
// their values add), so that the window makes it one undo step and the
// command-line tool applies it the same way. Pictures go into the
// collection's image store as the item form stores them; the first one
// becomes the thumbnail.

#include "data/texttranslator.h"
#include "output/csvreader.h"

#include <QHash>
#include <QString>
#include <QStringList>

class CCollectionDB;

namespace BookImport {

enum class Kind {
    Unknown,
    Tellico, // a zip holding tellico.xml
    Calibre, // a folder with metadata.db, or that file itself
    LibraryThing // a LibraryThing export, tab-separated or JSON
};

// The kind of source a path holds, by its content (not its name).
Kind detect(const QString &path);

// Bounds of what a source may hold; beyond them it is refused (or the
// picture left out) with a message, memory stays bounded.
struct Limits {
    qint64 maxXmlBytes = 64LL << 20; // tellico.xml unpacked
    qint64 maxPictureBytes = 32LL << 20; // one picture unpacked
    qint64 maxTotalBytes = 1LL << 30; // everything read from the zip
    int maxItems = 200000;
};

struct Result {
    enum Status { Ok, CannotOpen, NotRecognised, Refused, Cancelled } status = Ok;
    Kind kind = Kind::Unknown;
    QString error; // why the source was refused (English; see errorText)
    Csv::ImportResult import; // the new items, persons and choices
    QStringList skipped; // "entry 12: no title and no values" …
    QStringList notMapped; // source fields that went into the notes, each once
    QStringList missingPictures; // missing from the source, or no picture there
    // Read from the source but not written into the collection's picture
    // folder (disk full, no permission), named as missingPictures are.
    QStringList unwrittenPictures;
    int pictures = 0; // pictures stored
    QString collectionTitle; // the source's own name for its books
    QHash<int, QString> choiceFields; // the captions of the fields given new choices
};

// Reads the source at path into new items for db (not yet in it; the
// collection's persons and choices are as before). Pictures are written into
// db's image store when it has a picture folder. progress, when given, hears
// how far the reading is (of 1000) and stops it by answering false: the
// result is then Cancelled, with no items, and the pictures written for it
// are removed again.
Result readSource(CCollectionDB &db, const QString &path, const Limits &limits = Limits(),
                  const Csv::Progress &progress = Csv::Progress());

// The report of an import for the user, a line each: what was added, what
// was skipped and why, which fields went into the notes, which pictures
// were missing from the source and which could not be stored.
QStringList reportLines(const Result &result, const TextTranslator &tr = TextTranslator());
// The message for a source that was not read.
QString errorText(const Result &result, const TextTranslator &tr = TextTranslator());

// Tellico ---------------------------------------------------------------------

// Writes db's items as a Tellico book collection (tellico.xml and its
// images/) to path; false with *why when it could not be written (an earlier
// file of that name then stays as it was).
bool exportTellico(CCollectionDB &db, const QString &path, QString *why = nullptr);

} // namespace BookImport
