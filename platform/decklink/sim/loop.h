#pragma once
// What a device plays, as it leaves the connector, and the loop cable that
// carries it to another device's input: each frame with the time it is on
// the wire, and the sound that goes with it.
#include "platform/decklink/sim/rig.h"
#include "platform/decklink/sim/timecode.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace kvn::decklink::sim {

struct ShownFrame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t rowBytes = 0;
    PixelFormat pixelFormat = PixelFormat::Yuv8Bit;
    std::vector<std::uint8_t> bytes;  // empty when nobody looks at the picture
    std::vector<TimecodeValue> timecodes;
    std::vector<RigPacket> packets;
    std::optional<RigHdr> hdr;
};

class LoopFeed {
public:
    // The player's side.
    void play(const RigMode& mode);
    void show(std::int64_t startUs, std::int64_t endUs, std::shared_ptr<const ShownFrame> frame);
    void sound(const std::int32_t* samples, std::size_t sampleFrames, int channels);
    void stop();

    // The capturer's side: the frame on the wire at `atUs`; none while the
    // player does not play. On the real-time clock a player a little late
    // with the frame is waited for.
    struct Seen {
        std::optional<RigMode> mode;
        std::shared_ptr<const ShownFrame> frame;
    };
    Seen at(std::int64_t atUs, bool waitForLate);
    // Takes `sampleFrames` of sound in `channels` channels; silence where none came.
    void takeSound(std::int32_t* out, std::size_t sampleFrames, int channels);

private:
    struct Shown {
        std::int64_t startUs, endUs;
        std::shared_ptr<const ShownFrame> frame;
    };
    std::mutex mutex_;
    std::condition_variable shown_;
    std::optional<RigMode> mode_;
    std::deque<Shown> recent_;
    std::deque<std::int32_t> sound_;
    int soundChannels_ = 2;
};

}  // namespace kvn::decklink::sim
