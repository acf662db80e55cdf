// The item preview's pages as text: the generated template, the rendering of
// placeholders (with every caption and value escaped), the template list, the
// statistics and the layout manager's rules.
#include "testenv.h"

#include "data/collectiondb.h"
#include "data/valuetext.h"
#include "output/collectionstats.h"
#include "output/layoutrows.h"
#include "output/previewtemplate.h"
#include "setup/defaultstructure.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Builds a field definition for a test; an empty caption falls back to the key, so
// field(FT::String, "k") gets the caption "k", preview order 100, section 0 and style 0.
FieldDef field(FieldType type, const QString &key, const QString &caption = QString(), qint32 order = 100,
               qint32 section = 0, qint32 style = 0)
{
    FieldDef f;
    f.type = type;
    f.key = key;
    f.caption = caption.isEmpty() ? key : caption;
    f.previewOrder = order;
    f.previewSection = section;
    f.previewStyle = style;
    return f;
}

// A collection of the given fields and one item with fresh values.
struct OneItem {
    // Collection under test; each test fills its field list directly rather than through a
    // structure setup.
    CCollectionDB db{nullptr};
    ItemRec item;

    // Appends one fresh value per field in the same order as the field list, so an index from
    // db.findField also indexes item.values.
    explicit OneItem(const QList<FieldDef> &fields)
    {
        db.fields = fields;
        for (const FieldDef &f : fields)
            item.values.append(FieldValue::fresh(f.type));
    }
    // The key must name one of the given fields, since the index from findField is used unchecked.
    FieldValue &value(const QString &key) { return item.values[db.findField(key)]; }
    // Renders the template for this one item; the default image path is used by tests that have no
    // picture placeholders.
    QString render(const QString &tmpl, const Preview::ImagePath &path = Preview::ImagePath())
    {
        return Preview::renderPage(tmpl, db, &item, path);
    }
};

// Maps a picture number to a path with the number as eight lower-case hex digits, zero-padded: 10
// gives "/pics/img0000000a.jpg". It is passed where a Preview::ImagePath is expected.
QString imagePathOf(qint32 n)
{
    return QStringLiteral("/pics/img%1.jpg").arg(n, 8, 16, QLatin1Char('0'));
}

} // namespace

// Each slot is one test; a slot ending in _data supplies the rows that the slot of the same name
// reads with QFETCH.
class TestPreview : public QObject
{
    Q_OBJECT

private slots:
    void placeholders_data();
    void placeholders();
    void firstPrefixMatchWins();
    void numbers_data();
    void numbers();
    void escaping_data();
    void escaping();
    void images_data();
    void images();
    void noItemGivesEmptyPage();
    void welcomeIsEscaped();
    void area_data();
    void area();
    void orderAndSections();
    void generatedPage();
    void templateList();
    void shippedTemplatesRender();
    void pageColours_data();
    void pageColours();
    void stats_data();
    void stats();
    void statsWithoutFields();
    void styleTable_data();
    void styleTable();
    void layoutRows();
};

// A placeholder is "%%%VAR" + key + "," + selector + "%%%": selector 0 gives the caption and 1 the
// value. When a placeholder does not resolve, the markers are dropped and the inner text is kept.
void TestPreview::placeholders_data()
{
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no comma stays") << "<p>%%%VARtitle%%%</p>"
                                    << "<p>VARtitle</p>";
    // The field "title" has the caption "Title", so the caption differs from the key here.
    QTest::newRow("caption") << "%%%VARtitle,0%%%:"
                             << "Title:";
    QTest::newRow("value") << "[%%%VARtitle,1%%%]"
                           << "[Dune]";
    QTest::newRow("other selector stays") << "%%%VARtitle,2%%%"
                                          << "VARtitle,2";
    QTest::newRow("unknown field stays") << "%%%VARnothing,1%%%"
                                         << "VARnothing,1";
    QTest::newRow("key is case-sensitive") << "%%%VARTitle,1%%%"
                                           << "VARTitle,1";
    // Only text between %%% markers is replaced; the same text outside them is left as it is.
    QTest::newRow("literal text is not a placeholder") << "VARtitle,1 %%%VARtitle,1%%%"
                                                       << "VARtitle,1 Dune";
    QTest::newRow("extra pieces are ignored") << "%%%VARtitle,1,x,y%%%"
                                              << "Dune";
    // A rating of 0 renders as nothing, and a rating of n renders as n copies of the U+2605
    // character.
    QTest::newRow("rating 0 is empty") << "<%%%VARrating,1%%%>"
                                       << "<>";
    QTest::newRow("rating 3") << "%%%VARstars,1%%%" << QString(3, QChar(0x2605));
    QTest::newRow("integer") << "%%%VARpages,1%%%"
                             << "320";
    // makeDateWord(1999, 3, 7) is rendered as day.month.year with two-digit day and month.
    QTest::newRow("date") << "%%%VARbought,1%%%"
                          << "07.03.1999";
    // The choices are Crime, Epic and Horror, and the value is {0, 7, 1}. Index 7 has no choice
    // and adds nothing. Every chosen entry is followed by "; ", including the last.
    QTest::newRow("category set") << "%%%VARgenre,1%%%"
                                  << "Crime; Epic; ";
    // Text list entries are joined by "; " with no trailing separator, unlike category sets.
    QTest::newRow("text list") << "%%%VARauthors,1%%%"
                               << "Frank Herbert; Brian Herbert";
    QTest::newRow("empty text list") << "(%%%VARempty,1%%%)"
                                     << "()";
    // With no closing marker, the rest of the text is still read as a placeholder.
    QTest::newRow("unclosed marker") << "a%%%VARtitle,1"
                                     << "aDune";
}

