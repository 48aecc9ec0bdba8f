/*
 * Turns the text value of a function call into a changed SDI setting or into data queued on the
 * running DeckLink outputs. run() picks the handler by name, and the registrations made from the
 * catalogue call it. Settings handlers take the whole current settings document, replace their
 * members and apply it; packet handlers build a packet and pass it to queueOrFail. Captions go
 * straight into the encoders of each output under outputsMutex, and camera calls are handed on
 * with the store. Values are checked before settings are applied or a packet is queued, so a
 * refused one leaves both as they were.
 */
#include "devices/sdi/data/sdi_functions.h"
#include "devices/sdi/data/camera_functions.h"
#include "devices/sdi/data/output_clock.h"
#include "devices/sdi/data/output_records.h"
#include "devices/sdi/data/sdi_errors.h"
#include "devices/sdi/data/sdi_settings.h"
#include "devices/sdi/data/settings_store.h"
#include "devices/sdi/hex_text.h"
#include "devices/sdi/output_packets.h"
#include "devices/sdi/timecode.h"
#include "engine/function_context.h"
#include "model/function_registry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace kvn::sdi {

namespace {

// Splices and time signals both go out under this DID and SDID.
constexpr std::uint8_t kScte104Did = 0x41, kScte104Sdid = 0x07;
// The data count of an ancillary packet is one byte, hence 255; DID and SDID are not part of it.
constexpr std::size_t kMaxPacketData = 255;

// One row for each function. run() needs a branch for the same name: the registration ignores its
// result, so a row without a branch would do nothing and report no error.
struct Catalogue {
    const char* name;
    const char* help;
    FunctionParams params;
};
const Catalogue kCatalogue[] = {
    {"DeckLinkTimecodeMode",
     "Timecode on the DeckLink outputs: Value = Off, TimeOfDay, TimeOfDayUTC, FreeRun, RecordRun, InputOnAir or Input "
     "(with Input: that input's timecode).",
     {FunctionParam::Input, FunctionParam::Value}},
    {"DeckLinkTimecodeSet",
     "Set the output timecode now (Value = hh:mm:ss:ff); Free Run counts on from it (Record Run while recording).",
     {FunctionParam::Value}},
    {"DeckLinkTimecodeUserBits",
     "User bits of the output timecode: Value = Off, Date (BCD YYMMDD) or up to 8 hex digits.",
     {FunctionParam::Value}},
    {"DeckLinkCaption",
     "Send a caption line on the DeckLink outputs (CEA-608/708 roll-up and / or teletext subtitles, Settings \u25B8 "
     "DeckLink \u25B8 SDI Data). Value = text.",
     {FunctionParam::Value}},
    {"DeckLinkCaptionClear", "Clear the captions / subtitles on the DeckLink outputs.", {}},
    {"DeckLinkSpliceStart",
     "SCTE-104 splice_request: start of a break. Value = duration s[,pre-roll ms (0 = immediate)[,event id]].",
     {FunctionParam::Value}},
    {"DeckLinkSpliceEnd",
     "SCTE-104 splice_request: end of the break (back to the program). Value = [0,pre-roll ms[,event id]].",
     {FunctionParam::Value}},
    {"DeckLinkSpliceCancel", "SCTE-104 splice_request: cancel the announced splice. Value = [0,0,event id].",
     {FunctionParam::Value}},
    {"DeckLinkTimeSignal",
     "SCTE-104 time_signal with a segmentation descriptor. Value = segmentation type (e.g. 0x34)[,duration s[,pre-roll "
     "ms[,event id]]].",
     {FunctionParam::Value}},
    {"DeckLinkAFD",
     "AFD code on the DeckLink outputs (SMPTE 2016): Value = Off or 0-15 (8 full frame, 9 4:3, 10 16:9 \u2026).",
     {FunctionParam::Value}},
    {"DeckLinkAncSend",
     "Send one ancillary packet on the DeckLink outputs. Value = DID SDID and the data in hex, optionally @line (e.g. "
     "51 54 01 02 03 @12).",
     {FunctionParam::Value}},
    {"DeckLinkCameraControl",
     "Blackmagic camera control over SDI. Value = <camera|All> <parameter> <value[,value]> (e.g. \"1 Iris 0.5\", \"2 "
     "Gain 6\", \"All ColorBars 5\", \"1 Focus +=0.05\"); with Input: that input's camera.",
     {FunctionParam::Input, FunctionParam::Value}},
    {"DeckLinkCameraTally", "Tally to Blackmagic cameras over SDI: Value = On, Off or empty to toggle.",
     {FunctionParam::Value}},
    {"DeckLinkCameraNumber",
     "Blackmagic camera number of an Input (its tally and camera control). Value = 1-254, 0 = none.",
     {FunctionParam::Input, FunctionParam::Value}},
};

// Normalised mode names to the stored texts.
const std::map<std::string, std::string>& timecodeModes()
{
    // The keys must be in the form normalisedMode produces. The values are the stored texts, which
    // timecodeMode and timecodeSet compare literally.
    static const std::map<std::string, std::string> modes{
        {"off", "Off"},           {"timeofday", "Time of Day"}, {"timeofdayutc", "Time of Day (UTC)"},
        {"freerun", "Free Run"},  {"recordrun", "Record Run"},  {"inputonair", "Input on Air"},
        {"input", "Input"},
    };
    return modes;
}

// Lets the short and the stored spelling both match: "TimeOfDayUTC" and "Time of Day (UTC)" become
// "timeofdayutc".
std::string normalisedMode(const std::string& value)
{
    std::string out;
    // The cast is needed because std::tolower is undefined for the negative values a plain char
    // can have.
    for (const char c : value)
        if (c != ' ' && c != '(' && c != ')')
            out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Empty text is refused. With `most` 8, "01234567" passes and "012345678" does not.
bool isHexDigits(const std::string& text, std::size_t most)
{
    return !text.empty() && text.size() <= most &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The leading decimal number (strtol's reading; 0 when none), kept within int.
long long leadingInteger(const std::string& text)
{
    // strtoll saturates on overflow, and the clamp leaves a huge number still far outside the
    // callers' own limits, so they can refuse or cap it.
    return std::clamp(std::strtoll(text.c_str(), nullptr, 10), -(1LL << 40), 1LL << 40);
}

// The number of outputs that took the packet comes back through `queued`; zero becomes an error,
// so a call that reached no output does not look successful.
void queueOrFail(const Packet& packet)
{
    int queued = 0;
    queuePacketOnOutputs(packet, queued);
    if (queued == 0)
        fail(SdiError::NoOutput);
}

}  // namespace

bool SdiFunctions::run(const std::string& name, const std::string& value, const std::string& inputKey)
{
    if (name.size() <= 7 || !name.starts_with("DeckLink"))
        return false;
    if (name == "DeckLinkTimecodeMode")
        timecodeMode(value, inputKey);
    else if (name == "DeckLinkTimecodeSet")
        timecodeSet(value);
    else if (name == "DeckLinkTimecodeUserBits")
        userBits(value);
    else if (name == "DeckLinkCaption") {
        // Only the function call refuses an empty text; sendCaption itself takes any line.
        if (value.empty())
            fail(SdiError::CaptionValue);
        sendCaption(value);
    } else if (name == "DeckLinkCaptionClear")
        clearCaptions();
    else if (name == "DeckLinkSpliceStart" || name == "DeckLinkSpliceEnd" || name == "DeckLinkSpliceCancel")
        splice(name, value);
    else if (name == "DeckLinkTimeSignal")
        timeSignal(value);
    else if (name == "DeckLinkAFD")
        afd(value);
    else if (name == "DeckLinkAncSend")
        ancSend(value);
    else if (name == "DeckLinkCameraControl")
        cameraControl(store_, value, inputKey);
    else if (name == "DeckLinkCameraTally")
        cameraTally(store_, value);
    else if (name == "DeckLinkCameraNumber")
        cameraNumber(store_, value, inputKey);
    else
        return false;
    return true;
}

// The patch is the full settings document, so settings not named here keep their values. "tcInput"
// is written for the mode Input only; a change to another mode leaves the earlier input stored.
void SdiFunctions::timecodeMode(const std::string& value, const std::string& inputKey)
{
    const auto mode = timecodeModes().find(normalisedMode(value));
    if (mode == timecodeModes().end())
        fail(SdiError::TimecodeModeValue);
    Json patch = settingsJson();
    patch["tcMode"] = mode->second;
    if (mode->second == "Input") {
        // Checked before anything is applied, so a call without an input leaves the mode as it
        // was.
        if (inputKey.empty())
            fail(SdiError::InputNotFound);
        patch["tcInput"] = inputKey;
    }
    applySettings(store_, patch);
}

// Stores the start as typed once parseTimecode accepts it. Free Run and Record Run are kept, any
// other mode changes to Free Run, so that the clock counts on from the new start.
void SdiFunctions::timecodeSet(const std::string& value)
{
    if (!parseTimecode(value).valid)
        fail(SdiError::TimecodeValue);
    Json patch = settingsJson();
    patch["tcStart"] = value;
    if (patch["tcMode"] != "Free Run" && patch["tcMode"] != "Record Run")
        patch["tcMode"] = "Free Run";
    // Also when nothing changed the count restarts now; once, so that no
    // frame between two jams shows the start twice.
    if (!applySettings(store_, patch))
        jamClock();
}

// The two words must match exactly: "off" is refused, since 'o' is no hex digit either.
void SdiFunctions::userBits(const std::string& value)
{
    if (value != "Off" && value != "Date" && !isHexDigits(value, 8))
        fail(SdiError::UserBitsValue);
    Json patch = settingsJson();
    patch["userBits"] = value;
    applySettings(store_, patch);
}

// Works in two steps under separate locks: first the history of lines, then the encoders.
// captionMutex_ is released before outputsMutex is taken, so this method never holds both.
void SdiFunctions::sendCaption(const std::string& line)
{
    const SdiSettings s = settingsCopy();
    std::vector<std::string> rows;
    {
        const std::lock_guard lock(captionMutex_);
        captionLines_.push_back(line);
        // After the lines A, B and C the history, and with it the teletext subtitle, is B and C.
        while (captionLines_.size() > 2)
            captionLines_.pop_front();
        rows.assign(captionLines_.begin(), captionLines_.end());
    }
    int running = 0;
    {
        const std::lock_guard lock(outputsMutex);
        for (auto& [index, r] : outputs) {
            // The 608 encoder gets the new line alone, while teletext gets all the rows again.
            // Each pending flag is set under the same lock as its encoder's data.
            if (s.cea608) {
                r.captionEncoder.sendText(line);
                r.captionsPending = true;
            }
            if (s.teletext) {
                r.teletextEncoder.setLines(rows);
                r.teletextPending = true;
            }
            ++running;
        }
    }
    // Outputs are counted whatever the settings say, so with no output running this error comes
    // first even if captions are off too.
    if (running == 0)
        fail(SdiError::NoOutput);
    if (!s.cea608 && !s.teletext)
        fail(SdiError::CaptionsOff);
}

// Emptying the history makes the next caption start a subtitle of one row instead of joining an
// old line.
void SdiFunctions::clearCaptions()
{
    {
        const std::lock_guard lock(captionMutex_);
        captionLines_.clear();
    }
    clearCaptionsOnOutputs();
}

std::deque<std::string> SdiFunctions::captionLines() const
{
    const std::lock_guard lock(captionMutex_);
    return captionLines_;
}

void SdiFunctions::splice(const std::string& name, const std::string& value)
{
    double duration = 0;
    int preRoll = 4000;
    long eventId = -1;
    // Fields that sscanf does not reach keep their defaults: "30" means 30 s with 4000 ms
    // pre-roll, "30,0" means 30 s and immediate.
    if (!value.empty())
        std::sscanf(value.c_str(), "%lf,%d,%ld", &duration, &preRoll, &eventId);
    SpliceRequest request;  // type 1, event 1, program 0, pre-roll 4000, no duration, auto return
    // The id the last numbered start took, so that an end or cancel without an id refers to it.
    // The first start takes 1 and moves the counter to 2, which gives 1 here; before any start it
    // is 1 as well.
    const auto lastEvent = [this] { return spliceEventCounter_ <= 1 ? 1u : spliceEventCounter_ - 1; };
    if (name == "DeckLinkSpliceStart") {
        // A start is type 1 with pre-roll and 2 when immediate; an end is 3 or 4 in the same way,
        // and a cancel is 5.
        request.spliceInsertType = preRoll <= 0 ? 2 : 1;
        // Counted in tenths of a second: 30 s becomes 300. The clamp must come before the cast,
        // because converting a double outside the 16-bit range is undefined; the longest break is
        // 6553.5 s.
        request.breakDuration = std::uint16_t(std::clamp(duration * 10, 0.0, 65535.0));
        request.autoReturn = duration > 0;
        // Only a start without an id of its own takes a number from the counter.
        request.spliceEventId = eventId >= 0 ? int(eventId) : int(spliceEventCounter_++);
    } else if (name == "DeckLinkSpliceEnd") {
        request.spliceInsertType = preRoll <= 0 ? 4 : 3;
        request.autoReturn = false;
        request.spliceEventId = eventId >= 0 ? int(eventId) : int(lastEvent());
    } else {
        request.spliceInsertType = 5;
        request.spliceEventId = eventId >= 0 ? int(eventId) : int(lastEvent());
    }
    request.preRollTime = std::uint16_t(std::clamp(preRoll, 0, 65535));
    // The message number is one byte and returns to 0 after 255. It advances even when queueOrFail
    // then throws.
    queueOrFail({kScte104Did, kScte104Sdid, 0, 0, buildSpliceRequest(request, spliceMessages_++)});
}

void SdiFunctions::timeSignal(const std::string& value)
{
    int type = 0, preRoll = 0;
    double duration = 0;
    long eventId = 1;
    // %i also reads hex, so "0x34" and "52" give the same type. The type is required; the other
    // fields may be left out.
    if (value.empty() || std::sscanf(value.c_str(), "%i,%lf,%d,%ld", &type, &duration, &preRoll, &eventId) < 1)
        fail(SdiError::TimeSignalValue);
    // Whole seconds here, unlike the tenths of a splice: 30.7 becomes 30.
    const auto seconds = std::uint16_t(std::clamp(duration, 0.0, 65535.0));
    queueOrFail({kScte104Did, kScte104Sdid, 0, 0,
                 buildTimeSignal(std::uint16_t(preRoll & 0xFFFF), timeSignalMessages_++, type,
                                 std::uint32_t(eventId), seconds)});
}

// An empty value counts as Off. A code is stored as plain decimal text, so "08" is kept as "8".
void SdiFunctions::afd(const std::string& value)
{
    Json patch = settingsJson();
    if (value == "Off" || value.empty()) {
        patch["afd"] = "Off";
    } else {
        const long long code = leadingInteger(value);
        if (code < 0 || code > 15)
            fail(SdiError::AfdValue);
        patch["afd"] = std::to_string(code);
    }
    applySettings(store_, patch);
}

void SdiFunctions::ancSend(const std::string& value)
{
    std::string data = value;
    std::uint32_t line = 0;
    if (const std::size_t at = value.find('@'); at != std::string::npos) {
        data = value.substr(0, at);
        const long long asked = leadingInteger(value.substr(at + 1));
        // A number below 1 gives 0, the same as a call without "@"; larger ones are capped at
        // 65535.
        line = asked < 1 ? 0 : std::uint32_t(std::min(asked, 0xFFFFLL));
    }
    bool ok = false;
    const Bytes bytes = parseHex(data, &ok);
    // The first two bytes are DID and SDID, so a packet without any data is accepted.
    if (!ok || bytes.size() < 2)
        fail(SdiError::PacketValue);
    if (bytes.size() - 2 > kMaxPacketData)
        fail(SdiError::PacketTooLong);
    queueOrFail({bytes[0], bytes[1], line, 0, Bytes(bytes.begin() + 2, bytes.end())});
}

// Every registration runs the same lambda; the name carried by the call selects the handler in
// run().
std::vector<FunctionRegistration> sdiFunctionRegistrations(SdiFunctions& functions)
{
    std::vector<FunctionRegistration> out;
    for (const Catalogue& entry : kCatalogue)
        out.push_back({.name = entry.name,
                       .help = entry.help,
                       .params = entry.params,
                       .run = [&functions](FunctionContext& c) { functions.run(c.name, c.value, c.inputKey); }});
    return out;
}

}  // namespace kvn::sdi
