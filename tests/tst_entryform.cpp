// The item form's logic without widgets: which fields get editors and where,
// what each editor shows for an item, and what "Ok" writes back.
#include "data/collectiondb.h"
#include "data/collectionlocation.h"
#include "data/picturefolder.h"
#include "data/storage.h"
#include "data/document.h"
#include "data/documentcommands.h"
#include "editing/categoryvalues.h"
#include "app/appsettings.h"
#include "editing/entryform.h"
#include "testkit/collectionbuilder.h"
#include "testkit/testenv.h"

#include <QFile>
#include <QtTest>

namespace {

EditorValue textValue(const QString &text)
{
    EditorValue v;
    v.text = text;
    return v;
}

} // namespace

// Each private slot is one QtTest case, and a slot ending in _data feeds rows to the slot of the
// same name. Every test makes its own Books fixture, so no collection or form state carries over
// from one test to the next.
class TestEntryForm : public QObject
{
    Q_OBJECT
    TestHome m_home;

    // A book collection (the default structure, two field groups) with the
    // form laid out for it.
    struct Books {
        // Declared before db because db is constructed with its address, and members are
        // initialised in declaration order.
        CStorage storage;
        CCollectionDB db{&storage};
        CEntryForm form;
        // build runs after makeBooks so the rows match the fields that exist. A test that later
        // edits fields or groups must call build again, as layoutEdges and dates do.
        Books(const QStringList &titles = {QStringLiteral("Dune")})
        {
            makeBooks(&db, titles);
            form.build(&db);
        }
        // Returns a reference to the stored item, so a test's setters change the collection's own
        // values. Index 0 is the first title.
        ItemRec &item(int i = 0) { return *db.items[i]; }
        // Looks the key up with findField, then scans the rows for the one editing that field.
        // Returns -1 when no row edits it, which the layout tests use to check that a field was
        // left out.
        int row(const char *key) const
        {
            const int field = db.findField(QString::fromLatin1(key));
            for (int r = 0; r < form.rows().size(); ++r)
                if (form.rows().at(r).field == field)
                    return r;
            return -1;
        }
        // The editors' values as loaded, so that a test changes only what it names.
        QList<EditorValue> loaded(const ItemRec &item) const
        {
            QList<EditorValue> values;
            for (int r = 0; r < form.rows().size(); ++r)
                values.append(form.load(r, item));
            return values;
        }
    };

private slots:
    void layoutOfTheBookStructure()
    {
        Books b;
        // Four pages for the book structure. Page 2 is the web search page and page 3 the images
        // page.
        QCOMPARE(b.form.pageCount(), 4);
        QCOMPARE(b.form.webSearchPage(), 2);
        QCOMPARE(b.form.imagesPage(), 3);
        // Every field but the thumbnail (group 0) has a row, in structure order.
        QCOMPARE(b.form.rows().size(), b.db.fields.size() - 1);
        QCOMPARE(b.row("thumb"), -1);
        const EntryRow &title = b.form.rows().at(b.row("title"));
        QCOMPARE(title.page, 0);
        // The label sits at the 8-pixel margin, 640 wide and 16 high. The editor starts at y 24 (8
        // + 16), right under its label.
        QCOMPARE(title.label, QRect(8, 8, 640, 16));
        QCOMPARE(title.editor, QRect(8, 24, 640, 32));
        QCOMPARE(b.form.rows().at(b.row("plot")).page, 1);
        QCOMPARE(b.form.mainImageRow(), b.row("images"));
        // The main picture list shows on every page but page 1, the page that holds "plot".
        QVERIFY(b.form.showsMainImages(0));
        QVERIFY(!b.form.showsMainImages(1));
        QVERIFY(b.form.showsMainImages(2));
        QVERIFY(b.form.showsMainImages(3));
    }

