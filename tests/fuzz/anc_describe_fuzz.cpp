// Ancillary packets as they arrive from any SDI input, named and described
// as the ingest does: the first two bytes are the DID and SDID, the rest the
// payload, which every describer of the dispatch also reads. A description
// is null or carries "format" and a text "text", and the input documents'
// JSON writer must be able to write it. At start-up every DID/SDID is named
// and described once with an empty payload.
#include "devices/sdi/anc_describe.h"
#include "devices/sdi/packet.h"
#include "model/json.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>

namespace {

void check(const kvn::sdi::Packet& packet)
{
    const kvn::sdi::AncName name = kvn::sdi::ancName(packet.did, packet.sdid);
    if (name.name.empty() || name.category.empty())
        abort();
    const kvn::Json d = kvn::sdi::describePacket(packet);
    if (d.is_null())
        return;
    if (!d.contains("format") || !d.contains("text") || !d["text"].is_string())
        abort();
    kvn::dumpJson(d);
}

// The kinds the describer knows, each given the fuzzer's payload.
constexpr std::uint8_t kKinds[][2] = {{0x41, 0x07}, {0x41, 0x05}, {0x41, 0x01}, {0x61, 0x01}, {0x61, 0x02}, {0x43, 0x02},
                                      {0x51, 0x53}, {0x51, 0x52}, {0x60, 0x60}, {0x44, 0x04}, {0x44, 0x14}};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvn::sdi::Packet packet;
    for (int key = 0; key < 0x10000; ++key) {
        packet.did = static_cast<std::uint8_t>(key >> 8);
        packet.sdid = static_cast<std::uint8_t>(key);
        check(packet);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    kvn::sdi::Packet packet;
    packet.did = data[0];
    packet.sdid = data[1];
    packet.data.assign(data + 2, data + size);
    check(packet);
    for (const auto& kind : kKinds) {
        packet.did = kind[0];
        packet.sdid = kind[1];
        check(packet);
    }
    return 0;
}
