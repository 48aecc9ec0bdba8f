/*
 * Turns the JSON text of a rig into a checked Rig, or into an error text that says where it went
 * wrong. Control runs from loadRig to parseRig, then through readDevice to the readers of modes,
 * items and signals, which share one JsonWalker; a reader returns false at the first fault and its
 * callers pass that up. Order matters: a device's modes are read before its signal, which looks
 * them up by name, and checkAcross needs the whole device list. The caller's Rig is assigned at
 * the very end, so a refused text leaves it as it was.
 */
#include "platform/decklink/sim/rig.h"

#include "platform/decklink/sim/rig_walker.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sys/stat.h>

namespace kvn::decklink::sim {

using nlohmann::json;

namespace {

// Bounds of what a rig may ask for.
constexpr std::size_t kMaxDevices = 32;
constexpr std::size_t kMaxModes = 64;
constexpr std::size_t kMaxItems = 256;
// 262144 bytes, for one attribute, status or configuration item given as an array.
constexpr std::size_t kMaxItemBytes = 1 << 18;
// Bounds the packets of a signal and also the kinds listed in dropFramesWith.
constexpr std::size_t kMaxPackets = 64;
constexpr std::size_t kMaxPacketBytes = 255;
constexpr std::size_t kMaxEvents = 1000;
constexpr std::size_t kMaxRefusals = 64;
// Largest width or height. A BGRA picture of 8192 by 8192 takes 268435456 bytes, so row and frame
// sizes still fit 32 bits.
constexpr std::int32_t kMaxSize = 8192;

constexpr Named kConnections[] = {{"SDI", VideoConnectionSdi},           {"HDMI", VideoConnectionHdmi},
                                  {"Optical SDI", VideoConnectionOpticalSdi}, {"Component", VideoConnectionComponent},
                                  {"Composite", VideoConnectionComposite}, {"S-Video", VideoConnectionSVideo}};
// readDetected compares whole names after cutting the blanks around them, so "8-bit" is found and
// "8 bit" is refused.
constexpr Named kDetected[] = {{"YCbCr 4:2:2", DetectedYCbCr422}, {"RGB 4:4:4", DetectedRgb444},
                               {"dual stream 3D", DetectedDualStream3D}, {"12-bit", Detected12Bit},
                               {"10-bit", Detected10Bit},          {"8-bit", Detected8Bit}};
// readSignal needs a row size from rowBytesOf for each format listed here: without one a frame
// would have 0 bytes, and the file size is divided by that.
constexpr Named kPixelFormats[] = {{"2vuy", std::int64_t(PixelFormat::Yuv8Bit)},
                                   {"v210", std::int64_t(PixelFormat::Yuv10Bit)},
                                   {"BGRA", std::int64_t(PixelFormat::Bgra8Bit)}};
// The empty name has a row of its own and stands for no hang.
constexpr Named kHangs[] = {{"", std::int64_t(Hang::None)}, {"iterator", std::int64_t(Hang::Iterator)},
                            {"enumeration", std::int64_t(Hang::Enumeration)},
                            {"status", std::int64_t(Hang::Status)}};
constexpr Named kScans[] = {{"p", std::int64_t(Scan::Progressive)}, {"i", std::int64_t(Scan::Interlaced)},
                            {"psf", std::int64_t(Scan::Psf)}};
// Pairs a key of the "hdr" object with the id its value is stored under in RigHdr::items.
struct HdrKey {
    std::string_view key;
    FrameMetadataId id;
};
// These come beside "eotf" and "colorspace", which readHdr handles itself; a key found in neither
// place is refused.
constexpr HdrKey kHdrKeys[] = {{"redX", FrameMetadataId::DisplayPrimariesRedX},
                               {"redY", FrameMetadataId::DisplayPrimariesRedY},
                               {"greenX", FrameMetadataId::DisplayPrimariesGreenX},
                               {"greenY", FrameMetadataId::DisplayPrimariesGreenY},
                               {"blueX", FrameMetadataId::DisplayPrimariesBlueX},
                               {"blueY", FrameMetadataId::DisplayPrimariesBlueY},
                               {"whiteX", FrameMetadataId::WhitePointX},
                               {"whiteY", FrameMetadataId::WhitePointY},
                               {"maxMasteringLuminance", FrameMetadataId::MaxDisplayMasteringLuminance},
                               {"minMasteringLuminance", FrameMetadataId::MinDisplayMasteringLuminance},
                               {"maxCLL", FrameMetadataId::MaximumContentLightLevel},
                               {"maxFALL", FrameMetadataId::MaximumFrameAverageLightLevel}};

// The calls a rig may refuse, by interface.
struct Refusable {
    std::string_view interface;
    std::string_view method;  // empty: asking for the interface
};
// A method that two interfaces share has a row for each, as GetDisplayModeIterator does for input
// and output. IDeckLink has method rows alone, so the bare name "IDeckLink" is not accepted in a
// rig.
constexpr Refusable kRefusable[] = {
    {"IDeckLinkProfileAttributes", ""}, {"IDeckLinkStatus", ""},
    {"IDeckLinkConfiguration", ""},  {"IDeckLinkInput", ""},             {"IDeckLinkOutput", ""},
    {"IDeckLinkKeyer", ""},
    {"IDeckLink", "GetModelName"}, {"IDeckLink", "GetDisplayName"},
    {"IDeckLinkConfiguration", "SetFlag"}, {"IDeckLinkConfiguration", "SetInt"},
    {"IDeckLinkInput", "GetDisplayModeIterator"}, {"IDeckLinkInput", "SetCallback"},
    {"IDeckLinkInput", "EnableVideoInput"}, {"IDeckLinkInput", "DisableVideoInput"},
    {"IDeckLinkInput", "EnableAudioInput"}, {"IDeckLinkInput", "DisableAudioInput"},
    {"IDeckLinkInput", "StartStreams"}, {"IDeckLinkInput", "StopStreams"}, {"IDeckLinkInput", "PauseStreams"},
    {"IDeckLinkInput", "FlushStreams"}, {"IDeckLinkInput", "GetHardwareReferenceClock"},
    {"IDeckLinkVideoInputFrame", "GetHardwareReferenceTimestamp"},
    {"IDeckLinkOutput", "GetDisplayModeIterator"}, {"IDeckLinkOutput", "EnableVideoOutput"},
    {"IDeckLinkOutput", "DisableVideoOutput"}, {"IDeckLinkOutput", "CreateVideoFrame"},
    {"IDeckLinkOutput", "DisplayVideoFrameSync"}, {"IDeckLinkOutput", "ScheduleVideoFrame"},
    {"IDeckLinkOutput", "SetScheduledFrameCompletionCallback"}, {"IDeckLinkOutput", "GetBufferedVideoFrameCount"},
    {"IDeckLinkOutput", "EnableAudioOutput"}, {"IDeckLinkOutput", "DisableAudioOutput"},
    {"IDeckLinkOutput", "WriteAudioSamplesSync"}, {"IDeckLinkOutput", "ScheduleAudioSamples"},
    {"IDeckLinkOutput", "GetBufferedAudioSampleFrameCount"}, {"IDeckLinkOutput", "StartScheduledPlayback"},
    {"IDeckLinkOutput", "StopScheduledPlayback"}, {"IDeckLinkOutput", "GetScheduledStreamTime"},
    {"IDeckLinkKeyer", "Enable"}, {"IDeckLinkKeyer", "SetLevel"}, {"IDeckLinkKeyer", "Disable"},
};



// Hashes the name (32-bit FNV-1a) and spells the hash as four letters or digits, so a code depends
// on the name alone and not on the device or the place in the list. Two names can end on the same
// code; checkAcross refuses a rig where that happens.
DisplayMode codeForName(const std::string& name)
{
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uint32_t hash = 2166136261u;
    for (const char c : name)
        hash = (hash ^ std::uint8_t(c)) * 16777619u;
    char code[5] = {};
    for (int i = 0; i < 4; ++i) {
        // The remainder picks the character: a hash of 125 gives 125 % 62 = 1, the letter B.
        code[i] = kLetters[hash % kLetters.size()];
        // Drops the part just used, then multiplies to spread the small quotient over 32 bits
        // again. Unsigned overflow wraps by the rules of the language, so the same name gives the
        // same code in each build.
        hash = hash / std::uint32_t(kLetters.size()) * 2654435761u + std::uint32_t(i);
    }
    return DisplayMode(fourcc(std::string_view(code, 4)));
}

// Reads a rate as a fraction of timeScale over frameDuration. The integer 25 and the text "25"
// both become 25000/1000, while "30000/1001" is kept as it stands, so fractional rates stay exact.
// There is no default: a mode without a rate is refused.
bool readRate(JsonWalker& w, const json& mode, const std::string& path, RigMode* out)
{
    const std::string where = JsonWalker::at(path, "rate");
    const auto found = mode.find("rate");
    if (found == mode.end())
        return w.fail(where, "is missing");
    std::int64_t scale = 0;
    std::int64_t duration = 0;
    if (found->is_number_integer()) {
        scale = found->get<std::int64_t>() * 1000;
        duration = 1000;
    } else if (found->is_string()) {
        const std::string text = found->get<std::string>();
        const std::size_t slash = text.find('/');
        // stoll throws on text that does not start with a number and on a number too large for it.
        // Both end as 0/0, which the range check below refuses with its own message.
        try {
            std::size_t used = 0;
            if (slash == std::string::npos) {
                scale = std::stoll(text, &used) * 1000;
                // used is where the number ended. For "23.98" it is 2 of 5 characters, so the
                // duration becomes 0 and the rate is refused instead of being read as 23.
                duration = used == text.size() ? 1000 : 0;
            } else {
                scale = std::stoll(text.substr(0, slash), &used);
                // The number must reach right up to the slash: in "30000x/1001" used is 5 and
                // slash is 6.
                if (used != slash)
                    scale = 0;
                const std::string below = text.substr(slash + 1);
                duration = std::stoll(below, &used);
                if (used != below.size())
                    duration = 0;
            }
        } catch (const std::exception&) {
            scale = duration = 0;
        }
    } else {
        return w.fail(where, "must be a text such as \"30000/1001\" or an integer");
    }
    // The caps on both parts come before the products, so 240 * duration stays well within 64
    // bits. Multiplying avoids rounding: 60000/1001 passes because 60000 lies between 1001 and
    // 240240. Both parts are above 0 afterwards, which fps() and the sound length in readSignal
    // need for their divisions.
    if (scale <= 0 || duration <= 0 || scale > 1'000'000'000 || duration > 1'000'000'000 || scale < duration ||
        scale > 240 * duration)
        return w.fail(where, "is not a rate of 1 to 240 frames a second");
    out->timeScale = scale;
    out->frameDuration = duration;
    return true;
}

// Reads one entry of "modes". Name, width, height and rate must be given; the scan may be left out
// and is then progressive.
bool readMode(JsonWalker& w, const json& value, const std::string& path, RigMode* mode)
{
    if (!w.object(value, path, {"name", "width", "height", "rate", "scan"}))
        return false;
    if (!w.text(value, "name", path, &mode->name))
        return false;
    if (mode->name.empty())
        return w.fail(JsonWalker::at(path, "name"), "is missing");
    if (!w.integer(value, "width", path, &mode->width, 2, kMaxSize) ||
        !w.integer(value, "height", path, &mode->height, 1, kMaxSize) || !readRate(w, value, path, mode))
        return false;
    if (mode->width % 2)
        return w.fail(JsonWalker::at(path, "width"), "must be even");
    // An absent key gets past the integer readers and leaves the field at 0, which also counts as
    // even, so absence has to be asked for separately.
    if (!value.contains("width") || !value.contains("height"))
        return w.fail(JsonWalker::at(path, value.contains("width") ? "height" : "width"), "is missing");
    std::int64_t scan = std::int64_t(Scan::Progressive);
    if (!w.choice(value, "scan", path, kScans, &scan))
        return false;
    mode->scan = Scan(scan);
    mode->code = codeForName(mode->name);
    return true;
}

// Reads one of the objects "attributes", "status" and "configuration" into a map keyed by the
// packed four-character code. An absent object is accepted and leaves the map empty.
bool readItems(JsonWalker& w, const json& device, std::string_view key, const std::string& path, RigItems* items)
{
    const auto found = device.find(key);
    if (found == device.end())
        return true;
    const std::string where = JsonWalker::at(path, key);
    if (!found->is_object())
        return w.fail(where, "must be an object of four-character codes");
    if (found->size() > kMaxItems)
        return w.fail(where, "holds more than " + std::to_string(kMaxItems) + " items");
    for (const auto& item : found->items()) {
        const std::string& code = item.key();
        const std::string itemPath = where + "." + code;
        // fourcc packs the key into the 32-bit map key, so it has to be four printable ASCII
        // characters. A space (32) is within the range.
        if (code.size() != 4 || std::any_of(code.begin(), code.end(), [](char c) { return c < 32 || c > 126; }))
            return w.fail(itemPath, "is not a four-character code");
        const json& v = item.value();
        RigValue value;
        // The order of the tests picks the kind: the library's is_number is true for integers as
        // well, so integers are asked for first. 5 is kept as an integer and 5.0 as a double. A
        // text over 1024 bytes matches no branch and ends at the error below.
        if (v.is_boolean())
            value = v.get<bool>();
        else if (v.is_number_integer())
            value = v.get<std::int64_t>();
        else if (v.is_number())
            value = v.get<double>();
        else if (v.is_string() && v.get_ref<const std::string&>().size() <= 1024)
            value = v.get<std::string>();
        else if (v.is_array()) {
            std::vector<std::uint8_t> bytes;
            if (!w.bytes(v, itemPath, kMaxItemBytes, &bytes))
                return false;
            value = std::move(bytes);
        } else
            return w.fail(itemPath, "must be a flag, a number, a text or an array of bytes");
        (*items)[fourcc(code)] = std::move(value);
    }
    return true;
}

// Checks shape and ranges only; the signal keeps the text itself. In "10:00:00;12" the digit pairs
// start at 0, 3, 6 and 9, and the separators sit at 2, 5 and 8.
bool checkTimecode(JsonWalker& w, const std::string& text, const RigMode& mode, const std::string& path)
{
    int parts[4] = {};
    char separators[3] = {};
    bool ok = text.size() == 11;
    for (int i = 0; ok && i < 4; ++i) {
        // The casts matter: isdigit is undefined for a negative char, which a byte of non-ASCII
        // text may be. The length was checked first, so the indexes up to 10 exist.
        ok = std::isdigit(static_cast<unsigned char>(text[i * 3])) && std::isdigit(static_cast<unsigned char>(text[i * 3 + 1]));
        if (ok)
            parts[i] = (text[i * 3] - '0') * 10 + (text[i * 3 + 1] - '0');
        if (ok && i < 3)
            separators[i] = text[i * 3 + 2];
    }
    ok = ok && separators[0] == ':' && separators[1] == ':' && (separators[2] == ':' || separators[2] == ';');
    // Frames are counted by the rounded rate: 30000/1001 is about 29.97, so base is 30 and the
    // frame part runs from 0 to 29.
    const int base = int(std::lround(mode.fps()));
    if (!ok || parts[0] > 23 || parts[1] > 59 || parts[2] > 59 || parts[3] >= base)
        return w.fail(path, inQuotes(text) + " is not a timecode \"HH:MM:SS:FF\" of this mode");
    return true;
}

// Appends the signal's packets in the order of the list. "did" and "line" are required; without
// "sdid" it stays 0, and without "bytes" the packet is empty.
bool readPackets(JsonWalker& w, const json& signal, const std::string& path, std::vector<RigPacket>* packets)
{
    const auto found = signal.find("packets");
    if (found == signal.end())
        return true;
    const std::string where = JsonWalker::at(path, "packets");
    if (!w.array(*found, where, kMaxPackets))
        return false;
    for (std::size_t i = 0; i < found->size(); ++i) {
        const json& p = (*found)[i];
        const std::string at = JsonWalker::at(where, i);
        RigPacket packet;
        if (!w.object(p, at, {"did", "sdid", "line", "bytes"}) || !w.integer(p, "did", at, &packet.did, 0, 255) ||
            !w.integer(p, "sdid", at, &packet.sdid, 0, 255) || !w.integer(p, "line", at, &packet.line, 1, 65535))
            return false;
        if (!p.contains("did") || !p.contains("line"))
            return w.fail(JsonWalker::at(at, p.contains("did") ? "line" : "did"), "is missing");
        if (p.contains("bytes") && !w.bytes(p["bytes"], JsonWalker::at(at, "bytes"), kMaxPacketBytes, &packet.bytes))
            return false;
        packets->push_back(std::move(packet));
    }
    return true;
}

// Absent and null both mean no metadata. It walks the keys that are present instead of asking for
// the known ones, so items holds just what the rig gave, and an unknown key is noticed.
bool readHdr(JsonWalker& w, const json& signal, const std::string& path, std::optional<RigHdr>* out)
{
    const auto found = signal.find("hdr");
    if (found == signal.end() || found->is_null())
        return true;
    const std::string where = JsonWalker::at(path, "hdr");
    if (!found->is_object())
        return w.fail(where, "must be an object");
    // Filled aside and moved out after the last key, so a fault midway leaves the caller's
    // optional untouched.
    RigHdr hdr;
    for (const auto& item : found->items()) {
        const std::string& key = item.key();
        if (key == "eotf") {
            if (!w.integer(*found, "eotf", where, &hdr.eotf, 0, 7))
                return false;
        } else if (key == "colorspace") {
            if (!w.text(*found, "colorspace", where, &hdr.colourSpace))
                return false;
            if (hdr.colourSpace != "Rec.601" && hdr.colourSpace != "Rec.709" && hdr.colourSpace != "Rec.2020")
                return w.fail(JsonWalker::at(where, key), "must be \"Rec.601\", \"Rec.709\" or \"Rec.2020\"");
        } else {
            const auto row = std::find_if(std::begin(kHdrKeys), std::end(kHdrKeys), [&](const HdrKey& k) { return k.key == key; });
            double value = 0;
            if (row == std::end(kHdrKeys))
                return w.fail(JsonWalker::at(where, key), "is not a key here");
            // One range serves the colour coordinates and the light levels alike.
            if (!w.number(*found, key, where, &value, 0, 100000))
                return false;
            hdr.items[row->id] = value;
        }
    }
    *out = std::move(hdr);
    return true;
}

// Exact, case-sensitive match; null when there is none. The pointer goes into device.modes, so it
// holds until that vector changes. readDevice also uses this to refuse a second mode of the same
// name, which keeps a name unambiguous within a device.
const RigMode* findMode(const RigDevice& device, const std::string& name)
{
    for (const RigMode& mode : device.modes) {
        if (mode.name == name)
            return &mode;
    }
    return nullptr;
}

// Reads a comma-separated list of names into one set of bits. Without the key the optional stays
// empty, which readTimeline takes as no change to what is detected.
bool readDetected(JsonWalker& w, const json& o, const std::string& path, std::optional<std::uint32_t>* out)
{
    std::string text;
    if (!o.contains("detected"))
        return true;
    if (!w.text(o, "detected", path, &text))
        return false;
    std::uint32_t bits = 0;
    std::size_t start = 0;
    // The <= makes the loop look at the part after the last comma even when it is empty, so
    // "8-bit," is refused for an empty name. In "YCbCr 4:2:2, 10-bit" the comma is at 11, the next
    // name starts at 12, and start ends at 20, past the size of 19.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string name = text.substr(start, end - start);
        // This works for a name of blanks too: nothing is found, so the first erase empties it,
        // and for the second npos + 1 is 0.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        const auto row = std::find_if(std::begin(kDetected), std::end(kDetected), [&](const Named& r) { return r.name == name; });
        if (row == std::end(kDetected))
            return w.fail(JsonWalker::at(path, "detected"), inQuotes(name) + " is not a detected format");
        bits |= std::uint32_t(row->value);
        start = end + 1;
    }
    *out = bits;
    return true;
}

// Reads the events of a signal, refusing any that go back in time. The device must hold its modes
// already, since a mode named in an event is looked up there.
bool readTimeline(JsonWalker& w, const json& signal, const std::string& path, const RigDevice& device,
                  std::vector<RigEvent>* events)
{
    const auto found = signal.find("timeline");
    if (found == signal.end())
        return true;
    const std::string where = JsonWalker::at(path, "timeline");
    if (!w.array(*found, where, kMaxEvents))
        return false;
    for (std::size_t i = 0; i < found->size(); ++i) {
        const json& e = (*found)[i];
        const std::string at = JsonWalker::at(where, i);
        RigEvent event;
        // Kept apart from event.signal, because an event without the key must leave that optional
        // empty; the true here would otherwise look like the signal coming back.
        bool present = true;
        if (!w.object(e, at, {"at", "signal", "mode", "detected"}) || !w.number(e, "at", at, &event.at, 0, 1e6) ||
            !w.flag(e, "signal", at, &present) || !w.text(e, "mode", at, &event.mode) || !readDetected(w, e, at, &event.detected))
            return false;
        if (!e.contains("at"))
            return w.fail(JsonWalker::at(at, "at"), "is missing");
        if (e.contains("signal"))
            event.signal = present;
        if (!event.mode.empty() && !findMode(device, event.mode))
            return w.fail(JsonWalker::at(at, "mode"), inQuotes(event.mode) + " is not a mode of this device");
        if (!event.signal && event.mode.empty() && !event.detected)
            return w.fail(at, "changes nothing (give \"signal\", \"mode\" or \"detected\")");
        // Equal times pass and keep the order of the list, so the events can be taken from front
        // to back.
        if (!events->empty() && event.at < events->back().at)
            return w.fail(JsonWalker::at(at, "at"), "comes before the event ahead of it");
        events->push_back(std::move(event));
    }
    return true;
}

// Size of a file; -1 when it cannot be opened for reading.
std::int64_t fileSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    struct stat st;
    // Opening shows that the file can be read, and stat gives its size. On some systems a folder
    // opens without an error, so the test for a regular file is needed as well.
    if (!in || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return std::int64_t(st.st_size);
}

// Reads the signal and measures its media files. The caller must have filled rigDevice.modes and
// checked that the "signal" key exists: on a const object, operator[] with a missing key is
// undefined.
bool readSignal(JsonWalker& w, const json& device, const std::string& path, const RigDevice& rigDevice, RigSignal* signal)
{
    const json& s = device["signal"];
    if (!w.object(s, path, {"mode", "pixelFormat", "video", "audio", "audioChannels", "clockOffsetUs", "skewUs",
                            "timecode", "packets", "hdr", "timeline"}))
        return false;
    if (rigDevice.modes.empty())
        return w.fail(path, "needs a mode, and the device has none");
    // Set before the keys are read, so a signal without "mode" starts in the device's first mode.
    signal->mode = rigDevice.modes.front().name;
    std::int64_t format = std::int64_t(PixelFormat::Yuv8Bit);
    // One day in microseconds: the hardware clock may lie that far from the host clock either way.
    constexpr std::int64_t kDay = 86'400'000'000LL;
    if (!w.text(s, "mode", path, &signal->mode) || !w.choice(s, "pixelFormat", path, kPixelFormats, &format) ||
        !w.text(s, "video", path, &signal->video, 4096) || !w.text(s, "audio", path, &signal->audio, 4096) ||
        !w.integer(s, "audioChannels", path, &signal->audioChannels, 1, 64) ||
        !w.integer(s, "clockOffsetUs", path, &signal->clockOffsetUs, -kDay, kDay) ||
        !w.integer(s, "skewUs", path, &signal->skewUs, -1'000'000, 1'000'000) || !w.text(s, "timecode", path, &signal->timecode) ||
        !readPackets(w, s, path, &signal->packets) || !readHdr(w, s, path, &signal->hdr) ||
        !readTimeline(w, s, path, rigDevice, &signal->timeline))
        return false;
    signal->pixelFormat = PixelFormat(format);
    signal->detected = detectedFormatOf(signal->pixelFormat);
    // The checks below depend on this mode: the timecode on its rate, the video on its size, the
    // sound on its frame length.
    const RigMode* mode = findMode(rigDevice, signal->mode);
    if (!mode)
        return w.fail(JsonWalker::at(path, "mode"), inQuotes(signal->mode) + " is not a mode of this device");
    if (!signal->timecode.empty() && !checkTimecode(w, signal->timecode, *mode, JsonWalker::at(path, "timecode")))
        return false;
    if (!signal->video.empty()) {
        signal->video = w.file(signal->video);
        const std::int64_t size = fileSize(signal->video);
        // For 1920 by 1080 in v210 this is 5120 * 1080 = 5529600 bytes. It cannot be 0, as the
        // accepted formats have a row size and readMode keeps width and height above 0.
        const std::int64_t frame = std::int64_t(rowBytesOf(signal->pixelFormat, mode->width)) * mode->height;
        if (size < 0)
            return w.fail(JsonWalker::at(path, "video"), "cannot open " + inQuotes(signal->video));
        if (size < frame)
            return w.fail(JsonWalker::at(path, "video"), inQuotes(signal->video) + " holds less than one frame (" +
                                                         std::to_string(size) + " bytes, a frame has " +
                                                         std::to_string(frame) + ")");
        // Rounds down, so a part of a frame at the end of the file is not counted: 10000000 bytes
        // of 1920 by 1080 in 2vuy, at 4147200 a frame, are 2 frames.
        signal->videoFrames = size / frame;
    }
    if (!signal->audio.empty()) {
        signal->audio = w.file(signal->audio);
        const std::int64_t size = fileSize(signal->audio);
        // Sample frames that last one picture at 48 kHz, rounded down: 1920 at 25000/1000 and 1601
        // at 30000/1001. At the highest rate, 240, it is still 200, so an empty file is refused
        // below.
        const std::int64_t oneFrame = mode->frameDuration * 48000 / mode->timeScale;
        if (size < 0)
            return w.fail(JsonWalker::at(path, "audio"), "cannot open " + inQuotes(signal->audio));
        // A sample takes 4 bytes, so a stereo file of 384000 bytes holds 48000 sample frames, one
        // second of sound.
        signal->audioFrames = size / (4 * signal->audioChannels);
        if (signal->audioFrames < oneFrame)
            return w.fail(JsonWalker::at(path, "audio"), inQuotes(signal->audio) + " holds less than one frame of sound (" +
                                                         std::to_string(signal->audioFrames) + " sample frames, a frame has " +
                                                         std::to_string(oneFrame) + ")");
    }
    return true;
}

// Appends the packet kinds in the order given. "did" is required, while "sdid" stays 0 when left
// out. A kind listed twice is kept twice.
bool readDrops(JsonWalker& w, const json& device, const std::string& path, std::vector<RigPacketKind>* kinds)
{
    const auto found = device.find("dropFramesWith");
    if (found == device.end())
        return true;
    const std::string where = JsonWalker::at(path, "dropFramesWith");
    if (!w.array(*found, where, kMaxPackets))
        return false;
    for (std::size_t i = 0; i < found->size(); ++i) {
        const json& k = (*found)[i];
        const std::string at = JsonWalker::at(where, i);
        RigPacketKind kind;
        if (!w.object(k, at, {"did", "sdid"}) || !w.integer(k, "did", at, &kind.did, 0, 255) ||
            !w.integer(k, "sdid", at, &kind.sdid, 0, 255))
            return false;
        if (!k.contains("did"))
            return w.fail(JsonWalker::at(at, "did"), "is missing");
        kinds->push_back(kind);
    }
    return true;
}

// Fills one device in steps: plain keys and items, refusals, modes, and the signal last. Keys left
// out keep the defaults of RigDevice, such as capture and playback both on. On failure the device
// may be half filled; parseRig then drops the whole result.
bool readDevice(JsonWalker& w, const json& value, const std::string& path, RigDevice* device)
{
    if (!w.object(value, path, {"name", "model", "persistentId", "subDevice", "subDevices", "capture", "playback",
                                "formatDetection", "keying", "audioChannels", "inputs", "outputs", "attributes",
                                "status", "configuration", "modes", "signal", "monitor", "loopTo", "refuse", "inUse",
                                "dropFramesWith"}))
        return false;
    if (!w.text(value, "name", path, &device->name))
        return false;
    if (device->name.empty())
        return w.fail(JsonWalker::at(path, "name"), "is missing");
    // A device without "model" is given its own name as the model.
    device->model = device->name;
    std::int64_t keying = 0;
    // These two bits are local to this function and are split into the two keying flags below;
    // they are not driver constants.
    static constexpr Named kKeying[] = {{"internal", 1}, {"external", 2}};
    if (!w.text(value, "model", path, &device->model) ||
        !w.integer(value, "persistentId", path, &device->persistentId, 0, INT64_MAX) ||
        !w.integer(value, "subDevices", path, &device->subDevices, 1, 16) ||
        !w.integer(value, "subDevice", path, &device->subDevice, 0, 15) || !w.flag(value, "capture", path, &device->capture) ||
        !w.flag(value, "playback", path, &device->playback) ||
        !w.flag(value, "formatDetection", path, &device->formatDetection) || !w.bits(value, "keying", path, kKeying, &keying) ||
        !w.integer(value, "audioChannels", path, &device->audioChannels, 0, 64) ||
        !w.bits(value, "inputs", path, kConnections, &device->inputs) ||
        !w.bits(value, "outputs", path, kConnections, &device->outputs) ||
        !readItems(w, value, "attributes", path, &device->attributes) ||
        !readItems(w, value, "status", path, &device->status) ||
        !readItems(w, value, "configuration", path, &device->configuration) ||
        !w.text(value, "monitor", path, &device->monitor, 4096) || !w.text(value, "loopTo", path, &device->loopTo) ||
        !w.flag(value, "inUse", path, &device->inUse) || !readDrops(w, value, path, &device->dropFramesWith))
        return false;
    device->internalKeying = keying & 1;
    device->externalKeying = keying & 2;
    // Sub-devices count from 0: with subDevices at 2, subDevice may be 0 or 1. Left out,
    // subDevices is 1, so a subDevice above 0 needs both keys.
    if (device->subDevice >= device->subDevices)
        return w.fail(JsonWalker::at(path, "subDevice"), "must be below subDevices");
    // An empty name means that there is no monitor folder, so it must not be resolved into a path.
    if (!device->monitor.empty())
        device->monitor = w.file(device->monitor);
    if (value.contains("refuse")) {
        const json& refuse = value["refuse"];
        const std::string where = JsonWalker::at(path, "refuse");
        if (!w.array(refuse, where, kMaxRefusals))
            return false;
        for (std::size_t i = 0; i < refuse.size(); ++i) {
            // The type is tested first, since the library throws when get<std::string> meets
            // another type.
            if (!refuse[i].is_string() || !isRefusableCall(refuse[i].get<std::string>()))
                return w.fail(JsonWalker::at(where, i), "is not a call the driver makes");
            device->refuse.insert(refuse[i].get<std::string>());
        }
    }
    if (value.contains("modes")) {
        const std::string where = JsonWalker::at(path, "modes");
        if (!w.array(value["modes"], where, kMaxModes))
            return false;
        for (std::size_t i = 0; i < value["modes"].size(); ++i) {
            RigMode mode;
            if (!readMode(w, value["modes"][i], JsonWalker::at(where, i), &mode))
                return false;
            // Asked before the push, or the mode would find itself.
            if (findMode(*device, mode.name))
                return w.fail(JsonWalker::at(JsonWalker::at(where, i), "name"), inQuotes(mode.name) + " is there twice");
            device->modes.push_back(std::move(mode));
        }
    }
    // Has to follow the modes: readSignal looks up the starting mode and those of the timeline in
    // device->modes.
    if (value.contains("signal")) {
        RigSignal signal;
        if (!readSignal(w, value, JsonWalker::at(path, "signal"), *device, &signal))
            return false;
        device->signal = std::move(signal);
    }
    return true;
}

// Names across devices: one code per mode name, loops between a player and
// a capturer, at most one loop into each device.
bool checkAcross(JsonWalker& w, Rig& rig)
{
    // Keeps the first name that got each code. The same name on two devices is fine, as it means
    // the same code; two different names with one code could not be told apart by it.
    std::map<std::uint32_t, std::string> codes;
    for (std::size_t d = 0; d < rig.devices.size(); ++d) {
        for (std::size_t m = 0; m < rig.devices[d].modes.size(); ++m) {
            const RigMode& mode = rig.devices[d].modes[m];
            const auto [it, fresh] = codes.emplace(std::uint32_t(mode.code), mode.name);
            if (!fresh && it->second != mode.name)
                return w.fail("devices[" + std::to_string(d) + "].modes[" + std::to_string(m) + "].name",
                              "shares its code with " + inQuotes(it->second) + "; rename one");
        }
    }
    // Names of the devices that a loop already leads into.
    std::set<std::string> targets;
    for (std::size_t d = 0; d < rig.devices.size(); ++d) {
        const RigDevice& device = rig.devices[d];
        if (device.loopTo.empty())
            continue;
        const std::string where = "devices[" + std::to_string(d) + "].loopTo";
        // The count is judged before target is dereferenced, as a name that is not there leaves
        // target at the end. Two devices of one name are refused here only when a loop refers to
        // that name.
        const auto count = std::count_if(rig.devices.begin(), rig.devices.end(),
                                         [&](const RigDevice& other) { return other.name == device.loopTo; });
        const auto target = std::find_if(rig.devices.begin(), rig.devices.end(),
                                         [&](const RigDevice& other) { return other.name == device.loopTo; });
        if (count == 0)
            return w.fail(where, inQuotes(device.loopTo) + " is not a device of the rig");
        if (count > 1)
            return w.fail(where, inQuotes(device.loopTo) + " names more than one device");
        // Compares addresses, so it asks for the same entry of the list. Two devices that loop to
        // each other pass.
        if (&*target == &device)
            return w.fail(where, "a device cannot loop to itself");
        if (!device.playback)
            return w.fail(where, "the device cannot play out");
        if (!target->capture)
            return w.fail(where, inQuotes(device.loopTo) + " cannot capture");
        // insert reports false for a name already in the set, so the later of two loops into one
        // device is the one named in the error.
        if (!targets.insert(device.loopTo).second)
            return w.fail(where, inQuotes(device.loopTo) + " is looped to twice");
    }
    return true;
}

}  // namespace

