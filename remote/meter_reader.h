#pragma once
// The meter levels the control API shows: run-time values the engine reads
// from the audio engine every frame, never part of the saved show.
#include "model/audio_bus_id.h"

#include <array>
#include <functional>
#include <string>

namespace kvn::net {

using MeterLevels = std::array<double, 2>;

// The latest levels, left and right (linear, 1.0 = full scale); 0 and 0 for
// a meter never read. GUI thread. Either reader may be unset: 0 and 0.
struct MeterReader {
    std::function<MeterLevels(const std::string& key)> input;  // an input's, by its key
    std::function<MeterLevels(AudioBusId bus)> bus;            // the master's or a bus's
};

}  // namespace kvn::net
