#pragma once
// What the Zoom account talks to: the Kavren server (JSON bodies posted to
// its paths, one worker thread per request, the answer queued back to the
// GUI thread), the Zoom REST API (authorised GETs on the GUI thread's
// network access) and the user's browser. HTTPS with its certificates
// checked; plain HTTP only to this computer. Tests hand the account links
// of their own.
#include "model/json.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>  // PostResult holds its answer
#include <string>

class QUrl;

namespace kvn::zoom {

// The outcome of one request: the HTTP status (0 when no HTTP answer came),
// the answer's JSON object (empty when there is none) and the transport's
// error text (empty when none, and when the server never answered).
using ServerDone = std::function<void(int status, const Json& answer, const std::string& error)>;

struct AccountLinks {
    std::function<std::int64_t()> now;  // seconds since 1970
    // POSTs `body` to the Kavren server's `path`; `done` later on the GUI thread.
    std::function<void(const std::string& path, const Json& body, ServerDone done)> server;
    // GETs the REST base followed by `path` with the bearer `token`; `done` later on the GUI thread.
    std::function<void(const std::string& path, const std::string& token, ServerDone done)> rest;
    // Shows the sign-in page in the user's browser.
    std::function<void(const std::string& url)> browser;
    QString file;     // the account file
    int pollMs = 2000;  // the token poll's interval
};

// The program's: the system clock, the updater's service address
// (ext.updater.endpoint, else the built-in one), the REST base, the
// desktop's browser, "zoom-account.json" in the data folder.
AccountLinks programLinks();

// The Zoom REST API's base ("https://api.zoom.us/v2"); while the test
// harness runs, the "rest" member of the JSON file KVN_ZOOM_REST names (and
// nothing at all without one).
QString zoomRestBase();

// Whether a request or a page may go to `url`: HTTPS, or HTTP to this computer.
bool safeAddress(const QUrl& url);

// One JSON POST to `url` on the calling thread (a worker), at most
// `timeoutMs`; a server that does not answer in time gives status 0 and an
// empty error. The answer body is kept only when it is a JSON object.
struct PostResult {
    int status = 0;
    Json answer = Json::object();
    std::string error;
};
PostResult postJson(const QUrl& url, const Json& body, int timeoutMs);

// Any worker still posting is told to stop and waited for (the program's end).
void stopServerCalls();

}  // namespace kvn::zoom
