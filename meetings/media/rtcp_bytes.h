/*
 * Works byte by byte, so host byte order and alignment do not matter. The readers check no length:
 * the caller guarantees 2 or 4 bytes. The writers append and drop higher bits, so putU16 of
 * 0x12345 appends 23 45.
 */
#pragma once
// Big-endian reading and writing for the RTCP this layer reads and writes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvn::telemost {

inline uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t readU32(const uint8_t* p)
{
    // Widened before shifting, since a byte promoted to int could be shifted into the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void putU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value));
}
inline void putU24(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value >> 16));
    putU16(out, value);
}
inline void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    putU16(out, value >> 16);
    putU16(out, value);
}

}  // namespace kvn::telemost
