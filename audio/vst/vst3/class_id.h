#pragma once
// Class ids as text: 32 upper-case hexadecimal digits, the 16 bytes of the
// id in memory order (the GUID field order on Linux; see unknown.h). A
// module information file's "CID" and a preset made on another system name
// the same class with the same digits.
#include "audio/vst/vst3/unknown.h"

#include <optional>
#include <string>
#include <string_view>

namespace kvn::vst3 {

std::string uidText(const char* bytes);
inline std::string uidText(const Uid& id) { return uidText(id.data()); }

// Exactly 32 hexadecimal digits in either case; anything else gives none.
std::optional<Uid> uidFromText(std::string_view text);

}  // namespace kvn::vst3
