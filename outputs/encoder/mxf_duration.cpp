#include "outputs/encoder/mxf_duration.h"

#include <cstring>
#include <unistd.h>

namespace kvn::enc {

namespace {

// SMPTE keys, as FFmpeg's muxer writes them: 16 bytes whose first four are
// the SMPTE label; then a BER length and the value.
constexpr unsigned char kLabel[] = {0x06, 0x0E, 0x2B, 0x34};
constexpr std::size_t kKeySize = 16;
// The header metadata's sets are local sets (two-byte tags and lengths);
// Duration is the static tag 0x0202 with an 8-byte value.
constexpr unsigned kDurationTag = 0x0202;
constexpr unsigned kDurationSize = 8;

bool isPartitionPack(const unsigned char* key) { return key[4] == 0x02 && key[5] == 0x05 && key[13] == 0x02; }
bool isPrimerPack(const unsigned char* key) { return key[4] == 0x02 && key[5] == 0x05 && key[13] == 0x05; }
bool isLocalSet(const unsigned char* key) { return key[4] == 0x02 && key[5] == 0x53; }
bool isFill(const unsigned char* key)
{
    constexpr unsigned char fill[] = {0x03, 0x01, 0x02, 0x10, 0x01};
    return key[4] == 0x01 && key[5] == 0x01 && std::memcmp(key + 8, fill, sizeof fill) == 0;
}

// A BER length at `at`; false past the end or for one of over 8 bytes.
bool readLength(const std::vector<unsigned char>& bytes, std::size_t& at, std::uint64_t& length)
{
    if (at >= bytes.size())
        return false;
    const unsigned char first = bytes[at++];
    if (first < 0x80) {
        length = first;
        return true;
    }
    const std::size_t count = first & 0x7F;
    if (count == 0 || count > 8 || bytes.size() - at < count)
        return false;
    length = 0;
    for (std::size_t i = 0; i < count; ++i)
        length = (length << 8) | bytes[at++];
    return true;
}

std::uint64_t bigEndian(const unsigned char* bytes, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The unknown durations of one local set's items.
void collectDurations(const std::vector<unsigned char>& bytes, std::size_t at, std::size_t end,
                      std::vector<std::int64_t>& slots)
{
    while (end - at >= 4) {
        const auto tag = unsigned(bigEndian(&bytes[at], 2));
        const auto size = std::size_t(bigEndian(&bytes[at + 2], 2));
        at += 4;
        if (end - at < size)
            return;
        if (tag == kDurationTag && size == kDurationSize && bigEndian(&bytes[at], size) == ~std::uint64_t(0))
            slots.push_back(std::int64_t(at));
        at += size;
    }
}

}  // namespace

std::vector<std::int64_t> mxfDurationSlots(const std::vector<unsigned char>& head)
{
    std::vector<std::int64_t> slots;
    std::size_t at = 0;
    bool first = true;
    while (head.size() - at > kKeySize) {
        const unsigned char* key = &head[at];
        if (std::memcmp(key, kLabel, sizeof kLabel) != 0)
            break;
        std::size_t value = at + kKeySize;
        std::uint64_t length = 0;
        if (!readLength(head, value, length) || length > head.size() - value)
            break;
        // The header partition's pack, then its primer pack, metadata sets
        // and fill; its end is the first item of another kind.
        if (first ? !isPartitionPack(key) : !(isPrimerPack(key) || isLocalSet(key) || isFill(key)))
            break;
        if (isLocalSet(key))
            collectDurations(head, value, value + std::size_t(length), slots);
        first = false;
        at = value + std::size_t(length);
    }
    return slots;
}

bool stateMxfDuration(int fd, const std::vector<std::int64_t>& slots, std::int64_t editUnits)
{
    unsigned char value[kDurationSize];
    for (std::size_t i = 0; i < kDurationSize; ++i)
        value[i] = static_cast<unsigned char>(std::uint64_t(editUnits) >> (8 * (kDurationSize - 1 - i)));
    bool written = fd >= 0;
    for (const std::int64_t slot : slots)
        written = written && ::pwrite(fd, value, sizeof value, off_t(slot)) == ssize_t(sizeof value);
    return written;
}

}  // namespace kvn::enc
