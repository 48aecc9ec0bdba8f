// The server's life cycle on the HTTP library and the access order every
// request passes.
#include "remote/http_server.h"

#include "remote/elastic_pool.h"
#include "remote/http_access.h"
#include "remote/http_connection.h"
#include "remote/http_origin.h"
#include "remote/http_reply.h"
#include "remote/state_publisher.h"
#include "remote/web_logins.h"
#include "platform/port_connections.h"
#include "platform/tcp_peer_user.h"
#include "platform/thread_qos.h"
#include "model/text.h"

#include <QDir>
#include <QScopeGuard>
#include <QtGlobal>
#include <chrono>
#include <cmath>
#include <utility>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kvn::net {

namespace {

constexpr int kListenBacklog = 1024;
constexpr std::size_t kKeepAliveRequests = 1000;
constexpr std::size_t kMaxBody = 8388608;  // 8 MiB
constexpr int kIoTimeoutSeconds = 10;
// How long stop lets answers being written finish before it cuts them off.
constexpr auto kDrainGrace = std::chrono::milliseconds(300);
// What a caller outside the local network reads: why, and where the
// operator lets it in. It names nothing of the caller or the program.
constexpr std::string_view kOutsideLanRefusal =
    "Forbidden: this web port answers the local network only "
    "(Kavren Settings > Web Controller > Restrict access to LAN only)";
// What a client inside the program (a Browser input's page) reads.
constexpr std::string_view kOwnProcessRefusal = "Forbidden: a page inside Kavren cannot call Kavren's own ports";
// What a browser's request to run a function reads when it comes from no
// page of ours that says so (an image, a frame, a link on any site).
constexpr std::string_view kUnprovenBrowserRefusal =
    "Forbidden: a browser runs functions only from Kavren's own web pages or an allowed origin "
    "(Kavren Settings > Web Controller > Allowed Origins)";

// What a request says of the page that sent it.
RequestOrigin requestOrigin(const httplib::Request& request)
{
    RequestOrigin page{.origin = request.get_header_value("Origin"),
                       .referer = request.get_header_value("Referer"),
                       .fetchSite = request.get_header_value("Sec-Fetch-Site"),
                       .host = request.get_header_value("Host"),
                       .userAgent = request.get_header_value("User-Agent"),
                       .ownPageHeader = request.has_header(std::string(kOwnPageHeader))};
    // A browser sends these with every request it sends any of them with;
    // Node's fetch, a client of the API, sends a lone Sec-Fetch-Mode.
    for (const char* name : {"Sec-Fetch-Site", "Sec-Fetch-Dest", "Sec-Fetch-User"})
        page.fetchMetadata = page.fetchMetadata || request.has_header(name);
    return page;
}

// Whether the connection this worker serves comes from this process,
// judged once as it is accepted, and when the listener handed it over.
thread_local bool tFromThisProcess = false;
thread_local std::chrono::steady_clock::time_point tAccepted;

}  // namespace

// The time-outs and request limits above, with what keeps slow clients from
// holding workers: a request head within 5 s of its first byte, a body at
// 4 KiB/s after its first 5 s, at most 32 connections of one address and
// 256 of all (half the workers) sending a request, bodies (chunked ones too)
// of at most 8 MiB plus their chunk framing.
ConnectionLimits HttpServer::defaultLimits()
{
    ConnectionLimits limits;
    limits.readTimeout = limits.writeTimeout = std::chrono::seconds(kIoTimeoutSeconds);
    limits.maxRequests = kKeepAliveRequests;
    limits.maxBodyBytes = kMaxBody + 64 * 1024;
    return limits;
}

