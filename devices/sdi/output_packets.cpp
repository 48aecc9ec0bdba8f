/*
 * Assembles caption (CDP) and teletext (SDP) packets byte by byte: header, optional sections, then
 * a footer that repeats the sequence number. Both builders leave zeros for the length and the
 * checksum and call the same sealing step last, once the size is final. Input beyond what a packet
 * can hold is left out, so a caller has to split longer lists itself. The rate helpers translate
 * between frame rates and the code in the CDP header.
 */
#include "devices/sdi/output_packets.h"
#include "devices/sdi/timecode.h"

#include <algorithm>
#include <cmath>

namespace kvn::sdi {

namespace {

// The nominal rates of the CDP frame-rate codes 1..8.
constexpr double kCdpRates[] = {24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};
constexpr std::size_t kMaxTriples = 31;  // cc_count has five bits
constexpr std::size_t kSdpDescriptors = 5;

// Two decimal digits, the tens kept to the field's bits.
std::uint8_t bcd(int value, int tensMask)
{
    // Clamped so that both digits stay decimal. 59 with mask 7 gives 0x59.
    value = std::clamp(value, 0, 99);
    return static_cast<std::uint8_t>(((value / 10) & tensMask) << 4 | (value % 10));
}

// Fills the length byte and makes every byte sum to 0 modulo 256 (the CDP
// and the SDP share this footer).
void sealPacket(Bytes& packet)
{
    // The length has to be in place before the sum, which covers it.
    packet[2] = static_cast<std::uint8_t>(packet.size());
    unsigned sum = 0;
    for (std::size_t i = 0; i + 1 < packet.size(); ++i)
        sum += packet[i];
    // Sum 0x1F3 gives 0x0D, as 0xF3 + 0x0D is 0x100. The last byte must still be a placeholder
    // here, because it is overwritten.
    packet.back() = static_cast<std::uint8_t>(-sum & 0xFF);
}

}  // namespace

int cdpRateCode(double fps)
{
    for (std::size_t i = 0; i < std::size(kCdpRates); ++i) {
        // The tolerance is just under the 0.024 between 23.976 and 24, yet the ranges overlap:
        // 23.99 fits both and gets code 1, the first match.
        if (std::fabs(fps - kCdpRates[i]) < 0.02)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

double cdpRateFps(int rateCode)
{
    return rateCode >= 1 && rateCode <= 8 ? kCdpRates[rateCode - 1] : 0;
}

Bytes buildCdp(const std::vector<CcTriple>& triples, int rateCode, std::uint16_t sequence, const Timecode* timecode)
{
    const bool withTimecode = timecode && timecode->valid;
    const std::size_t count = std::min(triples.size(), kMaxTriples);
    std::uint8_t flags = 0x41;  // cc_data present, reserved bit
    if (withTimecode)
        flags |= 0x80;
    // Looks only at the triples that will be sent. One counts when its valid bit (0x04) is set and
    // its type is 2 or 3 (bit 0x02).
    const bool serviceActive = std::any_of(triples.begin(), triples.begin() + count,
                                           [](const CcTriple& t) { return (t[0] & 0x04) && (t[0] & 0x02); });
    if (serviceActive)
        flags |= 0x02;
    const auto high = static_cast<std::uint8_t>(sequence >> 8);
    const auto low = static_cast<std::uint8_t>(sequence & 0xFF);

    Bytes cdp{0x96, 0x69, 0, static_cast<std::uint8_t>((rateCode & 0x0F) << 4 | 0x0F), flags, high, low};
    if (withTimecode) {
        const Timecode& tc = *timecode;
        cdp.push_back(0x71);
        cdp.push_back(0xC0 | bcd(tc.hours, 3));
        cdp.push_back(0x80 | bcd(tc.minutes, 7));
        cdp.push_back((tc.fieldMark ? 0x80 : 0) | bcd(tc.seconds, 7));
        cdp.push_back((tc.dropFrame ? 0x80 : 0) | bcd(tc.frames, 3));
    }
    cdp.push_back(0x72);
    // The count sits in the low five bits: 20 triples give 0xF4. More than 31 would spill into the
    // marker bits.
    cdp.push_back(static_cast<std::uint8_t>(0xE0 | count));
    for (std::size_t i = 0; i < count; ++i)
        cdp.insert(cdp.end(), triples[i].begin(), triples[i].end());
    cdp.insert(cdp.end(), {0x74, high, low, 0});
    sealPacket(cdp);
    return cdp;
}

Bytes buildSdp(const std::vector<TeletextPacket>& packets, std::uint16_t sequence)
{
    const std::size_t n = std::min(packets.size(), kSdpDescriptors);
    Bytes sdp{0x51, 0x15, 0, 0x02};
    // All five descriptor bytes are written, zero for an unused slot, so the packets start at byte
    // 9 whatever their number.
    for (std::size_t j = 0; j < kSdpDescriptors; ++j)
        sdp.push_back(j < n ? static_cast<std::uint8_t>(0x80 | (7 + j)) : 0);
    for (std::size_t j = 0; j < n; ++j)
        sdp.insert(sdp.end(), packets[j].begin(), packets[j].end());
    sdp.push_back(0x74);
    sdp.insert(sdp.end(), {static_cast<std::uint8_t>(sequence >> 8), static_cast<std::uint8_t>(sequence & 0xFF)});
    sdp.push_back(0);
    sealPacket(sdp);
    return sdp;
}

}  // namespace kvn::sdi
