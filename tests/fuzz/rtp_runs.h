#pragma once
// A fuzz input that is a run of received RTP (or RTCP) packets, as the
// seeds taken from captures hold them (seeds_from_capture.py): each record
// is two length bytes (big-endian), one byte of arrival step in
// milliseconds, then the packet. A record that runs past the input ends it.
#include <cstddef>
#include <cstdint>

namespace kvn::fuzz {

template <typename Each>
void forEachPacket(const std::uint8_t* data, std::size_t size, Each each)
{
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::size_t length = std::size_t(data[at]) << 8 | data[at + 1];
        const int stepMs = data[at + 2];
        at += 3;
        if (length > size - at)
            return;
        each(data + at, length, stepMs);
        at += length;
    }
}

}  // namespace kvn::fuzz