namespace {

// The library's task queue on the shared elastic pool.
class PoolQueue : public httplib::TaskQueue {
public:
    explicit PoolQueue(std::shared_ptr<ElasticPool> pool) : pool_(std::move(pool)) {}
    // The library queues each connection as it accepts it.
    void enqueue(std::function<void()> job) override
    {
        pool_->enqueue([job = std::move(job), accepted = std::chrono::steady_clock::now()] {
            tAccepted = accepted;
            job();
        });
    }
    void shutdown() override { pool_->shutdown(); }

private:
    std::shared_ptr<ElasticPool> pool_;
};

// Brotli at the library's fixed quality (11) takes about 100 ms to pack the
// 45 kB inputs document of a 200-input show, gzip about 1 ms; browsers prefer
// brotli, so every poll of a web page would cost that. The server does not
// offer it: the "br" entries of the request's Accept-Encoding go before the
// library picks the answer's encoding.
void refuseBrotli(httplib::Request& request)
{
    const auto [first, last] = request.headers.equal_range("Accept-Encoding");
    for (auto it = first; it != last; ++it) {
        std::string kept;
        std::string_view rest = it->second;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            std::string_view entry = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            while (!entry.empty() && (entry.front() == ' ' || entry.front() == '\t'))
                entry.remove_prefix(1);
            std::string_view name = entry.substr(0, entry.find(';'));
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.remove_suffix(1);
            if (lower(name) == "br" || entry.empty())
                continue;
            kept += (kept.empty() ? "" : ", ") + std::string(entry);
        }
        it->second = kept;
    }
}

bool servedMethod(const std::string& method)
{
    return method == "GET" || method == "HEAD" || method == "POST" || method == "OPTIONS";
}

}  // namespace

void reply(httplib::Response& response, int status, std::string body, std::string_view contentType)
{
    response.status = status;
    response.body = std::move(body);
    response.set_header("Content-Type", std::string(contentType));
}

void reply(httplib::Response& response, HttpReply answer)
{
    reply(response, answer.status, std::move(answer.body), answer.contentType);
}

void replyText(httplib::Response& response, std::optional<std::string> text, std::string_view contentType)
{
    if (!text) {
        reply(response, 503, "Busy");
        return;
    }
    response.set_header("Cache-Control", "no-store");
    reply(response, 200, std::move(*text), contentType);
}

void replyException(const httplib::Request&, httplib::Response& response, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        reply(response, 500, e.what());
    } catch (...) {
        reply(response, 500, "Internal error");
    }
}

// The library's server, with its listening socket in reach: the library's
// own backlog of 5 refuses bursts of connections, and its own stop does
// nothing until the listener thread has begun to run. Each connection runs
// through serveConnection, which guards what the library's own loop does not.
class HttpServer::Library : public httplib::Server {
public:
    explicit Library(const ConnectionLimits& limits)
        : limits_(limits), waiting_(limits_.maxWaitingPerAddress, limits_.maxWaiting)
    {
        set_error_handler(HandlerWithResponse([](const httplib::Request&, httplib::Response& response) {
            if (!bodyOverLimitOnThisThread())
                return HandlerResponse::Unhandled;
            reply(response, 413, "Payload Too Large");
            return HandlerResponse::Handled;
        }));
    }

    bool widenBacklog() { return ::listen(svr_sock_.load(), kListenBacklog) == 0; }
    // Ends the accept loop, or keeps it from starting.
    void closeListener()
    {
        const int socket = svr_sock_.exchange(-1);
        if (socket < 0)
            return;
        ::shutdown(socket, SHUT_RDWR);
        ::close(socket);
    }

private:
    bool process_and_close_socket(socket_t socket) override
    {
        const auto accepted = std::exchange(tAccepted, {});
        tFromThisProcess =
            tcpPeerIsThisProcess(socket, accepted == decltype(accepted){} ? std::chrono::steady_clock::now() : accepted);
        if (tFromThisProcess)
            qWarning("HTTP server: a client inside the program, refused");
        serveConnection(
            socket, limits_, waiting_, [this] { return svr_sock_.load() != INVALID_SOCKET; },
            [this](httplib::Stream& stream, bool last, bool& closed,
                   const std::function<void(httplib::Request&)>& headRead) {
                return process_request(stream, last, closed, [&headRead](httplib::Request& request) {
                    headRead(request);
                    refuseBrotli(request);
                });
            });
        return true;
    }

    const ConnectionLimits limits_;
    WaitingConnections waiting_;
};

HttpServer::HttpServer() : logins_(std::make_unique<WebLogins>()) {}

HttpServer::~HttpServer() { stop(); }

WebSettings HttpServer::currentSettings() const
{
    std::lock_guard lock(settingsMutex_);
    return settings_;
}

void HttpServer::setLimits(const ConnectionLimits& limits)
{
    limits_ = std::make_shared<const ConnectionLimits>(limits);
}

