// The names of ancillary packet kinds: the registered DID/SDID pairs, then
// the rules by DID alone.
#include "devices/sdi/anc_describe.h"

#include <algorithm>
#include <iterator>

namespace kvn::sdi {

namespace {

// One registered pair. Both bytes must match, so a row says nothing about other SDIDs under the
// same DID: 0x41 with 0x02 has no row and no DID rule either, and ends as "Unregistered".
struct NameRow {
    std::uint8_t did;
    std::uint8_t sdid;
    // The texts are string literals, which lets the table be constexpr; ancName copies them into
    // the strings it returns.
    const char* name;
    const char* standard;
    const char* category;
};

// clang-format off
constexpr NameRow kPairs[] = {
    {0x08, 0x08, "MPEG recoding data (VANC)", "SMPTE 353", "transport"},
    {0x08, 0x0C, "MPEG recoding data (HANC)", "SMPTE 353", "transport"},
    {0x40, 0x01, "SDTI transport", "SMPTE 305", "transport"},
    {0x40, 0x02, "HD-SDTI transport", "SMPTE 348", "transport"},
    {0x40, 0x04, "Link encryption message 1", "SMPTE 427", "transport"},
    {0x40, 0x05, "Link encryption message 2", "SMPTE 427", "transport"},
    {0x40, 0x06, "Link encryption metadata", "SMPTE 427", "transport"},
    {0x41, 0x01, "Payload ID (VPID)", "SMPTE 352", "format"},
    {0x41, 0x05, "AFD and bar data", "SMPTE 2016-3", "format"},
    {0x41, 0x06, "Pan-scan data", "SMPTE 2016-4", "format"},
    {0x41, 0x07, "SCTE-104 messages", "SMPTE 2010", "ad insertion"},
    {0x41, 0x08, "DVB/SCTE VBI data", "SMPTE 2031", "captions"},
    {0x41, 0x09, "MPEG TS packets", "SMPTE 2056", "transport"},
    {0x41, 0x0A, "Stereoscopic 3D frame packing", "SMPTE 2068", "format"},
    {0x41, 0x0B, "Lip sync data", "SMPTE 2064", "audio"},
    {0x41, 0x0C, "HDR/WCG metadata", "SMPTE 2108-1", "format"},
    {0x41, 0x0D, "HDR/WCG metadata (KLV)", "SMPTE 2108-2", "format"},
    {0x43, 0x01, "Inter-station control data", "ITU-R BT.1685", "metadata"},
    {0x43, 0x02, "Teletext subtitles (OP-47 SDP)", "RDD 8", "captions"},
    {0x43, 0x03, "ANC multipacket (OP-47)", "RDD 8", "transport"},
    {0x43, 0x04, "Signal error monitoring", "ARIB TR-B29", "metadata"},
    {0x43, 0x05, "Camera acquisition metadata", "RDD 18", "camera"},
    {0x44, 0x04, "KLV metadata (VANC)", "RP 214", "metadata"},
    {0x44, 0x14, "KLV metadata (HANC)", "RP 214", "metadata"},
    {0x44, 0x44, "UMID and program ID", "RP 223", "metadata"},
    {0x46, 0x01, "Two-frame marker", "SMPTE 2051", "timecode"},
    {0x50, 0x01, "WSS data", "RDD 8", "format"},
    {0x51, 0x01, "Film codes", "RP 215", "metadata"},
    {0x51, 0x52, "Blackmagic tally", "Blackmagic", "camera"},
    {0x51, 0x53, "Blackmagic camera control", "Blackmagic", "camera"},
    {0x60, 0x60, "Ancillary timecode (ATC)", "SMPTE 12-2", "timecode"},
    {0x60, 0x61, "High frame rate timecode", "SMPTE 12-3", "timecode"},
    {0x60, 0x62, "Generic time label", "SMPTE 2103", "timecode"},
    {0x61, 0x01, "CEA-708 captions (CDP)", "SMPTE 334-1", "captions"},
    {0x61, 0x02, "CEA-608 captions", "SMPTE 334-1", "captions"},
    {0x62, 0x01, "Program description", "RP 207", "metadata"},
    {0x62, 0x02, "Data broadcast", "SMPTE 334-1", "metadata"},
    {0x62, 0x03, "VBI data", "RP 208", "captions"},
    {0x64, 0x64, "Timecode (HANC)", "RP 196", "timecode"},
    {0x64, 0x7F, "VITC (HANC)", "RP 196", "timecode"},
};
// clang-format on

// A DID range and its kind, for DIDs without a registered pair.
struct DidRule {
    std::uint8_t first;
    // Inclusive, so a rule for a single DID has the same value twice, as 0x80 does. The ranges do
    // not overlap, and their order therefore has no effect. Joining the audio ranges across 0xF0
    // or 0xF4 would hide the camera position and EDH rules, which stand later in the table.
    std::uint8_t last;
    const char* name;
    const char* standard;
    const char* category;
};

// clang-format off
constexpr DidRule kDidRules[] = {
    {0x50, 0x5F, "User data (type 2)", "SMPTE 291", "other"},
    {0x80, 0x80, "Packet marked for deletion", "SMPTE 291", "other"},
    {0xA0, 0xA7, "Embedded audio", "SMPTE 299 / 272", "audio"},
    {0xE0, 0xE7, "Embedded audio", "SMPTE 299 / 272", "audio"},
    {0xEC, 0xEF, "Embedded audio", "SMPTE 299 / 272", "audio"},
    {0xF1, 0xF3, "Embedded audio", "SMPTE 299 / 272", "audio"},
    {0xF5, 0xFF, "Embedded audio", "SMPTE 299 / 272", "audio"},
    {0xC0, 0xDF, "User data (type 1)", "SMPTE 291", "other"},
    {0xF0, 0xF0, "Camera position", "SMPTE 315", "camera"},
    {0xF4, 0xF4, "Error detection (EDH)", "RP 165", "other"},
};
// clang-format on

constexpr std::uint8_t kCompressedAudioDid = 0x45;

}  // namespace

// Goes from the most exact match to the least: the pair, then compressed audio, then the DID's
// range. 0x51 with 0x01 is "Film codes" from the pairs, while 0x51 with 0x10 has no pair and
// becomes "User data (type 2)" by its range. With the rules first, the range would hide the 0x50
// and 0x51 pairs.
AncName ancName(std::uint8_t did, std::uint8_t sdid)
{
    for (const NameRow& r : kPairs) {
        if (r.did == did && r.sdid == sdid)
            return {r.name, r.standard, r.category};
    }
    // Nine SDIDs share one name apart from the number, so they are made here rather than listed:
    // SDID 3 gives "pair 3". An SDID of 0 or above 9 goes on to the rules, where no range holds
    // 0x45, and ends as unregistered.
    if (did == kCompressedAudioDid && sdid >= 1 && sdid <= 9)
        return {"Compressed audio metadata (pair " + std::to_string(sdid) + ")", "SMPTE 2020-1", "audio"};
    // Only the DID counts here, so 0xE3 is embedded audio with any SDID.
    const auto rule = std::find_if(std::begin(kDidRules), std::end(kDidRules),
                                   [did](const DidRule& r) { return did >= r.first && did <= r.last; });
    if (rule != std::end(kDidRules))
        return {rule->name, rule->standard, rule->category};
    // An unknown packet still gets a name and a category, so callers have no missing result to
    // handle; the empty standard tells it from a known kind.
    return {"Unregistered", "", "other"};
}

}  // namespace kvn::sdi
