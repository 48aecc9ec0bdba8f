// What each address under "/kvn/" asks for: one named function call, a
// reply, a state dump or a subscriber change; what the server then does is
// in osc_handling.cpp. Addresses compare case-insensitively; function and
// input names keep their case.
#include "remote/osc/osc_address_space.h"

#include "app/function_catalog.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_reference.h"
#include "model/production_state.h"
#include "model/store.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kvn::osc {
namespace {

// Subscribe, unsubscribe and custom addresses are not in the table, so no pattern expands to them;
// they work only when sent in full.
constexpr const char* kFixed[] = {"/kvn/cut",       "/kvn/fade",        "/kvn/preview",    "/kvn/active",
                                  "/kvn/quickplay", "/kvn/tbar",        "/kvn/ftb",        "/kvn/master/volume",
                                  "/kvn/master/mute", "/kvn/recording", "/kvn/streaming",  "/kvn/external",
                                  "/kvn/multicorder", "/kvn/state",     "/kvn/ping",       "/kvn/deck/press",
                                  "/kvn/deck/page"};
constexpr std::string_view kFunctionPrefix = "/kvn/function/";
// The addresses of the table that answer without changing the show.
constexpr std::string_view kReadOnly[] = {"/kvn/ping", "/kvn/state"};
// A property added to inputCall must be listed here too, or patterns will not see its address.
constexpr const char* kInputProperties[] = {"volume", "mute",  "solo", "balance", "preview", "cut",
                                            "fade",   "quickplay", "play", "pause", "restart"};

// A number as a whole number's text: rounded or cut toward zero; one past
// int64's range, or no number at all, as the argument's own text (which
// names no input and no duration).
std::string wholeText(double x, bool rounded, const OscArg& arg)
{
    const double whole = rounded ? std::round(x) : std::trunc(x);
    // Written as a negated "less than" so that NaN lands here as well. The limit lies just under
    // int64's maximum of about 9.22e18; casting anything beyond that would be undefined.
    if (!(std::fabs(whole) < 9.2e18))
        return argPlainText(arg);
    return std::to_string(std::int64_t(whole));
}

std::string fixed(double x, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
    return buffer;
}

}  // namespace

// Reads the live inputs from the Store, so the result fits the show only at the moment of the
// call. 43 addresses come before the inputs: 17 fixed, 4 transitions, 8 overlays and 14 for the
// buses.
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

// Compares exactly, case included. That suits entries of addressTable(), which are spelled the
// same way; an address as received may differ in case.
bool readOnlyAddress(std::string_view address)
{
    return std::find(std::begin(kReadOnly), std::end(kReadOnly), address) != std::end(kReadOnly);
}

// "/kvn//cut" gives "kvn", "" and "cut", and "/kvn/" gives "kvn" and "". Callers therefore check
// for empty parts as well as for the count.
std::vector<std::string> splitAddress(std::string_view address)
{
    std::vector<std::string> parts;
    if (address.empty())
        return parts;
    address.remove_prefix(1);
    while (true) {
        const std::size_t slash = address.find('/');
        // At the last part slash is npos, and substr then takes the whole rest.
        parts.emplace_back(address.substr(0, slash));
        if (slash == std::string_view::npos)
            return parts;
        address.remove_prefix(slash + 1);
    }
}

// Treating nil as absent lets a sender skip a place: "/kvn/fade" with nil and 3 fades to input 3
// and sets no duration.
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
    // The threshold is exclusive, so 0.5 is off. Text that is neither a number nor "on", such as
    // "off", falls back to 0 and is off too.
    return argNumber(*arg, on ? 1 : 0) > 0.5;
}

// 2.6 becomes "3" and true becomes "1", while a text such as "Camera 1" passes unchanged as a
// name.
std::string argInputText(const OscArg& arg)
{
    if (argIsNumeric(arg))
        return wholeText(argNumber(arg, 0), true, arg);
    return argPlainText(arg);
}

