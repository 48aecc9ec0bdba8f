#include "audio/virtual_audio.h"


#include <cstdint>

namespace kvn {
namespace {

constexpr std::string_view kVirtualInputPrefix = "Kavren Audio In ";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// scanf's literal matching: a blank in the format takes any run of white
// space (none included), every other character itself.
bool matchLiteral(std::string_view format, std::string_view text, std::size_t& at)
{
    for (char f : format) {
        if (isSpace(f)) {
            while (at < text.size() && isSpace(text[at]))
                ++at;
        } else if (at < text.size() && text[at] == f) {
            ++at;
        } else {
            return false;
        }
    }
    return true;
}

// scanf's %d, with every value beyond the slot range kept as "too large"
// instead of overflowing.
bool matchNumber(std::string_view text, std::size_t& at, std::int64_t& value)
{
    while (at < text.size() && isSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    const std::size_t digits = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        if (value <= kVirtualInputs)
            value = value * 10 + (text[at] - '0');
        ++at;
    }
    if (at == digits)
        return false;
    if (negative)
        value = -value;
    return true;
}

}  // namespace

std::string virtualInputName(int slot) { return std::string(kVirtualInputPrefix) + std::to_string(slot + 1); }

bool parseVirtualInput(std::string_view label, int& slot)
{
    std::size_t at = 0;
    std::int64_t number = 0;
    if (!matchLiteral(kVirtualInputPrefix, label, at) || !matchNumber(label, at, number))
        return false;
    if (at != label.size() || number < 1 || number > kVirtualInputs)
        return false;  // a character after the number, or a number out of range
    slot = int(number) - 1;
    return true;
}

VirtualAudioStatus virtualAudioStatus() { return {}; }

VirtualAudioInput::VirtualAudioInput(int slot, std::shared_ptr<AudioRing>)
    : error(virtualInputName(slot) + " is only available on macOS")
{
}

}  // namespace kvn
