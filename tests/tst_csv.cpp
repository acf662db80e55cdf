// CSV export and import: the cell forms, the header matching, the record
// reading (quoted line ends, encodings, over-long records), a round trip
// through files, a Goodreads export and the import as one undoable step.
#include "data/collectiondb.h"
#include "data/document.h"
#include "data/fieldtypes.h"
#include "data/storage.h"
#include "data/valuetext.h"
#include "output/csvexchange.h"
#include "testkit/collectionbuilder.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {

// Builds the array from a NUL-terminated literal, so the bytes stop at the first NUL; rows that
// need an embedded NUL use QByteArray's length constructor instead.
QByteArray utf8(const char *s)
{
    return QByteArray(s);
}

// A collection of the default structure with the given titles.
std::unique_ptr<CCollectionDB> books(const QStringList &titles = {})
{
    auto db = std::make_unique<CCollectionDB>(nullptr);
    makeBooks(db.get(), titles);
    // Each test gets its own collection through this, so no state carries over between tests or
    // data rows.
    return db;
}

// Wraps the bytes in a read-only QBuffer so readDevice can be tested without files; the buffer is
// destroyed on return, and the tests use only the returned ImportResult.
Csv::ImportResult importBytes(CCollectionDB &db, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return Csv::readDevice(db, &buffer);
}

// Renders the value through csvCellText rather than reading it raw, so one comparison covers both
// how a cell was read and how it would be written back.
QString valueOf(const CCollectionDB &db, const ItemRec &item, const QString &key)
{
    const int f = db.findField(key);
    return csvCellText(db.fields.at(f).type, db.fields.at(f).choices, item.values.at(f));
}

// The stored value as text for a comparison that names what differs.
QString stored(FieldType type, const FieldValue &v)
{
    // Each kind gets its own prefix, and doubles get 17 significant digits, so two doubles that
    // differ in their last bit still print differently. Kinds not listed yield an empty string, so
    // they compare equal and go unchecked.
    switch (valueKind(type)) {
    case ValueKind::Double:
        return QString::number(v.toDouble(), 'g', 17);
    case ValueKind::Int:
        return QString::number(v.toInt());
    case ValueKind::Text:
        return QStringLiteral("text:") + v.text();
    case ValueKind::IntList: {
        QStringList l;
        for (qint32 i : v.intList())
            l << QString::number(i);
        return QStringLiteral("ints:") + l.join(QLatin1Char(','));
    }
    case ValueKind::TextList:
        return QStringLiteral("texts:") + v.textList().join(QStringLiteral("|"));
    default:
        return QString();
    }
}

} // namespace

// Under QtTest each private slot runs as one test, and a slot named X_data supplies the rows that
// slot X runs once for, read through QFETCH and QTEST.
class TestCsv : public QObject
{
    Q_OBJECT
private slots:
    void cellForms_data();
    void cellForms();
    void dateCells_data();
    void dateCells();
    void header_data();
    void header();
    void records_data();
    void records();
    void longRecordSkipped();
    void badHeaderImportsNothing();
    void refused_data();
    void refused();
    void sessionCaptions();
    void strayQuotes();
    void skippedLinesNamed();
    void pythonFile();
    void tellicoFile();
    void utf16File_data();
    void utf16File();
    void unknownChoices();
    void exportCells_data();
    void exportCells();
    void roundTrip_data();
    void roundTrip();
    void pythonReadsExport();
    void goodreads();
    void importIsOneUndoStep();
    void cancelledImportAddsNothing();
};

// Each row names a field, feeds text through setFromCsvCell and expects csvCellText's output. The
// rows pin the normalisations: category sets end with "; ", a prefix like "fant" picks Fantasy,
// unknown categories are dropped, a rating number 4 becomes four U+2605 stars, person lists lose
// extra spaces, and image lists export empty.
void TestCsv::cellForms_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text"); // set through the import's reading
    QTest::addColumn<QString>("cell"); // the export's form
    QTest::newRow("number") << "price"
                            << "12.5"
                            << "12.5";
    QTest::newRow("number as typed") << "price"
                                     << "1234567"
                                     << "1234567";
    QTest::newRow("number with cents") << "price"
                                       << "12345.67"
                                       << "12345.67";
    QTest::newRow("integer") << "pages"
                             << "312"
                             << "312";
    QTest::newRow("date") << "date"
                          << "1999"
                          << "1999"; // R.Year is a category
    QTest::newRow("string") << "title"
                            << "A \"quoted\", title; yes"
                            << "A \"quoted\", title; yes";
    QTest::newRow("category set") << "genre"
                                  << "Fantasy; Horror"
                                  << "Fantasy; Horror; ";
    QTest::newRow("category set prefix") << "genre"
                                         << "fant"
                                         << "Fantasy; ";
    QTest::newRow("category set unknown dropped") << "genre"
                                                  << "Nope; Horror;"
                                                  << "Horror; ";
    QTest::newRow("rating stars") << "rating" << QString(3, QChar(0x2605)) << QString(3, QChar(0x2605));
    QTest::newRow("rating number") << "rating"
                                   << "4" << QString(4, QChar(0x2605));
    QTest::newRow("rating empty") << "rating"
                                  << ""
                                  << "";
    QTest::newRow("text list") << "authors"
                               << "Anna Adler;  Boris   Berg "
                               << "Anna Adler; Boris Berg";
    QTest::newRow("text list empty") << "authors"
                                     << ""
                                     << "";
    QTest::newRow("image list") << "images"
                                << "whatever"
                                << "";
}

