#include "meetings/call/https_server.h"

#include "meetings/call/http_message.h"
#include "app/client_address.h"
#include "model/utf8_text.h"
#include "model/control_settings.h"
#include "platform/tcp_peer_user.h"
#include "remote/http_origin.h"
#include "remote/waiting_connections.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMetaObject>
#include <QPointer>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <arpa/inet.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace kvn::call {

namespace {

// Forward secrecy and authenticated encryption only: ECDHE key exchange with
// AES-GCM or ChaCha20-Poly1305 under TLS 1.2, and TLS 1.3 (whose suites are
// all of that kind). Static-RSA key exchange and CBC suites are not offered.
bool strongSuite(const QSslCipher& cipher)
{
    const QString name = cipher.name();
    if (cipher.protocol() == QSsl::TlsV1_3 || name.startsWith(QLatin1String("TLS_")))
        return true;
    return name.startsWith(QLatin1String("ECDHE-")) &&
           (name.contains(QLatin1String("-GCM-")) || name.contains(QLatin1String("CHACHA20")));
}

QSslConfiguration serverTls(const QSslCertificate& certificate, const QSslKey& key)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    QList<QSslCipher> ciphers;
    for (const QSslCipher& cipher : QSslConfiguration::supportedCiphers())
        if (strongSuite(cipher))
            ciphers << cipher;
    tls.setCiphers(ciphers);
    return tls;
}

// The peer's address as the caps and the routes see it (IPv4-mapped as IPv4).
QString peerOf(qintptr descriptor)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(static_cast<int>(descriptor), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return {};
    QHostAddress host(reinterpret_cast<const sockaddr*>(&address));
    bool mapped = false;
    const quint32 v4 = host.toIPv4Address(&mapped);
    return mapped ? QHostAddress(v4).toString() : host.toString();
}

}  // namespace

namespace detail {

// What a server shares with its thread and its replies.
struct Config {
    QSslConfiguration tls;
    QString webRoot;
    quint16 port = 0;
    HttpsServer::Limits limits;
    // The connections still sending their request, by /24 or /64.
    std::shared_ptr<net::WaitingConnections> waiting;
};

struct ServerLink {
    std::mutex mutex;
    HttpsServer* owner = nullptr;     // GUI thread; null once it is gone
    ConnectionHost* host = nullptr;   // server thread; null once it stops
    quint64 accepted = 0;
    quint64 refused = 0;
    WebSettings hosts;  // its allowedOrigins only: the Host names a request may give besides this machine's
};

class Listener : public QTcpServer {
public:
    explicit Listener(HttpsServer* server) : server_(server) {}

protected:
    void incomingConnection(qintptr descriptor) override { server_->accept(descriptor); }

private:
    HttpsServer* server_;
};

// The connections of one server, on its thread.
class ConnectionHost : public QObject {
public:
    explicit ConnectionHost(std::shared_ptr<ServerLink> link) : link_(std::move(link)) {}

    void adopt(qintptr descriptor, quint64 generation, std::shared_ptr<const Config> config,
               std::chrono::steady_clock::time_point accepted);
    void answer(quint64 id, const QByteArray& bytes);
    void endUpTo(quint64 generation);

private:
    struct Conn {
        QPointer<QSslSocket> socket;
        std::shared_ptr<const Config> config;
        QString peer;
        std::string group;  // the /24 or /64 it is counted under
        std::uint64_t ticket = 0;
        quint64 generation = 0;
        int mode = 0;  // 0 undecided, 1 TLS, 2 plain HTTP
        QByteArray buffer;
        bool headDone = false;  // the request head arrived
        bool waiting = true;    // counted among those still sending their request
        bool done = false;
    };

    void read(quint64 id);
    void stopWaiting(Conn& connection);  // its request is in, or it ends
    void finish(Conn& connection);       // answered
    void drop(quint64 id);               // closed by us
    void evict(quint64 id);              // ended by the caps for a newer one
    void early(quint64 id, int status, const QByteArray& text);
    void dispatch(quint64 id, HttpRequest request);
    void serveFile(quint64 id, const HttpRequest& request);
    bool hostAccepted(const QByteArray& host) const;

