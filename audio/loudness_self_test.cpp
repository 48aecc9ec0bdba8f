/*
 * Checks the loudness meter by playing synthetic tones into it and comparing its readings with
 * expected values. A table row describes either a new signal or another reading of the meter that
 * earlier rows filled, so the order of the rows matters. For each new signal a fresh meter is made
 * and played to the end before anything is read from it. The worker entry point runs the whole
 * list and posts the result to the application object's thread.
 */
#include "audio/loudness_self_test.h"

#include "audio/loudness_meter.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace kvn::loud {

namespace {

constexpr double kRate = 48000;
// At two samples a frame this fills the 9600 floats of ToneGenerator::buffer exactly; a larger
// chunk would write past its end.
constexpr std::uint64_t kChunk = 4800;

// A null flag means the run cannot be cancelled. Relaxed order is enough because the flag guards
// no other data.
bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

// What a case reads of its meter (or of the extremes its callback kept).
enum class Reading { Momentary, ShortTerm, Integrated, TruePeakMax, Range, SamplePeakMax, MinShortTerm, MaxShortTerm, MinMomentary, MaxMomentary };

struct Span {
    double level;
    double seconds;
};

// How a case's signal is made: groups share a meter where the table says so.
enum class Signal { Stereo, Spans, ShortTermBursts, MomentaryBursts, TruePeak, SameMeterAsPrevious };

// Only TruePeak rows pass their frequency, phase and amplitude to the generator. The others play
// at its default frequency, so changing those columns for them has no effect.
struct CaseRow {
    const char* name;
    Signal signal;
    std::vector<Span> spans;  // Spans
    double frequency;           // TruePeak
    double phaseDegrees;        // TruePeak
    double amplitude;           // TruePeak
    double expected;
    double tolMinus;
    double tolPlus;
    const char* unit;
    Reading reading;
};

// At a quarter of the sample rate a sine starting at 45 degrees is only ever sampled 45 degrees
// away from its peaks. With amplitude √2 the samples are ±1, yet the wave itself peaks at about
// +3.01 dB.
const double kSqrt2 = std::numbers::sqrt2;

const std::vector<CaseRow>& caseTable()
{
    using enum Signal;
    using enum Reading;
    // In #3 the ungated mean is about -24.2, so the relative gate sits near -34.2 and removes the
    // -36 spans, leaving -23. In #5 nothing is gated: 20.1 s at -20 and 40 s at -26 average to
    // -23.
    static const std::vector<CaseRow> rows = {
        {"1 kHz -23 dBFS stereo: Momentary", Stereo, {{-23, 20}}, 1000, 0, 0, -23, 0.1, 0.1, "LUFS", Momentary},
        {"1 kHz -23 dBFS stereo: Short-term", SameMeterAsPrevious, {}, 0, 0, 0, -23, 0.1, 0.1, "LUFS", ShortTerm},
        {"1 kHz -23 dBFS stereo: Integrated (Tech 3341 #1)", SameMeterAsPrevious, {}, 0, 0, 0, -23, 0.1, 0.1, "LUFS",
         Integrated},
        {"1 kHz -23 dBFS stereo: True Peak", SameMeterAsPrevious, {}, 0, 0, 0, -23, 0.1, 0.1, "dBTP", TruePeakMax},
        {"1 kHz -23 dBFS stereo: Loudness Range", SameMeterAsPrevious, {}, 0, 0, 0, 0, 0, 0.1, "LU", Range},
        {"Tech 3341 #2: -33 dBFS 20 s", Spans, {{-33, 20}}, 1000, 0, 0, -33, 0.1, 0.1, "LUFS", Integrated},
        {"Tech 3341 #3: -36/-23/-36 dBFS (relative gate)", Spans, {{-36, 10}, {-23, 60}, {-36, 10}}, 1000, 0, 0, -23,
         0.1, 0.1, "LUFS", Integrated},
        {"Tech 3341 #4: -72/-36/-23/-36/-72 dBFS (absolute gate)", Spans,
         {{-72, 10}, {-36, 10}, {-23, 60}, {-36, 10}, {-72, 10}}, 1000, 0, 0, -23, 0.1, 0.1, "LUFS", Integrated},
        {"Tech 3341 #5: -26/-20/-26 dBFS", Spans, {{-26, 20}, {-20, 20.1}, {-26, 20}}, 1000, 0, 0, -23, 0.1, 0.1,
         "LUFS", Integrated},
        {"Tech 3341 #9: Short-term min (-20/-30 bursts)", ShortTermBursts, {}, 1000, 0, 0, -23, 0.1, 0.1, "LUFS",
         MinShortTerm},
        {"Tech 3341 #9: Short-term max (-20/-30 bursts)", SameMeterAsPrevious, {}, 0, 0, 0, -23, 0.1, 0.1, "LUFS",
         MaxShortTerm},
        {"Momentary min (0.18 s -20 / 0.22 s -30 dBFS)", MomentaryBursts, {}, 1000, 0, 0, -23, 0.1, 0.1, "LUFS",
         MinMomentary},
        {"Momentary max (0.18 s -20 / 0.22 s -30 dBFS)", SameMeterAsPrevious, {}, 0, 0, 0, -23, 0.1, 0.1, "LUFS",
         MaxMomentary},
        {"Tech 3342 #1: LRA -20/-30 dBFS", Spans, {{-20, 20}, {-30, 20}}, 1000, 0, 0, 10, 1, 1, "LU", Range},
        {"Tech 3342 #2: LRA -20/-15 dBFS", Spans, {{-20, 20}, {-15, 20}}, 1000, 0, 0, 5, 1, 1, "LU", Range},
        {"Tech 3342 #3: LRA -40/-20 dBFS", Spans, {{-40, 20}, {-20, 20}}, 1000, 0, 0, 20, 1, 1, "LU", Range},
        {"Tech 3342 #4: LRA -50/-35/-20/-35/-50 dBFS", Spans, {{-50, 20}, {-35, 20}, {-20, 20}, {-35, 20}, {-50, 20}},
         1000, 0, 0, 15, 1, 1, "LU", Range},
        {"True Peak fs/4 0 dBFS, 0 deg", TruePeak, {}, 12000, 0, 1.0, 0, 0.4, 0.2, "dBTP", TruePeakMax},
        {"True Peak fs/4, 45 deg, sample peak 0 dBFS", TruePeak, {}, 12000, 45, kSqrt2, 20 * std::log10(kSqrt2), 0.4,
         0.2, "dBTP", TruePeakMax},
        {"  (sample peak of the same signal)", SameMeterAsPrevious, {}, 0, 0, 0, 0, 0.01, 0.01, "dBFS", SamplePeakMax},
        {"True Peak fs/6 -6 dBFS, 60 deg", TruePeak, {}, 8000, 60, 0.5, 20 * std::log10(0.5), 0.4, 0.2, "dBTP",
         TruePeakMax},
        {"True Peak fs/8 -6 dBFS, 67.5 deg", TruePeak, {}, 6000, 67.5, 0.5, 20 * std::log10(0.5), 0.4, 0.2, "dBTP",
         TruePeakMax},
        {"True Peak 19 kHz -6 dBFS, 30 deg", TruePeak, {}, 19000, 30, 0.5, 20 * std::log10(0.5), 0.4, 0.2, "dBTP",
         TruePeakMax},
    };
    return rows;
}

// One signal's meter and the extremes its callback kept.
struct Run {
    Meter meter{2, kRate};
    // The starting values lie outside every real level, so the first one reported replaces both.
    // If none is reported they remain and the case fails.
    double lowest = 1e9;
    double highest = -1e9;
};

void playSpans(ToneGenerator& tone, Run& run, const std::vector<Span>& spans, const std::atomic<bool>* cancel)
{
    for (const Span& span : spans)
        tone.play(run.meter, span.level, span.seconds, 0, cancel);
}

// Keeps the extremes of the momentary or short-term value from segment
// `fromSegment` on.
void trackExtremes(Run& run, bool shortTerm, int fromSegment)
{
    // The callback refers to the Run that owns its meter, so a Run must not move once this is set;
    // selfTest() holds it through a unique_ptr. The segment count lives in the lambda and starts
    // afresh with each call of trackExtremes().
    run.meter.onUpdate = [&run, shortTerm, fromSegment, segments = 0](double momentary, double shortTermValue) mutable {
        if (++segments < fromSegment)
            return;
        const double value = shortTerm ? shortTermValue : momentary;
        run.lowest = std::min(run.lowest, value);
        run.highest = std::max(run.highest, value);
    };
}

void measure(const CaseRow& row, Run& run, const std::atomic<bool>* cancel)
{
    ToneGenerator tone;
    switch (row.signal) {
    case Signal::Stereo:
    case Signal::Spans: playSpans(tone, run, row.spans, cancel); break;
    case Signal::ShortTermBursts:
        // The 3 s window is full after 30 segments, and tracking starts with the next. One pair of
        // bursts lasts exactly 3 s, so the window holds 1.34 s at -20 and 1.66 s at -30 wherever
        // it starts, which averages to about -23.
        trackExtremes(run, true, 31);
        for (int i = 0; i < 5; ++i)
            playSpans(tone, run, {{-20, 1.34}, {-30, 1.66}}, cancel);
        break;
    case Signal::MomentaryBursts:
        // The same idea with the 400 ms window: it is full after four segments, and 0.18 s plus
        // 0.22 s matches its length, so minimum and maximum should both be near -23.
        trackExtremes(run, false, 5);
        for (int i = 0; i < 25; ++i)
            playSpans(tone, run, {{-20, 0.18}, {-30, 0.22}}, cancel);
        break;
    case Signal::TruePeak:
        tone.frequency = row.frequency;
        tone.phase = row.phaseDegrees * std::numbers::pi / 180;
        // An abrupt start could make the interpolated signal overshoot, and the held maximum would
        // keep that value instead of the steady tone's peak.
        tone.fadeIn = 0.05;
        // The level of 0 is ignored because the row's amplitude is positive.
        tone.play(run.meter, 0, 1, row.amplitude, cancel);
        break;
    case Signal::SameMeterAsPrevious: break;
    }
}

double reading(const Run& run, Reading which)
{
    const Readings& r = run.meter.readings();
    switch (which) {
    case Reading::Momentary: return r.momentary;
    case Reading::ShortTerm: return r.shortTerm;
    case Reading::Integrated: return r.integrated;
    case Reading::TruePeakMax: return r.truePeakMax;
    case Reading::Range: return r.range;
    case Reading::SamplePeakMax: return r.samplePeakMax;
    case Reading::MinShortTerm:
    case Reading::MinMomentary: return run.lowest;
    case Reading::MaxShortTerm:
    case Reading::MaxMomentary: return run.highest;
    }
    // Not finite, so a value outside the enum would fail its case.
    return -INFINITY;
}

}  // namespace

