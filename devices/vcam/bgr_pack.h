#pragma once
// BGRA pictures packed to 24-bit BGR for the cameras: the fourth byte of
// every pixel dropped, rows in order without padding. The SSSE3 form packs
// four pixels with one byte shuffle while two more pixels follow (so its
// 16-byte stores stay inside the buffer); packBgr picks it once per process
// when the processor has SSSE3.
#include <cstddef>
#include <cstdint>

namespace kvn::vcam {

void packBgrScalar(const std::uint8_t* bgra, std::uint8_t* bgr, std::size_t pixels);
void packBgrSsse3(const std::uint8_t* bgra, std::uint8_t* bgr, std::size_t pixels);
void packBgr(const std::uint8_t* bgra, std::uint8_t* bgr, std::size_t pixels);
bool hasSsse3();

}  // namespace kvn::vcam
