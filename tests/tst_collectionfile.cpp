// Reading and writing collection files, checked against files built byte by byte.
#include "collectionbytes.h"
#include "plaindevice.h"
#include "testenv.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/collectionfile.h"
#include "data/storage.h"

#include <QBuffer>
#include <QDataStream>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>

namespace {

// Builds a collection file of the given version: eight fields of different
// types, one tab, two items, one person and a filter with a group.
QByteArray sampleFile(qint32 v, qint32 titleWidth = 80)
{
    // Header words in order: the version-tagged magic, the name, the collection id "ab12", two
    // words around a null string, the item count 2 and a 0 that stands for no collection image.
    // The name and id are read back by readsEveryVersion, and the id becomes part of the cache
    // folder name.
    Bytes b;
    b.magic(v)
        .str(QStringLiteral("Greek classics"))
        .str(QStringLiteral("ab12"))
        .i32(0)
        .str(QString())
        .i32(100)
        .i32(2)
        .i32(0); // null image
    // Field count, then one record per field. Each record carries the type code, caption, key,
    // note, choices, column width and, where given, preview order, section and style. The version
    // v is handed to every field call along with these values.
    b.i32(8);
    // The title field's values are checked on reading. Note "n" is kept. titleWidth becomes the
    // column width, so columnWidthAtMostZeroReadsAs32 can vary it. The preview order 7 and section
    // 5 survive only at 516, and style 0x8001 is kept only at 516.
    b.field(v, 3, QStringLiteral("Title"), QStringLiteral("title"), QStringLiteral("n"), {}, titleWidth, 7, 5, 0x8001);
    b.field(v, 0, QStringLiteral("Price"), QStringLiteral("price"), QString(), {}, 60, 8, 0);
    // Type 5 is the single image field: a 1 followed by the image number, or a lone 0 for none.
    // Its stored preview 9/1 is kept from 514 on, because the key "cover" is not in the upgrade
    // table.
    b.field(v, 5, QStringLiteral("Cover"), QStringLiteral("cover"), QString(), {}, 60, 9, 1);
    b.field(v, 11, QStringLiteral("Thumbnail"), QStringLiteral("thumb"), QString(), {}, 70);
    b.field(v, 13, QStringLiteral("Authors"), QStringLiteral("authors"), QString(), {}, 150);
    b.field(v, 6, QStringLiteral("Images"), QStringLiteral("images"), QString(), {}, 130);
    // Only the choices field has a non-empty list here. readsEveryVersion reads the list back
    // intact as field 6.
    b.field(v, 7, QStringLiteral("Format"), QStringLiteral("format"), QString(),
            {QStringLiteral("Hardcover"), QStringLiteral("Paperback")}, 80, 11, 1);
    // The key "custom3" is in the upgrade table. Versions up to 515 therefore read order 43 and
    // section 2 instead of the stored 12/0.
    b.field(v, 1, QStringLiteral("Extra"), QStringLiteral("custom3"), QString(), {}, 80, 12, 0);
    // Tab count 1, then the tab's caption and a null icon string.
    b.i32(1).str(QStringLiteral("Main")).str(QString()); // one tab with no icon
    // Item count 2, then 8 values per item. The defaults record comes before the two item records
    // and uses the same per-type layout.
    b.i32(2).i32(8);
    // defaults
    b.str(QString()).f64(0.0).i32(0).i32(0).i64(0).i32(0).i32(0).str(QStringLiteral("Hardcover")).i32(0);
    // item 1
    b.str(QStringLiteral("Odyssey"))
        .f64(12.5)
        .i32(1)
        .i32(7)
        .i32(3)
        .i64(0x0123456789ABLL)
        .strs({QStringLiteral("Homer")})
        .i32(2)
        .i32(7)
        .i32(9)
        .str(QStringLiteral("Hardcover"))
        .i32(42);
    // item 2
    b.str(QStringLiteral("Iliad")).f64(0.1).i32(0).i32(0).i64(0).strs({}).i32(0).str(QString()).i32(-1);
    // persons
    b.i32(1)
        .str(QStringLiteral("Homer"))
        .str(QString())
        .str(QStringLiteral("Omiros"))
        .str(QStringLiteral("links"))
        .str(QStringLiteral("info"))
        .str(QStringLiteral("notes"))
        .i32(0)
        .i32(0)
        .i32(1)
        .str(QStringLiteral("e1"))
        .str(QStringLiteral("e2"))
        .i32(1)
        .i32(9);
    // filters: "Greek" = title contains "odys" (case ignored) AND (group, case-sensitive)
    b.i32(1).str(QStringLiteral("Greek")).i32(2);
    // Each condition is: joiner, operator, field index, an ignore-case flag (1 means case is
    // ignored), the value string, then a child count. This one is joiner 1, op 3, field 0, flag 1,
    // "odys", no children.
    b.i32(1).i32(3).i32(0).i32(1).str(QStringLiteral("odys")).i32(0);
    // A group condition: joiner 3, flag 0 (so case-sensitive), an empty value and 2 children. Its
    // two children follow directly as the next two condition records.
    b.i32(3).i32(1).i32(0).i32(0).str(QString()).i32(2);
    // First child: field 4, flag 0 so case-sensitive, value "Hom".
    b.i32(1).i32(3).i32(4).i32(0).str(QStringLiteral("Hom")).i32(0);
    // Second child: op 5 on field 6, flag 1 so case is ignored, value "x".
    b.i32(2).i32(5).i32(6).i32(1).str(QStringLiteral("x")).i32(0);
    // Row height 22 and the view text. These end a 513 or 514 file.
    b.i32(22).str(QStringLiteral("view"));
    // From 515 on, three words end with currency position 2 and symbol "EUR". Older files leave
    // the collection's own currency symbol as it was.
    if (v >= 515)
        b.i32(1).i32(2).str(QStringLiteral("EUR"));
    // From 516 on, the sort state word 0x10002 and the current category 3 follow.
    if (v >= 516)
        b.i32(0x10002).i32(3);
    return b.data();
}

// A collection of fields of these types (no tabs, persons or filters) whose
// defaults and items are the given bytes.
QByteArray itemsFile(const QList<qint32> &types, qint32 count, const QByteArray &records)
{
    // Header for a version 516 collection named "n" with id "i". It has no image and reports count
    // items.
    Bytes b;
    b.magic(516).str(QStringLiteral("n")).str(QStringLiteral("i")).i32(0).str(QString()).i32(100).i32(count).i32(0);
    b.i32(qint32(types.size()));
    for (int i = 0; i < types.size(); ++i)
        b.field(516, types.at(i), QStringLiteral("F%1").arg(i), QStringLiteral("f%1").arg(i), QString(), {}, 80);
    // No tabs, count items and one value per field per item. records must hold the defaults record
    // plus count item records.
    b.i32(0).i32(count).i32(qint32(types.size()));
    b.bytes(records);
    // Trailer: no persons, no filters, row height 22, an empty view text, then the 515 and 516
    // words, all zero or empty.
    b.i32(0).i32(0).i32(22).str(QString()).i32(0).i32(0).str(QString()).i32(0).i32(0);
    return b.data();
}

// Every type code, the unnamed 5 and 12 and an unknown 14 (which stores nothing) among them.
const QList<qint32> kEveryType{3, 0, 5, 11, 13, 6, 7, 1, 2, 10, 9, 12, 14, 4, 8};

// One record of kEveryType; with full, every value set.
QByteArray everyTypeRecord(bool full)
{
    // Values follow kEveryType order. The single image (type 5) is a 1 and 4 when full, but a lone
    // 0 when empty. This is why the two variants have different lengths.
    Bytes b;
    if (full)
        b.str(QStringLiteral("Odyssey"))
            .f64(12.5)
            .i32(1)
            .i32(4)
            .i32(7)
            .i64(0x0123456789ABLL)
            .strs({QStringLiteral("Homer"), QString(), QStringLiteral("")})
            .i32(2)
            .i32(7)
            .i32(9)
            .str(QStringLiteral("Epic"))
            .i32(-3)
            .i32(0x07D00101)
            .i32(5)
            .i32(3)
            .i32(0)
            .i32(1)
            .i32(2)
            .i32(-1)
            .str(QStringLiteral("Long\nplot \u00e9"))
            .str(QStringLiteral(""));
    else
        b.str(QString())
            .f64(0)
            .i32(0)
            .i32(0)
            .i64(0)
            .strs({})
            .i32(0)
            .str(QString())
            .i32(0)
            .i32(0)
            .i32(1)
            .i32(0)
            .i32(-1)
            .str(QString())
            .str(QString());
    // Used once as the defaults record and then once per item, so itemsFile gets three records for
    // count 2.
    return b.data();
}
} // namespace

