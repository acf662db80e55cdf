/*
 * Lets a running copy receive requests from later starts over a per-user local socket. The running
 * copy calls listen. onConnection and onReadyRead then collect one newline-ended line per client,
 * answer "ok" and emit requested. A later start calls the static handOver, which retries
 * connecting until its deadline and waits for that answer. Both sides get the same path from
 * socketPath.
 */
#include "app/instanceserver.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <pwd.h>
#include <unistd.h>

namespace {

// Requests are one line: "open " and the percent-encoded path, or "raise".
const QByteArray kOpen = QByteArrayLiteral("open ");
const QByteArray kRaise = QByteArrayLiteral("raise");
const QByteArray kAnswer = QByteArrayLiteral("ok\n");
constexpr int kClientTimeoutMs = 5000;

QString userName()
{
    // With no passwd entry, or an empty name, the numeric user id names the socket instead.
    if (const passwd *pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(getuid());
}

} // namespace

CInstanceServer::CInstanceServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &CInstanceServer::onConnection);
}

CInstanceServer::~CInstanceServer() = default;

QString CInstanceServer::socketPath()
{
    // One socket per settings folder, as there is one lock per settings folder.
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The first 8 hex digits of the SHA-1 of the settings folder path tell apart copies that use
    // different settings folders under one user.
    const QByteArray hash = QCryptographicHash::hash(appData.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Without a runtime folder, the socket lies in the settings folder itself.
    if (folder.isEmpty())
        folder = appData;
    return folder + QStringLiteral("/tomeharbourage-") + userName() + QLatin1Char('-') + QString::fromLatin1(hash);
}

bool CInstanceServer::listen()
{
    const QString path = socketPath();
    // The folder may not exist yet on a first start, and listening inside a missing folder fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Whoever holds the lock is the only copy: a socket still there is stale.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

QString CInstanceServer::errorString() const
{
    return m_server->errorString();
}

void CInstanceServer::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // A peer that never finishes its request is dropped.
        QTimer::singleShot(kClientTimeoutMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        // Bytes may have arrived before readyRead was connected. Without this call they would wait
        // for a further signal that may never come.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void CInstanceServer::onReadyRead(QLocalSocket *socket)
{
    // Once a request is answered, any further bytes from the same client are ignored.
    if (socket->property("done").toBool())
        return;
    // Partial reads are kept in a property of the socket until a line break arrives. Anything
    // after the first line break is discarded.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf('\n');
    if (end < 0) {
        if (buffer.size() > kMaxRequest) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        socket->setProperty("buffer", buffer);
        return;
    }
    socket->setProperty("done", true);
    const QByteArray line = buffer.left(end);
    QString file;
    if (line.startsWith(kOpen)) {
        file = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(kOpen.size())));
        // A relative path becomes an empty file, so the request then acts as a plain raise.
        if (!QFileInfo(file).isAbsolute())
            file.clear(); // the sender makes paths absolute; anything else is not trusted
    } else if (line != kRaise) {
        // An unknown request is dropped without the answer, so the sender's handOver returns
        // false.
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->write(kAnswer);
    socket->flush();
    socket->disconnectFromServer();
    // Emitted after the answer is sent, so the sending start can end while this copy handles the
    // file.
    emit requested(file);
}

bool CInstanceServer::handOver(const QString &file, int timeoutMs)
{
    const QString path = socketPath();
    const QByteArray request = file.isEmpty()
                                   ? kRaise + '\n'
                                   : kOpen + QFileInfo(file).absoluteFilePath().toUtf8().toPercentEncoding() + '\n';
    QDeadlineTimer deadline(timeoutMs);
    // The running copy may still be starting: it listens soon after taking the lock.
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        // Each wait gets at least 1 ms, so no wait is handed zero or a negative count. Qt's waits
        // read those as an immediate return or as no limit.
        if (!socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime())))) {
            // The pause between attempts keeps a refused connection from spinning the loop until
            // the deadline.
            QThread::msleep(50);
            continue;
        }
        socket.write(request);
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        QByteArray answer;
        while (!answer.contains('\n') && !deadline.hasExpired()) {
            if (!socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
                break;
            answer += socket.readAll();
        }
        // Collects bytes that came with or after the line break. Anything beyond "ok\n", or an
        // answer cut short, makes the comparison fail.
        answer += socket.readAll();
        return answer == kAnswer;
    }
    return false;
}