void TestPreview::placeholders()
{
    QFETCH(QString, tmpl);
    QFETCH(QString, expected);
    OneItem t({field(FT::String, QStringLiteral("title"), QStringLiteral("Title")),
               field(FT::Rating, QStringLiteral("rating")), field(FT::Rating, QStringLiteral("stars")),
               field(FT::Integer, QStringLiteral("pages")), field(FT::Date, QStringLiteral("bought")),
               field(FT::CategorySet, QStringLiteral("genre")), field(FT::TextList, QStringLiteral("authors")),
               field(FT::TextList, QStringLiteral("empty"))});
    // Index 5 is "genre" in the field list above, so this depends on that list's order.
    t.db.fields[5].choices = {QStringLiteral("Crime"), QStringLiteral("Epic"), QStringLiteral("Horror")};
    t.value(QStringLiteral("title")).setText(QStringLiteral("Dune"));
    t.value(QStringLiteral("rating")).setInt(0);
    t.value(QStringLiteral("stars")).setInt(3);
    t.value(QStringLiteral("pages")).setInt(320);
    t.value(QStringLiteral("bought")).setInt(makeDateWord(1999, 3, 7));
    // The value 7 has no matching choice and shows that an out-of-range index is skipped.
    t.value(QStringLiteral("genre")).setIntList({0, 7, 1});
    t.value(QStringLiteral("authors")).setTextList({QStringLiteral("Frank Herbert"), QStringLiteral("Brian Herbert")});
    QCOMPARE(t.render(tmpl), expected);
}

void TestPreview::firstPrefixMatchWins()
{
    // "VARts" starts with "VARt": the field t, first in structure order, takes it.
    OneItem t({field(FT::String, QStringLiteral("t"), QStringLiteral("Tee")),
               field(FT::String, QStringLiteral("ts"), QStringLiteral("Tees"))});
    // Neither value is reachable under "ts": the earlier field "t" takes every "VARts"
    // placeholder.
    t.value(QStringLiteral("t")).setText(QStringLiteral("one"));
    t.value(QStringLiteral("ts")).setText(QStringLiteral("two"));
    QCOMPARE(t.render(QStringLiteral("%%%VARts,0%%%=%%%VARts,1%%%")), QStringLiteral("Tee=one"));
}

// Position 0 hides the currency symbol, 1 puts it before the number and 2 after it. Format 1
// prints two fixed decimals and 0 prints the plain number. Only the exact keys "price" and "value"
// get currency formatting.
void TestPreview::numbers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<double>("number");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("price after, fixed") << "price" << 12.5 << 2 << 1 << "12.50EUR";
    QTest::newRow("other key stays a number") << "length" << 12.5 << 2 << 1 << "12.5";
    QTest::newRow("value before, float") << "value" << 12.5 << 1 << 0 << "EUR12.5";
    // The fixed two decimals still apply when the symbol is hidden: 3.0 gives "3.00".
    QTest::newRow("hidden symbol") << "price" << 3.0 << 0 << 1 << "3.00";
    // A large number that is not a currency prints every digit with no exponent.
    QTest::newRow("every digit") << "length" << 1234567.0 << 2 << 1 << "1234567";
    QTest::newRow("prefix key is not price") << "prices" << 12.5 << 2 << 1 << "12.5";
}

void TestPreview::numbers()
{
    QFETCH(QString, key);
    QFETCH(double, number);
    QFETCH(int, position);
    QFETCH(int, format);
    QFETCH(QString, expected);
    // A single Number field named by the row's key, with the currency settings of the collection
    // set below.
    OneItem t({field(FT::Number, key)});
    t.db.currencyPosition = position;
    t.db.currencyFormat = format;
    t.db.currencySymbol = QStringLiteral("EUR");
    t.value(key).setDouble(number);
    QCOMPARE(t.render(QStringLiteral("%%%VAR") + key + QStringLiteral(",1%%%")), expected);
}

