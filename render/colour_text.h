#pragma once
// Colour texts: "#RRGGBB" or "#RGB"; a text that does not read gives black.
#include <array>
#include <string_view>

namespace kvn {

// Red, green and blue, 0..1.
std::array<float, 3> colourFromText(std::string_view text);

}  // namespace kvn
