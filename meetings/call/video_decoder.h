#pragma once
// FFmpeg's H.264 decoder as a call receives with it (low delay, slice
// threads), and decoded pictures as the input's frames: 4:2:0 planar and
// NV12 wrapped without a copy, every other format through a cached scaler
// into NV12. The decode thread's own.
#include "meetings/call/h264_depacketizer.h"
#include "sources/source.h"

#include <cstdint>
#include <functional>
#include <memory>

struct AVFrame;

namespace kvn::call {

class ScalerCache;

// The picture as a frame; empty when it cannot be had.
FramePtr toFrame(const AVFrame* picture, ScalerCache& scalers);

class H264Decoder {
public:
    struct Picture {
        FramePtr frame;
        std::int64_t mediaUs = 0;
        bool broken = false;  // the decoder flagged errors in it
    };
    using Sink = std::function<void(Picture&& picture)>;
    enum class Result { Decoded, NoDecoder, Failed };

    H264Decoder();  // "Kavren Call: no H.264 decoder" once, when none opens
    ~H264Decoder();
    bool available() const;
    // One access unit at its media time; what the decoder returns goes to `sink`.
    Result decode(const AccessUnit& unit, std::int64_t mediaUs, const Sink& sink);
    // After a failure: everything buffered is dropped.
    void flush();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

class ScalerCache {
public:
    ScalerCache();
    ~ScalerCache();
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace kvn::call
