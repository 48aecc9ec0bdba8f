/*
 * Walks the attributes of a STUN message, without changing or keeping anything, to find the user
 * fragment it is addressed to.
 */
#include "platform/rtc/impl/stun_peek.h"

#include "platform/rtc/impl/bytes.h"
#include "platform/rtc/rtp_packets.h"

namespace kvn::rtc::detail {

namespace {
constexpr uint32_t kMagicCookie = 0x2112A442;
constexpr uint16_t kUsername = 0x0006;
constexpr size_t kStunHeader = 20;
}  // namespace

std::string stunUsernameFragment(const uint8_t* data, size_t size)
{
    if (classifyPacket(data, size) != PacketKind::Stun || size < kStunHeader || read32(data + 4) != kMagicCookie ||
        size_t(read16(data + 2)) + kStunHeader != size)
        return {};
    for (size_t at = kStunHeader; at + 4 <= size;) {
        const uint16_t type = read16(data + at);
        const size_t length = read16(data + at + 2);
        if (at + 4 + length > size)
            break;
        if (type == kUsername) {
            const std::string username(reinterpret_cast<const char*>(data + at + 4), length);
            return username.substr(0, username.find(':'));
        }
        // Attributes are padded to 4 bytes but their length field leaves the padding out: a length
        // of 5 moves on by 4 + 8 = 12 bytes.
        at += 4 + ((length + 3) & ~size_t(3));
    }
    return {};
}

}  // namespace kvn::rtc::detail
