// Reading a CDP: the header, the sections (time code, cc_data, service
// information, future sections) up to the footer, and the checksum.
#include "devices/sdi/cdp.h"
#include "devices/sdi/output_packets.h"

#include <algorithm>
#include <cstdio>

namespace kvn::sdi {

namespace {

constexpr std::uint8_t kTimecodeSection = 0x71;
constexpr std::uint8_t kCcDataSection = 0x72;
constexpr std::uint8_t kServiceInfoSection = 0x73;
constexpr std::uint8_t kFooter = 0x74;
// Ids from here to kLastFutureSection have no meaning to this parser, but a length byte follows
// them, so the walk can step over them. Any other id it does not know stops the walk.
constexpr std::uint8_t kFirstFutureSection = 0x75;
constexpr std::uint8_t kLastFutureSection = 0xEF;

}  // namespace

// Walks the sections with one index, i, which each branch moves past its own section: a time code
// at 7 takes five bytes, so the next id is read at 12.
CdpInfo parseCdp(const Bytes& payload)
{
    CdpInfo info;
    const std::size_t n = payload.size();
    // Seven bytes is the least that lets the header reads below, up to payload[6], stay inside the
    // payload.
    if (n < 7 || payload[0] != 0x96 || payload[1] != 0x69) {
        info.error = "not a CDP";
        return info;
    }
    const std::size_t cdpLength = payload[2];
    // The length byte can claim more than arrived, so the walk stops at whichever end comes first.
    const std::size_t end = std::min(n, cdpLength);
    info.rateCode = payload[3] >> 4;
    info.fps = cdpRateFps(info.rateCode);
    info.sequence = static_cast<std::uint16_t>(payload[5] << 8 | payload[6]);

    std::size_t i = 7;
    while (i < end) {
        const std::uint8_t id = payload[i];
        if (id == kTimecodeSection) {
            if (i + 5 > n)
                break;
            const std::uint8_t b1 = payload[i + 1], b2 = payload[i + 2], b3 = payload[i + 3], b4 = payload[i + 4];
            info.hasTimecode = true;
            // Digits are packed two to a byte, and the masks keep flag bits out of the tens: 0x23
            // gives 3 + 2 * 10 = 23.
            info.timecode.hours = (b1 & 0x0F) + ((b1 >> 4) & 3) * 10;
            info.timecode.minutes = (b2 & 0x0F) + ((b2 >> 4) & 7) * 10;
            info.timecode.seconds = (b3 & 0x0F) + ((b3 >> 4) & 7) * 10;
            info.timecode.fieldMark = (b3 & 0x80) != 0;
            info.timecode.frames = (b4 & 0x0F) + ((b4 >> 4) & 3) * 10;
            info.timecode.dropFrame = (b4 & 0x80) != 0;
            info.timecode.valid = true;
            i += 5;
        } else if (id == kCcDataSection) {
            if (i + 2 > n)
                break;
            // Only the low five bits count triples: 0xF4 gives 20, which is 60 bytes.
            const int count = payload[i + 1] & 0x1F;
            i += 2;
            for (int k = 0; k < count && i + 3 <= n; ++k, i += 3)
                info.cc.push_back({payload[i], payload[i + 1], payload[i + 2]});
        } else if (id == kServiceInfoSection) {
            if (i + 2 > n)
                break;
            // Each service entry takes seven bytes: a low nibble of 2 skips 2 + 14 = 16.
            i += 2 + std::size_t(payload[i + 1] & 0x0F) * 7;
        } else if (id == kFooter) {
            break;
        } else if (id >= kFirstFutureSection && id <= kLastFutureSection) {
            if (i + 2 > n)
                break;
            i += 2 + std::size_t(payload[i + 1]);
        } else {
            char text[32];
            std::snprintf(text, sizeof text, "unknown section %02X", unsigned(id));
            info.error = text;
            break;
        }
    }

    // The sum needs the complete packet, so a cut one goes unchecked; bytes after cdpLength are
    // left out. A mismatch replaces an unknown-section error.
    if (cdpLength <= n) {
        unsigned sum = 0;
        for (std::size_t k = 0; k < cdpLength; ++k)
            sum += payload[k];
        if (sum % 256 != 0)
            info.error = "checksum";
    }
    info.ok = true;
    return info;
}

}  // namespace kvn::sdi
