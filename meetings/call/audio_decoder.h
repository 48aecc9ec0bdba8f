#pragma once
// A call's received Opus as 48 kHz interleaved stereo float, whatever
// layout the peer sends (a mono stream arrives as two equal channels).
// Made on the first audio packet; without a decoder packets are only counted.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace kvn::call {

class AudioDecoder {
public:
    using Sink = std::function<void(const float* samples, int frames)>;

    AudioDecoder();
    ~AudioDecoder();
    // One RTP payload; each decoded block goes to `sink`. Garbage gives nothing.
    void decode(const std::uint8_t* payload, std::size_t size, const Sink& sink);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvn::call