// For interlaced modes the height decides: 486 and 480 lines start with the lower field, other
// heights such as 1080 or 576 with the upper one.
FieldDominance RigMode::fieldDominance() const
{
    switch (scan) {
    case Scan::Progressive: return FieldDominance::Progressive;
    case Scan::Psf: return FieldDominance::ProgressiveSegmentedFrame;
    case Scan::Interlaced:
        return height == 486 || height == 480 ? FieldDominance::LowerFieldFirst : FieldDominance::UpperFieldFirst;
    }
    // Reached when scan holds none of the enumerators.
    return FieldDominance::Unknown;
}

// The same formats that kPixelFormats lists and rowBytesOf measures; a new one has to be added in
// all three places.
bool isCardPixelFormat(PixelFormat format)
{
    return format == PixelFormat::Yuv8Bit || format == PixelFormat::Yuv10Bit || format == PixelFormat::Bgra8Bit;
}

// Joins a colour sampling bit with a bit depth. Formats other than BGRA and v210 count as 8-bit
// 4:2:2.
std::uint32_t detectedFormatOf(PixelFormat format)
{
    switch (format) {
    case PixelFormat::Bgra8Bit: return DetectedRgb444 | Detected8Bit;
    case PixelFormat::Yuv10Bit: return DetectedYCbCr422 | Detected10Bit;
    default: return DetectedYCbCr422 | Detected8Bit;
    }
}