// Starts from FieldValue::fresh so the result depends only on the cell text, not on an earlier
// value.
void TestCsv::cellForms()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(QString, cell);
    auto db = books();
    const int f = db->findField(key);
    // Guards the row's key, since every later fields.at(f) relies on f naming a real field.
    QVERIFY(f >= 0);
    FieldValue v = FieldValue::fresh(db->fields.at(f).type);
    setFromCsvCell(db->fields.at(f).type, db->fields.at(f).choices, text, v,
                   [&](const QString &s) { return db->personFromText(s); });
    QCOMPARE(csvCellText(db->fields.at(f).type, db->fields.at(f).choices, v), cell);
}

// The packed form is year * 65536 + month * 256 + day. For the first row that is 131006464 + 3072
// + 31 = 131009567, written "31.12.1999". A date with month and day zero exports as "00.00.1999"
// but reads back as 0, not as the year.
void TestCsv::dateCells_data()
{
    QTest::addColumn<int>("packed");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<int>("readBack");
    QTest::newRow("a day") << (1999 * 65536 + 12 * 256 + 31) << "31.12.1999" << (1999 * 65536 + 12 * 256 + 31);
    QTest::newRow("leading zeros") << (812 * 65536 + 1 * 256 + 2) << "02.01.0812" << (812 * 65536 + 1 * 256 + 2);
    QTest::newRow("no date") << 0 << "" << 0;
    QTest::newRow("a year only") << (1999 * 65536) << "00.00.1999" << 0;
}

void TestCsv::dateCells()
{
    QFETCH(int, packed);
    QFETCH(QString, cell);
    FieldValue v = FieldValue::fresh(FT::Date);
    v.setInt(packed);
    QCOMPARE(csvCellText(FT::Date, {}, v), cell);
    // For any nonzero date the CSV form equals the display form from cellText; for 0 both sides
    // are empty.
    QCOMPARE(csvCellText(FT::Date, {}, v), packed ? cellText(FT::Date, {}, v) : QString());
    FieldValue back = FieldValue::fresh(FT::Date);
    // The target starts at 7 so each row shows the read overwrites the value; an empty cell must
    // reset it to 0.
    back.setInt(7);
    setFromCsvCell(FT::Date, {}, cell, back, {});
    QTEST(int(back.toInt()), "readBack");
}

// Each row holds one header and one record. Matched lists, per column, the field key the header
// cell was taken as, with an empty string for a column that names no field.
void TestCsv::header_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("matched");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("authors");
    QTest::addColumn<QString>("publisher");
    QTest::newRow("last column read") << utf8("title;authors;publ\r\nT;Anna Adler;Ace\r\n")
                                      << QStringList{"title", "authors", "publ"} << "T"
                                      << "Anna Adler"
                                      << "Ace";
    // Without a final line end the last record is still read, and a field with no column compares
    // as empty.
    QTest::newRow("last column read, no line end")
        << utf8("title,authors\nT,Anna Adler") << QStringList{"title", "authors"} << "T"
        << "Anna Adler"
        << "";
    QTest::newRow("captions") << utf8("Title,Authors,Publisher\nT,Anna Adler,Ace\n")
                              << QStringList{"title", "authors", "publ"} << "T"
                              << "Anna Adler"
                              << "Ace";
    // The header cell is trimmed and compared without case, so " PUBL " names publ.
    QTest::newRow("key before caption and prefix")
        << utf8(" PUBL ,title\nAce,T\n") << QStringList{"publ", "title"} << "T"
        << ""
        << "Ace";
    // The separator is decided by the header line alone: here it is a comma, so the semicolons in
    // the record stay inside the title and authors cells.
    QTest::newRow("separator of the header only") << utf8("title,authors\nSmith; Jones;x,Anna Adler; Bo Berg\n")
                                                  << QStringList{"title", "authors"} << "Smith; Jones;x"
                                                  << "Anna Adler; Bo Berg"
                                                  << "";
    QTest::newRow("semicolons split the header")
        << utf8("title;publ\nSmith, Jones;Ace, Inc.\n") << QStringList{"title", "publ"} << "Smith, Jones"
        << ""
        << "Ace, Inc.";
    QTest::newRow("tabs split the header")
        << utf8("title\tpubl\nA, B; C\tAce\n") << QStringList{"title", "publ"} << "A, B; C"
        << ""
        << "Ace";
    // A closing separator after the last header cell adds no column to matched.
    QTest::newRow("closing separator") << utf8("title;authors;publ;\r\nT;Anna Adler;Ace;\r\n")
                                       << QStringList{"title", "authors", "publ"} << "T"
                                       << "Anna Adler"
                                       << "Ace";
    // Key prefixes in any case match: "TIT" names title, "auth" authors, "pub" publ.
    QTest::newRow("key prefix, any case")
        << utf8("TIT,auth,pub,\nT,Anna Adler,Ace,\n") << QStringList{"title", "authors", "publ"} << "T"
        << "Anna Adler"
        << "Ace";
    // An empty header cell is taken as the first field, title, when other cells name fields too.
    QTest::newRow("empty cell names the first field")
        << utf8("\tpubl\t\nT\tAce\t\n") << QStringList{"title", "publ"} << "T"
        << ""
        << "Ace";
    QTest::newRow("unknown column ignored") << utf8("zzz,title,\nX,T,\n") << QStringList{"", "title"} << "T"
                                            << ""
                                            << "";
    // A doubled quote inside a quoted cell reads as one quote.
    QTest::newRow("doubled quote") << utf8("title,\n\"He said \"\"hi\"\"\",\n") << QStringList{"title"}
                                   << "He said \"hi\""
                                   << ""
                                   << "";
    QTest::newRow("leading quote") << utf8("title,\n\"\"\"Quoted\"\" start\",\n") << QStringList{"title"}
                                   << "\"Quoted\" start"
                                   << ""
                                   << "";
}

