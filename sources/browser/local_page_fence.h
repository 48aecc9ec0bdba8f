#pragma once
// What a Browser page from a file may reach. A page shown from a file
// (model/program_trust.h, isLocalPageAddress) loads only files of its own
// folder and the folders below it, never a hidden one ("…/.config/…"), with
// every link followed, so it cannot read the user's other files (the seal
// key that opens every sealed secret among them); and it reaches no
// address off this computer: no fetch, form, picture, beacon, WebSocket or
// navigation. The engine's own rule for local content
// (LocalContentCanAccessRemoteUrls off) already refuses most remote loads
// but not WebSockets; the fence refuses them all. Pages from the network
// are not fenced. GUI thread (the engine asks its interceptors there).
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace kvn {

// The rule on its own: whether a page whose top document is `page` may load
// `request`; `byProgram` for the program's own load of the page.
bool localPageAllows(const QUrl& page, const QUrl& request, bool byProgram);

class LocalPageFence final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    int logged_ = 0;  // refusals logged: a page may try thousands
};

}  // namespace kvn
