#pragma once
// The members of the plug-in's messages that the meeting service acts on,
// read with the protocol's types (plugin_protocol.h): a member missing or
// of another JSON type reads as its default. Pure functions; any thread.
#include "meetings/zoom/participant.h"
#include "model/json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kvn::zoom {

// The largest picture block the plug-in may ask for.
inline constexpr std::uint64_t kLargestBlock = 536870912;

// "users": its "list", one participant per element.
std::vector<Participant> readParticipants(const Json& users);
// "speaker": the first of its "ids", 0 for none.
std::int32_t readActiveSpeaker(const Json& speaker);
// "langs": the strings of its "list".
std::vector<std::string> readLanguages(const Json& langs);
// "need": a picture block of "bytes" for "stream"; none for stream 0 or a
// block larger than kLargestBlock.
struct BlockNeed {
    std::uint32_t stream = 0;
    std::uint64_t bytes = 0;
};
std::optional<BlockNeed> readBlockNeed(const Json& need);

}  // namespace kvn::zoom
