// The reports: the PDF list's table, the HTML collection's index and item
// pages, written into a temporary folder and read back.
#include "data/collectiondb.h"
#include "data/storage.h"
#include "setup/defaultstructure.h"
#include "data/valuetext.h"
#include "output/previewtemplate.h"
#include "output/reportbuilder.h"
#include "testkit/collectionbuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

namespace {

QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Three books; the first one's values hold markup, its rating is 3.
std::unique_ptr<CCollectionDB> books()
{
    // The collection is made without a storage, so it has no image store; the collection name
    // carries markup that indexPage expects escaped inside the page title.
    auto db = std::make_unique<CCollectionDB>(nullptr);
    makeBooks(db.get(), {"<b>Bold</b> & \"quoted\"", "Plain", "Émile"}, QStringLiteral("Mine <i>all</i>"));
    // A rating of 3 is what the tests expect to see as three filled-star entities in a cell, with
    // no empty-star entity beside them.
    db->items[0]->values[db->findField("rating")].setInt(3);
    // The publisher carries a script tag: the PDF table drops this column entirely, and the HTML
    // pages must show it escaped.
    db->items[0]->values[db->findField("publ")].setText(QStringLiteral("<script>x()</script>"));
    // The double space and the markup in the first author are checked on the item page as "A
    // &lt;u&gt;B&lt;/u&gt;; C": whitespace is simplified, markup escaped, and entries joined with
    // "; ".
    db->items[0]->values[db->findField("authors")].setTextList({QStringLiteral("A  <u>B</u>"), QStringLiteral("C")});
    return db;
}

// A table of title, publisher, rating and authors; the publisher narrowed to 0.
Report::Table table(const CCollectionDB &db)
{
    // Columns are appended in the order title, publ, rating, authors, thumb, so tests reach them
    // as t.columns[0] to [4] by these positions; each visual value starts equal to its position,
    // and tests reorder by changing only visual.
    Report::Table t;
    int visual = 0;
    for (const char *key : {"title", "publ", "rating", "authors", "thumb"}) {
        Report::Column c;
        // Headers come from the field captions, so the tests look for captions such as "Title" and
        // "Publisher", not keys.
        c.field = db.findField(QLatin1String(key));
        c.header = db.fields.at(c.field).caption;
        // Width 0 narrows the publisher away in the PDF list only; the HTML index still shows that
        // column.
        c.width = QLatin1String(key) == QLatin1String("publ") ? 0 : 80;
        c.visual = visual++;
        t.columns.append(c);
    }
    // Rows are item indices into db.items; here all three books in stored order.
    t.rows = {0, 1, 2};
    return t;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT
private slots:
    void cellHtml_data();
    void cellHtml();
    void pdfTableLeavesNarrowColumns();
    void pdfTableFollowsTheShownOrder();
    void indexPage();
    void indexOrderAndHidden();
    void itemPagesAndCancel();
    void pictures();
    void hostileKeys_data();
    void hostileKeys();
    void pdfFile_data();
    void pdfFile();
    void pdfProgressFromTheStart();
    void pdfCancelLeavesNoFile_data();
    void pdfCancelLeavesNoFile();
};

void TestReport::cellHtml_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    // An empty value becomes a non-breaking space rather than nothing.
    QTest::newRow("empty") << ""
                           << "&nbsp;";
    QTest::newRow("markup") << "<b>x</b> & y"
                            << "&lt;b&gt;x&lt;/b&gt; &amp; y";
    // Three U+2605 characters must come out as numeric entities, not as raw characters.
    QTest::newRow("stars") << QString(3, QChar(0x2605)) << "&#9733;&#9733;&#9733;";
    QTest::newRow("quotes") << "\"a\" 'b'"
                            << "&quot;a&quot; &#39;b&#39;";
}

void TestReport::cellHtml()
{
    QFETCH(QString, text);
    // QTEST compares the result with the "html" column of the current data row.
    QTEST(Report::cellHtml(text), "html");
}