// The five characters & < > " ' become entities, and an existing entity's ampersand is escaped
// again. A value holding marker text is not expanded a second time.
void TestPreview::escaping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("script") << "<script>alert(1)</script>"
                            << "&lt;script&gt;alert(1)&lt;/script&gt;";
    QTest::newRow("attribute break-out") << "\"><img src=x onerror=alert(1)>"
                                         << "&quot;&gt;&lt;img src=x onerror=alert(1)&gt;";
    QTest::newRow("single quote") << "it's"
                                  << "it&#39;s";
    QTest::newRow("ampersand") << "Tom & Jerry &amp;"
                               << "Tom &amp; Jerry &amp;amp;";
    QTest::newRow("remote picture") << "<img src=\"http://127.0.0.1/x.png\">"
                                    << "&lt;img src=&quot;http://127.0.0.1/x.png&quot;&gt;";
    QTest::newRow("markers in a value stay text") << "%%%VARtitle,1%%%"
                                                  << "%%%VARtitle,1%%%";
}

void TestPreview::escaping()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The same text serves as the title's caption and value, the only list entry and the only
    // category choice, so all four output paths are checked.
    OneItem t({field(FT::String, QStringLiteral("title"), text), field(FT::TextList, QStringLiteral("authors")),
               field(FT::CategorySet, QStringLiteral("genre"))});
    // Index 2 is "genre" in the field list above.
    t.db.fields[2].choices = {text};
    t.value(QStringLiteral("title")).setText(text);
    t.value(QStringLiteral("authors")).setTextList({text});
    t.value(QStringLiteral("genre")).setIntList({0});
    // Caption, value, list entry and choice are all escaped; the template's own tags stay.
    QCOMPARE(t.render(QStringLiteral("<b>%%%VARtitle,0%%%</b>|%%%VARtitle,1%%%|%%%VARauthors,1%%%|%%%VARgenre,1%%%")),
             QStringLiteral("<b>") + expected + QStringLiteral("</b>|") + expected + QLatin1Char('|') + expected
                 + QLatin1Char('|') + expected + QStringLiteral("; "));
    // The free function htmlEscaped gives exactly the escaping the renderer applies.
    QCOMPARE(htmlEscaped(text), expected);
}

// An image placeholder has the pieces key, selector, a third piece, width, height, the text before
// and the text after. Each picture of an image list becomes a thumbnail div holding a 550x350
// hover image and a small image of the given size, followed by the after text.
void TestPreview::images_data()
{
    QTest::addColumn<QString>("tmpl");
    QTest::addColumn<QList<qint32>>("numbers");
    QTest::addColumn<QString>("expected");
    const QString thumb = QStringLiteral(
        "<div class=\"thumbnail\"><span><img style=\"max-width: 550px; max-height: 350px;\" src=\"file:///pics/img%1.jpg\" /></span>"
        "<img style=\"max-width: 120px; max-height: 90px;\" src=\"file:///pics/img%1.jpg\" /></div>");
    QTest::newRow("two pictures") << "%%%VARimages,1,1,120,90,,<br />%%%" << QList<qint32>{1, 2}
                                  << thumb.arg(QStringLiteral("00000001")) + QStringLiteral("<br />")
                                         + thumb.arg(QStringLiteral("00000002")) + QStringLiteral("<br />");
    // Picture 10 shows the hex file name, and the before text appears both ahead of the div and
    // just inside it.
    QTest::newRow("before goes twice") << "%%%VARimages,1,1,120,90,<p>,%%%" << QList<qint32>{10}
                                       << QStringLiteral("<p>")
                                              + thumb.arg(QStringLiteral("0000000a"))
                                                    .replace(QStringLiteral("<div class=\"thumbnail\">"),
                                                             QStringLiteral("<div class=\"thumbnail\"><p>"));
    // With only six pieces, so no after text, the output is empty.
    QTest::newRow("six pieces") << "%%%VARimages,1,1,120,90,%%%" << QList<qint32>{1} << "";
    QTest::newRow("no pictures") << "%%%VARimages,1,1,120,90,,%%%" << QList<qint32>{} << "";
    // The caption of an image list is escaped like any other caption.
    QTest::newRow("caption") << "%%%VARimages,0%%%" << QList<qint32>{1} << "Pictures &amp; scans";
    // A single image renders as one plain img between the before and after texts, with no
    // thumbnail div; its value 5 is set in images().
    QTest::newRow("single picture")
        << "%%%VARcover,1,1,200,150,[,]%%%" << QList<qint32>{}
        << "[<img style=\"max-width: 200px; max-height: 150px;\" src=\"file:///pics/img00000005.jpg\" />]";
    // A single image gives an empty caption even though the field's caption defaults to its key
    // "cover".
    QTest::newRow("single picture caption is empty") << "(%%%VARcover,0%%%)" << QList<qint32>{} << "()";
    QTest::newRow("icon")
        << "%%%VARthumb,1,1,80,80,,%%%" << QList<qint32>{}
        << "<img style=\"max-width: 80px; max-height: 80px;\" src=\"file:///pics/img00000009.jpg\" />";
}