// Each slot builds fresh CCollectionDB objects and feeds them bytes through readBytes or
// writeBytes. dir gives every read and write the same folder, so location and image folder results
// can be checked against its path.
class TestCollectionFile : public QObject
{
    Q_OBJECT

    TestHome home;
    QTemporaryDir dir;
    // Application settings rooted at the test data folder. Its folders() are passed to every
    // collection, and appDataFolder is used in the cache folder check.
    CAppSettings settings{nullptr, QStringLiteral(TH_SOURCE_DIR "/thdata/")};
    // Shared storage passed to collections that need it. readsEveryVersion checks that reading a
    // file sets its image and cache folders.
    CStorage storage;

    int readBytes(CCollectionDB &db, const QByteArray &bytes)
    {
        // QBuffer needs a non-const QByteArray. Reading a copy leaves the caller's bytes untouched
        // for a second read in compareWays.
        QByteArray copy = bytes;
        QBuffer buf(&copy);
        buf.open(QIODevice::ReadOnly);
        QDataStream in(&buf);
        // Reads as file "Greek.bth" in dir and returns CollectionFile's result code. Tests expect
        // 0 or CollectionFile::Ok on success.
        return CollectionFile::read(db, in, dir.path() + QLatin1Char('/'), QStringLiteral("Greek.bth"));
    }
    QByteArray writeBytes(CCollectionDB &db)
    {
        QByteArray out;
        QBuffer buf(&out);
        buf.open(QIODevice::WriteOnly);
        QDataStream s(&buf);
        // On failure an empty array is returned. Any comparison with expected bytes then fails
        // instead of matching a partial write.
        if (!CollectionFile::write(db, s, dir.path() + QLatin1Char('/'), QStringLiteral("Greek.bth")))
            return QByteArray();
        return out;
    }

