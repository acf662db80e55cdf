// The default book structure, field by field.
#include "testenv.h"

#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "setup/defaultstructure.h"

#include <QImage>
#include <QSet>
#include <QtTest>

#include <memory>

namespace {

// One row of kExpected: the values fields() compares against the FieldDef at position row - 1, so
// row counts from 1 and the other members match FieldDef members of the same name.
struct ExpectedField {
    int row;
    const char *caption;
    const char *key;
    FieldType type;
    qint32 groupNo;
    qint32 kind;
    qint32 columnOrder;
    qint32 columnWidth;
    qint32 columnMode;
    qint32 previewOrder;
    qint32 previewSection;
    qint32 previewStyle;
    qint32 labelPos;
    qint32 editorPos;
    qint32 labelSize;
    qint32 editorSize;
};

// row, caption, key, type, tab, kind, column order, width, mode,
// preview order, section, style, label pos, editor pos, label size, editor size
const ExpectedField kExpected[] = {
    {1, "Title", "title", FT::String, 1, 1, 2, 250, 1, 0, 4, 0x1, 0x0101, 0x0301, 0x0250, 0x0450},
    {2, "Thumbnail", "thumb", FT::Icon, 0, 0, 1, 70, 0, 100, 0, 0x0, 0, 0, 0, 0},
    {3, "Images", "images", FT::ImageList, 1, 4, 0, 130, 3, 1, 1, 0x1, 0x3001, 0x3201, 0x0228, 0x1050},
    {4, "Publisher", "publ", FT::Category, 1, 2, 0, 80, 1, 4, 3, 0x0, 0x0801, 0x0A01, 0x0228, 0x0328},
    {5, "R.Year", "date", FT::Category, 1, 2, 4, 60, 1, 3, 3, 0x0, 0x082B, 0x0A2B, 0x0212, 0x0312},
    {6, "ISBN / ID", "id", FT::String, 1, 6, 0, 80, 1, 15, 0, 0x8001, 0x083E, 0x0A3E, 0x0213, 0x0313},
    {7, "Status", "stat", FT::FixedCategory, 1, 6, 0, 100, 1, 34, 2, 0x0, 0x2A01, 0x2C01, 0x0214, 0x0314},
    {8, "LoC", "code1", FT::String, 1, 6, 0, 80, 1, 5, 3, 0x0, 0x0E3E, 0x103E, 0x0213, 0x0313},
    {9, "Rating", "rating", FT::Rating, 1, 5, 7, 65, 1, 16, 0, 0x0, 0x2A16, 0x2C16, 0x0213, 0x0313},
    {10, "Format", "format", FT::Category, 1, 6, 5, 80, 1, 7, 3, 0x0, 0x0E01, 0x1001, 0x0228, 0x0328},
    {11, "Subject", "subj", FT::CategorySet, 1, 6, 0, 120, 1, 8, 3, 0x0, 0x1442, 0x1642, 0x020F, 0x150F},
    {12, "Genre", "genre", FT::CategorySet, 1, 6, 0, 100, 1, 9, 3, 0x0, 0x142B, 0x162B, 0x0216, 0x1516},
    {13, "Series", "series", FT::Category, 1, 6, 0, 80, 1, 10, 3, 0x0, 0x1401, 0x1601, 0x021B, 0x031B},
    {14, "Authors", "authors", FT::TextList, 1, 6, 3, 150, 1, 2, 3, 0x8001, 0x1A01, 0x1C01, 0x0228, 0x0D28},
    {15, "Dewey", "code2", FT::String, 1, 6, 0, 80, 1, 6, 3, 0x0, 0x0E2B, 0x102B, 0x0212, 0x0312},
    {16, "Volume", "vol", FT::String, 1, 6, 0, 60, 1, 11, 3, 0x0, 0x141D, 0x161D, 0x020C, 0x030C},
    {17, "Location", "loc", FT::String, 1, 6, 0, 80, 1, 12, 3, 0x0, 0x2C2B, 0x2E2B, 0x0215, 0x0315},
    {18, "Virt.Loc.", "vloc", FT::String, 1, 6, 0, 80, 1, 13, 3, 0x0, 0x2C41, 0x2E41, 0x0210, 0x0310},
    {19, "Edition", "edition", FT::String, 2, 6, 0, 80, 1, 17, 0, 0x0, 0x0032, 0x0232, 0x021F, 0x031F},
    {20, "Pages", "pages", FT::Integer, 2, 6, 0, 60, 1, 18, 0, 0x0, 0x0016, 0x0216, 0x020E, 0x030E},
    {21, "Language", "lang", FT::Category, 2, 6, 0, 65, 1, 19, 0, 0x0, 0x0601, 0x0801, 0x021D, 0x031D},
    {22, "Country", "country", FT::Category, 2, 3, 0, 80, 1, 20, 0, 0x0, 0x061F, 0x081F, 0x021D, 0x031D},
    {23, "Plot", "plot", FT::Text, 2, 1, 0, 80, 3, 31, 2, 0x0, 0x1201, 0x1401, 0x0250, 0x1050},
    {24, "Notes", "notes", FT::Text, 2, 6, 0, 80, 1, 32, 2, 0x0, 0x3101, 0x3301, 0x0250, 0x0950},
    {25, "Links", "links", FT::Text, 2, 1, 0, 80, 3, 33, 2, 0x0, 0x2501, 0x2701, 0x0250, 0x0950},
    {26, "Paper Size", "psize", FT::Category, 2, 6, 0, 80, 1, 21, 0, 0x0, 0x0001, 0x0201, 0x0214, 0x0314},
    {27, "Rarity", "rar", FT::Category, 2, 6, 0, 80, 1, 22, 0, 0x0, 0x063D, 0x083D, 0x0214, 0x0314},
    {28, "Length", "length", FT::Number, 2, 3, 0, 60, 1, 23, 0, 0x0, 0x0025, 0x0225, 0x020B, 0x030B},
    {29, "Condition", "condition", FT::Category, 2, 6, 0, 80, 1, 24, 0, 0x0, 0x0C01, 0x0E01, 0x0218, 0x0318},
    {30, "Price", "price", FT::Number, 2, 3, 0, 60, 1, 25, 0, 0x0, 0x0C1B, 0x0E1B, 0x0210, 0x0310},
    {31, "Est.Value", "value", FT::Number, 2, 3, 0, 80, 1, 26, 0, 0x0, 0x0C2D, 0x0E2D, 0x0210, 0x0310},
    {32, "Quantity", "quantity", FT::Integer, 2, 3, 0, 80, 1, 27, 0, 0x0, 0x0C3F, 0x0E3F, 0x0212, 0x0312},
    {33, "Custom field 1", "custom1", FT::String, 2, 2, 0, 80, 1, 41, 2, 0x101, 0x3D01, 0x3F01, 0x0228, 0x0328},
    {34, "Custom field 2", "custom2", FT::String, 2, 2, 0, 80, 1, 42, 2, 0x101, 0x3D2A, 0x3F2A, 0x0227, 0x0327},
};

// Fills every pixel with one colour, so tabs() can sample any pixel of the loaded group icon and
// expect exactly that colour.
void writePicture(const QString &path, QColor colour)
{
    // ARGB32 holds the fill colour exactly, and PNG is lossless, so the pixel read back after
    // loading equals the QColor passed in.
    QImage img(24, 24, QImage::Format_ARGB32);
    img.fill(colour);
    QVERIFY(img.save(path));
}

} // namespace

