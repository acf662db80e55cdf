// The address "Find on eBay" opens: the words of the title and the id, each
// percent-encoded, in the query of the search page; the tracking part's shape.
#include "data/collectiondb.h"
#include "testkit/collectionbuilder.h"
#include "window/ebayquery.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>

namespace {

// The words of an encoded "_nkw" value, decoded: the value splits at "+",
// and a word's own "+" is encoded, so it never splits.
QStringList decodedWords(const QByteArray &nkw)
{
    QStringList out;
    for (const QByteArray &part : nkw.split('+'))
        out << QUrl::fromPercentEncoding(part);
    return out;
}

} // namespace

class TestEBayQuery : public QObject
{
    Q_OBJECT

private slots:
    void wordsAndEncoding_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("nkw");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("title then id") << "Dune"
                                       << "978 0441" << QByteArray("book+Dune+978+0441")
                                       << QStringList{"book", "Dune", "978", "0441"};
        QTest::newRow("double and outer blanks")
            << "  Dune  Messiah "
            << "  " << QByteArray("book+Dune+Messiah") << QStringList{"book", "Dune", "Messiah"};
        QTest::newRow("tab and line break")
            << "Dune\tMessiah\n"
            << "A\r\nB" << QByteArray("book+Dune+Messiah+A+B") << QStringList{"book", "Dune", "Messiah", "A", "B"};
        QTest::newRow("ampersand") << "Pride & Prejudice"
                                   << "" << QByteArray("book+Pride+%26+Prejudice")
                                   << QStringList{"book", "Pride", "&", "Prejudice"};
        QTest::newRow("plus, hash and equals")
            << "C++ #1"
            << "a=b" << QByteArray("book+C%2B%2B+%231+a%3Db") << QStringList{"book", "C++", "#1", "a=b"};
        QTest::newRow("not ASCII") << QStringLiteral("Die Blechtrommel \u00e4\u00df \u6587") << ""
                                   << QByteArray("book+Die+Blechtrommel+%C3%A4%C3%9F+%E6%96%87")
                                   << QStringList{"book", "Die", "Blechtrommel", QStringLiteral("\u00e4\u00df"),
                                                  QStringLiteral("\u6587")};
        QTest::newRow("percent and slash")
            << "100% 1/2"
            << "" << QByteArray("book+100%25+1%2F2") << QStringList{"book", "100%", "1/2"};
        QTest::newRow("nothing") << ""
                                 << "" << QByteArray("book") << QStringList{"book"};
    }
    void wordsAndEncoding()
    {
        QFETCH(QString, title);
        QFETCH(QString, id);
        QFETCH(QByteArray, nkw);
        QFETCH(QStringList, words);
        const EBayQuery::Tracking t{12, 345, 9998};
        const QByteArray tail("&_sacat=See-All-Categories&_trksid=p12.c0.m345.l9998");
        QCOMPARE(EBayQuery::query(title, id, t), "_nkw=" + nkw + tail);

        // The address carries the query unchanged; read back, it has exactly
        // its three parts and the words searched for.
        const QUrl url = EBayQuery::address(QStringLiteral("https://auction.test/"), title, id, t);
        QVERIFY(url.isValid());
        QCOMPARE(url.toEncoded(), "https://auction.test/sch/i.html?_nkw=" + nkw + tail);
        const QUrlQuery query(url);
        const auto items = query.queryItems(QUrl::FullyEncoded);
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.at(0).first, QStringLiteral("_nkw"));
        QCOMPARE(decodedWords(items.at(0).second.toLatin1()), words);
        QCOMPARE(items.at(1).second, QStringLiteral("See-All-Categories"));
        QCOMPARE(url.fragment(), QString());
    }

    // The host may end in "/" or carry a port; the page is always /sch/i.html.
    void hostForms_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("address");
        QTest::newRow("plain") << "https://www.ebay.com"
                               << "https://www.ebay.com/sch/i.html";
        QTest::newRow("slash") << "https://www.ebay.de/"
                               << "https://www.ebay.de/sch/i.html";
        QTest::newRow("local port") << "http://127.0.0.1:8123"
                                    << "http://127.0.0.1:8123/sch/i.html";
    }
    void hostForms()
    {
        QFETCH(QString, host);
        QFETCH(QString, address);
        const QUrl url = EBayQuery::address(host, QStringLiteral("Emma"), QString(), {});
        QCOMPARE(url.toString(QUrl::RemoveQuery), address);
        QCOMPARE(url.query(QUrl::FullyEncoded),
                 QStringLiteral("_nkw=book+Emma&_sacat=See-All-Categories&_trksid=p0.c0.m0.l0"));
    }

    // a and c from 0 to 9998, b from 0 to 998, in decimal.
    void trackingShape()
    {
        static const QRegularExpression shape(QStringLiteral("&_trksid=p(\\d+)\\.c0\\.m(\\d+)\\.l(\\d+)$"));
        QSet<int> seenA;
        for (int i = 0; i < 500; ++i) {
            const EBayQuery::Tracking t = EBayQuery::Tracking::random();
            QVERIFY(t.a >= 0 && t.a <= 9998);
            QVERIFY(t.b >= 0 && t.b <= 998);
            QVERIFY(t.c >= 0 && t.c <= 9998);
            seenA.insert(t.a);
            const QRegularExpressionMatch m = shape.match(QString::fromLatin1(EBayQuery::query("x", "y", t)));
            QVERIFY(m.hasMatch());
            QCOMPARE(m.captured(1).toInt(), t.a);
            QCOMPARE(m.captured(2).toInt(), t.b);
            QCOMPARE(m.captured(3).toInt(), t.c);
        }
        // Random, not one fixed number.
        QVERIFY(seenA.size() > 100);
    }

    // An item's title and id come from the fields with those keys, wherever
    // they are in the structure.
    void addressOfAnItem()
    {
        CCollectionDB db(nullptr);
        makeBooks(&db, {QStringLiteral("War  & Peace")});
        const int id = db.findField(QStringLiteral("id"));
        QVERIFY(id >= 0);
        ItemRec *item = db.items.first().get();
        item->values[id].setText(QStringLiteral("WP-1 vol.2"));
        const QUrl url = EBayQuery::addressOfItem(QStringLiteral("https://www.ebay.com"), db, *item, {1, 2, 3});
        QCOMPARE(url.toEncoded(), QByteArray("https://www.ebay.com/sch/i.html?_nkw=book+War+%26+Peace+WP-1+vol.2"
                                             "&_sacat=See-All-Categories&_trksid=p1.c0.m2.l3"));
        // Without a field "id" only the title is searched for.
        db.fields[id].key = QStringLiteral("code");
        QCOMPARE(EBayQuery::addressOfItem(QStringLiteral("https://www.ebay.com"), db, *item, {1, 2, 3})
                     .query(QUrl::FullyEncoded),
                 QStringLiteral("_nkw=book+War+%26+Peace&_sacat=See-All-Categories&_trksid=p1.c0.m2.l3"));
    }
};

QTEST_MAIN(TestEBayQuery)
#include "tst_ebayquery.moc"
