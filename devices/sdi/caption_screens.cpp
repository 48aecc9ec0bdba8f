// Writing into a CEA-608 screen and reading the caption screens out as text.
#include "devices/sdi/captions.h"
#include "devices/sdi/utf32.h"

#include <algorithm>

namespace kvn::sdi {

namespace {

// Writes caption characters into a CEA-608 channel's cells and reads the displayed cells, or a
// CEA-708 service's lines, back as UTF-8. Writes go through writingMemory, so a change of mode
// redirects the next putChar. Both readers pass their lines to appendLine, which trims them and
// skips blank ones.
bool blank(char32_t c)
{
    return c == 0 || c == U' ';
}

// Without blanks (spaces and empty cells) at either end.
std::u32string_view trimmed(std::u32string_view text)
{
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The newline goes in front of a line, and only once out holds text, so the result neither starts
// nor ends with one.
void appendLine(std::string& out, std::u32string_view line)
{
    line = trimmed(line);
    if (line.empty())
        return;
    if (!out.empty())
        out += '\n';
    out += utf32ToUtf8(line);
}

}  // namespace

CaptionMemory& Cea608Channel::writingMemory()
{
    return mode == kModePopOn ? nonDisplayed : displayed;
}

void Cea608Channel::putChar(char32_t code)
{
    // A row outside the screen falls to the bottom row, 14, while a column is clamped to the
    // nearer edge; both keep the indexing in bounds.
    if (cursorRow < 0 || cursorRow >= kCaptionRows)
        cursorRow = kCaptionRows - 1;
    cursorColumn = std::clamp(cursorColumn, 0, kCaptionColumns - 1);
    writingMemory()[cursorRow][cursorColumn] = code;
    hasText = true;
    // In column 31 the cursor stays, so the next character overwrites this one.
    if (cursorColumn < kCaptionColumns - 1)
        ++cursorColumn;
}

void clearMemory(CaptionMemory& memory)
{
    for (auto& row : memory)
        row.fill(0);
}

std::string cea608Text(const CaptionDecoder& decoder, int channel)
{
    if (channel < 1 || channel > 4)
        return {};
    std::string out;
    for (const auto& row : decoder.channels[channel - 1].displayed) {
        std::u32string line(row.begin(), row.end());
        std::replace(line.begin(), line.end(), U'\0', U' ');  // an empty cell shows as a space
        appendLine(out, line);
    }
    return out;
}

std::string serviceText(const CaptionDecoder& decoder, int service)
{
    if (service < 1 || service > 6)
        return {};
    // Slot 0 is unused, so the service number is the index, unlike channels above.
    const Cea708Service& s = decoder.services[service];
    std::string out;
    for (const std::u32string& line : s.lines)
        appendLine(out, line);
    appendLine(out, s.current);
    return out;
}

// Goes by the hasText flags, not the cells, so a channel with an empty screen can be listed.
std::vector<std::string> activeCaptionChannels(const CaptionDecoder& decoder)
{
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) {
        if (decoder.channels[i].hasText)
            names.push_back("CC" + std::to_string(i + 1));
    }
    for (int i = 1; i <= 6; ++i) {
        if (decoder.services[i].hasText)
            names.push_back("S" + std::to_string(i));
    }
    return names;
}

}  // namespace kvn::sdi
