#pragma once
// What a Browser page may request, judged by each profile's interceptor for
// every request of the profile: pages, frames, pictures, scripts, fetches,
// WebSockets of pages and dedicated workers, and what workers of every kind
// fetch. (The engine asks no interceptor for a shared worker's own script
// nor for its WebSockets: local_page_handler.h refuses the one and the
// page's head keeps a page from files from starting the others.)
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <functional>
#include <vector>

namespace kvn {

class LocalPageHandler;

// A page from a file (local_page_scheme.h) reaches only its own folder: a
// "kvn-page" address of the host that made the request, or of a known
// folder when the program or the engine itself asks (no initiator), and
// "data:" and "blob:" addresses that are no document (a document of its own
// would carry none of the page's head); nothing else, no address of the
// network, no file.
bool localPageMayRequest(const QUrl& request, const QUrl& initiator, bool document, bool knownFolder);

// A page from the network reaches anything but a file, a page from a file
// and the program's own servers on this machine (own_servers.h).
bool remotePageMayRequest(const QUrl& request, const std::vector<int>& ownPorts);

// The local pages' profile's interceptor; admits what it allows to the
// scheme's handler. GUI thread (the engine asks there).
class LocalPagesInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    LocalPagesInterceptor(LocalPageHandler& handler, QObject* parent);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    LocalPageHandler& handler_;
};

// The network pages' profile's interceptor; `ownPorts` gives the program's
// servers' ports as the settings stand. GUI thread.
class RemotePagesInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    RemotePagesInterceptor(std::function<std::vector<int>()> ownPorts, QObject* parent);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    std::function<std::vector<int>()> ownPorts_;
};

}  // namespace kvn
