#pragma once

// A small HTTP server on 127.0.0.1 for the lookup tests: answers by path
// (the path and query as sent), records every request, and can stand for
// the failures a real server shows (an answer that never comes, a redirect
// loop, a body far too large). Test hosts point at it through a hosts.cfg in
// the test's application-data folder.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

struct Answer {
    Answer(int s = 200, QByteArray b = {}, QByteArray t = "application/json", bool n = false, QByteArray l = {},
           qint64 r = 0)
        : status(s), body(std::move(b)), type(std::move(t)), never(n), location(std::move(l)), repeat(r)
    {
    }
    int status = 200;
    QByteArray body;
    QByteArray type = "application/json";
    bool never = false; // accept and never answer
    QByteArray location; // a redirect target
    qint64 repeat = 0; // send the body this many times (a huge answer)
    QByteArray headers; // more header lines, each ending in CRLF
    qint64 cutAt = -1; // send only this many bytes of the body, then close
};

class LookupServer : public QObject
{
    Q_OBJECT
public:
    LookupServer()
    {
        connect(&server, &QTcpServer::newConnection, this, &LookupServer::onConnection);
        server.listen(QHostAddress::LocalHost, 0);
    }
    QByteArray base() const { return "http://127.0.0.1:" + QByteArray::number(server.serverPort()); }

    // Writes a hosts.cfg pointing every lookup host at this server.
    bool pointHosts(const QString &appDataFolder) const
    {
        QDir().mkpath(appDataFolder);
        QFile f(appDataFolder + QStringLiteral("/hosts.cfg"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        for (const char *key :
             {"bookstore", "auction", "websearch", "openlibrary", "openlibrary-covers", "googlebooks"})
            f.write(QByteArray(key) + "=" + base() + "\n");
        return true;
    }

    QHash<QByteArray, Answer> answers; // by path and query
    Answer fallback{404, "not here", "text/plain"}; // for any other path
    QList<QByteArray> requests; // request lines and headers, in order
    QList<QByteArray> paths;

private slots:
    void onConnection()
    {
        while (QTcpSocket *s = server.nextPendingConnection()) {
            auto *buffer = new QByteArray;
            connect(s, &QTcpSocket::disconnected, s, [s, buffer]() {
                delete buffer;
                s->deleteLater();
            });
            connect(s, &QTcpSocket::readyRead, this, [this, s, buffer]() {
                *buffer += s->readAll();
                const int end = int(buffer->indexOf("\r\n\r\n"));
                if (end < 0)
                    return;
                const QByteArray head = buffer->left(end);
                buffer->remove(0, end + 4);
                requests.append(head);
                const QByteArray path = head.split(' ').value(1);
                paths.append(path);
                const Answer a = answers.value(path, fallback);
                if (a.never)
                    return;
                QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: " + a.type
                                   + "\r\n";
                if (!a.location.isEmpty())
                    reply += "Location: " + a.location + "\r\n";
                reply += a.headers;
                const qint64 size = a.body.size() * (a.repeat > 0 ? a.repeat : 1);
                reply += "Connection: close\r\nContent-Length: " + QByteArray::number(size) + "\r\n\r\n";
                s->write(reply);
                if (a.repeat > 0) {
                    // Written in pieces as the client reads; it stops reading early.
                    auto *left = new qint64(a.repeat);
                    const QByteArray piece = a.body;
                    auto more = [s, left, piece]() {
                        while (*left > 0 && s->bytesToWrite() < 4 * 1024 * 1024) {
                            s->write(piece);
                            --*left;
                        }
                        if (*left == 0)
                            s->disconnectFromHost();
                    };
                    connect(s, &QTcpSocket::bytesWritten, s, more);
                    connect(s, &QObject::destroyed, [left]() { delete left; });
                    more();
                    return;
                }
                s->write(a.cutAt >= 0 ? a.body.left(a.cutAt) : a.body);
                s->disconnectFromHost();
            });
        }
    }

public:
    QTcpServer server;
};

inline QByteArray readFixture(const QString &name)
{
    QFile f(QStringLiteral(TH_SOURCE_DIR "/tests/lookupfixtures/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
