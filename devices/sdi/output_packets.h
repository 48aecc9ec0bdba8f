#pragma once
// The builders of the ancillary packets an output generates. Each returns
// the user data of one packet (the payload after DID, SDID and count) and
// keeps no state; the frame preparation keeps the sequence counters.
#include "devices/sdi/sdi_types.h"

#include <cstdint>
#include <vector>

namespace kvn::sdi {

struct Timecode;

// The CDP frame-rate code of a frame rate: 1..8 for 23.976, 24, 25, 29.97,
// 30, 50, 59.94 and 60 (each within 0.02, tested in that order); 0 for any
// other rate, which carries no CDP.
int cdpRateCode(double fps);
// The nominal frame rate of a CDP rate code; 0 for an unknown code.
double cdpRateFps(int rateCode);
// A CDP (DID 0x61 SDID 0x01) of the frame's triples (at most 31), with a
// time code section when `timecode` is given and valid; length and
// checksum filled in.
Bytes buildCdp(const std::vector<CcTriple>& triples, int rateCode, std::uint16_t sequence, const Timecode* timecode);

}  // namespace kvn::sdi
