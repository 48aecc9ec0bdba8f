#pragma once
// Decodes one recorded packet (ProRes or Motion JPEG) of a camera recording
// to a picture; keeps its decoder open between packets of the same kind.
// One thread at a time.
#include <cstdint>
#include <memory>
#include <vector>

class QImage;

namespace kvn {

class ReplayDecoder {
public:
    ReplayDecoder();
    ~ReplayDecoder();
    ReplayDecoder(const ReplayDecoder&) = delete;
    ReplayDecoder& operator=(const ReplayDecoder&) = delete;

    // The packet as 24-bit RGB (BT.709, limited range read, full range
    // written); a null image when it does not decode.
    QImage decodeRgb(bool proRes, int profile, const std::vector<std::uint8_t>& packet);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace kvn