void TestPreview::images()
{
    QFETCH(QString, tmpl);
    QFETCH(QList<qint32>, numbers);
    QFETCH(QString, expected);
    // The order of these fields has no effect on lookup, which goes by key.
    OneItem t({field(FT::ImageList, QStringLiteral("images"), QStringLiteral("Pictures & scans")),
               field(FT::SingleImage, QStringLiteral("cover")), field(FT::Icon, QStringLiteral("thumb"))});
    t.value(QStringLiteral("images")).setIntList(numbers);
    t.value(QStringLiteral("cover")).setInt(5);
    // The first member, 9, is the picture number that appears in the icon's path.
    t.value(QStringLiteral("thumb")).setIcon({9, 1, QImage()});
    QCOMPARE(t.render(tmpl, imagePathOf), expected);
}

// With no item, the page is empty, even though the template has literal text around the
// placeholder.
void TestPreview::noItemGivesEmptyPage()
{
    CCollectionDB db(nullptr);
    db.fields = {field(FT::String, QStringLiteral("title"))};
    QVERIFY(Preview::renderPage(QStringLiteral("<p>%%%VARtitle,1%%%</p>"), db, nullptr, {}).isEmpty());
}

void TestPreview::welcomeIsEscaped()
{
    // The welcome text is escaped and wrapped in an h3 heading inside a minimal page.
    QCOMPARE(Preview::welcomePage(QStringLiteral("Welcome <b>&")),
             QStringLiteral("<html><body><h3>Welcome &lt;b&gt;&amp;</h3></body></html>"));
}

// The low style byte applies to the caption and the high byte to the value. 0x01 hides, and 0x80,
// 0x40 and 0x20 give bold, italic and underline, nested in that order. A styled caption's tags
// also enclose its ": ".
void TestPreview::area_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("header");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << int(FT::String) << 0 << false << "%%%VARk,0%%%: %%%VARk,1%%%<br />\r\n";
    QTest::newRow("both hidden") << int(FT::String) << 0x0101 << false << "";
    QTest::newRow("both hidden, header") << int(FT::String) << 0x0101 << true << "";
    QTest::newRow("caption hidden") << int(FT::String) << 0x0001 << false << "%%%VARk,1%%%<br />\r\n";
    QTest::newRow("bold italic underline caption, bold value")
        << int(FT::String) << 0x80E0 << false << "<b><i><u>%%%VARk,0%%%: </u></i></b><b>%%%VARk,1%%%</b><br />\r\n";
    // In header form the row sits in an h2 of class "title" instead of ending in a line break.
    QTest::newRow("header") << int(FT::String) << 0 << true
                            << "<h2 class=\"title\">%%%VARk,0%%%: %%%VARk,1%%%</h2>\r\n";
    QTest::newRow("header, caption hidden")
        << int(FT::String) << 0x0001 << true << "<h2 class=\"title\">%%%VARk,1%%%</h2>\r\n";
    // A rating row has an extra space after the colon and puts its value in a "ratingstyle" span.
    QTest::newRow("rating") << int(FT::Rating) << 0 << false
                            << "%%%VARk,0%%%:  <span class=\"ratingstyle\">%%%VARk,1%%%</span><br />\r\n";
    // An image list row asks for 200x200 pictures, each followed by two breaks, and ends with
    // another break.
    QTest::newRow("image list") << int(FT::ImageList) << 0x0001 << false
                                << "%%%VARk,1,1,200,200,,<br /><br />%%%\r\n<br />\r\n";
    // An icon field gives no template text at all.
    QTest::newRow("icon") << int(FT::Icon) << 0 << false << "";
}

void TestPreview::area()
{
    QFETCH(int, type);
    QFETCH(int, style);
    QFETCH(bool, header);
    QFETCH(QString, expected);
    // The field is placed in the Right section with order 5; the same field must give nothing when
    // the Center area is built.
    const QList<FieldDef> fields{field(type, QStringLiteral("k"), QString(), 5, Preview::Right, style)};
    QCOMPARE(Preview::templateArea(fields, Preview::Right, header), expected);
    QVERIFY(Preview::templateArea(fields, Preview::Center, header).isEmpty());
}

void TestPreview::orderAndSections()
{
    // Orders from 0 to 100 are shown, in ascending order with ties kept in structure order; 101
    // and -1 drop out. Fields in the default section 0 land in the Center area, and "left" appears
    // only in its own area.
    const QList<FieldDef> fields{field(FT::String, QStringLiteral("fresh")),
                                 field(FT::String, QStringLiteral("out"), QString(), 101),
                                 field(FT::String, QStringLiteral("second"), QString(), 2),
                                 field(FT::String, QStringLiteral("firstA"), QString(), 1),
                                 field(FT::String, QStringLiteral("firstB"), QString(), 1),
                                 field(FT::String, QStringLiteral("zero"), QString(), 0),
                                 field(FT::String, QStringLiteral("negative"), QString(), -1),
                                 field(FT::String, QStringLiteral("left"), QString(), 1, Preview::Left)};
    const QString center = Preview::templateArea(fields, Preview::Center, false);
    QStringList keys;
    // Collects the key of each caption placeholder in the order the generated area lists them.
    static const QRegularExpression caption(QStringLiteral("%%%VAR(\\w+),0%%%"));
    for (auto it = caption.globalMatch(center); it.hasNext();)
        keys.append(it.next().captured(1));
    QCOMPARE(keys, (QStringList{QStringLiteral("zero"), QStringLiteral("firstA"), QStringLiteral("firstB"),
                                QStringLiteral("second"), QStringLiteral("fresh")}));
    QVERIFY(Preview::templateArea(fields, Preview::Left, false).contains(QLatin1String("VARleft,0")));
}

