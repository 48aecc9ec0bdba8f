#include "render/render_graph_route.h"

#include "app/http_routes.h"
#include "render/frame_stats.h"
#include "render/render_graph.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace kvn {

namespace {

double tenths(double x) { return std::isfinite(x) ? std::round(x * 10) / 10 : 0.0; }

}  // namespace

HttpReply renderGraphSummary(const HttpRequest& request, const RenderGraphRouteInputs& in)
{
    const FrameSummary s = summarizeFrames(in.records, in.nowNs);
    const double budget = s.frames > 0 ? s.budget : 1000.0 / std::max(in.frameRate, 1.0);

    // Members in the order they are documented in; the frame list (the same
    // snapshot) keeps its own key order, so it is spliced in as written.
    nlohmann::ordered_json body;
    body["open"] = in.open;
    body["fps"] = in.fps;
    body["renderMs"] = in.renderMs;
    body["jitterMs"] = in.jitterMs;
    body["budgetMs"] = tenths(budget);
    body["frames"] = s.frames;
    body["late"] = s.late;
    body["missing"] = s.missing;
    body["flywheel"] = s.flywheel;
    body["overBudget"] = s.overBudget;
    body["dropped"] = s.dropped;
    body["noPicture"] = s.noPicture;
    body["avgMs"] = tenths(s.avgFrame);
    body["maxMs"] = tenths(s.maxFrame);
    body["maxIntervalMs"] = tenths(s.maxInterval);
    HttpReply reply;
    reply.body = body.dump();
    const auto frames = request.query.find("frames");
    if (frames != request.query.end() && frames->second != "0") {
        reply.body.pop_back();
        reply.body += ",\"frameList\":" + renderGraphFrameJson(in.records, in.nowNs) + "}";
    }
    return reply;
}

}  // namespace kvn