std::string argVolumeText(const OscArg& arg)
{
    if (arg.tag == 's' || arg.tag == 'S')
        return arg.s;
    double x = argNumber(arg, 0);
    // Only floats are taken as fractions: 0.8 becomes "80.00" and 1.0 becomes "100.00", but the
    // integer 1 stays "1.00" and the float 1.5 gives "1.50". The limit is applied after the
    // scaling, so -0.5 ends at 0.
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
    // The cast to unsigned char matters: std::tolower is undefined for negative values, which
    // bytes past 127 may be where char is signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// The leading decimal number of an address part ("3" of "3rd"), 0 without
// one; past int's range it reads as its end of the range.
int leadingInt(const std::string& part)
{
    const long n = std::strtol(part.c_str(), nullptr, 10);
    // Clamped rather than simply cast, because a cast could wrap a huge number into the valid
    // range: 4294967297 would become channel 1.
    return int(std::clamp<long>(n, INT_MIN, INT_MAX));
}

[[noreturn]] void fail(const std::string& text) { throw ApiError(text); }

// A duration in whole milliseconds: 1999.9 gives "1999". The 500 applies to an argument that is
// present but is no number; with no argument the callers set no Duration at all.
std::string truncatedMs(const OscArg& arg) { return osc::wholeText(osc::argNumber(arg, 500), false, arg); }

// "Start"/"Stop" + name unless the wanted state is already there; the toggle without an argument.
std::optional<FunctionCall> onOff(const std::vector<OscArg>& args, bool running, const std::string& name)
{
    // The argument must be tested first, since argBool would read its absence as a flip and lose
    // the difference between a toggle and an explicit start or stop.
    if (!argAt(args, 0))
        return makeFunctionCall("StartStop" + name);
    const bool wanted = osc::argBool(args, 0, running);
    // Nullopt travels up to requestFor, which turns it into Kind::Nothing. Sending 1 to
    // "/kvn/recording" while recording runs is therefore accepted and makes no call.
    if (wanted == running)
        return std::nullopt;
    return makeFunctionCall((wanted ? "Start" : "Stop") + name);
}

// Mute-style rows: the toggle without an argument, else off/on by the number.
FunctionCall muteCall(const std::vector<OscArg>& args, const std::string& toggle, const std::string& above,
                      const std::string& below, std::string_view input = {})
{
    // The function names come from the caller because the sense differs: for mute a number above
    // 0.5 selects "AudioOff", for solo it selects "SoloOn".
    const OscArg* arg = argAt(args, 0);
    if (!arg)
        return makeFunctionCall(toggle, input);
    return makeFunctionCall(osc::argNumber(*arg, 0) > 0.5 ? above : below, input);
}

// Fills a call from a mix of named and positional arguments. "Key=text" sets the parameter of that
// name and uses up no position; the others fill Input, Value and Duration in turn. With "Value=80"
// and 3 the result is Value 80 and Input 3. When both forms set the same parameter, the later
// argument wins.
std::optional<FunctionCall> functionCall(const std::vector<std::string>& parts, const std::vector<OscArg>& args)
{
    static const std::pair<const char*, const char*> kNamed[] = {
        {"input", "Input"}, {"value", "Value"},   {"duration", "Duration"}, {"selectedname", "SelectedName"},
        {"selectedindex", "SelectedIndex"},   {"mix", "Mix"}, {"channel", "Channel"}, {"layer", "Layer"}};
    static const char* kSlots[] = {"Input", "Value", "Duration"};
    if (parts.size() < 3 || parts[2].empty())
        fail("Missing function name: /kvn/function/<Name>");
    // Uses the part as it was sent, not in lower case, because function names keep their case.
    FunctionCall call = makeFunctionCall(parts[2]);
    std::size_t slot = 0;
    for (const OscArg& arg : args) {
        if (arg.tag == 's' || arg.tag == 'S') {
            const std::size_t eq = arg.s.find('=');
            // Only the first "=" separates, so "Value=a=b" sets Value to "a=b". A text that begins
            // with "=" names nothing and is positional.
            if (eq != std::string::npos && eq > 0) {
                const std::string key = lowerText(arg.s.substr(0, eq));
                const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                                [&](const auto& n) { return key == n.first; });
                // An unknown key is no error: the whole text, "=" included, goes on to be a
                // positional argument.
                if (named != std::end(kNamed)) {
                    call.params[named->second] = arg.s.substr(eq + 1);
                    continue;
                }
            }
        }
        // Goes on instead of stopping, because a named argument may still follow a fourth
        // positional one.
        if (slot >= 3)
            continue;
        const std::string text = arg.tag == 'N' ? std::string() : osc::argPlainText(arg);
        if (!text.empty())
            call.params[kSlots[slot]] = text;
        // Counts even when nothing was set, so nil or an empty text skips its place: nil and 80
        // leave Input unset and put 80 in Value.
        ++slot;
    }
    return call;
}

