// The Audio Monitor's measuring half: loudness blocks into a five-minute
// history, the gated window average, the too-loud and too-quiet alerts with
// delay and hysteresis, silence, and the ballistics of bars and holds.
#include "sources/generated/monitor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvn::gen {
namespace {

constexpr double kMinusInfinity = -std::numeric_limits<double>::infinity();

// Turns minus infinity, NaN and anything under -120 into -120, so that stored history and the
// bar's arithmetic stay finite.
float historyValue(double loudness)
{
    return std::isfinite(loudness) && loudness >= -120 ? float(loudness) : -120.0f;
}

struct Thresholds {
    double lower, upper, silence;
};

// Sorts the two limits, so "low" -20 with "high" -26 still gives lower -26 and upper -20.
Thresholds thresholdsOf(const Params& params)
{
    const double low = paramNumber(params, "low", -26);
    const double high = paramNumber(params, "high", -20);
    return {std::min(low, high), std::max(low, high), paramNumber(params, "silence", -50)};
}

// One alert's two timers: on after `delay` seconds of the condition, off
// after 1.5 s without it.
void stepAlert(bool condition, double delay, bool& alert, double& onTime, double& offTime)
{
    // Each call stands for one block of 0.1 s. Either branch zeroes the other timer, so a
    // condition has to hold without a break: with a delay of 2 s, one block without it starts the
    // count again.
    if (condition) {
        onTime += 0.1;
        offTime = 0;
        if (onTime >= delay)
            alert = true;
    } else {
        offTime += 0.1;
        onTime = 0;
        if (offTime >= 1.5)
            alert = false;
    }
}

void fallPeak(float& accumulated, double& display, double& hold, double& holdTime, double dt, double t)
{
    double level = accumulated > 0 ? 20 * std::log10(double(accumulated)) : kMinusInfinity;
    level = std::isfinite(level) ? std::max(level, -120.0) : -120.0;
    accumulated = 0;
    display = std::max(display - 24 * dt, level);
    if (display >= hold) {
        hold = display;
        holdTime = t;
    } else if (t - holdTime > 1.5) {
        hold = std::max(hold - 12 * dt, display);
    }
}

}  // namespace

// Averages energies, not decibels: -20 and -30 give about -22.6, where a plain mean would give
// -25. The 0.691 added before the power is taken off again after the logarithm. An empty list
// gives minus infinity.
double energyMean(const std::vector<double>& values)
{
    if (values.empty())
        return kMinusInfinity;
    double sum = 0;
    for (const double v : values)
        sum += std::pow(10.0, (v + 0.691) / 10);
    const double mean = sum / double(values.size());
    return mean > 0 ? 10 * std::log10(mean) - 0.691 : kMinusInfinity;
}

Monitor::Monitor()
    : params(JsonValue::emptyObject()),
      history(new HistoryEntry[kHistory]),
      momentary(kMinusInfinity),
      shortTerm(kMinusInfinity),
      windowLoudness(kMinusInfinity),
      shownValue(kMinusInfinity)
{
    // The callback keeps this object's address, so a Monitor must stay where it was constructed.
    meter.onUpdate = [this](double m, double s) { onBlock(m, s); };
}

// 0 is the newest entry. Adding twice kHistory keeps the sum positive before the modulo: with
// writeIndex 0, entry 0 is the last slot of the ring.
const HistoryEntry& Monitor::entryBack(int i) const
{
    return history[std::size_t((writeIndex - 1 - i + 2 * kHistory) % kHistory)];
}

// Frames are interleaved left and right, so the buffer must hold 2 * count floats. The peaks pile
// up here until update() collects them.
void Monitor::feed(const float* frames, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        peakLeft = std::max(peakLeft, std::abs(frames[2 * i]));
        peakRight = std::max(peakRight, std::abs(frames[2 * i + 1]));
    }
    meter.process(frames, count);
}

void Monitor::onBlock(double m, double s)
{
    blockCount += 1;
    momentary = m;
    shortTerm = s;
    // The number shown changes on each third block, about every 0.3 s, which keeps it readable.
    if (blockCount >= 3) {
        blockCount = 0;
        shownValue = showsMomentary(params.object()) ? m : s;
    }
    const Thresholds limits = thresholdsOf(params.object());
    HistoryEntry& entry = history[std::size_t(writeIndex)];
    // The entry must be stored and the index advanced before updateAlerts, which reads the newest
    // block through entryBack(0). Flag 4 marks silence; 2 (quiet) and 1 (loud) follow afterwards,
    // once the alerts are known.
    entry = {historyValue(m), historyValue(s), std::uint8_t(m > limits.silence ? 0 : 4)};
    writeIndex = (writeIndex + 1) % kHistory;
    filled = std::min(filled + 1, kHistory);
    silenceTime = m > limits.silence ? 0 : silenceTime + 0.1;
    updateAlerts(limits.lower, limits.upper, limits.silence);
    if (quietAlert)
        entry.flags |= 2;
    if (loudAlert)
        entry.flags |= 1;
}