    // The items of a file in memory are read straight from its bytes, those of
    // any other device through the data stream: both take and refuse the same
    // bytes with the same result, and read the same collection.
    void compareWays(const QByteArray &bytes, int *result = nullptr)
    {
        // The first collection is read from a QBuffer through readBytes. The second is read from a
        // PlainDevice over the same bytes. Both are built without storage.
        CCollectionDB fromBuffer(nullptr, settings.folders());
        const int r = readBytes(fromBuffer, bytes);
        CCollectionDB fromStream(nullptr, settings.folders());
        PlainDevice device(bytes);
        QDataStream in(&device);
        const int s = CollectionFile::read(fromStream, in, dir.path() + QLatin1Char('/'), QStringLiteral("Greek.bth"));
        // The result is stored before the QCOMPARE. A failing QCOMPARE returns from this function,
        // and the caller still needs the code.
        if (result)
            *result = r;
        QCOMPARE(r, s);
        if (r != CollectionFile::Ok)
            return;
        // Collections are compared only when both reads succeeded. Equal rewritten bytes, item
        // ids, the defaults id and nextItemId together show both paths produced the same
        // collection.
        QCOMPARE(writeBytes(fromBuffer), writeBytes(fromStream));
        QCOMPARE(fromBuffer.items.size(), fromStream.items.size());
        for (int i = 0; i < fromBuffer.items.size(); ++i)
            QCOMPARE(fromBuffer.items.at(i)->id, fromStream.items.at(i)->id);
        QCOMPARE(fromBuffer.defaults.id, fromStream.defaults.id);
        QCOMPARE(fromBuffer.nextItemId, fromStream.nextItemId);
    }

private slots:
    void readsEveryVersion_data()
    {
        // Versions 513 to 516 are accepted. 517 is refused with -1000 in
        // refusedFilesLeaveTheCollectionAlone.
        QTest::addColumn<int>("version");
        QTest::newRow("513") << 513;
        QTest::newRow("514") << 514;
        QTest::newRow("515") << 515;
        QTest::newRow("516") << 516;
    }
    void readsEveryVersion()
    {
        QFETCH(int, version);
        CCollectionDB db(&storage, settings.folders());
        // A value set before reading. Files older than 515 carry no currency words, so it must
        // survive unchanged.
        db.currencySymbol = QStringLiteral("kept");
        QCOMPARE(readBytes(db, sampleFile(version)), 0);

        QCOMPARE(db.name, QStringLiteral("Greek classics"));
        QCOMPARE(db.fields.size(), 8);
        QCOMPARE(db.fields.at(0).note, QStringLiteral("n"));
        QCOMPARE(db.fields.at(6).choices, QStringList({QStringLiteral("Hardcover"), QStringLiteral("Paperback")}));
        // Preview words: stored from 514 on; the upgrade table overrides known keys up to 515.
        const bool upgraded = version <= 515;
        // Worked case: at 514 the file stores 7/5 for "title", but the upgrade table gives 0/4. At
        // 516 the stored 7/5 is kept.
        QCOMPARE(db.fields.at(0).previewOrder, upgraded ? 0 : 7); // "title" 0/4
        QCOMPARE(db.fields.at(0).previewSection, upgraded ? 4 : 5);
        QCOMPARE(db.fields.at(7).previewOrder, upgraded ? 43 : 12); // "custom3" 43/2
        QCOMPARE(db.fields.at(7).previewSection, upgraded ? 2 : 0);
        // At 513 nothing is stored, so "cover" reads order 100 and section 0.
        QCOMPARE(db.fields.at(2).previewOrder, version >= 514 ? 9 : 100); // "cover" is not in the table
        QCOMPARE(db.fields.at(2).previewSection, version >= 514 ? 1 : 0);
        QCOMPARE(db.fields.at(0).previewStyle, version >= 516 ? 0x8001 : 0);
        QCOMPARE(db.currencySymbol, version >= 515 ? QStringLiteral("EUR") : QStringLiteral("kept"));
        QCOMPARE(db.currencyPosition, version >= 515 ? 2 : 0);
        QCOMPARE(db.sortState, version >= 516 ? 0x10002 : 0);
        QCOMPARE(db.currentCategory, version >= 516 ? 3 : 0);
        QCOMPARE(db.rowHeight, 22);
        QCOMPARE(db.viewText, QStringLiteral("view"));

        // Values by type, ids from 1 in file order after the defaults item's 0.
        QCOMPARE(db.items.size(), 2);
        // The defaults record gets id 0. Items are numbered 1 and 2 in file order.
        QCOMPARE(db.defaults.id, 0);
        QCOMPARE(db.items.at(0)->id, 1);
        QCOMPARE(db.items.at(1)->id, 2);
        const ItemRec &a = *db.items.at(0);
        QCOMPARE(a.values.at(0).text(), QStringLiteral("Odyssey"));
        QCOMPARE(a.values.at(1).toDouble(), 12.5);
        QCOMPARE(a.values.at(2).toInt(), 7);
        // A type 11 value holds an image number and a 64-bit cache key. Both are read from the i32
        // 3 and i64 of item 1.
        QCOMPARE(a.values.at(3).icon().imageNo, 3);
        QCOMPARE(a.values.at(3).icon().cacheKey, 0x0123456789ABLL);
        QCOMPARE(a.values.at(4).textList(), QStringList{QStringLiteral("Homer")});
        QCOMPARE(a.values.at(5).intList(), QList<qint32>({7, 9}));
        QCOMPARE(a.values.at(7).toInt(), 42);
        // Item 2 stored a lone 0 for its single image, and it reads back as 0.
        QCOMPARE(db.items.at(1)->values.at(2).toInt(), 0);
        QCOMPARE(db.defaults.values.at(6).text(), QStringLiteral("Hardcover"));

        QCOMPARE(db.persons.size(), 1);
        QCOMPARE(db.persons.at(0).pseudonym, QStringLiteral("Omiros"));
        QCOMPARE(db.persons.at(0).extra2, QStringLiteral("e2"));
        QCOMPARE(db.persons.at(0).photos, QList<qint32>{9});
        QCOMPARE(db.persons.at(0).gender, 1);

        // Filter group with its own case flag and each child's.
        QCOMPARE(db.filters.size(), 1);
        const FilterDef &f = db.filters.at(0);
        QCOMPARE(f.conds.size(), 2);
        QCOMPARE(f.conds.at(0).caseSensitive, false);
        QCOMPARE(f.conds.at(0).value, QStringLiteral("odys"));
        QVERIFY(f.conds.at(1).isGroup());
        // The group's flag word was 0, so it is case-sensitive. Its children keep their own flags,
        // 0 and 1.
        QCOMPARE(f.conds.at(1).caseSensitive, true);
        QCOMPARE(f.conds.at(1).joiner, 3);
        QCOMPARE(f.conds.at(1).children.size(), 2);
        QCOMPARE(f.conds.at(1).children.at(0).caseSensitive, true);
        QCOMPARE(f.conds.at(1).children.at(0).value, QStringLiteral("Hom"));
        QCOMPARE(f.conds.at(1).children.at(0).field, 4);
        QCOMPARE(f.conds.at(1).children.at(1).caseSensitive, false);
        QCOMPARE(f.conds.at(1).children.at(1).op, 5);

        // The folder and file name given to read become the collection's location.
        QCOMPARE(db.location.folder(), dir.path());
        QCOMPARE(db.location.fileName(), QStringLiteral("Greek.bth"));
        // The image folder is the file's folder plus its base name. The cache folder joins the
        // collection id "ab12" with the base name under appDataFolder, and it is created on
        // reading.
        QCOMPARE(storage.imageFolder(), dir.path() + QStringLiteral("/Greek/"));
        QCOMPARE(storage.cacheFolder(), settings.appDataFolder + QStringLiteral("/VorlixTH/ab12Greek.cch/"));
        QVERIFY(QFileInfo(storage.cacheFolder()).isDir());
    }

