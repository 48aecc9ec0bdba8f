// CEA-708 service blocks into the text of a service: characters of G0, G1
// and the listed G2 ones, 16-bit characters, backspace, form feed, carriage
// return; window commands are skipped with their parameters (those that
// clear, delete or reset windows empty the text).
#include "devices/sdi/captions.h"


namespace kvn::sdi {

namespace {

// The longest line a service keeps: a service that never sends a carriage
// return (it positions its pen instead) would otherwise grow one line for
// as long as the input runs. Real windows are at most 42 columns wide.
constexpr std::size_t kMaxLine = 512;

struct G2Char {
    std::uint8_t byte;
    char32_t code;
};

constexpr G2Char kG2[] = {
    {0x20, U' '},      {0x21, U' '},      {0x25, U'\u2026'}, {0x2A, U'\u0160'}, {0x2C, U'\u0152'},
    {0x30, U'\u2588'}, {0x31, U'\u2018'}, {0x32, U'\u2019'}, {0x33, U'\u201C'}, {0x34, U'\u201D'},
    {0x35, U'\u2022'}, {0x39, U'\u2122'}, {0x3A, U'\u0161'}, {0x3C, U'\u0153'}, {0x3D, U'\u2120'},
    {0x3F, U'\u0178'}, {0x76, U'\u215B'}, {0x77, U'\u215C'}, {0x78, U'\u215D'}, {0x79, U'\u215E'},
    {0x7A, U'\u2502'}, {0x7B, U'\u2510'}, {0x7C, U'\u2514'}, {0x7D, U'\u2500'}, {0x7E, U'\u2518'},
    {0x7F, U'\u250C'},
};

char32_t g2Char(std::uint8_t byte)
{
    for (const G2Char& g : kG2) {
        if (g.byte == byte)
            return g.code;
    }
    return 0;
}

// Parameter bytes of the window commands 0x80..0x9F.
int windowParameters(std::uint8_t command)
{
    if (command >= 0x98)
        return 6;
    switch (command) {
    case 0x88: case 0x89: case 0x8A: case 0x8B: case 0x8C: case 0x8D:
        return 1;
    case 0x90: case 0x92:
        return 2;
    case 0x91:
        return 3;
    case 0x97:
        return 4;
    default:  // 0x80..0x87, 0x8E, 0x8F, 0x93..0x96
        return 0;
    }
}

void append(Cea708Service& s, char32_t code)
{
    if (s.current.size() >= kMaxLine)
        s.current.erase(0, s.current.size() - kMaxLine + 1);
    s.current += code;
}

void emptyText(Cea708Service& s)
{
    s.lines.clear();
    s.current.clear();
}

// The bytes an extended (0x10) code takes, from the byte after 0x10 and the
// one after that (-1 when absent); 0 when the block ends before its end is
// known.
std::size_t extendedLength(int d, int next)
{
    if (d < 0x08)
        return 2;
    if (d < 0x10)
        return 3;
    if (d < 0x18)
        return 4;
    if (d < 0x20)
        return 5;
    if (d < 0x80)
        return 2;
    if (d < 0x88)
        return 6;
    if (d < 0x90)
        return 7;
    if (d < 0xA0)
        return next < 0 ? 0 : 3 + (next & 0x3F);
    return 2;
}

}  // namespace

void decodeServiceBlock(CaptionDecoder& decoder, int service, std::span<const std::uint8_t> block)
{
    if (service < 1 || service > 6)
        return;
    Cea708Service& s = decoder.services[service];
    s.hasText = true;
    const std::size_t n = block.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = block[i];
        if (b == 0x08) {  // backspace
            if (!s.current.empty())
                s.current.pop_back();
            i += 1;
        } else if (b == 0x0C) {  // form feed
            emptyText(s);
            i += 1;
        } else if (b == 0x0E) {  // delete to end of row
            s.current.clear();
            i += 1;
        } else if (b == 0x0D) {  // carriage return
            if (!s.current.empty()) {
                s.lines.push_back(std::move(s.current));
                s.current.clear();
                while (s.lines.size() > 4)
                    s.lines.pop_front();
            }
            i += 1;
        } else if (b == 0x10) {  // extended code set
            if (i + 1 >= n)
                break;
            const std::uint8_t d = block[i + 1];
            const std::size_t length = extendedLength(d, i + 2 < n ? block[i + 2] : -1);
            if (length == 0)
                break;
            if (d >= 0x20 && d <= 0x7F) {
                if (const char32_t c = g2Char(d))
                    append(s, c);
            }
            i += length;
        } else if (b >= 0x11 && b <= 0x17) {
            i += 2;
        } else if (b == 0x18) {  // a 16-bit character
            if (i + 2 < n)
                append(s, char32_t(block[i + 1]) << 8 | block[i + 2]);
            i += 3;
        } else if (b >= 0x19 && b <= 0x1F) {
            i += 3;
        } else if (b >= 0x20 && b <= 0x7E) {
            append(s, b);
            i += 1;
        } else if (b == 0x7F) {
            append(s, U'\u266A');
            i += 1;
        } else if (b >= 0x80 && b <= 0x9F) {
            if (b == 0x88 || b == 0x8C || b == 0x8F)
                emptyText(s);
            i += 1 + windowParameters(b);
        } else if (b >= 0xA0) {
            append(s, b);  // Latin-1
            i += 1;
        } else {  // the other C0 codes
            i += 1;
        }
    }
}

}  // namespace kvn::sdi
