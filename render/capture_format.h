#pragma once
// The pixel formats a named capture is read back in. Rows run top to
// bottom without padding; YUV is limited-range BT.709.
#include <cstdint>

namespace kvn {

enum class CaptureFormat : int {
    Rgba = 0,          // R, G, B, A bytes with the view's premultiplied alpha (read-backs only)
    Bgra = 1,          // B, G, R, A, premultiplied
    Nv12 = 2,          // a luma plane, then interleaved Cb, Cr pairs at half width and height
    Uyvy = 3,          // packed 4:2:2: U, Y0, V, Y1 for every two pixels
    Bgrx = 4,          // B, G, R, 255
    BgraStraight = 5,  // B, G, R, A with straight alpha
};
// A number outside the list is recorded as Rgba.

}  // namespace kvn