void ToneGenerator::play(Meter& meter, double levelDbfs, double seconds, double amplitude,
                         const std::atomic<bool>* cancel)
{
    const double peak = amplitude > 0 ? amplitude : std::pow(10.0, levelDbfs / 20);
    const auto frames = std::uint64_t(std::max(0LL, std::llround(seconds * kRate)));
    const auto fadeFrames = std::uint64_t(std::max(0.0, std::trunc(fadeIn * kRate)));
    const double step = 2 * std::numbers::pi * frequency / kRate;
    std::uint64_t done = 0;
    while (done < frames && !cancelled(cancel)) {
        const std::uint64_t count = std::min(kChunk, frames - done);
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t frame = done + i;
            // The gain climbs from 0 through 0.5 halfway: with a fade of 0.05 s that is frame 1200
            // of 2400. Without a fade fadeFrames is 0, the condition is never true and the
            // division by it is not reached.
            const double gain =
                frame < fadeFrames ? 0.5 - 0.5 * std::cos(std::numbers::pi * double(frame) / double(fadeFrames)) : 1.0;
            const auto sample = float(std::sin(phase) * gain * peak);
            buffer[2 * i] = sample;
            buffer[2 * i + 1] = sample;
            phase += step;
            // Wrapping keeps the phase small, so long plays lose no precision. One subtraction is
            // enough as long as a step is below a full turn, that is, for frequencies under 48000.
            if (phase > 2 * std::numbers::pi)
                phase -= 2 * std::numbers::pi;
        }
        meter.process(buffer.data(), count);
        done += count;
    }
}

