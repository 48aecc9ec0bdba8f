// The loudness service's costs: readings, history(36000) over a full hour
// and the status document (floors < 1 ms each), the measuring thread's
// share of a core at 48 kHz in real time, the meter window's refresh work
// with a full history (history(36000) handed to the two views, both
// painted; floor < 5 ms), and the meter over 600 s of pink noise beside
// libebur128 with true peak (the ratio is printed).
#include "audio/audio_tap.h"
#include "audio/loudness_meter.h"
#include "audio/pink_noise.h"
#include "audio/virtual_cables.h"
#include "cpu_time.h"
#include "model/store.h"
#include "production/insight/loudness_config.h"
#include "production/insight/loudness_service.h"
#include "production/insight/loudness_views.h"
#include "smoke_run.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <ebur128.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <thread>

namespace {

struct Taps final : kvn::AudioTapHost {
    std::shared_ptr<kvn::AudioTap> tap;
    std::shared_ptr<kvn::AudioTap> addTap(const std::string& name, int channels) override
    {
        tap = std::make_shared<kvn::AudioTap>(name, channels);
        return tap;
    }
    void removeTap(const std::shared_ptr<kvn::AudioTap>&) override { tap.reset(); }
};

std::vector<float> pinkNoise(std::size_t frames, float scale)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> white(-1.0f, 1.0f);
    kvn::PinkFilterState left{}, right{};
    std::vector<float> samples(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        samples[2 * i] = scale * kvn::pinkFilterStep(left, white(random));
        samples[2 * i + 1] = scale * kvn::pinkFilterStep(right, white(random));
    }
    return samples;
}

// Feeds `seconds` of a chunk of noise into the tap, as fast as it drains.
void feed(kvn::AudioTap& tap, const std::vector<float>& chunk, double seconds)
{
    const std::uint64_t frames = chunk.size() / 2;
    for (double done = 0; done < seconds; done += double(frames) / 48000) {
        std::uint64_t written = 0;
        while (written < frames) {
            written += tap.ring.write(chunk.data() + 2 * written, frames - written);
            if (written < frames)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }
}

struct Rig {
    kvn::Store store;
    Taps taps;
    kvn::LoudnessService service{store, [this] { return static_cast<kvn::AudioTapHost*>(&taps); }};
    std::vector<float> chunk = pinkNoise(4800, 0.1f);

    Rig()
    {
        service.start();
        // A little over an hour, so the history ring is full.
        const double seconds = kvn::bench::smokeOr(3610, 60);
        feed(*taps.tap, chunk, seconds);
        while (service.readings().seconds < seconds - 0.05)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
};

Rig* rig = nullptr;

void BM_Readings(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rig->service.readings());
}
BENCHMARK(BM_Readings)->Unit(benchmark::kMicrosecond);

void BM_HistoryFullHour(benchmark::State& state)
{
    for (auto _ : state) {
        const auto points = rig->service.history(36000);
        if (points.size() != 36000)
            state.SkipWithError("the history is not full");
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BM_HistoryFullHour)->Unit(benchmark::kMicrosecond);

void BM_StatusJson(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(rig->service.statusJson());
}
BENCHMARK(BM_StatusJson)->Unit(benchmark::kMicrosecond);

// The window's refresh: readings and a full hour of history into the views, both painted.
void BM_MeterRefreshFullHistory(benchmark::State& state)
{
    kvn::LoudnessConfig config;
    config.historyMin = 60;
    kvn::insight::LoudnessBars bars(nullptr);
    kvn::insight::LoudnessHistory history(nullptr);
    bars.resize(280, 300);
    history.resize(820, 200);
    QImage barsImage(bars.size(), QImage::Format_ARGB32_Premultiplied);
    QImage historyImage(history.size(), QImage::Format_ARGB32_Premultiplied);
    std::int64_t now = 0;
    for (auto _ : state) {
        bars.update(rig->service.readings(), config, now += 100);
        history.config = config;
        history.integrated = rig->service.readings().integrated;
        history.samples = rig->service.history(std::uint64_t(config.historyMin) * 600);
        bars.render(&barsImage);
        history.render(&historyImage);
    }
}
BENCHMARK(BM_MeterRefreshFullHistory)->Unit(benchmark::kMillisecond);

// The thread at 48 kHz in real time: CPU seconds per second of audio.
void BM_ThreadShareAt48k(benchmark::State& state)
{
    std::vector<float> block = pinkNoise(480, 0.1f);
    double share = 0;
    for (auto _ : state) {
        const double cpu0 = kvn::bench::cpuSeconds(RUSAGE_SELF);
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        for (int b = 0; b < 200; ++b) {  // 2 s in 10 ms blocks, as the mix thread writes them
            rig->taps.tap->ring.write(block.data(), 480);
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (kvn::bench::cpuSeconds(RUSAGE_SELF) - cpu0) / wall;
    }
    state.counters["core_share_pct"] = share * 100;
}
BENCHMARK(BM_ThreadShareAt48k)->Iterations(1)->Unit(benchmark::kMillisecond);

// 600 s of pink noise through the meter, and through libebur128 with true peak.
const std::vector<float>& longNoise()
{
    static const std::vector<float> noise = pinkNoise(48000 * 10, 0.1f);  // 10 s, fed 60 times
    return noise;
}

void BM_Meter600sPink(benchmark::State& state)
{
    for (auto _ : state) {
        kvn::loud::Meter meter(2, 48000);
        for (int i = 0; i < 60; ++i)
            for (std::size_t at = 0; at < longNoise().size() / 2; at += 4800)
                meter.process(longNoise().data() + 2 * at, 4800);
        benchmark::DoNotOptimize(meter.readings().integrated);
    }
}
BENCHMARK(BM_Meter600sPink)->Unit(benchmark::kMillisecond);

void BM_Ebur128600sPinkTruePeak(benchmark::State& state)
{
    for (auto _ : state) {
        ebur128_state* st = ebur128_init(2, 48000, EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
        for (int i = 0; i < 60; ++i)
            for (std::size_t at = 0; at < longNoise().size() / 2; at += 4800)
                ebur128_add_frames_float(st, longNoise().data() + 2 * at, 4800);
        double integrated = 0;
        ebur128_loudness_global(st, &integrated);
        benchmark::DoNotOptimize(integrated);
        ebur128_destroy(&st);
    }
}
BENCHMARK(BM_Ebur128600sPinkTruePeak)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    auto owned = std::make_unique<Rig>();
    rig = owned.get();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
