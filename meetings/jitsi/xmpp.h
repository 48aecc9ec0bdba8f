#pragma once
// The XMPP client of a Jitsi session: one XMPP stream over one WebSocket
// (RFC 7395 framing), SASL ANONYMOUS, resource bind, session, keep-alive
// pings every 10 s, iq replies matched to their requests; every other
// stanza goes to onStanza. It knows nothing of conferences. GUI thread
// (a large stanza is parsed beside it, in its turn).
// The owner resets the callbacks before close(); a callback may close the
// client, which is released with deleteLater, never deleted inside one.
#include "meetings/jitsi/xml.h"
#include "meetings/media/message_reader.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QTimer>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <map>

namespace kvn::telemost {
class WsClient;
}

namespace kvn::jitsi {

class Xmpp : public QObject {
    Q_OBJECT

public:
    using Reply = std::function<void(const Xml&)>;

    explicit Xmpp(QObject* parent);
    ~Xmpp() override;

    std::function<void()> onReady;                 // the session is established (once per connection)
    std::function<void(const Xml&)> onStanza;      // every stanza that is not stream-level nor an awaited reply
    std::function<void(const QString&)> onError;   // the stream failed or ended (a lower-case reason)

    // Drops any connection and connects anew; ("Sec-WebSocket-Protocol",
    // "xmpp") follows `headers`.
    void open(const QUrl& url, const QString& domain, const QList<QPair<QByteArray, QByteArray>>& headers);
    // Ends the stream from this side; no callback follows.
    void close();
    // Sends a stanza as it is; dropped while the WebSocket is not open.
    void send(const Xml& stanza);
    // Gives the iq the next id ("kvn1", "kvn2", …; never reset) and
    // "xmlns" "jabber:client" when it has none, keeps `reply` for its answer
    // (may be empty) and sends it.
    void sendIq(Xml iq, Reply reply);
    // An empty result to a received iq.
    void sendResult(const Xml& request);

    const QString& jid() const { return jid_; }
    bool ready() const { return ready_; }
    // The WebSocket, for a last flush before close (null when none).
    telemost::WsClient* socket() const { return socket_; }

private:
    void handleStanza(const QByteArray& text, const Xml& root);
    void sendOpen();
    void onBound(const Xml& reply);
    void ping();
    void dropSocket();
    void onSocketClosed(const QString& reason);

    telemost::WsClient* socket_ = nullptr;
    telemost::MessageReader reader_;  // the socket's stanzas and end, in order
    QTimer pingTimer_;
    QString domain_;
    QString jid_;
    bool ready_ = false;
    bool authenticated_ = false;
    std::int64_t nextId_ = 1;
    std::map<QString, Reply> pending_;
};

// KVN_JITSI_TRACE read once as a whole number (0 when missing or not a
// number): above 0, stanzas are logged cut to that many characters.
int traceLimit();

}  // namespace kvn::jitsi
