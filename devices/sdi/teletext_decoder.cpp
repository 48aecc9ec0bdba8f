// Reading OP-47 subtitle packets: the SDP layout and the teletext page store
// of one input.
#include "devices/sdi/teletext.h"
#include "devices/sdi/hamming.h"
#include "devices/sdi/hex_text.h"
#include "devices/sdi/teletext_chars.h"
#include "devices/sdi/utf32.h"

#include <algorithm>

namespace kvn::sdi {

namespace {

// SDP layout: identifier 51 15, length, format code, five structure
// descriptors, the packets, then footer 74, counter (2), checksum.
constexpr std::size_t kSdpMinimum = 13;
// Four leading bytes (0 to 3) and the five descriptors (4 to 8) come before the first packet; with
// the four footer bytes this makes the minimum of 13.
constexpr std::size_t kSdpPacketsAt = 9;
constexpr std::uint8_t kSdpFormatSubtitles = 0x02;
constexpr std::uint8_t kSdpFooter = 0x74;

// Teletext packet offsets.
constexpr std::size_t kMrag = 3;
// Behind three bytes of run-in and framing code and the two MRAG bytes; the remaining 40 bytes are
// the row's data.
constexpr std::size_t kData = 5;
constexpr int kHeaderRow = 0;
constexpr int kLastDisplayRow = 24;
constexpr int kDesignationRow = 28;

// Marks a magazine without a usable page; its rows are dropped until a good header arrives.
constexpr int kNoPage = -1;

// Header control bits, by packet offset of their Hamming 8/4 byte.
constexpr std::size_t kUnits = 5, kTens = 6, kEraseByte = 8, kSubtitleByte = 10, kNationalByte = 12;

}  // namespace

SdpInfo parseSdp(const Bytes& payload)
{
    SdpInfo info;
    const std::size_t n = payload.size();
    // The length is tested first, which also covers the fixed reads up to the last descriptor at
    // byte 8.
    if (n < kSdpMinimum || payload[0] != 0x51 || payload[1] != 0x15) {
        info.error = "not an SDP";
        return info;
    }
    if (payload[3] != kSdpFormatSubtitles) {
        info.error = "format " + hexByte(payload[3]);
        return info;
    }
    // The offset moves on only for a non-zero descriptor, because packets are stored without gaps.
    // With descriptors at bytes 4 and 6 alone, the packets start at 9 and 54 and the footer is
    // expected at 99.
    std::size_t o = kSdpPacketsAt;
    for (std::size_t d = 4; d < kSdpPacketsAt; ++d) {
        if (payload[d] == 0)
            continue;
        // The packets copied so far stay in the result, and ok is still set below, so a caller
        // must read the error text to notice the cut.
        if (o + kTeletextPacketSize > n) {
            info.error = "short";
            break;
        }
        TeletextPacket& packet = info.packets.emplace_back();
        std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(o), kTeletextPacketSize, packet.begin());
        info.descriptors.push_back(payload[d]);
        o += kTeletextPacketSize;
    }
    // The counter is read only when all four footer bytes are there and the first one matches. It
    // is big-endian: 01 2C gives 300.
    if (o + 4 <= n && payload[o] == kSdpFooter)
        info.sequence = static_cast<std::uint16_t>(payload[o + 1] << 8 | payload[o + 2]);
    info.ok = true;
    return info;
}