    void writesTheDocumentedLayout()
    {
        // A version 516 file read and written again gives exactly its bytes.
        CCollectionDB db(&storage, settings.folders());
        // Writing always produces version 516, so only a 516 sample can be expected to round-trip
        // byte for byte.
        const QByteArray file = sampleFile(516);
        QCOMPARE(readBytes(db, file), 0);
        const QByteArray written = writeBytes(db);
        // Sizes are compared first, so a length mismatch is reported before the byte comparison.
        QCOMPARE(written.size(), file.size());
        QCOMPARE(written, file);
    }

    void upgradesOlderFilesToVersion516()
    {
        CCollectionDB db(&storage, settings.folders());
        QCOMPARE(readBytes(db, sampleFile(513)), 0);
        const QByteArray written = writeBytes(db);
        // The version word is read big-endian at byte 30 of the written output, which is right
        // after the magic's leading bytes.
        QCOMPARE(qFromBigEndian<qint32>(written.constData() + 30), 516);
        CCollectionDB again(&storage, settings.folders());
        QCOMPARE(readBytes(again, written), 0);
        // Fields, persons and filters read from the upgraded bytes must equal those read from the
        // 513 original.
        QCOMPARE(again.fields, db.fields);
        QCOMPARE(again.persons, db.persons);
        QCOMPARE(again.filters, db.filters);
    }

