#pragma once
// A short VP8 stream for the receiver tests: pictures of a moving pattern
// encoded by libvpx (through FFmpeg), cut into RTP packets (RFC 7741).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvn::telemost::test {

struct EncodedPicture {
    std::vector<uint8_t> data;
    bool key = false;
};

// `count` pictures of width x height; a key frame wherever `keyEvery`
// divides the index (0: only the first).
std::vector<EncodedPicture> encodeVp8(int count, int width = 64, int height = 48, int keyEvery = 0);

// The pictures as RTP packets of at most `chunk` payload bytes after the
// descriptor, numbered from `firstSequence`, 3000 ticks (30/s) apart.
std::vector<std::vector<uint8_t>> packetizeVp8(const std::vector<EncodedPicture>& pictures, uint16_t firstSequence,
                                               uint32_t ssrc, size_t chunk = 300, uint8_t payloadType = 96);

}  // namespace kvn::telemost::test