    std::shared_ptr<ServerLink> link_;
    std::map<quint64, Conn> connections_;
    quint64 nextId_ = 1;
};

void ConnectionHost::adopt(qintptr descriptor, quint64 generation, std::shared_ptr<const Config> config,
                           std::chrono::steady_clock::time_point accepted)
{
    // A client inside the program (a Browser input's page) is refused
    // before anything else, whatever address it called.
    if (tcpPeerIsThisProcess(static_cast<int>(descriptor), accepted)) {
        {
            std::lock_guard lock(link_->mutex);
            ++link_->refused;  // counted before the peer sees the close
        }
        ::close(static_cast<int>(descriptor));
        return;
    }
    const QString peer = peerOf(descriptor);
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor, QAbstractSocket::ConnectedState, QIODevice::ReadWrite)) {
        ::close(static_cast<int>(descriptor));
        delete socket;
        return;
    }
    const quint64 id = nextId_++;
    const std::string group = net::clientGroup(peer.toStdString());
    // A crowd of slow sockets from one block, or from many, ends its own
    // oldest: a guest from elsewhere always gets in, and so does one of the
    // crowd's own block from an address of its own.
    const std::uint64_t ticket = config->waiting->enter(
        group, [this, id] { QMetaObject::invokeMethod(this, [this, id] { evict(id); }, Qt::QueuedConnection); },
        peer.toStdString());
    {
        std::lock_guard lock(link_->mutex);
        ++link_->accepted;
    }
    socket->setSslConfiguration(config->tls);
    const int lifetimeMs = config->limits.lifetimeMs;
    const int headMs = config->limits.headMs;
    connections_[id] = Conn{socket, std::move(config), peer, group, ticket, generation};

    QObject::connect(socket, &QSslSocket::readyRead, this, [this, id] { read(id); });
    QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QSslSocket::sslErrors, socket, [] {});
    QObject::connect(socket, &QSslSocket::errorOccurred, socket, [socket] {
        if (socket->state() != QAbstractSocket::ConnectedState)
            socket->deleteLater();
    });
    QObject::connect(socket, &QObject::destroyed, this, [this, id] {
        const auto found = connections_.find(id);
        if (found == connections_.end())
            return;
        stopWaiting(found->second);
        connections_.erase(found);
    });
    QTimer::singleShot(lifetimeMs, socket, [this, id] { drop(id); });
    // The TLS handshake and the request head, however slowly they trickle in.
    QTimer::singleShot(headMs, socket, [this, id] {
        if (const auto found = connections_.find(id); found != connections_.end() && !found->second.headDone)
            drop(id);
    });
}

void ConnectionHost::stopWaiting(Conn& connection)
{
    if (std::exchange(connection.waiting, false))
        connection.config->waiting->leave(connection.group, connection.ticket);
}

void ConnectionHost::finish(Conn& connection)
{
    connection.done = true;
    stopWaiting(connection);
}

void ConnectionHost::answer(quint64 id, const QByteArray& bytes)
{
    const auto found = connections_.find(id);
    if (found == connections_.end() || !found->second.socket)
        return;
    finish(found->second);
    QSslSocket* socket = found->second.socket;
    socket->write(bytes);
    socket->disconnectFromHost();
}

void ConnectionHost::early(quint64 id, int status, const QByteArray& text)
{
    answer(id, answerBytes(status, "text/plain", text));
}

// The caps already count it out: only the socket is left to end.
void ConnectionHost::evict(quint64 id)
{
    const auto found = connections_.find(id);
    if (found == connections_.end())
        return;
    found->second.waiting = false;
    {
        std::lock_guard lock(link_->mutex);
        ++link_->refused;
    }
    drop(id);
}

// Counted out before the peer sees the close: a client that reconnects at
// once must not find its dropped connection still counted.
void ConnectionHost::drop(quint64 id)
{
    const auto found = connections_.find(id);
    if (found == connections_.end())
        return;
    finish(found->second);
    if (QSslSocket* socket = found->second.socket) {
        socket->abort();
        socket->deleteLater();
    }
}

void ConnectionHost::endUpTo(quint64 generation)
{
    std::vector<quint64> ending;
    for (const auto& [id, connection] : connections_)
        if (connection.generation <= generation)
            ending.push_back(id);
    for (const quint64 id : ending)
        drop(id);
}

