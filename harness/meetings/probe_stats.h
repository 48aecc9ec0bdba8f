#pragma once
// The test hook's statistics row of one video receiver: its SSRC, the
// receiver's counters under their names, and the NACKed numbers.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace kvn::telemost {

class VideoReceiver;

nlohmann::json videoReceiverJson(uint32_t ssrc, const VideoReceiver& receiver);

}  // namespace kvn::telemost