std::vector<SelfTestCase> selfTest(const std::atomic<bool>* cancel)
{
    std::vector<SelfTestCase> cases;
    std::unique_ptr<Run> run;
    for (const CaseRow& row : caseTable()) {
        // The check for a missing run gives the first row a meter even if it were marked as
        // sharing one; it would then be read without any signal.
        if (row.signal != Signal::SameMeterAsPrevious || !run) {
            run = std::make_unique<Run>();
            measure(row, *run, cancel);
        }
        SelfTestCase c{row.name, row.expected, reading(*run, row.reading), row.tolMinus, row.tolPlus, false, row.unit};
        // A cancelled run fails even if its cut-short reading happens to fit. The 1e-9 keeps
        // rounding from failing a value right on a limit.
        c.pass = !cancelled(cancel) && std::isfinite(c.measured) && c.expected - c.tolMinus - 1e-9 <= c.measured &&
                 c.measured <= c.expected + c.tolPlus + 1e-9;
        cases.push_back(std::move(c));
    }
    return cases;
}

void selfTestWorker(std::function<void(std::vector<SelfTestCase>)> done, const std::atomic<bool>* cancel)
{
    std::vector<SelfTestCase> cases = selfTest(cancel);
    QCoreApplication* app = QCoreApplication::instance();
    // Cancellation is checked again after the run, so an owner that has asked for a stop gets no
    // result posted.
    if (cancelled(cancel) || !app || !done)
        return;
    // The call runs later, after this function has returned, so the lambda has to own both the
    // callback and the list.
    QMetaObject::invokeMethod(
        app, [done = std::move(done), cases = std::move(cases)] { done(cases); }, Qt::QueuedConnection);
}

}  // namespace kvn::loud
