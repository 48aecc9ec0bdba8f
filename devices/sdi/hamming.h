#pragma once
// The Hamming codes of teletext (ETS 300 706): a single-bit error is
// corrected, anything worse fails.
#include <array>
#include <cstdint>

namespace kvn::sdi {

// The code word of 0..15 (the low four bits of `value`).
std::uint8_t hamming84Encode(int value);
// Hamming 24/18 of the low 18 bits of `data`, least significant byte first.
std::array<std::uint8_t, 3> hamming2418Encode(std::uint32_t data);

// 0..15, or -1.
int hamming84Decode(std::uint8_t byte);
// Three bytes, least significant bit first: the 18 data bits D1..D18 in
// bits 0..17, or -1.
int hamming2418Decode(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);

}  // namespace kvn::sdi
