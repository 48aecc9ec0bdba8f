#pragma once
// The Hamming codes of teletext (ETS 300 706): a single-bit error is
// corrected, anything worse fails.
#include <cstdint>

namespace kvn::sdi {

// 0..15, or -1.
int hamming84Decode(std::uint8_t byte);
// Three bytes, least significant bit first: the 18 data bits D1..D18 in
// bits 0..17, or -1.
int hamming2418Decode(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2);

}  // namespace kvn::sdi