void TestReport::pdfTableLeavesNarrowColumns()
{
    auto db = books();
    QTextDocument doc;
    // The document is handed to pdfListHtml; the pictures test shows that images are registered on
    // it as resources.
    const QString html = Report::pdfListHtml(*db, table(*db), &doc);
    QVERIFY(html.contains("<th>Title</th>"));
    QVERIFY(!html.contains("<th>Publisher</th>"));
    // No "script" anywhere proves the narrowed publisher column is left out, cells included, not
    // merely its header.
    QVERIFY(!html.contains("script"));
    QVERIFY(html.contains("&lt;b&gt;Bold&lt;/b&gt; &amp; &quot;quoted&quot;"));
    QVERIFY(html.contains("<td>&#9733;&#9733;&#9733;</td>"));
    // No raw bold tag means the markup in the first title was escaped, not passed through.
    QVERIFY(!html.contains("<b>"));
    QVERIFY(!html.contains("&#9734;"));
    // The document shows the text as written.
    doc.setHtml(html);
    QVERIFY(doc.toPlainText().contains("<b>Bold</b> & \"quoted\""));
}

void TestReport::pdfTableFollowsTheShownOrder()
{
    // Columns moved on screen: authors first, then rating, then title.
    auto db = books();
    Report::Table t = table(*db);
    t.columns[0].visual = 2; // title
    t.columns[2].visual = 1; // rating
    t.columns[3].visual = 0; // authors
    t.columns[4].visual = 3; // thumb
    QTextDocument doc;
    const QString html = Report::pdfListHtml(*db, t, &doc);
    const qsizetype authors = html.indexOf("<th>Authors</th>");
    const qsizetype rating = html.indexOf("<th>Rating</th>");
    const qsizetype title = html.indexOf("<th>Title</th>");
    // Headers must follow ascending visual value, authors 0, rating 1, title 2, thumb 3, whatever
    // the model order; the start of the HTML is printed on failure.
    QVERIFY2(authors >= 0 && rating > authors && title > rating, qPrintable(html.left(600)));
    // Cells obey the same order as headers: in the first row the rating cell comes before the
    // title cell.
    QVERIFY(html.indexOf("<td>&#9733;&#9733;&#9733;</td>") < html.indexOf("<td>&lt;b&gt;Bold"));
}

void TestReport::indexPage()
{
    auto db = books();
    // The same table as the PDF test, so the differences between the two reports show in the
    // checks below.
    const QString html = Report::htmlIndexPage(*db, table(*db));
    QVERIFY(html.contains("<title>Mine &lt;i&gt;all&lt;/i&gt;</title>"));
    // The narrowed column is in the index; the thumbnail column is not.
    QVERIFY(html.contains("<th>Publisher</th>"));
    QVERIFY(html.contains("&lt;script&gt;x()&lt;/script&gt;"));
    QVERIFY(!html.contains("<th>Thumbnail</th>"));
    // The first model column's cell links to items/item<row>.html, where the number is the row's
    // item index.
    QVERIFY(
        html.contains("<td><a href=\"items/item0.html\">&lt;b&gt;Bold&lt;/b&gt; &amp; &quot;quoted&quot;</a></td>"));
    // Non-ASCII text passes through unescaped.
    QVERIFY(html.contains("<td><a href=\"items/item2.html\">Émile</a></td>"));
    QVERIFY(html.contains("<td>&#9733;&#9733;&#9733;</td>"));
    QVERIFY(!html.contains("<b>"));
    QVERIFY(!html.contains("<script>"));
}

void TestReport::indexOrderAndHidden()
{
    auto db = books();
    Report::Table t = table(*db);
    t.columns[1].hidden = true; // publisher hidden
    // With title at 3 and authors at 0, the shown order is authors, rating, title, and the
    // thumbnail is never in the index.
    t.columns[0].visual = 3; // title moved after the authors
    t.columns[3].visual = 0;
    const QString html = Report::htmlIndexPage(*db, t);
    QVERIFY(!html.contains("<th>Publisher</th>"));
    QVERIFY(html.indexOf("<th>Authors</th>") < html.indexOf("<th>Title</th>"));
    // Title is now the last column in the index, so its linked cell closes the row.
    QVERIFY(html.contains("<a href=\"items/item1.html\">Plain</a></td></tr>"));
    // The first model column hidden: no cell carries a link.
    t.columns[0].hidden = true;
    QVERIFY(!Report::htmlIndexPage(*db, t).contains("<a href"));
}

