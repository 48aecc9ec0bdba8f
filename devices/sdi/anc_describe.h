#pragma once
// What an input shows of each ancillary packet it receives: the name,
// standard and category of its DID/SDID, and for the kinds the program
// understands a JSON description that always carries "format" and a
// one-line summary "text". The describers never throw and never read past
// the payload; a payload too short for its kind gives null. Pure functions,
// any thread.
#include "devices/sdi/sdi_types.h"
#include "model/json.h"

#include <cstdint>
#include <string>

namespace kvn::sdi {

struct Packet;

struct AncName {
    std::string name;
    std::string standard;  // empty for an unregistered DID/SDID
    std::string category;  // shown as "group"
};

AncName ancName(std::uint8_t did, std::uint8_t sdid);

// The description of a packet by its DID/SDID; null for kinds without one.
Json describePacket(const Packet& packet);

// The describers describePacket dispatches to, each over a payload.
Json describeAfd(const Bytes& payload);         // SMPTE 2016-3, 8 bytes or more
Json describeCea608Packet(const Bytes& payload);  // SMPTE 334-1, 3 bytes or more
Json describeCdp(const Bytes& payload);
Json describeSdp(const Bytes& payload);         // OP-47
Json describePayloadId(const Bytes& payload);   // SMPTE 352, 4 bytes or more
Json describeCameraControl(const Bytes& payload);
Json describeTally(const Bytes& payload);
Json describeAtc(const Bytes& payload);         // SMPTE 12-2, 16 bytes or more
Json describeKlv(const Bytes& payload);

// An integer without decimals when x is within 1e-9 of one (and below 1e12
// in size), else four significant digits ("29.97", "1e+13").
std::string numberText(double x);

}  // namespace kvn::sdi