// QTest::addColumn<ExpectedField> and QFETCH carry the row through QVariant, which needs this
// declaration; it sits outside the anonymous namespace, at global scope, where the macro must be
// used.
Q_DECLARE_METATYPE(ExpectedField)

class TestDefaultStructure : public QObject
{
    Q_OBJECT
    TestHome home;
    // Both objects are rebuilt by init() and released by cleanup(), so a test that changes db
    // cannot affect the next one.
    std::unique_ptr<CAppSettings> settings;
    std::unique_ptr<CCollectionDB> db;

private slots:
    // Runs before every test function: each test starts from a newly built default structure, even
    // after defaultValuesSkipTheFirstField or rebuildReplacesACollection have changed fields,
    // items or defaults.
    void init()
    {
        // A data folder of our own, with the two tab pictures.
        const QString data = home.path() + QStringLiteral("/thdata/");
        // mkpath creates thdata and its images folder in one call and succeeds if they already
        // exist from an earlier test.
        QVERIFY(QDir().mkpath(data + QStringLiteral("images")));
        // grp1 is expected as the icon of the first group and grp2 as that of the second; tabs()
        // tells them apart by red and blue.
        writePicture(data + QStringLiteral("images/grp1.png"), Qt::red);
        writePicture(data + QStringLiteral("images/grp2.png"), Qt::blue);
        // The settings get this folder as their data folder, and the collection takes its folders
        // from them, which is how the pictures above reach the groups.
        settings = std::make_unique<CAppSettings>(nullptr, data);
        db = std::make_unique<CCollectionDB>(nullptr, settings->folders());
        buildDefaultStructure(*db);
    }

