#pragma once
// What a Browser page from a file may reach. A page the program shows from
// a file (model/program_trust.h, isLocalPageAddress) loads only files of
// its folder and the folders below it, never a hidden one ("…/.config/…")
// nor one of the program's own (model/chosen_folders.h, inPrivateFolder),
// with every link followed, so it cannot read the user's other files (the
// seal key that opens every sealed secret among them); and it reaches no
// address off this computer: no fetch, form, picture, beacon, WebSocket or
// navigation. The engine's own rule for local content
// (LocalContentCanAccessRemoteUrls off) already refuses most remote loads
// but not WebSockets; the fence refuses them all.
//
// Every request is judged against the address the program itself loaded,
// never against what the engine names as the request's page: a document the
// page made or navigated to (a blob, another file of its folder, a frame)
// is that page's, with its folder and no more. A page the program loaded
// from the network is not fenced, but loads no file (only going back in the
// history could bring one). Going back or forward to a document returns to
// the fence it was first loaded under (Qt WebEngine keeps no back-forward
// cache: a document gone back to is loaded again, through here). GUI thread
// (the engine asks its interceptors there).
#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>
#include <deque>
#include <utility>

namespace kvn {

// The rule on its own: whether the page the program loaded from `page` may
// load `request`: a page from the network itself always, a page from a file
// itself as any file of its folder.
bool localPageAllows(const QUrl& page, const QUrl& request);

class LocalPageFence final : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    // The address the program loads next into the page; told before the load.
    void setPage(const QUrl& page) { page_ = page; }
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    // The page a document of the history was first loaded under.
    const QUrl* loadedUnder(const QUrl& document) const;

    QUrl page_;
    std::deque<std::pair<QUrl, QUrl>> history_;  // documents loaded, newest last, with their page
    int logged_ = 0;                              // refusals logged: a page may try thousands
};

}  // namespace kvn
