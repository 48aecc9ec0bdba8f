#pragma once
// The media-control channel's framing: a fixed 16-byte header (its kind,
// the channel's sequence and the leg's data stream id) and a JSON array
// after the payload marker. Pure functions; any thread.
#include "model/json.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kvn::teams {

// One frame carrying `json` (the array's compact text).
std::vector<std::uint8_t> mcpFrame(std::uint16_t sequence, std::int32_t dataStreamId, const std::string& json);
// The array a received frame carries; discarded when the frame fails a
// header check or its payload is no JSON array.
Json readMcpFrame(const std::uint8_t* data, std::size_t length);
// The source id a dominant-speaker history ("dsh") names; -1 for none.
std::int32_t dominantSource(const Json& message);

}  // namespace kvn::teams
