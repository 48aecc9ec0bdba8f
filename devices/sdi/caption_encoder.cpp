// The caption encoder of an output: one caption becomes roll-up-2 CEA-608
// lines on row 15 and CEA-708 text in window 0 (defined once, bottom
// centre, 3 rows of 32 columns).
#include "devices/sdi/caption_chars.h"
#include "devices/sdi/captions.h"
#include "devices/sdi/utf32.h"

#include <bit>
#include <optional>

namespace kvn::sdi {

namespace {

constexpr std::size_t kLineLength = 32;
// A line breaks at its last space only when that leaves at least 9 characters.
constexpr std::size_t kEarliestBreak = 9;
constexpr std::uint8_t kPadding = 0x00;  // 0x80 once it has its parity bit

// CEA-608 control codes of channel 1, field 1.
constexpr BytePair kRollUp2{0x14, 0x25};
constexpr BytePair kCarriageReturn{0x14, 0x2D};
constexpr BytePair kRow15Column0{0x14, 0x60};  // preamble address: row 15, white, column 0
constexpr BytePair kEraseDisplayed{0x14, 0x2C};

// DefineWindow 0: visible, rows and columns locked, priority 0; anchored
// relatively at 99 % down and 50 % across by its bottom centre; 3 rows of
// 32 columns; window style 2, pen style 1.
const Bytes kDefineWindow{0x98, 0x38, 0xE3, 0x32, 0x72, 0x1F, 0x11};
constexpr std::uint8_t kCr708 = 0x0D;
constexpr std::uint8_t kEndOfText = 0x03;
const Bytes kClearWindow0{0x88, 0x01};

std::uint8_t withOddParity(std::uint8_t byte)
{
    const std::uint8_t low = byte & 0x7F;
    return std::popcount(static_cast<unsigned>(low)) % 2 == 0 ? low | 0x80 : low;
}

// The caption as CEA-608 can carry it: Cyrillic letters spelt in Latin ones.
std::u32string transliterated(std::u32string_view text)
{
    std::u32string out;
    for (const char32_t c : text) {
        if (const std::optional<std::string_view> latin = transliterate(c))
            out.append(latin->begin(), latin->end());
        else
            out += c;
    }
    return out;
}

// Lines of at most 32 characters, broken at the last space when it leaves
// a line of 9 characters or more; at least one (possibly empty) line.
std::vector<std::u32string> brokenLines(const std::u32string& text)
{
    std::vector<std::u32string> lines;
    std::u32string current;
    for (const char32_t c : text) {
        if (current.size() >= kLineLength) {
            const std::size_t space = current.rfind(U' ');
            if (space != std::u32string::npos && space >= kEarliestBreak) {
                lines.push_back(current.substr(0, space));
                current.erase(0, space + 1);
            } else {
                lines.push_back(std::move(current));
                current.clear();
            }
        }
        current += c;
    }
    if (!current.empty() || lines.empty())
        lines.push_back(std::move(current));
    return lines;
}

// The CEA-708 bytes of one code point; empty for those it drops.
Bytes cea708Char(char32_t c)
{
    if (c == U'\u266A')
        return {0x7F};
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF))
        return {static_cast<std::uint8_t>(c)};
    if (c >= 0x100 && c <= 0xFFFF)
        return {0x18, static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c & 0xFF)};
    return {};
}

}  // namespace

void CaptionEncoder::push608(std::uint8_t b1, std::uint8_t b2, bool twice)
{
    const BytePair pair{withOddParity(b1), withOddParity(b2)};
    queue608.push_back(pair);
    if (twice)
        queue608.push_back(pair);
}

void CaptionEncoder::sendText(std::string_view utf8)
{
    const std::u32string text = utf8ToUtf32(utf8);
    for (const std::u32string& line : brokenLines(transliterated(text))) {
        if (!rollUpSent) {
            push608(kRollUp2[0], kRollUp2[1], true);
            rollUpSent = true;
        }
        push608(kCarriageReturn[0], kCarriageReturn[1], true);
        push608(kRow15Column0[0], kRow15Column0[1], true);
        // Two characters a pair; a two-byte code goes alone (twice), an
        // extended one after a '?' that it replaces where it is understood.
        std::optional<std::uint8_t> waiting;
        for (const char32_t c : line) {
            BytePair code = cea608Code(c);
            if (code == BytePair{0, 0})
                code = {'?', 0};
            if (code[1] == 0) {
                if (waiting) {
                    push608(*waiting, code[0], false);
                    waiting.reset();
                } else {
                    waiting = code[0];
                }
                continue;
            }
            if (waiting) {
                push608(*waiting, kPadding, false);
                waiting.reset();
            }
            if (code[0] == 0x12 || code[0] == 0x13)
                push608('?', kPadding, false);
            push608(code[0], code[1], true);
        }
        if (waiting)
            push608(*waiting, kPadding, false);
    }

    queue708.push_back(windowDefined ? Bytes{kCr708} : kDefineWindow);
    windowDefined = true;
    for (const char32_t c : text) {
        Bytes bytes = cea708Char(c);
        if (!bytes.empty())
            queue708.push_back(std::move(bytes));
    }
    queue708.push_back({kEndOfText});
}

void CaptionEncoder::clear()
{
    push608(kEraseDisplayed[0], kEraseDisplayed[1], true);
    queue708.push_back(kClearWindow0);
}

}  // namespace kvn::sdi