void TeletextDecoder::decodePacket(const TeletextPacket& packet)
{
    const int d1 = hamming84Decode(packet[kMrag]);
    const int d2 = hamming84Decode(packet[kMrag + 1]);
    // A negative result means the byte could not be decoded. Without the address the packet
    // belongs to no magazine or row, so it is not counted either.
    if (d1 < 0 || d2 < 0)
        return;
    packetCount += 1;
    // The two nibbles hold three bits of magazine and five bits of row, low bit first. For example
    // d1 = 11 and d2 = 10 give magazine 3 and row 10 * 2 + 1 = 21.
    const int m = d1 & 7;
    const int row = d2 * 2 + (d1 >> 3);

    if (row == kHeaderRow) {
        const int units = hamming84Decode(packet[kUnits]);
        const int tens = hamming84Decode(packet[kTens]);
        if (units < 0 || tens < 0 || units > 9 || tens > 9) {
            // Forgetting the page matters: the rows that follow would otherwise overwrite the
            // previous page of this magazine.
            currentPage[m] = kNoPage;  // a hexadecimal or damaged page number
            return;
        }
        // Index 0 stands for magazine 8, so m = 0 with tens 8 and units 8 gives (8 * 10 + 8) * 10
        // + 8 = 888.
        const int number = ((m == 0 ? 8 : m) * 10 + tens) * 10 + units;
        const int s2 = hamming84Decode(packet[kEraseByte]);
        const int s4 = hamming84Decode(packet[kSubtitleByte]);
        const int c11 = hamming84Decode(packet[kNationalByte]);
        // A control byte that cannot be decoded counts as flag not set, so damage does not wipe a
        // page.
        const bool erase = s2 >= 0 && (s2 & 8);
        const bool subtitle = s4 >= 0 && (s4 & 8);
        // The three bits arrive in reverse weight, C12 counting 4 and C14 counting 1; a nibble of
        // 8 therefore gives option 1, the German set.
        nationalOption[m] = c11 < 0 ? 0 : ((c11 >> 1) & 1) * 4 + ((c11 >> 2) & 1) * 2 + ((c11 >> 3) & 1);
        currentPage[m] = number;
        // A designation lasts only until the next header of its magazine, so row 28 has to come
        // after the header and before the text rows.
        designation[m] = -1;
        TeletextPage& page = pages[number];
        page.page = number;
        page.subtitle = subtitle;
        if (erase) {
            for (std::u32string& r : page.rows)
                r.clear();
        }
        page.updated = packetCount;
        if (subtitle)
            lastSubtitlePage = number;
        return;
    }
    if (currentPage[m] == kNoPage)
        return;
    if (row == kDesignationRow) {
        const int code = hamming84Decode(packet[kData]);
        const int triplet = hamming2418Decode(packet[kData + 1], packet[kData + 2], packet[kData + 3]);
        // Bits 7 to 13 hold the character set: 0x1200 >> 7 is 0x24, Cyrillic. A damaged triplet or
        // another designation code leaves the earlier choice in force.
        if (code == 0 && triplet >= 0)
            designation[m] = (triplet >> 7) & 0x7F;
        return;
    }
    if (row > kLastDisplayRow)
        return;  // rows 25 to 27 and 29 to 31 only count
    // Zero is a valid designation, which is why -1 means none. The national option applies only in
    // that case.
    const int charset = designation[m] >= 0 ? designation[m] : nationalOption[m];
    TeletextPage& page = pages[currentPage[m]];
    page.page = currentPage[m];
    page.charset = charset;
    const G0Set& set = teletextCharset(charset);
    std::u32string& text = page.rows[static_cast<std::size_t>(row)];
    text.resize(kTeletextPacketSize - kData);
    // Bit 7 is parity; masking it keeps the index within the 128 entries of the set.
    for (std::size_t i = kData; i < kTeletextPacketSize; ++i)
        text[i - kData] = set[packet[i] & 0x7F];
    page.updated = packetCount;
}

int TeletextDecoder::shownPage() const
{
    if (lastSubtitlePage != 0)
        return lastSubtitlePage;
    const TeletextPage* latest = nullptr;
    for (const auto& [key, page] : pages) {
        if (!latest || page.updated > latest->updated)
            latest = &page;  // ascending keys: the lowest number wins a tie
    }
    return latest ? latest->page : 0;
}

std::string TeletextDecoder::pageText(int number) const
{
    if (number == 0)
        number = shownPage();
    if (number == 0)
        return {};
    const auto it = pages.find(number);
    if (it == pages.end())
        return {};
    const auto blank = [](char32_t c) { return c == U' ' || c == 0; };
    std::u32string out;
    for (int r = 1; r <= kLastDisplayRow; ++r) {
        const std::u32string& row = it->second.rows[static_cast<std::size_t>(r)];
        const auto first = std::find_if_not(row.begin(), row.end(), blank);
        const auto last = std::find_if_not(row.rbegin(), row.rend(), blank).base();
        // An all-blank row leaves first at the end and last at the beginning, an empty one leaves
        // them equal; both are skipped. Control bytes were stored as spaces, so the box codes
        // around a subtitle are trimmed too.
        if (first >= last)
            continue;
        if (!out.empty())
            out += U'\n';
        out.append(first, last);
    }
    return utf32ToUtf8(out);
}

std::vector<int> TeletextDecoder::pageNumbers() const
{
    std::vector<int> out;
    out.reserve(pages.size());
    for (const auto& entry : pages)
        out.push_back(entry.first);
    return out;
}

}  // namespace kvn::sdi
