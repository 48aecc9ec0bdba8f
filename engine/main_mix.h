#pragma once
// How the engine names a mix: the main mix by kMainMix, a Mix input by its
// key (a UUID text, never equal to it).
#include <string_view>

namespace kvn {

inline constexpr char kMainMix[] = "main";

inline bool isMainMix(std::string_view mix) { return mix == kMainMix; }

}  // namespace kvn
