// The routes of the web server, in the order a request is offered to them.
#include "app/http_routes.h"
#include "model/text.h"
#include "model/function_call.h"
#include "model/store.h"
#include "remote/api_function.h"
#include "remote/gui_handoff.h"
#include "remote/http_access.h"
#include "remote/http_reply.h"
#include "remote/http_server.h"
#include "remote/query_params.h"
#include "remote/route_replies.h"
#include "remote/snapshot.h"
#include "remote/state_publisher.h"
#include "remote/state_snapshot.h"
#include "remote/telestrator_route.h"
#include "remote/state_json.h"
#include "remote/state_xml.h"
#include "remote/web_files.h"
#include "remote/xpath.h"

#include <array>
#include <memory>

namespace kvn::net {

namespace {

// Documents answered whatever the method, from the published state.
struct StateRoute {
    std::string_view path;
    const std::string& (StateSnapshot::*text)() const;
    std::string_view contentType;
};

const std::array<StateRoute, 5> kStateRoutes{{
    {"/tallyupdate", &StateSnapshot::tally, kTextPlain},
    {"/statejson", &StateSnapshot::inputsJson, "application/json"},
    {"/titlesjson", &StateSnapshot::titlesJson, "application/json"},
    {"/shortcutsjson", &StateSnapshot::shortcutsJson, "application/json"},
    {"/api/functions", &StateSnapshot::functionsJson, "application/json"},
}};

// The whole production, answered whatever the method: it holds the states
// the feature modules keep on the GUI thread, and is written there, kept
// as the read routes' replies are.
constexpr std::string_view kProductionRoute = "/api/kavren";

HttpReply productionReply() { return HttpReply{.status = 200, .contentType = "application/json", .body = stateJson()}; }

// How long a read that found its reply stale waits for the GUI thread to
// make it again before it takes the stale one.
constexpr int kStaleWaitMs = 20;

// A read: the reply kept for `key`, never waiting out a busy GUI thread;
// the first time it is asked for, made at the next pass there (and kept).
// None when the GUI thread did not come back in time.
std::optional<HttpReply> readReply(const std::string& key, ReplyMaker make, const std::atomic<bool>* stopping)
{
    const KeptReply kept = keptRouteReply(key);
    if (kept.reply && !kept.remake)
        return *kept.reply;  // fresh, or being made again for another read
    if (kept.reply) {
        // Stale: made again at the pass it asked for, within its budget.
        const std::shared_ptr<const HttpReply> made =
            routeReplyMadeSince(key, kept.reply, std::chrono::milliseconds(kStaleWaitMs));
        return made ? *made : *kept.reply;
    }
    // The first read: made at the next pass, within its budget, so that a
    // crowd of new keys holds the GUI thread no longer than kept ones do.
    return firstRouteReply(key, std::move(make), stopping, std::chrono::milliseconds(kGuiWaitMs));
}

constexpr std::string_view kTelestratorOff =
    "Telestrator is disabled (Kavren Settings > Web Controller > Telestrator)";

// The query text of the request target, undecoded.
std::string_view rawQuery(const httplib::Request& request)
{
    const std::string_view target = request.target;
    const std::size_t mark = target.find('?');
    return mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
}

bool formBody(const httplib::Request& request)
{
    return request.method == "POST" &&
           request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
}

// Every parameter in the order received (query, then a form body); a
// repeated key keeps its last value.
std::map<std::string, std::string> requestParams(const httplib::Request& request)
{
    std::map<std::string, std::string> params;
    const auto keep = [&](std::string key, std::string value) { params[std::move(key)] = std::move(value); };
    forEachParam(rawQuery(request), keep);
    if (formBody(request))
        forEachParam(request.body, keep);
    return params;
}

std::optional<std::string> queryValue(const httplib::Request& request, std::string_view name)
{
    const auto params = requestParams(request);
    const auto it = params.find(std::string(name));
    return it == params.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// The XML state as its pieces, never joined: a List's items go to the
// socket from the text the cache keeps, not through a copy of the whole
// document (7.6 MB for 165,000 items, some 3 ms of copying and page
// faults on each request). A caller that takes gzip gets the joined text,
// which the library packs as it packs every document.
void replyStateXml(const httplib::Request& request, httplib::Response& response, const StateXmlText& document)
{
    constexpr std::string_view kType = "text/xml; charset=utf-8";
    if (request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos) {
        replyText(response, document.join(), kType);
        return;
    }
    auto pieces = std::make_shared<const StateXmlPieces>(document.pieces());
    const std::size_t size = pieces->size;
    response.status = 200;
    response.set_header("Cache-Control", "no-store");
    response.set_content_provider(
        size, std::string(kType),
        [pieces = std::move(pieces)](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            for (const std::string_view view : pieces->views) {
                if (length == 0)
                    break;
                if (offset >= view.size()) {
                    offset -= view.size();
                    continue;
                }
                const std::string_view part = view.substr(offset, length);
                if (!sink.write(part.data(), part.size()))
                    return false;
                offset = 0;
                length -= part.size();
            }
            return true;
        });
}

bool telestratorRequest(const httplib::Request& request, const PathForms& path)
{
    if (path.lower == "/telestrator" || path.lower == "/telestrator.html" || path.lower == "/telestrator/draw")
        return true;
    return path.lower == "/snapshot.jpg" && lower(queryValue(request, "source").value_or("")) == "telestrator";
}

// The call /api is asked for: its query, then a form body.
FunctionCall apiCall(const httplib::Request& request)
{
    FunctionCall call;
    parseQuery(rawQuery(request), call);
    if (formBody(request))
        parseQuery(request.body, call);
    return call;
}

}  // namespace

RouteAccess routeAccess(const httplib::Request& request, const PathForms& path)
{
    if (path.lower.rfind("/livelan/hls/", 0) == 0)
        return RouteAccess::Media;
    if (path.lower == "/api")
        return apiCall(request).function().empty() ? RouteAccess::State : RouteAccess::Functions;
    if (path.lower == "/telestrator/draw")
        return RouteAccess::Functions;
    if (path.lower == "/snapshot.jpg")
        return RouteAccess::State;
    for (const StateRoute& route : kStateRoutes)
        if (path.lower == route.path)
            return RouteAccess::State;
    if (path.lower == kProductionRoute)
        return RouteAccess::State;
    if (!path.segment.empty() && hasHttpRoute(path.segment))
        return request.method == "GET" || request.method == "HEAD" ? RouteAccess::PageRoute : RouteAccess::Functions;
    return RouteAccess::Files;
}

void HttpServer::dispatch(const httplib::Request& request, httplib::Response& response, const PathForms& path,
                          const WebSettings& settings)
{
    if (path.lower == "/api") {
        serveApi(request, response);
        return;
    }
    if (path.lower.rfind("/livelan/hls/", 0) == 0) {
        HttpReply file = liveLanFile(liveLanRoot_, std::string_view(path.path).substr(13));
        if (file.status == 200)
            response.set_header("Cache-Control", "no-cache");
        reply(response, std::move(file));
        return;
    }
    if (!settings.telestrator && telestratorRequest(request, path)) {
        reply(response, 403, std::string(kTelestratorOff));
        return;
    }
    if (path.lower == "/telestrator/draw") {
        serveTelestrator(request, response);
        return;
    }
    if (path.lower == "/snapshot.jpg") {
        serveSnapshot(request, response, settings);
        return;
    }
    for (const StateRoute& route : kStateRoutes) {
        if (path.lower == route.path) {
            const std::shared_ptr<const StateSnapshot> state = publishedState();
            replyText(response, state ? std::optional<std::string>(((*state).*route.text)()) : std::nullopt,
                      route.contentType);
            return;
        }
    }
    if (path.lower == kProductionRoute) {
        const std::optional<HttpReply> production = readReply(std::string(kProductionRoute), &productionReply, &stopping_);
        replyText(response, production ? std::optional<std::string>(production->body) : std::nullopt,
                  "application/json");
        return;
    }
    if (!path.segment.empty() && hasHttpRoute(path.segment)) {
        serveModuleRoute(path, request, response);
        return;
    }
    if (request.method == "GET" || request.method == "HEAD") {
        reply(response, staticFile(webRoot_, path.path));
        return;
    }
    reply(response, 405, "Method Not Allowed");
}

void HttpServer::serveApi(const httplib::Request& request, httplib::Response& response)
{
    const FunctionCall call = apiCall(request);
    if (!call.function().empty()) {
        // This user's own programs may name this user's private files.
        const Caller source{.origin = CallOrigin::Http,
                            .peer = request.remote_addr,
                            .thisUser = localClientIsThisUser(request.remote_addr, request.remote_port,
                                                              request.local_addr, request.local_port)};
        HttpReply answer = runApiFunctionOnGui(call, source, &stopping_, kGuiWaitMs);
        if (answer.status != 503)
            response.set_header("Cache-Control", "no-store");
        reply(response, answer.status, std::move(answer.body));
        return;
    }
    const auto xmlText = call.params.find("XMLTEXT");
    const std::string xpath = xmlText != call.params.end() ? xmlText->second : call.param("XPath");
    // Written here, from the state the GUI thread published, its Lists'
    // items from the texts kept for them; the path is read here too.
    const std::shared_ptr<const StateSnapshot> state = publishedState();
    if (!state) {
        reply(response, 503, "Busy");
        return;
    }
    const StateXmlText document = state->xml();
    if (!xpath.empty()) {
        response.set_header("Cache-Control", "no-store");
        if (auto answer = xpathText(document.join(), xpath))
            reply(response, 200, std::move(*answer));
        else
            reply(response, 404, {});
        return;
    }
    replyStateXml(request, response, document);
}

void HttpServer::serveTelestrator(const httplib::Request& request, httplib::Response& response)
{
    if (request.method != "POST") {
        reply(response, 405, "Method Not Allowed");
        return;
    }
    const std::string body = request.body;
    const auto answer = runOnGui(
        [body] {
            HttpReply drawn = telestratorRequest(body);
            publishAfterCall();
            return drawn;
        },
        &stopping_, kGuiWaitMs);
    if (!answer) {
        reply(response, 503, R"({"error":"Busy"})", "application/json");
        return;
    }
    reply(response, answer->status, answer->body, "application/json");
}

void HttpServer::serveSnapshot(const httplib::Request& request, httplib::Response& response,
                               const WebSettings& settings)
{
    const std::string source = queryValue(request, "source").value_or("output");
    const int width = snapshotWidth(source, queryValue(request, "w"), settings.telestratorQuality);
    const auto picture = freshSnapshot(source, width, &stopping_, kGuiWaitMs);
    if (!picture) {
        reply(response, 503, "Busy");
        return;
    }
    if (picture->isNull()) {
        reply(response, 404, "Not found");
        return;
    }
    const QByteArray jpeg = encodeJpeg(*picture, width, kSnapshotQuality);
    if (jpeg.isEmpty()) {
        reply(response, 500, "JPEG encoding failed");
        return;
    }
    response.set_header("Cache-Control", "no-store");
    reply(response, 200, jpeg.toStdString(), "image/jpeg");
}

void HttpServer::serveModuleRoute(const PathForms& path, const httplib::Request& request,
                                  httplib::Response& response)
{
    // What the route stores (a macro posted to /automation/macros) is kept
    // with its client, as the function API's calls are.
    HttpRequest forwarded{.method = request.method,
                          .path = path.path,
                          .query = requestParams(request),
                          .body = request.body,
                          .prepared = {},
                          .caller = {.origin = CallOrigin::WebPage,
                                     .peer = request.remote_addr,
                                     .thisUser = localClientIsThisUser(request.remote_addr, request.remote_port,
                                                                       request.local_addr, request.local_port)}};
    // A body is parsed here, beside the GUI thread, whatever its size.
    if (const HttpRoutePrepare prepare = findHttpRoutePrepare(path.segment)) {
        std::optional<HttpReply> early;
        try {
            early = prepare(forwarded);
        } catch (const std::exception& e) {
            early = textReply(400, e.what());
        }
        if (early) {
            response.set_header("Cache-Control", "no-store");
            reply(response, std::move(*early));
            return;
        }
    }
    const auto handle = [route = path.segment](const HttpRequest& asked) {
        const std::optional<HttpRouteHandler> handler = findHttpRoute(route);
        if (!handler || !*handler)
            return HttpReply{.status = 404, .contentType = "text/plain", .body = "Not found"};
        const Store::Asking asking(Store::instance(), asked.caller);
        return (*handler)(asked);
    };
    // A page route's read is answered from the reply kept for it.
    const bool read = (request.method == "GET" || request.method == "HEAD") && forwarded.body.empty() &&
                      !forwarded.prepared.has_value();
    std::optional<HttpReply> answer;
    if (read) {
        const std::string key = routeReadKey(forwarded);
        answer = readReply(key, [handle, forwarded = std::move(forwarded)] { return handle(forwarded); }, &stopping_);
    } else {
        answer = runOnGui(
            [handle, forwarded = std::move(forwarded)] {
                HttpReply answered = handle(forwarded);
                publishAfterCall();  // the caller's next read shows what the route did
                return answered;
            },
            &stopping_, kGuiWaitMs);
    }
    if (!answer) {
        reply(response, 503, "Busy");
        return;
    }
    response.set_header("Cache-Control", "no-store");
    reply(response, std::move(*answer));
}

}  // namespace kvn::net
