/*
 * Checks the book lookup from end to end: the StorePages readers that pull covers, book facts and
 * result lists out of pages parsed into an HtmlTree, the keyword, ISBN and TypingWatch helpers,
 * each lookup source run through CLookupSession against a local LookupServer, the CLookupFetcher
 * limits on size, time and broken answers, the HtmlTree bounds on depth, memory and time, and
 * LookupItem turning found facts into a collection item. LookupServer answers each request by its
 * exact path and query from answers, and records what it was asked in paths and requests. Source
 * tests take settings from settingsFor, start a search or fetchItem, and wait on the session's
 * signals with QSignalSpy. One TestHome lives from initTestCase to cleanupTestCase.
 */
#include "app/appsettings.h"
#include "data/collectiondb.h"
#include "data/storage.h"
#include "lookup/htmltree.h"
#include "lookup/isbn.h"
#include "lookup/lookupfetcher.h"
#include "lookup/lookupitem.h"
#include "lookup/lookupprefs.h"
#include "lookup/lookupsession.h"
#include "lookup/lookupsource.h"
#include "lookup/storepages.h"
#include "lookup/typingwatch.h"
#include "collectionbuilder.h"
#include "lookupserver.h"
#include "testenv.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Encodes a solid image of the given size as JPEG bytes in memory, so the server serves real
// pictures and tests can check the decoded size, as openLibrary does with its 200x300 cover.
QByteArray jpeg(const QColor &colour, QSize size = QSize(60, 90))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Wraps a body in an Answer with a JSON content type; the status defaults to 200 and can be set
// for error answers.
Answer json(const QByteArray &body, int status = 200)
{
    return Answer{status, body, "application/json"};
}
// html and picture keep status 200 and differ only in the content type.
Answer html(const QByteArray &body)
{
    return Answer{200, body, "text/html"};
}
Answer picture(const QByteArray &body)
{
    return Answer{200, body, "image/jpeg"};
}

