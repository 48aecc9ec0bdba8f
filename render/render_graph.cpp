#include "render/render_graph.h"

#include "render/compositor.h"
#include "render/frame_stats.h"
#include "render/render_clock.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <limits>

namespace kvn {

namespace {

constexpr std::size_t kMaxRecords = 1024;

// The span in nanoseconds, limited to what a 64-bit time can hold.
std::int64_t spanNs(double seconds)
{
    if (!(seconds > 0))
        return 0;
    const double ns = seconds * 1e9;
    return ns >= 9.2e18 ? std::numeric_limits<std::int64_t>::max() : std::int64_t(ns);
}

// Appends "<name>":<value> in fixed point, whatever the process's locale.
void field(std::string& out, const char* name, double value, int decimals)
{
    out += name[0] == ',' ? name : std::string("\"") + name;
    out += "\":";
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, std::isfinite(value) ? value : 0.0,
                                   std::chars_format::fixed, decimals);
    out.append(text, end.ptr);
}

}  // namespace

std::string renderGraphFrameJson(const FrameStats& stats, double seconds, std::int64_t nowNs)
{
    const std::int64_t span = spanNs(seconds);
    const std::int64_t cutoff =
        nowNs < std::numeric_limits<std::int64_t>::min() + span ? std::numeric_limits<std::int64_t>::min() : nowNs - span;
    std::vector<FrameSample> records = stats.read(kMaxRecords, cutoff);
    std::reverse(records.begin(), records.end());
    std::string out = "[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const FrameSample& r = records[i];
        const double interval = i == 0 ? -1.0 : double(r.t - records[i - 1].t) / 1e6;
        out += i == 0 ? "{" : ",{";
        field(out, "t", double(r.t - nowNs) / 1e6, 2);
        out += ",\"n\":" + std::to_string(r.n);
        field(out, ",\"render", double(r.render), 3);
        field(out, ",\"hooks", double(r.hooks), 3);
        field(out, ",\"other", double(r.other), 3);
        field(out, ",\"interval", interval, 3);
        field(out, ",\"budget", double(r.budget), 3);
        field(out, ",\"planAge", double(r.planAge), 2);
        field(out, ",\"pictureWait", double(r.pictureWait), 2);
        out += ",\"dropped\":" + std::to_string(r.dropped) + ",\"flags\":" + std::to_string(r.flags) + "}";
    }
    out += "]";
    return out;
}

std::string renderGraphFrameJson(const Compositor& compositor, double seconds)
{
    return renderGraphFrameJson(compositor.frameStats(), seconds, RenderClock::steady().now());
}

}  // namespace kvn