// A list of exact counts and not a range: 4 and 6 are refused.
bool isCardChannelCount(std::uint32_t channels)
{
    return channels == 2 || channels == 8 || channels == 16 || channels == 32 || channels == 64;
}

// v210 packs 48 pixels into 128 bytes, and a group that is begun counts whole: a width of 1280
// gives (1280 + 47) / 48 = 27 groups, 3456 bytes. The other two formats have no padding.
std::int32_t rowBytesOf(PixelFormat format, std::int32_t width)
{
    switch (format) {
    case PixelFormat::Yuv8Bit: return width * 2;
    case PixelFormat::Yuv10Bit: return (width + 47) / 48 * 128;
    case PixelFormat::Bgra8Bit: return width * 4;
    }
    return 0;
}

// "IDeckLinkInput" matches the row with the empty method, "StopStreams" matches by method alone,
// and "IDeckLinkInput::StopStreams" needs both halves to match. "IDeckLinkInput::" is refused,
// since a qualified name skips the rows without a method.
bool isRefusableCall(const std::string& name)
{
    const std::size_t colons = name.find("::");
    for (const Refusable& row : kRefusable) {
        const bool match = colons == std::string::npos
                               ? (row.method.empty() ? row.interface == name : row.method == name)
                               : !row.method.empty() && row.interface == name.substr(0, colons) &&
                                     row.method == name.substr(colons + 2);
        if (match)
            return true;
    }
    return false;
}

