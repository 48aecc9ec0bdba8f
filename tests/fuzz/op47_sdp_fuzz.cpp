// OP-47 subtitle packets as they arrive from any SDI input: the input is
// split into SDPs (a length byte before each), each parsed and its teletext
// packets decoded into one input's page store as the ingest does; the whole
// input also goes to the store 45 bytes at a time. Every page's text must be
// valid UTF-8 (the input documents' JSON writer refuses anything else) and
// every parse must agree with the layout's identifier and format checks.
#include "devices/sdi/teletext.h"
#include "model/json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void checkPages(const kvn::sdi::TeletextDecoder& decoder)
{
    for (const int page : decoder.pageNumbers()) {
        if (page < 100 || page > 899)
            abort();
        kvn::dumpJson(kvn::Json(decoder.pageText(page)));  // throws on invalid UTF-8
    }
    kvn::dumpJson(kvn::Json(decoder.pageText(0)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvn::sdi::TeletextDecoder decoder;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t length = std::min<std::size_t>(data[at], size - at - 1);
        const kvn::sdi::Bytes payload(data + at + 1, data + at + 1 + length);
        at += 1 + length;
        const kvn::sdi::SdpInfo sdp = kvn::sdi::parseSdp(payload);
        const bool isSdp = payload.size() >= 13 && payload[0] == 0x51 && payload[1] == 0x15 && payload[3] == 0x02;
        if (sdp.ok != isSdp || sdp.packets.size() > 5 || sdp.packets.size() != sdp.descriptors.size())
            abort();
        for (const kvn::sdi::TeletextPacket& packet : sdp.packets)
            decoder.decodePacket(packet);
    }
    for (std::size_t p = 0; p + kvn::sdi::kTeletextPacketSize <= size; p += kvn::sdi::kTeletextPacketSize) {
        kvn::sdi::TeletextPacket packet;
        std::memcpy(packet.data(), data + p, packet.size());
        decoder.decodePacket(packet);
    }
    checkPages(decoder);
    return 0;
}
