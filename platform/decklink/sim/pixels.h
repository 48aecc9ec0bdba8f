#pragma once
// Pictures in the card's three pixel formats ('2vuy', 'v210', 'BGRA'),
// converted the way a card's colour converter would: video-range Y Cb Cr
// with Rec.709 above 576 lines and Rec.601 up to them; 8 bits become 10 by
// times four and 10 bits become 8 by their top bits.
#include "platform/decklink/codes.h"

#include <cstdint>

namespace kvn::decklink::sim {

void convertPicture(PixelFormat from, const std::uint8_t* source, std::int32_t sourceRowBytes, PixelFormat to,
                    std::uint8_t* target, std::int32_t targetRowBytes, std::int32_t width, std::int32_t height);

// Video-range black (opaque black in BGRA).
void fillBlack(PixelFormat format, std::uint8_t* target, std::int32_t rowBytes, std::int32_t width, std::int32_t height);

}  // namespace kvn::decklink::sim