// A hostile page of the page reader's fuzz corpus.
QByteArray hostilePage(const QString &name)
{
    // A missing file gives empty bytes, which hostilePages rejects with its size check.
    QFile f(QStringLiteral(TH_SOURCE_DIR "/fuzz/corpus/pages/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestLookup : public QObject
{
    Q_OBJECT
private:
    // Made in initTestCase and deleted in cleanupTestCase, so it spans every test.
    TestHome *home = nullptr;
    // Root of the app data folders that settingsFor builds; it lives as long as the test object.
    QTemporaryDir data;

    // Settings whose hosts.cfg points at server.
    std::unique_ptr<CAppSettings> settingsFor(const LookupServer &server)
    {
        // The app data folder sits under data and pointHosts writes hosts.cfg into it; badAnswers
        // rewrites that same file to send one source to a closed port.
        auto s = std::make_unique<CAppSettings>(nullptr, data.path() + QStringLiteral("/thdata/"));
        server.pointHosts(s->appDataFolder);
        return s;
    }

private slots:
    void initTestCase()
    {
        home = new TestHome;
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    }
    void cleanupTestCase() { delete home; }

    // --- The store's product page: every rule on one page. ---
    void productPageWalk()
    {
        // The fixture carries every rule the product reader knows, so one walk checks them all;
        // covers collects the cover addresses found on the page.
        HtmlTree tree(readFixture(QStringLiteral("store-product.html")));
        StoreItemInfo info;
        QStringList covers;
        StorePages::readProductPage(tree.root(), info, &covers);
        QCOMPARE(covers, QStringList{QStringLiteral("/images/abc.jpg")});
        QCOMPARE(info.title, QStringLiteral("Some Title"));
        QCOMPARE(info.format, QStringLiteral("Kindle Edition")); // the title line's span, after the bullets
        QCOMPARE(info.rating, 45);
        QCOMPARE(info.authors,
                 (QStringList{QStringLiteral("Jane Doe"), QStringLiteral("John Roe"), QStringLiteral("Ann Poe")}));
        QCOMPARE(info.pages, 320); // both bindings matched; the later one wins
        QCOMPARE(info.publisher, QStringLiteral("Some House"));
        QCOMPARE(info.edition, QStringLiteral("2 edition"));
        QCOMPARE(info.year, 2010);
        QCOMPARE(info.language, QStringLiteral("English"));
        QCOMPARE(info.isbn, QStringLiteral("9780306406157"));
        QCOMPARE(info.description, QStringLiteral("A gripping tale & more."));
        QCOMPARE(info.price, 12.99);
    }

    void productBullets_data()
    {
        QTest::addColumn<QString>("bullet");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("pages");
        QTest::addColumn<QString>("publisher");
        QTest::addColumn<QString>("edition");
        QTest::addColumn<int>("year");
        // Fields no bullet gives stay -1 for pages and year, while a Publisher bullet without a
        // date sets the year to 0. With "hardcover: 12 x 400 pages" the last number gives 400
        // pages and the format comes out capitalised.
        QTest::newRow("paperback") << "Paperback: 320 pages"
                                   << "Paperback" << 320 << ""
                                   << "" << -1;
        QTest::newRow("hardcover, last number wins") << "hardcover: 12 x 400 pages"
                                                     << "Hardcover" << 400 << ""
                                                     << "" << -1;
        QTest::newRow("year in parentheses") << "Publisher: Some House (2010)"
                                             << "" << -1 << "Some House"
                                             << "" << 0;
        QTest::newRow("publisher only") << "Publisher: Big House"
                                        << "" << -1 << "Big House"
                                        << "" << 0;
        // "Publisher: A; 3rd (June 2, 1999)" splits at the semicolon into publisher "A" and
        // edition "3rd", and the year is taken from the parentheses.
        QTest::newRow("edition and year") << "Publisher: A; 3rd (June 2, 1999)"
                                          << "" << -1 << "A"
                                          << "3rd" << 1999;
        QTest::newRow("not in a list") << ""
                                       << "" << -1 << ""
                                       << "" << -1;
    }
    void productBullets()
    {
        QFETCH(QString, bullet);
        QFETCH(QString, format);
        QFETCH(int, pages);
        QFETCH(QString, publisher);
        QFETCH(QString, edition);
        QFETCH(int, year);
        // The bullet goes into a list inside a div, and a second list with "Paperback: 999 pages"
        // follows outside it; no row expects 999, so that second list is never read, not even when
        // the first bullet is empty.
        const QByteArray page = "<html><body><div><ul><li>" + bullet.toUtf8()
                                + "</li></ul></div><ul><li>Paperback: 999 pages</li></ul></body></html>";
        HtmlTree tree(page);
        StoreItemInfo info;
        StorePages::readProductPage(tree.root(), info);
        QCOMPARE(info.format, format);
        QCOMPARE(info.pages, pages);
        QCOMPARE(info.publisher, publisher);
        QCOMPARE(info.edition, edition);
        QCOMPARE(info.year, year);
    }

    void conversions()
    {
        // The size marker between the name and the extension is cut: "abc._SL500_.jpg" becomes
        // "abc.jpg".
        QCOMPARE(StorePages::coverRequestAddress(QStringLiteral("http://h/abc._SL500_.jpg")),
                 QStringLiteral("http://h/abc.jpg"));
        QCOMPARE(StorePages::coverRequestAddress(QStringLiteral("http://h/plain.png")), QStringLiteral("jpg"));
        // Ratings are held in tenths: "4.5 out of 5 stars" gives 45, text without a number gives
        // 0, and starsOf rounds to whole stars, 45 to 5 and 44 to 4.
        QCOMPARE(StorePages::ratingFromTitle(QStringLiteral("4.5 out of 5 stars")), 45);
        QCOMPARE(StorePages::ratingFromTitle(QStringLiteral("no stars")), 0);
        QCOMPARE(LookupItem::starsOf(45), 5);
        QCOMPARE(LookupItem::starsOf(44), 4);
        QCOMPARE(StorePages::priceFromText(QStringLiteral("$1,234.56")), 0.0);
        // Words and trailing blanks around the number are ignored: "EUR 7.50 " gives 7.5.
        QCOMPARE(StorePages::priceFromText(QStringLiteral("EUR 7.50 ")), 7.5);
        // The address is cut at its last '?', so "ref=x?y" keeps "ref=x"; a '?' at the very start
        // leaves the text whole.
        QCOMPARE(StorePages::productAddress(QStringLiteral("http://h/dp/1?ref=x?y")),
                 QStringLiteral("http://h/dp/1?ref=x"));
        QCOMPARE(StorePages::productAddress(QStringLiteral("?only")), QStringLiteral("?only"));
    }

    void resultPageWalk()
    {
        HtmlTree tree(readFixture(QStringLiteral("store-results.html")));
        StorePages::ResultLists lists;
        StorePages::readResultPage(tree.root(), lists);
        // Titles keep their inner runs of blanks here; the session squeezes them, as bookstore's
        // "Second Book" shows. The third title has no picture, so there are three addresses but
        // two thumbnails, and the session later drops that result.
        QCOMPARE(lists.titles, (QStringList{QStringLiteral("First Book"), QStringLiteral("Second   Book"),
                                            QStringLiteral("Third Book without a picture")}));
        QCOMPARE(lists.thumbnails.size(), 2);
        QCOMPARE(lists.addresses.size(), 3);
        // Result addresses stay relative and keep their query; bookstore shows the session making
        // them absolute without it.
        QCOMPARE(lists.addresses.first(), QStringLiteral("/First-Book/dp/0306406152?ie=UTF8&qid=1"));
    }

    void imageWalk()
    {
        const QByteArray page = "<html><body><img src='/thumbs/a.jpg'><img class='ProductImage' src='/p/b.jpg'>"
                                "<div><img src='/Thumbs/c.jpg'><img src='/x/thumbs/d.jpg' class='productimage'></div>"
                                "</body></html>";
        HtmlTree tree(page);
        // Mode 0 takes images whose src holds "thumbs" in lower case, so "/Thumbs/c.jpg" is
        // skipped; mode 1 takes images of class productimage in any letter case. d.jpg meets both
        // rules.
        QCOMPARE(StorePages::readImages(tree.root(), 0),
                 (QStringList{QStringLiteral("/thumbs/a.jpg"), QStringLiteral("/x/thumbs/d.jpg")}));
        QCOMPARE(StorePages::readImages(tree.root(), 1),
                 (QStringList{QStringLiteral("/p/b.jpg"), QStringLiteral("/x/thumbs/d.jpg")}));
    }

    void imageGrid()
    {
        QStringList seven;
        for (int i = 0; i < 7; ++i)
            seven << QStringLiteral("http://h/%1.jpg").arg(i);
        // The seventh address carries markup; the page must not contain "<script>", so addresses
        // are escaped before going into the page.
        seven[6] = QStringLiteral("http://h/\"><script>.jpg");
        const QString page = StorePages::imageGridPage(seven);
        // Seven pictures fill three rows of four, four and two cells: the first row holds four
        // pictures and the second three, leaving its last cell and both cells of the third row
        // empty.
        QCOMPARE(page.count(QStringLiteral("<td ")), 10);
        QCOMPARE(page.count(QStringLiteral("<img ")), 7);
        QCOMPARE(page.count(QStringLiteral("</tr><tr>")), 2); // rows of 4, 4 and 2 cells
        QVERIFY(!page.contains(QStringLiteral("<script>")));
        const QStringList rows = page.split(QStringLiteral("</tr><tr>"));
        QCOMPARE(rows.at(0).count(QStringLiteral("<img ")), 4);
        QCOMPARE(rows.at(1).count(QStringLiteral("<img ")), 3);
        QCOMPARE(rows.at(1).count(QStringLiteral("<td ")), 4);
        QCOMPARE(rows.at(2).count(QStringLiteral("<td ")), 2);
        QVERIFY(page.contains(QStringLiteral("alt=\"Item image\" i=\"i\" itemprop=\"image\"")));
        // An empty list still gives a whole page, with one empty row.
        QCOMPARE(StorePages::imageGridPage({}), QStringLiteral("<html><body><table><tr></tr></table></body></html>"));
    }

    void keywords_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("isbnText");
        QTest::addColumn<QString>("keywords");
        // Commas and runs of blanks both separate words, which are joined by '+'.
        QTest::newRow("comma words") << "Dahl,  Roald, fox"
                                     << ""
                                     << "Dahl+Roald+fox";
        // The first word is left as typed; the later words are percent-encoded as UTF-8.
        QTest::newRow("encoded after the first") << "Ærø über café"
                                                 << ""
                                                 << "Ærø+%C3%BCber+caf%C3%A9";
        // With an empty title the ISBN digits alone are the keywords, hyphens removed.
        QTest::newRow("hyphenated isbn-13") << ""
                                            << "978-0-306-40615-7"
                                            << "9780306406157";
        // isbnDigitsOf gives nothing for 12 digits, so only the title words remain.
        QTest::newRow("12 digits add nothing") << "fox"
                                               << "978030640615"
                                               << "fox";
        // A final X of an ISBN-10 is kept and upper-cased; an X anywhere else makes the text no
        // ISBN at all.
        QTest::newRow("isbn-10 ending in X") << ""
                                             << "0-8044-2957-X"
                                             << "080442957X";
        QTest::newRow("isbn-10 ending in x") << ""
                                             << "080442957x "
                                             << "080442957X";
        QTest::newRow("X not at the end") << ""
                                          << "X-8044-2957-1"
                                          << "";
        // Nothing but separators and a too-short number gives empty keywords.
        QTest::newRow("nothing") << "  , "
                                 << "12"
                                 << "";
    }
    void keywords()
    {
        QFETCH(QString, title);
        QFETCH(QString, isbnText);
        QFETCH(QString, keywords);
        QCOMPARE(StorePages::quickAddKeywords(title, StorePages::isbnDigitsOf(isbnText)), keywords);
    }

    void panelKeywords()
    {
        // Runs of blanks between words collapse to one '+', but a leading blank gives a leading
        // '+'.
        QCOMPARE(StorePages::panelKeywords(QStringLiteral("a  b c")), QStringLiteral("a+b+c"));
        QCOMPARE(StorePages::panelKeywords(QStringLiteral(" a b")), QStringLiteral("+a+b"));
        QCOMPARE(StorePages::auctionSearchPath(QStringLiteral("a+b"), 1, 2, 3),
                 QStringLiteral("/sch/i.html?_nkw=a+b&_sacat=See-All-Categories&_trksid=p3.c0.m2.l1"));
    }

    // --- The typing watch. ---
    void typingWatch()
    {
        // tick takes the title and ISBN text seen at one tick and answers whether to search now.
        TypingWatch w;
        // Typing one more character at every tick never searches.
        QString typed;
        // The text differs at each tick, so the watch never sees it steady.
        for (int i = 0; i < 20; ++i) {
            typed += QLatin1Char('a' + i % 26);
            QVERIFY(!w.tick(typed, QString()));
        }
        // Steady: the fourth tick after the last change (800 ms) searches, once.
        QVERIFY(!w.tick(typed, QString())); // 1
        QVERIFY(!w.tick(typed, QString())); // 2
        QVERIFY(!w.tick(typed, QString())); // 3
        QVERIFY(w.tick(typed, QString())); // 4
        QCOMPARE(w.words(), typed);
        // Once searched, the same input is not searched again, however long it stays.
        for (int i = 0; i < 10; ++i)
            QVERIFY(!w.tick(typed, QString()));
        // After a failure the same input searches again.
        w.forgetSearched();
        QVERIFY(w.tick(typed, QString()));
        // A hyphenated ISBN counts as its digits; 12 digits as nothing.
        TypingWatch v;
        for (int i = 0; i < 4; ++i) // the change, then three steady ticks
            QVERIFY(!v.tick(QString(), QStringLiteral("978-0-306-40615-7")));
        QVERIFY(v.tick(QString(), QStringLiteral("978-0-306-40615-7")));
        // isbn() gives the digits without hyphens.
        QCOMPARE(v.isbn(), QStringLiteral("9780306406157"));
        // Twelve digits never count as input, so however steady they stay no search starts.
        TypingWatch twelve;
        for (int i = 0; i < 10; ++i)
            QVERIFY(!twelve.tick(QString(), QStringLiteral("978030640615")));
    }

    void isbn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("wrong");
        QTest::addColumn<QString>("as13");
        // wrong is true only for a number of the right length whose check digit fails; too short
        // is neither valid nor wrong. toIsbn13 puts 978 before the first nine digits of an ISBN-10
        // and computes a new check digit: 978030640615 weighted 1,3,1,3... sums to 93, so the
        // digit is 7, giving 9780306406157.
        QTest::newRow("isbn-10") << "0-306-40615-2" << true << false << "9780306406157";
        QTest::newRow("isbn-10 with X") << "0-8044-2957-X" << true << false << "9780804429573";
        // A wrong ISBN-10 converts to nothing, while a wrong ISBN-13 comes back as its own digits.
        QTest::newRow("isbn-10 wrong") << "0306406153" << false << true << "";
        QTest::newRow("isbn-13") << "978-0-306-40615-7" << true << false << "9780306406157";
        QTest::newRow("isbn-13 wrong") << "9780306406158" << false << true << "9780306406158";
        QTest::newRow("too short") << "12345" << false << false << "";
    }
    void isbn()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, wrong);
        QFETCH(QString, as13);
        QCOMPARE(Isbn::isValid(text), valid);
        QCOMPARE(Isbn::hasWrongCheckDigit(text), wrong);
        QCOMPARE(Isbn::toIsbn13(text), as13);
    }

    void prefs()
    {
        QTemporaryDir dir;
        // A folder with no stored choice gives "openlibrary"; setSource refuses an unknown id and
        // keeps the stored one.
        QCOMPARE(LookupPrefs::source(dir.path()), QStringLiteral("openlibrary"));
        QVERIFY(LookupPrefs::setSource(dir.path(), QStringLiteral("googlebooks")));
        QCOMPARE(LookupPrefs::source(dir.path()), QStringLiteral("googlebooks"));
        QVERIFY(!LookupPrefs::setSource(dir.path(), QStringLiteral("nowhere")));
        QCOMPARE(LookupPrefs::source(dir.path()), QStringLiteral("googlebooks"));
    }

    // --- Sources against a local server. ---
    void openLibrary()
    {
        LookupServer server;
        const QByteArray cover = jpeg(Qt::red, QSize(200, 300));
        // The server matches path and query byte for byte, so the key must be exactly what the
        // source sends, with the colon encoded as %3A. The search fetches the -M picture as
        // thumbnail, the detail the -L one as cover.
        server.answers.insert("/search.json?q=isbn%3A9780140328721&limit=20&fields=key,title,author_name,"
                              "first_publish_year,cover_i,isbn,publisher,language,number_of_pages_median",
                              json(readFixture(QStringLiteral("openlibrary-search.json"))));
        server.answers.insert("/b/id/6498519-M.jpg", picture(jpeg(Qt::blue)));
        server.answers.insert("/api/books?bibkeys=ISBN:9780140328721&format=json&jscmd=data",
                              json(readFixture(QStringLiteral("openlibrary-detail.json"))));
        server.answers.insert("/b/id/6498519-L.jpg", picture(cover));
        auto settings = settingsFor(server);
        CLookupSession session(settings->folders());
        QCOMPARE(session.sourceId(), QStringLiteral("openlibrary"));
        QSignalSpy done(&session, &CLookupSession::searchDone);
        QSignalSpy thumbs(&session, &CLookupSession::thumbnailReady);
        QVERIFY(session.search(QString(), QStringLiteral("9780140328721")));
        // On a timeout the message shows the first path the server saw, to spot a request that
        // matched no answer.
        QVERIFY2(done.wait(5000), server.paths.value(0).constData());
        const QList<LookupHit> hits = session.hits();
        QCOMPARE(hits.size(), 2);
        QCOMPARE(hits.at(0).title, QStringLiteral("Fantastic Mr Fox - Roald Dahl"));
        QCOMPARE(hits.at(0).info.isbn, QStringLiteral("9780140328721"));
        QCOMPARE(hits.at(0).info.year, 1970);
        // The second hit has no cover, so the only thumbnail signalled carries index 0.
        QCOMPARE(hits.at(1).coverAddress, QString());
        QVERIFY(thumbs.wait(5000));
        QCOMPARE(thumbs.first().at(0).toInt(), 0);
        // Requests carry a User-Agent naming the program and TH_VERSION.
        QVERIFY(server.requests.first().contains("\r\nUser-Agent: Tomeharbourage/" TH_VERSION "\r\n"));

        QSignalSpy ready(&session, &CLookupSession::itemReady);
        session.fetchItem(hits.first());
        QVERIFY(ready.wait(5000));
        const auto info = ready.first().first().value<StoreItemInfo>();
        // The detail's facts replace the search's: the year becomes 1988 where the search gave
        // 1970, and the language stays a code here; it is named only when the item is built, as
        // languageNames shows.
        QCOMPARE(info.title, QStringLiteral("Fantastic Mr. Fox"));
        QCOMPARE(info.authors, QStringList{QStringLiteral("Roald Dahl")});
        QCOMPARE(info.publisher, QStringLiteral("Puffin"));
        QCOMPARE(info.year, 1988);
        QCOMPARE(info.pages, 96);
        QCOMPARE(info.language, QStringLiteral("eng"));
        QCOMPARE(info.description, QStringLiteral("Roald Dahl's <b>classic</b> story."));
        QCOMPARE(info.cover.size(), QSize(200, 300));
        // Links join the source's label with the book's page on the server the hosts point at.
        QCOMPARE(info.links, QStringLiteral("Open Library: ") + QString::fromLatin1(server.base())
                                 + QStringLiteral("/books/OL7353617M/Fantastic_Mr._Fox"));
    }

    void googleBooks()
    {
        LookupServer server;
        // The query's blank is encoded as %20 and at most 20 results are asked for.
        server.answers.insert("/books/v1/volumes?q=google%20story&maxResults=20",
                              json(readFixture(QStringLiteral("googlebooks-search.json"))));
        server.answers.insert("/books/v1/volumes/zyTCAlFPjgYC",
                              json(readFixture(QStringLiteral("googlebooks-detail.json"))));
        server.answers.insert("/covers/g-large.jpg", picture(jpeg(Qt::green, QSize(128, 200))));
        auto settings = settingsFor(server);
        CLookupSession session(settings->folders());
        session.setSource(QStringLiteral("googlebooks"));
        QSignalSpy done(&session, &CLookupSession::searchDone);
        QVERIFY(session.search(QStringLiteral("google story"), QString()));
        QVERIFY(done.wait(5000));
        const QList<LookupHit> hits = session.hits();
        QCOMPARE(hits.size(), 2);
        const StoreItemInfo &first = hits.first().info;
        QCOMPARE(first.title, QStringLiteral("The Google Story: Inside the Hottest Business"));
        QCOMPARE(first.isbn, QStringLiteral("9780553804577"));
        // The 3.5 average is held in tenths as 35, and the price 11.99 comes from the list.
        QCOMPARE(first.rating, 35);
        QCOMPARE(first.price, 11.99);
        QCOMPARE(first.pages, 207);
        QCOMPARE(first.year, 2005);
        QCOMPARE(hits.at(1).info.pages, -1); // "many" is no number
        QCOMPARE(hits.at(1).info.rating, -1); // 9 is no 0-5 average
        QVERIFY(hits.at(1).detailAddress.isEmpty()); // an id that is not one is never asked for

        QSignalSpy ready(&session, &CLookupSession::itemReady);
        session.fetchItem(hits.first());
        QVERIFY(ready.wait(5000));
        const auto info = ready.first().first().value<StoreItemInfo>();
        QCOMPARE(info.publisher, QStringLiteral("Bantam"));
        QCOMPARE(info.pages, 384);
        QCOMPARE(info.year, 2008);
        QCOMPARE(info.price, 11.99); // from the list: the detail has none
        QCOMPARE(info.cover.size(), QSize(128, 200));
        // The link starts with the label and the local server's address.
        QVERIFY(info.links.startsWith(QStringLiteral("Google Books: http://127.0.0.1:")));
    }

    void bookstore()
    {
        LookupServer server;
        // "Dahl, fox" becomes "Dahl+fox" by the rules checked in keywords.
        server.answers.insert("/s/ref=nb_sb_noss?url=search-alias=stripbooks&field-keywords=Dahl+fox",
                              html(readFixture(QStringLiteral("store-results.html"))));
        server.answers.insert("/First-Book/dp/0306406152", html(readFixture(QStringLiteral("store-product.html"))));
        // The cover path answers 404.
        server.answers.insert("/images/abc.jpg", Answer{404, "gone", "text/plain"});
        auto settings = settingsFor(server);
        CLookupSession session(settings->folders());
        session.setSource(QStringLiteral("amazon"));
        QSignalSpy done(&session, &CLookupSession::searchDone);
        QVERIFY(session.search(QStringLiteral("Dahl, fox"), QString()));
        QVERIFY(done.wait(5000));
        const QList<LookupHit> hits = session.hits();
        QCOMPARE(hits.size(), 2); // the third title has no picture
        QCOMPARE(hits.at(1).title, QStringLiteral("Second Book"));
        // The detail address is the relative result address made absolute against the server, with
        // its "?ie=UTF8&qid=1" query cut, since the server's key has no query.
        QCOMPARE(hits.at(0).detailAddress,
                 QString::fromLatin1(server.base()) + QStringLiteral("/First-Book/dp/0306406152"));

        // A cover request that fails still gives the book, without a picture.
        QSignalSpy ready(&session, &CLookupSession::itemReady);
        session.fetchItem(hits.first());
        QVERIFY(ready.wait(5000));
        const auto info = ready.first().first().value<StoreItemInfo>();
        QCOMPARE(info.title, QStringLiteral("Some Title"));
        QVERIFY(info.cover.isNull());
        QCOMPARE(info.links, QStringLiteral("Amazon: ") + hits.at(0).detailAddress);
        // The cover was still asked for, though it failed.
        QVERIFY(server.paths.contains("/images/abc.jpg"));
    }

    // Every bad answer ends in a failure or an empty list, never a half book.
    void badAnswers_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("kind"); // 0 search, 1 detail
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("why");
        // Rows store the failure kinds as ints, and badAnswers repeats this enum in the same order
        // to read them back; why is a piece the failure message must hold, in any letter case.
        enum { Status, Truncated, WrongShape, NotJson, Huge, Never, Redirects, Refused };
        QTest::newRow("status 500") << "openlibrary" << 0 << int(Status) << "status 500";
        QTest::newRow("truncated search") << "openlibrary" << 0 << int(Truncated) << "not JSON";
        QTest::newRow("wrong shape search") << "openlibrary" << 0 << int(WrongShape) << "no list of books";
        QTest::newRow("html for json") << "googlebooks" << 0 << int(NotJson) << "not JSON";
        QTest::newRow("wrong shape google") << "googlebooks" << 0 << int(WrongShape) << "no list of books";
        QTest::newRow("page over 5 MB") << "amazon" << 0 << int(Huge) << "larger than 5 MB";
        // The 1 second in the message comes from the setTimeout(1000) in badAnswers.
        QTest::newRow("never answers") << "openlibrary" << 0 << int(Never) << "no answer within 1 seconds";
        QTest::newRow("redirect loop") << "googlebooks" << 0 << int(Redirects) << "too many redirects";
        QTest::newRow("refused") << "openlibrary" << 0 << int(Refused) << "refused";
        QTest::newRow("truncated detail") << "googlebooks" << 1 << int(Truncated) << "not JSON";
        QTest::newRow("wrong shape detail") << "googlebooks" << 1 << int(WrongShape) << "no book";
        QTest::newRow("detail never answers") << "openlibrary" << 1 << int(Never) << "no answer within 1 seconds";
        // A product page that shows no cover fails the detail rather than giving a book without
        // one.
        QTest::newRow("product without cover") << "amazon" << 1 << int(WrongShape) << "shows no cover";
    }
    void badAnswers()
    {
        QFETCH(QString, source);
        QFETCH(int, kind);
        QFETCH(int, failure);
        QFETCH(QString, why);
        enum { Status, Truncated, WrongShape, NotJson, Huge, Never, Redirects, Refused };
        LookupServer server;
        auto settings = settingsFor(server);
        CLookupSession session(settings->folders());
        session.setSource(source);
        session.setTimeout(1000);
        // The search path is taken from the source's own request with scheme and host removed, so
        // the bad answer sits exactly where that source will ask.
        const QUrl searchUrl = session.source()->searchRequest(QStringLiteral("fox"), QString()).url();
        const QByteArray searchPath = searchUrl.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
        const QByteArray detailPath = "/detail";
        // Refused leaves bad at its default; the answer inserted for it is never reached, because
        // the source is sent to a closed port.
        Answer bad;
        switch (failure) {
        case Status:
            bad = Answer{500, "{}", "application/json"};
            break;
        case Truncated:
            bad = json(R"({"docs": [{"title": "Half)");
            break;
        case WrongShape:
            bad = json(R"({"docs": {"title": "x"}, "items": 7, "volumeInfo": [1]})");
            break;
        case NotJson:
            bad = html("<html><body>Sorry</body></html>");
            break;
        case Huge:
            bad = Answer{200, QByteArray(64 * 1024, 'x'), "text/html", false, {}, 100};
            break;
        case Never:
            bad.never = true;
            break;
        case Redirects:
            // The 302 points back at the very path asked, so each follow asks again until the
            // redirect limit ends it.
            bad = Answer{302, "", "text/plain", false, server.base() + (kind ? detailPath : searchPath)};
            break;
        case Refused:
            break;
        }
        LookupHit hit;
        hit.title = QStringLiteral("A book");
        // Detail failures fetch this hit, whose detailAddress points at detailPath on the server.
        hit.detailAddress = QString::fromLatin1(server.base() + detailPath);
        hit.info.isbn = QStringLiteral("9780140328721");
        if (failure == Refused) {
            // A port nothing listens on.
            QTcpServer closed;
            // Port 0 lets the system pick a free port; closing it at once leaves a port where
            // connections are refused.
            QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
            const quint16 port = closed.serverPort();
            closed.close();
            QFile hosts(settings->appDataFolder + QStringLiteral("/hosts.cfg"));
            QVERIFY(hosts.open(QIODevice::WriteOnly | QIODevice::Truncate));
            hosts.write("openlibrary=http://127.0.0.1:" + QByteArray::number(port) + "\n");
            hosts.close();
            // After hosts.cfg names the closed port for openlibrary, the source is set to another
            // id and back before the search.
            session.setSource(QStringLiteral("googlebooks"));
            session.setSource(source);
        }
        server.answers.insert(kind ? detailPath : searchPath, bad);
        QElapsedTimer clock;
        clock.start();
        if (kind == 0) {
            QSignalSpy failed(&session, &CLookupSession::searchFailed);
            QSignalSpy done(&session, &CLookupSession::searchDone);
            QVERIFY(session.search(QStringLiteral("fox"), QString()));
            // A done already seen also ends the wait; the counts below still need exactly one
            // failure.
            QVERIFY(failed.wait(5000) || !done.isEmpty());
            if (failure == Huge) {
                // An oversized page must never count as a finished search.
                QCOMPARE(done.size(), 0);
            }
            QCOMPARE(failed.size(), 1);
            QVERIFY2(failed.first().first().toString().contains(why, Qt::CaseInsensitive),
                     qPrintable(failed.first().first().toString()));
        } else {
            QSignalSpy failed(&session, &CLookupSession::itemFailed);
            QSignalSpy ready(&session, &CLookupSession::itemReady);
            session.fetchItem(hit);
            QVERIFY(failed.wait(5000));
            // A short wait lets a late itemReady or a second itemFailed arrive before the counts
            // are checked.
            QTest::qWait(50);
            QCOMPARE(failed.size(), 1);
            QCOMPARE(ready.size(), 0);
            QVERIFY2(failed.first().first().toString().contains(why, Qt::CaseInsensitive),
                     qPrintable(failed.first().first().toString()));
        }
        // With the 1 second timeout, every case must end well within 4 seconds.
        QVERIFY(clock.elapsed() < 4000);
    }

    void pictureTooLarge()
    {
        LookupServer server;
        server.answers.insert("/big.jpg", Answer{200, QByteArray(1024 * 1024, 'j'), "image/jpeg", false, {}, 25});
        CLookupFetcher fetcher;
        QList<FetchResult> results;
        // get takes the request, a byte limit, a timeout in milliseconds and a callback that
        // receives a FetchResult.
        fetcher.get(LookupSource::request(QUrl(QString::fromLatin1(server.base() + "/big.jpg"))),
                    CLookupFetcher::kPictureLimit, 5000, [&](const FetchResult &r) { results.append(r); });
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 5000);
        QVERIFY(!results.first().ok);
        // With kPictureLimit the refusal names 20 MB.
        QVERIFY(results.first().error.contains(QStringLiteral("larger than 20 MB")));
    }

    // An answer counts only when it came whole: one that breaks off after
    // its status is a failure, and a packed answer that unpacks beyond the
    // limit is too large, whether Qt or the limit stops it.
    void brokenAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<qint64>("cutAt");
        QTest::addColumn<QString>("error");
        const QByteArray cover = jpeg(Qt::darkRed, QSize(300, 400));
        QTest::newRow("whole") << cover << QByteArray() << qint64(-1) << QString();
        // The server closes the connection halfway through the body; the error keeps the
        // connection's own reason after a fixed prefix.
        QTest::newRow("broken off after half") << cover << QByteArray() << qint64(cover.size() / 2)
                                               << QStringLiteral("the answer broke off: Connection closed");
        // A small gzip fixture unpacks within the limit; the bomb fixture unpacks past 5 MB, the
        // kPageLimit size its message names.
        QTest::newRow("packed") << readFixture(QStringLiteral("small.json.gz"))
                                << QByteArray("Content-Encoding: gzip\r\n") << qint64(-1) << QString();
        QTest::newRow("packed bomb") << readFixture(QStringLiteral("bomb.json.gz"))
                                     << QByteArray("Content-Encoding: gzip\r\n") << qint64(-1)
                                     << QStringLiteral("the answer is larger than 5 MB");
    }
    void brokenAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, headers);
        QFETCH(qint64, cutAt);
        QFETCH(QString, error);
        QVERIFY(!body.isEmpty());
        LookupServer server;
        Answer answer(200, body, "application/octet-stream");
        answer.headers = headers;
        answer.cutAt = cutAt;
        server.answers.insert("/answer", answer);
        CLookupFetcher fetcher;
        QList<FetchResult> results;
        fetcher.get(LookupSource::request(QUrl(QString::fromLatin1(server.base() + "/answer"))),
                    CLookupFetcher::kPageLimit, 20000, [&](const FetchResult &r) { results.append(r); });
        QTRY_COMPARE_WITH_TIMEOUT(results.size(), 1, 20000);
        QCOMPARE(results.first().error, error);
        QCOMPARE(results.first().ok, error.isEmpty());
        // The body is compared only for the plain whole answer: a packed one arrives unpacked, so
        // its bytes differ from what was sent.
        if (error.isEmpty() && cutAt < 0 && headers.isEmpty())
            QCOMPARE(results.first().body, body);
        // Any failure drops the body, so no part of a broken answer is passed on.
        if (!error.isEmpty())
            QVERIFY(results.first().body.isEmpty());
    }

    // A page in the character set its answer's header declares.
    void declaredCharsetOfAnAnswer()
    {
        LookupServer server;
        auto settings = settingsFor(server);
        // The title's bytes are not valid UTF-8; the expected title comes out only if the header's
        // charset is used to read them.
        server.answers.insert("/s/ref=nb_sb_noss?url=search-alias=stripbooks&field-keywords=strasse",
                              Answer(200,
                                     "<html><body><img class='productImage' src='/t.jpg'>"
                                     "<h3 class='title'>Stra\xdf"
                                     "e M\xfcller</h3></body></html>",
                                     "text/html; charset=ISO-8859-1"));
        CLookupSession session(settings->folders());
        session.setSource(QStringLiteral("amazon"));
        QSignalSpy done(&session, &CLookupSession::searchDone);
        QVERIFY(session.search(QStringLiteral("strasse"), QString()));
        QVERIFY(done.wait(10000));
        QCOMPARE(session.hits().size(), 1);
        QCOMPARE(session.hits().first().title, QStringLiteral("Stra\u00dfe M\u00fcller"));
    }

    // Google Books writes its descriptions in HTML: they are stored as text
    // with line breaks.
    void googleBooksDescription()
    {
        LookupServer server;
        server.answers.insert(
            "/books/v1/volumes?q=html&maxResults=20",
            json("{\"kind\": \"books#volumes\", \"totalItems\": 1, \"items\": [{\"id\": \"abc\", \"volumeInfo\": {"
                 "\"title\": \"Marked Up\", \"language\": \"de\", \"description\": "
                 "\"<p>First <b>line</b>.<br>Second line</p><p>Third &amp; last &lt;3</p>\"}}]}"));
        auto settings = settingsFor(server);
        CLookupSession session(settings->folders());
        session.setSource(QStringLiteral("googlebooks"));
        QSignalSpy done(&session, &CLookupSession::searchDone);
        QVERIFY(session.search(QStringLiteral("html"), QString()));
        QVERIFY(done.wait(5000));
        QCOMPARE(session.hits().size(), 1);
        // Paragraphs and <br> become line breaks, other tags are dropped, and entities are
        // decoded: "&amp;" gives "&" and "&lt;" gives "<".
        QCOMPARE(session.hits().first().info.description, QStringLiteral("First line.\nSecond line\nThird & last <3"));
    }

    // Languages come as ISO 639 codes; the "Language" category holds names.
    void languageNames_data()
    {
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("stored");
        QTest::newRow("639-2 eng") << "eng"
                                   << "English";
        // Both three-letter forms of a language map to the same name.
        QTest::newRow("639-2/B ger") << "ger"
                                     << "German";
        QTest::newRow("639-2/T deu") << "deu"
                                     << "German";
        QTest::newRow("639-1 en") << "en"
                                  << "English";
        QTest::newRow("639-1 de") << "de"
                                  << "German";
        QTest::newRow("fre") << "fre"
                             << "French";
        // A region after a hyphen is dropped before the code is looked up.
        QTest::newRow("with a region") << "pt-BR"
                                       << "Portuguese";
        QTest::newRow("upper case") << "EN"
                                    << "English";
        // Text that is not a known code is stored as it came.
        QTest::newRow("a name stays") << "English"
                                      << "English";
        QTest::newRow("unknown code stays") << "qqq"
                                            << "qqq";
        QTest::newRow("nothing") << ""
                                 << "";
    }
    void languageNames()
    {
        QFETCH(QString, found);
        QFETCH(QString, stored);
        CCollectionDB db(nullptr);
        makeBooks(&db, 1);
        StoreItemInfo info;
        info.title = QStringLiteral("T");
        info.language = found;
        // build turns the found language into the value of the lang field.
        const ItemPtr item = LookupItem::build(db, info);
        const int lang = db.findField(QStringLiteral("lang"));
        QVERIFY(lang >= 0);
        // An empty language keeps the field's default.
        QCOMPARE(item->values.at(lang).text(), stored.isEmpty() ? db.defaults.values.at(lang).text() : stored);
        // A structure whose choices name the language otherwise: theirs.
        db.fields[lang].choices = QStringList{QStringLiteral("english"), QStringLiteral("Deutsch")};
        if (found == QLatin1String("en"))
            QCOMPARE(LookupItem::languageName(db, found), QStringLiteral("english"));
    }

    // --- The item built from what was found. ---
    void buildItem()
    {
        QTemporaryDir dir;
        CStorage storage;
        CCollectionDB db(&storage);
        makeBooks(&db, 1);
        // The location uses the New picture folder, and the storage's image folder is made so the
        // cover can be saved into it.
        db.location = CollectionLocation::ofFile(dir.path() + QStringLiteral("/Shelf.bth"), CPictureFolder::New);
        QDir().mkpath(storage.imageFolder());
        StoreItemInfo info;
        info.title = QStringLiteral("<b>Some</b> Title");
        info.publisher = QStringLiteral("Some House");
        info.year = 2010;
        info.isbn = QStringLiteral("9780306406157");
        info.rating = 45;
        info.format = QStringLiteral("Paperback");
        info.authors = {QStringLiteral("Jane Doe"), QStringLiteral("John Roe")};
        info.edition = QStringLiteral("2 edition");
        info.pages = 320;
        info.language = QStringLiteral("English");
        info.description = QStringLiteral("A tale.");
        info.price = 0; // a price that did not convert is not stored
        info.links = QStringLiteral("Amazon: http://h/dp/1");
        info.cover = QImage(40, 60, QImage::Format_RGB32);
        info.cover.fill(Qt::red);
        const ItemPtr item = LookupItem::build(db, info);
        auto value = [&](const char *key) { return item->values.at(db.findField(QString::fromLatin1(key))); };
        // The title is stored as given, markup included.
        QCOMPARE(value("title").text(), info.title);
        QCOMPARE(value("publ").text(), QStringLiteral("Some House"));
        QCOMPARE(value("date").text(), QStringLiteral("2010"));
        QCOMPARE(value("id").text(), QStringLiteral("9780306406157"));
        // A rating of 45 tenths is stored as 5 stars.
        QCOMPARE(value("rating").toInt(), 5);
        QCOMPARE(value("format").text(), QStringLiteral("Paperback"));
        QCOMPARE(value("authors").textList(), info.authors);
        QCOMPARE(value("edition").text(), QStringLiteral("2 edition"));
        QCOMPARE(value("pages").toInt(), 320);
        QCOMPARE(value("lang").text(), QStringLiteral("English"));
        QCOMPARE(value("plot").text(), QStringLiteral("A tale."));
        // The zero price leaves the field at its default.
        QCOMPARE(value("price").toDouble(), db.defaults.values.at(db.findField(QStringLiteral("price"))).toDouble());
        QCOMPARE(value("links").text(), info.links);
        QCOMPARE(value("images").intList().size(), 1);
        // The cover is saved as one image whose id reads back at 40x60.
        QCOMPARE(storage.getImage(value("images").intList().first()).size(), QSize(40, 60));

        // Nothing found: the defaults stay.
        const ItemPtr empty = LookupItem::build(db, StoreItemInfo());
        for (const char *key : {"title", "publ", "id", "links", "plot"})
            QCOMPARE(empty->values.at(db.findField(QString::fromLatin1(key))).text(),
                     db.defaults.values.at(db.findField(QString::fromLatin1(key))).text());
        QVERIFY(empty->values.at(db.findField(QStringLiteral("images"))).intList().isEmpty());

        // manual stores title and ISBN exactly as typed, hyphens kept.
        const ItemPtr manual = LookupItem::manual(db, QStringLiteral("Typed"), QStringLiteral("978-0-306-40615-7"));
        QCOMPARE(manual->values.at(db.findField(QStringLiteral("title"))).text(), QStringLiteral("Typed"));
        QCOMPARE(manual->values.at(db.findField(QStringLiteral("id"))).text(), QStringLiteral("978-0-306-40615-7"));

        db.appendItem(manual);
        // findIsbn compares ISBNs across forms: the ISBN-10 0306406152 finds the appended item,
        // stored as the hyphenated ISBN-13, at index 1 after the one book makeBooks made; an ISBN
        // no item has gives -1.
        QCOMPARE(LookupItem::findIsbn(db, QStringLiteral("0306406152")), 1);
        QCOMPARE(LookupItem::findIsbn(db, QStringLiteral("9780140328721")), -1);
    }

    // A page nested far too deep is read up to the depth the reader takes;
    // what comes before is kept.
    void deepPageParses()
    {
        QByteArray page = "<html><body><img id='prodImage' src='a_.jpg'><p>One<p>Two";
        // 200000 unclosed divs would nest far past any bound; the tree keeps fewer than 1000
        // elements.
        for (int i = 0; i < 200000; ++i)
            page += "<div>";
        page += "<img id='prodImage' src='deep_.jpg'></body></html>";
        HtmlTree tree(page);
        QVERIFY(tree.elementCount() < 1000);
        StoreItemInfo info;
        StorePages::readProductPage(tree.root(), info);
        // The prodImage before the deep part is the one read.
        QCOMPARE(info.coverAddress, QStringLiteral("ajpg"));

        // Ordinary nesting, unclosed paragraphs and list items, scripts and
        // comments holding tags: all kept.
        QByteArray fine = "<html><body><!-- <div><div> --><script>var s = '<div><div><div>';</script>";
        for (int i = 0; i < 300; ++i)
            fine += "<li>item<p>text<br><img src='x.jpg'>";
        for (int i = 0; i < 200; ++i)
            fine += "<div><span>x</span>";
        fine += "<img id='prodImage' src='deep_.jpg'>";
        // boundedNesting leaves this page untouched: tags inside comments and script text do not
        // count, list items and paragraphs close one another, void elements do not nest, and 200
        // divs stay within the default bound.
        QCOMPARE(HtmlTree::boundedNesting(fine), fine);
        // With a bound of 150 the 200 nested divs pass it, so the page is cut.
        QCOMPARE(HtmlTree::boundedNesting(fine, 150).size() < fine.size(), true);
    }
    // Pages shaped to take the reader down: nesting that the depth count
    // used to miss (cells and options inside SVG and MathML, "<div/>", which
    // closes nothing, end tags of elements that are not open) is cut at the
    // depth bound and what comes before is read; a page that would make the
    // parser build millions of elements, or a tree deeper than the bound, is
    // refused with the reason.
    void hostilePages_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("refused");
        QTest::newRow("cells in SVG") << QStringLiteral("svg-cells.html") << QString();
        QTest::newRow("options in MathML") << QStringLiteral("math-options.html") << QString();
        QTest::newRow("div closed by a slash") << QStringLiteral("div-slash.html") << QString();
        QTest::newRow("stray end tags") << QStringLiteral("div-stray-end.html") << QString();
        // These two rows are refused outright, with the reason as the error.
        QTest::newRow("formatting rebuilt in every paragraph")
            << QStringLiteral("formatting-rebuilt.html") << QStringLiteral("the page needs more than 256 MB to read");
        QTest::newRow("tables in cells") << QStringLiteral("table-nesting.html")
                                         << QStringLiteral("the page is nested deeper than 1024 elements");
    }
    void hostilePages()
    {
        QFETCH(QString, file);
        QFETCH(QString, refused);
        const QByteArray body = hostilePage(file);
        QVERIFY(body.size() > 1000);
        // A prodImage comes first, so the kept part of each accepted page must still give its
        // cover.
        const QByteArray page = "<html><body><img id='prodImage' src='kept_.jpg'>" + body;
        HtmlTree tree(page);
        QCOMPARE(tree.error(), refused);
        QCOMPARE(tree.ok(), refused.isEmpty());
        if (!tree.ok()) {
            // A refused page gives no root and no elements.
            QVERIFY(!tree.root());
            QCOMPARE(tree.elementCount(), 0);
            return;
        }
        // An accepted page stays below twice kMaxDepth elements.
        QVERIFY2(tree.elementCount() < 2 * HtmlTree::kMaxDepth, qPrintable(QString::number(tree.elementCount())));
        StoreItemInfo info;
        StorePages::readProductPage(tree.root(), info);
        QCOMPARE(info.coverAddress, QStringLiteral("keptjpg"));
        // Each accepted hostile page is one that boundedNesting cuts.
        QVERIFY(HtmlTree::boundedNesting(page).size() < page.size());
    }

    // The depth count: every element that nests counts, end tags close only
    // open elements.
    void nestingCount_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<bool>("cut");
        auto times = [](const QByteArray &piece, int n) { return piece.repeated(n); };
        // Inside SVG and MathML, cells and rows do not close one another, so 300 of them nest 300
        // deep and are cut.
        QTest::newRow("cells in SVG") << "<svg>" + times("<td>", 300) << true;
        QTest::newRow("rows in MathML") << "<math>" + times("<tr>", 300) << true;
        // A slash closes elements in SVG, so the shapes never nest.
        QTest::newRow("SVG shapes closed by a slash") << "<svg>" + times("<path d='M0'/>", 300) << false;
        // Once the SVG is closed, cells are HTML again and close by their end tags.
        QTest::newRow("SVG closed, then cells")
            << "<svg><g></g></svg>" + times("<table><tr><td>x</td></tr></table>", 300) << false;
        // In HTML a slash does not close a div, so 300 of them nest.
        QTest::newRow("div with a slash") << times("<div/>", 300) << true;
        QTest::newRow("void elements with a slash") << times("<br/><img src=x />", 300) << false;
        // "</x>" closes nothing that is open, so each div stays open.
        QTest::newRow("stray end tags") << times("<div></x>", 300) << true;
        // "</div>" also closes the span opened inside it, so the depth never grows.
        QTest::newRow("end tags of open elements") << times("<div><span></div>", 300) << false;
        // HTML rows and cells close one another, so the table stays flat.
        QTest::newRow("cells in HTML") << "<table>" + times("<tr><td>x", 300) << false;
    }
    void nestingCount()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, cut);
        const QByteArray kept = HtmlTree::boundedNesting(page);
        QCOMPARE(kept.size() < page.size(), cut);
        HtmlTree tree(page);
        // Cut or not, every page here parses.
        QVERIFY(tree.ok());
    }

    // The parse stops at its time limit, however far it got.
    void parseTimeLimit()
    {
        const QByteArray page = "<html><body>" + QByteArray("<span>a</span>").repeated(20000);
        // The second argument is the time limit in seconds; 0 ends the parse at once.
        HtmlTree tree(page, 0);
        QVERIFY(!tree.ok());
        QCOMPARE(tree.error(), QStringLiteral("the page takes longer than 0 seconds to read"));
        HtmlTree whole(page);
        QVERIFY(whole.ok());
        // 20000 spans plus html, head and body, the head being added by the parser as HTML parsing
        // requires.
        QCOMPARE(whole.elementCount(), 20003);
    }

    // The text of an element nested as deep as the reader takes, read
    // without recursion.
    void deepText()
    {
        // The spans stay open, so each x sits one level deeper; 250 levels are within the bound,
        // so none is cut.
        const QByteArray page = "<html><body><div id='d'>" + QByteArray("<span>x").repeated(250) + "</body></html>";
        HtmlTree tree(page);
        QVERIFY(tree.ok());
        QCOMPARE(tree.root()->plainText(), QString(QLatin1Char('x')).repeated(250));
    }

    // The character set a page declares: the HTTP header first, then a
    // <meta> element; UTF-8 otherwise.
    void pageCharset_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        // The header's charset is used to read the body.
        QTest::newRow("header") << QByteArray("text/html; charset=ISO-8859-1")
                                << QByteArray("<html><body><h3 class='title'>Stra\xdf"
                                              "e M\xfcller</h3></body></html>");
        // A quoted charset value, with no blank after the semicolon, is read too.
        QTest::newRow("header, quoted") << QByteArray("text/html;charset=\"windows-1252\"")
                                        << QByteArray("<html><body><h3 class='title'>Stra\xdf"
                                                      "e M\xfcller</h3></body></html>");
        QTest::newRow("meta charset") << QByteArray("text/html")
                                      << QByteArray("<html><head><meta charset=\"iso-8859-1\"></head><body>"
                                                    "<h3 class='title'>Stra\xdf"
                                                    "e M\xfcller</h3></body></html>");
        QTest::newRow("meta http-equiv") << QByteArray("text/html")
                                         << QByteArray(
                                                "<html><head><meta http-equiv='Content-Type' content='text/html; "
                                                "charset=ISO-8859-15'></head><body><h3 class='title'>Stra\xdf"
                                                "e M\xfcller</h3></body></html>");
        // The header wins: with utf-8 declared, the meta element's iso-8859-1 is ignored.
        QTest::newRow("header over meta") << QByteArray("text/html; charset=utf-8")
                                          << QByteArray("<html><head><meta charset=\"iso-8859-1\"></head><body>"
                                                        "<h3 class='title'>Stra\xc3\x9f"
                                                        "e M\xc3\xbcller</h3></body></html>");
        QTest::newRow("none: UTF-8") << QByteArray("text/html")
                                     << QByteArray("<html><body><h3 class='title'>Stra\xc3\x9f"
                                                   "e M\xc3\xbcller</h3></body></html>");
        // A charset the converter does not know falls back to UTF-8.
        QTest::newRow("unknown: UTF-8") << QByteArray("text/html; charset=x-no-such-set")
                                        << QByteArray("<html><body><h3 class='title'>Stra\xc3\x9f"
                                                      "e M\xc3\xbcller</h3></body></html>");
    }
    void pageCharset()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        // utf8Page turns the body into UTF-8 by the declared charset before it is parsed.
        HtmlTree tree(HtmlTree::utf8Page(body, contentType));
        StorePages::ResultLists lists;
        StorePages::readResultPage(tree.root(), lists);
        QCOMPARE(lists.titles, QStringList{QStringLiteral("Stra\u00dfe M\u00fcller")});
    }
};

QTEST_MAIN(TestLookup)
#include "tst_lookup.moc"
