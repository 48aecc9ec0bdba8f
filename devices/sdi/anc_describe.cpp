// The packet describer's dispatch, the number text, and the describers of
// the kinds read by other parsers or in a few bytes: AFD, CEA-608 packets,
// CDPs and OP-47 SDPs.
#include "devices/sdi/anc_describe.h"
#include "devices/sdi/cdp.h"
#include "devices/sdi/hamming.h"
#include "devices/sdi/hex_text.h"
#include "devices/sdi/output_packets.h"
#include "devices/sdi/packet.h"
#include "devices/sdi/scte104.h"
#include "devices/sdi/teletext.h"
#include "devices/sdi/timecode.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

struct DescriberRow {
    std::uint8_t did;
    std::uint8_t sdid;
    std::size_t minimum;  // shorter payloads are not described
    Json (*describe)(const Bytes&);
};

// A minimum of 0 leaves short payloads to the describer: describeCdp and describeSdp, for example,
// report a failed parse as text rather than null.
constexpr DescriberRow kDescribers[] = {
    {0x41, 0x07, 0, describeScte104},
    {0x41, 0x05, 8, describeAfd},
    {0x41, 0x01, 4, describePayloadId},
    {0x61, 0x01, 0, describeCdp},
    {0x61, 0x02, 3, describeCea608Packet},
    {0x43, 0x02, 0, describeSdp},
    {0x51, 0x53, 0, describeCameraControl},
    {0x51, 0x52, 0, describeTally},
    {0x60, 0x60, 16, describeAtc},
    {0x44, 0x04, 0, describeKlv},
    {0x44, 0x14, 0, describeKlv},
};

// The printable characters of CEA-608 data bytes (parity removed), if any,
// as a quoted piece of a summary.
std::string quotedChars(const std::string& chars)
{
    return chars.empty() ? std::string() : " \"" + chars + "\"";
}

}  // namespace

Json describePacket(const Packet& packet)
{
    for (const DescriberRow& r : kDescribers) {
        // The first row with both bytes equal decides, and a payload below its minimum gives null
        // without a call.
        if (r.did == packet.did && r.sdid == packet.sdid)
            return packet.data.size() >= r.minimum ? r.describe(packet.data) : Json(nullptr);
    }
    return nullptr;
}

std::string numberText(double x)
{
    char text[40];
    const double nearest = std::round(x);
    // The size limit also keeps the cast to long long in range. NaN and infinity fail it and are
    // printed by %.4g.
    if (std::fabs(x) < 1e12 && std::fabs(x - nearest) <= 1e-9)
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(nearest));
    else
        std::snprintf(text, sizeof text, "%.4g", x);
    return text;
}

Json describeAfd(const Bytes& p)
{
    // Repeated from the table because the describer can also be called directly, and the bytes up
    // to p[7] are read below.
    if (p.size() < 8)
        return nullptr;
    // Bits 3 to 6 hold the code and bit 2 the aspect: 0x54 gives code 10 and 16:9.
    const int code = (p[0] >> 3) & 0x0F;
    const char* aspect = (p[0] & 0x04) ? "16:9" : "4:3";
    const int barFlags = p[3] >> 4;
    const int bar1 = p[4] << 8 | p[5];
    const int bar2 = p[6] << 8 | p[7];
    std::string text = "AFD " + std::to_string(code) + " (" + afdName(static_cast<unsigned>(code)) + "), coded frame " +
                       aspect;
    // The same two values are top and bottom or left and right, depending on the flags. If both
    // kinds are flagged, top and bottom win; with no flag the text leaves the bars out, though the
    // JSON still carries them.
    if (barFlags & 0xC)
        text += ", bars top " + std::to_string(bar1) + " / bottom " + std::to_string(bar2);
    else if (barFlags & 0x3)
        text += ", bars left " + std::to_string(bar1) + " / right " + std::to_string(bar2);
    return {{"format", "AFD"}, {"afd", code},           {"aspect", aspect}, {"barFlags", barFlags},
            {"bar1", bar1},    {"bar2", bar2},          {"text", text}};
}

