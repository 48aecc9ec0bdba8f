/*
 * Picks the timecode text for a recording: the input's own if it is fresh, else the output
 * clock's, else the time of day. An empty text means the setting is off or the output clock has no
 * value.
 */
#include "devices/sdi/data/recording_timecode.h"
#include "devices/sdi/data/input_records.h"
#include "devices/sdi/data/output_clock.h"
#include "devices/sdi/data/sdi_clocks.h"
#include "devices/sdi/data/sdi_settings.h"
#include "devices/sdi/timecode.h"

#include <cmath>
#include <optional>

namespace kvn::sdi {

namespace {

// The input's fresh first timecode carried forward to now.
std::optional<std::string> inputOwnTimecode(const std::string& key, double fps)
{
    const double now = steadyNowMs();
    const std::lock_guard lock(inputsMutex);
    const auto it = inputs.find(key);
    if (it == inputs.end())
        return std::nullopt;
    const InputRecord& r = it->second;
    if (r.timecodes.empty() || !r.timecodes.front().timecode.valid || now - r.lastTimecodeMs >= kTimecodeFreshMs)
        return std::nullopt;
    const Timecode& tc = r.timecodes.front().timecode;
    // The input's own rate counts its frames; the recording's rate only stands in when the input's
    // is unknown.
    const int rate = nominalRate(r.fps > 0 ? r.fps : fps);
    const double age = now - r.lastTimecodeMs;
    // At rate 25 and an age of 90 ms, 2.25 frames have passed, so 2 are added.
    const std::int64_t frames = tc.timecodeToFrames(rate) + std::int64_t(std::floor(rate * age / 1000));
    return timecodeText(framesToTimecode(frames, rate, tc.dropFrame));
}

}  // namespace

std::string recordingTimecode(const std::string& inputKey, double fps)
{
    SdiSettings settings = settingsCopy();
    if (!settings.recordingTimecode)
        return {};
    if (!inputKey.empty())
        if (std::optional<std::string> own = inputOwnTimecode(inputKey, fps))
            return *own;
    // Returned even when empty; the time of day is used only with the clock off.
    if (settings.tcMode != "Off")
        return outputTimecodeText(fps);
    // Changes this local copy alone; the stored setting remains "Off".
    settings.tcMode = "Time of Day";
    std::int64_t count = 0;
    settings.timecodeFrames(fps, count);
    return timecodeText(framesToTimecode(count, nominalRate(fps), settings.dropFrame && isDropFrameRate(fps)));
}

}  // namespace kvn::sdi
