/*
 * Turns the frame records into the render graph's two outputs: a line of rich text, through
 * summarizeFrames and renderGraphSummaryText, and a JSON array. The JSON overloads lead into one
 * another, from the compositor to its statistics to the plain records. Records must come oldest
 * first, since an interval is measured from the record before and the newest budget is taken from
 * the last one.
 */
#include "render/render_graph.h"

#include "render/compositor.h"
#include "render/frame_stats.h"
#include "render/render_clock.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace kvn {

namespace {

// The span in nanoseconds, limited to what a 64-bit time can hold.
std::int64_t spanNs(double seconds)
{
    // Written as a negation so that NaN gives 0 too.
    if (!(seconds > 0))
        return 0;
    const double ns = seconds * 1e9;
    // 9.2e18 lies just below the 64-bit limit of about 9.223e18; converting a larger double would
    // be undefined.
    return ns >= 9.2e18 ? std::numeric_limits<std::int64_t>::max() : std::int64_t(ns);
}

// Appends "<name>":<value> in fixed point, whatever the process's locale.
void field(std::string& out, const char* name, double value, int decimals)
{
    // A name starting with a comma brings its own opening quote: ,"render becomes ,"render": while
    // a bare t becomes "t":.
    out += name[0] == ',' ? name : std::string("\"") + name;
    out += "\":";
    char text[64];
    // JSON has no NaN or infinity, so such values are written as 0.
    const auto end = std::to_chars(text, text + sizeof text, std::isfinite(value) ? value : 0.0,
                                   std::chars_format::fixed, decimals);
    out.append(text, end.ptr);
}

QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

}  // namespace

double frameTimeMs(const FrameSample& r) { return double(r.render) + double(r.hooks) + double(r.other); }

int missingFrames(double intervalMs, double budgetMs)
{
    // Up to one and a half budgets counts as on time. With a budget of 20 ms, an interval of 30
    // gives 0, 31 gives 1 and 60 gives 2.
    if (!(intervalMs > 1.5 * budgetMs))
        return 0;
    // A record without a budget is damaged: count it as one frame missing.
    const double frames = budgetMs > 0 ? std::round(intervalMs / budgetMs) - 1 : 1;
    // The upper limit keeps the value within an int after a very long gap.
    return int(std::clamp(frames, 1.0, 1e6));
}

FrameSummary summarizeFrames(const std::vector<FrameSample>& records, std::int64_t nowNs)
{
    FrameSummary s;
    const std::int64_t windowStart = nowNs - kRenderGraphWindowNs;
    double frameSum = 0;
    double renderSum = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const FrameSample& r = records[i];
        // Skipped rather than removed, so the first frame inside the window still finds its
        // predecessor and its interval is counted.
        if (r.t < windowStart)
            continue;
        const double frame = frameTimeMs(r);
        ++s.frames;
        frameSum += frame;
        s.maxFrame = std::max(s.maxFrame, frame);
        renderSum += r.render;
        s.maxRender = std::max(s.maxRender, double(r.render));
        // Over budget goes by the time spent on the frame, late by the distance to the frame
        // before; a frame can be one without the other.
        s.overBudget += frame > r.budget ? 1 : 0;
        if (i > 0) {
            const double interval = double(r.t - records[i - 1].t) / 1e6;
            s.maxInterval = std::max(s.maxInterval, interval);
            if (const int missing = missingFrames(interval, r.budget)) {
                ++s.late;
                s.missing += missing;
            }
        }
        s.flywheel += r.flags & FrameFlywheel ? 1 : 0;
        s.noPicture += r.flags & FrameGenlockNoPicture ? 1 : 0;
        s.genlockSeen = s.genlockSeen || (r.flags & FrameGenlockActive);
        s.guiThreadSeen = s.guiThreadSeen || (r.flags & FrameInline);
        s.dropped += r.dropped;
    }
    // Also keeps the averages from dividing by zero and records.back() from being called on an
    // empty list.
    if (s.frames == 0)
        return FrameSummary{};
    s.avgFrame = frameSum / s.frames;
    s.avgRender = renderSum / s.frames;
    s.budget = records.back().budget;
    // The rate is taken over the time covered so far: 150 frames with the oldest record 3 s back
    // give 50 fps. Up to half a second is too short for a rate and gives 0.
    const double span = std::min(double(nowNs - std::max(records.front().t, windowStart)) / 1e9, 10.0);
    s.fps = span > 0.5 ? s.frames / span : 0;
    return s;
}

QString redIfNonZero(std::int64_t count, const QString& text)
{
    // The count only decides the colour; the text must already contain it.
    return count == 0 ? text : QStringLiteral("<span style='color:#FF6060;font-weight:700'>%1</span>").arg(text);
}

QString renderGraphSummaryText(const FrameSummary& s)
{
    if (s.frames == 0)
        return QStringLiteral("No frames in the last 10 seconds");
    const QString genlock =
        s.genlockSeen ? QStringLiteral(" · ") + redIfNonZero(s.noPicture, QStringLiteral("genlock without picture %1")
                                                                                .arg(s.noPicture))
                      : QString();
    // Each arg call fills the lowest markers still open: the first takes %1, the second %2 to %8,
    // the third %9 to %12. Adding or moving a value shifts all that follow.
    QString text =
        QStringLiteral("<b>%1 frames</b> in 10 s (%2 fps) · budget %3 ms · frame time avg %4 / max %5 ms "
                       "(render avg %6 / max %7) · %8 · %9 · %10 · %11%12")
            .arg(s.frames)
            .arg(fixed(s.fps, 2), fixed(s.budget, 1), fixed(s.avgFrame, 2), fixed(s.maxFrame, 1),
                 fixed(s.avgRender, 2), fixed(s.maxRender, 1),
                 redIfNonZero(s.overBudget, QStringLiteral("over budget %1").arg(s.overBudget)))
            .arg(redIfNonZero(s.late, QStringLiteral("late %1 (%2 frame%3 missing)")
                                          .arg(s.late)
                                          .arg(s.missing)
                                          .arg(s.missing == 1 ? QString() : QStringLiteral("s"))),
                 redIfNonZero(s.flywheel, QStringLiteral("flywheel %1").arg(s.flywheel)),
                 redIfNonZero(s.dropped, QStringLiteral("dropped pictures %1").arg(s.dropped)), genlock);
    if (s.guiThreadSeen)
        text += QStringLiteral(" · rendered on the GUI thread");
    return text;
}

std::string renderGraphFrameJson(const FrameStats& stats, double seconds, std::int64_t nowNs)
{
    const std::int64_t span = spanNs(seconds);
    // Tested before subtracting, because a very long span would take nowNs below the smallest
    // 64-bit value; the cutoff then is that value and takes in every record.
    const std::int64_t cutoff =
        nowNs < std::numeric_limits<std::int64_t>::min() + span ? std::numeric_limits<std::int64_t>::min() : nowNs - span;
    return renderGraphFrameJson(stats.recordsSince(cutoff), nowNs);
}

std::string renderGraphFrameJson(const std::vector<FrameSample>& records, std::int64_t nowNs)
{
    std::string out = "[";
    for (std::size_t i = 0; i < records.size(); ++i) {
        const FrameSample& r = records[i];
        // The first record has no predecessor in the list, and -1 marks that.
        const double interval = i == 0 ? -1.0 : double(r.t - records[i - 1].t) / 1e6;
        out += i == 0 ? "{" : ",{";
        // Milliseconds relative to nowNs, so past frames are negative: a frame 20 ms ago has t
        // -20.00.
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
