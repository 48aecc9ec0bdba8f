#pragma once
// The "rendergraph" web route: the summary of the last 10 seconds of frames
// as JSON, with the frames themselves on request ("?frames=1"). GUI thread
// (the web server runs module routes there).
#include "render/frame_stats.h"

#include <cstdint>
#include <vector>

namespace kvn {

struct HttpReply;
struct HttpRequest;

// What the route reads: the records of the last 10 seconds and the figures around them.
struct RenderGraphRouteInputs {
    std::vector<FrameSample> records;  // oldest first, since nowNs - 10 s
    std::int64_t nowNs = 0;            // steady clock, as the records
    double frameRate = 0;               // the engine's: the budget without frames
    double fps = 0;                     // the figures the engine publishes in the show once a second
    double renderMs = 0;
    double jitterMs = 0;
    bool open = false;  // the Render Graph window exists and is visible
};

HttpReply renderGraphSummary(const HttpRequest& request, const RenderGraphRouteInputs& inputs);

}  // namespace kvn