void HttpServer::updateSettings(const WebSettings& settings)
{
    std::lock_guard lock(settingsMutex_);
    settings_ = settings;
}

bool HttpServer::start(const WebSettings& settings, const QString& webRoot, const QString& liveLanRoot,
                       std::string* error)
{
    stop();
    updateSettings(settings);
    webRoot_ = webRoot.isEmpty() ? QString() : QDir::cleanPath(webRoot);
    liveLanRoot_ = liveLanRoot;
    stopping_ = false;

    auto server = std::make_unique<Library>(limits_ ? *limits_ : defaultLimits());
    auto pool = std::make_shared<ElasticPool>(ElasticPool::Limits{});
    server->new_task_queue = [pool] { return new PoolQueue(pool); };
    // Exclusive use of the port: no SO_REUSEPORT (the library's default),
    // so no other socket can share it; SO_REUSEADDR only lets a restart
    // bind while old connections linger in TIME_WAIT.
    server->set_socket_options([](int socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    server->set_tcp_nodelay(true);
    server->set_read_timeout(kIoTimeoutSeconds, 0);
    server->set_write_timeout(kIoTimeoutSeconds, 0);
    server->set_keep_alive_max_count(kKeepAliveRequests);
    server->set_payload_max_length(kMaxBody);
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    // A request with neither Content-Length nor Transfer-Encoding has an
    // empty body; the library answers such a POST ("curl -X POST") with 400
    // before any handler runs, so it is taken here, before the body is read.
    server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (request.method != "POST" || request.has_header("Content-Length") ||
            request.has_header("Transfer-Encoding"))
            return httplib::Server::HandlerResponse::Unhandled;
        handle(request, response);
        return httplib::Server::HandlerResponse::Handled;
    });
    server->Get(".*", handler);
    server->Post(".*", handler);
    server->Options(".*", handler);
    // The other methods get their 405 here rather than the library's 404.
    server->Put(".*", handler);
    server->Patch(".*", handler);
    server->Delete(".*", handler);
    server->set_exception_handler(&replyException);

    const int wanted = settings.port;
    const int bound = wanted == 0 ? server->bind_to_any_port("0.0.0.0")
                                  : (server->bind_to_port("0.0.0.0", wanted) ? wanted : -1);
    if (bound <= 0) {
        if (error)
            *error = "Unable to listen on port " + std::to_string(wanted);
        return false;
    }
    if (!server->widenBacklog())
        qWarning("HTTP server: the listen backlog stays at the library's default");
    port_ = bound;
    pool_ = std::move(pool);
    stateReader_ = std::make_unique<StateReader>();  // published before the first request
    server_ = std::move(server);
    listener_ = std::thread([library = server_.get()] {
        // Of the workers' class and name: the accept is the first step of every answer.
        setThreadQos(ThreadGui);
        pthread_setname_np(pthread_self(), "kvn-http");
        library->listen_after_bind();
    });
    return true;
}

void HttpServer::stop()
{
    if (!server_)
        return;
    stopping_ = true;  // waiters for the GUI thread give up within one slice
    server_->closeListener();
    drainConnections();
    if (listener_.joinable())
        listener_.join();
    server_.reset();
    pool_.reset();
    stateReader_.reset();
    port_ = 0;
}

