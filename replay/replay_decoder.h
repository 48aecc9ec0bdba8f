#pragma once
// Decodes one recorded packet (ProRes or Motion JPEG) of a camera recording
// to a picture; keeps its decoder open between packets of the same kind.
// Shared by playback, still pictures, export and fly-through renders. One
// thread at a time.
#include <cstdint>
#include <memory>
#include <vector>

class QImage;

namespace kvn {

struct VideoFrame;

class ReplayDecoder {
public:
    ReplayDecoder();
    ~ReplayDecoder();
    ReplayDecoder(const ReplayDecoder&) = delete;
    ReplayDecoder& operator=(const ReplayDecoder&) = delete;

    // The packet as a writable picture: planar 4:2:0 (I420) or NV12 as
    // decoded, anything else converted to NV12 at the same size. The frame
    // owns a clone of the decoded picture (no copy of the pixels) and keeps
    // the default colour description (BT.709, limited range, 8 bits);
    // false when the packet does not decode.
    bool decode(bool proRes, int profile, const std::vector<std::uint8_t>& packet, std::shared_ptr<VideoFrame>& out);

    // The packet as 24-bit RGB (BT.709, limited range read, full range
    // written); a null image when it does not decode.
    QImage decodeRgb(bool proRes, int profile, const std::vector<std::uint8_t>& packet);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvn
