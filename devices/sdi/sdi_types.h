#pragma once
// The byte shapes the SDI codecs pass around: payloads (user data words
// without DID, SDID and count), CEA-608 byte pairs, cc_data triples and
// teletext packets.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvn::sdi {

using Bytes = std::vector<std::uint8_t>;
using BytePair = std::array<std::uint8_t, 2>;  // first, second
using CcTriple = std::array<std::uint8_t, 3>;  // marker/valid/type, data 1, data 2
// Clock run-in 55 55, framing code 27, two MRAG bytes, 40 data bytes.
inline constexpr std::size_t kTeletextPacketSize = 45;
using TeletextPacket = std::array<std::uint8_t, kTeletextPacketSize>;

}  // namespace kvn::sdi
