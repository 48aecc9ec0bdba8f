#pragma once
// What a device's input connector sees at a time: the rig's signal (its
// raw frames and sound looped, its running timecode, packets and HDR
// metadata, changed by its timeline) or, while the device that loops to it
// plays, that device's playout.
#include "platform/decklink/sim/loop.h"
#include "platform/decklink/sim/rig.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace kvn::decklink::sim {

struct SignalSample {
    bool present = false;
    std::optional<RigMode> mode;
    std::uint32_t detected = 0;   // DetectedFormat bits
    std::int64_t frame = 0;       // the signal's frame number (rig signals)
    std::shared_ptr<const ShownFrame> looped;  // the frame on the loop cable
};

// What a frame's metadata says of its colours: the HDR metadata's colour
// space, else Rec.601 up to 576 lines and Rec.709 above.
ColourSpace colourSpaceOf(const std::optional<RigHdr>& hdr, std::int32_t height);

class Signal {
public:
    Signal(const RigDevice& device, std::shared_ptr<LoopFeed> loopIn);
    ~Signal();
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // At `sinceEpochUs` after the rig's capture epoch (host time `hostUs`).
    SignalSample sample(std::int64_t sinceEpochUs, std::int64_t hostUs, bool waitForLate) const;

    // The picture in `format` rows of `rowBytes`; black when it has none of this size.
    void picture(const SignalSample& sample, PixelFormat format, std::int32_t width, std::int32_t height,
                 std::int32_t rowBytes, std::uint8_t* out) const;
    std::vector<TimecodeValue> timecodes(const SignalSample& sample, bool highFrameRate) const;
    std::vector<RigPacket> packets(const SignalSample& sample) const;
    std::optional<RigHdr> hdr(const SignalSample& sample) const;
    // Sound of sample frames [first, first + count) of the signal, or the
    // next `count` off the loop cable, in `channels` channels.
    void sound(const SignalSample& sample, std::int64_t first, std::int32_t count, int channels,
               std::int32_t* out) const;

    std::int64_t clockOffsetUs() const { return signal_ ? signal_->clockOffsetUs : 0; }
    std::int64_t skewUs() const { return signal_ ? signal_->skewUs : 0; }

private:
    const std::optional<RigSignal>& signal_;
    const std::vector<RigMode>& modes_;
    std::shared_ptr<LoopFeed> loop_;
    int video_ = -1;
    int audio_ = -1;
};

}  // namespace kvn::decklink::sim
