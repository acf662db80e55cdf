/*
 * Tests the update check against a local HTTP server that gives one fixed answer. Each data row
 * writes a hosts.cfg whose update entry points at the server's port. It then sends the request
 * UpdateCheck::request builds and passes the reply's failure flag, its body and a fixed time to
 * UpdateCheck::applyAnswer. The test checks the request line and User-Agent the server recorded,
 * whether an update is offered, and whether the check time is stored both in memory and on disk.
 * Separate slots pin isDue's intervals per code and the timing of StatusMessages lines, measured
 * in 40 ms ticks.
 */
#include "app/appsettings.h"
#include "testenv.h"
#include "window/statusmessages.h"
#include "window/updatecheck.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// A one-answer HTTP server on 127.0.0.1 that records the request it got.
class AnswerServer : public QObject
{
    Q_OBJECT
public:
    // Port 0 lets the system pick a free port, which the test reads back through serverPort(); a
    // failed listen shows up as isListening() being false.
    AnswerServer(int status, QByteArray body) : m_status(status), m_body(std::move(body))
    {
        connect(&server, &QTcpServer::newConnection, this, &AnswerServer::onConnection);
        server.listen(QHostAddress::LocalHost, 0);
    }
    QTcpServer server;
    // Collects every byte received by any connection, so the test can inspect the whole request
    // after the reply has finished.
    QByteArray request;

private slots:
    void onConnection()
    {
        QTcpSocket *s = server.nextPendingConnection();
        // Each accepted socket gets its own handler, which captures the socket so it can append
        // its data and answer on it.
        connect(s, &QTcpSocket::readyRead, this, [this, s]() {
            request += s->readAll();
            // readyRead may deliver the request in pieces; the blank line ends the headers, and a
            // GET carries no body, so the reply is only sent once the request is complete.
            if (!request.contains("\r\n\r\n"))
                return;
            // Content-Length comes from m_body, so an empty body sends "Content-Length: 0". The
            // reason phrase is not checked by anything here.
            QByteArray reply = "HTTP/1.1 " + QByteArray::number(m_status)
                               + " X\r\nContent-Type: text/plain\r\n"
                                 "Connection: close\r\nContent-Length: "
                               + QByteArray::number(m_body.size()) + "\r\n\r\n" + m_body;
            s->write(reply);
            // Closing after the write lets the client see the end of the reply, so
            // QNetworkReply::finished fires.
            s->disconnectFromHost();
        });
    }

private:
    int m_status;
    QByteArray m_body;
};

