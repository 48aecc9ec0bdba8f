#pragma once
// The reading side of the compositor's per-frame timing records: the
// summary of the last 10 seconds, its rich-text line for the Render Graph
// window, and the records as JSON for the test harness's render log and the
// "rendergraph" web route. Works on copies of the records; any thread.
#include "render/frame_stats.h"

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace kvn {

class Compositor;

// The window the summary covers, before "now".
inline constexpr std::int64_t kRenderGraphWindowNs = 10'000'000'000;

// The last 10 seconds of frames; all zero without frames.
struct FrameSummary {
    std::int32_t frames = 0;
    std::int32_t overBudget = 0;  // frame time above the record's budget
    std::int32_t late = 0;        // interval above 1.5 budgets
    std::int32_t missing = 0;     // frames missing on the outputs, over the late records
    std::int32_t flywheel = 0;
    std::int32_t noPicture = 0;
    std::int32_t dropped = 0;  // input pictures that arrived and were never shown
    double fps = 0;
    double budget = 0;  // ms, of the newest record
    double avgFrame = 0;
    double maxFrame = 0;
    double avgRender = 0;
    double maxRender = 0;
    double maxInterval = 0;
    bool genlockSeen = false;
    bool guiThreadSeen = false;
};

// A record's frame time: render + hooks + other, in ms.
double frameTimeMs(const FrameSample& record);
// Frames missing on the outputs for an interval later than 1.5 budgets, else 0.
int missingFrames(double intervalMs, double budgetMs);

// Over the records (oldest first) that began in the 10 seconds before
// `nowNs`; an older record only serves as the interval's start of the first
// one inside.
FrameSummary summarizeFrames(const std::vector<FrameSample>& records, std::int64_t nowNs);
// The summary line of the Render Graph window (rich text).
QString renderGraphSummaryText(const FrameSummary& summary);
// `text` in bold red when `count` is not 0.
QString redIfNonZero(std::int64_t count, const QString& text);

// The records that began within the last `seconds` before `nowNs` (steady
// clock), at most the newest 2032, oldest first: "[{"t":..,"n":..,...},...]"
// with "t" negative milliseconds before now. Spans that are no number or
// beyond the clock's range are bounded.
std::string renderGraphFrameJson(const FrameStats& stats, double seconds, std::int64_t nowNs);
std::string renderGraphFrameJson(const Compositor& compositor, double seconds);
// The records as they are (oldest first), "t" relative to `nowNs`.
std::string renderGraphFrameJson(const std::vector<FrameSample>& records, std::int64_t nowNs);

}  // namespace kvn
