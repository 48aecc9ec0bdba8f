// What each address under "/kvn/" does: one named function call, a reply, a
// state dump or a subscriber change. Addresses compare case-insensitively;
// function and input names keep their case.
#include "remote/osc/osc_address_space.h"
#include "remote/osc/osc_server.h"

#include "app/function_catalog.h"
#include "engine/engine.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "app/call_gate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kvn::osc {
namespace {

constexpr const char* kFixed[] = {"/kvn/cut",       "/kvn/fade",        "/kvn/preview",    "/kvn/active",
                                  "/kvn/quickplay", "/kvn/tbar",        "/kvn/ftb",        "/kvn/master/volume",
                                  "/kvn/master/mute", "/kvn/recording", "/kvn/streaming",  "/kvn/external",
                                  "/kvn/multicorder", "/kvn/state",     "/kvn/ping",       "/kvn/deck/press",
                                  "/kvn/deck/page"};
constexpr std::string_view kFunctionPrefix = "/kvn/function/";
// The addresses of the table that answer without changing the show.
constexpr std::string_view kReadOnly[] = {"/kvn/ping", "/kvn/state"};
constexpr const char* kInputProperties[] = {"volume", "mute",  "solo", "balance", "preview", "cut",
                                            "fade",   "quickplay", "play", "pause", "restart"};

std::string fixed(double x, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
    return buffer;
}

}  // namespace

std::vector<std::string> addressTable()
{
    std::vector<std::string> table(std::begin(kFixed), std::end(kFixed));
    for (int k = 1; k <= 4; ++k)
        table.push_back("/kvn/transition/" + std::to_string(k));
    for (int k = 1; k <= 8; ++k)
        table.push_back("/kvn/overlay/" + std::to_string(k));
    for (const char bus : std::string_view("ABCDEFG")) {
        table.push_back(std::string("/kvn/bus/") + bus + "/volume");
        table.push_back(std::string("/kvn/bus/") + bus + "/mute");
    }
    for (const InputState& input : Store::instance().state.inputs)
        for (const char* property : kInputProperties)
            table.push_back("/kvn/input/" + std::to_string(input.number) + "/" + property);
    for (const FunctionInfo& f : functionCatalog())
        table.push_back(std::string(kFunctionPrefix) + f.name);
    return table;
}

bool readOnlyAddress(std::string_view address)
{
    return std::find(std::begin(kReadOnly), std::end(kReadOnly), address) != std::end(kReadOnly);
}

std::vector<std::string> splitAddress(std::string_view address)
{
    std::vector<std::string> parts;
    if (address.empty())
        return parts;
    address.remove_prefix(1);
    while (true) {
        const std::size_t slash = address.find('/');
        parts.emplace_back(address.substr(0, slash));
        if (slash == std::string_view::npos)
            return parts;
        address.remove_prefix(slash + 1);
    }
}

const OscArg* argAt(const std::vector<OscArg>& args, std::size_t index)
{
    return index < args.size() && args[index].tag != 'N' ? &args[index] : nullptr;
}

bool argBool(const std::vector<OscArg>& args, std::size_t index, bool current)
{
    const OscArg* arg = argAt(args, index);
    if (!arg)
        return !current;
    std::string lower = arg->s;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const bool on = (arg->tag == 's' || arg->tag == 'S') && lower == "on";
    return argNumber(*arg, on ? 1 : 0) > 0.5;
}

std::string argInputText(const OscArg& arg)
{
    if (argIsNumeric(arg))
        return std::to_string(std::int64_t(std::round(argNumber(arg, 0))));
    return argPlainText(arg);
}

std::string argVolumeText(const OscArg& arg)
{
    if (arg.tag == 's' || arg.tag == 'S')
        return arg.s;
    double x = argNumber(arg, 0);
    if ((arg.tag == 'f' || arg.tag == 'd') && x <= 1)
        x *= 100;
    return fixed(std::clamp(x, 0.0, 100.0), 2);
}

}  // namespace kvn::osc