Json describeCea608Packet(const Bytes& p)
{
    if (p.size() < 3)
        return nullptr;
    const int field = (p[0] & 0x80) ? 1 : 2;
    // The top bit is parity: 0xC8 0xE9 becomes 0x48 0x69, shown as "Hi".
    const std::uint8_t b1 = p[1] & 0x7F, b2 = p[2] & 0x7F;
    std::string chars;
    for (const std::uint8_t b : {b1, b2}) {
        if (b >= 0x20)
            chars += static_cast<char>(b);
    }
    return {{"format", "CEA-608"},
            {"field", field},
            {"line", p[0] & 0x1F},
            {"text", "CEA-608 field " + std::to_string(field) + ": " + hexByte(b1) + " " + hexByte(b2) + quotedChars(chars)}};
}

Json describeCdp(const Bytes& payload)
{
    const CdpInfo cdp = parseCdp(payload);
    // Without a usable parse only the format and the reason are given, so readers of the JSON
    // cannot count on the other members.
    if (!cdp.ok)
        return {{"format", "CDP"}, {"text", "CDP: " + cdp.error}};
    int count608 = 0, count708 = 0;
    std::string chars;
    for (const CcTriple& t : cdp.cc) {
        // Bit 2 marks the triple valid and the two lowest bits give its type: 0xFC is a valid type
        // 0, counted as 608, and 0xFF a valid type 3, counted as 708.
        const bool valid = t[0] & 0x04;
        const int type = t[0] & 0x03;
        const std::uint8_t d1 = t[1] & 0x7F, d2 = t[2] & 0x7F;
        if (valid && type >= 2) {
            // A 608 pair that is zero without its parity bits, such as 0x80 0x80, is padding and
            // not counted, while a valid 708 triple counts whatever its bytes. ccCount takes in
            // every triple, so it may exceed the sum of the two.
            ++count708;
        } else if (valid && (d1 || d2)) {
            ++count608;
            for (const std::uint8_t b : {d1, d2}) {
                if (b >= 0x20)
                    chars += static_cast<char>(b);
            }
        }
    }
    Json out = {{"format", "CDP"},         {"fps", cdp.fps},
                {"sequence", cdp.sequence}, {"ccCount", cdp.cc.size()},
                {"cea608Pairs", count608},  {"cea708Pairs", count708}};
    std::string text = "CDP " + numberText(cdp.fps) + " fps, " + std::to_string(cdp.cc.size()) + " cc, 608: " +
                       std::to_string(count608) + quotedChars(chars) + ", 708: " + std::to_string(count708);
    if (cdp.hasTimecode) {
        const std::string tc = timecodeText(cdp.timecode);
        out["timecode"] = tc;
        text += ", timecode " + tc;
    }
    // A parse can succeed and still carry an error; the description is then kept and the error
    // added to it.
    if (!cdp.error.empty()) {
        out["error"] = cdp.error;
        text += " (" + cdp.error + ")";
    }
    out["text"] = text;
    return out;
}

Json describeSdp(const Bytes& payload)
{
    const SdpInfo sdp = parseSdp(payload);
    if (!sdp.ok)
        return {{"format", "OP-47"}, {"text", "OP-47 SDP: " + sdp.error}};
    std::string text = "OP-47 teletext: " + std::to_string(sdp.packets.size()) + " packet(s) ";
    bool first = true;
    for (const TeletextPacket& packet : sdp.packets) {
        const int d1 = hamming84Decode(packet[3]);
        const int d2 = hamming84Decode(packet[4]);
        // A negative value means the Hamming code could not be decoded. Such a packet is missing
        // from the list but still part of the packet count.
        if (d1 < 0 || d2 < 0)
            continue;
        if (!first)
            text += ", ";
        first = false;
        // The low three bits of d1 are the magazine, with 0 standing for 8, and its top bit is the
        // lowest bit of the row. d1 = 9 and d2 = 10 give magazine 1, row 10 * 2 + 1, shown as
        // "1/21".
        const int magazine = (d1 & 7) == 0 ? 8 : d1 & 7;
        text += std::to_string(magazine) + "/" + std::to_string(d2 * 2 + (d1 >> 3));
    }
    return {{"format", "OP-47"}, {"packets", sdp.packets.size()}, {"sequence", sdp.sequence}, {"text", text}};
}

}  // namespace kvn::sdi