// Reads into a local Rig and moves it to the caller once all checks have passed; on failure only
// *error is written. Both keys may be left out: without "devices" the rig has none, and without
// "driver" the defaults of RigDriver hold.
bool parseRig(const std::string& text, const std::string& folder, Rig* rig, std::string* error)
{
    JsonWalker w(folder);
    // The false turns the library's exceptions off, so malformed text comes back as a discarded
    // value to test for.
    const json document = json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        *error = "rig: not a JSON document";
        return false;
    }
    Rig parsed;
    bool ok = w.object(document, "", {"driver", "devices"});
    if (ok && document.contains("driver")) {
        const json& driver = document["driver"];
        std::int64_t hang = std::int64_t(Hang::None);
        ok = w.object(driver, "driver", {"version", "hang", "hangWhile", "olderDriver"}) &&
             w.text(driver, "version", "driver", &parsed.driver.version, 64) &&
             w.choice(driver, "hang", "driver", kHangs, &hang) &&
             w.text(driver, "hangWhile", "driver", &parsed.driver.hangWhile, 4096) &&
             w.flag(driver, "olderDriver", "driver", &parsed.driver.olderDriver);
        parsed.driver.hang = Hang(hang);
        parsed.driver.hangWhile = w.file(parsed.driver.hangWhile);
    }
    if (ok && document.contains("devices")) {
        const json& devices = document["devices"];
        ok = w.array(devices, "devices", kMaxDevices);
        // ok in the condition stops the loop at the first refused device, so the reported error is
        // the one from there.
        for (std::size_t i = 0; ok && i < devices.size(); ++i) {
            RigDevice device;
            ok = readDevice(w, devices[i], JsonWalker::at("devices", i), &device);
            parsed.devices.push_back(std::move(device));
        }
    }
    // Runs after the whole list is read, because a loopTo may name a device further down.
    ok = ok && checkAcross(w, parsed);
    if (!ok) {
        *error = w.error;
        return false;
    }
    *rig = std::move(parsed);
    return true;
}

// Adds the file handling around parseRig: the size limit, the folder for relative names, and the
// rig's path in front of a parse error.
bool loadRig(const std::string& path, Rig* rig, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot open the rig " + inQuotes(path);
        return false;
    }
    constexpr std::streamsize kMaxRigBytes = 8 << 20;
    std::string text(std::size_t(kMaxRigBytes) + 1, '\0');
    // Asks for one byte more than allowed: if it arrives, the file is too large. A file of exactly
    // 8388608 bytes still passes. A shorter file puts the stream in its fail state, which is
    // expected here; gcount gives the length read.
    in.read(text.data(), kMaxRigBytes + 1);
    if (in.gcount() > kMaxRigBytes) {
        *error = "the rig " + inQuotes(path) + " is larger than 8 MiB";
        return false;
    }
    text.resize(std::size_t(in.gcount()));
    const std::size_t slash = path.rfind('/');
    // "rigs/a.json" gives "rigs", "a.json" gives ".", and "/a.json" gives "/", where cutting at
    // the slash would leave an empty name.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
    if (!parseRig(text, folder, rig, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

}  // namespace kvn::decklink::sim
