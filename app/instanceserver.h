#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One window for all: the running copy of the program listens on a local
// socket of its user; a second start hands its file (or nothing) over and
// ends. The lock file decides which copy is the running one.
class CInstanceServer : public QObject
{
    Q_OBJECT
public:
    explicit CInstanceServer(QObject *parent = nullptr);
    ~CInstanceServer() override;

    // The socket of this user and this settings folder, in the user's runtime folder.
    static QString socketPath();

    // Starts listening. Call only while holding the single-instance lock: a
    // socket left behind by a copy that died is removed first.
    bool listen();
    QString errorString() const;

    // A second start: hands the file (made absolute; empty only brings the
    // window to the front) to the running copy. True when it confirmed within
    // timeoutMs milliseconds.
    static bool handOver(const QString &file, int timeoutMs = 3000);

    // Longest request accepted, in bytes.
    static constexpr int kMaxRequest = 64 * 1024;

signals:
    // Another start asked for the window; file is empty or an absolute path.
    void requested(const QString &file);

private:
    void onConnection();
    void onReadyRead(QLocalSocket *socket);

    QLocalServer *m_server;
};