void TestPreview::generatedPage()
{
    // One field per section, so the body layout below shows where each section is placed.
    const QList<FieldDef> fields{field(FT::String, QStringLiteral("h"), QString(), 1, Preview::Header),
                                 field(FT::String, QStringLiteral("hr"), QString(), 1, Preview::HeaderRight),
                                 field(FT::String, QStringLiteral("l"), QString(), 1, Preview::Left),
                                 field(FT::String, QStringLiteral("c"), QString(), 1, Preview::Center),
                                 field(FT::String, QStringLiteral("r"), QString(), 1, Preview::Right),
                                 field(FT::String, QStringLiteral("b"), QString(), 1, Preview::Bottom)};
    // The page is a full XHTML document with a style block ahead of the body; only selected rules
    // are checked.
    const QString page = Preview::generatedTemplate(fields);
    QVERIFY(page.startsWith(QLatin1String("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\"")));
    QVERIFY(page.contains(QLatin1String("<html xmlns=\"http://www.w3.org/1999/xhtml\">")));
    QVERIFY(page.contains(QLatin1String("content=\"text/html; charset=utf-8\"")));
    for (const char *rule :
         {"font-size: 14px; color: #222222",
          "h2 { font-size: 24px; line-height: 20px; color: #111122; margin-left: 16px; }",
          ".ratingstyle { color: #337711; }", "top: 1%; left: 200px; background-color: #F0F0F0",
          "border: 1px dashed gray; visibility: hidden", ".thumbnail:hover span { visibility: visible; }"})
        QVERIFY2(page.contains(QLatin1String(rule)), rule);
    // 21 is the length of "</style></head><body>", so body starts right after that marker.
    const QString body = page.mid(page.indexOf(QLatin1String("</style></head><body>")) + 21);
    // Header and HeaderRight share a two-cell table in header form. After a rule come Left, Center
    // (33% wide) and Right cells, then Bottom in a row spanning all three.
    QCOMPARE(
        body,
        QStringLiteral(
            "<table width=\"100%\"><tr><td><h2 class=\"title\">%%%VARh,0%%%: %%%VARh,1%%%</h2>\r\n"
            "</td><td align=\"right\"><h2 class=\"title\">%%%VARhr,0%%%: %%%VARhr,1%%%</h2>\r\n</td></tr></table>\r\n"
            "<hr><table width=\"100%\" cellspacing=\"7\"><tr valign=\"top\"><td>\r\n"
            "%%%VARl,0%%%: %%%VARl,1%%%<br />\r\n</td><td width=\"33%\">\r\n"
            "%%%VARc,0%%%: %%%VARc,1%%%<br />\r\n</td><td align=\"right\">\r\n"
            "%%%VARr,0%%%: %%%VARr,1%%%<br />\r\n</td></tr><tr><td colspan=\"3\">\r\n"
            "%%%VARb,0%%%: %%%VARb,1%%%<br />\r\n</td></tr></table></body></html>\r\n"));
}

