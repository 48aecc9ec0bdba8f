#pragma once
// What a Browser page from the network may request, judged in its page
// host by its profile's interceptor for every request of the profile:
// pages, frames, pictures, scripts, fetches, WebSockets of pages and
// dedicated workers, and what workers of every kind fetch. The program's
// own servers refuse the host's connections in any case
// (platform/tcp_peer_user.h); this refuses them before they are made, and
// says so. (Pages from files are drawn by a host with no network at all:
// page_host/host_files.h.)
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <functional>
#include <vector>

namespace kvn {

// A page from the network reaches anything but a file, a page from a file
// and the program's own servers on this machine (own_servers.h).
bool remotePageMayRequest(const QUrl& request, const std::vector<int>& ownPorts);

// The network pages' profiles' interceptor; `ownPorts` gives the program's
// servers' ports as the program last told them, `refused` a line for the
// program's log of each request refused. GUI thread.
class RemotePagesInterceptor final : public QWebEngineUrlRequestInterceptor {
public:
    RemotePagesInterceptor(std::function<std::vector<int>()> ownPorts, std::function<void(const QString&)> refused,
                           QObject* parent);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    std::function<std::vector<int>()> ownPorts_;
    std::function<void(const QString&)> refused_;
};

}  // namespace kvn
