// Generated sources: a 1080p zone plate and SMPTE bars drawn per frame, beside
// ffmpeg's own colour bars (lavfi smptehdbars) made per frame by the ffmpeg
// command line in the same run; a still pattern's cost per tick (it draws
// nothing); heap allocations of the picture hand-off over 1,000 frames; and
// one 480-frame block of each tone.
#include "model/input_state.h"
#include "model/store.h"
#include "sources/frame_feed.h"
#include "audio/loudness_meter.h"
#include "sources/generated/clock.h"
#include "sources/generated/monitor.h"
#include "sources/generated/qr_encoder.h"
#include "sources/generated/test_signal.h"
#include "sources/generated/visualizer.h"

#include <nlohmann/json.hpp>

#include <QGuiApplication>
#include <QPainter>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <numbers>
#include <string>
#include <vector>
#include <thread>

namespace {
// Counts calls to the operator new replacements below, from whichever thread makes them. Memory
// taken straight from malloc does not show here. A benchmark reads it before and after a stretch
// of work and reports the difference, so relaxed ordering is enough: nothing else is published
// through it.
std::atomic<long long> allocations{0};
}

// Replacements for the global operators have to stand in the global namespace, which is why the
// unnamed namespace closes above and opens again below.
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhausted memory and throw, so a zero-byte
    // request asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// Forwards to the scalar form, so an array allocation is counted exactly once.
void* operator new[](std::size_t size) { return operator new(size); }
// Memory from the replaced operator new comes from malloc, so each replaced delete form has to end
// in free; mixing in the library's own delete would be undefined.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace kvn;
using nlohmann::json;

// Draws one pattern over and over into the same picture, so the image's allocation stays out of
// the figure while clearing it is part of it. Time and frame number advance together at 25 per
// second: frame 50 is drawn at t = 2.0. A moving pattern therefore gets a new moment on each turn.
void drawEachFrame(benchmark::State& state, const char* pattern)
{
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const json params{{"pattern", pattern}};
    std::int64_t frame = 0;
    for (auto _ : state) {
        picture.fill(Qt::transparent);
        gen::drawTestPattern(picture, params, double(frame) / 25.0, frame, 25);
        ++frame;
        benchmark::DoNotOptimize(picture.constBits());
    }
}
void BM_ZonePlate1080p(benchmark::State& state) { drawEachFrame(state, "Zone Plate"); }
void BM_SmpteBars1080p(benchmark::State& state) { drawEachFrame(state, "SMPTE Bars"); }
BENCHMARK(BM_ZonePlate1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmpteBars1080p)->Unit(benchmark::kMillisecond);