void TestPreview::templateList()
{
    // The list file uses the format "menu text,subfolder,file name". Lines with any other number
    // of pieces, including the blank one, are skipped, so three entries remain.
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    QFile list(folder + QStringLiteral("templates.cfg"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    list.write("Custom Layout,default/,default.html\n"
               "two,parts\n"
               "\n"
               "four,a/,b.html,extra\n"
               "Card,card/,card.html\n"
               "Empty name,,plain.html\n");
    list.close();
    const QList<Preview::TemplateEntry> entries = Preview::readTemplateList(folder, QStringLiteral("templates.cfg"));
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.at(1).menuText, QStringLiteral("Card"));
    // The file path is the folder joined with the subfolder and the file name, and the base URL is
    // the subfolder as a local-file URL.
    QCOMPARE(entries.at(1).filePath, folder + QStringLiteral("card/card.html"));
    QCOMPARE(entries.at(1).baseUrl, QUrl::fromLocalFile(folder + QStringLiteral("card/")));
    // An empty subfolder puts the file directly in the list's folder.
    QCOMPARE(entries.at(2).filePath, folder + QStringLiteral("plain.html"));
    // A missing list file gives an empty list.
    QVERIFY(Preview::readTemplateList(folder, QStringLiteral("missing.cfg")).isEmpty());

    QString text = QStringLiteral("kept");
    // card/card.html is never created, so reading fails and the output text must be left
    // unchanged.
    QVERIFY(!Preview::readTemplateFile(folder + QStringLiteral("card/card.html"), &text));
    QCOMPARE(text, QStringLiteral("kept"));
}

// Every shipped template exists and fills every placeholder it has from the
// default book structure: nothing of a "VAR" part is left in the page.
void TestPreview::shippedTemplatesRender()
{
    // TH_SOURCE_DIR comes from the build, so the shipped templates are read from the source tree.
    const QString folder = QStringLiteral(TH_SOURCE_DIR "/thdata/templates/");
    const QList<Preview::TemplateEntry> entries = Preview::readTemplateList(folder, QStringLiteral("templates.cfg"));
    QVERIFY(entries.size() >= 4);
    CCollectionDB db(nullptr);
    buildDefaultStructure(db);
    ItemRec item;
    db.initItem(&item);
    // The angle brackets in the title check that rendered values are escaped in the shipped
    // templates too.
    item.values[db.findField(QStringLiteral("title"))].setText(QStringLiteral("Dune <1965>"));
    item.values[db.findField(QStringLiteral("images"))].setIntList({1, 2});
    // Rating 4 must appear as four U+2605 characters, and picture 2 as its hex-named file path.
    item.values[db.findField(QStringLiteral("rating"))].setInt(4);
    // The loop starts at index 1, so the first list entry is not read as a file.
    for (int i = 1; i < entries.size(); ++i) {
        QString tmpl;
        QVERIFY2(Preview::readTemplateFile(entries.at(i).filePath, &tmpl), qPrintable(entries.at(i).filePath));
        QVERIFY(tmpl.contains(QLatin1String("%%%VAR")));
        // A template must contain no script tag and no http: or https: reference.
        QVERIFY2(!tmpl.contains(QLatin1String("<script"), Qt::CaseInsensitive), qPrintable(entries.at(i).filePath));
        QVERIFY2(!tmpl.contains(QLatin1String("http:")) && !tmpl.contains(QLatin1String("https:")),
                 qPrintable(entries.at(i).filePath));
        const QString page = Preview::renderPage(tmpl, db, &item, imagePathOf);
        // No "VAR" may remain, so every placeholder key in each template must exist in the default
        // structure.
        QVERIFY2(!page.contains(QLatin1String("VAR")), qPrintable(entries.at(i).menuText));
        QVERIFY(page.contains(QLatin1String("Dune &lt;1965&gt;")));
        QVERIFY(page.contains(QLatin1String("file:///pics/img00000002.jpg")));
        QVERIFY(page.contains(QString(4, QChar(0x2605))));
        // Each template must use the three custom properties that withPageColours defines.
        for (const char *colour : {"--th-ground", "--th-text", "--th-accent"})
            QVERIFY2(tmpl.contains(QLatin1String(colour)), colour);
    }
}

// The colour style block goes right after the opening head tag, matched without regard to case and
// attributes. Failing that it goes after the html tag, and failing both at the very start. A
// header tag does not count as head.
void TestPreview::pageColours_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("before");
    QTest::newRow("after head") << "<!DOCTYPE html><html><head><style>x</style></head>"
                                << "<!DOCTYPE html><html><head>";
    QTest::newRow("head with attributes") << "<HTML><HEAD lang=\"en\"><title>t</title>"
                                          << "<HTML><HEAD lang=\"en\">";
    QTest::newRow("after html") << "<html lang=\"de\"><body>x</body></html>"
                                << "<html lang=\"de\">";
    QTest::newRow("header is not head") << "<html><body><header>x</header>"
                                        << "<html>";
    QTest::newRow("bare") << "<p>x</p>"
                          << "";
}

void TestPreview::pageColours()
{
    QFETCH(QString, html);
    QFETCH(QString, before);
    Preview::PageColours c;
    // Ground colour 0x10, 0x20, 0x30 must appear as "#102030" as the first property of :root.
    c.ground = QColor(0x10, 0x20, 0x30);
    const QString page = Preview::withPageColours(html, c);
    QVERIFY(page.startsWith(before + QStringLiteral("<style type=\"text/css\">:root { --th-ground: #102030;")));
    // Everything after the insertion point must be unchanged.
    QVERIFY(page.endsWith(html.mid(before.size())));
}

// Status text picks the counted row. "On loan" and "On order" count as Loaned. A status starting
// with "Wanted" counts as Wanted. "Sold" and "Missed" count in no row (-1). Any other text,
// including lower case and empty, counts as in the collection. quantityCounts says whether the
// item's quantity is added.
void TestPreview::stats_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("quantityCounts");
    QTest::newRow("in collection") << "In collection" << int(CollectionStats::InCollection) << true;
    QTest::newRow("on loan") << "On loan" << int(CollectionStats::Loaned) << true;
    QTest::newRow("on order") << "On order" << int(CollectionStats::Loaned) << true;
    QTest::newRow("wanted") << "Wanted" << int(CollectionStats::Wanted) << false;
    QTest::newRow("sold") << "Sold" << -1 << false;
    QTest::newRow("missed") << "Missed" << -1 << false;
    QTest::newRow("for sale") << "For sale" << int(CollectionStats::InCollection) << true;
    QTest::newRow("lower case is other") << "on loan" << int(CollectionStats::InCollection) << true;
    QTest::newRow("prefix test") << "Wanted badly" << int(CollectionStats::Wanted) << false;
    QTest::newRow("empty") << "" << int(CollectionStats::InCollection) << true;
}