class TestUpdateCheck : public QObject
{
    Q_OBJECT
private:
    TestHome *home = nullptr;
    // All rows share this folder; each row's settings are not loaded before the check, so only the
    // reread below sees what an earlier write left there.
    QTemporaryDir data;

private slots:
    void initTestCase()
    {
        home = new TestHome;
        QCoreApplication::setOrganizationName(QStringLiteral("Vorlix"));
        QCoreApplication::setApplicationName(QStringLiteral("Tomeharbourage"));
    }
    void cleanupTestCase() { delete home; }

    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("recorded");
        QTest::addColumn<bool>("offered");
        // recorded means lastUpdateCheck became the given time; offered is applyAnswer's result.
        // The rows treat 20102 as the running version, so "20103,2.1.3" offers and "20102" does
        // not. ",,30000," shows that empty parts before the number are skipped. A body with no
        // number at all, or an HTTP error status, leaves the time unset.
        QTest::newRow("newer version") << 200 << QByteArray("20103,2.1.3") << true << true;
        QTest::newRow("newer after empty parts") << 200 << QByteArray(",,30000,") << true << true;
        QTest::newRow("same version") << 200 << QByteArray("20102") << true << false;
        QTest::newRow("older version") << 200 << QByteArray("10000,x") << true << false;
        QTest::newRow("garbage") << 200 << QByteArray("<html>oops</html>") << true << false;
        QTest::newRow("empty") << 200 << QByteArray() << false << false;
        QTest::newRow("only commas") << 200 << QByteArray(",,,") << false << false;
        QTest::newRow("error status") << 500 << QByteArray("20103") << false << false;
        QTest::newRow("not found") << 404 << QByteArray("30000") << false << false;
    }
    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, recorded);
        QFETCH(bool, offered);

        AnswerServer server(status, body);
        QVERIFY(server.server.isListening());
        CAppSettings settings(nullptr, data.path() + QStringLiteral("/thdata/"));
        QDir().mkpath(settings.appDataFolder);
        QFile hosts(settings.appDataFolder + QStringLiteral("/hosts.cfg"));
        QVERIFY(hosts.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file has to exist before UpdateCheck::request is called, because the address comes
        // from the update entry of this file in appDataFolder.
        hosts.write("# test server\nupdate=http://127.0.0.1:" + QByteArray::number(server.server.serverPort()) + "/\n");
        hosts.close();

        QNetworkAccessManager nam;
        QNetworkReply *reply = nam.get(UpdateCheck::request(&settings));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait(10000));
        // Qt reports 404 and 500 replies as errors, so those rows reach applyAnswer with failed
        // set.
        const bool failed = reply->error() != QNetworkReply::NoError;
        // A fixed time makes the stored value exactly comparable below.
        const QDateTime now(QDate(2026, 12, 12), QTime(10, 0));
        const bool offer = UpdateCheck::applyAnswer(settings, failed, reply->readAll(), now);
        reply->deleteLater();

        // The host entry ends in "/", and the request adds bthupd.php to it.
        QVERIFY(server.request.startsWith("GET /bthupd.php HTTP/1.1\r\n"));
        QVERIFY(server.request.contains("\r\nUser-Agent: Check for updates\r\n"));
        QCOMPARE(offer, offered);
        QCOMPARE(settings.lastUpdateCheck == now, recorded);
        if (recorded) {
            // A fresh settings object on the same folder, after load(), proves the time was
            // written to disk and not only kept in memory.
            CAppSettings reread(nullptr, data.path() + QStringLiteral("/thdata/"));
            reread.load();
            QCOMPARE(reread.lastUpdateCheck, now);
        }
    }

    void unreachableHostIsIgnored()
    {
        CAppSettings settings(nullptr, data.path() + QStringLiteral("/thdata/"));
        // Even a body naming a newer version is ignored when the request failed; the call without
        // a time shows that the parameter has a default.
        QCOMPARE(UpdateCheck::applyAnswer(settings, true, QByteArray("20103")), false);
        QVERIFY(!settings.lastUpdateCheck.isValid());
    }

    void due_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("due");
        // daysAgo -1 means an invalid last-check time, i.e. never checked. Codes 1, 2 and 3 act as
        // daily, weekly and monthly, e.g. weekly is not due after 3 days but is after 8. Code 0 is
        // never due, even if no check was ever made.
        QTest::newRow("never checked") << 1 << -1 << true;
        QTest::newRow("daily, yesterday") << 1 << 2 << true;
        QTest::newRow("daily, today") << 1 << 0 << false;
        QTest::newRow("weekly, 3 days") << 2 << 3 << false;
        QTest::newRow("weekly, 8 days") << 2 << 8 << true;
        QTest::newRow("monthly, 20 days") << 3 << 20 << false;
        QTest::newRow("monthly, 31 days") << 3 << 31 << true;
        QTest::newRow("don't check") << 0 << 400 << false;
        QTest::newRow("don't check, never checked") << 0 << -1 << false;
    }
    void due()
    {
        QFETCH(int, code);
        QFETCH(int, daysAgo);
        QFETCH(bool, due);
        const QDateTime now(QDate(2026, 12, 12), QTime(12, 0));
        const QDateTime last = daysAgo < 0 ? QDateTime() : now.addDays(-daysAgo);
        QCOMPARE(UpdateCheck::isDue(last, code, now), due);
    }

    void statusMessages()
    {
        StatusMessages m;
        m.show(QStringLiteral("Saving database..."));
        for (int i = 0; i < 10; ++i)
            m.tick(); // 400 ms
        m.finish(QStringLiteral("Saving database...done"));
        // Finished that soon, the text replaces the showing line in place and restarts its age at
        // 0.
        QCOMPARE(m.messages().size(), 1);
        QCOMPARE(m.messages().first().text, QStringLiteral("Saving database...done"));
        QCOMPARE(m.messages().first().age, 0);

        m.show(QStringLiteral("Loading database..."));
        for (int i = 0; i < 26; ++i)
            m.tick(); // 1040 ms
        QCOMPARE(m.messages().size(), 2);
        m.finish(QStringLiteral("Loading database...done"));
        // Finished after 1040 ms, the done text becomes a new line at index 0 and the old line
        // stays to fade, giving three lines.
        QCOMPARE(m.messages().size(), 3);
        QCOMPARE(m.messages().at(0).text, QStringLiteral("Loading database...done"));
        QCOMPARE(m.messages().at(1).text, QStringLiteral("Loading database..."));
        // The old line rises and fades while the new one stands still.
        QCOMPARE(StatusMessages::rise(m.messages().at(0)), 0);
        QCOMPARE(StatusMessages::alpha(m.messages().at(0)), 255);
        QCOMPARE(StatusMessages::rise(m.messages().at(1)), 4);
        QCOMPARE(StatusMessages::alpha(m.messages().at(1)), 255 - 24);
        int ticks = 0;
        while (m.tick())
            ++ticks;
        // Each loop tick that returns true adds 40 ms to the newest line's age. After 37 of them
        // its age is 1480 ms; the 38th tick takes it to 1520 ms, past 1500, and returns false.
        QCOMPARE(ticks, 37); // the newest is gone once older than 1500 ms
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