void TestReport::itemPagesAndCancel()
{
    QTemporaryDir dir;
    auto db = books();
    const QString tmpl = Preview::generatedTemplate(db->fields);
    // The nested folder does not exist yet; the writer has to create it with its parents.
    const QString folder = dir.filePath("deep/report");
    int calls = 0;
    // Returning done <= total continues normally but cancels if done ever exceeds total, and a
    // cancel would break the Written check.
    const Report::HtmlOutcome o = Report::writeHtmlCollection(*db, table(*db), tmpl, folder, [&](int done, int total) {
        ++calls;
        return done <= total;
    });
    QCOMPARE(o.status, Report::HtmlOutcome::Written);
    // One page per row of the table.
    QCOMPARE(o.pages, 3);
    QVERIFY(calls >= 2);
    QVERIFY(QFileInfo(folder + "/items/images").isDir());
    QVERIFY(readAll(folder + "/index.html").contains("items/item1.html"));
    const QString page = readAll(folder + "/items/item0.html");
    QVERIFY(page.contains("&lt;b&gt;Bold&lt;/b&gt;"));
    QVERIFY(page.contains("&lt;script&gt;"));
    QVERIFY(!page.contains("<script>"));
    QVERIFY(page.contains("&#9733;&#9733;&#9733;"));
    // The stars on item pages are also written as entities, never as the raw character.
    QVERIFY(!page.contains(QChar(0x2605)));
    QVERIFY(page.contains("A &lt;u&gt;B&lt;/u&gt;; C")); // simplified and escaped
    QVERIFY(readAll(folder + "/items/item2.html").contains("Émile"));

    // A cancel at once leaves the index and says so.
    const QString second = dir.filePath("second");
    // A callback that always refuses cancels at its first call: nothing but the index is written,
    // the page count is 0, and the status says Cancelled.
    const Report::HtmlOutcome c = Report::writeHtmlCollection(*db, table(*db), tmpl, second,
                                                              [](int, int) { return false; });
    QCOMPARE(c.status, Report::HtmlOutcome::Cancelled);
    QCOMPARE(c.pages, 0);
    QVERIFY(QFile::exists(second + "/index.html"));

    // A folder that cannot be made.
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QCOMPARE(Report::writeHtmlCollection(*db, table(*db), tmpl, dir.filePath("file/sub")).status,
             Report::HtmlOutcome::CannotCreate);
}