// Answers "/kvn/input/<n>/<property>". The input is looked up from the part in its original case,
// the property is compared in lower case, and error texts quote what was sent.
std::optional<FunctionCall> inputCall(const std::vector<std::string>& parts, const std::vector<std::string>& lower,
                                      const std::vector<OscArg>& args, const ProductionState& show)
{
    if (parts.size() < 4)
        fail("Expected /kvn/input/<n>/<property>");
    const int found = findInputReference(show.inputs, parts[2]);
    if (found < 0)
        fail("Input not found: " + parts[2]);
    const InputState* input = &show.inputs[std::size_t(found)];
    // The call carries the input's key instead of the reference that the address used.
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
        // Limited to -1..1 with three decimals, so 2 becomes "1.000"; the longest result,
        // "-1.000", fits the buffer easily.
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
        // Without an argument the call has no Duration parameter at all, rather than an empty one.
        if (arg)
            call.params["Duration"] = truncatedMs(*arg);
        return call;
    }
    // "/kvn/input/2/overlay/3" puts input 2 on overlay channel 3. Without a channel part the
    // condition fails and the address is refused as an unknown property.
    if (property == "overlay" && parts.size() >= 5) {
        const int ch = leadingInt(parts[4]);
        if (ch < 1 || ch > 8)
            fail("Overlay channel must be 1-8");
        return makeFunctionCall("OverlayInput" + std::to_string(ch), key);
    }
    // fail() is marked noreturn, which is why the function may end here without a return.
    fail("Unknown input property: " + parts[3]);
}

}  // namespace

