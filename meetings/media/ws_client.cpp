#include "meetings/media/ws_client.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPointer>
#include <QRandomGenerator64>
#include <QSslSocket>
#include <QTimer>

namespace kvn::telemost {

namespace {

constexpr char kGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr int kDefaultPort = 443;
constexpr int kOpContinuation = 0;
constexpr int kOpText = 1;
constexpr int kOpBinary = 2;
constexpr int kOpClose = 8;
constexpr int kOpPing = 9;
constexpr int kOpPong = 10;
// How long the end of a closed connection may take beside the client: its
// last bytes (ten 50 ms rounds), then the TCP end (300 ms).
constexpr int kWriteOutMs = 500;
constexpr int kDisconnectMs = 300;

// One byte of the process-wide system generator: the top byte of the low
// 32 bits of a 64-bit draw.
char randomByte() { return char((QRandomGenerator64::system()->generate() & 0xFFFFFFFFu) >> 24); }

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = randomByte();
    return bytes;
}

quint64 bigEndian(const QByteArray& bytes, int at, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | quint8(bytes[at + i]);
    return value;
}

qint64 pendingBytes(const QSslSocket& socket) { return socket.bytesToWrite() + socket.encryptedBytesToWrite(); }

// Finishes a closed connection's socket beside the client, which may be
// gone by then: the last bytes written, an optional wait for the server's
// answer (read and dropped), then the TCP end; aborted at a deadline. Owned
// by the application object, so the program's end takes what is left.
class SocketEnd : public QObject {
public:
    SocketEnd(std::unique_ptr<QSslSocket> socket, int lingerMs)
        : QObject(QCoreApplication::instance()), socket_(socket.release()), lingerMs_(lingerMs)
    {
        socket_->setParent(this);
        connect(socket_, &QAbstractSocket::disconnected, this, &QObject::deleteLater);
        connect(socket_, &QAbstractSocket::errorOccurred, this, &QObject::deleteLater);
        connect(socket_, &QIODevice::readyRead, this, [this] {
            socket_->readAll();
            answered_ = true;
            step();
        });
        connect(socket_, &QIODevice::bytesWritten, this, &SocketEnd::step);
        connect(socket_, &QSslSocket::encryptedBytesWritten, this, &SocketEnd::step);
        QTimer::singleShot(lingerMs_, this, [this] {
            answered_ = true;
            step();
        });
        QTimer::singleShot(kWriteOutMs + lingerMs_ + kDisconnectMs, this, [this] {
            socket_->abort();
            deleteLater();
        });
        socket_->flush();
        step();
    }

private:
    void step()
    {
        if (socket_->state() != QAbstractSocket::ConnectedState) {
            if (socket_->state() == QAbstractSocket::UnconnectedState)
                deleteLater();
            return;
        }
        if (pendingBytes(*socket_) > 0 || (lingerMs_ > 0 && !answered_) || ending_)
            return;
        ending_ = true;
        socket_->disconnectFromHost();
        if (socket_->state() == QAbstractSocket::UnconnectedState)
            deleteLater();
    }

    QSslSocket* socket_;
    const int lingerMs_;
    bool answered_ = false;
    bool ending_ = false;
};

}  // namespace

QByteArray websocketAccept(const QByteArray& key)
{
    return QCryptographicHash::hash(key + kGuid, QCryptographicHash::Sha1).toBase64();
}

WsClient::WsClient(QObject* parent) : QObject(parent), socket_(std::make_unique<QSslSocket>()) { connectSocket(); }

WsClient::~WsClient()
{
    closed_ = true;
    if (socket_) {
        QObject::disconnect(socket_.get(), nullptr, this, nullptr);
        socket_->abort();
    }
}

void WsClient::connectSocket()
{
    connect(socket_.get(), &QSslSocket::encrypted, this, &WsClient::sendHandshake);
    connect(socket_.get(), &QIODevice::readyRead, this, &WsClient::onReadyRead);
    connect(socket_.get(), &QAbstractSocket::disconnected, this, &WsClient::onDisconnected);
    connect(socket_.get(), &QAbstractSocket::errorOccurred, this, &WsClient::onSocketError);
}

