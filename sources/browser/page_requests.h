#pragma once
// What a Browser page from the network may request, judged by its
// profile's interceptor for every request of the profile: pages, frames,
// pictures, scripts, fetches, WebSockets of pages and dedicated workers,
// and what workers of every kind fetch. (Pages from files are drawn by a
// page host, which has no network: page_host/host_files.h.)
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <functional>
#include <vector>

namespace kvn {

// A page from the network reaches anything but a file, a page from a file
// and the program's own servers on this machine (own_servers.h).
bool remotePageMayRequest(const QUrl& request, const std::vector<int>& ownPorts);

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
