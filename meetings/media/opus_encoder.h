#pragma once
// The one Opus encoder of the program's return sound, the guest calls' and
// the meeting senders' alike: FFmpeg's "libopus" (the "audio" application,
// 20 ms frames), else FFmpeg's own Opus encoder, at 48 kHz stereo and
// 96 kbit/s, fed interleaved stereo floats in the sample format it takes.
// Its thread alone uses it.
#include <cstdint>
#include <functional>
#include <string>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace kvn::telemost {

// A float sample as signed 16-bit: clamped to -1..1, rounded.
int16_t toS16(float sample);

class OpusEncoder {
public:
    OpusEncoder() = default;
    OpusEncoder(const OpusEncoder&) = delete;
    OpusEncoder& operator=(const OpusEncoder&) = delete;
    ~OpusEncoder();

    // False when neither encoder exists or opens.
    bool open();
    const std::string& name() const { return name_; }
    // Samples per frame: the encoder's, 960 when it gives none.
    int frameSize() const { return frameSize_; }
    // One frame of frameSize() interleaved stereo samples stamped `pts`
    // (in samples); every packet it gives goes to `packet`. Nothing when
    // the frame cannot be written or the encoder refuses it.
    using PacketSink = std::function<void(const uint8_t* data, int size)>;
    void encode(const float* samples, int64_t pts, const PacketSink& packet);
    // End of stream: what the encoder still holds is dropped.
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

}  // namespace kvn::telemost
