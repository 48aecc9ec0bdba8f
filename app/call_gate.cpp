#include "app/call_gate.h"

#include "app/client_address.h"
#include "model/app_settings.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/text.h"

#include <algorithm>
#include <atomic>

namespace kvn {

namespace {

// Which LAN-only setting a way in follows.
enum class LanRule : std::uint8_t { None, Web, Tcp };

struct WayIn {
    CallOrigin origin;
    std::string_view name;
    LanRule lan;
    bool login;  // the way in asks for the web login
};

constexpr WayIn kWaysIn[] = {
    {CallOrigin::Local, "Kavren", LanRule::None, false},
    {CallOrigin::Http, "HTTP", LanRule::Web, true},
    {CallOrigin::WebPage, "web page", LanRule::Web, true},
    {CallOrigin::Tcp, "TCP", LanRule::Tcp, false},
    {CallOrigin::Osc, "OSC", LanRule::Web, false},
    {CallOrigin::Macro, "macro", LanRule::None, false},
    {CallOrigin::Scheduler, "scheduler", LanRule::None, false},
    {CallOrigin::Rundown, "rundown", LanRule::None, false},
    {CallOrigin::Script, "script", LanRule::None, false},
    {CallOrigin::Deck, "button deck", LanRule::None, false},
    {CallOrigin::Shortcut, "shortcut", LanRule::None, false},
    {CallOrigin::Automation, "automation", LanRule::None, false},
    {CallOrigin::Trigger, "input trigger", LanRule::None, false},
};

// Functions refused from outside while the web settings' enhanced security is on.
constexpr std::string_view kEnhancedSecurityBlocked[] = {
    "ScriptStartDynamic",  // runs the script text its Value carries
};

constexpr std::string_view kEnhancedSecurityText = "Function not available with enhanced security enabled";

std::atomic<bool> harness{false};

const WayIn& wayIn(CallOrigin origin)
{
    for (const WayIn& way : kWaysIn)
        if (way.origin == origin)
            return way;
    return kWaysIn[0];
}

bool lanOnly(LanRule rule, const AppSettings& settings)
{
    switch (rule) {
    case LanRule::Web: return settings.web.lanOnly;
    case LanRule::Tcp: return settings.web.tcpLanOnly;
    case LanRule::None: break;
    }
    return false;
}

}  // namespace

std::string_view callOriginName(CallOrigin origin) { return wayIn(origin).name; }

void setHarnessRunning(bool running) { harness = running; }

bool harnessRunning() { return harness; }

std::optional<std::string> peerRefusal(const Caller& source, const AppSettings& settings)
{
    const WayIn& way = wayIn(source.origin);
    if (source.peer.empty() || source.peerListed || !lanOnly(way.lan, settings) || net::isLanClient(source.peer))
        return std::nullopt;
    return "Forbidden: " + shownText(source.peer) + " is not a LAN address";
}

std::optional<std::string> callRefusal(const FunctionCall& call, const Caller& source,
                                       const AppSettings& settings)
{
    if (source.origin == CallOrigin::Local)
        return std::nullopt;
    const WayIn& way = wayIn(source.origin);
    if (way.login && !source.loggedIn)
        return std::string("Unauthorized");
    if (std::optional<std::string> refused = peerRefusal(source, settings))
        return refused;
    const std::string name = call.function();
    if (name.starts_with("__") && !harness)
        return "Function not found: " + shownText(name);
    if (const FunctionRegistration* function = functionRegistry().find(name);
        function && function->reach == FunctionReach::LocalOnly)
        return shownText(function->name) + " runs only from Kavren's own window on this computer, not from " +
               std::string(way.name);
    if (settings.web.enhancedSecurity) {
        const std::string lowered = lower(name);
        if (std::any_of(std::begin(kEnhancedSecurityBlocked), std::end(kEnhancedSecurityBlocked),
                        [&](std::string_view blocked) { return lower(blocked) == lowered; }))
            return std::string(kEnhancedSecurityText);
    }
    return std::nullopt;
}

}  // namespace kvn