void TestPreview::stats()
{
    QFETCH(QString, status);
    QFETCH(int, row);
    QFETCH(bool, quantityCounts);
    CCollectionDB db(nullptr);
    buildDefaultStructure(db);
    // Adds an item with the given status, quantity, price, value and pictures numbered 1 to
    // images.
    auto add = [&db](const QString &stat, qint32 quantity, double price, double value, int images) {
        auto *item = new ItemRec;
        db.initItem(item);
        item->values[db.findField(QStringLiteral("stat"))].setText(stat);
        item->values[db.findField(QStringLiteral("quantity"))].setInt(quantity);
        item->values[db.findField(QStringLiteral("price"))].setDouble(price);
        item->values[db.findField(QStringLiteral("value"))].setDouble(value);
        QList<qint32> pics;
        for (int i = 1; i <= images; ++i)
            pics.append(i);
        item->values[db.findField(QStringLiteral("images"))].setIntList(pics);
        db.appendItem(item);
    };
    // The first item uses the row's status; the second is always in the collection with quantity
    // 1.
    add(status, 3, 2.5, 10.0, 2);
    add(QStringLiteral("In collection"), 1, 4.0, 1.0, 1);
    const CollectionStats s = collectionStats(db);
    // Rows 6 and 7 are quantity-weighted sums over both items whatever the status: price 3 × 2.5 +
    // 4.0 = 11.5 and value 3 × 10 + 1 = 31. The first six rows are counts that start with the
    // second item's share.
    std::array<double, 8> expected{2, 3, 1, 1, 0, 0, 3 * 2.5 + 4.0, 3 * 10.0 + 1.0};
    if (row >= 0)
        expected[size_t(row)] += 1;
    if (quantityCounts)
        expected[CollectionStats::Quantity] += 3;
    for (int r = 0; r < CollectionStats::kRows; ++r)
        QCOMPARE(s.totals[size_t(r)], expected[size_t(r)]);
    // The first six bars are scaled so the largest is 150: for "sold" the largest count is 3, so a
    // count of 2 gets a bar of 100.
    const double most = *std::max_element(expected.begin(), expected.begin() + 6);
    for (int r = 0; r < 6; ++r)
        QCOMPARE(s.bars[size_t(r)], 150.0 * expected[size_t(r)] / most);
    // The price and valuation bars are each scaled on their own, so with a nonzero sum they are
    // full length.
    QCOMPARE(s.bars[CollectionStats::TotalPrice], 150.0);
    QCOMPARE(s.bars[CollectionStats::Valuation], 150.0);
    QCOMPARE(CollectionStats::label(CollectionStats::Valuation), QStringLiteral("Sum. Valuation"));
}

void TestPreview::statsWithoutFields()
{
    // No status, quantity, price or value field (and a "price" of the wrong type):
    // every item is in the collection with quantity 1; empty: bars of 0 over M = 1.
    CCollectionDB db(nullptr);
    // Every field here is a String; the text "Wanted" set on the third field must leave the Wanted
    // total at 0.
    db.fields = {field(FT::String, QStringLiteral("title")), field(FT::String, QStringLiteral("price")),
                 field(FT::String, QStringLiteral("stat"))};
    CollectionStats empty = collectionStats(db);
    QCOMPARE(empty.totals[CollectionStats::Items], 0.0);
    QCOMPARE(empty.bars[CollectionStats::Items], 0.0);
    // With no items, the counts and their bars are 0 while the price bar still reads 150.
    QCOMPARE(empty.bars[CollectionStats::TotalPrice], 150.0);
    for (int i = 0; i < 2; ++i) {
        auto *item = new ItemRec;
        db.initItem(item);
        item->values[2].setText(QStringLiteral("Wanted"));
        db.appendItem(item);
    }
    const CollectionStats s = collectionStats(db);
    QCOMPARE(s.totals[CollectionStats::InCollection], 2.0);
    QCOMPARE(s.totals[CollectionStats::Quantity], 2.0);
    QCOMPARE(s.totals[CollectionStats::Wanted], 0.0);
    QCOMPARE(s.totals[CollectionStats::TotalPrice], 0.0);
    // Two items, both counted in the collection, give the largest count and so a full bar of 150.
    QCOMPARE(s.bars[CollectionStats::Items], 150.0);
    // A whole count prints without decimals.
    QCOMPARE(s.valueText(CollectionStats::Items), QStringLiteral("2"));

    // Sums show in full, without a sum's rounding noise.
    CollectionStats sums;
    sums.totals[CollectionStats::TotalPrice] = 1234567.89;
    // 0.1 + 0.2 is not exactly 0.3 as a double; valueText must still print "0.3", and 1234567.89
    // must print with every digit.
    sums.totals[CollectionStats::Valuation] = 0.1 + 0.2;
    QCOMPARE(sums.valueText(CollectionStats::TotalPrice), QStringLiteral("1234567.89"));
    QCOMPARE(sums.valueText(CollectionStats::Valuation), QStringLiteral("0.3"));
}

