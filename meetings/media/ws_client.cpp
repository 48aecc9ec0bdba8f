#include "meetings/media/ws_client.h"

#include <QCoreApplication>
#include <QLatin1StringView>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <utility>

namespace kvn::telemost {

namespace {

// How long the end of a closed connection may take beside the client: the
// wait for the server's last answer, then the close handshake.
constexpr int kWriteOutMs = 500;
constexpr int kDisconnectMs = 300;

// Qt's words for an answer that is no upgrade, and the reasons the meeting
// clients report (Qt WebSockets 6.4).
struct HandshakeText {
    QLatin1StringView qt;
    QLatin1StringView reason;
};
constexpr HandshakeText kHandshakeTexts[] = {
    {QLatin1StringView("Accept-Key received from server"), QLatin1StringView("bad WebSocket handshake")},
    {QLatin1StringView("Invalid parameter(s) presented during protocol upgrade"),
     QLatin1StringView("bad WebSocket handshake")},
    {QLatin1StringView("Header is too large"), QLatin1StringView("bad WebSocket handshake")},
    {QLatin1StringView("handshake request"), QLatin1StringView("bad WebSocket handshake")},
    {QLatin1StringView("which has not been requested"), QLatin1StringView("bad WebSocket handshake")},
    {QLatin1StringView("Server requests a version"), QLatin1StringView("WebSocket refused")},
    {QLatin1StringView("Unknown error condition"), QLatin1StringView("WebSocket refused")},
};

QString errorReason(const QWebSocket& socket, QAbstractSocket::SocketError error)
{
    if (error == QAbstractSocket::RemoteHostClosedError)
        return QStringLiteral("the connection was closed");
    const QString text = socket.errorString();
    static const QRegularExpression status(QStringLiteral("Unhandled http status code: (\\d+) \\((.*)\\)"));
    if (const QRegularExpressionMatch refused = status.match(text); refused.hasMatch())
        return QStringLiteral("WebSocket refused: ") + refused.captured(1) + QLatin1Char(' ') + refused.captured(2);
    for (const HandshakeText& row : kHandshakeTexts)
        if (text.contains(row.qt))
            return row.reason;
    return text;
}

// Why a connection ended with a close handshake: the server's close frame,
// or one Qt sent for what the server sent it (a message past the caps, a
// text frame that is not UTF-8, a broken frame).
QString closeReason(const QWebSocket& socket)
{
    switch (socket.closeCode()) {
    case QWebSocketProtocol::CloseCodeTooMuchData:
        return QStringLiteral("WebSocket message too large");
    case QWebSocketProtocol::CloseCodeWrongDatatype:
        return QStringLiteral("WebSocket text that is not UTF-8");
    case QWebSocketProtocol::CloseCodeProtocolError:
        return QStringLiteral("WebSocket protocol error: ") + socket.closeReason();
    case QWebSocketProtocol::CloseCodeAbnormalDisconnection:
        return QStringLiteral("the connection was closed");
    default:
        break;
    }
    const QString said = socket.closeReason();
    return said.isEmpty() ? QStringLiteral("closed by the server") : QStringLiteral("closed by the server: ") + said;
}

// Finishes a closed connection's socket beside the client, which may be
// gone by then: an optional wait for the server's answer (the first message
// or the time, whichever comes first), the close frame (1000) and the TCP
// end; aborted at a deadline. Owned by the application object, so the
// program's end takes what is left.
class SocketEnd : public QObject {
public:
    SocketEnd(QWebSocket* socket, int lingerMs) : QObject(QCoreApplication::instance()), socket_(socket)
    {
        socket_->setParent(this);
        connect(socket_, &QWebSocket::disconnected, this, &QObject::deleteLater);
        connect(socket_, &QWebSocket::textMessageReceived, this, &SocketEnd::end);
        connect(socket_, &QWebSocket::binaryMessageReceived, this, &SocketEnd::end);
        QTimer::singleShot(lingerMs, this, &SocketEnd::end);
        QTimer::singleShot(lingerMs + kWriteOutMs + kDisconnectMs, this, [this] {
            socket_->abort();
            deleteLater();
        });
    }

private:
    void end()
    {
        if (std::exchange(ending_, true))
            return;
        socket_->close(QWebSocketProtocol::CloseCodeNormal);
        if (socket_->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    }

    QWebSocket* socket_;
    bool ending_ = false;
};

}  // namespace

WsClient::WsClient(QObject* parent) : QObject(parent) {}

WsClient::~WsClient()
{
    closed_ = true;
    if (socket_) {
        QObject::disconnect(socket_, nullptr, this, nullptr);
        socket_->abort();
    }
}

void WsClient::open(const QUrl& url, const QList<Header>& headers)
{
    release();
    open_ = closed_ = false;
    lingerMs_ = 0;
    socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket_->setMaxAllowedIncomingFrameSize(quint64(kMaxMessage));
    socket_->setMaxAllowedIncomingMessageSize(quint64(kMaxMessage));
    socket_->setOutgoingFrameSize(quint64(kMaxMessage));  // a message is one frame
    connect(socket_, &QWebSocket::connected, this, [this] {
        open_ = true;
        if (onOpen)
            onOpen();
    });
    connect(socket_, &QWebSocket::textMessageReceived, this, [this](const QString& message) {
        if (open_ && onText)
            onText(message.toUtf8());
    });
    // Emitted as Qt sends its close frame: the server's close echoed, or
    // Qt's own for what the server sent.
    connect(socket_, &QWebSocket::aboutToClose, this, [this] { fail(closeReason(*socket_)); });
    connect(socket_, &QWebSocket::disconnected, this, [this] { fail(QStringLiteral("the connection was closed")); });
    connect(socket_, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError error) { fail(errorReason(*socket_, error)); });
    // Always TLS, whatever the scheme; the port 443 unless the URL names one.
    QUrl target = url;
    target.setScheme(QStringLiteral("wss"));
    QNetworkRequest request(target);
    for (const Header& header : headers)
        request.setRawHeader(header.first, header.second);
    socket_->open(request);
}

void WsClient::sendText(const QByteArray& utf8)
{
    if (open_ && socket_)
        socket_->sendTextMessage(QString::fromUtf8(utf8));
}

void WsClient::close()
{
    closed_ = true;
    open_ = false;
    if (!socket_)
        return;
    QObject::disconnect(socket_, nullptr, this, nullptr);
    QWebSocket* socket = std::exchange(socket_, nullptr);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        // Maybe inside one of the socket's own signals: never deleted here.
        socket->deleteLater();
        return;
    }
    new SocketEnd(socket, lingerMs_);
}

void WsClient::flush(int waitMs)
{
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    socket_->flush();
    if (waitMs > 0)
        lingerMs_ = std::max(lingerMs_, waitMs);
}

void WsClient::release()
{
    if (!socket_)
        return;
    QObject::disconnect(socket_, nullptr, this, nullptr);
    socket_->abort();
    std::exchange(socket_, nullptr)->deleteLater();
}

void WsClient::fail(const QString& reason)
{
    open_ = false;
    if (closed_)
        return;
    closed_ = true;
    // Inside the socket's own signal: it is aborted once that returns.
    if (socket_) {
        QObject::disconnect(socket_, nullptr, this, nullptr);
        QMetaObject::invokeMethod(socket_, &QWebSocket::abort, Qt::QueuedConnection);
    }
    if (onClosed)
        onClosed(reason);
}

}  // namespace kvn::telemost
