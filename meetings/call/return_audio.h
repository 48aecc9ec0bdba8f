#pragma once
// The return sound of a call: what its thread takes from the call's
// mix-minus tap, and the Opus encoder it feeds (its thread alone uses it).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace kvn {
struct AudioTap;
class ReturnTapPass;
}

namespace kvn::call {

// The return path's pass over a call's tap (audio/return_tap.h): more than
// 200 ms waiting is first cut to its newest 40 ms.
std::unique_ptr<ReturnTapPass> makeReturnTapPass();
// Appends what waits in the tap to `pending` as interleaved stereo (the
// first channel twice for a one-channel tap). Audio consumer thread.
void drainReturnTap(AudioTap& tap, ReturnTapPass& pass, std::vector<float>& pending);

class ReturnAudioEncoder {
public:
    ReturnAudioEncoder() = default;
    ReturnAudioEncoder(const ReturnAudioEncoder&) = delete;
    ReturnAudioEncoder& operator=(const ReturnAudioEncoder&) = delete;
    ~ReturnAudioEncoder();

    // FFmpeg's "libopus", else its own Opus encoder: 48 kHz stereo at
    // 96 kbit/s. False when neither opens.
    bool open();
    const std::string& name() const { return name_; }
    int frameSize() const { return frameSize_; }
    // One frame of frameSize() interleaved stereo samples stamped `pts`
    // (samples); every packet it gives goes to `packet`.
    using PacketSink = std::function<void(const std::uint8_t* data, int size)>;
    void encode(const float* samples, std::int64_t pts, const PacketSink& packet);
    // The packets still inside are dropped.
    void flush();

private:
    void fill(const float* samples);
    void drain(const PacketSink& packet);

    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    std::string name_;
    int frameSize_ = 960;
};

}  // namespace kvn::call
