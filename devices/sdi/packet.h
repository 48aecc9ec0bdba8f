#pragma once
// One ancillary packet as the SDI side of the program passes it around:
// from a DeckLink input to the ingest and the describers, and from the
// builders to a DeckLink output.
#include "devices/sdi/sdi_types.h"

#include <cstdint>

namespace kvn::sdi {

struct Packet {
    std::uint8_t did = 0;
    std::uint8_t sdid = 0;
    std::uint32_t line = 0;    // video line; 0 asks the playout for the default line of the kind
    std::uint8_t stream = 0;   // the DeckLink data stream index
    Bytes data;                // the user data words, without DID, SDID and count
};

}  // namespace kvn::sdi
