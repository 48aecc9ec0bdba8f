// Writing subtitles as a teletext page: the line layout, the page packets
// and the per-frame schedule of one output.
#include "devices/sdi/teletext.h"
#include "devices/sdi/hamming.h"
#include "devices/sdi/teletext_chars.h"
#include "devices/sdi/utf32.h"

#include <algorithm>
#include <bit>

namespace kvn::sdi {

namespace {

constexpr std::size_t kMaxLines = 3;
// Three control bytes before the text and two after it fill the 40 bytes of a row exactly.
constexpr std::size_t kLineWidth = 35;  // characters of a subtitle line
constexpr std::size_t kMinBreak = 10;   // a break at an earlier space would leave too short a line
constexpr std::size_t kRowBytes = 40;
constexpr int kLastLineRow = 22;

// Display controls of a subtitle row.
constexpr std::uint8_t kDoubleHeight = 0x0D, kStartBox = 0x0B, kEndBox = 0x0A, kSpace = 0x20;
// The X/28 triplet that designates the Cyrillic G0 set (0x24) as the page's default.
constexpr std::uint32_t kCyrillicDesignation = 0x1200;
// Thirteen triplets of three bytes and the designation code byte make up the 40 data bytes.
constexpr int kDesignationTriplets = 13;

bool isCyrillic(char32_t c)
{
    return c >= 0x0400 && c <= 0x04FF;
}

// Sets bit 7 when the low seven bits hold an even number of ones: 0x0A becomes 0x8A, while 0x20
// stays as it is.
std::uint8_t teletextOddParity(std::uint8_t byte)
{
    const std::uint8_t b = byte & 0x7F;
    return (std::popcount(static_cast<unsigned>(b)) & 1) ? b : static_cast<std::uint8_t>(b | 0x80);
}

// Writes the address that decodePacket takes apart. The magazine must be 0 to 7, since bit 3 of
// the first nibble carries the low bit of the row. Bytes from 5 on are left zero for the caller to
// fill.
TeletextPacket packetStart(int magazine, int row)
{
    TeletextPacket p{};
    p[0] = 0x55;
    p[1] = 0x55;
    p[2] = 0x27;
    p[3] = hamming84Encode(magazine | (row & 1) << 3);
    p[4] = hamming84Encode(row >> 1);
    return p;
}

// Appends the subtitle lines of one text: longer than 35 characters, it is
// broken at the last space among the first 36 when that leaves 10 or more,
// else after 35 characters.
void breakText(std::u32string text, std::vector<std::u32string>& lines)
{
    while (text.size() > kLineWidth) {
        // The search includes index 35, so a space right after 35 characters still yields a full
        // line. The space itself is dropped, and each pass shortens the text, which ends the loop.
        const std::size_t space = text.rfind(U' ', kLineWidth);
        if (space != std::u32string::npos && space >= kMinBreak) {
            lines.push_back(text.substr(0, space));
            text.erase(0, space + 1);
        } else {
            lines.push_back(text.substr(0, kLineWidth));
            text.erase(0, kLineWidth);
        }
    }
    // Nothing remains when the break fell on a trailing space, and an empty text adds no line at
    // all.
    if (!text.empty())
        lines.push_back(std::move(text));
}

}  // namespace

void TeletextEncoder::setLines(const std::vector<std::string>& texts)
{
    lines.clear();
    cyrillic = false;
    for (const std::string& t : texts) {
        std::u32string text = utf8ToUtf32(t);
        cyrillic = cyrillic || std::any_of(text.begin(), text.end(), isCyrillic);
        breakText(std::move(text), lines);
    }
    if (lines.size() > kMaxLines)
        lines.erase(lines.begin(), lines.end() - kMaxLines);
    // This has to follow the changes to lines and cyrillic, which pagePackets reads. Without lines
    // the result is a lone header whose erase flag blanks the page.
    const std::vector<TeletextPacket> packets = pagePackets(true);
    // The copies go behind whatever is still queued, so packets of an earlier page are sent first.
    for (int copy = 0; copy < 2; ++copy)
        queue.insert(queue.end(), packets.begin(), packets.end());
}

std::vector<TeletextPacket> TeletextEncoder::pagePackets(bool erase) const
{
    // Magazine 8 is sent as 0: page 888 gives 8 % 8 = 0.
    const int m = (page / 100) % 8;
    std::vector<TeletextPacket> out;

    TeletextPacket header = packetStart(m, 0);
    // The entries land in packet bytes 5 to 12. Index 3 is thus the erase byte 8, index 5 the
    // subtitle byte 10 and index 7 the national option byte 12 that decodePacket reads.
    const int controls[8] = {page % 10, (page / 10) % 10, 0, erase ? 8 : 0, 0, 8, erase ? 3 : 1, cyrillic ? 2 : 0};
    for (int i = 0; i < 8; ++i)
        header[5 + i] = hamming84Encode(controls[i]);
    // A space has a single bit set, so it already has odd parity and needs no conversion.
    std::fill(header.begin() + 13, header.end(), kSpace);
    out.push_back(header);

    // The designation goes between header and rows, because the decoder resets it at a header and
    // applies it as each row arrives.
    if (cyrillic) {
        TeletextPacket designation = packetStart(m, 28);
        designation[5] = hamming84Encode(0);
        for (int t = 0; t < kDesignationTriplets; ++t) {
            const auto triplet = hamming2418Encode(t == 0 ? kCyrillicDesignation : 0);
            std::copy(triplet.begin(), triplet.end(), designation.begin() + 6 + 3 * t);
        }
        out.push_back(designation);
    }

    const int n = static_cast<int>(lines.size());
    for (int i = 0; i < n; ++i) {
        Bytes row;
        for (const char32_t c : lines[static_cast<std::size_t>(i)])
            row.push_back(cyrillic ? teletextCyrillicCode(c) : teletextLatinCode(c));
        // Centres the line within 35 columns: 20 characters get an indent of 7, and 7 + 3 + 20 + 2
        // = 32 bytes are then padded to 40.
        const int indent = (static_cast<int>(kLineWidth) - static_cast<int>(row.size())) / 2;
        Bytes data(static_cast<std::size_t>(std::max(indent, 0)), kSpace);
        data.insert(data.end(), {kDoubleHeight, kStartBox, kStartBox});
        data.insert(data.end(), row.begin(), row.end());
        data.insert(data.end(), {kEndBox, kEndBox});
        data.resize(kRowBytes, kSpace);
        // Double-height lines occupy two rows each, so three lines go to rows 18, 20 and 22, and a
        // single one to row 22.
        TeletextPacket p = packetStart(m, kLastLineRow + 2 - 2 * (n - i));
        std::transform(data.begin(), data.end(), p.begin() + 5, teletextOddParity);
        out.push_back(p);
    }
    return out;
}

std::vector<TeletextPacket> TeletextEncoder::nextPackets(int maxPackets, std::int64_t frameNumber, int nominalRate)
{
    std::vector<TeletextPacket> out;
    const std::size_t most = static_cast<std::size_t>(std::max(maxPackets, 0));
    while (out.size() < most && !queue.empty()) {
        out.push_back(queue.front());
        queue.pop_front();
    }
    // The repeat waits for an idle frame: at a nominal rate of 25 it is due on frames 0, 50, 100
    // and so on, and is left out if queued packets went out on that frame.
    if (!out.empty() || lines.empty() || nominalRate <= 0 || frameNumber % (2 * std::int64_t{nominalRate}) != 0)
        return out;
    // No erase flag here, so a receiver keeps showing the rows it has while they are sent again.
    const std::vector<TeletextPacket> packets = pagePackets(false);
    const std::size_t taken = std::min(most, packets.size());
    out.assign(packets.begin(), packets.begin() + static_cast<std::ptrdiff_t>(taken));
    // A Cyrillic page of three lines has five packets; with maxPackets 2, two go out now and three
    // wait for the next two frames.
    queue.insert(queue.end(), packets.begin() + static_cast<std::ptrdiff_t>(taken), packets.end());
    return out;
}

}  // namespace kvn::sdi
