#pragma once
// SCTE-104 messages in SMPTE 2010 packets (DID 0x41 SDID 0x07): byte 0 of
// the payload is the payload descriptor, the message follows. Big-endian
// fields. Pure functions, any thread.
#include "devices/sdi/sdi_types.h"
#include "model/json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kvn::sdi {

// The operations the program builds and reads the fields of.
inline constexpr std::uint16_t kScte104SpliceRequest = 0x0101, kScte104SpliceNull = 0x0102,
                               kScte104TimeSignal = 0x0104, kScte104Segmentation = 0x010B;

// One operation of a multiple_operation_message.
struct Scte104Op {
    std::uint16_t opId = 0;
    Bytes data;
};

// {"format": "SCTE-104", "text", ...}: the message's fields and its
// operations; a damaged or cut message says so in "text".
Json describeScte104(const Bytes& payload);
// "splice_request", ...; "op 0x0200" for an opID without a name.
std::string scte104OpName(std::uint16_t opId);
// The payload (descriptor 0x08, then a multiple_operation_message without a
// time stamp) of `ops`; the message number is kept to its low 8 bits.
Bytes buildScte104Message(const std::vector<Scte104Op>& ops, int messageNumber);
void appendBe32(Bytes& out, std::uint32_t value);
void appendBe16(Bytes& out, std::uint16_t value);

}  // namespace kvn::sdi
