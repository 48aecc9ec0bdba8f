#pragma once
// The call server: HTTPS and plain HTTP on one TCP port (a connection whose
// first byte is 0x16 is TLS; any other is redirected to https), the guest
// page's static files, and POST routes answered by the call service.
//
// Threads: the listener and the routes live on the GUI thread (the owner's);
// connections live on a server thread of the server's own, where TLS, the
// reading and the static files run, so a slow or hostile client never costs
// the GUI thread more than an accept. A route handler runs on the GUI
// thread with the request and a reply it may answer at once or later, from
// any thread. A connection has 5 s from acceptance for its TLS handshake
// and request head and lives at most 30 s. Those still sending their
// request are capped per /24 (IPv4) or /64 (IPv6) and in all; a newcomer
// beyond a cap ends the oldest of its own block, or of the busiest block,
// so a crowd of slow sockets never shuts out a guest from elsewhere. TLS 1.2
// with ECDHE and AEAD suites only, and TLS 1.3.
#include "meetings/call/http_message.h"

#include <QByteArray>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>
#include <memory>

class QThread;

namespace kvn::call {

namespace detail {
struct Config;
struct ServerLink;
class ConnectionHost;
class Listener;
}  // namespace detail

// One answer of one connection: the first send writes, later ones do nothing.
class HttpReply {
public:
    void send(int status, const QByteArray& contentType, const QByteArray& body);
    void sendJson(int status, const QByteArray& body) { send(status, "application/json", body); }
    bool sent() const { return sent_.load(); }

private:
    friend class detail::ConnectionHost;
    HttpReply(std::shared_ptr<detail::ServerLink> link, quint64 connection) : link_(std::move(link)), connection_(connection) {}
    std::shared_ptr<detail::ServerLink> link_;
    quint64 connection_ = 0;
    std::atomic<bool> sent_{false};
};

using RouteHandler = std::function<void(const HttpRequest&, std::shared_ptr<HttpReply>)>;

class HttpsServer : public QObject {
    Q_OBJECT

public:
    struct Limits {
        int lifetimeMs = 30000;  // from acceptance, answered or not
        int headMs = 5000;       // from acceptance to the end of the request head, TLS handshake included
        int perGroup = 32;       // connections still sending their request, per /24 or /64
        int total = 256;         // the same in all
    };

    explicit HttpsServer(QObject* parent = nullptr);
    ~HttpsServer() override;  // stops; routes are dropped

    // Stops a running listener, then listens on every address at `port`
    // with that identity, serving `webRoot`. False with the reason ("TLS is
    // not available (<back end>)", or the socket layer's text).
    bool start(quint16 port, const QSslCertificate& certificate, const QSslKey& key, const QString& webRoot,
               QString* error);
    // Closes the listener and ends its connections; harmless when stopped.
    void stop();
    // Stops for good and ends the connections' thread (start then fails):
    // before the application object goes.
    void close();
    // Adds or replaces the handler of exactly that path.
    void route(const QByteArray& path, RouteHandler handler);
    quint16 port() const { return port_; }
    // Before start (tests shorten the lifetime).
    void setLimits(Limits limits);
    // The origins the web settings allow: their hosts, beside this
    // machine's names and addresses, are the Host names a request may give
    // (a request naming any other is answered 403). Any time.
    void setAllowedOrigins(std::vector<std::string> origins);

    // Connections accepted, and those ended by the caps for newer ones, since construction.
    quint64 accepted() const;
    quint64 refused() const;

private:
    friend class detail::Listener;
    friend class detail::ConnectionHost;
    void accept(qintptr descriptor);
    void dispatchPost(const HttpRequest& request, const std::shared_ptr<HttpReply>& reply);

    std::shared_ptr<detail::ServerLink> link_;
    QThread* thread_ = nullptr;
    detail::ConnectionHost* host_ = nullptr;  // lives on thread_
    detail::Listener* listener_ = nullptr;
    quint16 port_ = 0;
    Limits limits_;
    std::shared_ptr<const detail::Config> config_;  // of the running listener
    quint64 generation_ = 0;                       // of the running listener's connections
    std::map<QByteArray, RouteHandler> routes_;
};

}  // namespace kvn::call
