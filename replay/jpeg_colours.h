#pragma once
// What the replay's Motion JPEG pictures hold. A JPEG's colours are BT.601
// whatever a container says (FFmpeg's decoder, and the players built on it,
// read them so), and limited range only when the picture carries the
// comment "CS=ITU601". The recorder therefore turns the compositor's BT.709
// pictures into BT.601 and marks them; files of earlier builds hold BT.709
// limited-range pictures without the mark.
#include <cstdint>
#include <vector>

namespace kvn {

// NV12 (BT.709, limited range) at width x height (even) into the three
// planes of a BT.601 limited-range I420 picture. Each 2 x 2 block's luma
// moves by what its chroma sample says.
void nv12Bt709ToI420Bt601(const std::uint8_t* luma, const std::uint8_t* chroma, int width, int height,
                          std::uint8_t* y, int yStride, std::uint8_t* cb, int cbStride, std::uint8_t* cr,
                          int crStride);

// Whether a JPEG says that its picture is limited range.
bool jpegMarkedLimited(const std::vector<std::uint8_t>& jpeg);

// The JPEG with the limited-range comment after its start marker, when it
// has none; the coded picture is left as it is.
std::vector<std::uint8_t> withLimitedRangeMark(const std::vector<std::uint8_t>& jpeg);

}  // namespace kvn
