#pragma once
// The CEA-608 character repertoire in both directions, and the Latin
// transliteration of Cyrillic letters that CEA-608 cannot carry.
#include "devices/sdi/sdi_types.h"

#include <optional>
#include <string_view>

namespace kvn::sdi {

// The code point of a basic-set byte (7 bits); ten bytes differ from ASCII.
char32_t cea608FromByte(std::uint8_t byte);
// The code point of a special character (0x11 0x30..0x3F) or of an
// extended one (0x12 or 0x13 with 0x20..0x3F); 0 for any other pair.
char32_t cea608TwoByteChar(std::uint8_t first, std::uint8_t second);
// The CEA-608 form of a code point: a basic character (second byte 0), a
// special or extended two-byte code, or {0, 0} when it has none.
BytePair cea608Code(char32_t code);
// The Latin replacement of a Cyrillic letter ("Zh" for Ж; empty for the
// hard and soft signs, which are dropped); none for any other code point.
std::optional<std::string_view> transliterate(char32_t code);

}  // namespace kvn::sdi