    // Releases the collection first, then the settings it was built from, the reverse of the order
    // in init().
    void cleanup()
    {
        db.reset();
        settings.reset();
    }

    // One row per kExpected entry, named by its key, so a failing row reads as, for example,
    // "title" or "custom2".
    void fields_data()
    {
        QTest::addColumn<ExpectedField>("expected");
        for (const ExpectedField &e : kExpected)
            QTest::newRow(e.key) << e;
    }

    void fields()
    {
        QFETCH(ExpectedField, expected);
        // kExpected has 34 entries, rows 1 to 34, so every field of the default structure is
        // checked by some row.
        QCOMPARE(db->fields.size(), 34);
        const FieldDef &f = db->fields.at(expected.row - 1);
        QCOMPARE(f.caption, QString::fromUtf8(expected.caption));
        QCOMPARE(f.key, QString::fromUtf8(expected.key));
        QCOMPARE(f.type, expected.type);
        // No default field carries a note, so the empty string is expected for every row.
        QCOMPARE(f.note, QString());
        QCOMPARE(f.groupNo, expected.groupNo);
        QCOMPARE(f.kind, expected.kind);
        QCOMPARE(f.columnOrder, expected.columnOrder);
        QCOMPARE(f.columnWidth, expected.columnWidth);
        QCOMPARE(f.columnMode, expected.columnMode);
        QCOMPARE(f.previewOrder, expected.previewOrder);
        QCOMPARE(f.previewSection, expected.previewSection);
        QCOMPARE(f.previewStyle, expected.previewStyle);
        QCOMPARE(f.labelPos, expected.labelPos);
        QCOMPARE(f.editorPos, expected.editorPos);
        QCOMPARE(f.labelSize, expected.labelSize);
        QCOMPARE(f.editorSize, expected.editorSize);
        // The third and fourth positions and sizes are zero for every field.
        QCOMPARE(f.pos3, 0);
        QCOMPARE(f.pos4, 0);
        QCOMPARE(f.size3, 0);
        QCOMPARE(f.size4, 0);
    }

