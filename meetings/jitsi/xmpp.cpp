/*
 * Logs in to an XMPP server over a WebSocket, then routes what arrives. open() makes the socket;
 * once that is open, sendOpen() starts the stream, and each stanza that parses comes through
 * reader_ to handleStanza(), which drives the login: features, anonymous auth, success, a second
 * stream opening, features again, bind, session, onReady. Requests and answers meet in pending_,
 * keyed by the iq id that sendIq() assigns. ready_, authenticated_, pending_ and jid_ describe one
 * connection, so open() and close() reset them, while nextId_ runs on.
 */
#include "meetings/jitsi/xmpp.h"

#include "meetings/jitsi/stream_stanzas.h"
#include "meetings/media/ws_client.h"

#include <QLoggingCategory>
#include <QtGlobal>

namespace kvn::jitsi {

namespace {

constexpr int kPingMs = 10000;
const QString kFraming = QStringLiteral("urn:ietf:params:xml:ns:xmpp-framing");
const QString kSasl = QStringLiteral("urn:ietf:params:xml:ns:xmpp-sasl");
const QString kBind = QStringLiteral("urn:ietf:params:xml:ns:xmpp-bind");
const QString kSession = QStringLiteral("urn:ietf:params:xml:ns:xmpp-session");
const QString kPing = QStringLiteral("urn:xmpp:ping");
const QString kClient = QStringLiteral("jabber:client");

void traceIn(const QByteArray& text, const Xml& root)
{
    // Childless iqs, such as the empty results that answer pings, stay out of the log.
    if (traceLimit() <= 0 || (root.name == QLatin1String("iq") && root.children.empty()))
        return;
    qInfo().noquote() << "Jitsi <<" << QString::fromUtf8(text).left(traceLimit());
}

void traceOut(const QString& text)
{
    if (traceLimit() <= 0 || text.contains(kPing))
        return;
    qInfo().noquote() << "Jitsi >>" << text.left(traceLimit());
}

}  // namespace

int traceLimit()
{
    static const int limit = [] {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue("KVN_JITSI_TRACE", &ok);
        // A negative value is returned as it is; both tracers treat it like 0.
        return ok ? value : 0;
    }();
    return limit;
}

Xmpp::Xmpp(QObject* parent) : QObject(parent)
{
    pingTimer_.setInterval(kPingMs);
    connect(&pingTimer_, &QTimer::timeout, this, &Xmpp::ping);
}

Xmpp::~Xmpp()
{
    // Emptied before the socket goes, so nothing that happens while closing can call into an owner
    // from a client being destroyed.
    onReady = {};
    onStanza = {};
    onError = {};
    dropSocket();
}

void Xmpp::dropSocket()
{
    reader_.clear();
    if (!socket_)
        return;
    if (socket_->isOpen())
        socket_->sendText(QStringLiteral("<close xmlns=\"%1\"/>").arg(kFraming).toUtf8());
    // Without this, the close() below could come back through onClosed and be reported to the
    // owner as an error.
    socket_->onOpen = {};
    socket_->onText = {};
    socket_->onClosed = {};
    socket_->close();
    // The owner may close the client from a callback, with the socket still on the call stack;
    // deleteLater lets that call finish first.
    socket_->deleteLater();
    socket_ = nullptr;
}

void Xmpp::open(const QUrl& url, const QString& domain, const QList<QPair<QByteArray, QByteArray>>& headers)
{
    pingTimer_.stop();
    ready_ = authenticated_ = false;
    // Replies still waiting are discarded without being called, so a caller must not count on an
    // answer across a reconnect.
    pending_.clear();
    jid_.clear();
    dropSocket();
    domain_ = domain;
    socket_ = new telemost::WsClient(this);
    socket_->onOpen = [this] { sendOpen(); };
    // Stanzas are parsed in their order, a large one beside the GUI thread;
    // the end waits behind them.
    socket_->onText = [this](const QByteArray& text) {
        reader_.post(text.size(), [this, text]() -> telemost::MessageReader::Step {
            auto root = std::make_shared<Xml>();
            // A text that does not parse yields an empty step and is skipped without an error.
            // This outer part only parses; the client's state is touched in the step it returns.
            if (!parseXml(text, *root))
                return {};
            return [this, text, root] { handleStanza(text, *root); };
        });
    };
    socket_->onClosed = [this](const QString& reason) {
        reader_.post(0, [this, reason]() -> telemost::MessageReader::Step {
            return [this, reason] { onSocketClosed(reason); };
        });
    };
    QList<QPair<QByteArray, QByteArray>> all = headers;
    all.append(qMakePair(QByteArray("Sec-WebSocket-Protocol"), QByteArray("xmpp")));
    socket_->open(url, all);
}

void Xmpp::close()
{
    pingTimer_.stop();
    ready_ = authenticated_ = false;
    pending_.clear();
    jid_.clear();
    dropSocket();
}

void Xmpp::sendOpen()
{
    // Needed twice per connection: when the socket opens and again after the login, because SASL
    // success restarts the stream. It bypasses send(), so it is not traced.
    if (socket_)
        socket_->sendText(Xml(QStringLiteral("open"), kFraming)
                              .set(QStringLiteral("to"), domain_)  // escaped: the domain comes from the link
                              .set(QStringLiteral("version"), QStringLiteral("1.0"))
                              .toString()
                              .toUtf8());
}

void Xmpp::handleStanza(const QByteArray& text, const Xml& root)
{
    traceIn(text, root);
    switch (streamStanza(root)) {
    // The server's own opening needs no answer; the features stanza moves the login on.
    case StreamStanza::Open:
        return;
    case StreamStanza::Close:
        if (socket_)
            socket_->close();
        ready_ = false;
        pingTimer_.stop();
        if (onError)
            onError(QStringLiteral("the server closed the stream"));
        return;
    case StreamStanza::Features:
        // Features come once before the login and once after it. The flag tells the two apart:
        // first choose the mechanism, then bind a resource.
        if (authenticated_) {
            Xml iq(QStringLiteral("iq"));
            iq.set(QStringLiteral("type"), QStringLiteral("set"));
            iq.add(Xml(QStringLiteral("bind"), kBind));
            sendIq(std::move(iq), [this](const Xml& reply) { onBound(reply); });
        } else {
            send(Xml(QStringLiteral("auth"), kSasl).set(QStringLiteral("mechanism"), QStringLiteral("ANONYMOUS")));
        }
        return;
    case StreamStanza::Success:
        // Set before the stream is reopened, or the second features stanza would start the login
        // again.
        authenticated_ = true;
        sendOpen();
        return;
    case StreamStanza::Failure:
        if (onError)
            onError(QStringLiteral("the XMPP server refused the anonymous login"));
        return;
    case StreamStanza::Reply: {
        const auto waiting = pending_.find(root.attr(QStringLiteral("id")));
        // Answers nobody waits for end here, those to ping() among them, since it registers no
        // reply.
        if (waiting == pending_.end())
            return;
        // Moved out and erased before the call: the reply may send another iq, as onBound() does,
        // or close the client, which clears the map. Run from inside the map, it could be
        // destroyed while running.
        const Reply reply = std::move(waiting->second);
        pending_.erase(waiting);
        if (reply)
            reply(root);
        return;
    }
    case StreamStanza::Other:
        if (onStanza)
            onStanza(root);
        return;
    }
}

void Xmpp::onBound(const Xml& reply)
{
    jid_ = boundJid(reply);
    // Without an address the login stops here: no session iq is sent and ready_ stays false.
    if (jid_.isEmpty()) {
        if (onError)
            onError(QStringLiteral("the XMPP server gave no address"));
        return;
    }
    Xml iq(QStringLiteral("iq"));
    iq.set(QStringLiteral("type"), QStringLiteral("set"));
    iq.add(Xml(QStringLiteral("session"), kSession));
    // The answer's content is not read; its arrival makes the client ready. Pings start only now,
    // so the first goes out one full interval later.
    sendIq(std::move(iq), [this](const Xml&) {
        ready_ = true;
        pingTimer_.start();
        if (onReady)
            onReady();
    });
}

void Xmpp::send(const Xml& stanza)
{
    if (!socket_ || !socket_->isOpen())
        return;
    const QString text = stanza.toString();
    traceOut(text);
    socket_->sendText(text.toUtf8());
}

void Xmpp::sendIq(Xml iq, Reply reply)
{
    const QString id = QStringLiteral("kvn%1").arg(nextId_++);
    iq.set(QStringLiteral("id"), id);
    if (iq.attr(QStringLiteral("xmlns")).isEmpty())
        iq.set(QStringLiteral("xmlns"), kClient);
    // Stored before sending. If send() drops the stanza, the entry stays until open(), close() or
    // the socket's end clears the map.
    if (reply)
        pending_[id] = std::move(reply);
    send(iq);
}

void Xmpp::sendResult(const Xml& request)
{
    Xml iq(QStringLiteral("iq"), kClient);
    // The request's id is echoed and its sender becomes the recipient, which lets the peer match
    // the result.
    iq.set(QStringLiteral("id"), request.attr(QStringLiteral("id")))
        .set(QStringLiteral("to"), request.attr(QStringLiteral("from")))
        .set(QStringLiteral("type"), QStringLiteral("result"));
    send(iq);
}

void Xmpp::onSocketClosed(const QString& reason)
{
    // State is reset before onError, because the callback may call open() at once and a later
    // reset would wipe the new connection's state.
    ready_ = false;
    pingTimer_.stop();
    pending_.clear();
    if (onError)
        onError(reason);
}

void Xmpp::ping()
{
    Xml iq(QStringLiteral("iq"));
    iq.set(QStringLiteral("to"), domain_).set(QStringLiteral("type"), QStringLiteral("get"));
    iq.add(Xml(QStringLiteral("ping"), kPing));
    // With an empty reply nothing is stored in pending_, so unanswered pings do not pile up there.
    sendIq(std::move(iq), {});
}

}  // namespace kvn::jitsi
