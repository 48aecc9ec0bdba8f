// The outputs' side of RecordHooks: the DeckLink output's records handed to
// the output embedding and its frame data handed back in the hooks' form.
#include "devices/sdi/data/input_ingest.h"
#include "devices/sdi/data/output_embedding.h"

namespace kvn::sdi {

// Comes before the frames of a run: it replaces the output's record, so calling it midway would
// lose queued packets and the timecode's continuity.
void RecordHooks::outputStarted(int output, const OutputDesc& desc, const Json& features)
{
    startOutputRecord(output, desc, features);
}

void RecordHooks::outputStopped(int output) { stopOutputRecord(output); }

// Runs prepareFrame and copies its result field by field. A field added to FrameData reaches the
// output only if it is copied here too.
OutputFrameData RecordHooks::prepareOutputFrame(int output, const OutputDesc& desc, std::uint64_t sequence,
                                                std::int64_t slot)
{
    FrameData f = prepareFrame(output, desc, sequence, slot);
    OutputFrameData out;
    // When false, the time fields below hold just the defaults of FrameData and must not be shown.
    out.hasTimecode = f.hasTimecode;
    out.hours = std::uint8_t(f.timecode.hours);
    out.minutes = std::uint8_t(f.timecode.minutes);
    out.seconds = std::uint8_t(f.timecode.seconds);
    out.frames = f.timecode.frames;
    out.dropFrame = f.timecode.dropFrame;
    out.userBits = f.userBits;
    out.recordTrigger = f.recordTrigger;
    out.recording = f.recording;
    out.packets.reserve(f.packets.size());
    for (Packet& p : f.packets)
        out.packets.push_back({p.did, p.sdid, p.line, p.stream, std::move(p.data)});
    out.hdr = f.hdrOn;
    out.eotf = f.eotf;
    out.colourSpace = f.colourSpace;
    // The order is x then y for red, green, blue and white, so index 6 is the white point's x.
    const auto& xy = f.displayPrimaries;
    out.redX = xy[0];
    out.redY = xy[1];
    out.greenX = xy[2];
    out.greenY = xy[3];
    out.blueX = xy[4];
    out.blueY = xy[5];
    out.whiteX = xy[6];
    out.whiteY = xy[7];
    out.maxMasteringLuminance = f.maxMasteringLuminance;
    out.minMasteringLuminance = f.minMasteringLuminance;
    out.maxContentLightLevel = f.maxCll;
    out.maxFrameAverageLightLevel = f.maxFall;
    return out;
}

// The sequence must be the one given to prepareOutputFrame, since the frame's queued data is found
// by it.
void RecordHooks::outputFrameCompleted(int output, std::uint64_t sequence, bool dropped)
{
    completeFrame(output, sequence, dropped);
}

bool RecordHooks::tenBitWanted() { return tenBitSetting(); }
bool RecordHooks::timecodeOn() { return timecodeSetting(); }

}  // namespace kvn::sdi