// Every row of header_data must give exactly one record, which is what the three QTEST lines
// inspect.
void TestCsv::header()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, matched);
    auto db = books();
    const Csv::ImportResult r = importBytes(*db, file);
    QCOMPARE(r.status, Csv::ImportResult::Ok);
    QCOMPARE(r.matched, matched);
    QCOMPARE(r.items.size(), 1);
    const ItemRec &item = *r.items.first();
    QTEST(valueOf(*db, item, "title"), "title");
    QTEST(valueOf(*db, item, "authors"), "authors");
    QTEST(valueOf(*db, item, "publ"), "publisher");
}

// Titles lists the records read, in order; skipped counts the lines dropped because they could not
// be read as a record.
void TestCsv::records_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<int>("skipped");
    const QByteArray head("title,rating,\r\n");
    // The header has two columns plus a closing separator; "B,2,," carries one separator too many
    // and is dropped, while A and C still come in.
    QTest::newRow("one separator too many") << head + "A,1,\r\nB,2,,\r\nC,3,\r\n" << QStringList{"A", "C"} << 1;
    QTest::newRow("quoted line ends") << head + "\"Two\r\nlines\",1,\r\n\"Three\nshort\nlines\",2,\r\n"
                                      << QStringList{"Two\r\nlines", "Three\nshort\nlines"} << 0;
    QTest::newRow("quoted separators") << head + "\"a,b;c\td\",1,\r\n" << QStringList{"a,b;c\td"} << 0;
    // The UTF-8 byte-order mark is removed, so it does not end up in the first header cell.
    QTest::newRow("utf-8 with byte-order mark") << "\xEF\xBB\xBF" + head + "\xC3\x89mile Zola,1,\r\n"
                                                << QStringList{"Émile Zola"} << 0;
    // A record that is not valid UTF-8 is read as Windows-1252: 0xC9 gives É, 0x96 an en dash,
    // 0x80 the euro sign.
    QTest::newRow("windows-1252") << head + "\xC9mile Zola \x96 \x80 5,1,\r\n" << QStringList{"Émile Zola – € 5"} << 0;
    // The bytes Windows-1252 leaves undefined become the code point of the same number, while 0x9F
    // still maps to U+0178.
    QTest::newRow("windows-1252 unused bytes")
        << head + "\x81\x8D\x8F\x90\x9D \x9F\xFF,1,\r\n"
        << QStringList{QString::fromUtf16(u"\u0081\u008D\u008F\u0090\u009D \u0178\u00FF")} << 0;
    // The encoding is chosen per record, so Windows-1252 and UTF-8 records may be mixed in one
    // file.
    QTest::newRow("encodings per record") << head + "\xC9mile,1,\r\n\xC3\x89mile,1,\r\n\xE2\x80\x9Cq\xE2\x80\x9D,1,\r\n"
                                          << QStringList{"Émile", "Émile", "“q”"} << 0;
    QTest::newRow("non-latin")
        << head + "\xE6\x9D\xB1\xE4\xBA\xAC \xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0,1,\r\n"
        << QStringList{"東京 Москва"} << 0;
    QTest::newRow("no line end at the end") << head + "A,1," << QStringList{"A"} << 0;
    QTest::newRow("blank lines") << head + "\r\nA,1,\r\n\r\n" << QStringList{"A"} << 0;
    // A quote that does not open a cell is kept as a literal character and does not start a quoted
    // section.
    QTest::newRow("quote inside a cell") << head + "12\" Vinyl Records,1,\r\nB,2,\r\n"
                                         << QStringList{"12\" Vinyl Records", "B"} << 0;
    QTest::newRow("quote ending a cell") << head + "Size 12\",1,\r\nB\"\",2,\r\n"
                                         << QStringList{"Size 12\"", "B\"\""} << 0;
    // Text after a closing quote is appended to the cell, and the later quotes stay literal.
    QTest::newRow("text after a closing quote") << head + "\"Heavy\" metal \"x\",1,\r\n"
                                                << QStringList{"Heavy metal \"x\""} << 0;
    // A cell opening with a quote that never closes costs only that line: reading picks up again
    // at B, and one line is counted as skipped.
    QTest::newRow("unclosed quote at a cell's start") << head + "A,1,\r\n\"Open,2,\r\nB,3,\r\nC,4,\r\n"
                                                      << QStringList{"A", "B", "C"} << 1;
    // A line repeating the header's captions directly after the header is skipped; further down it
    // is an ordinary record.
    QTest::newRow("caption line skipped") << head + "Title,Rating,\r\nA,1,\r\n" << QStringList{"A"} << 0;
    QTest::newRow("caption line only second") << head + "A,1,\r\nTitle,Rating,\r\n" << QStringList{"A", "Title"} << 0;
}

void TestCsv::records()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, titles);
    auto db = books();
    const Csv::ImportResult r = importBytes(*db, file);
    QCOMPARE(r.status, Csv::ImportResult::Ok);
    QStringList got;
    for (const ItemPtr &item : r.items)
        got << valueOf(*db, *item, "title");
    QCOMPARE(got, titles);
    QTEST(r.skippedLines, "skipped");
    // Only longRecordSkipped builds an over-long record, so every row here must have none.
    QCOMPARE(r.skippedLong, 0);
}