void TestReport::pictures()
{
    // A book whose thumbnail (an Icon) names picture 1 of the image store.
    QTemporaryDir dir;
    CStorage storage;
    CCollectionDB db(&storage);
    buildDefaultStructure(db);
    // The image folder of the storage follows the collection's location, so the location must be
    // set before mkpath and imageFileName are used.
    db.location = CollectionLocation::ofFile(dir.filePath("Shelf.bth"));
    QVERIFY(QDir().mkpath(storage.imageFolder()));
    QImage picture(120, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QVERIFY(picture.save(storage.imageFileName(1), "JPG"));
    // Two books, and only the second gets a thumbnail, so both the picture case and the empty case
    // are covered.
    for (int i = 0; i < 2; ++i) {
        auto *item = new ItemRec;
        db.initItem(item);
        item->values[db.findField("title")].setText(QStringLiteral("Book %1").arg(i));
        db.appendItem(item);
    }
    IconValue icon;
    icon.imageNo = 1;
    // The icon is 100 x 60; in the PDF it is fitted into 80 x 80, 100 * 0.8 = 80 and 60 * 0.8 =
    // 48, then drawn at half that, 40 x 24.
    icon.icon = picture.scaled(100, 60);
    db.items[1]->values[db.findField("thumb")].setIcon(icon);
    // Visible columns are rebuilt before storedTable takes the table from the collection.
    db.rebuildVisibleColumns();

    // PDF: the thumbnail at half its size within 80 x 80, as a document resource.
    Report::Table t = Report::storedTable(db);
    QTextDocument doc;
    const QString pdf = Report::pdfListHtml(db, t, &doc);
    // Image names in the PDF follow the row, i<row>.jpg, so the second book is i1 and the first
    // book, without an icon, has none.
    QVERIFY2(pdf.contains("<img width=\"40\" height=\"24\" src=\"mydata://i1.jpg\" />"), qPrintable(pdf.left(2000)));
    QVERIFY(!pdf.contains("mydata://i0.jpg"));
    // The resource stored on the document is the 80 x 48 fitted image, not the 40 x 24 display
    // size.
    QCOMPARE(doc.resource(QTextDocument::ImageResource, QUrl("mydata://i1.jpg")).value<QImage>().size(), QSize(80, 48));

    // HTML: a template placing the icon; the picture is copied beside the pages.
    const QString tmpl = QStringLiteral("<p>%%%VARtitle,1%%%</p>%%%VARthumb,1,1,200,150,<div>,</div>%%%");
    const QString folder = dir.filePath("report");
    const Report::HtmlOutcome o = Report::writeHtmlCollection(db, t, tmpl, folder);
    QCOMPARE(o.pages, 2);
    // One picture file copied, for the one book that has a thumbnail.
    QCOMPARE(o.pictures, 1);
    const QString name = QFileInfo(storage.imageFileName(1)).fileName();
    // The copy keeps the store's file name under items/images, and the page refers to it relative
    // to the items folder.
    QVERIFY(QFile::exists(folder + "/items/images/" + name));
    QCOMPARE(readAll(folder + "/items/item1.html"),
             "<p>Book 1</p><div><img style=\"max-width: 200px; max-height: 150px;\" src=\"images/" + name
                 + "\"></div>");
    // For a book without an icon the placeholder yields nothing at all, its surrounding div
    // included.
    QCOMPARE(readAll(folder + "/items/item0.html"), QStringLiteral("<p>Book 0</p>"));
    // An existing copy is left as it is.
    QVERIFY(Report::writeHtmlCollection(db, t, tmpl, folder).pictures == 0);
}

void TestReport::hostileKeys_data()
{
    // Field keys from a file: the markup in them must not reach a page.
    QTest::addColumn<QString>("key");
    // Each key tries to close the placeholder early, with a comma or with the %%% marker, so the
    // rest would be read as page text.
    QTest::newRow("comma ends the placeholder") << "x,<img src=x onerror=alert(1)>";
    QTest::newRow("marker ends the placeholder")
        << "x%%%<meta http-equiv=\"refresh\" content=\"0;url=file:///etc/passwd\">%%%";
    QTest::newRow("markup only") << "<img src=x onerror=alert(1)>";
    // "titl" is a prefix of the title key, so a lookup by prefix would show the wrong field.
    QTest::newRow("prefix of another key") << "titl";
}

void TestReport::hostileKeys()
{
    QFETCH(QString, key);
    QTemporaryDir dir;
    auto db = books();
    // The table is built before the key is changed, because findField("publ") would no longer find
    // the field afterwards.
    const Report::Table t = table(*db);
    const int f = db->findField("publ");
    db->fields[f].key = key;
    db->fields[f].caption = QStringLiteral("Publisher");
    const QString tmpl = Preview::generatedTemplate(db->fields);
    // Item 1 is "Plain", whose publisher carries no markup of its own, so any markup on the page
    // can only come from the key.
    const QString page = Preview::renderPage(tmpl, *db, db->items.at(1).get(), Preview::ImagePath());
    QVERIFY2(!page.contains("<img src=x") && !page.contains("<meta http-equiv=\"refresh"), qPrintable(page));
    // No leftover marker shows that the key did not split its placeholder.
    QVERIFY(!page.contains("%%%"));
    // Every field still shows: the title and the publisher's caption.
    QVERIFY2(page.contains("Plain"), qPrintable(page));
    QVERIFY(page.contains("Publisher"));
    const Report::HtmlOutcome o = Report::writeHtmlCollection(*db, t, tmpl, dir.filePath("r"));
    QCOMPARE(o.status, Report::HtmlOutcome::Written);
    // Both the index and the first item page are read back, since both are made from field data.
    for (const QString &file : {dir.filePath("r/index.html"), dir.filePath("r/items/item0.html")}) {
        const QString html = readAll(file);
        QVERIFY2(!html.contains("<img src=x") && !html.contains("<meta http-equiv=\"refresh"), qPrintable(file));
    }
}

void TestReport::pdfFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    // A name without a suffix gets ".pdf" appended; a name with its own suffix is kept as given.
    QTest::newRow("no suffix") << "report"
                               << "report.pdf";
    QTest::newRow("own suffix") << "report.txt"
                                << "report.txt";
}

void TestReport::pdfFile()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QTemporaryDir dir;
    auto db = books();
    QString path;
    // An empty Progress is accepted, and the path actually written is returned through the last
    // argument.
    QVERIFY(Report::writePdfListReport(*db, table(*db), dir.filePath(name), Report::Progress(), &path));
    QCOMPARE(path, dir.filePath(written));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A PDF starts with "%PDF-"; more than 1000 bytes shows that a table was drawn, not only an
    // empty shell.
    QVERIFY(f.read(5) == "%PDF-");
    QVERIFY(f.size() > 1000);
    // A cancel writes nothing.
    QVERIFY(!Report::writePdfListReport(*db, table(*db), dir.filePath("gone.pdf"), [](int, int) { return false; }));
    QVERIFY(!QFile::exists(dir.filePath("gone.pdf")));
}

