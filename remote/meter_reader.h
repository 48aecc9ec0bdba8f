#pragma once
// The meter levels the control API shows: run-time values the engine reads
// from the audio engine every frame, never part of the saved show.
#include <array>
#include <functional>
#include <string>

namespace kvn::net {

// Whose meter a reader is asked for.
enum class MeterOf {
    Input,   // the name is the input's key
    Master,  // the name is empty
    Bus,     // the name is the bus letter, "A" to "G"
};

// The latest levels, left and right (linear, 1.0 = full scale); 0 and 0 for
// a meter never read. GUI thread.
using MeterReader = std::function<std::array<double, 2>(MeterOf of, const std::string& name)>;

}  // namespace kvn::net