    void writesAnEmptyCollection()
    {
        CCollectionDB db(&storage, settings.folders());
        // Starts from a cleared collection with one Number field. initItem gives the defaults
        // record one value, which is set to 1.5.
        db.clear();
        db.name = QStringLiteral("E");
        db.collectionId = QStringLiteral("1");
        FieldDef f;
        f.type = FT::Number;
        f.caption = QStringLiteral("N");
        f.key = QStringLiteral("n");
        db.fields.append(f);
        db.initItem(&db.defaults);
        db.defaults.values[0].setDouble(1.5);
        Bytes b;
        b.magic(516).str(QStringLiteral("E")).str(QStringLiteral("1")).i32(0).str(QString()).i32(100).i32(0).i32(0);
        // The field record is spelled out word by word rather than with Bytes::field. This fixes
        // the exact layout of a Number field with no choices: type 0, caption, key, a null note
        // and then the remaining words.
        b.i32(1)
            .i32(0)
            .str(QStringLiteral("N"))
            .str(QStringLiteral("n"))
            .str(QString())
            .i32(0)
            .i32(100)
            .i32(0)
            .i32(0)
            .i32(0)
            .i32(0)
            .i32(0)
            .i32(0)
            .i32(0)
            .i32(0)
            .i32(0)
            .i32(0)
            .i32(80)
            .i32(0)
            .i32(100)
            .i32(0)
            .i32(0);
        b.i32(0); // no tabs
        b.i32(0).i32(0).f64(1.5); // no items, 0 values per item, the defaults record still follows
        b.i32(0).i32(0); // no persons, no filters
        // Trailer with row height 0 and empty texts, as the cleared collection holds no other
        // values.
        b.i32(0).str(QString()).i32(0).i32(0).str(QString()).i32(0).i32(0);
        QCOMPARE(writeBytes(db), b.data());
    }

