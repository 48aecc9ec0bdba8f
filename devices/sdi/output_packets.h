#pragma once
// The builders of the ancillary packets an output generates. Each returns
// the user data of one packet (the payload after DID, SDID and count) and
// keeps no state; the frame preparation keeps the sequence counters.
#include "devices/sdi/sdi_types.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace kvn::sdi {

struct Timecode;

// The fields of one SCTE-104 splice_request_data.
struct SpliceRequest {
    int spliceInsertType = 1;  // 1 start normal, 2 start immediate, 3 end normal, 4 end immediate,
                               // 5 cancel; 0 sends a splice_null instead
    int spliceEventId = 1;
    std::uint16_t uniqueProgramId = 0;
    std::uint16_t preRollTime = 4000;  // ms
    std::uint16_t breakDuration = 0;   // tenths of a second
    std::uint8_t availNum = 0;
    std::uint8_t availsExpected = 0;
    bool autoReturn = true;
};

// One camera's tally for the tally packet.
struct CameraTally {
    bool program = false;
    bool preview = false;
};

// Most cameras a tally packet carries: two a byte after the flags byte,
// within the 255 bytes of an ancillary packet.
inline constexpr std::size_t kMaxTallyCameras = 508;

// The name of a 4-bit AFD code ("16:9 (centre)"); "reserved" for the codes
// without one.
std::string afdName(unsigned code);
// AFD and bar data (DID 0x41 SDID 0x05), 8 bytes: `aspect` 1 for a 16:9
// coded frame, 0 for 4:3.
Bytes buildAfd(int afd, int aspect, int barFlags, int bar1, int bar2);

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
// An OP-47 SDP (DID 0x43 SDID 0x02) of the first five packets; length and
// checksum filled in.
Bytes buildSdp(const std::vector<TeletextPacket>& packets, std::uint16_t sequence);
// Blackmagic tally (DID 0x51 SDID 0x52): the two monitor flags, then two
// cameras a byte (index 0 = camera 1, low nibble first; bit 0 programme,
// bit 1 preview). Cameras beyond kMaxTallyCameras are left out.
Bytes buildTally(bool monitorProgram, bool monitorPreview, const std::vector<CameraTally>& cameras);
// One SCTE-104 message (DID 0x41 SDID 0x07) holding the splice request, or
// a splice_null for insert type 0.
Bytes buildSpliceRequest(const SpliceRequest& request, std::uint8_t messageNumber);
// One SCTE-104 message holding a time signal and, when the segmentation
// type id is 0 or more, a segmentation descriptor.
Bytes buildTimeSignal(std::uint16_t preRollMs, std::uint8_t messageNumber, int segmentationTypeId,
                      std::uint32_t segmentationEventId, std::uint16_t durationSeconds);
// The payload of one camera control packet (DID 0x51 SDID 0x53): whole
// commands from the front of the queue while they stay below 256 bytes. A
// front command of 256 bytes or more is removed and dropped.
Bytes takeCameraCommands(std::deque<Bytes>& queue);

}  // namespace kvn::sdi