// Splits the address, picks a branch by the second part and ends in one of three ways: an ApiError
// through fail(), a returned reply or subscriber request, or a function call wrapped at the
// bottom. The parts are held twice at equal indexes: the lower-case copy for comparing keywords,
// the original for names. No branch changes the show; it is read only to tell whether a wanted
// state is there already.
osc::OscRequest osc::requestFor(const std::string& address, const std::vector<OscArg>& args,
                                const ProductionState& show)
{
    const std::vector<std::string> parts = osc::splitAddress(address);
    std::vector<std::string> lower;
    for (const std::string& p : parts)
        lower.push_back(lowerText(p));
    // The count is tested first: "/kvn" alone has one part, and lower[1] below would lie past the
    // end.
    if (parts.size() < 2 || lower[0] != "kvn")
        fail("Unknown address (the Kavren address space starts with /kvn)");
    const std::string& head = lower[1];
    const OscArg* arg0 = argAt(args, 0);
    std::optional<FunctionCall> call;

    if (head == "function") {
        call = functionCall(parts, args);
    } else if (head == "custom") {
        if (parts.size() < 4 || parts[3].empty())
            fail("Address is /kvn/custom/<input>/<control>");
        // With an argument the control and its value travel together as "control=value"; without
        // one the control is only triggered.
        call = arg0 ? makeFunctionCall("CustomSet", parts[2], parts[3] + "=" + osc::argPlainText(*arg0))
                    : makeFunctionCall("CustomTrigger", parts[2], parts[3]);
    } else if (head == "cut") {
        call = makeFunctionCall("Cut", arg0 ? osc::argInputText(*arg0) : std::string());
    } else if (head == "fade") {
        // The duration comes first and the input second, so "/kvn/fade" with 1000 and 2 fades to
        // input 2 in 1000 ms.
        const OscArg* arg1 = argAt(args, 1);
        call = makeFunctionCall("Fade", arg1 ? osc::argInputText(*arg1) : std::string());
        if (arg0)
            call->params["Duration"] = truncatedMs(*arg0);
    } else if (head == "transition") {
        // A bare "/kvn/transition" means the first transition, while a part without a number reads
        // as 0 and is refused.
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
        // Two scales are accepted: up to 1 is a fraction, above 1 is a position on 0..255. Thus
        // 0.5 gives "127.5000", 128 gives "128.0000" and 300 is limited to "255.0000". Exactly 1
        // is the far end, not step 1 of 255.
        if (p > 1)
            p /= 255;
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.4f", std::clamp(p, 0.0, 1.0) * 255);
        call = makeFunctionCall("SetFader", {}, buffer);
    } else if (head == "ftb") {
        // Called without an argument, or when the wanted state differs from the present one.
        // Otherwise call stays empty and the request becomes Kind::Nothing, so sending 1 twice
        // does not undo the fade.
        if (!arg0 || osc::argBool(args, 0, show.fadeToBlack) != show.fadeToBlack)
            call = makeFunctionCall("FadeToBlack");
    } else if (head == "input") {
        call = inputCall(parts, lower, args, show);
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
        // The length is checked before bus[0] is read. Once past this line the letter can go
        // straight into function names: "b" has become "B" and leads to "SetBusBVolume".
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
        // Unlike a transition, an overlay has no default: without a channel part ch is 0 and the
        // next check refuses it.
        const int ch = parts.size() < 3 ? 0 : leadingInt(parts[2]);
        if (ch < 1 || ch > 8)
            fail("Overlay channel must be 1-8");
        const std::string name = "OverlayInput" + std::to_string(ch);
        // Three cases for channel 2: no argument calls "OverlayInput2", a number below 0.5 calls
        // "OverlayInput2Out", and anything else calls "OverlayInput2In" with that input. The limit
        // matches the rounding in argInputText, so 0.4 takes the overlay out and 0.5 already means
        // input 1. The text "0" is not numeric and is passed on as an input name.
        if (!arg0)
            call = makeFunctionCall(name);
        else if (osc::argIsNumeric(*arg0) && osc::argNumber(*arg0, 0) < 0.5)
            call = makeFunctionCall(name + "Out");
        else
            call = makeFunctionCall(name + "In", osc::argInputText(*arg0));
    } else if (head == "recording" || head == "streaming" || head == "external" || head == "multicorder") {
        // The status decides only when an argument is given; onOff then drops a start or stop that
        // would change nothing.
        const OutputsStatus& o = show.outputsStatus;
        if (head == "recording")
            call = onOff(args, o.recording, "Recording");
        else if (head == "streaming")
            call = onOff(args, anyStreamRuns(o), "Streaming");  // a stream still connecting runs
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
            // Two arguments are joined as page and button, so 2 and 5 give "2,5". A single one is
            // passed as a label and, unlike those, is not rounded.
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
    } else if ((head == "state" || head == "ping" || head == "subscribe" || head == "unsubscribe") && parts.size() > 2) {
        // Answers that go back to the sender are given at their own
        // addresses only: "/kvn/ping/aaaa…" is no ping.
        fail("Unknown address");
    } else if (head == "state") {
        return {osc::OscRequest::Kind::State};
    } else if (head == "ping") {
        return {osc::OscRequest::Kind::Ping};
    } else if (head == "subscribe" || head == "unsubscribe") {
        osc::OscRequest request{head == "subscribe" ? osc::OscRequest::Kind::Subscribe
                                                    : osc::OscRequest::Kind::Unsubscribe};
        if (arg0) {
            const double n = std::trunc(osc::argNumber(*arg0, 0));
            // Tested as a double before the cast, because converting a value outside uint16's
            // range is undefined. Zero, negative numbers, values past 65535 and texts that are no
            // number leave the port at 0, the sender's own.
            if (n >= 1 && n <= 65535)
                request.port = std::uint16_t(n);
        }
        return request;
    } else {
        fail("Unknown address");
    }
    // Reached without a call only from the on/off outputs and the fade to black, when the wanted
    // state is there already; the default request is Kind::Nothing.
    if (!call)
        return {};
    return {osc::OscRequest::Kind::Call, std::move(call)};
}

// One address that is not read-only spoils the whole pattern: "/kvn/p*" matches "/kvn/ping" but
// also "/kvn/preview", so it is refused and the list comes back empty. Callers need the flag to
// tell this from a pattern that matched nothing, which gives an empty list with refused false.
osc::PatternTargets osc::patternTargets(std::string_view pattern, const std::vector<std::string>& table)
{
    PatternTargets targets;
    for (const std::string& address : table)
        if (matchAddress(pattern, address)) {
            targets.refused = targets.refused || !readOnlyAddress(address);
            targets.addresses.push_back(address);
        }
    if (targets.refused)
        targets.addresses.clear();
    return targets;
}

}  // namespace kvn
