// One RTP packet as any call guest or meeting peer may send it, through the
// WebRTC layer's header reader and what is built on it: the calls' and the
// meetings' readers agree with it; whatever reads, lies inside the packet;
// a header written from what was read reads back the same; an element added
// or a retransmission unwrapped reads back.
#include "meetings/call/rtp_header.h"
#include "meetings/media/payload_map.h"
#include "platform/rtc/rtp_packets.h"

#include "fuzz_check.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace kvn;

using kvn::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    (void)rtc::classifyPacket(data, size);
    rtc::RtpHeader header;
    const bool headerReads = rtc::readRtpHeader(data, size, header);
    rtc::RtpHeader packet;
    const bool reads = rtc::readRtp(data, size, packet);
    check(!reads || headerReads);
    const auto call = call::parseRtpHeader(data, size);
    telemost::RtpInfo meeting;
    check(call.has_value() == reads && telemost::parseRtp(data, size, meeting) == reads);
    if (!headerReads)
        return 0;
    check(header.headerLength <= size && header.payload == data + header.headerLength &&
          header.payloadLength == size - header.headerLength);
    if (!reads)
        return 0;
    check(packet.payloadLength <= header.payloadLength && call->payloadLength == packet.payloadLength);

    // What a header extension holds lies inside it.
    std::vector<rtc::RtpExtensionElement> elements;
    for (int id = 1; id <= 15; ++id)
        if (const auto value = rtc::rtpExtension(packet, id)) {
            const auto* at = reinterpret_cast<const std::uint8_t*>(value->data());
            check(at >= packet.extension && at + value->size() <= packet.extension + packet.extensionLength);
            elements.push_back({id, *value});
        }

    // Written again from what was read: the same fields, payload and
    // (one-byte) elements.
    const rtc::binary again = rtc::writeRtp(packet, elements, reinterpret_cast<const std::byte*>(packet.payload),
                                            packet.payloadLength);
    rtc::RtpHeader reread;
    check(rtc::readRtp(reinterpret_cast<const std::uint8_t*>(again.data()), again.size(), reread));
    check(reread.payloadType == packet.payloadType && reread.marker == packet.marker &&
          reread.sequence == packet.sequence && reread.timestamp == packet.timestamp && reread.ssrc == packet.ssrc &&
          reread.payloadLength == packet.payloadLength);
    for (const rtc::RtpExtensionElement& element : elements)
        if (element.id <= 14 && element.value.size() <= 16 && !element.value.empty() && packet.extensionProfile == 0xBEDE)
            check(rtc::rtpExtension(reread, element.id).has_value());

    // One more element: what followed the header is kept; without
    // elements of its own before, the packet holds just that one.
    const int id = 1 + data[1] % 14;
    const rtc::binary grown = rtc::withRtpExtension(reinterpret_cast<const std::byte*>(data), size, {id, "xy"});
    check(!grown.empty() || (data[0] & 0x10));
    if (!grown.empty()) {
        rtc::RtpHeader added;
        check(rtc::readRtpHeader(reinterpret_cast<const std::uint8_t*>(grown.data()), grown.size(), added));
        check(added.payloadLength == header.payloadLength);
        if (!(data[0] & 0x10))
            check(added.extensionLength == 4 && rtc::rtpExtension(added, id) == std::string_view("xy"));
    }

    // Unwrapped as a retransmission: the carried number, the same header.
    std::vector<std::uint8_t> original;
    if (rtc::rtxOriginal(packet, data, 96, original)) {
        rtc::RtpHeader carried;
        check(rtc::readRtp(original.data(), original.size(), carried));
        check(carried.payloadType == 96 && carried.headerLength == packet.headerLength &&
              carried.sequence == std::uint16_t(packet.payload[0] << 8 | packet.payload[1]) &&
              carried.payloadLength == packet.payloadLength - 2);
    }
    return 0;
}