void WsClient::open(const QUrl& url, const QList<Header>& headers)
{
    url_ = url;
    headers_ = headers;
    buffer_.clear();
    message_.clear();
    open_ = handshakeDone_ = closeSent_ = closed_ = false;
    lingerMs_ = 0;
    if (!socket_) {  // closed before: a new socket for the new connection
        socket_ = std::make_unique<QSslSocket>();
        connectSocket();
    }
    socket_->connectToHostEncrypted(url.host(QUrl::FullyDecoded), quint16(url.port(kDefaultPort)),
                                    QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

QByteArray upgradeRequest(const QUrl& url, const QByteArray& key, const QList<WsClient::Header>& headers)
{
    QByteArray request = "GET ";
    const QByteArray path = url.path(QUrl::FullyEncoded).toUtf8();
    request += path.isEmpty() ? QByteArray("/") : path;
    if (url.hasQuery())
        request += "?" + url.query(QUrl::FullyEncoded).toUtf8();
    request += " HTTP/1.1\r\nHost: " + url.host(QUrl::FullyEncoded).toUtf8();
    if (url.port(kDefaultPort) != kDefaultPort)
        request += ":" + QByteArray::number(url.port());
    request += "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
               "\r\nSec-WebSocket-Version: 13\r\n";
    for (const WsClient::Header& header : headers)
        request += header.first + ": " + header.second + "\r\n";
    request += "\r\n";
    return request;
}

void WsClient::sendHandshake()
{
    key_ = randomBytes(16).toBase64();
    socket_->write(upgradeRequest(url_, key_, headers_));
}

void WsClient::onReadyRead()
{
    buffer_ += socket_->readAll();
    if (!handshakeDone_)
        checkHandshake();
    if (handshakeDone_)
        readFrames();
}

void WsClient::checkHandshake()
{
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffer_.size() > kMaxHead)
            fail(QStringLiteral("bad WebSocket handshake"));
        return;
    }
    const QByteArray head = buffer_.left(end);
    buffer_.remove(0, end + 4);
    const qsizetype lineEnd = head.indexOf("\r\n");
    const QByteArray status = lineEnd < 0 ? head : head.left(lineEnd);
    if (!status.contains(" 101")) {
        fail(QStringLiteral("WebSocket refused: ") + QString::fromLatin1(status));
        return;
    }
    const QByteArray expected = "sec-websocket-accept: " + websocketAccept(key_).toLower();
    if (!head.toLower().contains(expected)) {
        fail(QStringLiteral("bad WebSocket handshake"));
        return;
    }
    open_ = handshakeDone_ = true;
    if (onOpen)
        onOpen();
}

