#pragma once
// Received sound: Opus over RTP (RFC 7587, one Opus packet a payload)
// decoded by FFmpeg's Opus decoder (48 kHz, stereo) and converted to 48 kHz
// interleaved stereo float, whatever layout the peer sends (a mono stream
// arrives as two equal channels). The one Opus depacketizer and decoder of
// the received calls and meetings; its owner makes it at the first packet
// and guards it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct AVFrame;
struct SwrContext;

namespace kvn::telemost {

// Decoded sound of any layout, format and rate to 48 kHz interleaved
// stereo float; a new resampler whenever the input's format, rate or
// channel count changes.
class SoundConverter {
public:
    SoundConverter() = default;
    SoundConverter(const SoundConverter&) = delete;
    SoundConverter& operator=(const SoundConverter&) = delete;
    ~SoundConverter();

    // The frame's sound in `out` (2 floats a frame); the frame count, 0
    // when it could not be converted.
    size_t convert(const AVFrame& frame, std::vector<float>& out);
    // Resamplers made so far.
    int resamplers() const { return made_; }

private:
    SwrContext* resampler_ = nullptr;
    int format_ = -1;
    int rate_ = 0;
    int channels_ = 0;
    int made_ = 0;
};

class OpusDecoder {
public:
    using Sink = std::function<void(const float* samples, size_t frames)>;

    // Without FFmpeg's decoder (or when it does not open) nothing is heard.
    OpusDecoder();
    ~OpusDecoder();
    OpusDecoder(const OpusDecoder&) = delete;
    OpusDecoder& operator=(const OpusDecoder&) = delete;

    bool available() const;
    // One payload; each decoded block goes to `sink` before this returns.
    // An empty payload, or one the decoder refuses, gives nothing.
    void decode(const uint8_t* payload, size_t size, const Sink& sink);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvn::telemost
