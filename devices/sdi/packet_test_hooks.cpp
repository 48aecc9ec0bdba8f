// The test hooks of teletext, the packet descriptions and the output
// builders, for scripts of the test harness (which alone calls test hooks):
//   "sdi.teletext"  {"page", "lines", "fps", "frames"} -> {"sdps": [hex per frame]}: one
//                   encoder sets the lines once, then each frame's packets go into an
//                   SDP ("" for a frame without packets);
//                   {"sdps": [hex...], "page"} -> {"pages", "text"[, "errors"]} from a
//                   fresh decoder.
//   "sdi.describe"  {"did", "sdid", "hex"} -> {"name", "standard", "group", "description"}
//   "sdi.build"     {"kind": "afd" | "tally" | "splice" | "timeSignal", the builder's
//                   arguments by name} -> {"hex"}
#include "app/test_hooks.h"
#include "devices/sdi/anc_describe.h"
#include "devices/sdi/hex_text.h"
#include "devices/sdi/hook_args.h"
#include "devices/sdi/output_packets.h"
#include "devices/sdi/packet.h"
#include "devices/sdi/teletext.h"
#include "devices/sdi/timecode.h"
#include "model/json.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

using namespace hooks;

constexpr int kMaxTeletextFrames = 36000;  // ten minutes at 60 fps

// The limit equals the size, so the dump is complete and never gets an ellipsis that the parser
// would refuse.
std::string hexOf(const Bytes& bytes)
{
    return hexDump(bytes, bytes.size());
}

// An out-of-range number is pulled to the nearer bound and not refused; the casts to narrower
// types in the build hook rely on this.
int clamped(const Json& j, const char* key, int fallback, int low, int high)
{
    return std::clamp(integer(j, key, fallback), low, high);
}

// Page and frame count are checked before any encoding; the frame limit bounds the size of the
// answer. With "frames" absent the list is empty.
std::string encodeTeletext(const Json& j)
{
    const int page = integer(j, "page", 888);
    if (page < 100 || page > 899)
        return errorJson("page 100 to 899");
    const int frames = integer(j, "frames", 0);
    if (frames < 0 || frames > kMaxTeletextFrames)
        return errorJson("frames 0 to 36000");
    TeletextEncoder encoder;
    encoder.page = page;
    std::vector<std::string> lines;
    if (const auto it = j.find("lines"); it != j.end() && it->is_array()) {
        // Entries that are not strings are dropped, so the lines after them move up.
        for (const Json& line : *it) {
            if (line.is_string())
                lines.push_back(line.get<std::string>());
        }
    }
    encoder.setLines(lines);
    const int rate = nominalRate(number(j, "fps", 25));
    Json sdps = Json::array();
    std::uint16_t sequence = 0;
    for (int frame = 0; frame < frames; ++frame) {
        // Five is also the number of packets buildSdp takes, so none of a frame's packets is lost
        // there.
        const std::vector<TeletextPacket> packets = encoder.nextPackets(5, frame, rate);
        // The sequence number advances only for a frame that has packets: if frames 0 and 3 have
        // some, they carry 0 and 1. The empty text keeps the list index equal to the frame number.
        sdps.push_back(packets.empty() ? std::string() : hexOf(buildSdp(packets, sequence++)));
    }
    return dumpJson(Json{{"sdps", sdps}});
}

// One decoder sees the whole list in order, so a page may be spread over several SDPs. An entry
// that is not a string ends the call with an error and discards what was decoded.
std::string decodeTeletext(const Json& list, int page)
{
    TeletextDecoder decoder;
    Json errors = Json::array();
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].is_string())
            return errorJson("sdps holds hexadecimal texts");
        const std::string hex = list[i].get<std::string>();
        if (hex.empty())
            continue;  // a frame without packets
        // No flag is passed, so stray characters in the text are not reported as such; only the
        // errors of parseSdp show up.
        const SdpInfo sdp = parseSdp(parseHex(hex, nullptr));
        // An error is noted with its list index, as in "3: ...", and does not stop the run:
        // packets that were still returned are decoded below.
        if (!sdp.error.empty())
            errors.push_back(std::to_string(i) + ": " + sdp.error);
        for (const TeletextPacket& packet : sdp.packets)
            decoder.decodePacket(packet);
    }
    Json out = {{"pages", decoder.pageNumbers()}, {"text", decoder.pageText(page)}};
    // Present only when something failed, so a script can test for the key itself.
    if (!errors.empty())
        out["errors"] = errors;
    return dumpJson(out);
}

std::string teletextHook(const std::string& arg)
{
    std::string error;
    const Json j = argumentObject(arg, error);
    if (!error.empty())
        return errorJson(error);
    // The mere presence of "sdps" selects decoding, even with a value of the wrong type, which is
    // then an error and not a request to encode.
    if (const auto it = j.find("sdps"); it != j.end())
        return it->is_array() ? decodeTeletext(*it, integer(j, "page", 0)) : errorJson("sdps holds hexadecimal texts");
    return encodeTeletext(j);
}