namespace kvn {
namespace {

using osc::argAt;

std::string lowerText(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

int leadingInt(const std::string& part) { return std::atoi(part.c_str()); }

[[noreturn]] void fail(const std::string& text) { throw ApiError(text); }

std::string truncatedMs(const OscArg& arg) { return std::to_string(std::int64_t(std::trunc(osc::argNumber(arg, 500)))); }

// "Start"/"Stop" + name unless the wanted state is already there; the toggle without an argument.
std::optional<FunctionCall> onOff(const std::vector<OscArg>& args, bool running, const std::string& name)
{
    if (!argAt(args, 0))
        return makeFunctionCall("StartStop" + name);
    const bool wanted = osc::argBool(args, 0, running);
    if (wanted == running)
        return std::nullopt;
    return makeFunctionCall((wanted ? "Start" : "Stop") + name);
}

// Mute-style rows: the toggle without an argument, else off/on by the number.
FunctionCall muteCall(const std::vector<OscArg>& args, const std::string& toggle, const std::string& above,
                      const std::string& below, std::string_view input = {})
{
    const OscArg* arg = argAt(args, 0);
    if (!arg)
        return makeFunctionCall(toggle, input);
    return makeFunctionCall(osc::argNumber(*arg, 0) > 0.5 ? above : below, input);
}

std::optional<FunctionCall> functionCall(const std::vector<std::string>& parts, const std::vector<OscArg>& args)
{
    static const std::pair<const char*, const char*> kNamed[] = {
        {"input", "Input"}, {"value", "Value"},   {"duration", "Duration"}, {"selectedname", "SelectedName"},
        {"selectedindex", "SelectedIndex"},   {"mix", "Mix"}, {"channel", "Channel"}, {"layer", "Layer"}};
    static const char* kSlots[] = {"Input", "Value", "Duration"};
    if (parts.size() < 3 || parts[2].empty())
        fail("Missing function name: /kvn/function/<Name>");
    FunctionCall call = makeFunctionCall(parts[2]);
    std::size_t slot = 0;
    for (const OscArg& arg : args) {
        if (arg.tag == 's' || arg.tag == 'S') {
            const std::size_t eq = arg.s.find('=');
            if (eq != std::string::npos && eq > 0) {
                const std::string key = lowerText(arg.s.substr(0, eq));
                const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                                [&](const auto& n) { return key == n.first; });
                if (named != std::end(kNamed)) {
                    call.params[named->second] = arg.s.substr(eq + 1);
                    continue;
                }
            }
        }
        if (slot >= 3)
            continue;
        const std::string text = arg.tag == 'N' ? std::string() : osc::argPlainText(arg);
        if (!text.empty())
            call.params[kSlots[slot]] = text;
        ++slot;
    }
    return call;
}

std::optional<FunctionCall> inputCall(const std::vector<std::string>& parts, const std::vector<std::string>& lower,
                                      const std::vector<OscArg>& args)
{
    if (parts.size() < 4)
        fail("Expected /kvn/input/<n>/<property>");
    const InputState* input = Store::instance().findInput(parts[2]);
    if (!input)
        fail("Input not found: " + parts[2]);
    const std::string key = input->key;
    const std::string& property = lower[3];
    const OscArg* arg = argAt(args, 0);
    if (property == "volume") {
        if (!arg)
            fail("Missing volume");
        return makeFunctionCall("SetVolume", key, osc::argVolumeText(*arg));
    }
    if (property == "mute")
        return muteCall(args, "Audio", "AudioOff", "AudioOn", key);
    if (property == "solo")
        return muteCall(args, "Solo", "SoloOn", "SoloOff", key);
    if (property == "balance") {
        if (!arg)
            fail("Missing balance");
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.3f", std::clamp(osc::argNumber(*arg, 0), -1.0, 1.0));
        return makeFunctionCall("SetBalance", key, buffer);
    }
    static const std::pair<const char*, const char*> kPlain[] = {{"preview", "PreviewInput"}, {"cut", "Cut"},
                                                                 {"quickplay", "QuickPlay"},  {"play", "Play"},
                                                                 {"pause", "Pause"},          {"restart", "Restart"}};
    for (const auto& [name, function] : kPlain)
        if (property == name)
            return makeFunctionCall(function, key);
    if (property == "fade") {
        FunctionCall call = makeFunctionCall("Fade", key);
        if (arg)
            call.params["Duration"] = truncatedMs(*arg);
        return call;
    }
    if (property == "overlay" && parts.size() >= 5) {
        const int ch = leadingInt(parts[4]);
        if (ch < 1 || ch > 8)
            fail("Overlay channel must be 1-8");
        return makeFunctionCall("OverlayInput" + std::to_string(ch), key);
    }
    fail("Unknown input property: " + parts[3]);
}

}  // namespace

void OscServer::handleMessage(const OscMessage& message, const QHostAddress& sender, quint16 port)
{
    logMessage('<', QStringLiteral("%1:%2").arg(sender.toString()).arg(port), message, false);
    if (!osc::hasPattern(message.address))
        return dispatch(message.address, message.args, sender, port);
    // Matching costs pattern length x address length per table row: a
    // pattern far longer than any address is refused before the scan.
    if (message.address.size() > kMaxPatternLength) {
        logError(QStringLiteral("%1:%2").arg(sender.toString()).arg(port), QStringLiteral("(pattern)"),
                 QStringLiteral("Pattern too long"));
        return;
    }
    // A pattern reaches only the addresses that change nothing: one
    // datagram of "/kvn/*" would otherwise toggle fade to black, the
    // recording and the external output at once, and "/kvn/function/*"
    // run the whole catalogue. A pattern that matches anything else is
    // refused whole, before anything it matches runs.
    std::vector<std::string> matches;
    bool changes = false;
    for (std::string& address : osc::addressTable())
        if (osc::matchAddress(message.address, address)) {
            changes = changes || !osc::readOnlyAddress(address);
            matches.push_back(std::move(address));
        }
    if (changes) {
        const std::string text(osc::kPatternRefusal);
        logError(QStringLiteral("%1:%2").arg(sender.toString()).arg(port), QString::fromStdString(message.address),
                 QString::fromStdString(text));
        if (port != 0)
            sendTo({sender, port}, {"/kvn/error", {OscArg{'s', 0, 0, message.address}, OscArg{'s', 0, 0, text}}});
        return;
    }
    for (const std::string& address : matches)
        dispatch(address, message.args, sender, port);
    if (matches.empty())
        logError(QStringLiteral("%1:%2").arg(sender.toString()).arg(port), QString::fromStdString(message.address),
                 QStringLiteral("Pattern matches no address"));
}

void OscServer::dispatch(const std::string& address, const std::vector<OscArg>& args, const QHostAddress& sender,
                         quint16 port)
{
    try {
        dispatchOrThrow(address, args, sender, port);
    } catch (const std::exception& e) {
        logError(QStringLiteral("%1:%2").arg(sender.toString()).arg(port), QString::fromStdString(address),
                 QString::fromUtf8(e.what()));
        if (port != 0)
            sendTo({sender, port}, {"/kvn/error", {OscArg{'s', 0, 0, address}, OscArg{'s', 0, 0, e.what()}}});
    }
}

void OscServer::dispatchOrThrow(const std::string& address, const std::vector<OscArg>& args,
                                const QHostAddress& sender, quint16 port)
{
    Engine& engine = Engine::instance();
    Store& store = Store::instance();
    const std::vector<std::string> parts = osc::splitAddress(address);
    std::vector<std::string> lower;
    for (const std::string& p : parts)
        lower.push_back(lowerText(p));
    if (parts.size() < 2 || lower[0] != "kvn")
        fail("Unknown address (the Kavren address space starts with /kvn)");
    const std::string& head = lower[1];
    const OscArg* arg0 = argAt(args, 0);
    const ProductionState& show = store.state;
    std::optional<FunctionCall> call;

    if (head == "function") {
        call = functionCall(parts, args);
    } else if (head == "custom") {
        if (parts.size() < 4 || parts[3].empty())
            fail("Address is /kvn/custom/<input>/<control>");
        call = arg0 ? makeFunctionCall("CustomSet", parts[2], parts[3] + "=" + osc::argPlainText(*arg0))
                    : makeFunctionCall("CustomTrigger", parts[2], parts[3]);
    } else if (head == "cut") {
        call = makeFunctionCall("Cut", arg0 ? osc::argInputText(*arg0) : std::string());
    } else if (head == "fade") {
        const OscArg* arg1 = argAt(args, 1);
        call = makeFunctionCall("Fade", arg1 ? osc::argInputText(*arg1) : std::string());
        if (arg0)
            call->params["Duration"] = truncatedMs(*arg0);
    } else if (head == "transition") {
        const int k = parts.size() < 3 ? 1 : leadingInt(parts[2]);
        if (k < 1 || k > 4)
            fail("Transition must be 1-4");
        call = makeFunctionCall("Transition" + std::to_string(k), arg0 ? osc::argInputText(*arg0) : std::string());
    } else if (head == "preview" || head == "active" || head == "quickplay") {
        if (!arg0)
            fail("Missing input argument");
        const char* name = head == "preview" ? "PreviewInput" : head == "active" ? "ActiveInput" : "QuickPlay";
        call = makeFunctionCall(name, osc::argInputText(*arg0));
    } else if (head == "tbar") {
        if (!arg0)
            fail("Missing T-Bar position 0..1");
        double p = osc::argNumber(*arg0, 0);
        if (p > 1)
            p /= 255;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.4f", std::clamp(p, 0.0, 1.0) * 255);
        call = makeFunctionCall("SetFader", {}, buffer);
    } else if (head == "ftb") {
        if (!arg0 || osc::argBool(args, 0, show.fadeToBlack) != show.fadeToBlack)
            call = makeFunctionCall("FadeToBlack");
    } else if (head == "input") {
        call = inputCall(parts, lower, args);
    } else if (head == "master") {
        const std::string property = parts.size() > 2 ? lower[2] : std::string();
        if (property == "volume") {
            if (!arg0)
                fail("Missing volume");
            call = makeFunctionCall("SetMasterVolume", {}, osc::argVolumeText(*arg0));
        } else if (property == "mute") {
            call = muteCall(args, "MasterAudio", "MasterAudioOff", "MasterAudioOn");
        } else {
            fail("Unknown master property");
        }
    } else if (head == "bus") {
        std::string bus = parts.size() > 2 ? parts[2] : std::string();
        std::transform(bus.begin(), bus.end(), bus.begin(), [](unsigned char c) { return std::toupper(c); });
        if (bus.size() != 1 || bus[0] < 'A' || bus[0] > 'G')
            fail("Bus must be A-G");
        const std::string property = parts.size() > 3 ? lower[3] : std::string();
        if (property == "volume") {
            if (!arg0)
                fail("Missing volume");
            call = makeFunctionCall("SetBus" + bus + "Volume", {}, osc::argVolumeText(*arg0));
        } else if (property == "mute") {
            call = muteCall(args, "Bus" + bus + "Audio", "Bus" + bus + "AudioOff", "Bus" + bus + "AudioOn");
        } else {
            fail("Unknown bus property");
        }
    } else if (head == "overlay") {
        const int ch = parts.size() < 3 ? 0 : leadingInt(parts[2]);
        if (ch < 1 || ch > 8)
            fail("Overlay channel must be 1-8");
        const std::string name = "OverlayInput" + std::to_string(ch);
        if (!arg0)
            call = makeFunctionCall(name);
        else if (osc::argIsNumeric(*arg0) && osc::argNumber(*arg0, 0) < 0.5)
            call = makeFunctionCall(name + "Out");
        else
            call = makeFunctionCall(name + "In", osc::argInputText(*arg0));
    } else if (head == "recording" || head == "streaming" || head == "external" || head == "multicorder") {
        const OutputsStatus& o = show.outputsStatus;
        if (head == "recording")
            call = onOff(args, o.recording, "Recording");
        else if (head == "streaming")
            call = onOff(args, std::find(o.streaming.begin(), o.streaming.end(), true) != o.streaming.end(),
                         "Streaming");
        else if (head == "external")
            call = onOff(args, o.external, "External");
        else
            call = onOff(args, o.multiCorder, "MultiCorder");
    } else if (head == "deck") {
        const std::string property = parts.size() > 2 ? lower[2] : std::string();
        if (property == "press") {
            if (!arg0)
                fail("Expected <page> <button> or <label>");
            const OscArg* arg1 = argAt(args, 1);
            call = makeFunctionCall("DeckPress", {},
                                    arg1 ? osc::argInputText(*arg0) + "," + osc::argInputText(*arg1)
                                         : osc::argPlainText(*arg0));
        } else if (property == "page") {
            if (!arg0)
                fail("Missing page number");
            call = makeFunctionCall("DeckPage", {}, osc::argPlainText(*arg0));
        } else {
            fail("Unknown deck address");
        }
    } else if (head == "state") {
        if (!dumpAllowed({sender, port}))
            fail("State requested too often");
        std::set<OscEndpoint> to = feedbackDestinations();
        to.insert({sender, port});
        sendState(to);
        return;
    } else if (head == "ping") {
        sendTo({sender, port}, {"/kvn/pong", {OscArg{'s', 0, 0, "Kavren"}}});
        return;
    } else if (head == "subscribe" || head == "unsubscribe") {
        quint16 p = port;
        if (arg0) {
            const double n = std::trunc(osc::argNumber(*arg0, 0));
            if (n >= 1 && n <= 65535)
                p = quint16(n);
        }
        const OscEndpoint who{sender, p};
        if (head == "unsubscribe") {
            subscribers_.erase(who);
            return;
        }
        if (!subscribers_.count(who) && subscribers_.size() >= kMaxSubscribers)
            fail("Too many subscribers");
        subscribers_.insert(who);
        if (!dumpAllowed(who))
            fail("State requested too often");
        sendState({who});
        return;
    } else {
        fail("Unknown address");
    }
    if (call)
        engine.execute(*call, callerOf(sender));
}

}  // namespace kvn