// Wall time of a shell command, including the start of the shell and the program. A non-zero exit
// gives -1, which callers must test for before doing arithmetic with the result. Output is
// discarded so that printing does not count.
double commandSeconds(const std::string& command)
{
    const auto start = std::chrono::steady_clock::now();
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Per frame of an ffmpeg command making `frames` pictures: (time for 201
// frames - time for 1) / 200, so that the program's start-up is not counted.
void ffmpegPerFrame(benchmark::State& state, const std::function<std::string(int frames)>& command)
{
    for (auto _ : state) {
        const double many = commandSeconds(command(201));
        const double one = commandSeconds(command(1));
        // SkipWithError only marks the run as failed; the return is what keeps a -1 from reaching
        // the subtraction below.
        if (many < 0 || one < 0) {
            state.SkipWithError("ffmpeg did not run");
            return;
        }
        // With 1.4 s for 201 frames and 0.4 s for one, this reports 1.0 / 200 = 5 ms per frame. On
        // a noisy machine the short run can take longer than the long one, and the clamp then
        // gives 0 instead of a negative time.
        state.SetIterationTime(std::max(many - one, 0.0) / 200.0);
    }
}

// The tool a user would pick instead: ffmpeg making 1080p bars as raw BGRA
// pictures.
void BM_FfmpegSmpteHdBars1080p(benchmark::State& state)
{
    ffmpegPerFrame(state, [](int frames) {
        // The lavfi source has no end of its own; -frames:v is what stops the command. The null
        // muxer drops the pictures, so no file is written.
        return "ffmpeg -v error -f lavfi -i smptehdbars=size=1920x1080:rate=25 -frames:v " + std::to_string(frames) +
               " -pix_fmt bgra -f null -";
    });
}
// Manual time makes the library report the value from SetIterationTime; otherwise it would time
// both commands, start-up included.
BENCHMARK(BM_FfmpegSmpteHdBars1080p)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

InputState signalInput(const json& params)
{
    InputState input;
    input.key = "bench";
    input.type = "TestSignal";
    input.source.params = JsonValue(params);
    return input;
}

// A started still pattern ticked every frame: its worker is never woken and
// draws only its first picture.
void BM_StillPatternTick(benchmark::State& state)
{
    gen::TestSignalSource source(signalInput(json{{"pattern", "SMPTE Bars"}}), nullptr);
    source.start();
    // The worker draws on its own thread. Reading the serial before that first picture arrived
    // would count it as a draw caused by the ticks.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the first picture
    const auto before = source.feed->serial.load();
    const InputState input = signalInput(json::object());
    for (auto _ : state)
        source.tick(0, input);
    // Leaves time for a picture set off by one of the last ticks to be delivered, so that it would
    // show in the counter. The expected value of "draws" is 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state.counters["draws"] = double(source.feed->serial.load() - before);
    source.stopWorker();
}
BENCHMARK(BM_StillPatternTick);

// The hand-off of pooled pictures to a reader that lets each go a turn later.
class Deliverer : public gen::GenSource {
public:
    using GenSource::GenSource;
    // Runs before the base class's destructor, while render() still resolves to this class's
    // override.
    ~Deliverer() override { stopWorker(); }
    // Gives the benchmark a direct way to the hand-off: a picture is acquired and delivered at
    // once on the calling thread, with no drawing step in between.
    void deliverOne(QSize size, double t) { deliverPicture(acquirePicture(size), t); }

protected:
    bool render(QImage&, const gen::Params&, double, std::int64_t, bool) override { return false; }
};

void BM_DeliveryAllocations(benchmark::State& state)
{
    Deliverer source(signalInput(json::object()), nullptr);
    const QSize size(1920, 1080);
    // Keeps the latest picture alive until the next turn replaces it, so one picture is still in
    // use while the next is being acquired.
    FramePtr held;
    for (int i = 0; i < 16; ++i) {  // warm the pool and the frame allocator
        source.deliverOne(size, i);
        held = source.feed->latestFrame();
    }
    long long counted = 0;
    for (auto _ : state) {
        const long long start = allocations.load();
        for (int i = 0; i < 1000; ++i) {
            source.deliverOne(size, i);
            held = source.feed->latestFrame();
        }
        counted += allocations.load() - start;
    }
    // One iteration is 1,000 frames, so the mean per iteration is already the figure per 1,000:
    // 2,000 allocations over 4 iterations give 500.
    state.counters["allocations per 1000 frames"] = double(counted) / double(state.iterations());
}
BENCHMARK(BM_DeliveryAllocations)->Unit(benchmark::kMicrosecond);

void BM_ToneBlock480(benchmark::State& state, const char* tone, const char* pattern)
{
    // The generator lives across blocks and the start position moves on by 480 each turn, so
    // successive calls continue one signal instead of repeating its first block.
    gen::ToneGenerator generator;
    const json params = gen::parseParams(gen::tsSchema(), json{{"tone", tone}, {"pattern", pattern}});
    // Room for 480 frames of two interleaved channels.
    float out[960];
    std::int64_t start = 0;
    for (auto _ : state) {
        gen::synthesizeTestTone(generator, out, 480, start, params, 25, 0, 0);
        start += 480;
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK_CAPTURE(BM_ToneBlock480, tone18, "1 kHz -18 dBFS", "SMPTE Bars");
BENCHMARK_CAPTURE(BM_ToneBlock480, identLR, "L/R Ident", "SMPTE Bars");
BENCHMARK_CAPTURE(BM_ToneBlock480, pink, "Pink Noise", "SMPTE Bars");
BENCHMARK_CAPTURE(BM_ToneBlock480, sweep, "Sweep", "SMPTE Bars");
// The one capture with another pattern: the tone is "None", so whatever sound is made has to come
// from the "AV Sync" pattern.
BENCHMARK_CAPTURE(BM_ToneBlock480, avSyncBeep, "None", "AV Sync");

// The clock: the per-frame decision (display and redraw key) on a running
// stopwatch, and its drawing at 1080p when the picture changes.
void BM_ClockPerFrame(benchmark::State& state)
{
    InputState input;
    input.key = "bench-clock";
    input.type = "Clock";
    input.source.params = JsonValue(json{{"mode", "Stopwatch"}});
    gen::ClockSource clock(input, nullptr);
    clock.startClock();
    const json params = gen::parseParams(gen::clockSchema(), json{{"mode", "Stopwatch"}});
    std::int64_t frame = 0;
    // Nothing is drawn here; only the decision is timed, with a new frame number for each call.
    for (auto _ : state)
        benchmark::DoNotOptimize(clock.needsRedraw(params, 0, frame++, false));
}
BENCHMARK(BM_ClockPerFrame)->Unit(benchmark::kMicrosecond);

void drawClockEachFrame(benchmark::State& state, const json& values)
{
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const json params = gen::parseParams(gen::clockSchema(), values);
    // Starts at 13:00:05, that is 46,805 s, and moves on by 0.04 s a turn. The display is computed
    // from this value directly, so no running clock source is needed and each run draws the same
    // sequence of times.
    double t = 3600 * 13 + 5;
    for (auto _ : state) {
        const gen::ClockDisplay display = gen::stopwatchDisplay(params, t);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        gen::drawClock(painter, 1920, 1080, params, display);
        // The painter has to finish before the pixels are read and before the next turn fills the
        // picture again.
        painter.end();
        t += 1.0 / 25;
        benchmark::DoNotOptimize(picture.constBits());
    }
}
void BM_ClockDigitalDraw1080p(benchmark::State& state)
{
    drawClockEachFrame(state, json{{"mode", "Stopwatch"}, {"style", "Digital"}});
}
void BM_ClockAnalogSmoothDraw1080p(benchmark::State& state)
{
    drawClockEachFrame(state, json{{"mode", "Stopwatch"}, {"style", "Analog"}, {"smooth", true}});
}
BENCHMARK(BM_ClockDigitalDraw1080p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClockAnalogSmoothDraw1080p)->Unit(benchmark::kMillisecond);

// ffmpeg's drawtext writing the time of day on 1080p frames, per frame.
void BM_FfmpegDrawtextTime1080p(benchmark::State& state)
{
    ffmpegPerFrame(state, [](int frames) {
        // The single quotes sit inside the shell's double quotes, so they reach ffmpeg's filter
        // parser, where they protect the %{localtime} expansion. The x and y expressions centre
        // the text.
        return "ffmpeg -v error -f lavfi -i color=c=black:size=1920x1080:rate=25 -vf "
               "\"drawtext=font=Sans:fontsize=120:fontcolor=white:x=(w-tw)/2:y=(h-th)/2:text='%{localtime}'\" "
               "-frames:v " +
               std::to_string(frames) + " -pix_fmt bgra -f null -";
    });
}
BENCHMARK(BM_FfmpegDrawtextTime1080p)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The largest symbol: version 40 at level L with the mask chosen by penalty.
std::string largestQrText() { return std::string(2953, 'k'); }

void BM_QrEncodeVersion40L(benchmark::State& state)
{
    // A lower-case letter is outside QR's alphanumeric set, so the text needs byte mode. Version
    // 40 at level L holds exactly 2,953 bytes in that mode; one more would not fit.
    const std::string text = largestQrText();
    gen::QrOptions options;
    options.level = 0;
    for (auto _ : state) {
        const gen::QrSymbol symbol = gen::qrEncode(text, options, nullptr);
        benchmark::DoNotOptimize(symbol.modules.data());
    }
}
BENCHMARK(BM_QrEncodeVersion40L)->Unit(benchmark::kMillisecond);

// Debian's qrencode making the same symbol as a PNG, less its run on a
// one-letter text (start-up and a tiny PNG).
void BM_QrencodeCliVersion40L(benchmark::State& state)
{
    const std::string text = largestQrText();
    for (auto _ : state) {
        // The text goes to the shell unquoted, which works because it consists of letters only.
        // Both runs overwrite the same file.
        const double big = commandSeconds("qrencode -l L -o /tmp/kvn_bench_qr.png " + text);
        const double tiny = commandSeconds("qrencode -l L -o /tmp/kvn_bench_qr.png k");
        if (big < 0 || tiny < 0) {
            state.SkipWithError("qrencode did not run");
            return;
        }
        // What remains after the subtraction is the encoding plus the extra work of writing the
        // larger PNG.
        state.SetIterationTime(std::max(big - tiny, 0.0));
    }
}
BENCHMARK(BM_QrencodeCliVersion40L)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The Audio Visualizer: one analysis (window, 4096-point transform, 64
// bands, meters) and a 1080p Spectrum Bars picture from a 1 kHz tone,
// beside ffmpeg's showfreqs making 1080p spectrum frames from the same tone.
std::vector<float> toneFrames(std::size_t frames)
{
    // Interleaved stereo with the same sample in both channels: frame i sits at 2i and 2i + 1. At
    // 48 kHz one cycle of the 1 kHz tone is 48 frames, and a peak of 0.126 is about 18 dB below
    // full scale.
    std::vector<float> out(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        out[2 * i] = out[2 * i + 1] = float(0.126 * std::sin(2 * std::numbers::pi * 1000 * double(i) / 48000));
    return out;
}

void BM_VizAnalyse(benchmark::State& state)
{
    gen::VizAnalyser analyser;
    // 1,600 frames at 48 kHz last 1/30 s, the same step that analyse() is given, so each turn
    // stands for one picture at 30 per second.
    const auto tone = toneFrames(1600);
    const json params = gen::parseParams(gen::vizSchema(), json::object());
    for (auto _ : state) {
        analyser.push(tone.data(), 1600);
        analyser.analyse(params, 1.0 / 30);
        benchmark::DoNotOptimize(analyser.bands.data());
    }
}
BENCHMARK(BM_VizAnalyse)->Unit(benchmark::kMicrosecond);

// Times the push, the analysis and the drawing together; the figure of BM_VizAnalyse shows how
// much of it is not drawing.
void BM_VizSpectrumBars1080p(benchmark::State& state)
{
    gen::VizAnalyser analyser;
    const auto tone = toneFrames(1600);
    const json params = gen::parseParams(gen::vizSchema(), json::object());
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        analyser.push(tone.data(), 1600);
        analyser.analyse(params, 1.0 / 30);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        gen::drawVisualizer(analyser, painter, 1920, 1080, params);
        painter.end();
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_VizSpectrumBars1080p)->Unit(benchmark::kMillisecond);

void BM_FfmpegShowfreqs1080p(benchmark::State& state)
{
    ffmpegPerFrame(state, [](int frames) {
        // The window of 4096 matches the transform size on the other side of the comparison.
        return "ffmpeg -v error -f lavfi -i \"sine=frequency=1000:sample_rate=48000\" -filter_complex "
               "\"showfreqs=size=1920x1080:rate=25:win_size=4096\" -frames:v " +
               std::to_string(frames) + " -pix_fmt bgra -f null -";
    });
}
BENCHMARK(BM_FfmpegShowfreqs1080p)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The Audio Monitor's 1080p side-panel picture over the demo voice's state.
void BM_MonitorSidePanel1080p(benchmark::State& state)
{
    gen::Monitor monitor;
    const auto tone = toneFrames(48000 * 10);
    // Ten seconds of tone, 480,000 frames, go in at once. Feeding and updating happen before the
    // loop, so only drawing is timed, over a state that is not fed again.
    monitor.feed(tone.data(), 48000 * 10);
    monitor.update(0.04, 10);
    const json params = gen::parseParams(gen::monitorSchema(), json{{"layout", "Side Panel"}});
    QImage picture(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        gen::drawMonitor(monitor, painter, picture.size(), params, 10, true, QStringLiteral("Output 1  \u00B7  Master"),
                         {});
        painter.end();
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_MonitorSidePanel1080p)->Unit(benchmark::kMillisecond);

// The loudness meter over 600 s of stereo pink noise, beside ffmpeg's
// ebur128 filter on the same file; the counter is times real time.
const std::string kPinkFile = "/tmp/kvn_bench_pink600.f32";

// Makes the noise file and returns its samples, or an empty vector on failure. The file stays on
// disk, and the ffmpeg benchmark depends on that. The fixed seed gives each call the same noise.
std::vector<float> pinkNoise()
{
    if (commandSeconds("ffmpeg -y -v error -f lavfi -i anoisesrc=color=pink:amplitude=0.25:seed=3:sample_rate=48000:"
                       "duration=600 -ac 2 -f f32le " + kPinkFile) < 0)
        return {};
    // 57.6 million floats, about 230 MB.
    std::vector<float> samples(std::size_t(600) * 48000 * 2);
    FILE* file = std::fopen(kPinkFile.c_str(), "rb");
    if (!file)
        return {};
    const std::size_t read = std::fread(samples.data(), sizeof(float), samples.size(), file);
    std::fclose(file);
    // Cuts the vector to what was really read, so a short file leaves no tail of zeros to be
    // metered as silence. Nothing read gives an empty vector, which callers treat as failure.
    samples.resize(read);
    return samples;
}

void BM_LoudnessMeterPink600s(benchmark::State& state)
{
    const std::vector<float> samples = pinkNoise();
    if (samples.empty()) {
        state.SkipWithError("ffmpeg did not make the noise");
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // A fresh meter for each iteration, so no loudness history carries over from the previous
        // pass.
        loud::Meter meter(2, 48000);
        // Steps over floats while process() takes frames: 9,600 floats are 4,800 stereo frames, or
        // 100 ms. The last block may be shorter; 1,000 floats left make 500 frames.
        for (std::size_t at = 0; at < samples.size(); at += 4800 * 2)
            meter.process(samples.data() + at, std::min<std::size_t>(4800, (samples.size() - at) / 2));
        benchmark::DoNotOptimize(meter.readings());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        // Set anew on each iteration, so the report shows the last one's factor: 1.5 s of work
        // gives 400.
        state.counters["x real time"] = 600 / seconds;
    }
}
BENCHMARK(BM_LoudnessMeterPink600s)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_FfmpegEbur128Pink600s(benchmark::State& state)
{
    // Called for the file it writes; the samples are used only to see whether that worked.
    if (pinkNoise().empty()) {
        state.SkipWithError("ffmpeg did not make the noise");
        return;
    }
    for (auto _ : state) {
        const double whole = commandSeconds("ffmpeg -v error -f f32le -ar 48000 -ac 2 -i " + kPinkFile +
                                            " -af ebur128=peak=true -f null -");
        // The same command cut to 0.1 s of audio stands for the start-up cost that is taken off.
        const double start = commandSeconds("ffmpeg -v error -f f32le -ar 48000 -ac 2 -i " + kPinkFile +
                                            " -t 0.1 -af ebur128=peak=true -f null -");
        if (whole < 0 || start < 0) {
            state.SkipWithError("ffmpeg did not run");
            return;
        }
        // The floor is above zero because the line for the counter divides by this value.
        const double seconds = std::max(whole - start, 1e-6);
        state.SetIterationTime(seconds);
        state.counters["x real time"] = 600 / seconds;
    }
}
BENCHMARK(BM_FfmpegEbur128Pink600s)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Drawing text with QPainter needs a living QGuiApplication, so it is made before the
    // benchmarks run and lasts until main returns.
    QGuiApplication app(argc, argv);  // fonts for the labels
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
