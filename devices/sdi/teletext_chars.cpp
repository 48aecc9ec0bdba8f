// The G0 sets as tables: the bytes where English and German differ from
// ASCII, the Cyrillic letters at 0x40..0x7E, and the Latin letters taken as
// Cyrillic ones when a Cyrillic page is written.
#include "devices/sdi/teletext_chars.h"
#include "devices/sdi/caption_chars.h"

#include <algorithm>
#include <iterator>

namespace kvn::sdi {

namespace {

struct CharRow {
    std::uint8_t byte;
    char32_t code;
};

constexpr CharRow kEnglish[] = {
    {0x23, U'\u00A3'}, {0x5B, U'\u2190'}, {0x5C, U'\u00BD'}, {0x5D, U'\u2192'}, {0x5E, U'\u2191'}, {0x5F, U'#'},
    {0x60, U'\u2015'}, {0x7B, U'\u00BC'}, {0x7C, U'\u2016'}, {0x7D, U'\u00BE'}, {0x7E, U'\u00F7'},
};

constexpr CharRow kGerman[] = {
    {0x40, U'\u00A7'}, {0x5B, U'\u00C4'}, {0x5C, U'\u00D6'}, {0x5D, U'\u00DC'}, {0x60, U'\u00B0'},
    {0x7B, U'\u00E4'}, {0x7C, U'\u00F6'}, {0x7D, U'\u00FC'}, {0x7E, U'\u00DF'},
};

// Positions 0x40..0x5F; 0x60..0x7E hold the first 31 of them in lower case.
constexpr char32_t kCyrillic[32] = {
    U'\u042E', U'\u0410', U'\u0411', U'\u0426', U'\u0414', U'\u0415', U'\u0424', U'\u0413',
    U'\u0425', U'\u0418', U'\u0419', U'\u041A', U'\u041B', U'\u041C', U'\u041D', U'\u041E',
    U'\u041F', U'\u042F', U'\u0420', U'\u0421', U'\u0422', U'\u0423', U'\u0416', U'\u0412',
    U'\u042C', U'\u042A', U'\u0417', U'\u0428', U'\u042D', U'\u0429', U'\u0427', U'\u042B',
};
constexpr char32_t kCyrillicYery = U'\u044B';  // lower-case Ы, at 0x26 on a Cyrillic page
constexpr std::uint8_t kYeryByte = 0x26;

// A..Z on a Cyrillic page.
constexpr char32_t kLatinAsCyrillic[26] = {
    U'\u0410', U'\u0411', U'\u0426', U'\u0414', U'\u0415', U'\u0424', U'\u0413', U'\u0425', U'\u0418',
    U'\u0419', U'\u041A', U'\u041B', U'\u041C', U'\u041D', U'\u041E', U'\u041F', U'\u042F', U'\u0420',
    U'\u0421', U'\u0422', U'\u0423', U'\u0412', U'\u0428', U'\u0425', U'\u042B', U'\u0417',
};

constexpr char32_t kLowerCaseOffset = 0x20;  // Cyrillic А..Я to а..я
constexpr std::uint8_t kUnknown = 0x3F;

bool isCyrillicSet(int charset)
{
    return (charset & ~7) == 0x20 && (charset & 2) == 0 && (charset & 7) != 1;
}

enum G0Kind : std::size_t { kG0English, kG0German, kG0Cyrillic, kG0Kinds };

// The code points of the 128 bytes of one set, built from the tables above.
G0Set buildSet(G0Kind kind)
{
    G0Set set{};
    for (std::size_t b = 0; b < set.size(); ++b)
        set[b] = b < 0x20 ? U' ' : static_cast<char32_t>(b);  // spacing attributes and controls read as spaces
    set[0x7F] = U'\u25A0';
    if (kind == kG0Cyrillic) {
        set[kYeryByte] = kCyrillicYery;
        for (std::size_t i = 0; i < 32; ++i)
            set[0x40 + i] = kCyrillic[i];
        for (std::size_t i = 0; i < 31; ++i)
            set[0x60 + i] = kCyrillic[i] + kLowerCaseOffset;
        return set;
    }
    const auto apply = [&set](const auto& table) {
        for (const CharRow& r : table)
            set[r.byte] = r.code;
    };
    if (kind == kG0German)
        apply(kGerman);
    else
        apply(kEnglish);
    return set;
}

}  // namespace

const G0Set& teletextCharset(int charset)
{
    static const std::array<G0Set, kG0Kinds> sets{buildSet(kG0English), buildSet(kG0German), buildSet(kG0Cyrillic)};
    if (isCyrillicSet(charset))
        return sets[kG0Cyrillic];
    return sets[(charset & 7) == 1 ? kG0German : kG0English];
}

char32_t teletextChar(std::uint8_t byte, int charset)
{
    return teletextCharset(charset)[byte & 0x7F];
}

std::uint8_t teletextLatinCode(char32_t code)
{
    if (code == U'#')
        return 0x5F;
    if ((code >= 0x20 && code <= 0x5A) || (code >= 0x61 && code <= 0x7A))
        return static_cast<std::uint8_t>(code);
    if ((code >= 0x5B && code <= 0x60) || (code >= 0x7B && code <= 0x7E))
        return kUnknown;
    switch (code) {
    case U'\u00A3': return 0x23;
    case U'\u00BD': return 0x5C;
    case U'\u00F7': return 0x7E;
    default: break;
    }
    const auto latin = transliterate(code);
    return latin && !latin->empty() ? static_cast<std::uint8_t>(latin->front()) : kUnknown;
}

std::uint8_t teletextCyrillicCode(char32_t code)
{
    if (code == kCyrillicYery)
        return kYeryByte;
    if (code == U'\u0401')  // Ё as Е
        code = U'\u0415';
    else if (code == U'\u0451')
        code = U'\u0435';
    else if (code >= U'A' && code <= U'Z')
        code = kLatinAsCyrillic[code - U'A'];
    else if (code >= U'a' && code <= U'z')
        code = kLatinAsCyrillic[code - U'a'] + kLowerCaseOffset;
    for (std::size_t i = 0; i < std::size(kCyrillic); ++i) {
        if (kCyrillic[i] == code)
            return static_cast<std::uint8_t>(0x40 + i);
        if (i < 31 && kCyrillic[i] + kLowerCaseOffset == code)
            return static_cast<std::uint8_t>(0x60 + i);
    }
    if (code >= 0x20 && code <= 0x3F && code != 0x26)
        return static_cast<std::uint8_t>(code);
    return kUnknown;
}

}  // namespace kvn::sdi
