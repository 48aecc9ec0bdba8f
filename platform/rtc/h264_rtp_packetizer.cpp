#include "platform/rtc/h264_rtp_packetizer.h"

#include <algorithm>

namespace kvn::rtc {
namespace {

constexpr uint8_t kFuA = 28;
constexpr size_t kFuHeader = 2;  // FU indicator and FU header

uint8_t byteAt(const binary& data, size_t i) { return static_cast<uint8_t>(data[i]); }

// Where the next start code begins at or after `from`, and its length;
// data.size() when there is none.
std::pair<size_t, size_t> nextStartCode(const binary& data, size_t from, H264RtpPacketizer::Separator separator)
{
    using Separator = H264RtpPacketizer::Separator;
    for (size_t i = from; i + 3 <= data.size(); ++i) {
        if (byteAt(data, i) != 0 || byteAt(data, i + 1) != 0)
            continue;
        const bool four = i + 4 <= data.size() && byteAt(data, i + 2) == 0 && byteAt(data, i + 3) == 1;
        const bool three = byteAt(data, i + 2) == 1;
        if (four && separator != Separator::ShortStartSequence)
            return {i, 4};
        if (three && separator != Separator::LongStartSequence)
            return {i, 3};
    }
    return {data.size(), 0};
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

std::vector<binary> H264RtpPacketizer::splitNalUnits(const binary& frame, Separator separator)
{
    std::vector<binary> units;
    if (separator == Separator::Length) {
        size_t at = 0;
        while (at + 4 <= frame.size()) {
            const size_t length = size_t(byteAt(frame, at)) << 24 | size_t(byteAt(frame, at + 1)) << 16 |
                                  size_t(byteAt(frame, at + 2)) << 8 | byteAt(frame, at + 3);
            at += 4;
            if (length > frame.size() - at)
                break;  // a length past the end: the rest is not ours to guess
            if (length)
                units.emplace_back(frame.begin() + at, frame.begin() + at + length);
            at += length;
        }
        return units;
    }
    auto [start, codeLength] = nextStartCode(frame, 0, separator);
    while (codeLength) {
        const size_t begin = start + codeLength;
        auto [next, nextLength] = nextStartCode(frame, begin, separator);
        if (next > begin)
            units.emplace_back(frame.begin() + begin, frame.begin() + next);
        start = next;
        codeLength = nextLength;
    }
    return units;
}

std::vector<binary> H264RtpPacketizer::fragment(binary data)
{
    std::vector<binary> payloads;
    for (binary& unit : splitNalUnits(data, separator_)) {
        if (unit.size() <= maxFragmentSize_) {
            payloads.push_back(std::move(unit));
            continue;
        }
        // FU-A (RFC 6184 section 5.8): the NAL header split over indicator and header.
        const uint8_t nalHeader = byteAt(unit, 0);
        const size_t chunk = maxFragmentSize_ - kFuHeader;
        for (size_t at = 1; at < unit.size(); at += chunk) {
            const size_t size = std::min(chunk, unit.size() - at);
            const bool first = at == 1;
            const bool last = at + size == unit.size();
            binary payload;
            payload.reserve(kFuHeader + size);
            payload.push_back(std::byte((nalHeader & 0xe0) | kFuA));
            payload.push_back(std::byte((first ? 0x80 : 0) | (last ? 0x40 : 0) | (nalHeader & 0x1f)));
            payload.insert(payload.end(), unit.begin() + at, unit.begin() + at + size);
            payloads.push_back(std::move(payload));
        }
    }
    return payloads;
}

}  // namespace kvn::rtc
