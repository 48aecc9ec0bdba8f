#include "platform/rtc/h264_rtp_packetizer.h"

#include <algorithm>
#include <cstring>

namespace kvn::rtc {
namespace {

constexpr uint8_t kFuA = 28;
constexpr size_t kFuHeader = 2;  // FU indicator and FU header

uint8_t byteAt(const binary& data, size_t i) { return static_cast<uint8_t>(data[i]); }

// Where the next start code begins at or after `from`, and its length;
// data.size() when there is none. Its last byte, 01, is looked for with
// memchr: a frame is mostly bytes that end no start code.
std::pair<size_t, size_t> nextStartCode(const binary& data, size_t from, H264RtpPacketizer::Separator separator)
{
    using Separator = H264RtpPacketizer::Separator;
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    const size_t size = data.size();
    for (size_t i = from + 2; i < size; ++i) {
        const void* one = std::memchr(p + i, 1, size - i);
        if (!one)
            break;
        i = static_cast<size_t>(static_cast<const uint8_t*>(one) - p);
        if (p[i - 1] != 0 || p[i - 2] != 0)
            continue;
        const bool four = i >= from + 3 && p[i - 3] == 0;
        if (four && separator != Separator::ShortStartSequence)
            return {i - 3, 4};
        if (separator != Separator::LongStartSequence)
            return {i - 2, 3};
    }
    return {size, 0};
}

}  // namespace

H264RtpPacketizer::H264RtpPacketizer(Separator separator, std::shared_ptr<RtpPacketizationConfig> config,
                                     size_t maxFragmentSize)
    : RtpPacketizer(std::move(config)), separator_(separator), maxFragmentSize_(std::max<size_t>(maxFragmentSize, 3))
{
}

H264RtpPacketizer::H264RtpPacketizer(std::shared_ptr<RtpPacketizationConfig> config, size_t maxFragmentSize)
    : H264RtpPacketizer(Separator::Length, std::move(config), maxFragmentSize)
{
}

// Where each NAL unit of the frame lies, without its separator.
static std::vector<std::pair<size_t, size_t>> nalRanges(const binary& frame, H264RtpPacketizer::Separator separator)
{
    std::vector<std::pair<size_t, size_t>> ranges;  // offset, size
    if (separator == H264RtpPacketizer::Separator::Length) {
        size_t at = 0;
        while (at + 4 <= frame.size()) {
            const size_t length = size_t(byteAt(frame, at)) << 24 | size_t(byteAt(frame, at + 1)) << 16 |
                                  size_t(byteAt(frame, at + 2)) << 8 | byteAt(frame, at + 3);
            at += 4;
            if (length > frame.size() - at)
                break;  // a length past the end: the rest is not ours to guess
            if (length)
                ranges.emplace_back(at, length);
            at += length;
        }
        return ranges;
    }
    auto [start, codeLength] = nextStartCode(frame, 0, separator);
    while (codeLength) {
        const size_t begin = start + codeLength;
        auto [next, nextLength] = nextStartCode(frame, begin, separator);
        if (next > begin)
            ranges.emplace_back(begin, next - begin);
        start = next;
        codeLength = nextLength;
    }
    return ranges;
}

std::vector<binary> H264RtpPacketizer::splitNalUnits(const binary& frame, Separator separator)
{
    std::vector<binary> units;
    for (const auto& [offset, size] : nalRanges(frame, separator))
        units.emplace_back(frame.begin() + offset, frame.begin() + offset + size);
    return units;
}

std::vector<binary> H264RtpPacketizer::fragment(binary data)
{
    std::vector<binary> payloads;
    for (const auto& [offset, size] : nalRanges(data, separator_)) {
        const auto unit = data.begin() + offset;
        if (size <= maxFragmentSize_) {
            payloads.emplace_back(unit, unit + size);
            continue;
        }
        // FU-A (RFC 6184 section 5.8): the NAL header split over indicator and header.
        const uint8_t nalHeader = byteAt(data, offset);
        const size_t chunk = maxFragmentSize_ - kFuHeader;
        for (size_t at = 1; at < size; at += chunk) {
            const size_t length = std::min(chunk, size - at);
            const bool first = at == 1;
            const bool last = at + length == size;
            binary payload;
            payload.reserve(kFuHeader + length);
            payload.push_back(std::byte((nalHeader & 0xe0) | kFuA));
            payload.push_back(std::byte((first ? 0x80 : 0) | (last ? 0x40 : 0) | (nalHeader & 0x1f)));
            payload.insert(payload.end(), unit + at, unit + at + length);
            payloads.push_back(std::move(payload));
        }
    }
    return payloads;
}

}  // namespace kvn::rtc
