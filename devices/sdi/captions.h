#pragma once
// Caption screens and caption coders. An input keeps one CaptionDecoder
// (four CEA-608 channels CC1..CC4 and six CEA-708 services S1..S6); an
// output keeps one CaptionEncoder, which turns caption text into CEA-608
// byte pairs and CEA-708 service data for the cc_data builder (cdp.h).
// Text is UTF-8 at every function here and UTF-32 inside the screens. No
// locks of their own: the records that hold them are locked by their owner.
#include "devices/sdi/sdi_types.h"

#include <array>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kvn::sdi {

inline constexpr int kCaptionRows = 15;
inline constexpr int kCaptionColumns = 32;
// 15 rows x 32 columns of code points; 0 is an empty cell.
using CaptionMemory = std::array<std::array<char32_t, kCaptionColumns>, kCaptionRows>;

// Caption modes of a CEA-608 channel.
enum Cea608Mode : int { kModeNone = 0, kModePopOn = 1, kModeRollUp = 2, kModePaintOn = 3, kModeText = 4 };

// The screen of one CEA-608 data channel.
struct Cea608Channel {
    CaptionMemory displayed{};
    CaptionMemory nonDisplayed{};  // the pop-on buffer
    int mode = kModeNone;          // pop-on writes to nonDisplayed, every other mode to displayed
    int rollUpRows = 2;
    int cursorRow = 14;    // 0..14
    int cursorColumn = 0;  // 0..31
    bool hasText = false;  // a character or a caption command has arrived

    // Writes one code point at the cursor of the writing memory and
    // advances the column (it stays on 31 at the end of the row).
    void putChar(char32_t code);
    CaptionMemory& writingMemory();
};

// The text of one CEA-708 caption service.
struct Cea708Service {
    std::deque<std::u32string> lines;  // finished lines, at most 4
    std::u32string current;            // the line being received
    bool hasText = false;              // a service block has arrived
};

struct CaptionDecoder {
    std::array<Cea608Channel, 4> channels;  // CC1..CC4
    // CEA-608 pair decoding, per field: the channel printable characters go
    // to (CC1 on field 1, CC3 on field 2 until a control pair says), and
    // the last control pair (first byte high, parity removed; 0 = none),
    // which drops the second of a doubled control code.
    std::array<int, 2> fieldChannel{0, 2};
    std::array<std::uint16_t, 2> lastControl{0, 0};
    // The DTVCC packet being assembled and its expected size in bytes.
    Bytes dtvccPacket;
    std::uint64_t dtvccSize = 0;
    std::array<Cea708Service, 7> services;  // index 0 holds no service; 1..6 are S1..S6
};

struct CaptionEncoder {
    std::deque<BytePair> queue608;  // pairs with odd parity; nextCcData takes one per frame
    std::deque<Bytes> queue708;     // service data chunks, each one or more whole commands
    bool rollUpSent = false;        // the roll-up command has gone out
    bool windowDefined = false;     // the CEA-708 window has been defined
    int dtvccSequence = 0;          // advanced by nextCcData

    // Queues one caption: roll-up CEA-608 lines of at most 32 characters
    // (Cyrillic transliterated) and the CEA-708 text of window 0.
    void sendText(std::string_view utf8);
    // Queues the commands that erase the captions.
    void clear();
    // Appends the pair with odd parity, twice when `twice` (control codes).
    void push608(std::uint8_t b1, std::uint8_t b2, bool twice);
};

// Sets every cell to 0.
void clearMemory(CaptionMemory& memory);
// Feeds one CEA-608 byte pair of field 1 or 2 (any other field counts as 1).
void decode608Pair(CaptionDecoder& decoder, int field, std::uint8_t b1, std::uint8_t b2);
// Updates service 1..6 from the bytes of one service block.
void decodeServiceBlock(CaptionDecoder& decoder, int service, std::span<const std::uint8_t> block);

// The displayed text of channel 1..4: rows trimmed, empty rows skipped,
// joined with "\n"; "" for any other number.
std::string cea608Text(const CaptionDecoder& decoder, int channel);
// The text of service 1..6: its finished lines, then the current one; ""
// for any other number.
std::string serviceText(const CaptionDecoder& decoder, int service);
// "CC1".."CC4", then "S1".."S6": those that have received text.
std::vector<std::string> activeCaptionChannels(const CaptionDecoder& decoder);

}  // namespace kvn::sdi