void TestCsv::longRecordSkipped()
{
    // A record of more than 1 MB (a quoted cell spanning many lines) is
    // skipped and counted; the records around it come in whole.
    QByteArray file("title,notes,\r\nbefore,x,\r\n\"");
    // Lines of 1000 bytes plus a line end are added until the file is 10000 bytes past
    // kMaxRecordBytes, so the open quoted cell is over the limit whatever the header's length.
    const QByteArray line(1000, 'a');
    while (file.size() < Csv::kMaxRecordBytes + 10000)
        file += line + "\r\n";
    // Closes the long cell, then adds a record with its own quoted line end, which shows reading
    // starts cleanly after the skipped record.
    file += "\",long,\r\nafter,\"multi\r\nline\",\r\n";
    auto db = books();
    const Csv::ImportResult r = importBytes(*db, file);
    QCOMPARE(r.skippedLong, 1);
    QCOMPARE(r.items.size(), 2);
    QCOMPARE(valueOf(*db, *r.items.at(0), "title"), QStringLiteral("before"));
    QCOMPARE(valueOf(*db, *r.items.at(1), "title"), QStringLiteral("after"));
    QCOMPARE(valueOf(*db, *r.items.at(1), "notes"), QStringLiteral("multi\r\nline"));
}

void TestCsv::badHeaderImportsNothing()
{
    auto db = books();
    // An empty file, or one whose first line is blank, has no header and is refused as BadHeader.
    QCOMPARE(importBytes(*db, "").status, Csv::ImportResult::BadHeader);
    QCOMPARE(importBytes(*db, "\r\nA,B\r\n").status, Csv::ImportResult::BadHeader);
    QCOMPARE(Csv::readFile(*db, QStringLiteral("/nonexistent/file.csv")).status, Csv::ImportResult::CannotOpen);
    // A header that names no field adds nothing.
    QCOMPARE(importBytes(*db, "no field here\r\nA\r\n").status, Csv::ImportResult::NoFields);
    // Even with records and a loose line after it, a header that names no field yields no items.
    const Csv::ImportResult r = importBytes(*db, "zz1,zz2,\r\nA,B,\r\nloose\r\n");
    QCOMPARE(r.status, Csv::ImportResult::NoFields);
    QVERIFY(r.items.isEmpty());
    // A header made only of empty cells names no field, unlike the empty cell beside a matched one
    // in header_data.
    QCOMPARE(importBytes(*db, ",,\r\nA,B,\r\n").status, Csv::ImportResult::NoFields);
}

void TestCsv::refused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("status");
    // TH_SOURCE_DIR comes from the build and points at the source tree that holds the sample
    // files.
    QFile random(QStringLiteral(TH_SOURCE_DIR "/tests/data/csv/random.bin"));
    QVERIFY(random.open(QIODevice::ReadOnly));
    QTest::newRow("random bytes") << random.readAll() << int(Csv::ImportResult::Binary);
    // The explicit length of 13 keeps the NUL byte, which utf8() would cut off.
    QTest::newRow("NUL in the header") << QByteArray("title,\0x\nA,1\n", 13) << int(Csv::ImportResult::Binary);
    // A NUL anywhere refuses the whole file as Binary, even after records that read fine.
    QTest::newRow("NUL after good lines")
        << QByteArray("title,pages\nA,1\nB\0,2\nC,3\n", 25) << int(Csv::ImportResult::Binary);
    // These bytes are not refused as binary; the file fails only because no header cell names a
    // field.
    QTest::newRow("no field named") << utf8("\x89PNG,IHDR\nxx,yy\n") << int(Csv::ImportResult::NoFields);
}

void TestCsv::refused()
{
    QFETCH(QByteArray, file);
    // The collection holds one item, "Kept", so the test can check that a refused import leaves
    // existing items alone.
    auto db = books({"Kept"});
    const Csv::ImportResult r = importBytes(*db, file);
    QTEST(int(r.status), "status");
    QVERIFY(r.items.isEmpty());
    QCOMPARE(db->items.size(), 1);
}

void TestCsv::sessionCaptions()
{
    // The captions as a German session shows them name fields too.
    auto db = books();
    QBuffer buffer;
    buffer.setData("Titel;Autoren;Anzahl\nT;Anna Adler;3\n");
    buffer.open(QIODevice::ReadOnly);
    Csv::ImportOptions options;
    // The translation maps an English caption to the session's text; value(text, text) returns any
    // other text unchanged. The header uses ';', and "Anzahl" is expected to name quantity.
    options.translate = [](const QString &text) {
        static const QHash<QString, QString> german{{"Title", "Titel"}, {"Authors", "Autoren"}, {"Quantity", "Anzahl"}};
        return german.value(text, text);
    };
    const Csv::ImportResult r = Csv::readDevice(*db, &buffer, options);
    QCOMPARE(r.matched, (QStringList{"title", "authors", "quantity"}));
    QCOMPARE(r.items.size(), 1);
    QCOMPARE(valueOf(*db, *r.items.first(), "quantity"), QStringLiteral("3"));
}

void TestCsv::strayQuotes()
{
    // 298 records of a program that quotes nothing; one line with too many
    // cells and one with a quote that never closes are skipped and named.
    auto db = books();
    const Csv::ImportResult r = Csv::readFile(*db, QStringLiteral(TH_SOURCE_DIR "/tests/data/csv/stray_quote.csv"));
    QCOMPARE(r.status, Csv::ImportResult::Ok);
    QCOMPARE(r.items.size(), 298);
    QCOMPARE(r.skippedLines, 2);
    // The skipped lines are reported by their line numbers in the file, and skippedLinesText names
    // them in the message.
    QCOMPARE(r.skippedAt, (QList<qint64>{202, 294}));
    QCOMPARE(valueOf(*db, *r.items.at(9), "title"), QStringLiteral("10\" Vinyl Records"));
    QCOMPARE(valueOf(*db, *r.items.at(9), "pages"), QStringLiteral("10"));
    QCOMPARE(valueOf(*db, *r.items.last(), "title"), QStringLiteral("Record 298"));
    QCOMPARE(Csv::skippedLinesText(r), QStringLiteral("2 lines were skipped (lines 202, 294)"));
}

