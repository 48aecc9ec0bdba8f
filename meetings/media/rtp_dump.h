#pragma once
// The packet log of KVN_TELEMOST_DUMP: the first 399 packets of each
// receiver with their header fields and first payload bytes.
#include "meetings/media/payload_map.h"

#include <string>

namespace kvn::telemost {

// Whether KVN_TELEMOST_DUMP is set (read once per process).
bool rtpDumpOn();
// `count` is the receiver's packet count with this packet.
void dumpRtp(const std::string& receiver, const RtpInfo& packet, int64_t count);

}  // namespace kvn::telemost
