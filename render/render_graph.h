#pragma once
// The compositor's per-frame timing records as JSON, for the test harness's
// render log and the render graph: any thread.
#include <cstdint>
#include <string>

namespace kvn {

class Compositor;
class FrameStats;

// The records that began within the last `seconds` before `nowNs` (steady
// clock), at most the 1024 newest, oldest first: "[{"t":..,"n":..,...},...]"
// with "t" negative milliseconds before now. Non-finite or huge spans are bounded.
std::string renderGraphFrameJson(const FrameStats& stats, double seconds, std::int64_t nowNs);
std::string renderGraphFrameJson(const Compositor& compositor, double seconds);

}  // namespace kvn