namespace {

// A list of 700 varied books, several pages long.
std::unique_ptr<CCollectionDB> longList()
{
    auto db = std::make_unique<CCollectionDB>(nullptr);
    // The collection's visible columns are rebuilt so that storedTable yields a table to print.
    makeLargeCollection(*db, 700, false);
    db->rebuildVisibleColumns();
    return db;
}

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so any temporary file left beside the report is caught.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

// The progress comes before anything is laid out or written, rises, and
// ends with the whole; the file has a page for every part of the list.
void TestReport::pdfProgressFromTheStart()
{
    QTemporaryDir dir;
    auto db = longList();
    const QString path = dir.filePath("list.pdf");
    QList<QPair<int, int>> calls;
    QStringList filesAtFirstCall;
    QVERIFY(Report::writePdfListReport(*db, Report::storedTable(*db), path, [&](int done, int total) {
        // The folder is captured at the first callback, which must come before anything is
        // written.
        if (calls.isEmpty())
            filesAtFirstCall = filesIn(dir.path());
        calls.append({done, total});
        return true;
    }));
    QVERIFY(calls.size() > 10);
    QCOMPARE(calls.first().first, 0);
    QVERIFY(filesAtFirstCall.isEmpty());
    // Total is taken from the first call; at least 700 steps means no fewer steps than rows.
    const int total = calls.first().second;
    QVERIFY(total >= 700);
    for (int i = 1; i < calls.size(); ++i) {
        QCOMPARE(calls.at(i).second, total);
        // Total stays fixed and done never goes down.
        QVERIFY(calls.at(i).first >= calls.at(i - 1).first);
    }
    QCOMPARE(calls.last().first, total);
    // The calls while drawing: one for each page.
    const QByteArray pdf = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QVERIFY(pdf.startsWith("%PDF-"));
    // The newline after "/Page" keeps the "/Type /Pages" entry out of the count of pages.
    const int pages = int(pdf.count("/Type /Page\n"));
    QVERIFY2(pages > 5, qPrintable(QString::number(pages)));
    // Only the report remains: no temporary file is left behind.
    QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("list.pdf")});
}

// A cancel at any point leaves no file, or the earlier one of that name as it was.
void TestReport::pdfCancelLeavesNoFile_data()
{
    QTest::addColumn<double>("at"); // the call that cancels, as a share of all calls
    QTest::addColumn<bool>("earlier"); // a file of that name is there before
    QTest::newRow("at once") << 0.0 << false;
    QTest::newRow("reading the rows") << 0.1 << false;
    QTest::newRow("drawing the pages") << 0.6 << false;
    QTest::newRow("on the last page") << 0.999 << false;
    QTest::newRow("drawing, over an earlier file") << 0.6 << true;
}

void TestReport::pdfCancelLeavesNoFile()
{
    QFETCH(double, at);
    QFETCH(bool, earlier);
    QTemporaryDir dir;
    auto db = longList();
    const Report::Table t = Report::storedTable(*db);
    int all = 0;
    // A first complete run counts every progress call; the callback always returns true. The file
    // is then removed so it does not show up in the later folder listing.
    QVERIFY(Report::writePdfListReport(*db, t, dir.filePath("whole.pdf"), [&](int, int) { return ++all > 0; }));
    QVERIFY(QFile::remove(dir.filePath("whole.pdf")));
    // With all = 100 calls, at 0.6 gives int(0.6 * 99) = 59; at 0.999 gives 98, which the cap of
    // all - 2 also allows; at 0 the first call cancels.
    const int stopAt = qMin(all - 2, int(at * (all - 1)));
    const QString path = dir.filePath("list.pdf");
    if (earlier) {
        // The file closes at the end of this block, so "earlier" is on disk before the report is
        // written over it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier");
    }
    int calls = 0;
    // The callback allows calls 0 to stopAt - 1 and refuses call number stopAt, so the write must
    // return false.
    QVERIFY(!Report::writePdfListReport(*db, t, path, [&](int, int) { return calls++ < stopAt; }));
    // stopAt + 1 calls shows that nothing more is called after the cancel.
    QCOMPARE(calls, stopAt + 1);
    QCOMPARE(filesIn(dir.path()), earlier ? QStringList{QStringLiteral("list.pdf")} : QStringList());
    if (earlier)
        QCOMPARE(readAll(path), QStringLiteral("earlier"));
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
