#pragma once
// The program's HTTP/1.1 server: the web-controller files, the function API
// under /api, the JSON state documents, snapshots, the LiveLAN files and the
// routes feature modules register. One listener thread accepts; a pool of
// worker threads answers; reads of the state come from the state the GUI
// thread publishes (remote/state_publisher.h), the module routes' reads and
// /api/kavren from the replies kept for them (remote/route_replies.h), and
// whatever else touches the production is handed to the GUI thread and
// answered "Busy" (503) when it does not come back in 15 s.
#include "model/control_settings.h"

#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace kvn::net {

class ElasticPool;
class StateReader;
class WebLogins;
struct ConnectionLimits;
struct PathForms;

class HttpServer {
public:
    HttpServer();
    ~HttpServer();  // stop
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // (Re)starts on every IPv4 interface at the settings' port (0: a free
    // port); false with "Unable to listen on port <port>" when the port
    // cannot be bound, the server then stopped. GUI thread.
    bool start(const WebSettings& settings, const QString& webRoot, const QString& liveLanRoot,
               std::string* error = nullptr);
    // Refuses new connections, answers requests still waiting for the GUI
    // thread with 503 at once, closes idle keep-alive connections and
    // returns once every worker has finished. Nothing when stopped. GUI thread.
    void stop();
    // Later requests use these settings; nothing restarts. GUI thread.
    void updateSettings(const WebSettings& settings);

    // The server's own limits on each connection (http_connection.h).
    static ConnectionLimits defaultLimits();
    // The limits from the next start on; tests that drive slow clients
    // shorten the head and body deadlines with it. GUI thread.
    void setLimits(const ConnectionLimits& limits);

    int port() const { return port_.load(); }  // 0 while stopped
    bool running() const { return port() != 0; }

    // One request, in the server's access order: LAN-only filter, the Host
    // header of every client, the cross-origin header (http_origin.h),
    // pre-flights, paths above the root, other sites' pages, browsers that
    // prove no page of ours running functions, login (its guesses slowed:
    // web_logins.h), then the routes. Worker thread.
    void handle(const httplib::Request& request, httplib::Response& response);

private:
    class Library;

    WebSettings currentSettings() const;
    // Whether the request carries the right credentials; else its answer (401, or 429 while its
    // address waits) is written.
    bool loggedIn(const httplib::Request& request, httplib::Response& response, const WebSettings& settings);
    void dispatch(const httplib::Request& request, httplib::Response& response, const PathForms& path,
                  const WebSettings& settings);
    void serveApi(const httplib::Request& request, httplib::Response& response);
    void serveSnapshot(const httplib::Request& request, httplib::Response& response, const WebSettings& settings);
    void serveTelestrator(const httplib::Request& request, httplib::Response& response);
    void serveModuleRoute(const PathForms& path, const httplib::Request& request, httplib::Response& response);
    void drainConnections();

    std::unique_ptr<Library> server_;
    std::unique_ptr<WebLogins> logins_;  // kept across restarts
    std::shared_ptr<const ConnectionLimits> limits_;  // null: defaultLimits()
    std::shared_ptr<ElasticPool> pool_;
    std::unique_ptr<StateReader> stateReader_;  // while running
    std::thread listener_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex settingsMutex_;
    WebSettings settings_;
    QString webRoot_;
    QString liveLanRoot_;
    std::atomic<int> port_{0};
    // The peers (address, port) of the requests inside handle(): stop lets
    // them write their answer while it closes the idle connections.
    std::mutex activeMutex_;
    std::multiset<std::pair<std::string, int>> active_;
};

}  // namespace kvn::net