std::string describeHook(const std::string& arg)
{
    std::string error;
    const Json j = argumentObject(arg, error);
    if (!error.empty())
        return errorJson(error);
    // The fallback -1 lies outside the range, so a missing or non-numeric id is refused by the
    // same test as a bad one.
    const int did = integer(j, "did", -1), sdid = integer(j, "sdid", -1);
    if (did < 0 || did > 255 || sdid < 0 || sdid > 255)
        return errorJson("did and sdid 0 to 255");
    bool ok = true;
    Packet packet;
    packet.did = static_cast<std::uint8_t>(did);
    packet.sdid = static_cast<std::uint8_t>(sdid);
    // Unlike the teletext hook this one passes the flag and refuses stray characters. A missing
    // "hex" reads as empty text and describes a packet without data.
    packet.data = parseHex(text(j, "hex"), &ok);
    if (!ok)
        return errorJson("hex holds characters other than digits and separators");
    const AncName name = ancName(packet.did, packet.sdid);
    return dumpJson(Json{{"name", name.name}, {"standard", name.standard}, {"group", name.category},
                         {"description", describePacket(packet)}});
}

// Reads "cameras" as a list of [program, preview] pairs. An entry that is no pair still adds a
// camera with both lights off, so the later ones keep their numbers: [[1,0],null,[false,true]]
// lights camera 1 in program and camera 3 in preview.
std::vector<CameraTally> tallyCameras(const Json& j)
{
    std::vector<CameraTally> cameras;
    const auto it = j.find("cameras");
    if (it == j.end() || !it->is_array())
        return cameras;
    const auto on = [](const Json& pair, std::size_t i) {
        // The size test comes before the element access, so a short pair counts as off. Booleans
        // and the number 1 are accepted.
        return pair.is_array() && pair.size() > i && (pair[i].is_boolean() ? pair[i].get<bool>() : pair[i] == 1);
    };
    for (const Json& pair : *it)
        cameras.push_back({on(pair, 0), on(pair, 1)});
    return cameras;
}

std::string buildHook(const std::string& arg)
{
    std::string error;
    const Json j = argumentObject(arg, error);
    if (!error.empty())
        return errorJson(error);
    const std::string kind = text(j, "kind");
    const auto messageNumber = static_cast<std::uint8_t>(clamped(j, "messageNumber", 0, 0, 255));
    Bytes built;
    if (kind == "afd") {
        // The AFD code and the aspect need no clamp, as buildAfd masks them to four bits and one
        // bit.
        built = buildAfd(integer(j, "afd", 8), integer(j, "aspect", 1), clamped(j, "barFlags", 0, 0, 15),
                         clamped(j, "bar1", 0, 0, 65535), clamped(j, "bar2", 0, 0, 65535));
    } else if (kind == "tally") {
        built = buildTally(false, false, tallyCameras(j));
    } else if (kind == "splice") {
        // The defaults of the struct serve as fallbacks, so an empty request builds a normal start
        // with 4000 ms of pre-roll.
        SpliceRequest r;
        r.spliceInsertType = clamped(j, "spliceInsertType", r.spliceInsertType, 0, 255);
        r.spliceEventId = integer(j, "spliceEventId", r.spliceEventId);
        r.uniqueProgramId = static_cast<std::uint16_t>(clamped(j, "uniqueProgramId", r.uniqueProgramId, 0, 65535));
        r.preRollTime = static_cast<std::uint16_t>(clamped(j, "preRollTime", r.preRollTime, 0, 65535));
        r.breakDuration = static_cast<std::uint16_t>(clamped(j, "breakDuration", r.breakDuration, 0, 65535));
        r.availNum = static_cast<std::uint8_t>(clamped(j, "availNum", r.availNum, 0, 255));
        r.availsExpected = static_cast<std::uint8_t>(clamped(j, "availsExpected", r.availsExpected, 0, 255));
        // flag() alone would read a missing member as false, while the default here is true.
        r.autoReturn = j.contains("autoReturn") ? flag(j, "autoReturn") : r.autoReturn;
        built = buildSpliceRequest(r, messageNumber);
    } else if (kind == "timeSignal") {
        // The event id is read as a double because integer() stops at 2147483647, half the
        // unsigned range. Without a segmentation type the -1 leaves the descriptor out.
        built = buildTimeSignal(static_cast<std::uint16_t>(clamped(j, "preRollTime", 0, 0, 65535)), messageNumber,
                                integer(j, "segmentationTypeId", -1),
                                static_cast<std::uint32_t>(std::clamp(number(j, "segmentationEventId", 0), 0.0, 4294967295.0)),
                                static_cast<std::uint16_t>(clamped(j, "duration", 0, 0, 65535)));
    } else {
        // A missing "kind" reads as empty text and ends here too.
        return errorJson("kind afd, tally, splice or timeSignal");
    }
    return dumpJson(Json{{"hex", hexOf(built)}});
}

// Registration runs during static initialization, before main calls anything here. The && chain
// stops at the first registration that returns false.
[[maybe_unused]] const bool packetHooksRegistered = registerTestHook("sdi.teletext", teletextHook) &&
                                                    registerTestHook("sdi.describe", describeHook) &&
                                                    registerTestHook("sdi.build", buildHook);

}  // namespace

}  // namespace kvn::sdi
