/*
 * Builds one RTP packet as bytes from a set of header fields and a payload, so that a test names
 * just the fields it cares about. The parts are appended in wire order, numbers high byte first,
 * and the caller owns the returned vector. Field values are not checked; a test that wants a
 * broken packet alters the bytes afterwards.
 */
#pragma once
// RTP packets for the tests, written field by field.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvn::telemost::test {

// Tests fill this with designated initializers, which must follow the order of declaration, so
// moving a member breaks them.
struct RtpFields {
    uint8_t payloadType = 96;
    bool marker = false;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0x1234;
    std::vector<uint32_t> csrcs;
    std::vector<uint8_t> extension;  // the extension block's elements (profile 0xBEDE), padded to words
    uint8_t padding = 0;             // padding bytes at the end (the last holds the count)
};

inline std::vector<uint8_t> rtpPacket(const RtpFields& f, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> out;
    // The CSRC count takes the low four bits, so `csrcs` may hold 15 entries at most.
    out.push_back(uint8_t(0x80 | (f.padding ? 0x20 : 0) | (f.extension.empty() ? 0 : 0x10) | f.csrcs.size()));
    out.push_back(uint8_t((f.marker ? 0x80 : 0) | (f.payloadType & 0x7F)));
    out.push_back(uint8_t(f.sequence >> 8));
    out.push_back(uint8_t(f.sequence));
    for (uint32_t word : {f.timestamp, f.ssrc})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(word >> shift));
    for (uint32_t csrc : f.csrcs)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(uint8_t(csrc >> shift));
    if (!f.extension.empty()) {
        std::vector<uint8_t> elements = f.extension;
        while (elements.size() % 4)
            elements.push_back(0);
        // The length counts words without the extension's own 4-byte header: three element bytes
        // are filled up to four and give 1.
        const size_t words = elements.size() / 4;
        out.insert(out.end(), {0xBE, 0xDE, uint8_t(words >> 8), uint8_t(words)});
        out.insert(out.end(), elements.begin(), elements.end());
    }
    out.insert(out.end(), payload.begin(), payload.end());
    // The count includes its own byte: 3 gives 0, 0, 3. Zero must skip this, as there is no byte
    // to hold the count.
    if (f.padding) {
        out.insert(out.end(), f.padding - 1, 0);
        out.push_back(f.padding);
    }
    return out;
}

}  // namespace kvn::telemost::test
