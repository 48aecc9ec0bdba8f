#pragma once
// The payloads of the plug-in protocol (zipc.h carries them): JSON messages
// keyed by "t", audio blocks and picture notices, as the main program
// writes and checks them. Pure functions; any thread.
#include "meetings/common/json_members.h"
#include "model/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn::zoom {

inline constexpr int kProtocolVersion = 1;

// A JSON frame's object; none for text that does not parse or is no object.
std::optional<Json> readMessageObject(const std::vector<std::uint8_t>& payload);

// Members of a received message with the protocol's type, else the
// default (a member of another JSON type counts as absent), and compact
// JSON with members in byte order: the meetings' readers and writer.
using meeting::boolOf;
using meeting::compactJson;
using meeting::has;
using meeting::int64Of;
using meeting::intOf;
using meeting::intValue;
using meeting::textOf;
using meeting::uint64Of;

// An audio block: 20-byte header, then interleaved signed 16-bit samples.
inline constexpr std::size_t kAudioHeaderBytes = 20;
struct AudioBlock {
    std::uint32_t stream = 0;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
    const std::int16_t* samples = nullptr;  // into the payload (may be unaligned: copy before use)
    const std::uint8_t* sampleBytes = nullptr;
    std::size_t frames = 0;
};
// The block when it passes the receiver's checks (at least the header, format
// 1, one or two channels, 8000 … 96000 Hz, a whole frame); trailing bytes
// that fill no frame are ignored.
std::optional<AudioBlock> readAudioBlock(const std::vector<std::uint8_t>& payload);
// The header of a block the main program sends (format 1).
std::vector<std::uint8_t> audioHeader(std::uint32_t stream, std::uint32_t rate, std::uint16_t channels,
                                      std::uint64_t timestampUs);

// A picture notice: stream, slot, sequence (16 bytes; more are ignored).
struct PictureNotice {
    std::uint32_t stream = 0;
    std::uint32_t slot = 0;
    std::uint64_t sequence = 0;
};
std::optional<PictureNotice> readPictureNotice(const std::vector<std::uint8_t>& payload);
std::vector<std::uint8_t> pictureNotice(const PictureNotice& notice);

}  // namespace kvn::zoom