void TestCsv::skippedLinesNamed()
{
    QByteArray file("title,pages\n");
    for (int i = 0; i < 8; ++i)
        file += "A,1\nbad\n";
    auto db = books();
    const Csv::ImportResult r = importBytes(*db, file);
    QCOMPARE(r.items.size(), 8);
    QCOMPARE(r.skippedLines, 8);
    // Only the first five line numbers are kept; the message gives the full count and ends the
    // list with an ellipsis.
    QCOMPARE(r.skippedAt, (QList<qint64>{3, 5, 7, 9, 11}));
    QCOMPARE(Csv::skippedLinesText(r), QStringLiteral("8 lines were skipped (lines 3, 5, 7, 9, 11, \u2026)"));
    // A quoted line end counts as a line.
    const Csv::ImportResult one = importBytes(*db, "title,pages\n\"a\nb\",1\nbad\n");
    QCOMPARE(one.skippedAt, (QList<qint64>{4}));
    QCOMPARE(Csv::skippedLinesText(one), QStringLiteral("1 line was skipped (line 4)"));
}

void TestCsv::pythonFile()
{
    // Written by Python's csv module: quotes only where needed, the last
    // column holding the authors.
    auto db = books();
    const Csv::ImportResult r = Csv::readFile(*db, QStringLiteral(TH_SOURCE_DIR "/tests/data/csv/python_books.csv"));
    QCOMPARE(r.status, Csv::ImportResult::Ok);
    QCOMPARE(r.matched, (QStringList{"title", "genre", "price", "authors"}));
    QCOMPARE(r.items.size(), 4);
    // The price comes back as 1234567.89, written out in full.
    QCOMPARE(valueOf(*db, *r.items.at(0), "price"), QStringLiteral("1234567.89"));
    QCOMPARE(valueOf(*db, *r.items.at(0), "authors"), QStringLiteral("Herbert, Frank"));
    QCOMPARE(valueOf(*db, *r.items.at(1), "title"), QStringLiteral("12\" Vinyl Records"));
    QCOMPARE(valueOf(*db, *r.items.at(2), "title"), QStringLiteral("Two\nlines; and, more"));
    QCOMPARE(valueOf(*db, *r.items.at(2), "authors"), QStringLiteral("Berg, Bo; Chu, Cy"));
    QCOMPARE(valueOf(*db, *r.items.at(3), "title"), QStringLiteral("\u00c9mile's \"Caf\u00e9\""));
    QCOMPARE(r.skippedLines, 0);
}

void TestCsv::tellicoFile()
{
    // Tellico's export: field titles as the header, unquoted "; " lists in
    // a comma-separated file.
    auto db = books();
    const Csv::ImportResult r = Csv::readFile(*db, QStringLiteral(TH_SOURCE_DIR "/tests/data/csv/tellico_export.csv"));
    QCOMPARE(r.status, Csv::ImportResult::Ok);
    // The separator is reported in the result, here a comma, even though the list cells contain ";
    // ".
    QCOMPARE(r.separator, QChar(u','));
    QCOMPARE(r.matched, (QStringList{"title", "authors", "publ", "pages", "genre"}));
    QCOMPARE(r.items.size(), 4);
    QCOMPARE(valueOf(*db, *r.items.at(0), "genre"), QStringLiteral("Adventure; Psychological; "));
    QCOMPARE(valueOf(*db, *r.items.at(0), "publ"), QStringLiteral("Harper & Brothers"));
    QCOMPARE(valueOf(*db, *r.items.at(2), "authors"), QStringLiteral("Terry Pratchett; Neil Gaiman"));
    QCOMPARE(valueOf(*db, *r.items.at(3), "title"), QStringLiteral("War and Peace, Vol. 1"));
    QCOMPARE(valueOf(*db, *r.items.at(3), "pages"), QStringLiteral("1225"));
    // Every genre in this file is among the field's choices, so nothing is reported as unknown.
    QVERIFY(r.unknownChoices.isEmpty());
}