void WsClient::readFrames()
{
    // Frames are read at an offset and the buffer shortened once: removing
    // each frame's bytes in turn made many small frames quadratic.
    // A callback that serves events reads no frame twice: the socket never
    // emits readyRead inside its own handler.
    qsizetype at = 0;
    const auto take = [this, &at] {
        buffer_.remove(0, at);
        at = 0;
    };
    // The client may be closed or failed by a callback: it then reads no further.
    while (open_ && buffer_.size() - at >= 2) {
        const quint8 first = quint8(buffer_[at]);
        const quint8 second = quint8(buffer_[at + 1]);
        const bool fin = first & 0x80;
        const int opcode = first & 0x0F;
        const bool masked = second & 0x80;
        int header = 2;
        quint64 length = second & 0x7F;
        if (length == 126) {
            if (buffer_.size() - at < 4)
                break;
            length = bigEndian(buffer_, int(at) + 2, 2);
            header = 4;
        } else if (length == 127) {
            if (buffer_.size() - at < 10)
                break;
            length = bigEndian(buffer_, int(at) + 2, 8);
            header = 10;
        }
        const bool grows = opcode == kOpContinuation;
        if (length > quint64(kMaxMessage) || (grows && quint64(message_.size()) + length > quint64(kMaxMessage))) {
            take();
            fail(QStringLiteral("WebSocket message too large"));
            return;
        }
        const qint64 maskAt = at + header;
        const qint64 payloadAt = maskAt + (masked ? 4 : 0);
        if (buffer_.size() < payloadAt + qint64(length))
            break;
        QByteArray payload = buffer_.mid(payloadAt, qsizetype(length));
        if (masked)
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload[i] ^ buffer_[maskAt + i % 4]);
        at = payloadAt + qsizetype(length);

        switch (opcode) {
        case kOpContinuation:
            message_ += payload;
            break;
        case kOpText:
        case kOpBinary:
            messageOpcode_ = opcode;
            message_ = payload;
            break;
        case kOpClose: {
            take();
            if (!closeSent_) {
                closeSent_ = true;
                sendFrame(kOpClose, payload.left(2));
            }
            QString reason = QStringLiteral("closed by the server");
            if (payload.size() > 2)
                reason += QStringLiteral(": ") + QString::fromUtf8(payload.mid(2));
            fail(reason);
            return;
        }
        case kOpPing:
            sendFrame(kOpPong, payload);
            break;
        default:
            break;  // pongs and reserved opcodes
        }
        if (fin && (opcode == kOpContinuation || opcode == kOpText || opcode == kOpBinary)) {
            const QByteArray whole = std::exchange(message_, QByteArray());
            if (messageOpcode_ == kOpText && onText)
                onText(whole);
        }
    }
    take();
}

void WsClient::sendFrame(int opcode, const QByteArray& payload)
{
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState || !handshakeDone_)
        return;
    QByteArray frame;
    frame.reserve(payload.size() + 14);
    frame += char(0x80 | opcode);
    const qsizetype size = payload.size();
    if (size < 126) {
        frame += char(0x80 | size);
    } else if (size < 65536) {
        frame += char(0xFE);
        frame += char(size >> 8);
        frame += char(size & 0xFF);
    } else {
        frame += char(0xFF);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += char((quint64(size) >> shift) & 0xFF);
    }
    const QByteArray mask = randomBytes(4);
    frame += mask;
    const qsizetype at = frame.size();
    frame += payload;
    for (qsizetype i = 0; i < size; ++i)
        frame[at + i] = char(frame[at + i] ^ mask[i % 4]);
    socket_->write(frame);
}

void WsClient::sendText(const QByteArray& utf8)
{
    if (open_)
        sendFrame(kOpText, utf8);
}

void WsClient::close()
{
    closed_ = true;
    if (open_ && !closeSent_) {
        closeSent_ = true;
        sendFrame(kOpClose, QByteArray("\x03\xE8", 2));
    }
    open_ = false;
    if (!socket_)
        return;
    QObject::disconnect(socket_.get(), nullptr, this, nullptr);
    if (socket_->state() == QAbstractSocket::UnconnectedState) {
        // Maybe inside one of the socket's own signals: never deleted here.
        socket_.release()->deleteLater();
        return;
    }
    new SocketEnd(std::move(socket_), lingerMs_);
}

void WsClient::flush(int waitMs)
{
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)
        return;
    socket_->flush();
    if (waitMs > 0)
        lingerMs_ = std::max(lingerMs_, waitMs);
}

void WsClient::onDisconnected() { fail(QStringLiteral("the connection was closed")); }

// The peer ending the connection is its end, not a socket failure.
void WsClient::onSocketError()
{
    if (!socket_ || socket_->error() == QAbstractSocket::RemoteHostClosedError)
        fail(QStringLiteral("the connection was closed"));
    else
        fail(socket_->errorString());
}

void WsClient::fail(const QString& reason)
{
    open_ = false;
    if (closed_)
        return;
    closed_ = true;
    if (socket_) {
        socket_->flush();  // an echoed close frame still leaves
        socket_->abort();
    }
    if (onClosed)
        onClosed(reason);
}

}  // namespace kvn::telemost
