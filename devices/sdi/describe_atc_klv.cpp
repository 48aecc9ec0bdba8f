// Read-only kinds: ancillary time code (SMPTE 12-2) and KLV metadata (SMPTE
// 336 items in RP 214 packets).
#include "devices/sdi/anc_describe.h"
#include "devices/sdi/hex_text.h"
#include "devices/sdi/timecode.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

namespace kvn::sdi {

namespace {

struct AtcKind {
    int dbb1;
    const char* name;
};

constexpr AtcKind kAtcKinds[] = {{0, "LTC"}, {1, "VITC1"}, {2, "VITC2"}, {6, "local LTC"}, {7, "local VITC"}};

constexpr std::size_t kAtcSize = 16;
constexpr std::size_t kKlvKeySize = 16;
constexpr std::uint8_t kUniversalLabel[4] = {0x06, 0x0E, 0x2B, 0x34};
constexpr std::uint8_t kUasDatalink[5] = {0x02, 0x0B, 0x01, 0x01, 0x0E};  // key bytes 4..8

std::string atcKind(int dbb1)
{
    const auto it = std::find_if(std::begin(kAtcKinds), std::end(kAtcKinds), [dbb1](const AtcKind& k) { return k.dbb1 == dbb1; });
    // An unlisted type is still shown, by its hex value, for example "type 0x05".
    return it != std::end(kAtcKinds) ? it->name : "type 0x" + hexByte(static_cast<std::uint8_t>(dbb1));
}

// Bit 3 of eight payload bytes, the first as the least significant bit.
int distributedBits(const Bytes& p, std::size_t from)
{
    // Collects one byte spread over eight: if only the first has bit 3 set the result is 1, if
    // only the second, 2. The caller makes sure that from + 8 bytes exist.
    int v = 0;
    for (std::size_t i = 0; i < 8; ++i)
        v |= ((p[from + i] >> 3) & 1) << i;
    return v;
}

}  // namespace

Json describeAtc(const Bytes& p)
{
    // Too short for a whole time code: the null JSON tells the caller there is no description, and
    // the fixed indexes below stay in range.
    if (p.size() < kAtcSize)
        return nullptr;
    // The time code sits in the upper nibbles: even bytes carry the time digits and flags, odd
    // bytes the user bits.
    const auto high = [&p](std::size_t i) { return p[i] >> 4; };
    Timecode tc;
    // Units first, then tens. The masks cut off flags sharing the tens nibble: with p[0] = 0x40
    // and p[2] = 0x60, frames are 4 + 2 * 10 = 24 and the 0x40 bit sets dropFrame.
    tc.frames = high(0) + (high(2) & 3) * 10;
    tc.seconds = high(4) + (high(6) & 7) * 10;
    tc.minutes = high(8) + (high(10) & 7) * 10;
    tc.hours = high(12) + (high(14) & 3) * 10;
    tc.dropFrame = p[2] & 0x40;
    tc.colorFrame = p[2] & 0x80;
    tc.valid = true;
    std::uint32_t userBits = 0;
    // Bytes 1, 3, 5 up to 15 give the eight groups, the first one as the lowest nibble.
    for (std::size_t group = 0; group < 8; ++group)
        userBits |= std::uint32_t(high(2 * group + 1)) << (4 * group);
    const int dbb1 = distributedBits(p, 0);
    const int dbb2 = distributedBits(p, 8);
    const std::string kind = atcKind(dbb1);
    const std::string timecode = timecodeText(tc);
    const std::string bits = userBitsText(userBits);
    return {{"format", "ATC"}, {"timecode", timecode}, {"kind", kind}, {"userBits", bits},
            {"dbb1", dbb1},    {"dbb2", dbb2},         {"text", "ATC " + kind + " " + timecode + ", user bits " + bits}};
}

Json describeKlv(const Bytes& p)
{
    Json items = Json::array();
    const std::size_t n = p.size();
    std::size_t at = 0;
    // An item needs its 16 key bytes and at least one length byte, so p[q++] below cannot run past
    // the end.
    while (n > kKlvKeySize && at + kKlvKeySize + 1 <= n) {
        if (!std::equal(std::begin(kUniversalLabel), std::end(kUniversalLabel), p.begin() + static_cast<std::ptrdiff_t>(at))) {
            // No key starts here, so the search moves on by one byte; this steps over leading
            // bytes and finds the next key after unknown data.
            ++at;
            continue;
        }
        const Bytes key(p.begin() + static_cast<std::ptrdiff_t>(at), p.begin() + static_cast<std::ptrdiff_t>(at + kKlvKeySize));
        std::size_t q = at + kKlvKeySize;
        std::uint64_t length = p[q++];
        // Below 0x80 the byte is the length itself. The bytes 0x82 0x01 0x00 announce two length
        // bytes and give 256.
        if (length >= 0x80) {
            // Long form: the low bits count the length bytes. A count past
            // the payload reads what is there; a value past 64 bits saturates.
            const std::size_t count = length & 0x7F;
            length = 0;
            for (std::size_t i = 0; i < count && q < n; ++i, ++q) {
                // The test comes before the shift: once the top byte is in use, another shift
                // would lose it. A saturated value stays saturated and ends the walk below.
                length = length > (std::numeric_limits<std::uint64_t>::max() >> 8)
                             ? std::numeric_limits<std::uint64_t>::max()
                             : length << 8 | p[q];
            }
        }
        const bool uas = std::equal(std::begin(kUasDatalink), std::end(kUasDatalink), key.begin() + 4);
        items.push_back({{"key", hexDump(key, 256)}, {"length", length}, {"name", uas ? "MISB ST 0601 UAS datalink" : ""}});
        // q is at most n here, so n - q cannot wrap, while q + length could overflow. The item has
        // already been listed with the length it declares, even if the payload holds less.
        if (length >= n - q)
            break;  // the value reaches the payload's end
        // length is now smaller than what remains, so the cast loses nothing and at stays inside
        // the payload.
        at = q + static_cast<std::size_t>(length);
    }
    std::string text = "KLV: " + std::to_string(items.size()) + " item(s)";
    if (!items.empty())
        text += ", first key " + items.front()["key"].get<std::string>();
    return {{"format", "KLV"}, {"items", items}, {"text", text}};
}

}  // namespace kvn::sdi