    void layoutEdges()
    {
        Books b;
        b.db.fields[3].groupNo = 3; // the web search page
        b.db.fields[5].groupNo = 5; // no such page
        b.db.fields[7].type = FT::Code12; // a type without an editor
        b.db.fields[2].type = FT::String; // no main picture list
        b.form.build(&b.db);
        // The field moved to group 3 lands on page 2, the index webSearchPage() reports, so it
        // still gets a row there.
        QCOMPARE(b.form.rows().at(b.row("publ")).page, 2);
        QCOMPARE(b.row("id"), -1);
        QCOMPARE(b.row("code1"), -1);
        // With the picture field turned into a String there is no main picture row, so no page
        // shows main images.
        QCOMPARE(b.form.mainImageRow(), -1);
        QVERIFY(!b.form.showsMainImages(0));

        // An empty structure gives no pages and no rows rather than failing.
        b.db.groups.clear();
        b.form.build(&b.db);
        QCOMPARE(b.form.pageCount(), 0);
        QVERIFY(b.form.rows().isEmpty());
    }

    // Text editors: what a typed text stores. A number that cannot be read is
    // refused (the form keeps it from "Ok") and never stored, not even as 0.
    void texts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("stored"); // the value's text form after "Ok"
        // Refused rows keep the values texts() sets beforehand (7.25 for price, 9 for pages),
        // which is why their stored column holds those numbers.
        QTest::newRow("number") << "price"
                                << "12.5" << true << "12.5";
        // Blanks around the number are ignored and an exponent is read: " 3e2 " becomes 300.
        QTest::newRow("number with blanks") << "price"
                                            << " 3e2 " << true << "300";
        QTest::newRow("number, thousands apart") << "price"
                                                 << "1 250.00" << true << "1250";
        QTest::newRow("number, not one") << "price"
                                         << "twelve" << false << "7.25";
        QTest::newRow("number with a currency") << "price"
                                                << "12.50 EUR" << false << "7.25";
        QTest::newRow("number, a decimal comma in English") << "price"
                                                            << "12,50" << false << "7.25";
        // An emptied number editor is readable and stores 0, unlike an unreadable text, which
        // stores nothing.
        QTest::newRow("number, emptied") << "price"
                                         << "" << true << "0";
        QTest::newRow("integer") << "pages"
                                 << "412" << true << "412";
        QTest::newRow("integer, thousands apart") << "pages"
                                                  << "1 250" << true << "1250";
        // An integer field refuses a fraction, a hex form and a value past its range. 2147483648
        // is one more than the largest 32-bit signed int.
        QTest::newRow("integer, a fraction") << "pages"
                                             << "4.5" << false << "9";
        QTest::newRow("integer, hex") << "pages"
                                      << "0x10" << false << "9";
        QTest::newRow("integer, too large") << "pages"
                                            << "2147483648" << false << "9";
        // Over-long texts are cut to the field kind's limit, not refused: 2500 characters store
        // the first 2000.
        QTest::newRow("string cut at 2000") << "id" << QString(2500, u'x') << true << QString(2000, u'x');
        QTest::newRow("text cut at 4000") << "plot" << QString(5000, u'y') << true << QString(4000, u'y');
        QTest::newRow("category cut at 200") << "publ" << QString(300, u'z') << true << QString(200, u'z');
        QTest::newRow("category, a new one") << "publ"
                                             << "Gollancz" << true << "Gollancz";
    }
    void texts()
    {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(bool, readable);
        QFETCH(QString, stored);
        Books b;
        // Known starting values, so a test row can show that a refused entry leaves them
        // untouched.
        b.item().values[b.db.findField(QStringLiteral("price"))].setDouble(7.25);
        b.item().values[b.db.findField(QStringLiteral("pages"))].setInt(9);
        const QList<EditorValue> shown = b.loaded(b.item());
        QList<EditorValue> values = shown;
        const int row = b.row(key.toLatin1());
        values[row] = textValue(typed);
        // Only the replaced row differs from the loaded list, so it alone is reported as changed.
        QCOMPARE(b.form.changedRows(shown, values), QList<int>{row});
        QCOMPARE(b.form.unreadableRows(values, {row}).isEmpty(), readable);
        // The last argument is the time that becomes an icon's cache key (see
        // iconFollowsThePictures). Any value does here because no picture row is stored. The
        // result lists the fields actually written.
        const QList<int> written = b.form.storeRows(&b.db, values, {row}, b.item(), 1);
        const int field = b.db.findField(key);
        QCOMPARE(written.contains(field), readable);
        const FieldValue &v = b.item().values.at(field);
        // Picks the text form by what the value holds, so one column can compare doubles, ints and
        // strings. QString::number(1250.0) gives "1250".
        const QString text = v.holdsDouble() ? QString::number(v.toDouble())
                             : v.holdsInt()  ? QString::number(v.toInt())
                                             : v.text();
        QCOMPARE(text, stored);
    }

    // The form reads the decimal sign it is given (the program's language's)
    // besides the point.
    void decimalComma_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("stored");
        QTest::newRow("comma") << "12,50" << true << 12.5;
        QTest::newRow("point") << "12.50" << true << 12.5;
        // U+00A0 is a no-break space, accepted as a thousands separator, so the comma is left as
        // the decimal sign: 1250.5.
        QTest::newRow("grouped") << QStringLiteral("1\u00A0250,5") << true << 1250.5;
        // A point and a comma together are refused, so the price keeps its 7.25.
        QTest::newRow("both") << "1.250,50" << false << 7.25;
    }
    void decimalComma()
    {
        QFETCH(QString, typed);
        QFETCH(bool, readable);
        QFETCH(double, stored);
        Books b;
        // Set before the values are checked and stored, since both read the sign when parsing.
        b.form.setDecimalSign(QLatin1Char(','));
        const int field = b.db.findField(QStringLiteral("price"));
        b.item().values[field].setDouble(7.25);
        QList<EditorValue> values = b.loaded(b.item());
        values[b.row("price")] = textValue(typed);
        QCOMPARE(b.form.unreadableRows(values, {b.row("price")}).isEmpty(), readable);
        b.form.storeRows(&b.db, values, {b.row("price")}, b.item(), 1);
        QCOMPARE(b.item().values.at(field).toDouble(), stored);
    }

    // A number shows in the shortest form that reads back as the same number.
    void numbersShown_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("fraction") << 0.1 << "0.1";
        QTest::newRow("seven digits") << 1234567.0 << "1234567";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("price") << 12345.67 << "12345.67";
        QTest::newRow("below a round number") << 99999.99 << "99999.99";
        QTest::newRow("nine decimals") << 0.123456789 << "0.123456789";
        // Very small numbers switch to exponent form, with a two-digit exponent.
        QTest::newRow("tiny") << 1e-7 << "1e-07";
        QTest::newRow("large") << 123456789012.5 << "123456789012.5";
    }
    void numbersShown()
    {
        QFETCH(double, value);
        QFETCH(QString, shown);
        Books b;
        b.item().values[b.db.findField(QStringLiteral("price"))].setDouble(value);
        QCOMPARE(b.form.load(b.row("price"), b.item()).text, shown);
    }

    // Values the editors show as they are: an untouched form changes no row.
    void untouchedRowsAreNotChanged()
    {
        Books b;
        const QList<EditorValue> shown = b.loaded(b.item());
        QVERIFY(b.form.changedRows(shown, shown).isEmpty());
        // A row without a shown value counts as changed.
        QCOMPARE(b.form.changedRows(shown.mid(0, 2), shown).size(), b.form.rows().size() - 2);
    }

    void dates()
    {
        Books b;
        // Turns field 4 into a Date, gives the item a fresh Date value and rebuilds, so that
        // field's row gets a date editor.
        b.db.fields[4].type = FT::Date;
        b.db.items.first()->values[4] = FieldValue::fresh(FT::Date);
        b.form.build(&b.db);
        const int row = b.row("date");
        // A leap day checks that the packed date word round-trips through the editor.
        b.item().values[4].setInt(makeDateWord(2024, 2, 29));
        QCOMPARE(b.form.load(row, b.item()).date, QDate(2024, 2, 29));
        // Not a date (a new item's 0): the first day of 2000.
        b.item().values[4].setInt(0);
        QCOMPARE(b.form.load(row, b.item()).date, QDate(2000, 1, 1));

        QList<EditorValue> values = b.loaded(b.item());
        values[row].date = QDate(1851, 10, 18);
        // store writes the editor's date back as a date word, even for a year long before the
        // default of 2000.
        b.form.store(&b.db, values, b.item(), 1);
        QCOMPARE(b.item().values.at(4).toInt(), makeDateWord(1851, 10, 18));
    }

    // A value that is not among the choices shows the first one.
    void fixedCategory()
    {
        Books b;
        const int field = b.db.findField(QStringLiteral("stat"));
        const QStringList choices = b.db.fields.at(field).choices;
        b.item().values[field].setText(choices.at(2));
        // A value found among the choices selects its index: choices.at(2) gives current 2.
        QCOMPARE(b.form.load(b.row("stat"), b.item()).current, 2);

        b.item().values[field].setText(QStringLiteral("Lost in the attic"));
        const EditorValue shown = b.form.load(b.row("stat"), b.item());
        QCOMPARE(shown.choices, choices);
        QCOMPARE(shown.current, 0);
        // Untouched, the form keeps the value; only a new item, whose every
        // value the form writes, gets the choice shown.
        QVERIFY(b.form.changedRows(b.loaded(b.item()), b.loaded(b.item())).isEmpty());
        // store, unlike storeRows, writes every row, so the unlisted value is replaced by the
        // choice shown, the first one.
        b.form.store(&b.db, b.loaded(b.item()), b.item(), 1);
        QCOMPARE(b.item().values.at(field).text(), choices.first());
    }

    // A Category box offers its choices and the values in use, sorted, once each.
    void categoryEntries()
    {
        Books b({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
        const int field = b.db.findField(QStringLiteral("series"));
        // The field's own choices are set apart from the values the four items hold, so the box
        // has to merge the two.
        b.db.fields[field].choices = {QStringLiteral("Vintage"), QStringLiteral("Classic")};
        b.item(0).values[field].setText(QStringLiteral("Penguin"));
        b.item(1).values[field].setText(QStringLiteral("Classic"));
        b.item(2).values[field].setText(QString());
        b.item(3).values[field].setText(QStringLiteral("Penguin"));
        const EditorValue shown = b.form.load(b.row("series"), b.item(1));
        // The result is the sorted union of the choices and the non-empty values in use.
        // "Penguin", used twice, appears once, and the empty value of item 2 is left out.
        QCOMPARE(shown.choices,
                 QStringList({QStringLiteral("Classic"), QStringLiteral("Penguin"), QStringLiteral("Vintage")}));
        QCOMPARE(shown.text, QStringLiteral("Classic"));
    }

    // Text List entries go through the collection's person names: a known
    // person in any spelling gives the stored name, a new one is added.
    void textListThroughPersons()
    {
        Books b;
        PersonRec austen;
        austen.firstName = QStringLiteral("Jane");
        austen.lastName = QStringLiteral("Austen");
        b.db.persons.append(austen);
        // Persons are offered in "Last, First" form.
        QCOMPARE(b.form.load(b.row("authors"), b.item()).choices, QStringList{QStringLiteral("Austen, Jane")});

        QList<EditorValue> values = b.loaded(b.item());
        // A doubled blank and lower case still match the known person. "Herbert, Frank" matches
        // nobody, so it is added.
        values[b.row("authors")].texts = {QStringLiteral("jane  austen"), QStringLiteral("Herbert, Frank")};
        b.form.store(&b.db, values, b.item(), 1);
        const QStringList stored = b.item().values.at(b.db.findField(QStringLiteral("authors"))).textList();
        QCOMPARE(stored.size(), 2);
        // The stored entry is the collection's own spelling of the name, the same text
        // personFromText gives.
        QCOMPARE(stored.at(0), b.db.personFromText(QStringLiteral("Jane Austen")));
        // Only the new name is added, so the list grows from 1 to 2 and Austen is not duplicated.
        QCOMPARE(b.db.persons.size(), 2);
        QCOMPARE(b.db.persons.at(1).lastName, QStringLiteral("Herbert"));
    }

    // The thumbnail field follows the picture list: its picture, its cache key
    // (now for a picture that came from the item) and its icon, written to
    // the icon cache; an emptied list clears it.
    void iconFollowsThePictures()
    {
        QTemporaryDir dir;
        Books b;
        // Places the collection in a temporary folder, so its cache folder and icon file are made
        // there and removed with it.
        b.db.location = CollectionLocation::ofFile(dir.filePath(QStringLiteral("Shelf.bth")), CPictureFolder::New);
        // Opening or saving the collection makes its icon cache.
        QVERIFY(QDir().mkpath(b.storage.cacheFolder()));
        const int images = b.db.findField(QStringLiteral("images"));
        const int thumb = b.db.findField(QStringLiteral("thumb"));
        b.item().values[images].setIntList({5, 7});
        // The editor shows the picture numbers in their stored order.
        QCOMPARE(b.form.load(b.row("images"), b.item()).images.imageNumbers, QList<qint32>({5, 7}));

        QImage icon(40, 60, QImage::Format_RGB32);
        icon.fill(Qt::darkGreen);
        QList<EditorValue> values = b.loaded(b.item());
        EditorValue &pictures = values[b.row("images")];
        pictures.images.clear();
        pictures.images.append(7);
        pictures.images.append(9, 1234);
        pictures.firstThumbnail = icon;
        // A fixed time, which becomes the icon's cache key and the name of its cached file.
        const qint64 now = 1700000000000;
        const QList<int> written = b.form.store(&b.db, values, b.item(), now);
        QVERIFY(written.contains(thumb));
        QCOMPARE(b.item().values.at(images).intList(), QList<qint32>({7, 9}));
        IconValue shown = b.item().values.at(thumb).icon();
        // The icon follows the first picture of the new list, 7, not the earlier first picture, 5.
        QCOMPARE(shown.imageNo, 7);
        QCOMPARE(shown.cacheKey, now);
        QCOMPARE(shown.icon, icon);
        // Storing also writes the icon to the icon cache under the new key.
        QVERIFY(QFile::exists(b.storage.iconFileName(now)));

        pictures.images.clear();
        pictures.firstThumbnail = QImage();
        // A later time is passed so this store does not reuse the earlier cache key.
        b.form.store(&b.db, values, b.item(), now + 1);
        shown = b.item().values.at(thumb).icon();
        // An emptied list resets the picture number to 0 and leaves a null icon.
        QCOMPARE(shown.imageNo, 0);
        QVERIFY(shown.icon.isNull());
        QVERIFY(b.item().values.at(images).intList().isEmpty());
    }

    // Fields without an editor keep their values through "Ok".
    void fieldsWithoutEditorsKeepTheirValues()
    {
        Books b;
        const int custom = b.db.findField(QStringLiteral("custom1"));
        // Group 0 gets no rows (as the thumbnail shows), so moving custom1 there leaves it without
        // an editor.
        b.db.fields[custom].groupNo = 0;
        b.form.build(&b.db);
        b.item().values[custom].setText(QStringLiteral("kept"));
        QList<EditorValue> values = b.loaded(b.item());
        values[b.row("title")] = textValue(QStringLiteral("Dune Messiah"));
        const QList<int> written = b.form.store(&b.db, values, b.item(), 1);
        // A field without a row is not written at all, so its value survives store unchanged.
        QVERIFY(!written.contains(custom));
        QCOMPARE(b.item().values.at(custom).text(), QStringLiteral("kept"));
        QCOMPARE(b.item().values.at(0).text(), QStringLiteral("Dune Messiah"));
    }

    void setsAndRatings()
    {
        Books b;
        QList<EditorValue> values = b.loaded(b.item());
        // The chosen indexes are stored in the order given, {3, 0}, not sorted.
        values[b.row("genre")].chosen = {3, 0};
        values[b.row("rating")].stars = 4;
        b.form.store(&b.db, values, b.item(), 1);
        QCOMPARE(b.item().values.at(b.db.findField(QStringLiteral("genre"))).intList(), QList<qint32>({3, 0}));
        QCOMPARE(b.item().values.at(b.db.findField(QStringLiteral("rating"))).toInt(), 4);
        QCOMPARE(b.form.load(b.row("genre"), b.item()).chosen, QList<qint32>({3, 0}));
    }

    // The values in use follow every change the document announces: a new
    // value comes with an edit, the last use of one goes with its item, undo
    // brings it back; the form offers the same as reading every item does.
    void categoryValuesFollowTheDocument()
    {
        CStorage storage;
        // The document owns the collection. Changes made through pushed commands are what
        // CCategoryValues hears about.
        CDocument doc(&storage, ProgramFolders::standard());
        CCollectionDB *db = doc.collection();
        makeBooks(db, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        const int field = db->findField(QStringLiteral("series"));
        db->fields[field].choices = {QStringLiteral("Vintage")};
        db->items[0]->values[field].setText(QStringLiteral("Penguin"));
        db->items[1]->values[field].setText(QStringLiteral("Penguin"));
        CCategoryValues values(&doc);
        CEntryForm direct;
        direct.build(db);
        // Compares the tracked list with what a form computes by reading every item. When the two
        // differ it returns a marked string, so the QCOMPARE failure shows the tracked side.
        auto offered = [&] {
            const QStringList kept = values.entries(field);
            if (kept != direct.categoryEntries(field))
                return QStringList{QStringLiteral("differs: ") + kept.join(u'|')};
            return kept;
        };
        QCOMPARE(offered(), (QStringList{"Penguin", "Vintage"}));
        // A field that is not a category has no entries.
        QVERIFY(values.entries(db->findField(QStringLiteral("title"))).isEmpty());

        QList<FieldValue> after = db->items[2]->values;
        after[field].setText(QStringLiteral("Ace"));
        // The edit gives item C the new value "Ace", which must appear at once.
        doc.push(new CEditItemCommand(&doc, db->items[2]->id, db->items[2]->values, after, QStringLiteral("Edit")));
        QCOMPARE(offered(), (QStringList{"Ace", "Penguin", "Vintage"}));
        // Removing Ace's only item removes Ace.
        doc.push(new CRemoveItemCommand(&doc, db->items[2]->id, QStringLiteral("Delete")));
        QCOMPARE(offered(), (QStringList{"Penguin", "Vintage"}));
        // items[0] is now the first "Penguin" item. Another item still uses "Penguin", so it
        // stays.
        doc.push(new CRemoveItemCommand(&doc, db->items[0]->id, QStringLiteral("Delete")));
        QCOMPARE(offered(), (QStringList{"Penguin", "Vintage"}));
        // items[0] is now the other "Penguin" item, its last use, so only the field's own choice
        // "Vintage" is left.
        doc.push(new CRemoveItemCommand(&doc, db->items[0]->id, QStringLiteral("Delete")));
        QCOMPARE(offered(), (QStringList{"Vintage"}));
        // Three undos bring back all three removed items, including the one holding "Ace".
        doc.undoStack()->undo();
        doc.undoStack()->undo();
        doc.undoStack()->undo();
        QCOMPARE(offered(), (QStringList{"Ace", "Penguin", "Vintage"}));
        // Undoing the edit returns C to its earlier value, and "Ace" goes again.
        doc.undoStack()->undo();
        QCOMPARE(offered(), (QStringList{"Penguin", "Vintage"}));
    }

    void searchPhrase_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("phrase");
        // The title and id are joined by one space. Without an id the title stands alone, and
        // without a title the phrase is empty even when an id exists.
        QTest::newRow("title and id") << "Dune"
                                      << "0441013597"
                                      << "Dune 0441013597";
        QTest::newRow("no id") << "Dune"
                               << ""
                               << "Dune";
        QTest::newRow("no title") << ""
                                  << "0441013597"
                                  << "";
    }
    void searchPhrase()
    {
        QFETCH(QString, title);
        QFETCH(QString, id);
        QFETCH(QString, phrase);
        Books b;
        b.item().values[b.db.findField(QStringLiteral("title"))].setText(title);
        b.item().values[b.db.findField(QStringLiteral("id"))].setText(id);
        QCOMPARE(b.form.searchPhrase(b.item()), phrase);
    }
};

QTEST_GUILESS_MAIN(TestEntryForm)
#include "tst_entryform.moc"
