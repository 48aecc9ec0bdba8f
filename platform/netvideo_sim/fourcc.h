#pragma once
// The picture layouts the stand-in runtimes carry, by four-character code:
// how many bytes a picture of a size takes, the row stride it has without
// padding, and the codes' texts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvn::netsim {

// The code of four characters, first character in the lowest byte ("UYVY").
std::uint32_t fourccOf(std::string_view text);
// Its four characters.
std::string fourccText(std::uint32_t fourcc);

// The stride of the first plane of an unpadded picture; 0 for a code
// this table does not know.
int naturalStride(std::uint32_t fourcc, int width);
// Bytes of a picture whose first plane has rows of `stride` bytes (the
// other planes following it as the code lays them out); 0 when unknown.
std::size_t pictureBytes(std::uint32_t fourcc, int width, int height, int stride);

}  // namespace kvn::netsim