void TestCsv::utf16File_data()
{
    QTest::addColumn<QByteArray>("file");
    QFile f(QStringLiteral(TH_SOURCE_DIR "/tests/data/csv/spreadsheet_unicode.txt"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray little = f.readAll();
    // The swap below turns FF FE into FE FF only if the file really starts with the little-endian
    // mark.
    QVERIFY(little.startsWith("\xFF\xFE"));
    QByteArray big = little;
    // Swapping each byte pair turns the little-endian file, mark included, into the big-endian
    // form.
    for (qsizetype i = 0; i + 1 < big.size(); i += 2)
        std::swap(big[i], big[i + 1]);
    QTest::newRow("little-endian with byte-order mark") << little;
    QTest::newRow("big-endian with byte-order mark") << big;
    // Dropping the two mark bytes checks that UTF-16 is still detected without a byte-order mark.
    QTest::newRow("little-endian without") << little.mid(2);
}

void TestCsv::utf16File()
{
    QFETCH(QByteArray, file);
    auto db = books();
    const Csv::ImportResult r = importBytes(*db, file);
    QCOMPARE(r.status, Csv::ImportResult::Ok);
    QVERIFY(r.utf16);
    // The tab separator is expected here, while the title cell itself contains a comma.
    QCOMPARE(r.separator, QChar(u'\t'));
    QCOMPARE(r.matched, (QStringList{"title", "authors", "price"}));
    QCOMPARE(r.items.size(), 2);
    QCOMPARE(valueOf(*db, *r.items.at(0), "title"), QStringLiteral("\u00c9mile Zola, Germinal"));
    QCOMPARE(valueOf(*db, *r.items.at(0), "price"), QStringLiteral("12.5"));
    QCOMPARE(valueOf(*db, *r.items.at(1), "title"),
             QStringLiteral("\u6771\u4eac \u041c\u043e\u0441\u043a\u0432\u0430"));
}

void TestCsv::unknownChoices()
{
    // "Coocking" and "coocking" differ only in case and are not choices, "Gardening" is not a
    // choice either, and "Cook" is a prefix that picks Cooking.
    const QByteArray file("title,genre\nA,Coocking; Adventure\nB,Gardening\nC,coocking;Crime\nD,Cook\n");
    auto db = books();
    const int genre = db->findField("genre");
    const QStringList choices = db->fields.at(genre).choices;
    // Reported and left out.
    Csv::ImportResult r = importBytes(*db, file);
    QCOMPARE(r.items.size(), 4);
    QCOMPARE(r.unknownChoices.size(), 1);
    QCOMPARE(r.unknownChoices.first().field, genre);
    // Unknown values are listed once each, in the order first seen, and compared with case, so
    // both spellings of Coocking appear; they are left out of the items.
    QCOMPARE(r.unknownChoices.first().values, (QStringList{"Coocking", "Gardening", "coocking"}));
    QCOMPARE(Csv::unknownChoicesLines(*db, r),
             (QStringList{"Genre: 3 values are not among the choices: Coocking, Gardening, coocking"}));
    QCOMPARE(valueOf(*db, *r.items.at(0), "genre"), QStringLiteral("Adventure; "));
    QCOMPARE(valueOf(*db, *r.items.at(3), "genre"), QStringLiteral("Cooking; "));
    // Without addChoices no new choice list is proposed.
    QVERIFY(r.choicesAfter.isEmpty());

    // Added as choices: in the result, the collection unchanged until the
    // import is done, and one undo step with the items.
    CStorage storage;
    CDocument doc(&storage, ProgramFolders::standard());
    makeBooks(doc.collection(), {});
    CCollectionDB &in = *doc.collection();
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    Csv::ImportOptions options;
    options.addChoices = true;
    r = Csv::readDevice(in, &buffer, options);
    // Reading with addChoices leaves the collection's choices as they were; the new list goes only
    // into choicesAfter.
    QCOMPARE(in.fields.at(genre).choices, choices);
    // Once "Coocking" is proposed as a choice, "coocking" matches it and is no longer reported,
    // which item 2's genre below confirms.
    QCOMPARE(r.unknownChoices.first().values, (QStringList{"Coocking", "Gardening"}));
    QCOMPARE(r.choicesAfter.size(), 1);
    QCOMPARE(r.choicesAfter.first().second, (choices + QStringList{"Coocking", "Gardening"}));
    // Applying the result puts the new choices and the items into the document together, so one
    // undo takes back both.
    Csv::importIntoDocument(&doc, r, QStringLiteral("Import CSV"));
    QCOMPARE(in.fields.at(genre).choices, (choices + QStringList{"Coocking", "Gardening"}));
    QCOMPARE(valueOf(in, *in.items.at(0), "genre"), QStringLiteral("Coocking; Adventure; "));
    QCOMPARE(valueOf(in, *in.items.at(1), "genre"), QStringLiteral("Gardening; "));
    QCOMPARE(valueOf(in, *in.items.at(2), "genre"), QStringLiteral("Coocking; Crime; "));
    QCOMPARE(doc.undoStack()->count(), 1);
    doc.undoStack()->undo();
    QCOMPARE(in.fields.at(genre).choices, choices);
    QVERIFY(in.items.isEmpty());
    doc.undoStack()->redo();
    QCOMPARE(in.fields.at(genre).choices.size(), choices.size() + 2);
    QCOMPARE(in.items.size(), 4);
}

// Cell is the expected start of the export's third line, the first item's row. Every cell is
// quoted, quotes are doubled, text is UTF-8, and a lone surrogate becomes U+FFFD, bytes EF BF BD.
void TestCsv::exportCells_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QByteArray>("cell"); // the first of the export's third line
    QTest::newRow("plain") << "Emma" << QByteArray("\"Emma\",");
    QTest::newRow("quotes doubled") << "say \"hi\"" << QByteArray("\"say \"\"hi\"\"\",");
    QTest::newRow("only a quote") << "\"" << QByteArray("\"\"\"\",");
    QTest::newRow("utf-8")
        << "Émile – € 東京 𝄞"
        << QByteArray("\"\xC3\x89mile \xE2\x80\x93 \xE2\x82\xAC \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9D\x84\x9E\",");
    QTest::newRow("lone surrogates") << QString::fromUtf16(u"a\xD834\"b\xDD1E")
                                     << QByteArray("\"a\xEF\xBF\xBD\"\"b\xEF\xBF\xBD\",");
    QTest::newRow("empty") << "" << QByteArray("\"\",");
}

void TestCsv::exportCells()
{
    QFETCH(QString, title);
    auto db = books({title});
    // Splitting on '\n' gives four pieces: the key line, the second line, the item line and the
    // empty piece after the final line end.
    const QList<QByteArray> lines = Csv::exportBytes(*db, Csv::Columns::Grid).split('\n');
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines.at(0).startsWith("\"title\","));
    QFETCH(QByteArray, cell);
    // On failure QVERIFY2 prints the whole exported line.
    QVERIFY2(lines.at(2).startsWith(cell), lines.at(2).constData());
}