void ConnectionHost::read(quint64 id)
{
    const auto found = connections_.find(id);
    if (found == connections_.end() || !found->second.socket)
        return;
    Conn& connection = found->second;
    QSslSocket* socket = connection.socket;
    if (connection.done) {
        socket->readAll();
        return;
    }
    if (connection.mode == 0) {
        char first = 0;
        if (socket->peek(&first, 1) < 1)
            return;
        if (static_cast<unsigned char>(first) == 0x16) {
            connection.mode = 1;
            socket->startServerEncryption();
            return;
        }
        connection.mode = 2;
    }
    connection.buffer += socket->readAll();
    RequestBytes got = readRequest(connection.buffer);
    using Step = RequestBytes::Step;
    if (got.step == Step::Incomplete)
        return;
    if (got.step == Step::Refused) {
        connection.buffer.clear();
        early(id, got.status, got.status == 400 ? QByteArray("Bad request") : reasonFor(got.status));
        return;
    }
    connection.headDone = true;
    std::optional<HttpRequest>& request = got.request;
    // A browser that reached this port by a name made to point here (DNS
    // rebinding) is not served, over TLS or plain HTTP alike.
    if (const QByteArray host = request->headers.value("host"); !host.isEmpty() && !hostAccepted(host)) {
        connection.buffer.clear();
        early(id, 403, "Forbidden: the program is not reached by that host name");
        return;
    }
    if (connection.mode == 2) {
        answer(id, redirectBytes(*request, connection.config->port));
        return;
    }
    if (got.step == Step::TooLarge) {
        connection.buffer.clear();
        early(id, 413, "Payload too large");
        return;
    }
    if (got.step == Step::HeadRead)
        return;
    request->peer = connection.peer;
    connection.buffer.clear();
    connection.buffer.squeeze();
    stopWaiting(connection);  // what it waits for now is the program's answer
    dispatch(id, std::move(*request));
}

bool ConnectionHost::hostAccepted(const QByteArray& host) const
{
    std::lock_guard lock(link_->mutex);
    return net::acceptedHost(link_->hosts, host.toStdString());
}

void ConnectionHost::dispatch(quint64 id, HttpRequest request)
{
    if (request.method == "GET" || request.method == "HEAD") {
        serveFile(id, request);
        return;
    }
    if (request.method != "POST") {
        early(id, 405, "Method not allowed");
        return;
    }
    auto reply = std::shared_ptr<HttpReply>(new HttpReply(link_, id));
    {
        // Posted under the lock: the owner clears itself under it before it goes.
        std::lock_guard lock(link_->mutex);
        if (HttpsServer* owner = link_->owner) {
            QMetaObject::invokeMethod(
                owner, [owner, request = std::move(request), reply] { owner->dispatchPost(request, reply); },
                Qt::QueuedConnection);
            return;
        }
    }
    early(id, 503, "Service unavailable");
}

void ConnectionHost::serveFile(quint64 id, const HttpRequest& request)
{
    const auto found = connections_.find(id);
    if (found == connections_.end())
        return;
    const StaticFile file = staticFilePath(found->second.config->webRoot, request.path);
    if (file.kind == StaticFile::Kind::Outside) {
        early(id, 403, "Forbidden");
        return;
    }
    QFile content(file.path);
    if (file.kind != StaticFile::Kind::File || !QFileInfo(file.path).isFile() || !content.open(QIODevice::ReadOnly)) {
        early(id, 404, "Not found");
        return;
    }
    answer(id, answerBytes(200, contentTypeFor(file.path), content.readAll()));
}

}  // namespace detail

void HttpReply::send(int status, const QByteArray& contentType, const QByteArray& body)
{
    if (sent_.exchange(true))
        return;
    std::lock_guard lock(link_->mutex);
    detail::ConnectionHost* host = link_->host;
    if (!host)
        return;
    QMetaObject::invokeMethod(
        host, [host, id = connection_, bytes = answerBytes(status, contentType, body)] { host->answer(id, bytes); },
        Qt::QueuedConnection);
}

