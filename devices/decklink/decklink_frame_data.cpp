/*
 * Turns driver objects into plain records: one path reads a captured frame's side data into an
 * sdi::InputFrameData, the other describes an input's signal as ordered JSON. Both ask the driver
 * for optional interfaces and single values, and an answer that fails leaves its field at the
 * default or its key out, so neither path reports an error to the caller. The lookup tables at the
 * top translate driver codes to the texts used by both paths. No state is kept between calls, and
 * timecode numbers and packet bytes are copied into the record, which therefore does not depend on
 * the driver's objects for them.
 */
#include "devices/decklink/decklink_frame_data.h"

#include "platform/decklink/api.h"

#include <nlohmann/json.hpp>

namespace kvn::decklink {

namespace {

struct NamedCode {
    std::uint32_t code;
    const char* name;
};

// A format code without a row here is reported with an empty name, because timecodeOf passes "" as
// the fallback. The timecode itself is still delivered.
constexpr NamedCode kTimecodeNames[] = {
    {fourcc("rphr"), "RP188 HFR"}, {fourcc("rpv1"), "RP188 VITC1"}, {fourcc("rplt"), "RP188 LTC"},
    {fourcc("rp12"), "RP188 VITC2"}, {fourcc("vitc"), "VITC"},       {fourcc("vit2"), "VITC field 2"},
    {fourcc("seri"), "Serial (RS-422)"},
};
constexpr NamedCode kColourSpaceNames[] = {
    {fourcc("r601"), "Rec.601"}, {fourcc("r709"), "Rec.709"}, {fourcc("2020"), "Rec.2020"}};

struct HdrKey {
    FrameMetadataId id;
    const char* key;
};
constexpr HdrKey kHdrKeys[] = {
    {FrameMetadataId::DisplayPrimariesRedX, "redX"},     {FrameMetadataId::DisplayPrimariesRedY, "redY"},
    {FrameMetadataId::DisplayPrimariesGreenX, "greenX"}, {FrameMetadataId::DisplayPrimariesGreenY, "greenY"},
    {FrameMetadataId::DisplayPrimariesBlueX, "blueX"},   {FrameMetadataId::DisplayPrimariesBlueY, "blueY"},
    {FrameMetadataId::WhitePointX, "whiteX"},            {FrameMetadataId::WhitePointY, "whiteY"},
    {FrameMetadataId::MaxDisplayMasteringLuminance, "maxMasteringLuminance"},
    {FrameMetadataId::MinDisplayMasteringLuminance, "minMasteringLuminance"},
    {FrameMetadataId::MaximumContentLightLevel, "maxCLL"},
    {FrameMetadataId::MaximumFrameAverageLightLevel, "maxFALL"},
};
// Indexed directly by the frame's EOTF number, so the order of the entries is part of the meaning:
// 0 gives "SDR" and 2 gives "PQ (ST 2084)".
constexpr const char* kTransfers[] = {"SDR", "HDR (traditional gamma)", "PQ (ST 2084)", "HLG"};

// The first name of a detected bit depth, most bits first.
struct DepthName {
    std::uint32_t bit;
    const char* name;
};
// describeSignal stops at the first row whose bit is set, so the rows must stay sorted from most
// bits to fewest.
constexpr DepthName kDepths[] = {{Detected12Bit, "12-bit"}, {Detected10Bit, "10-bit"}, {Detected8Bit, "8-bit"}};

template <std::size_t N>
const char* nameOfCode(const NamedCode (&table)[N], std::uint32_t code, const char* otherwise)
{
    for (const NamedCode& row : table)
        if (row.code == code)
            return row.name;
    return otherwise;
}

// Gives nothing when the frame has no timecode of this format, which lets collectFrameData simply
// try the formats one after another.
std::optional<sdi::InputTimecode> timecodeOf(IDeckLinkVideoInputFrame& frame, TimecodeFormat format, double modeFps)
{
    Ref<IDeckLinkTimecode> timecode;
    if (frame.GetTimecode(format, timecode.out()) != S_OK || !timecode)
        return std::nullopt;
    std::uint8_t h = 0, m = 0, s = 0, f = 0;
    timecode->GetComponents(&h, &m, &s, &f);
    const std::uint32_t flags = timecode->GetFlags();
    std::uint32_t userBits = 0;
    // Missing user bits do not invalidate the timecode; they are reported as 0.
    if (timecode->GetTimecodeUserBits(&userBits) != S_OK)
        userBits = 0;
    sdi::InputTimecode entry;
    entry.format = nameOfCode(kTimecodeNames, std::uint32_t(format), "");
    entry.hours = h;
    entry.minutes = m;
    entry.seconds = s;
    entry.frames = f;
    entry.dropFrame = flags & TimecodeIsDropFrame;
    entry.fieldMark = flags & TimecodeFieldMark;
    entry.colourFrame = flags & TimecodeColourFrame;
    entry.userBits = std::int32_t(userBits);
    entry.recordingTriggered = flags & TimecodeRecordingTriggered;
    entry.embedRecordingTrigger = flags & TimecodeEmbedRecordingTrigger;
    // Above 30 frames a second these timecodes count frame pairs, the field mark telling the second.
    if (modeFps > 30.5 && format != TimecodeFormat::Rp188HighFrameRate && entry.frames < 30) {
        // With a 59.94 fps mode, frame 12 with the field mark becomes 25, and without it 24. The
        // mark is cleared because it is now part of the number. The test for less than 30 leaves a
        // number that already counts single frames undoubled.
        entry.frames = entry.frames * 2 + (entry.fieldMark ? 1 : 0);
        entry.fieldMark = false;
    }
    return entry;
}

JsonValue hdrOf(IDeckLinkVideoFrameMetadataExtensions& metadata)
{
    nlohmann::json hdr = nlohmann::json::object();
    std::int64_t eotf = 0;
    if (metadata.GetInt(FrameMetadataId::Eotf, &eotf) == S_OK) {
        hdr["eotf"] = eotf;
        // The range is tested before the table is indexed. An EOTF of 7, for example, gives "?" as
        // the transfer, while the raw number remains readable under "eotf".
        hdr["transfer"] = eotf >= 0 && eotf < std::int64_t(std::size(kTransfers)) ? kTransfers[eotf] : "?";
    }
    for (const HdrKey& row : kHdrKeys) {
        double value = 0;
        // A value the driver does not answer leaves its key out, so a reader can tell an absent
        // value from a real 0.
        if (metadata.GetFloat(row.id, &value) == S_OK)
            hdr[row.key] = value;
    }
    return JsonValue(std::move(hdr));
}

std::vector<sdi::InputPacket> packetsOf(IDeckLinkVideoInputFrame& frame)
{
    std::vector<sdi::InputPacket> packets;
    const Ref<IDeckLinkVideoFrameAncillaryPackets> ancillary = queryInterface<IDeckLinkVideoFrameAncillaryPackets>(&frame);
    Ref<IDeckLinkAncillaryPacketIterator> iterator;
    if (!ancillary || ancillary->GetPacketIterator(iterator.out()) != S_OK || !iterator)
        return packets;
    Ref<IDeckLinkAncillaryPacket> packet;
    // The loop ends at the first answer other than S_OK, so a failing iterator yields the packets
    // read up to then.
    while (iterator->Next(packet.out()) == S_OK && packet) {
        sdi::InputPacket entry;
        entry.did = packet->GetDID();
        entry.sdid = packet->GetSDID();
        entry.line = std::int32_t(packet->GetLineNumber());
        entry.dataStream = packet->GetDataStreamIndex();
        const void* data = nullptr;
        std::uint32_t size = 0;
        // The bytes are copied out because the pointer belongs to the driver's packet. A packet
        // whose bytes cannot be had in 8-bit form is still listed, with its identifiers and an
        // empty byte list.
        if (packet->GetBytes(AncillaryFormat::EightBit, &data, &size) == S_OK && data)
            entry.bytes.assign(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
        packets.push_back(std::move(entry));
    }
    return packets;
}

const char* scanOf(FieldDominance dominance)
{
    switch (dominance) {
    case FieldDominance::LowerFieldFirst: return "interlaced, lower field first";
    case FieldDominance::UpperFieldFirst: return "interlaced, upper field first";
    case FieldDominance::ProgressiveSegmentedFrame: return "PsF";
    default: return "progressive";
    }
}

}  // namespace

sdi::InputFrameData collectFrameData(IDeckLinkVideoInputFrame& frame, double modeFps, bool readPackets)
{
    sdi::InputFrameData data;
    // The timecodes keep the order of kTimecodeFormats, with unanswered formats skipped, so the
    // position in the list does not identify a format.
    for (const TimecodeFormat format : kTimecodeFormats)
        if (std::optional<sdi::InputTimecode> timecode = timecodeOf(frame, format, modeFps))
            data.timecodes.push_back(std::move(*timecode));
    const std::uint32_t flags = frame.GetFlags();
    data.psf = flags & FrameCapturedAsPsf;
    if (const Ref<IDeckLinkVideoFrameMetadataExtensions> metadata =
            queryInterface<IDeckLinkVideoFrameMetadataExtensions>(&frame)) {
        std::int64_t colourSpace = 0;
        if (metadata->GetInt(FrameMetadataId::ColourSpace, &colourSpace) == S_OK)
            data.colourSpace = nameOfCode(kColourSpaceNames, std::uint32_t(colourSpace), "");
        // HDR values are read only when the frame's own flag announces them; otherwise the
        // record's hdr keeps its default even if the metadata interface is there.
        if (flags & FrameContainsHdrMetadata)
            data.hdr = hdrOf(*metadata.get());
    }
    if (readPackets) {
        // Set even when no packet is found, so that an empty list with this flag means a frame
        // without packets and not one that was never searched.
        data.packetsRead = true;
        data.packets = packetsOf(frame);
    }
    return data;
}

nlohmann::ordered_json describeSignal(IDeckLinkDisplayMode& mode, std::uint32_t detectedFlags, IDeckLink* device,
                                      bool readPackets, bool tenBitCapture)
{
    nlohmann::ordered_json signal = nlohmann::ordered_json::object();
    std::string name;
    if (mode.GetName(&name) == S_OK)
        signal["mode"] = name;
    signal["width"] = mode.GetWidth();
    signal["height"] = mode.GetHeight();
    std::int64_t duration = 0, scale = 0;
    // The driver gives the rate as a time scale over a frame duration: 60000 over 1001 gives
    // 59.94. The test for a positive duration also keeps the division from a zero divisor.
    if (mode.GetFrameRate(&duration, &scale) == S_OK && duration > 0)
        signal["fps"] = double(scale) / double(duration);
    signal["scan"] = scanOf(mode.GetFieldDominance());
    // With the flags at 0, before any detection, this says "YCbCr 4:2:2", while "bitDepth" is left
    // out.
    signal["sampling"] = detectedFlags & DetectedRgb444 ? "RGB 4:4:4" : "YCbCr 4:2:2";
    for (const DepthName& depth : kDepths)
        if (detectedFlags & depth.bit) {
            signal["bitDepth"] = depth.name;
            break;
        }
    if (detectedFlags & DetectedDualStream3D)
        signal["stereo3D"] = true;
    // A device without the status interface yields none of the next three keys. The shared value
    // is looked at only after its own query succeeded, so an earlier answer cannot leak into a
    // later key.
    if (const Ref<IDeckLinkStatus> status = queryInterface<IDeckLinkStatus>(device)) {
        std::int64_t value = 0;
        if (status->GetInt(StatusId::DetectedColourSpace, &value) == S_OK)
            signal["colorspace"] = nameOfCode(kColourSpaceNames, std::uint32_t(value), "");
        if (status->GetInt(StatusId::DetectedDynamicRange, &value) == S_OK)
            signal["dynamicRange"] = value == DynamicRangeHdrPq ? "HDR PQ" : value == DynamicRangeHdrHlg ? "HDR HLG" : "SDR";
        if (status->GetInt(StatusId::DetectedSdiLinkConfiguration, &value) == S_OK)
            signal["link"] = value == std::int64_t(LinkConfiguration::DualLink)   ? "dual link"
                             : value == std::int64_t(LinkConfiguration::QuadLink) ? "quad link"
                                                                                  : "single link";
    }
    // readPackets decides first: when it is false the text says "timecode only", whatever
    // tenBitCapture holds.
    signal["packets"] = readPackets && tenBitCapture ? "read (10-bit capture)"
                        : readPackets                ? "read"
                                                     : "timecode only (this card has ancillary data only in 10-bit frames)";
    return signal;
}

}  // namespace kvn::decklink