// styleIndex maps a style byte to an index from 0 to 8: normal, hidden, the three single styles,
// the three pairs and all three. Hidden combined with anything else, or a bit outside these, maps
// to 0. styleFlags maps an index back to its byte.
void TestPreview::styleTable_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("written");
    QTest::newRow("normal") << 0x00 << 0 << 0x00;
    QTest::newRow("hidden") << 0x01 << 1 << 0x01;
    QTest::newRow("bold") << 0x80 << 2 << 0x80;
    QTest::newRow("italic") << 0x40 << 3 << 0x40;
    QTest::newRow("underline") << 0x20 << 4 << 0x20;
    QTest::newRow("bold italic") << 0xC0 << 5 << 0xC0;
    QTest::newRow("bold underline") << 0xA0 << 6 << 0xA0;
    QTest::newRow("italic underline") << 0x60 << 7 << 0x60;
    QTest::newRow("all three") << 0xE0 << 8 << 0xE0;
    QTest::newRow("hidden and bold loads as normal") << 0x81 << 0 << 0x00;
    QTest::newRow("stray bit") << 0x02 << 0 << 0x00;
}

void TestPreview::styleTable()
{
    QFETCH(int, flags);
    QFETCH(int, index);
    QFETCH(int, written);
    QCOMPARE(LayoutRows::styleIndex(flags), index);
    QCOMPARE(LayoutRows::styleFlags(index), written);
    // Through the rows: the byte loads into the box and is written back.
    QList<FieldDef> fields{field(FT::String, QStringLiteral("a"), QString(), 1, 0, flags | (flags << 8))};
    LayoutRows::apply(fields, LayoutRows::rowsOf(fields));
    QCOMPARE(fields.at(0).previewStyle, written | (written << 8));
}

void TestPreview::layoutRows()
{
    // Orders are d 2, b 5, c 5 and a 100. The icon and the FT::Code12 field get no row. "a" has
    // the out-of-range section 9. b's caption byte is bold (index 2) and d's value byte is italic
    // (index 3).
    QList<FieldDef> fields{field(FT::String, QStringLiteral("a"), QString(), 100, 9),
                           field(FT::Icon, QStringLiteral("icon"), QString(), 7, 3, 0x81),
                           field(FT::String, QStringLiteral("b"), QString(), 5, Preview::Header, 0x0080),
                           field(FT::Code12, QStringLiteral("twelve"), QString(), 50, 2, 0x0101),
                           field(FT::Rating, QStringLiteral("c"), QString(), 5, Preview::Left),
                           field(FT::String, QStringLiteral("d"), QString(), 2, Preview::Bottom, 0x4000)};
    const QList<FieldDef> before = fields;
    QList<LayoutRows::Row> rows = LayoutRows::rowsOf(fields);
    QList<int> order;
    for (const LayoutRows::Row &r : rows)
        order.append(r.field);
    // By order, equal orders in structure order; icon and type 12 have no row.
    QCOMPARE(order, (QList<int>{5, 2, 4, 0}));
    QCOMPARE(rows.at(3).position, 0); // section 9 is out of range
    QCOMPARE(rows.at(1).position, int(Preview::Header));
    QCOMPARE(rows.at(1).captionStyle, 2);
    QCOMPARE(rows.at(0).valueStyle, 3);

    // "a" dragged to the top and put in the header, "d" made hidden.
    rows.move(3, 0);
    rows[0].position = Preview::Header;
    // Value style index 1 is hidden, so d's value byte becomes 0x01 and its italic is replaced:
    // previewStyle 0x0100.
    rows[1].valueStyle = 1;
    rows[2].position = 17; // a position outside the list writes 0
    LayoutRows::apply(fields, rows);
    QCOMPARE(fields.at(0).previewOrder, 1);
    QCOMPARE(fields.at(0).previewSection, int(Preview::Header));
    QCOMPARE(fields.at(5).previewOrder, 2);
    QCOMPARE(fields.at(5).previewStyle, 0x0100);
    QCOMPARE(fields.at(2).previewOrder, 3);
    QCOMPARE(fields.at(2).previewSection, 0);
    QCOMPARE(fields.at(4).previewOrder, 4);
    // Fields without a row, the icon and the Code12 field, are left exactly as they were.
    QCOMPARE(fields.at(1), before.at(1));
    QCOMPARE(fields.at(3), before.at(3));
    // "a" now leads the header.
    const QString header = Preview::templateArea(fields, Preview::Header, true);
    QVERIFY(header.startsWith(QLatin1String("<h2 class=\"title\">%%%VARa,0%%%")));
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPreview)
#include "tst_preview.moc"
