/*
 * Lets a second start hand its files to the process already serving the same data folder, over a
 * local socket named after that folder. The sender writes one path per line and disconnects; the
 * server gathers the bytes of each connection, cuts them at line feeds and emits requestReceived.
 * Try forwardToRunningInstance before listen, because listen removes whatever socket file is at
 * the path.
 */
#include "app/single_instance.h"

#include "app/log.h"
#include "platform/runtime_folder.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>

namespace kvn {

namespace {
constexpr int kConnectWaitMs = 500;
constexpr int kWriteWaitMs = 1000;
// Dynamic property of each socket that holds its unfinished last line between reads.
const char* const kPendingProperty = "kvnPendingRequest";

QStringList requestLines(const QByteArray& bytes)
{
    QStringList out;
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            out << trimmed;
    }
    return out;
}
}  // namespace

QString instanceServerName(const QString& dataFolder)
{
    const QByteArray digest = QCryptographicHash::hash(dataFolder.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QStringLiteral("Kavren-") + QString::fromLatin1(digest.left(16));
}

QString instanceSocketPath(const QString& dataFolder)
{
    const QString folder = privateRuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QLatin1Char('/') + instanceServerName(dataFolder);
}

QByteArray instanceRequest(const QStringList& files)
{
    QByteArray out;
    for (const QString& file : files)
        out += file.toUtf8() + '\n';
    // An empty list still sends one line feed: the server emits nothing for zero bytes, so the
    // window would not be raised.
    return files.isEmpty() ? QByteArray("\n") : out;
}

bool forwardToRunningInstance(const QString& socketPath, const QByteArray& request)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath, QIODevice::ReadWrite);
    if (!socket.waitForConnected(kConnectWaitMs))
        return false;
    socket.write(request);
    socket.waitForBytesWritten(kWriteWaitMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kWriteWaitMs);
    return true;
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent), server_(new QLocalServer(this))
{
    // Has to be set before listen, which applies it to the socket file.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &InstanceServer::onInstanceConnection);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString& socketPath)
{
    QLocalServer::removeServer(socketPath);
    return server_->listen(socketPath);
}

void InstanceServer::onInstanceConnection()
{
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            onInstanceRequest(socket, true);
            // Not a plain delete, because the socket is still emitting disconnected.
            socket->deleteLater();
        });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onInstanceRequest(socket, false); });
    }
}

// Lines are taken only once their line feed arrived; the tail waits for more
// data or the disconnect, so a request split across reads never yields a
// truncated path.
void InstanceServer::onInstanceRequest(QLocalSocket* socket, bool finished)
{
    QByteArray pending = socket->property(kPendingProperty).toByteArray() + socket->readAll();
    if (pending.size() > kMaxRequestBytes) {
        logWarning(QStringLiteral("Single instance: a request over %1 bytes was dropped").arg(kMaxRequestBytes));
        // Emptied before abort, whose disconnected signal runs this function again: it then finds
        // no kept bytes to emit.
        socket->setProperty(kPendingProperty, QByteArray());
        socket->abort();
        return;
    }
    // After reading "a", a line feed and "b", end is 2: "a" is emitted and "b" kept until the
    // disconnect, which takes it even without a line feed. With no line feed at all, lastIndexOf
    // gives -1, so end is 0 and nothing is emitted yet.
    const qsizetype end = finished ? pending.size() : pending.lastIndexOf('\n') + 1;
    socket->setProperty(kPendingProperty, pending.mid(end));
    if (end > 0)
        Q_EMIT requestReceived(requestLines(pending.left(end)));
}

}  // namespace kvn
