#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

namespace kvn {

// "Kavren-" + the first 16 lower-case hex digits of the SHA-1 of the UTF-8
// data-folder path, unchanged.
QString instanceServerName(const QString& dataFolder);
// Where that server's socket lives: in the user's private run-time folder,
// so no other user can connect. Empty when there is no such folder.
QString instanceSocketPath(const QString& dataFolder);

// The files joined by line feeds and ended by one.
QByteArray instanceRequest(const QStringList& files);

// Hands `request` to the instance listening at `socketPath`: true when one
// answered within 500 ms (the request then had 1000 ms to be written).
bool forwardToRunningInstance(const QString& socketPath, const QByteArray& request);

// The single-instance server of the process that owns the data folder.
// GUI thread.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Removes a stale socket of a killed instance, then listens (owner only).
    bool listen(const QString& socketPath);

    // Largest request kept from one connection; beyond it the peer is dropped.
    static constexpr qint64 kMaxRequestBytes = 1 << 20;

Q_SIGNALS:
    // Each complete part of a request that arrived: the trimmed, non-empty
    // lines in order (possibly none: a bare request only raises the window).
    void requestReceived(const QStringList& files);

private:
    void onInstanceConnection();
    void onInstanceRequest(QLocalSocket* socket, bool finished);

    QLocalServer* server_;
};

}  // namespace kvn
