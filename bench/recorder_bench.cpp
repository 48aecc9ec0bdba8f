// The Audio Recorder's writer thread on a take of 8 tracks fed in real time
// (480 frames per tap every 10 ms, as the mix thread does): its CPU share of
// one core, and its longest pass against the 2 s a tap holds. The floor is
// the same samples converted and written in one go by a plain loop.
#include "audio/audio_tap.h"
#include "audio/recorder_tracks.h"
#include "audio/track_recorder.h"
#include "audio/virtual_cables.h"
#include "audio/wav_writer.h"
#include "platform/held_folder.h"
#include "bench/core_bench_main.h"
#include "bench/cpu_time.h"
#include "model/app_settings.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <vector>

namespace {

constexpr int kTracks = 8;
constexpr int kSeconds = 6;  // past one header refresh

class BenchTaps final : public kvn::AudioTapHost {
public:
    std::shared_ptr<kvn::AudioTap> addTap(const std::string& name, int channels) override
    {
        taps.push_back(std::make_shared<kvn::AudioTap>(name, channels));
        return taps.back();
    }
    void removeTap(const std::shared_ptr<kvn::AudioTap>&) override {}
    std::vector<std::shared_ptr<kvn::AudioTap>> taps;
};

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

std::vector<float> toneBlock()
{
    std::vector<float> block(480 * 2);
    for (int i = 0; i < 480; ++i)
        block[2 * i] = block[2 * i + 1] = float(0.125 * std::sin(2 * 3.14159265 * 1000 * i / 48000.0));
    return block;
}

void BM_WriterThreadEightTracks(benchmark::State& state)
{
    QTemporaryDir dir;
    kvn::AppSettings settings;
    kvn::Json tracks = kvn::Json::array();
    for (int i = 0; i < kTracks; ++i)
        tracks.push_back({{"name", "T" + std::to_string(i)}, {"source", "Master"}});
    settings.ext.editObject()["audioRecorder"] = {{"tracks", tracks}, {"folder", dir.path().toStdString()}};
    const std::vector<float> block = toneBlock();
    double writerCpu = 0, longestMs = 0;
    for (auto _ : state) {
        BenchTaps taps;
        kvn::TrackRecorder recorder;
        const double before = kvn::bench::cpuSeconds(RUSAGE_SELF);
        recorder.start(&taps, settings);
        const double producerBefore = threadCpuSeconds();
        auto next = std::chrono::steady_clock::now();
        for (int b = 0; b < kSeconds * 100; ++b) {
            for (auto& tap : taps.taps)
                tap->ring.write(block.data(), 480);
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
        const double producer = threadCpuSeconds() - producerBefore;
        longestMs = std::max(longestMs, double(recorder.longestPassNs()) / 1e6);
        recorder.stop();
        writerCpu += kvn::bench::cpuSeconds(RUSAGE_SELF) - before - producer;
    }
    const double perSecond = writerCpu / double(state.iterations()) / kSeconds;
    state.counters["writer_cpu_pct"] = 100.0 * perSecond;
    state.counters["longest_pass_ms"] = longestMs;
    state.counters["pass_vs_tap_capacity_pct"] = 100.0 * longestMs / 2000.0;
}
BENCHMARK(BM_WriterThreadEightTracks)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same 8 × kSeconds of sound converted and written without a
// thread, a tap or a timer.
void BM_FloorEightTracks(benchmark::State& state)
{
    QTemporaryDir dir;
    const kvn::HeldFolderPtr folder = kvn::HeldFolder::open(dir.path());
    const std::vector<float> block = toneBlock();
    double cpu = 0;
    for (auto _ : state) {
        const double before = kvn::bench::cpuSeconds(RUSAGE_SELF);
        for (int t = 0; t < kTracks; ++t) {
            kvn::WavWriter writer;
            const QString name = QString::number(t) + ".wav";
            folder->remove(name);  // a take makes its files new
            writer.open(*folder, name.toStdString(), dir.filePath(name).toStdString());
            for (int b = 0; b < kSeconds * 100; ++b)
                writer.write(block.data(), 480);
        }
        cpu += kvn::bench::cpuSeconds(RUSAGE_SELF) - before;
    }
    state.counters["floor_cpu_pct"] = 100.0 * cpu / double(state.iterations()) / kSeconds;
}
BENCHMARK(BM_FloorEightTracks)->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runCoreBenchmarks(argc, argv);
}