    void singleImageValueEncoding_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("encoded");
        // Worked: 0 is written as one word 0. Seven becomes 1 then 7. Even -3 is written as 1 then
        // -3, so only a 0 value means no image.
        QTest::newRow("none") << 0 << Bytes().i32(0).data();
        QTest::newRow("seven") << 7 << Bytes().i32(1).i32(7).data();
        QTest::newRow("negative") << -3 << Bytes().i32(1).i32(-3).data();
    }
    void singleImageValueEncoding()
    {
        QFETCH(int, value);
        QFETCH(QByteArray, encoded);
        CCollectionDB db(&storage, settings.folders());
        FieldDef f;
        f.type = FT::SingleImage;
        db.fields.append(f);
        // initItem sizes an item's values to the field list. Both the defaults record and the item
        // need it before a value is set.
        db.initItem(&db.defaults);
        auto *item = new ItemRec;
        db.initItem(item);
        item->values[0].setInt(value);
        db.appendItem(item);
        const QByteArray written = writeBytes(db);
        // The item's record follows the defaults record (a single 0).
        const QByteArray tail = Bytes().i32(1).i32(1).i32(0).data() + encoded + Bytes().i32(0).i32(0).data();
        // On failure the written bytes are printed as hex.
        QVERIFY2(written.contains(tail), written.toHex().constData());
        CCollectionDB back(&storage, settings.folders());
        QCOMPARE(readBytes(back, written), 0);
        QCOMPARE(back.items.at(0)->values.at(0).toInt(), value);
    }

    void numberSurvivesBitForBit_data()
    {
        QTest::addColumn<quint64>("bits");
        // These values could be changed by a conversion: -0, a subnormal, infinity and a NaN
        // carrying a payload.
        QTest::newRow("0.1") << quint64(0x3FB999999999999AULL);
        QTest::newRow("-0") << quint64(0x8000000000000000ULL);
        QTest::newRow("smallest subnormal") << quint64(0x0000000000000001ULL);
        QTest::newRow("infinity") << quint64(0x7FF0000000000000ULL);
        QTest::newRow("NaN with payload") << quint64(0x7FF8000000012345ULL);
    }
    void numberSurvivesBitForBit()
    {
        QFETCH(quint64, bits);
        double d;
        // memcpy moves the bit pattern into a double without going through a numeric conversion.
        std::memcpy(&d, &bits, sizeof d);
        CCollectionDB db(&storage, settings.folders());
        FieldDef f;
        f.type = FT::Number;
        db.fields.append(f);
        db.initItem(&db.defaults);
        auto *item = new ItemRec;
        db.initItem(item);
        item->values[0].setDouble(d);
        db.appendItem(item);
        const QByteArray written = writeBytes(db);
        // The double is expected in the output exactly as Bytes::f64 writes it.
        QVERIFY(written.contains(Bytes().f64(d).data()));
        CCollectionDB back(&storage, settings.folders());
        QCOMPARE(readBytes(back, written), 0);
        const double r = back.items.at(0)->values.at(0).toDouble();
        quint64 got;
        std::memcpy(&got, &r, sizeof got);
        // Compared as integers, because a double comparison would treat -0 as equal to 0, and a
        // NaN never compares equal.
        QCOMPARE(got, bits);
    }

    void columnWidthAtMostZeroReadsAs32_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("read");
        // Stored widths of 0 or below read as 32. Widths of 1 and above are kept as stored.
        QTest::newRow("0") << 0 << 32;
        QTest::newRow("-5") << -5 << 32;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("250") << 250 << 250;
    }
    void columnWidthAtMostZeroReadsAs32()
    {
        QFETCH(int, stored);
        QFETCH(int, read);
        CCollectionDB db(&storage, settings.folders());
        QCOMPARE(readBytes(db, sampleFile(516, stored)), 0);
        QCOMPARE(db.fields.at(0).columnWidth, read);
    }

    void refusedFilesLeaveTheCollectionAlone_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        QByteArray wrongMagic = sampleFile(516);
        // Changing byte 10 falls inside the magic, which comes before the version word at byte 30.
        // This gives -1.
        wrongMagic[10] = 'x';
        QTest::newRow("wrong magic") << wrongMagic << -1;
        // A version above 516 is refused with its own code -1000.
        QTest::newRow("version 517") << sampleFile(517) << -1000;
        QTest::newRow("empty file") << QByteArray() << -1;
        // Worked: 34 bytes of magic and version, then 10 more. That is the name's length word plus
        // 6 of its 28 bytes, so the name string is cut short.
        QTest::newRow("cut after version") << sampleFile(516).left(34 + 10) << int(CollectionFile::Truncated);
        QByteArray hugeFields = Bytes()
                                    .magic(516)
                                    .str(QStringLiteral("n"))
                                    .str(QStringLiteral("i"))
                                    .i32(0)
                                    .str(QString())
                                    .i32(100)
                                    .i32(0)
                                    .i32(0)
                                    .i32(0x7FFFFFFF)
                                    .data();
        // A count of 0x7FFFFFFF with nothing after it is refused as Damaged before any field is
        // read.
        QTest::newRow("field count beyond the file") << hugeFields << int(CollectionFile::Damaged);
        QByteArray negative = Bytes()
                                  .magic(516)
                                  .str(QStringLiteral("n"))
                                  .str(QStringLiteral("i"))
                                  .i32(0)
                                  .str(QString())
                                  .i32(100)
                                  .i32(0)
                                  .i32(0)
                                  .i32(-1)
                                  .data();
        QTest::newRow("negative field count") << negative << int(CollectionFile::Damaged);
        // Item count: the item count word sits after the single tab of the sample.
        QByteArray items = sampleFile(516);
        const QByteArray marker = Bytes().str(QStringLiteral("Main")).str(QString()).i32(2).i32(8).data();
        const int at = int(items.indexOf(marker));
        QVERIFY(at > 0);
        QByteArray hugeItems = items;
        // The marker ends with the item count and values-per-item words. at + size - 8 is
        // therefore the item count, here replaced with 50 000 000.
        hugeItems.replace(at + marker.size() - 8, 4, Bytes().i32(50000000).data());
        QTest::newRow("item count beyond the file") << hugeItems << int(CollectionFile::Damaged);
        // The name's length word 3 is an odd byte count for a UTF-16 string, so it is Damaged.
        QByteArray oddString = Bytes().magic(516).i32(3).data() + QByteArray(40, 'a');
        QTest::newRow("odd string length") << oddString << int(CollectionFile::Damaged);
        // 100 fields of a type that stores no bytes, 20 000 items: 2 000 000
        // value slots from a few KB.
        Bytes emptyFields;
        emptyFields.magic(516)
            .str(QStringLiteral("n"))
            .str(QStringLiteral("i"))
            .i32(0)
            .str(QString())
            .i32(100)
            .i32(0)
            .i32(0)
            .i32(100);
        for (int i = 0; i < 100; ++i)
            emptyFields.field(516, 14, QString(), QString(), QString(), {}, 80);
        emptyFields.i32(0)
            .i32(20000)
            .i32(100)
            .i32(0)
            .i32(0)
            .i32(22)
            .str(QString())
            .i32(0)
            .i32(0)
            .str(QString())
            .i32(0)
            .i32(0);
        // No byte count can catch this case, since type 14 values take no bytes. Only the slot
        // bound can refuse 100 × 20 000 = 2 000 000 slots.
        QTest::newRow("value slots beyond the allowance") << emptyFields.data() << int(CollectionFile::TooLarge);
    }

    // Every stored value takes at least four bytes, so the bound on value
    // slots never refuses a sound collection, however many items it holds.
    void manyItemsOfSmallValuesAreRead()
    {
        // Item count just above kSlotAllowance, with a single 4-byte field (type 1).
        const int items = int(CollectionFile::kSlotAllowance) + 1000;
        Bytes b;
        b.magic(516).str(QStringLiteral("n")).str(QStringLiteral("i")).i32(0).str(QString()).i32(100).i32(items).i32(0);
        b.i32(1).field(516, 1, QStringLiteral("Pages"), QStringLiteral("pages"), QString(), {}, 80);
        b.i32(0).i32(items).i32(1);
        // items + 1 records of four zero bytes: the defaults record and one per item.
        QByteArray values(qsizetype(items + 1) * 4, '\0');
        b.bytes(values);
        b.i32(0).i32(0).i32(22).str(QString()).i32(0).i32(0).str(QString()).i32(0).i32(0);
        // No storage is needed here; only the item count is checked.
        CCollectionDB db(nullptr, settings.folders());
        QCOMPARE(readBytes(db, b.data()), int(CollectionFile::Ok));
        QCOMPARE(db.items.size(), items);
    }
    void refusedFilesLeaveTheCollectionAlone()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        CCollectionDB db(&storage, settings.folders());
        // A good 515 read first. A refused second read must leave that collection as it was.
        QCOMPARE(readBytes(db, sampleFile(515)), 0);
        // Location is set after the first read, so a refused read must not replace it with
        // Greek.bth.
        db.location = CollectionLocation::ofFile(dir.path() + QStringLiteral("/Open.bth"));
        const QList<FieldDef> fields = db.fields;
        QElapsedTimer t;
        t.start();
        QCOMPARE(readBytes(db, bytes), result);
        // Five seconds is the bound. A huge count taken at face value would make the read loop
        // over slots that are not there.
        QVERIFY(t.elapsed() < 5000); // a damaged count is refused, not followed
        QCOMPARE(db.name, QStringLiteral("Greek classics"));
        QCOMPARE(db.location.fileName(), QStringLiteral("Open.bth"));
        QCOMPARE(db.fields, fields);
        QCOMPARE(db.items.size(), 2);
    }

    void everyCutOfAFileIsRefused()
    {
        const QByteArray file = sampleFile(516);
        // Every prefix from 0 bytes up to one short of the whole file must give a non-zero result
        // and load no items.
        for (int n = 0; n < file.size(); ++n) {
            // A fresh collection for each cut, without storage.
            CCollectionDB db(nullptr, settings.folders());
            const int r = readBytes(db, file.left(n));
            if (r == 0)
                QFAIL(qPrintable(QStringLiteral("a file cut to %1 of %2 bytes was accepted").arg(n).arg(file.size())));
            QVERIFY(db.items.isEmpty());
        }
    }

    void bytesAndStreamReadAlike_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("result");
        const QList<qint32> t{3, 13, 6}; // a text, a text list, an image list
        // The defaults record: a null title, an empty author list and zero images.
        const QByteArray defaults = Bytes().str(QString()).i32(0).i32(0).data();
        auto one = [&](const Bytes &item) { return itemsFile(t, 1, defaults + item.data()); };
        QTest::newRow("sound") << one(
            Bytes().str(QStringLiteral("Odyssey")).strs({QStringLiteral("Homer")}).i32(2).i32(7).i32(9))
                               << int(CollectionFile::Ok);
        QTest::newRow("null and empty texts")
            << one(Bytes().str(QString()).strs({QString(), QStringLiteral("")}).i32(0)) << int(CollectionFile::Ok);
        QTest::newRow("empty title") << one(Bytes().str(QStringLiteral("")).strs({}).i32(0)) << int(CollectionFile::Ok);
        QTest::newRow("title of an odd length")
            << one(Bytes().i32(3).bytes("abc").strs({}).i32(0)) << int(CollectionFile::Damaged);
        QTest::newRow("odd length past the end")
            << one(Bytes().i32(0x10001).strs({}).i32(0)) << int(CollectionFile::Damaged);
        QTest::newRow("title past the end")
            << one(Bytes().i32(0x10000).strs({}).i32(0)) << int(CollectionFile::Truncated);
        QTest::newRow("negative author count")
            << one(Bytes().str(QStringLiteral("x")).i32(-1).i32(0)) << int(CollectionFile::Damaged);
        QTest::newRow("author count past the end")
            << one(Bytes().str(QStringLiteral("x")).i32(100000).i32(0)) << int(CollectionFile::Damaged);
        QTest::newRow("author past the end")
            << one(Bytes().str(QStringLiteral("x")).i32(1).i32(5000).i32(0)) << int(CollectionFile::Truncated);
        QTest::newRow("odd author") << one(Bytes().str(QStringLiteral("x")).i32(1).i32(1).bytes("a").i32(0))
                                    << int(CollectionFile::Damaged);
        QTest::newRow("negative image count")
            << one(Bytes().str(QStringLiteral("x")).strs({}).i32(-2)) << int(CollectionFile::Damaged);
        QTest::newRow("image count past the end")
            << one(Bytes().str(QStringLiteral("x")).strs({}).i32(1000)) << int(CollectionFile::Damaged);
        // Two items of every type. The empty record is used for the defaults, followed by a full
        // and an empty item.
        QTest::newRow("every type") << itemsFile(
            kEveryType, 2, everyTypeRecord(false) + everyTypeRecord(true) + everyTypeRecord(false))
                                    << int(CollectionFile::Ok);
        QTest::newRow("sample 513") << sampleFile(513) << int(CollectionFile::Ok);
        QTest::newRow("sample 516") << sampleFile(516) << int(CollectionFile::Ok);
    }

    void bytesAndStreamReadAlike()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, result);
        int r = 0;
        // compareWays already checks both ways agree. This also checks the code they agree on.
        compareWays(bytes, &r);
        QCOMPARE(r, result);
    }

    // Every cut of a file and every byte of it changed to a few telling
    // values reads alike both ways.
    void everyDamageReadsAlikeBothWays_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("sample") << sampleFile(516);
        // Here the defaults record is empty and both items are full, so every type's bytes are
        // present for damage.
        QTest::newRow("every type") << itemsFile(
            kEveryType, 2, everyTypeRecord(false) + everyTypeRecord(true) + everyTypeRecord(true));
    }

    void everyDamageReadsAlikeBothWays()
    {
        QFETCH(QByteArray, bytes);
        for (int n = 0; n < bytes.size(); ++n) {
            compareWays(bytes.left(n));
            // A QCOMPARE inside compareWays returns only from compareWays. The loop checks for
            // failure to stop at the first bad case and report it.
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("cut to %1 bytes").arg(n)));
        }
        for (int i = 0; i < bytes.size(); ++i)
            for (const char c : {'\x00', '\x01', '\x7f', '\x80', '\xff'}) {
                QByteArray changed = bytes;
                changed[i] = c;
                compareWays(changed);
                if (QTest::currentTestFailed())
                    QFAIL(qPrintable(QStringLiteral("byte %1 set to %2").arg(i).arg(int(uchar(c)))));
            }
    }

    // Texts read from a file in memory take exactly the room they need; a
    // category value many items share is still each item's own to change.
    void textsTakeNoSpareRoomAndStandAlone()
    {
        const QString title(3000, QLatin1Char('t'));
        const QString format = QStringLiteral("Hardcover");
        Bytes records;
        // The defaults record: a null title, no authors and a null format.
        records.str(QString()).strs({}).str(QString());
        for (int i = 0; i < 2; ++i)
            records.str(title).strs({QStringLiteral("Homer"), QString(5000, QLatin1Char('h'))}).str(format);
        CCollectionDB db(nullptr, settings.folders());
        // Types 3, 13 and 7 are a title, an author list and a format. Both items store the same
        // 3000-character title and the same format text.
        QCOMPARE(readBytes(db, itemsFile({3, 13, 7}, 2, records.data())), int(CollectionFile::Ok));
        const QList<FieldValue> &v = db.items.at(0)->values;
        QCOMPARE(v.at(0).text(), title);
        // A capacity equal to the size shows no spare room was reserved. The same holds for each
        // author, including the 5000-character one.
        QCOMPARE(v.at(0).text().capacity(), title.size());
        QCOMPARE(v.at(1).textList().size(), 2);
        for (const QString &s : v.at(1).textList())
            QCOMPARE(s.capacity(), s.size());
        *db.items.at(0)->values[2].textPtr() += QStringLiteral(" (signed)");
        QCOMPARE(db.items.at(0)->values.at(2).text(), QStringLiteral("Hardcover (signed)"));
        QCOMPARE(db.items.at(1)->values.at(2).text(), format);
    }

    void readsAgainWhatItWrote()
    {
        CCollectionDB db(&storage, settings.folders());
        QCOMPARE(readBytes(db, sampleFile(516)), 0);
        // A collection image and a group icon are set after reading, so writing must store them
        // and the next read must restore them.
        db.image = QImage(20, 10, QImage::Format_RGB32);
        db.image.fill(Qt::red);
        db.groups[0].icon = QImage(16, 16, QImage::Format_ARGB32);
        db.groups[0].icon.fill(Qt::blue);
        CCollectionDB back(&storage, settings.folders());
        QCOMPARE(readBytes(back, writeBytes(db)), 0);
        QCOMPARE(back.image.size(), QSize(20, 10));
        QCOMPARE(back.image.pixel(3, 3), QColor(Qt::red).rgb());
        QCOMPARE(back.groups.at(0).icon.size(), QSize(16, 16));
        QCOMPARE(back.fields, db.fields);
        QCOMPARE(back.persons, db.persons);
        QCOMPARE(back.filters, db.filters);
        // The rewritten file also reads with a 16 × 16 icon16.
        QCOMPARE(back.icon16.size(), QSize(16, 16));
        // Item titles are compared in order, and both collections hold the same number of items.
        for (int i = 0; i < db.items.size(); ++i)
            QCOMPARE(back.items.at(i)->values.at(0).text(), db.items.at(i)->values.at(0).text());
    }
};

// QTEST_MAIN supplies main and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestCollectionFile)
#include "tst_collectionfile.moc"