// Idle keep-alive connections would hold their workers (and stop) until
// their time-out: they are shut for reading, so they see the end at once;
// requests inside the handler are spared and write their answer (503 when
// they waited for the GUI thread); whatever is still busy after a short
// grace (a client that does not read) is cut off.
void HttpServer::drainConnections()
{
    const int port = port_.load();
    shutDownPortConnections(port, ConnectionShutdown::Reading, [this](const std::string& address, int peerPort) {
        std::lock_guard lock(activeMutex_);
        return active_.count({address, peerPort}) != 0;
    });
    const auto deadline = std::chrono::steady_clock::now() + kDrainGrace;
    while (pool_->busy() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    shutDownPortConnections(port, ConnectionShutdown::Both);
}

void HttpServer::handle(const httplib::Request& request, httplib::Response& response)
{
    requestReadOnThisThread();
    const std::pair<std::string, int> peer{request.remote_addr, request.remote_port};
    {
        std::lock_guard lock(activeMutex_);
        active_.insert(peer);
    }
    const auto leave = qScopeGuard([&] {
        std::lock_guard lock(activeMutex_);
        active_.erase(active_.find(peer));
    });
    // The program's own pages are refused before anything else is asked:
    // no login, waiver or network rule applies to them.
    if (tFromThisProcess) {
        response.set_header("Connection", "close");
        reply(response, 403, std::string(kOwnProcessRefusal));
        return;
    }
    const WebSettings settings = currentSettings();
    if (settings.lanOnly && !isLanClient(request.remote_addr)) {
        reply(response, 403, std::string(kOutsideLanRefusal));
        return;
    }
    if (!servedMethod(request.method)) {
        response.set_header("Allow", "GET, HEAD, POST, OPTIONS");
        reply(response, 405, "Method Not Allowed");
        return;
    }
    const PathForms path = pathForms(request.path);
    const RequestOrigin page = requestOrigin(request);
    // A name made to point at this machine turns another site into a
    // same-origin page of ours, past the origin test and into the waivers,
    // whether the browser runs here or on the LAN. A client that names no
    // host at all (HTTP/1.0 tools) is no browser page.
    if (request.has_header("Host") && !acceptedHost(settings, page.host)) {
        reply(response, 403, "Forbidden: the program is not reached by that host name");
        return;
    }
    const RouteAccess access = routeAccess(request, path);
    const bool judged = access == RouteAccess::Functions || access == RouteAccess::State;
    const OriginVerdict verdict = originVerdict(settings, page, judged);
    if (access == RouteAccess::Media)
        response.set_header("Access-Control-Allow-Origin", "*");
    else if (verdict == OriginVerdict::Allowed && !page.origin.empty()) {
        response.set_header("Access-Control-Allow-Origin", page.origin);
        response.set_header("Vary", "Origin");
    }
    if (request.method == "OPTIONS") {
        response.status = 204;
        response.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        response.set_header("Access-Control-Allow-Headers", "Content-Type, Authorization");
        response.set_header("Access-Control-Max-Age", "86400");
        return;
    }
    if (path.outside) {
        reply(response, 403, "Forbidden");
        return;
    }
    if (judged && verdict == OriginVerdict::Refused) {
        reply(response, 403, "Forbidden: requests from " + pageOrigin(page, true) +
                                  " are not allowed (Kavren Settings > Web Controller > Allowed Origins)");
        return;
    }
    // A browser that shows no page of ours may have been sent here by any
    // page it shows: it reads what a tool reads, and runs nothing.
    if (access == RouteAccess::Functions && verdict == OriginVerdict::Unproven) {
        reply(response, 403, std::string(kUnprovenBrowserRefusal));
        return;
    }
    // Only this user's own programs pass as "this computer": another local
    // account reaches the loopback address as easily.
    const auto thisUsersProcess = [&] {
        return settings.allowLocal && localClientIsThisUser(request.remote_addr, request.remote_port,
                                                            request.local_addr, request.local_port);
    };
    if (!settings.password.empty() && !loginWaived(settings, path, thisUsersProcess()) &&
        !loggedIn(request, response, settings))
        return;
    dispatch(request, response, path, settings);
}

// A request without credentials is asked for them; one with credentials is
// a try: judged once its address's wait (and the crowd's) is over, refused
// unjudged before, so guessing goes no faster than the waits.
bool HttpServer::loggedIn(const httplib::Request& request, httplib::Response& response, const WebSettings& settings)
{
    const std::string authorization = request.get_header_value("Authorization");
    if (!authorization.empty()) {
        const WebLogins::Try admitted = logins_->admit(request.remote_addr);
        if (admitted.waitMs > 0) {
            response.set_header("Retry-After", std::to_string(int(std::ceil(admitted.waitMs / 1000))));
            reply(response, 429, loginWaitText(admitted.waitMs));
            return false;
        }
        const bool right = basicCredentialsMatch(settings, authorization);
        logins_->judged(request.remote_addr, admitted, right);
        if (right)
            return true;
    }
    response.set_header("WWW-Authenticate", std::string(kBasicChallenge));
    reply(response, 401, "Unauthorized");
    return false;
}

}  // namespace kvn::net
