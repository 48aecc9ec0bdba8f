#pragma once
// The WebSocket client (RFC 6455, client side) of every meeting signalling
// channel: the Jitsi XMPP stream, the Telemost signalling, the Teams push
// channel. Always TLS with the system's certificates, every certificate
// checked; it writes the upgrade request itself, checks the answer, frames
// and unframes text messages, answers pings and reports the end of the
// connection at most once (never after close()).
//
// GUI thread (the thread that made it): callbacks run there, and sendText,
// flush and close are called there. Nothing here waits: flush and close
// hand the last bytes to the socket and return; a closed connection's
// socket is finished beside the client (its bytes written, the TCP end,
// aborted after 800 ms at the latest), so a client may be deleted right
// after close(). A client serves one connection.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QSslSocket;

namespace kvn::telemost {

class WsClient : public QObject {
    Q_OBJECT

public:
    using Header = QPair<QByteArray, QByteArray>;

    // Largest message (a frame or the fragments of one) accepted: 64 MiB.
    static constexpr qint64 kMaxMessage = 64ll * 1024 * 1024;
    // Largest answer head before its end is found.
    static constexpr int kMaxHead = 65536;

    explicit WsClient(QObject* parent);
    ~WsClient() override;

    // Assign before open(); reset to empty before close() for no more calls.
    std::function<void()> onOpen;                     // the server's 101 answer was accepted
    std::function<void(const QByteArray&)> onText;    // one whole text message (UTF-8 bytes)
    std::function<void(const QString&)> onClosed;     // the connection failed or ended (once; not after close())

    // Connects (TLS to the URL's host, its port or 443, whatever the
    // scheme) and sends the upgrade request with `headers` in their order.
    void open(const QUrl& url, const QList<Header>& headers);
    // One text frame when open; dropped otherwise.
    void sendText(const QByteArray& utf8);
    // Ends the connection from this side with a close frame (1000); no
    // callback follows.
    void close();
    // Pushes pending bytes out; when `waitMs` is above 0 the connection,
    // once closed, stays up to that long for the server's answer before its
    // end is sent. Returns at once.
    void flush(int waitMs);

    bool isOpen() const { return open_; }

private:
    void sendHandshake();
    void onReadyRead();
    void checkHandshake();
    void readFrames();
    void sendFrame(int opcode, const QByteArray& payload);
    void onDisconnected();
    void onSocketError();
    void fail(const QString& reason);
    void connectSocket();

    std::unique_ptr<QSslSocket> socket_;
    QUrl url_;
    QList<Header> headers_;
    QByteArray buffer_;
    QByteArray message_;
    QByteArray key_;
    bool open_ = false;
    bool handshakeDone_ = false;
    bool closeSent_ = false;
    bool closed_ = false;
    int messageOpcode_ = 0;
    int lingerMs_ = 0;
};

// The Sec-WebSocket-Accept value of a key (Base64 of SHA-1 of key + GUID).
QByteArray websocketAccept(const QByteArray& key);
// The upgrade request for `url` with that key and the extra headers: the
// encoded path ("/" when empty) and query, the Host with its port unless
// it is 443, the headers in their order.
QByteArray upgradeRequest(const QUrl& url, const QByteArray& key, const QList<WsClient::Header>& headers);

}  // namespace kvn::telemost