    // For each field with a choice list: its length and its first and last entries;
    // choiceListsInFull checks some lists whole.
    void choiceLists_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        // 150 years starting at 1900 end at 1900 + 149 = 2049.
        QTest::newRow("date") << "date" << 150 << "1900"
                              << "2049";
        QTest::newRow("stat") << "stat" << 6 << "In collection"
                              << "Missed";
        QTest::newRow("format") << "format" << 10 << "Audio Book"
                                << "Turtleback";
        QTest::newRow("subj") << "subj" << 60 << "Fiction"
                              << "Systems engineering";
        QTest::newRow("genre") << "genre" << 26 << "Adventure"
                               << "War";
        QTest::newRow("series") << "series" << 6 << "For Dummies"
                                << "Vintage";
        QTest::newRow("psize") << "psize" << 11 << "15 x 12"
                               << "3 x 2";
        QTest::newRow("rar") << "rar" << 6 << "Common"
                             << "Impossible";
        QTest::newRow("condition") << "condition" << 7 << "New"
                                   << "Poor";
        QTest::newRow("lang") << "lang" << 129 << "Afrikaans"
                              << "Zulu";
        QTest::newRow("country") << "country" << 257 << "Afghanistan"
                                 << "Zimbabwe";
    }

    void choiceLists()
    {
        QFETCH(QString, key);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // findField gives a negative index for an unknown key; the check stops the test before
        // at() is called with it.
        const int i = db->findField(key);
        QVERIFY(i >= 0);
        const QStringList &c = db->fields.at(i).choices;
        QCOMPARE(c.size(), count);
        QCOMPARE(c.first(), first);
        QCOMPARE(c.last(), last);
    }

    void choiceListsInFull()
    {
        // The keys passed here all appear in choiceLists_data, where choiceLists checks that
        // findField finds them.
        auto choices = [this](const char *key) { return db->fields.at(db->findField(QLatin1String(key))).choices; };
        QCOMPARE(choices("stat"),
                 QStringList({"In collection", "On loan", "For sale", "Wanted", "On order", "Missed"}));
        QCOMPARE(choices("format"), QStringList({"Audio Book", "Brochure", "EBook", "Hardcover", "Kindle", "Magazine",
                                                 "Paperback", "Mini Hardcover", "Softcover", "Turtleback"}));
        QCOMPARE(choices("series"),
                 QStringList({"For Dummies", "For Professionals", "Series", "Classic", "Millenium", "Vintage"}));
        QCOMPARE(choices("psize"), QStringList({"15 x 12", "12 x 9 1/2", "9 x 6", "8 x 10", "7 3/8 x 5", "6 3/4 x 4",
                                                "6 1/2 x 4", "6 x 9", "3 7/8 x 2 13/16", "5 1/2 x 3 1/2", "3 x 2"}));
        QCOMPARE(choices("rar"), QStringList({"Common", "Average", "Uncommon", "Scarce", "Rare", "Impossible"}));
        QCOMPARE(choices("condition"), QStringList({"New", "As New", "Fine", "Very Good", "Good", "Fair", "Poor"}));

        // Years ascend one by one.
        const QStringList years = choices("date");
        // Each entry must be exactly 1900 plus its index: index 0 gives "1900" and index 149 gives
        // "2049".
        for (int i = 0; i < years.size(); ++i)
            QCOMPARE(years.at(i), QString::number(1900 + i));

        // "History" stands under humanities and under social sciences.
        const QStringList subjects = choices("subj");
        // 60 entries with "History" twice at indices 6 and 20 leave 59 distinct names, which the
        // set size confirms; no other entry repeats.
        QCOMPARE(subjects.count(QStringLiteral("History")), 2);
        QCOMPARE(subjects.at(6), QStringLiteral("History"));
        QCOMPARE(subjects.at(20), QStringLiteral("History"));
        QCOMPARE(QSet<QString>(subjects.begin(), subjects.end()).size(), 59);

        // Names with a comma are single entries; every country once.
        const QStringList languages = choices("lang");
        // Adjacent entries containing a comma show that the list is not split at commas.
        QCOMPARE(languages.at(16), QStringLiteral("Chinese, Mandarin"));
        QCOMPARE(languages.at(17), QStringLiteral("Chinese, Cantonese"));
        const QStringList countries = choices("country");
        // 257 distinct names against the 257 entries counted in choiceLists means no country
        // repeats.
        QCOMPARE(QSet<QString>(countries.begin(), countries.end()).size(), 257);
        QVERIFY(countries.contains(QStringLiteral("Congo, Democratic Republic of the")));
        QVERIFY(countries.contains(QStringLiteral("Cote d'Ivoire")));

        // Fields without a list have none.
        int withChoices = 0;
        // std::as_const keeps the range-for from detaching the shared QList.
        for (const FieldDef &f : std::as_const(db->fields))
            withChoices += f.choices.isEmpty() ? 0 : 1;
        // Eleven, the number of keys listed in choiceLists_data: no other field has choices.
        QCOMPARE(withChoices, 11);
    }

    void tabs()
    {
        QCOMPARE(db->groups.size(), 2);
        QCOMPARE(db->groups.at(0).name, QStringLiteral("Main"));
        QCOMPARE(db->groups.at(1).name, QStringLiteral("Item details"));
        // Pictures come from the settings' images folder.
        QCOMPARE(db->groups.at(0).icon.pixelColor(3, 3), QColor(Qt::red));
        QCOMPARE(db->groups.at(1).icon.pixelColor(3, 3), QColor(Qt::blue));
    }

    // The defaults record holds one value per field, keeps id 0, and the first real item will get
    // id 1.
    void defaultsItem()
    {
        QCOMPARE(db->defaults.values.size(), 34);
        QCOMPARE(db->defaults.id, 0);
        QCOMPARE(db->nextItemId, 1);
        QCOMPARE(db->defaults.values.at(db->findField(QStringLiteral("quantity"))).toInt(), 1);
        QCOMPARE(db->defaults.values.at(db->findField(QStringLiteral("stat"))).text(), QStringLiteral("In collection"));
        // Everything else keeps the fresh value of its type.
        QCOMPARE(db->defaults.values.at(db->findField(QStringLiteral("rating"))).toInt(), 1);
        QCOMPARE(db->defaults.values.at(db->findField(QStringLiteral("pages"))).toInt(), 0);
        QVERIFY(db->defaults.values.at(db->findField(QStringLiteral("title"))).text().isEmpty());
        QVERIFY(db->defaults.values.at(db->findField(QStringLiteral("thumb"))).holdsIcon());
        QVERIFY(db->defaults.values.at(db->findField(QStringLiteral("authors"))).holdsTextList());
    }

    // setDefaultItemValues is run again after quantity moves from its place to index 0; its value
    // there stays 0 instead of 1, while stat, still further down, gets "In collection" as before.
    void defaultValuesSkipTheFirstField()
    {
        // Moving "quantity" to the front: it is not given its default any more.
        db->fields.move(db->findField(QStringLiteral("quantity")), 0);
        // The old values are released and a fresh record is made for the reordered fields before
        // the defaults are applied again.
        db->freeItemValues(&db->defaults);
        db->initItem(&db->defaults);
        setDefaultItemValues(*db);
        QCOMPARE(db->defaults.values.at(0).toInt(), 0);
        QCOMPARE(db->defaults.values.at(db->findField(QStringLiteral("stat"))).text(), QStringLiteral("In collection"));
    }

    // Fills parts of the collection (an item, a person, a filter, a changed caption); building the
    // default structure into the same object must clear them and restore all 34 fields and both
    // groups.
    void rebuildReplacesACollection()
    {
        auto *item = new ItemRec;
        db->initItem(item);
        db->appendItem(item);
        db->persons.append(PersonRec{});
        db->filters.append(FilterDef{QStringLiteral("f"), {}});
        db->fields[0].caption = QStringLiteral("Changed");
        buildDefaultStructure(*db);
        QCOMPARE(db->fields.size(), 34);
        QCOMPARE(db->groups.size(), 2);
        QVERIFY(db->items.isEmpty());
        QVERIFY(db->persons.isEmpty());
        QVERIFY(db->filters.isEmpty());
        QCOMPARE(db->fields.at(0).caption, QStringLiteral("Title"));
        QCOMPARE(db->defaults.values.size(), 34);
        QCOMPARE(db->defaults.id, 0);
    }

    // Of the 34 fields, three (images, plot and links, the rows whose expected column mode is 3)
    // stay out, leaving 31 columns.
    void visibleColumns()
    {
        // Image list and the long texts stay out of the grid; the thumbnail is listed.
        db->rebuildVisibleColumns();
        QStringList keys;
        for (const VisibleColumn &c : std::as_const(db->visibleColumns))
            keys.append(c.key);
        QCOMPARE(keys.size(), 31);
        QVERIFY(keys.contains(QStringLiteral("thumb")));
        QVERIFY(!keys.contains(QStringLiteral("images")));
        QVERIFY(!keys.contains(QStringLiteral("plot")));
        QVERIFY(!keys.contains(QStringLiteral("links")));
    }

    // Placement depends on the key alone: "custom7" gets order 47 and section 2, in line with
    // custom1 at 41 and custom2 at 42 in kExpected; the unknown key "mine" gets 100 and 0, like
    // the thumbnail; "title" gets 0 and 4, as in its kExpected row.
    void previewPlacementByKey()
    {
        QList<FieldDef> fields(3);
        fields[0].key = QStringLiteral("custom7");
        fields[1].key = QStringLiteral("mine");
        fields[2].key = QStringLiteral("title");
        assignDefaultPreviewPlacement(fields);
        QCOMPARE(fields.at(0).previewOrder, 47);
        QCOMPARE(fields.at(0).previewSection, 2);
        QCOMPARE(fields.at(1).previewOrder, 100);
        QCOMPARE(fields.at(1).previewSection, 0);
        QCOMPARE(fields.at(2).previewOrder, 0);
        QCOMPARE(fields.at(2).previewSection, 4);
    }

    // The header keeps the given name and picture, sets headerValue to 100, and gives the
    // collection an id written in hexadecimal.
    void header()
    {
        QImage pic(96, 96, QImage::Format_ARGB32);
        pic.fill(Qt::green);
        setNewCollectionHeader(*db, QStringLiteral("My books"), pic);
        QCOMPARE(db->name, QStringLiteral("My books"));
        QCOMPARE(db->image, pic);
        QCOMPARE(db->headerValue, 100);
        bool ok = false;
        // toUInt with base 16 sets ok only when the whole string is hexadecimal and fits in 32
        // bits.
        db->collectionId.toUInt(&ok, 16);
        QVERIFY(ok);
        QVERIFY(!db->collectionId.isEmpty());
    }
};

// QTEST_MAIN creates the application and runs each private slot with its _data rows; the moc
// include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestDefaultStructure)
#include "tst_defaultstructure.moc"
