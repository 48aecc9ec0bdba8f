/*
 * Reads and writes big-endian numbers byte by byte, so pointers need no alignment and the host's
 * byte order plays no part; callers guarantee enough bytes.
 */
#pragma once
// Big-endian fields of the packets the layer reads and writes.
#include <cstdint>

namespace kvn::rtc::detail {

inline uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
// Bytes 01 02 03 give 0x010203; the result's top byte is 0.
inline uint32_t read24(const uint8_t* p) { return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]; }
inline uint32_t read32(const uint8_t* p) { return uint32_t(read16(p)) << 16 | read16(p + 2); }

inline void write16(uint8_t* p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}
inline void write32(uint8_t* p, uint32_t value)
{
    write16(p, static_cast<uint16_t>(value >> 16));
    write16(p + 2, static_cast<uint16_t>(value));
}

}  // namespace kvn::rtc::detail
