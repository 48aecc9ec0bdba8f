#pragma once
// Payloads as text: upper-case hexadecimal, two digits a byte.
#include "devices/sdi/sdi_types.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kvn::sdi {

std::string hexByte(std::uint8_t byte);
// The first `max` bytes separated by single spaces, then " …" when there
// are more.
std::string hexDump(const Bytes& bytes, std::size_t max);
// Reads bytes written in hexadecimal: two digits make a byte; a digit alone
// before a separator (tab, space, comma, hyphen, colon) or the end makes one
// too; "0x" before a byte is skipped. Any other character is skipped and
// makes *ok false (when ok is given); the text is read to its end.
Bytes parseHex(std::string_view text, bool* ok);

}  // namespace kvn::sdi