void TestCsv::roundTrip_data()
{
    QTest::addColumn<bool>("allFields");
    QTest::newRow("grid columns") << false;
    QTest::newRow("all fields") << true;
}

// Exports with either column set, reads the file back into a fresh collection and compares each
// exported field of each item through stored(), so doubles, numbers and lists must survive
// exactly.
void TestCsv::roundTrip()
{
    QFETCH(bool, allFields);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The titles cover separators, quotes, text outside the Basic Multilingual Plane and a line
    // end.
    auto db = books({"Comma, semicolon; \"quotes\"", "Émile Zola's Thérèse", "東京物語 — Москва 𝄞", "Two\nlines"});
    const auto set = [&](int item, const QString &key, const QString &text) {
        const int f = db->findField(key);
        setFromCsvCell(db->fields.at(f).type, db->fields.at(f).choices, text, db->items[item]->values[f],
                       [&](const QString &s) { return db->personFromText(s); });
    };
    set(0, "authors", "Anna Adler; Boris Berg");
    set(1, "authors", "Émile Zola");
    set(2, "authors", "Лев Толстой");
    set(0, "rating", "3");
    set(1, "rating", "5");
    set(0, "genre", "Fantasy; Horror");
    set(0, "publ", "Ace; \"Books\", Ltd");
    set(1, "price", "12.75");
    set(2, "pages", "1463");
    set(3, "plot", "First line,\r\nsecond \"line\";\nthird\tline");
    set(3, "notes", "\"");
    set(2, "stat", "On loan");
    // A person written "Last, First" more than once keeps that form.
    db->items[3]->values[db->findField("authors")].setTextList({"Adler, Anna", "Толстой, Лев"});
    db->items[1]->values[db->findField("authors")].setTextList({"Adler, Anna"});
    const QString path = dir.filePath("books.csv");
    // The path lies in the temporary directory, which is removed when dir goes out of scope.
    QVERIFY(Csv::exportFile(*db, path, allFields ? Csv::Columns::AllFields : Csv::Columns::Grid));

    auto fresh = books();
    const Csv::ImportResult r = Csv::readFile(*fresh, path);
    QCOMPARE(r.status, Csv::ImportResult::Ok);
    // The export writes a caption line after the key header, and the import must recognise and
    // skip it.
    QVERIFY(r.captionsSkipped);
    QCOMPARE(r.skippedLines, 0);
    QCOMPARE(r.items.size(), db->items.size());
    const QList<int> fields = Csv::exportFields(*db, allFields ? Csv::Columns::AllFields : Csv::Columns::Grid);
    // Guards against an export that writes almost no columns and would make the comparison loop
    // trivially pass.
    QVERIFY(fields.size() > 5);
    if (allFields)
        QVERIFY(fields.contains(db->findField("plot")));
    for (int i = 0; i < db->items.size(); ++i)
        for (int f : fields) {
            const FieldDef &fd = db->fields.at(f);
            // Icons and image lists are not written as cell contents, so there is nothing to
            // compare for them.
            if (fd.type == FT::Icon || fd.type == FT::ImageList)
                continue;
            QCOMPARE(stored(fd.type, r.items.at(i)->values.at(f)), stored(fd.type, db->items.at(i)->values.at(f)));
        }
}

void TestCsv::pythonReadsExport()
{
    // The test needs an external python3 and is skipped when none is on the path.
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 is not installed");
    QTemporaryDir dir;
    auto db = books({"Comma, semicolon; \"quotes\"", "Two\nlines Émile"});
    const QString path = dir.filePath("books.csv");
    QVERIFY(Csv::exportFile(*db, path, Csv::Columns::Grid));
    QProcess p;
    // The script prints the first cell of each row, then how many distinct row lengths occur; 1
    // means every row has the same number of cells.
    p.start(python, {"-c",
                     "import csv,sys,json\n"
                     "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                     "print(json.dumps([r[0] for r in rows]+[len(set(len(r) for r in rows))]))",
                     path});
    // Waits at most 30 seconds for the script.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    const QByteArray out = p.readAllStandardOutput().trimmed();
    // Python sees the key row, the caption row and both titles intact, including quotes, the line
    // end and É.
    QCOMPARE(
        QString::fromUtf8(out),
        QStringLiteral("[\"title\", \"Title\", \"Comma, semicolon; \\\"quotes\\\"\", \"Two\\nlines \\u00c9mile\", 1]"));
}

