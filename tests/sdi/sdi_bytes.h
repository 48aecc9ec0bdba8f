#pragma once
// Helpers of the SDI codec tests: byte sequences written as hexadecimal text.
#include "devices/sdi/hex_text.h"

#include <deque>
#include <string>

namespace kvn::sdi::test {

inline Bytes bytes(const char* hex)
{
    return parseHex(hex, nullptr);
}

inline std::string hex(const Bytes& b)
{
    return hexDump(b, b.size());
}

template <class Container>
std::string hexOf(const Container& items)
{
    std::string out;
    for (const auto& item : items) {
        for (const auto byte : item) {
            if (!out.empty())
                out += ' ';
            out += hexByte(byte);
        }
    }
    return out;
}

}  // namespace kvn::sdi::test
