/*
 * Converts between the raw payloads of the plug-in's pipe and typed values. Binary fields are
 * copied at fixed offsets in the machine's own byte order, and the readers check the size before
 * they touch a field, answering none for what they refuse.
 */
#include "meetings/zoom/plugin_protocol.h"
#include "model/json.h"

#include <cstring>
#include <nlohmann/json.hpp>

namespace kvn::zoom {

namespace {

constexpr std::uint16_t kSigned16 = 1;
constexpr std::uint32_t kLowestRate = 8000;
constexpr std::uint32_t kHighestRate = 96000;
constexpr std::size_t kNoticeBytes = 16;

// Copies the bytes because a field may lie at an address not aligned for T. The caller makes sure
// that sizeof(T) bytes are there.
template <class T>
T get(const std::uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <class T>
void put(std::vector<std::uint8_t>& out, std::size_t at, T value)
{
    std::memcpy(out.data() + at, &value, sizeof value);
}

}  // namespace

std::optional<Json> readMessageObject(const std::vector<std::uint8_t>& payload)
{
    Json value = tryParseJson(std::string_view(reinterpret_cast<const char*>(payload.data()), payload.size()));
    if (!value.is_object())
        return std::nullopt;
    return value;
}

std::optional<AudioBlock> readAudioBlock(const std::vector<std::uint8_t>& payload)
{
    if (payload.size() < kAudioHeaderBytes)
        return std::nullopt;
    const std::uint8_t* p = payload.data();
    AudioBlock block;
    block.stream = get<std::uint32_t>(p);
    block.rate = get<std::uint32_t>(p + 4);
    block.channels = get<std::uint16_t>(p + 8);
    const std::uint16_t format = get<std::uint16_t>(p + 10);
    if (format != kSigned16 || block.channels < 1 || block.channels > 2 || block.rate < kLowestRate ||
        block.rate > kHighestRate)
        return std::nullopt;
    // Channels are 1 or 2 here, so the divisor is not zero. A stereo payload of 1943 bytes gives
    // (1943 - 20) / 4 = 480 frames and leaves 3 bytes over.
    block.frames = (payload.size() - kAudioHeaderBytes) / (2u * block.channels);
    if (block.frames == 0)
        return std::nullopt;
    // Both pointers lead into `payload`, so the block is valid only until the payload changes, as
    // at the reader loop's next read.
    block.sampleBytes = p + kAudioHeaderBytes;
    block.samples = reinterpret_cast<const std::int16_t*>(block.sampleBytes);
    return block;
}

std::vector<std::uint8_t> audioHeader(std::uint32_t stream, std::uint32_t rate, std::uint16_t channels,
                                      std::uint64_t timestampUs)
{
    std::vector<std::uint8_t> header(kAudioHeaderBytes, 0);
    put(header, 0, stream);
    put(header, 4, rate);
    put(header, 8, channels);
    put(header, 10, kSigned16);
    // Fills bytes 12 to 19, the end of the 20-byte header; readAudioBlock does not read this
    // field.
    put(header, 12, timestampUs);
    return header;
}

std::optional<PictureNotice> readPictureNotice(const std::vector<std::uint8_t>& payload)
{
    if (payload.size() < kNoticeBytes)
        return std::nullopt;
    return PictureNotice{get<std::uint32_t>(payload.data()), get<std::uint32_t>(payload.data() + 4),
                         get<std::uint64_t>(payload.data() + 8)};
}

std::vector<std::uint8_t> pictureNotice(const PictureNotice& notice)
{
    std::vector<std::uint8_t> out(kNoticeBytes, 0);
    put(out, 0, notice.stream);
    put(out, 4, notice.slot);
    put(out, 8, notice.sequence);
    return out;
}

}  // namespace kvn::zoom
