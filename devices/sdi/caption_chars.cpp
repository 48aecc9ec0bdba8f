// The repertoire tables: the basic-set bytes that differ from ASCII, the
// special and the two extended sets (32 code points per second byte
// 0x20..0x3F), and the Cyrillic transliteration in alphabet order.
#include "devices/sdi/caption_chars.h"

#include <iterator>

namespace kvn::sdi {

namespace {

struct BasicByte {
    std::uint8_t byte;
    char32_t code;
};

constexpr BasicByte kBasic[] = {
    {0x2A, U'\u00E1'}, {0x5C, U'\u00E9'}, {0x5E, U'\u00ED'}, {0x5F, U'\u00F3'}, {0x60, U'\u00FA'},
    {0x7B, U'\u00E7'}, {0x7C, U'\u00F7'}, {0x7D, U'\u00D1'}, {0x7E, U'\u00F1'}, {0x7F, U'\u2588'},
};

// The nine ASCII characters the basic set lacks, by their extended codes.
struct AsciiExtended {
    char32_t code;
    BytePair pair;
};

constexpr AsciiExtended kAsciiExtended[] = {
    {U'*', {0x12, 0x28}}, {U'\\', {0x13, 0x2B}}, {U'^', {0x13, 0x2C}}, {U'_', {0x13, 0x2D}}, {U'`', {0x12, 0x26}},
    {U'{', {0x13, 0x29}}, {U'|', {0x13, 0x2E}},  {U'}', {0x13, 0x2A}}, {U'~', {0x13, 0x2F}},
};

// Second bytes 0x30..0x3F after 0x11; 0x39 is the transparent space, kept
// as an ordinary space and never produced.
constexpr char32_t kSpecial[16] = {
    U'\u00AE', U'\u00B0', U'\u00BD', U'\u00BF', U'\u2122', U'\u00A2', U'\u00A3', U'\u266A',
    U'\u00E0', U'\u0020', U'\u00E8', U'\u00E2', U'\u00EA', U'\u00EE', U'\u00F4', U'\u00FB',
};
constexpr std::uint8_t kTransparentSpace = 0x39;

// Second bytes 0x20..0x3F after 0x12: Spanish, French and miscellaneous.
constexpr char32_t kExtended12[32] = {
    U'\u00C1', U'\u00C9', U'\u00D3', U'\u00DA', U'\u00DC', U'\u00FC', U'\u2018', U'\u00A1',
    U'\u002A', U'\u0027', U'\u2014', U'\u00A9', U'\u2120', U'\u2022', U'\u201C', U'\u201D',
    U'\u00C0', U'\u00C2', U'\u00C7', U'\u00C8', U'\u00CA', U'\u00CB', U'\u00EB', U'\u00CE',
    U'\u00CF', U'\u00EF', U'\u00D4', U'\u00D9', U'\u00F9', U'\u00DB', U'\u00AB', U'\u00BB',
};

// Second bytes 0x20..0x3F after 0x13: Portuguese, German and Danish.
constexpr char32_t kExtended13[32] = {
    U'\u00C3', U'\u00E3', U'\u00CD', U'\u00CC', U'\u00EC', U'\u00D2', U'\u00F2', U'\u00D5',
    U'\u00F5', U'\u007B', U'\u007D', U'\u005C', U'\u005E', U'\u005F', U'\u007C', U'\u007E',
    U'\u00C4', U'\u00E4', U'\u00D6', U'\u00F6', U'\u00DF', U'\u00A5', U'\u00A4', U'\u00A6',
    U'\u00C5', U'\u00E5', U'\u00D8', U'\u00F8', U'\u250C', U'\u2510', U'\u2514', U'\u2518',
};

// А..Я (U+0410..U+042F) in alphabet order; the small letters are the same
// texts with a lower-case first letter.
constexpr std::string_view kCyrillicCapitals[32] = {
    "A", "B", "V", "G", "D", "E", "Zh", "Z", "I", "Y", "K", "L", "M", "N", "O", "P",
    "R", "S", "T", "U", "F", "Kh", "Ts", "Ch", "Sh", "Shch", "", "Y", "", "E", "Yu", "Ya",
};
constexpr std::string_view kCyrillicSmall[32] = {
    "a", "b", "v", "g", "d", "e", "zh", "z", "i", "y", "k", "l", "m", "n", "o", "p",
    "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "", "y", "", "e", "yu", "ya",
};

}  // namespace

char32_t cea608FromByte(std::uint8_t byte)
{
    for (const BasicByte& b : kBasic) {
        if (b.byte == byte)
            return b.code;
    }
    return byte;
}

char32_t cea608TwoByteChar(std::uint8_t first, std::uint8_t second)
{
    if (first == 0x11 && second >= 0x30 && second <= 0x3F)
        return kSpecial[second - 0x30];
    if (first == 0x12 && second >= 0x20 && second <= 0x3F)
        return kExtended12[second - 0x20];
    if (first == 0x13 && second >= 0x20 && second <= 0x3F)
        return kExtended13[second - 0x20];
    return 0;
}

BytePair cea608Code(char32_t code)
{
    for (const AsciiExtended& e : kAsciiExtended) {
        if (e.code == code)
            return e.pair;
    }
    for (const BasicByte& b : kBasic) {
        if (b.code == code)
            return {b.byte, 0};
    }
    if (code >= 0x20 && code <= 0x7E)
        return {static_cast<std::uint8_t>(code), 0};
    for (std::uint8_t i = 0; i < std::size(kSpecial); ++i) {
        if (kSpecial[i] == code && 0x30 + i != kTransparentSpace)
            return {0x11, static_cast<std::uint8_t>(0x30 + i)};
    }
    for (std::uint8_t i = 0; i < std::size(kExtended12); ++i) {
        if (kExtended12[i] == code)
            return {0x12, static_cast<std::uint8_t>(0x20 + i)};
    }
    for (std::uint8_t i = 0; i < std::size(kExtended13); ++i) {
        if (kExtended13[i] == code)
            return {0x13, static_cast<std::uint8_t>(0x20 + i)};
    }
    return {0, 0};
}

std::optional<std::string_view> transliterate(char32_t code)
{
    if (code == U'\u0401')
        return "Yo";
    if (code == U'\u0451')
        return "yo";
    if (code >= U'\u0410' && code <= U'\u042F')
        return kCyrillicCapitals[code - U'\u0410'];
    if (code >= U'\u0430' && code <= U'\u044F')
        return kCyrillicSmall[code - U'\u0430'];
    return std::nullopt;
}

}  // namespace kvn::sdi
