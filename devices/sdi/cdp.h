#pragma once
// CEA-708 caption distribution packets (CDP, DID 0x61 SDID 0x01): parsing
// an incoming one, feeding its cc_data to an input's caption decoder, and
// the cc_data triples of one output frame, which buildCdp (output_packets.h)
// wraps into a CDP. A triple's byte 0 holds cc_valid (bit 2) and cc_type
// (bits 1..0: 0 and 1 CEA-608 fields 1 and 2, 2 DTVCC data, 3 DTVCC start).
#include "devices/sdi/captions.h"
#include "devices/sdi/sdi_types.h"
#include "devices/sdi/timecode.h"

#include <string>
#include <vector>

namespace kvn::sdi {

struct CdpInfo {
    bool ok = false;  // the payload is a CDP (even with an error below)
    int rateCode = 0;
    double fps = 0;   // 0 for an unknown rate code
    std::uint16_t sequence = 0;
    bool hasTimecode = false;
    Timecode timecode;
    std::vector<CcTriple> cc;  // in packet order
    // "not a CDP", "unknown section XX" or "checksum"; empty when none.
    std::string error;
};

// Never fails on its input: a truncated section ends the walk, and what
// was read before an error is kept.
CdpInfo parseCdp(const Bytes& payload);
// CEA-608 triples to decode608Pair; DTVCC triples assembled into packets
// (one may span several CDPs) and handed to decodeDtvccPacket.
void decodeCcData(CaptionDecoder& decoder, const CdpInfo& cdp);
// The service blocks of one DTVCC packet to decodeServiceBlock.
void decodeDtvccPacket(CaptionDecoder& decoder, const Bytes& packet);
// This frame's triples (out is emptied first): the CEA-608 pairs of the
// frame, as much queued CEA-708 data as fits one packet, then padding to
// the count of the rate code. Playout thread, under the output's lock.
void nextCcData(CaptionEncoder& encoder, std::vector<CcTriple>& out, int rateCode, std::int64_t frameNumber);

}  // namespace kvn::sdi