void TestCsv::goodreads()
{
    auto db = books();
    const Csv::ImportResult r = Csv::readFile(*db,
                                              QStringLiteral(TH_SOURCE_DIR "/tests/data/goodreads_library_export.csv"));
    QCOMPARE(r.status, Csv::ImportResult::Ok);
    // The result records that the file was taken as a Goodreads export.
    QVERIFY(r.goodreads);
    QCOMPARE(r.items.size(), 3);
    // Book Id, Author, Average Rating, the dates, the shelves lists, Spoiler
    // and Read Count have no place in the default structure.
    QCOMPARE(r.unusedColumns, 9);
    struct Expect {
        const char *title, *authors, *id, *rating, *publ, *format, *pages, *year, *stat, *notes;
    };
    const Expect expect[] = {
        {"The Hitchhiker's Guide to the Galaxy (Hitchhiker's Guide, #1)", "Adams, Douglas", "9780345391803", "★★★★★",
         "Del Rey", "Mass Market Paperback", "216", "1995", "In collection",
         "Funny, sad\n\nand \"clever\".\n\nBought in Leeds"},
        {"Good Omens", "Pratchett, Terry; Gaiman, Neil", "0060853980", "★★★★", "William Morrow", "Paperback", "432",
         "2006", "Wanted", ""},
        {"Les Misérables", "Hugo, Victor", "", "", "Penguin Classics", "Hardcover", "1463", "1987", "In collection",
         "Vol. 1\nof 2"},
    };
    for (int i = 0; i < 3; ++i) {
        const ItemRec &item = *r.items.at(i);
        QCOMPARE(valueOf(*db, item, "title"), QString::fromUtf8(expect[i].title));
        QCOMPARE(valueOf(*db, item, "authors"), QString::fromUtf8(expect[i].authors));
        QCOMPARE(valueOf(*db, item, "id"), QString::fromUtf8(expect[i].id));
        QCOMPARE(valueOf(*db, item, "rating"), QString::fromUtf8(expect[i].rating));
        QCOMPARE(valueOf(*db, item, "publ"), QString::fromUtf8(expect[i].publ));
        QCOMPARE(valueOf(*db, item, "format"), QString::fromUtf8(expect[i].format));
        QCOMPARE(valueOf(*db, item, "pages"), QString::fromUtf8(expect[i].pages));
        QCOMPARE(valueOf(*db, item, "date"), QString::fromUtf8(expect[i].year));
        QCOMPARE(valueOf(*db, item, "stat"), QString::fromUtf8(expect[i].stat));
        QCOMPARE(valueOf(*db, item, "notes"), QString::fromUtf8(expect[i].notes));
    }
    // Owned Copies go to Quantity.
    QCOMPARE(r.matched.last(), QStringLiteral("quantity"));
    QCOMPARE(valueOf(*db, *r.items.at(0), "quantity"), QStringLiteral("1"));
    QCOMPARE(valueOf(*db, *r.items.at(1), "quantity"), QStringLiteral("0"));
    QCOMPARE(valueOf(*db, *r.items.at(2), "quantity"), QStringLiteral("2"));
    // Four persons would be created: Adams, Pratchett, Gaiman and Hugo from the expected authors;
    // they are kept in the result and not added yet.
    QCOMPARE(r.personsAfter.size(), 4);
    QVERIFY(db->persons.isEmpty()); // the collection itself is untouched
}

void TestCsv::importIsOneUndoStep()
{
    QTemporaryDir dir;
    CStorage storage;
    CDocument doc(&storage, ProgramFolders::standard());
    makeBooks(doc.collection(), {"Old"});
    CCollectionDB &db = *doc.collection();
    // The spy counts structureChanged emissions so the test can check the import triggers exactly
    // one refresh.
    QSignalSpy refreshed(&doc, &CDocument::structureChanged);
    const Csv::ImportResult r = importBytes(db, "title,authors,\r\nA,Anna Adler,\r\nB,Boris Berg,\r\n");
    QCOMPARE(r.items.size(), 2);
    // Reading fills only the result; this call adds the two items and two persons as one undo
    // command labelled "Import CSV".
    Csv::importIntoDocument(&doc, r, QStringLiteral("Import CSV"));
    QCOMPARE(db.items.size(), 3);
    QCOMPARE(db.persons.size(), 2);
    QVERIFY(doc.isModified());
    QCOMPARE(refreshed.size(), 1);
    QCOMPARE(doc.undoStack()->count(), 1);
    QCOMPARE(doc.undoStack()->undoText(), QStringLiteral("Import CSV"));
    // New item ids must start past the one the existing item "Old" already uses.
    QVERIFY(db.nextItemId >= 3);
    doc.undoStack()->undo();
    QCOMPARE(db.items.size(), 1);
    QVERIFY(db.persons.isEmpty());
    // Undoing the only command brings the document back to its unmodified state.
    QVERIFY(!doc.isModified());
    doc.undoStack()->redo();
    QCOMPARE(db.items.size(), 3);
    // Redo restores the items in their import order, after "Old", so B is third.
    QCOMPARE(valueOf(db, *db.items.at(2), "title"), QStringLiteral("B"));
}

void TestCsv::cancelledImportAddsNothing()
{
    // 10000 records make the input large enough that progress is reported several times before it
    // ends.
    QByteArray file("title,authors,\r\n");
    for (int i = 0; i < 10000; ++i)
        file += "Book " + QByteArray::number(i) + ",Anna Adler,\r\n";
    auto db = books();
    // QBuffer reads file itself rather than a copy, so file must outlive the read.
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    int asked = 0;
    // The callback receives the bytes done and the total; returning false stops the reading, here
    // once half the input is done.
    const Csv::ImportResult r = Csv::readDevice(*db, &buffer, [&](qint64 done, qint64 total) {
        ++asked;
        return done < total / 2;
    });
    QCOMPARE(r.status, Csv::ImportResult::Cancelled);
    // More than one call shows progress is asked repeatedly, not only once at the end.
    QVERIFY(asked > 1);
    QVERIFY(r.items.isEmpty());
    // A cancelled read discards everything: no items and no persons, in the result or in the
    // collection.
    QVERIFY(r.personsAfter.isEmpty());
    QVERIFY(db->persons.isEmpty());
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, and the moc include is needed
// because TestCsv declares Q_OBJECT in this file.
QTEST_GUILESS_MAIN(TestCsv)
#include "tst_csv.moc"
