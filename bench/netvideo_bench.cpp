// The NDI input's sound resampler beside libswresample (what a user would
// pick instead) on the same blocks: 44.1 kHz interleaved stereo to 48 kHz
// in the 1471-frame blocks of a 29.97 fps source; and the wrapped UYVY
// picture path (frame record to delivered picture and back to the runtime),
// which must make no heap allocation once warm ("allocs/picture" 0). The
// senders' benchmarks are in netvideo_senders_bench.cpp; they need an X
// display (xvfb-run -a env QT_QPA_PLATFORM=xcb build/bench/bench_netvideo).
#include "gpu_device.h"

#include "devices/netvideo/ndi_lib.h"
#include "devices/netvideo/ndi_source.h"
#include "devices/netvideo/stereo_audio.h"
#include "model/input_state.h"
#include "sources/frame_feed.h"

#include <QGuiApplication>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {
std::atomic<long long> allocations{0};
}
// The calling thread's own (the senders' frame step, netvideo_senders_bench.cpp).
thread_local long long threadAllocations = 0;

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    ++threadAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace kvn;

constexpr int kInputRate = 44100;
constexpr int kBlockFrames = 1471;  // a frame's sound at 29.97 fps
constexpr int kBlocks = 30;         // one second

std::vector<std::vector<float>> toneBlocks()
{
    std::vector<std::vector<float>> blocks(kBlocks);
    long long n = 0;
    for (auto& block : blocks) {
        block.resize(2 * kBlockFrames);
        for (int i = 0; i < kBlockFrames; ++i, ++n) {
            block[2 * i] = float(std::sin(2 * M_PI * 1000 * double(n) / kInputRate));
            block[2 * i + 1] = float(std::sin(2 * M_PI * 440 * double(n) / kInputRate));
        }
    }
    return blocks;
}

void BM_StereoResampler(benchmark::State& state)
{
    const auto blocks = toneBlocks();
    StereoResampler resampler;
    std::vector<float> out;
    for (auto _ : state)
        for (const auto& block : blocks) {
            resampler.process(block.data(), kBlockFrames, kInputRate, out);
            benchmark::DoNotOptimize(out.data());
        }
    state.SetItemsProcessed(state.iterations() * kBlocks * kBlockFrames);
}
BENCHMARK(BM_StereoResampler);

void BM_Swresample(benchmark::State& state)
{
    const auto blocks = toneBlocks();
    SwrContext* swr = nullptr;
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_FLT, 48000, &stereo, AV_SAMPLE_FMT_FLT, kInputRate, 0, nullptr);
    if (!swr || swr_init(swr) < 0) {
        state.SkipWithError("swr_init failed");
        return;
    }
    std::vector<float> out(2 * 4 * kBlockFrames);
    for (auto _ : state)
        for (const auto& block : blocks) {
            const auto* in = reinterpret_cast<const std::uint8_t*>(block.data());
            auto* to = reinterpret_cast<std::uint8_t*>(out.data());
            benchmark::DoNotOptimize(swr_convert(swr, &to, 4 * kBlockFrames, &in, kBlockFrames));
        }
    swr_free(&swr);
    state.SetItemsProcessed(state.iterations() * kBlocks * kBlockFrames);
}
BENCHMARK(BM_Swresample);

// A runtime that hands out nothing and takes every frame back.
ndi::recv_instance_t receiverOf(const ndi::recv_create_v3_t*) { return reinterpret_cast<ndi::recv_instance_t>(1); }
void keep(ndi::recv_instance_t) {}
ndi::frame_type_e nothing(ndi::recv_instance_t, ndi::video_frame_v2_t*, ndi::audio_frame_v3_t*, ndi::metadata_frame_t*,
                          std::uint32_t timeoutMs)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return ndi::frame_type_none;
}
void takeVideo(ndi::recv_instance_t, const ndi::video_frame_v2_t*) {}
bool tally(ndi::recv_instance_t, const ndi::tally_t*) { return true; }

const ndi::Lib* quietRuntime(std::string*)
{
    static const ndi::Lib lib = [] {
        ndi::Lib table;
        table.recv_create_v3 = receiverOf;
        table.recv_destroy = keep;
        table.recv_capture_v3 = nothing;
        table.recv_free_video_v2 = takeVideo;
        table.recv_set_tally = tally;
        return table;
    }();
    return &lib;
}

void BM_WrappedUyvy1080(benchmark::State& state)
{
    InputState input;
    input.key = "bench";
    input.type = "NDI";
    input.source.deviceLabel = "CAM 1";
    NdiSource source(input, quietRuntime);
    source.start();
    std::vector<std::uint8_t> pixels(1920 * 2 * 1080, 128);
    ndi::video_frame_v2_t frame;
    frame.xres = 1920;
    frame.yres = 1080;
    frame.FourCC = ndi::codes::UYVY;
    frame.line_stride_in_bytes = 1920 * 2;
    frame.p_data = pixels.data();
    frame.frame_format_type = ndi::frame_format_type_interleaved;
    FramePtr held;
    for (int i = 0; i < 64; ++i) {  // warm the block cache
        source.onVideo(frame);
        held = source.feed->latestFrame();
    }
    const long long before = allocations.load();
    for (auto _ : state) {
        source.onVideo(frame);
        held = source.feed->latestFrame();  // as a render plan holds it until the next
        benchmark::DoNotOptimize(held.get());
    }
    state.counters["allocs/picture"] =
        benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
    held.reset();
}
BENCHMARK(BM_WrappedUyvy1080);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);  // the input's status picture draws text; the senders draw frames
    auto device = kvn::bench::GpuDevice::open();  // none: the senders' benchmarks say so
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
