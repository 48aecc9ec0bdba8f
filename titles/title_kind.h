#pragma once
// The type name of Title inputs, by which the titles find their own inputs.
#include <string_view>

namespace kvn {

inline constexpr std::string_view kTitleType = "Title";

}  // namespace kvn
