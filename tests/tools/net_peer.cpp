#include "net_peer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <memory>

namespace kvn::test {

namespace {

// At most one read of at most 256 KiB every 10 ms: about 25 MB/s a
// connection, an upload body in about a third of a second.
constexpr qint64 kReadChunk = 256 * 1024;
constexpr int kReadPauseMs = 10;
constexpr int kAnswerDelayMs = 100;

}  // namespace

NetPeer::NetPeer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            // A small read buffer lets TCP flow control hold the sender while
            // the peer reads at its own pace.
            socket->setReadBufferSize(kReadChunk);
            auto buffer = std::make_shared<QByteArray>();
            auto pausing = std::make_shared<bool>(false);
            auto take = std::make_shared<std::function<void()>>();
            // The socket owns the slot and the timers, so the cycle through
            // `take` is broken when they go.
            *take = [this, socket, buffer, pausing, weak = std::weak_ptr<std::function<void()>>(take)] {
                if (*pausing)
                    return;
                const QByteArray chunk = socket->read(kReadChunk);
                buffer->append(chunk);
                if (!chunk.isEmpty()) {
                    *pausing = true;
                    QTimer::singleShot(kReadPauseMs, socket, [pausing, weak] {
                        *pausing = false;
                        if (const auto next = weak.lock())
                            (*next)();
                    });
                }
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0 || socket->property("served").toBool())
                    return;
                const QByteArray head = buffer->left(end);
                // Seen once its head is in: a large upload body may still be
                // coming when the tester's time for it is up.
                if (!socket->property("seen").toBool()) {
                    socket->setProperty("seen", true);
                    paths_ << QString::fromLatin1(head.split(' ').value(1));
                }
                qsizetype length = 0;
                for (const QByteArray& line : head.split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                if (buffer->size() - end - 4 < length)
                    return;  // the body is still coming
                largestUpload_ = std::max<qint64>(largestUpload_, length);
                socket->setProperty("served", true);
                const QString path = QString::fromLatin1(head.split(' ').value(1));
                socket->setProperty("path", path);
                // A download answer waits a little: bytes still move on every
                // connection, not as fast as loopback can copy them.
                const bool download = path.startsWith(QLatin1String("/probes/")) ||
                                      (path.startsWith(QLatin1String("/__down")) &&
                                       !path.startsWith(QLatin1String("/__down?bytes=0")));
                if (download)
                    QTimer::singleShot(kAnswerDelayMs, socket, [this, socket] { serve(socket); });
                else
                    serve(socket);
            };
            connect(socket, &QTcpSocket::readyRead, socket, [take] { (*take)(); });
        }
    });
}

QString NetPeer::address() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }

void NetPeer::refuse(const QString& prefix, int status, int after) { refusals_[prefix] = {status, after}; }

int NetPeer::seen(const QString& prefix) const
{
    return int(std::count_if(paths_.begin(), paths_.end(), [&](const QString& p) { return p.startsWith(prefix); }));
}

void NetPeer::serve(QTcpSocket* socket)
{
    const QString path = socket->property("path").toString();
    if (!hung_.isEmpty() && path.startsWith(hung_))
        return;
    auto reply = [socket](int status, const QByteArray& body) {
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nConnection: close\r\nContent-Length: " +
                      QByteArray::number(body.size()) + "\r\n\r\n" + body);
        socket->disconnectFromHost();
    };
    for (auto& [prefix, refusal] : refusals_) {
        if (!path.startsWith(prefix))
            continue;
        if (refusal.answered >= refusal.after) {
            reply(refusal.status, "refused");
            return;
        }
        ++refusal.answered;
    }
    if (path.startsWith(QLatin1String("/internet/api/v0/get-probes")))
        reply(200, probes_);
    else if (path.startsWith(QLatin1String("/__down"))) {
        const qint64 bytes = QUrlQuery(QUrl(path).query()).queryItemValue(QStringLiteral("bytes")).toLongLong();
        reply(200, QByteArray(std::min(bytes, downloadCap_), '0'));
    } else
        reply(200, QByteArray());
}

}  // namespace kvn::test