HttpsServer::HttpsServer(QObject* parent) : QObject(parent), link_(std::make_shared<detail::ServerLink>())
{
    link_->owner = this;
    thread_ = new QThread;
    thread_->setObjectName(QStringLiteral("kvn-call-server"));
    host_ = new detail::ConnectionHost(link_);
    host_->moveToThread(thread_);
    QObject::connect(thread_, &QThread::finished, host_, &QObject::deleteLater);
    link_->host = host_;
    thread_->start();
}

HttpsServer::~HttpsServer()
{
    routes_.clear();
    {
        std::lock_guard lock(link_->mutex);
        link_->owner = nullptr;
    }
    close();
}

void HttpsServer::close()
{
    stop();
    if (!thread_)
        return;
    {
        std::lock_guard lock(link_->mutex);
        link_->host = nullptr;
    }
    // The host goes on its own thread while the application still delivers
    // events there: once the application object is being destroyed, queued
    // calls and deferred deletes are dropped and the host would be left.
    QMetaObject::invokeMethod(host_, [host = host_] { delete host; }, Qt::BlockingQueuedConnection);
    host_ = nullptr;
    thread_->quit();
    thread_->wait();
    delete thread_;
    thread_ = nullptr;
}

bool HttpsServer::start(quint16 port, const QSslCertificate& certificate, const QSslKey& key, const QString& webRoot,
                        QString* error)
{
    stop();
    if (!thread_) {
        if (error)
            *error = QStringLiteral("the call server is closed");
        return false;
    }
    if (!QSslSocket::supportsSsl()) {
        if (error)
            *error = QStringLiteral("TLS is not available (") + QSslSocket::activeBackend() + QLatin1Char(')');
        return false;
    }
    auto config = std::make_shared<detail::Config>();
    config->tls = serverTls(certificate, key);
    config->webRoot = QDir::cleanPath(webRoot);
    config->limits = limits_;
    config->waiting = std::make_shared<net::WaitingConnections>(std::size_t(std::max(limits_.perGroup, 0)),
                                                                std::size_t(std::max(limits_.total, 0)));
    auto* listener = new detail::Listener(this);
    listener->setParent(this);
    if (!listener->listen(QHostAddress::Any, port)) {
        if (error)
            *error = listener->errorString();
        delete listener;
        return false;
    }
    listener_ = listener;
    port_ = listener->serverPort();
    config->port = port_;
    config_ = std::move(config);
    return true;
}

void HttpsServer::stop()
{
    if (!listener_)
        return;
    listener_->close();
    delete listener_;
    listener_ = nullptr;
    port_ = 0;
    const quint64 generation = generation_++;
    QMetaObject::invokeMethod(host_, [host = host_, generation] { host->endUpTo(generation); }, Qt::QueuedConnection);
}

void HttpsServer::route(const QByteArray& path, RouteHandler handler) { routes_[path] = std::move(handler); }

void HttpsServer::setLimits(Limits limits) { limits_ = limits; }

void HttpsServer::setAllowedOrigins(std::vector<std::string> origins)
{
    std::lock_guard lock(link_->mutex);
    link_->hosts.allowedOrigins = std::move(origins);
}

quint64 HttpsServer::accepted() const
{
    std::lock_guard lock(link_->mutex);
    return link_->accepted;
}

quint64 HttpsServer::refused() const
{
    std::lock_guard lock(link_->mutex);
    return link_->refused;
}

void HttpsServer::accept(qintptr descriptor)
{
    const std::shared_ptr<const detail::Config> config = config_;
    if (!config) {
        ::close(static_cast<int>(descriptor));
        return;
    }
    const quint64 generation = generation_;
    const auto accepted = std::chrono::steady_clock::now();
    QMetaObject::invokeMethod(
        host_,
        [host = host_, descriptor, generation, config, accepted] { host->adopt(descriptor, generation, config, accepted); },
        Qt::QueuedConnection);
}

void HttpsServer::dispatchPost(const HttpRequest& request, const std::shared_ptr<HttpReply>& reply)
{
    const auto found = routes_.find(request.path);
    if (found == routes_.end()) {
        reply->send(404, "text/plain", "Not found");
        return;
    }
    try {
        found->second(request, reply);
    } catch (const std::exception& error) {
        nlohmann::ordered_json body;
        body["ok"] = false;
        body["error"] = validUtf8(error.what());
        reply->sendJson(500, QByteArray::fromStdString(body.dump()));
    }
}

}  // namespace kvn::call
