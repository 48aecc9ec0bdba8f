/*
 * Computes the output timecode as a frame count at the production rate and formats it as text. The
 * mode picks the source: the wall clock, a free-run origin, summed recording time, or an input's
 * latest timecode carried forward by its age. Jamming and recording changes move the shared clock
 * state under clockMutex, which the two run modes read; the input path takes inputsMutex instead,
 * and the two are never held together here.
 */
#include "devices/sdi/data/output_clock.h"
#include "devices/sdi/data/input_records.h"
#include "devices/sdi/data/production_snapshot.h"
#include "devices/sdi/data/sdi_clocks.h"
#include "devices/sdi/data/sdi_settings.h"
#include "devices/sdi/timecode.h"

#include <cmath>
#include <ctime>
#include <optional>

namespace kvn {

namespace sdi {

ClockState clockState;
std::mutex clockMutex;

void jamClock()
{
    const double now = steadyNowMs();
    const std::lock_guard lock(clockMutex);
    clockState.freeRunOriginMs = now;
    clockState.recordRunAccumulatedMs = 0;
    // A recording under way counts on from zero, while a stopped one keeps its -1 so that no
    // segment opens.
    if (clockState.recordRunSegmentStartMs >= 0)
        clockState.recordRunSegmentStartMs = now;
    ++clockState.jamCount;
}

std::uint64_t jamCount()
{
    const std::lock_guard lock(clockMutex);
    return clockState.jamCount;
}

void noteRecording(bool recording)
{
    const double now = steadyNowMs();
    const std::lock_guard lock(clockMutex);
    // A negative start means no open segment. Repeated calls with the same value change nothing.
    // Closed segments add up: 4000 ms and 6000 ms give 10000 ms, 250 frames at 25 fps.
    const bool running = clockState.recordRunSegmentStartMs >= 0;
    if (recording && !running) {
        clockState.recordRunSegmentStartMs = now;
    } else if (!recording && running) {
        clockState.recordRunAccumulatedMs += now - clockState.recordRunSegmentStartMs;
        clockState.recordRunSegmentStartMs = -1;
    }
}

std::string outputTimecodeText(double fps)
{
    const SdiSettings settings = settingsCopy();
    std::int64_t count = 0;
    // No timecode, as in mode "Off" or with a stale input, gives an empty text.
    if (!settings.timecodeFrames(fps, count))
        return {};
    const bool drop = settings.dropFrame && isDropFrameRate(fps);
    return timecodeText(framesToTimecode(count, nominalRate(fps), drop));
}

}  // namespace sdi

namespace {

using namespace sdi;

// Milliseconds since midnight of the wall clock, local time or UTC.
double msOfDay(bool utc)
{
    const std::int64_t us = wallNowUs();
    const std::time_t seconds = std::time_t(us / 1000000);
    const double ms = double(us % 1000000) / 1000;
    std::tm t{};
    if (utc)
        gmtime_r(&seconds, &t);
    else
        localtime_r(&seconds, &t);
    return ((t.tm_hour * 60.0 + t.tm_min) * 60 + t.tm_sec) * 1000 + ms;
}

// The first timecode of the input's record with the input's rate and its age.
struct InputTimecodeNow {
    Timecode timecode;
    double fps = 0;
    double ageMs = 0;
};

std::optional<InputTimecodeNow> inputTimecode(const std::string& key)
{
    const double now = steadyNowMs();
    const std::lock_guard lock(inputsMutex);
    const auto it = inputs.find(key);
    if (it == inputs.end() || it->second.timecodes.empty())
        return std::nullopt;
    const InputRecord& r = it->second;
    return InputTimecodeNow{r.timecodes.front().timecode, r.fps, now - r.lastTimecodeMs};
}

}  // namespace

bool SdiSettings::timecodeFrames(double fps, std::int64_t& frames) const
{
    const int base = nominalRate(fps);
    const bool drop = dropFrame && isDropFrameRate(fps);
    // Drop-frame numbers advance at 1000/1001 of the whole rate: a base of 30 gives about 29.97
    // frames per second.
    const double realRate = drop ? base * 1000.0 / 1001.0 : double(base);
    if (tcMode == "Off")
        return false;
    if (tcMode == "Time of Day" || tcMode == "Time of Day (UTC)") {
        const Timecode tc = timecodeFromMs(msOfDay(tcMode != "Time of Day"), drop ? fps : double(base));
        frames = tc.timecodeToFrames(base);
        return true;
    }
    std::int64_t startFrames = 0;
    // An invalid start text leaves the offset at 0. The output's drop setting replaces the one
    // parsed from the text before counting.
    if (Timecode start = parseTimecode(tcStart); start.valid) {
        start.dropFrame = drop;
        startFrames = start.timecodeToFrames(base);
    }
    // Rounds down, so a frame shows for its full length: 1030 ms at 25 fps is 25.75, frame 25.
    const auto elapsedFrames = [realRate](double ms) { return std::int64_t(std::floor(ms * realRate / 1000)); };
    if (tcMode == "Free Run") {
        const double now = steadyNowMs();
        const std::lock_guard lock(clockMutex);
        // Zero stands for not started: the first request sets the origin and so returns the start
        // timecode itself.
        if (clockState.freeRunOriginMs == 0)
            clockState.freeRunOriginMs = now;
        frames = startFrames + elapsedFrames(now - clockState.freeRunOriginMs);
        return true;
    }
    if (tcMode == "Record Run") {
        const double now = steadyNowMs();
        const std::lock_guard lock(clockMutex);
        const double running =
            clockState.recordRunSegmentStartMs >= 0 ? now - clockState.recordRunSegmentStartMs : 0;
        frames = startFrames + elapsedFrames(running + clockState.recordRunAccumulatedMs);
        return true;
    }
    // "Input", else the input on air (any text not named above).
    const std::string key = tcMode == "Input" ? tcInput : productionSnapshot().activeKey;
    if (key.empty())
        return false;
    const std::optional<InputTimecodeNow> in = inputTimecode(key);
    // An input timecode 2000 ms old or older is not carried forward.
    if (!in || in->ageMs >= kTimecodeFreshMs || !in->timecode.valid)
        return false;
    const int rateIn = nominalRate(in->fps > 0 ? in->fps : fps);
    const double inputRate = in->timecode.dropFrame ? rateIn * 1000.0 / 1001.0 : double(rateIn);
    const double k = double(in->timecode.timecodeToFrames(rateIn));
    // Goes through seconds to change rates: frame 250 at 25 fps is 10 s, plus an age of 40 ms,
    // times 50 fps gives 502. The small addition keeps a product just below a whole number from
    // losing a frame to the floor.
    frames = std::int64_t(std::floor((k / inputRate + in->ageMs / 1000) * realRate + 0.000001));
    return true;
}

}  // namespace kvn