void Monitor::updateAlerts(double lower, double upper, double silence)
{
    const int window = int(std::clamp(std::lround(paramNumber(params.object(), "window", 6) * 10), 10L, 300L));
    const int n = std::min(window, filled);
    std::vector<double> values;
    values.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const double v = entryBack(i).momentary;
        if (v > silence)
            values.push_back(v);
    }
    double spread = 0;
    windowLoudness = kMinusInfinity;
    if (!values.empty()) {
        // Blocks more than 10 below the average are left out, so pauses do not pull the result
        // down. The loudest block lies above its own average, so the gated list is not empty.
        const double gate = std::max(energyMean(values) - 10, silence);
        std::vector<double> gated;
        for (const double v : values) {
            if (v > gate)
                gated.push_back(v);
        }
        windowLoudness = energyMean(gated);
        std::vector<double> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t last = sorted.size() - 1;
        // The distance between the 10 % and 90 % points, which ignores single outliers: of 60
        // values it takes the sorted indexes 53 and 5.
        spread = sorted[std::size_t(std::floor(0.9 * double(last)))] - sorted[std::size_t(std::floor(0.1 * double(last)))];
    }
    const double fraction = n > 0 ? double(values.size()) / n : 0;
    const bool active = windowLoudness > silence + 12 || spread > 4;
    // Needs a tenth of the window to be audible, 6 of 60 blocks. Once on, the limit drops by 1:
    // with upper -20 the alert starts above -20 and its condition ends at -21, which prevents
    // flicker. Quiet mirrors this at the lower limit.
    const bool loud = paramBool(params.object(), "alertLoud", true) && int(values.size()) >= std::max(3, n / 10)
                      && windowLoudness > (loudAlert ? upper - 1 : upper);
    const bool quiet = paramBool(params.object(), "alertQuiet", true) && active && fraction >= 0.25
                       && windowLoudness < (quietAlert ? lower + 1 : lower);
    // Ten additions of 0.1 come to slightly less than 1, so without this small allowance a 1 s
    // delay would take an eleventh block.
    const double delay = std::max(paramNumber(params.object(), "delay", 2), 0.0) - 0.000000001;
    stepAlert(loud, delay, loudAlert, loudOnTime, loudOffTime);
    stepAlert(quiet, delay, quietAlert, quietOnTime, quietOffTime);
    // One alert can still be in its 1.5 s release when the other comes on; loud then wins.
    if (loudAlert && quietAlert)
        quietAlert = false;
    // The window still holds older blocks when the sound stops, so silence ends both alerts
    // itself. Zeroed timers make the full delay run again afterwards.
    if (silenceTime >= 1.5) {
        loudAlert = quietAlert = false;
        loudOnTime = quietOnTime = 0;
    }
}

void Monitor::update(double dt, double t)
{
    now = t;
    fallPeak(peakLeft, peakDisplayLeft, holdLeft, holdTimeLeft, dt, t);
    fallPeak(peakRight, peakDisplayRight, holdRight, holdTimeRight, dt, t);
    const double target = historyValue(showsMomentary(params.object()) ? momentary : shortTerm);
    // Closes the gap by a share that depends on the elapsed time, about 63 % in 0.08 s, so the bar
    // moves alike at different frame rates.
    barValue += (1 - std::exp(-std::max(dt, 0.0) / 0.08)) * (target - barValue);
}

// Drops what was measured and the running timers but leaves params alone, so the settings survive
// a reset.
void Monitor::reset()
{
    meter.reset();
    std::fill(history.get(), history.get() + kHistory, HistoryEntry{});
    writeIndex = filled = 0;
    momentary = shortTerm = windowLoudness = shownValue = kMinusInfinity;
    barValue = -120;
    loudAlert = quietAlert = false;
    loudOnTime = loudOffTime = quietOnTime = quietOffTime = silenceTime = 0;
    peakLeft = peakRight = 0;
    peakDisplayLeft = peakDisplayRight = holdLeft = holdRight = -120;
    holdTimeLeft = holdTimeRight = 0;
}

}  // namespace kvn::gen
