#pragma once
// The WebSocket client (RFC 6455, client side) of every meeting signalling
// channel: the Jitsi XMPP stream, the Telemost signalling, the Teams push
// channel. It is Qt WebSockets underneath (the upgrade and its
// Sec-WebSocket-Accept check, framing, masking, pings, UTF-8 checks of text
// frames), always over TLS with the system's certificates, every
// certificate checked; here it delivers whole text messages and reports
// the end of the connection at most once (never after close()).
//
// GUI thread (the thread that made it): callbacks run there, and sendText,
// flush and close are called there. Nothing here waits: flush and close
// hand the last bytes to the socket and return; a closed connection's
// socket is finished beside the client (its close handshake, aborted after
// 800 ms at the latest), so a client may be deleted right after close().
// A client serves one connection.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>

class QWebSocket;

namespace kvn::telemost {

class WsClient : public QObject {
    Q_OBJECT

public:
    using Header = QPair<QByteArray, QByteArray>;

    // Largest frame, and largest message (a frame or the fragments of one),
    // accepted: 64 MiB. A longer one ends the connection (close 1009).
    static constexpr qint64 kMaxMessage = 64ll * 1024 * 1024;

    explicit WsClient(QObject* parent);
    ~WsClient() override;

    // Assign before open(); reset to empty before close() for no more calls.
    std::function<void()> onOpen;                     // the server's 101 answer was accepted
    std::function<void(const QByteArray&)> onText;    // one whole text message (UTF-8 bytes)
    std::function<void(const QString&)> onClosed;     // the connection failed or ended (once; not after close())

    // Connects (TLS to the URL's host, its port or 443, whatever the
    // scheme) and sends the upgrade request with `headers` in their order.
    void open(const QUrl& url, const QList<Header>& headers);
    // One text message when open; dropped otherwise.
    void sendText(const QByteArray& utf8);
    // Ends the connection from this side with a close frame (1000); no
    // callback follows.
    void close();
    // Pushes pending bytes out; when `waitMs` is above 0 the connection,
    // once closed, stays up to that long for the server's answer before its
    // close frame is sent. Returns at once.
    void flush(int waitMs);

    bool isOpen() const { return open_; }

private:
    void fail(const QString& reason);
    void release();

    QWebSocket* socket_ = nullptr;  // a child of this while the connection is its own
    bool open_ = false;
    bool closed_ = false;
    int lingerMs_ = 0;
};

}  // namespace kvn::telemost
