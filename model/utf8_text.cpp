#include "model/utf8_text.h"

#include <cstdint>
#include <cstring>

namespace kvn {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `i`, or 0 with `bad` set to the
// length of its maximal ill-formed subpart (at least 1).
size_t sequenceAt(std::string_view s, size_t i, size_t& bad)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    bad = 1;
    if (lead < 0x80)
        return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;  // overlong
        if (lead == 0xED)
            high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;  // overlong
        if (lead == 0xF4)
            high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if (i + k >= s.size())
            return 0;
        const unsigned char c = byte(i + k);
        const bool ok = k == 1 ? (c >= low && c <= high) : (c >= 0x80 && c <= 0xBF);
        if (!ok)
            return 0;
        bad = k + 1;
    }
    return length;
}

// Where the first ill-formed sequence at or after `from` starts (the size
// when there is none), with `bad` the length of its maximal subpart.
size_t wellFormedUpTo(std::string_view text, size_t from, size_t& bad)
{
    for (size_t i = from; i < text.size();) {
        // Runs of ASCII eight bytes at a time: long values are mostly ASCII.
        std::uint64_t word = 0;
        if (i + sizeof word <= text.size()) {
            std::memcpy(&word, text.data() + i, sizeof word);
            if ((word & 0x8080808080808080ull) == 0) {
                i += sizeof word;
                continue;
            }
        }
        const size_t n = sequenceAt(text, i, bad);
        if (n == 0)
            return i;
        i += n;
    }
    return text.size();
}

}  // namespace

bool isValidUtf8(std::string_view text)
{
    size_t bad = 0;
    return wellFormedUpTo(text, 0, bad) == text.size();
}

std::string validUtf8(std::string_view text)
{
    size_t replaced = 0;
    return validUtf8(text, replaced);
}

std::string validUtf8(std::string_view text, std::size_t& replaced)
{
    size_t bad = 0;
    size_t at = wellFormedUpTo(text, 0, bad);
    if (at == text.size())
        return std::string(text);
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t from = 0; from < text.size(); at = wellFormedUpTo(text, from, bad)) {
        out.append(text, from, at - from);  // the well-formed run before it
        if (at == text.size())
            break;
        out += kReplacement;
        ++replaced;
        from = at + bad;
    }
    return out;
}

}  // namespace kvn
