#pragma once
// Captured DeckLink frames as the compositor's pictures: '2vuy' wrapped
// without a copy (the driver's frame kept until the picture's last user
// lets go), 'BGRA' copied into a pooled buffer with opaque alpha, 'v210'
// converted to 8-bit UYVY (the top 8 bits of every component). YCbCr
// pictures are video range, Rec.601 up to 576 lines, else Rec.709.
// Capture thread.
#include "platform/decklink/codes.h"
#include "sources/video_frame.h"

#include <cstdint>

namespace kvn::decklink {

class IDeckLinkVideoInputFrame;

// The fewest row bytes a frame of that width needs in that format; 0 for
// a format that is not captured.
int minimumRowBytes(PixelFormat format, int width);
int colourSpaceForHeight(int height);

// One row: the components of each little-endian 32-bit word, top 8 bits,
// in order, until `width` × 2 bytes are written.
void v210RowToUyvy(const std::uint8_t* source, std::uint8_t* destination, int width);

// One more reference to the driver's frame, released with the holder's last copy.
std::shared_ptr<void> holdDriverFrame(IDeckLinkVideoInputFrame& frame);

// The picture of a frame whose bytes, size and row bytes were read (and
// checked against minimumRowBytes); the 2vuy picture holds a reference to `frame`.
FramePtr wrapUyvy(IDeckLinkVideoInputFrame& frame, std::uint8_t* bytes, int width, int height, int rowBytes);
FramePtr copyBgra(const std::uint8_t* bytes, int width, int height, int rowBytes);
FramePtr convertV210(const std::uint8_t* bytes, int width, int height, int rowBytes);

// Key frames as alpha planes (one byte a pixel, rows packed): a 'BGRA' key's
// green, or a UYVY key's video-range luma 16..235 stretched to 0..255.
void bgraKeyRow(const std::uint8_t* row, std::uint8_t* alpha, int width);
void uyvyKeyRow(const std::uint8_t* row, std::uint8_t* alpha, int width);

}  // namespace kvn::decklink
