#pragma once
// Teletext subtitles in SDI: OP-47 subtitle distribution packets (SDP, DID
// 0x43 SDID 0x02) carrying up to five World System Teletext packets of 45
// bytes (clock run-in 55 55, framing code 27, two Hamming 8/4 MRAG bytes,
// 40 data bytes). An input keeps one TeletextDecoder, the page store of
// what it received; an output keeps one TeletextEncoder, which turns the
// subtitle lines into page packets and hands out a few per frame; buildSdp
// (output_packets.h) wraps them. No locks of their own: the records that
// hold them are locked by their owner.
#include "devices/sdi/sdi_types.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace kvn::sdi {

struct SdpInfo {
    bool ok = false;                     // the payload is an SDP (even when "short")
    std::vector<TeletextPacket> packets; // one per non-zero descriptor, in order
    Bytes descriptors;                   // the non-zero descriptor bytes, one per packet
    std::uint16_t sequence = 0;          // from the footer; 0 when none was read
    std::string error;                   // "not an SDP", "format XX" or "short"
};

// Never fails on its input: what was read before a short end is kept.
SdpInfo parseSdp(const Bytes& payload);

// Rows of a page: 0 is the header (kept empty), 1..24 display rows.
inline constexpr int kTeletextRows = 25;

struct TeletextPage {
    int page = 0;           // 100..899
    bool subtitle = false;  // C6 of the last header
    std::array<std::u32string, kTeletextRows> rows;
    int charset = 0;        // the character set of the last row written
    double updated = 0;     // the decoder's packet counter at the last header or row
};

struct TeletextDecoder {
    // Per magazine index 0..7 (0 stands for magazine 8).
    std::array<int, 8> currentPage{-1, -1, -1, -1, -1, -1, -1, -1};  // -1: none
    std::array<int, 8> nationalOption{};                              // C12 C13 C14 of the last header
    std::array<int, 8> designation{-1, -1, -1, -1, -1, -1, -1, -1};   // X/28 default G0 set; -1: none
    std::map<int, TeletextPage> pages;
    int lastSubtitlePage = 0;  // 0: none seen
    double packetCount = 0;    // packets whose MRAG decoded: the pages' update stamp

    void decodePacket(const TeletextPacket& packet);
    // Rows 1..24 trimmed, empty ones skipped, joined with "\n". Page 0 asks
    // for the last subtitle page, else the page updated last; "" for a page
    // not in the store.
    std::string pageText(int page) const;
    // The page pageText(0) shows: the last subtitle page, else the page
    // updated last (the lowest of a tie); 0 when the store is empty.
    int shownPage() const;
    // Ascending.
    std::vector<int> pageNumbers() const;
};

struct TeletextEncoder {
    std::deque<TeletextPacket> queue;  // packets waiting for the next frames
    int page = 888;
    bool cyrillic = false;             // the lines hold Cyrillic letters
    std::vector<std::u32string> lines; // at most 3, oldest first

    // Replaces the subtitle lines (UTF-8, oldest first; none clears the
    // page): texts longer than 35 characters are broken at a space, the
    // last three lines are kept, and the page is queued twice with the
    // erase flag.
    void setLines(const std::vector<std::string>& texts);
    // The page's packets: header, the Cyrillic designation row when needed,
    // one double-height boxed row per line ending on row 22.
    std::vector<TeletextPacket> pagePackets(bool erase) const;
    // At most `maxPackets` queued packets; with none queued, the page again
    // every two seconds (frames that are multiples of 2 x nominalRate), the
    // packets beyond `maxPackets` queued. Playout thread, under the output's lock.
    std::vector<TeletextPacket> nextPackets(int maxPackets, std::int64_t frameNumber, int nominalRate);
};

}  // namespace kvn::sdi
