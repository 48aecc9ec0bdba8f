// The automation route. Answers are computed afresh on every request; text
// from the services is made valid UTF-8 before it is serialised, and the page
// (resources/web/automation.html) fills its elements through textContent, so
// names a LAN client stored never become markup.
#include "production/automation/automation_web.h"

#include "app/function_catalog.h"
#include "engine/engine.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/secret_fields.h"
#include "production/automation/autodirector.h"
#include "production/automation/ducking.h"
#include "production/automation/macros.h"
#include "production/automation/monitor.h"
#include "model/json.h"

#include <QFile>

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>
#include <utility>

namespace kvn::automation {

namespace {

// The status page, compiled in from resources/web/automation.html.
const std::string& statusPage()
{
    static const std::string page = [] {
        QFile file(QStringLiteral(":/web/automation.html"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString()
                                              : std::string("<!DOCTYPE html><title>Kavren Automation</title>"
                                                            "<p>The page is missing.</p>");
    }();
    return page;
}

constexpr std::array<std::string_view, 4> kPrefixes = {"AutoDirector", "Ducking", "SignalMonitor", "Macro"};

HttpReply json(const Json& value, int status = 200)
{
    return {status, "application/json", dumpJson(value)};
}

HttpReply error(const std::string& text) { return json(Json{{"error", text}}, 400); }

// An action changes the show: never on a GET, which a link or an image on
// any page can make the operator's browser send.
HttpReply postOnly() { return json(Json{{"error", "Use POST for actions"}}, 405); }

std::string param(const HttpRequest& request, const std::string& key, bool* present = nullptr)
{
    const auto it = request.query.find(key);
    if (present)
        *present = it != request.query.end();
    return it == request.query.end() ? std::string() : it->second;
}

HttpReply exec(const HttpRequest& request)
{
    const std::string name = canonicalFunctionName(param(request, "fn"));
    const bool automation = std::any_of(kPrefixes.begin(), kPrefixes.end(), [&](std::string_view prefix) {
        return name.size() >= prefix.size() && std::string_view(name).substr(0, prefix.size()) == prefix;
    });
    if (!automation)
        return error("Only automation functions can be run here");
    bool hasValue = false;
    const std::string value = param(request, "value", &hasValue);
    FunctionCall call = makeFunctionCall(name);
    if (hasValue)
        call.params["Value"] = value;
    std::string failure;
    if (!Engine::instance().tryExecute(call, request.caller, &failure))
        return error(failure);
    return json(Json{{"ok", true}});
}

using PreparedImport = std::shared_ptr<MacroImport>;

HttpReply importBody(Macros& macros, const HttpRequest& request)
{
    const std::string replace = param(request, "replace");
    try {
        // Read on the request thread (the web server's prepare step): here
        // the macros are only added. A caller without that step (a script's
        // route call) reads here.
        const auto* prepared = std::any_cast<PreparedImport>(&request.prepared);
        MacroImport import = prepared && *prepared ? std::move(**prepared) : readMacrosText(request.body);
        const int count = macros.addImport(std::move(import), replace == "1" || replace == "true", request.caller);
        return json(Json{{"ok", true}, {"imported", count}});
    } catch (const std::exception& e) {
        return error(e.what());
    }
}

// The macros file of the list; for a caller from elsewhere without the
// operator's secrets (a step's stream key).
Json exportedMacros(const Macros& macros, const Caller& caller)
{
    Json document = exportMacros(macros);
    if (pastThisUser(caller))
        leaveSecretsOut(document, forEachMacrosSecret);
    return document;
}

// The path after "/automation", without trailing slashes.
std::string subPath(const HttpRequest& request)
{
    std::string sub = request.path.size() < 12 ? std::string() : request.path.substr(11);
    while (!sub.empty() && sub.back() == '/')
        sub.pop_back();
    return sub;
}

}  // namespace

std::optional<HttpReply> prepareAutomationRequest(HttpRequest& request)
{
    if (request.method != "POST" || subPath(request) != "/macros")
        return std::nullopt;
    try {
        const std::string body = std::exchange(request.body, std::string());
        request.prepared = std::make_shared<MacroImport>(readMacrosText(body));
    } catch (const std::exception& e) {
        return error(e.what());
    }
    return std::nullopt;
}

HttpReply automationRoute(Monitor& monitor, Macros& macros, const Ducker& ducker,
                          const AutoDirector& director, const HttpRequest& request)
{
    const std::string sub = subPath(request);
    if (sub.empty())
        return {200, "text/html; charset=utf-8", statusPage()};
    if (sub == "/status")
        return json(Json{{"autoDirector", parseJson(autoDirectorStatusJson(director))},
                         {"ducking", parseJson(duckingStatus(ducker))},
                         {"watchdog", parseJson(monitor.statusJson())},
                         {"macros", macrosStatus(macros)}});
    if (sub == "/exec")
        return request.method == "POST" ? exec(request) : postOnly();
    if (sub == "/macros")
        return request.method == "POST" ? importBody(macros, request) : json(exportedMacros(macros, request.caller));
    if (sub == "/log") {
        const QByteArray text = QString::fromUtf8(monitor.logTextUtf8()).toUtf8();
        return {200, std::string(kTextPlain), text.toStdString()};
    }
    return {404, "text/plain", "Not found"};
}

}  // namespace kvn::automation
