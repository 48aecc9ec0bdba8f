#pragma once
// The frame-level objects of the simulated driver: captured frames with
// their timecodes, packets, metadata and sound, the frames the program
// makes for playout, and the reading of any frame the program hands over.
#include "platform/decklink/api.h"
#include "platform/decklink/sim/loop.h"

#include <memory>
#include <vector>

namespace kvn::decklink::sim {

// What a captured frame carries.
struct CapturedFrame {
    std::shared_ptr<std::vector<std::uint8_t>> buffer;
    std::int32_t width = 0, height = 0, rowBytes = 0;
    PixelFormat pixelFormat = PixelFormat::Yuv8Bit;
    std::uint32_t flags = 0;  // FrameFlags
    std::vector<TimecodeValue> timecodes;
    std::vector<RigPacket> packets;
    std::optional<RigHdr> hdr;
    ColourSpace colourSpace = ColourSpace::Rec709;
    std::int64_t hardwareTimeUs = 0;
    std::int64_t durationUs = 0;
    bool refuseTimestamp = false;
};

IDeckLinkVideoInputFrame* newInputFrame(CapturedFrame frame);
IDeckLinkAudioInputPacket* newAudioPacket(std::vector<std::int32_t> samples, std::int32_t sampleFrames,
                                          std::int64_t packetTimeUs);
IDeckLinkTimecode* newTimecode(const TimecodeValue& value);
IDeckLinkAncillaryPacket* newPacket(const RigPacket& packet);
// Hands out the given packets (adding a reference each).
IDeckLinkAncillaryPacketIterator* newPacketIterator(std::vector<Ref<IDeckLinkAncillaryPacket>> packets);

// A frame for playout of the given size and format; null when out of room.
IDeckLinkMutableVideoFrame* newOutputFrame(std::int32_t width, std::int32_t height, std::int32_t rowBytes,
                                           PixelFormat format, std::uint32_t flags);

// What the wire carries of a program's frame, read through its interfaces:
// the picture (when `withPicture`), the timecodes `timecodeFormats` allows,
// the packets when `withPackets`, the HDR metadata when `withHdr`.
struct WireRules {
    bool withPicture = false;
    bool rp188 = false;
    bool vitc = false;            // only up to 576 lines
    bool highFrameRate = false;
    bool withPackets = false;
    bool packetsOnlyIn10Bit = false;  // the card carries ancillary data only in 'v210' frames
    bool withHdr = false;
};
std::shared_ptr<ShownFrame> readFrame(IDeckLinkVideoFrame* frame, const WireRules& rules);

}  // namespace kvn::decklink::sim
