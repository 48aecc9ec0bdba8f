#pragma once
// The byte shapes the SDI codecs pass around: payloads (user data words
// without DID, SDID and count), CEA-608 byte pairs and cc_data triples.
#include <array>
#include <cstdint>
#include <vector>

namespace kvn::sdi {

using Bytes = std::vector<std::uint8_t>;
using BytePair = std::array<std::uint8_t, 2>;  // first, second
using CcTriple = std::array<std::uint8_t, 3>;  // marker/valid/type, data 1, data 2

}  // namespace kvn::sdi
