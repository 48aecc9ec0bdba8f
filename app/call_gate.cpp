#include "app/call_gate.h"

#include "app/client_address.h"
#include "model/app_settings.h"
#include "model/chosen_folders.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/input_address.h"
#include "model/text.h"

#include <algorithm>
#include <atomic>

namespace kvn {

namespace {

// Which LAN-only setting a way in follows.
enum class LanRule : std::uint8_t { None, Web, Tcp };

// Which files the calls of a way in may name.
enum class FileReach : std::uint8_t {
    Any,        // the program's own window and the harness
    NoPrivate,  // stored actions: none in a private or system folder
    Outside,    // callers that may be other computers or accounts: none
                // private, and written only where writePlaceFromElsewhere allows
};

struct WayIn {
    CallOrigin origin;
    std::string_view name;
    LanRule lan;
    bool login;  // the way in asks for the web login
    FileReach files;
};

// Stored actions (macros, events, segments, scripts, buttons, shortcuts,
// triggers) name no private file. One that a caller from outside stored
// (model/stored_by.h) is judged for its files as that caller's way in
// (filesWayIn): its steps carry no outside caller past the gate.
constexpr WayIn kWaysIn[] = {
    {CallOrigin::Local, "Kavren", LanRule::None, false, FileReach::Any},
    {CallOrigin::Http, "HTTP", LanRule::Web, true, FileReach::Outside},
    {CallOrigin::WebPage, "web page", LanRule::Web, true, FileReach::Outside},
    {CallOrigin::Tcp, "TCP", LanRule::Tcp, false, FileReach::Outside},
    {CallOrigin::Osc, "OSC", LanRule::Web, false, FileReach::Outside},
    {CallOrigin::Macro, "macro", LanRule::None, false, FileReach::NoPrivate},
    {CallOrigin::Scheduler, "scheduler", LanRule::None, false, FileReach::NoPrivate},
    {CallOrigin::Rundown, "rundown", LanRule::None, false, FileReach::NoPrivate},
    {CallOrigin::Script, "script", LanRule::None, false, FileReach::NoPrivate},
    {CallOrigin::Deck, "button deck", LanRule::None, false, FileReach::NoPrivate},
    {CallOrigin::Shortcut, "shortcut", LanRule::None, false, FileReach::NoPrivate},
    {CallOrigin::Automation, "automation", LanRule::None, false, FileReach::NoPrivate},
    {CallOrigin::Trigger, "input trigger", LanRule::None, false, FileReach::NoPrivate},
    {CallOrigin::OthersFile, "a file of another account", LanRule::None, false, FileReach::Outside},
};

// Functions refused from outside while the web settings' enhanced security is on.
constexpr std::string_view kEnhancedSecurityBlocked[] = {
    "ScriptStartDynamic",  // runs the script text its Value carries
};

constexpr std::string_view kEnhancedSecurityText = "Function not available with enhanced security enabled";

constexpr std::string_view kLostPasswordText =
    "Unauthorized: the web password does not open for this user; only this computer's user may call until it is "
    "set again";

std::atomic<bool> harness{false};

const WayIn& wayIn(CallOrigin origin)
{
    for (const WayIn& way : kWaysIn)
        if (way.origin == origin)
            return way;
    return kWaysIn[0];
}

// The row whose rule for files judges `source`: a stored action's step
// meets its storer's, when one from past this user stored it.
const WayIn& filesWayIn(const Caller& source)
{
    const WayIn& way = wayIn(source.origin);
    if (way.files == FileReach::NoPrivate && source.storedFrom != CallOrigin::Local)
        return wayIn(source.storedFrom);
    return way;
}

// "macro", or "macro stored from HTTP" for a step of one stored from there.
std::string wayName(const Caller& source)
{
    const WayIn& way = wayIn(source.origin);
    const WayIn& files = filesWayIn(source);
    if (&files == &way)
        return std::string(way.name);
    return std::string(way.name) + " stored from " + std::string(files.name);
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

std::optional<std::string> privateFileRefusal(const Caller& source, std::string_view file, std::string_view shown)
{
    if (InputAddress read = readInputAddress(file); read.refused())
        return std::move(read.refusal);
    if (filesWayIn(source).files == FileReach::Any || source.thisUser || !namesPrivateFile(file))
        return std::nullopt;
    return "Forbidden: " + shownText(shown) +
           " lies in a hidden or private folder, which Kavren opens only for its own user on this computer, not from " +
           wayName(source);
}

bool writesJudged(const Caller& source) { return filesWayIn(source).files != FileReach::Any && !source.thisUser; }

std::optional<std::string> writePlaceRefusal(const Caller& source, WritePlace place, std::string_view shown,
                                             std::string_view ownFolder)
{
    const WayIn& way = filesWayIn(source);
    if (!writesJudged(source))
        return std::nullopt;
    switch (place) {
    case WritePlace::Allowed:
        return std::nullopt;
    case WritePlace::Private:
        return "Forbidden: " + shownText(shown) +
               " lies in a hidden, private or system folder, which Kavren writes to only for its own user on this "
               "computer, not from " +
               wayName(source);
    case WritePlace::Elsewhere:
        if (way.files == FileReach::NoPrivate)
            return std::nullopt;  // a stored action writes where its user chose
        break;
    }
    return "Forbidden: " + shownText(shown) + " lies outside the recording folder" +
           (ownFolder.empty() ? std::string() : ", " + shownText(ownFolder)) +
           " and the folders chosen in Kavren's windows, the only ones Kavren writes to from " + wayName(source);
}

std::optional<std::string> lostPasswordRefusal(const Caller& source, const AppSettings& settings)
{
    if (!settings.web.passwordLost() || filesWayIn(source).files != FileReach::Outside || source.thisUser)
        return std::nullopt;
    return std::string(kLostPasswordText);
}

std::optional<std::string> fileUseRefusal(const Caller& source, const WriteFolders& folders, const FileUse& use)
{
    if (use.access == FileAccess::Read)
        return privateFileRefusal(source, use.path, use.path);
    if (!writesJudged(source) || use.path.empty())
        return std::nullopt;
    const WritePlace place =
        writePlaceFromElsewhere(folders, QString::fromStdString(use.path), QString::fromStdString(use.ownFolder));
    return writePlaceRefusal(source, place, use.path, use.ownFolder);
}

std::optional<std::string> callRefusal(const FunctionCall& call, const Caller& source, const AppSettings& settings,
                                       const WriteSetters& setters)
{
    if (source.origin == CallOrigin::Local)
        return std::nullopt;
    if (std::optional<std::string> refused = lostPasswordRefusal(source, settings))
        return refused;
    const WayIn& way = wayIn(source.origin);
    if (way.login && !source.loggedIn)
        return std::string("Unauthorized");
    if (std::optional<std::string> refused = peerRefusal(source, settings))
        return refused;
    const std::string name = call.function();
    if (name.starts_with("__") && !harness)
        return "Function not found: " + shownText(name);
    const FunctionRegistration* function = functionRegistry().find(name);
    if (function && function->reach == FunctionReach::LocalOnly)
        return shownText(function->name) + " runs only from Kavren's own window on this computer, not from " +
               wayName(source);
    if (settings.web.enhancedSecurity) {
        const std::string lowered = lower(name);
        if (std::any_of(std::begin(kEnhancedSecurityBlocked), std::end(kEnhancedSecurityBlocked),
                        [&](std::string_view blocked) { return lower(blocked) == lowered; }))
            return std::string(kEnhancedSecurityText);
    }
    if (function && function->files && writesJudged(source)) {
        const WriteFolders folders = writeFolders(settings, setters);
        for (const FileUse& use : function->files(call))
            if (std::optional<std::string> refused = fileUseRefusal(source, folders, use))
                return refused;
    }
    return std::nullopt;
}

}  // namespace kvn
