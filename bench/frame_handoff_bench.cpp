// The picture hand-off in steady state: a producer takes a pooled picture,
// delivers it, and a reader snapshots the newest one (as the engine's tick
// and the render thread do). Reports heap allocations per picture, which
// must be 0 once the pool and the block cache are warm.
#include "model/input_state.h"
#include "sources/frame_feed.h"
#include "sources/source.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <new>
#include <thread>

namespace {
std::atomic<long long> allocations{0};
}

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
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

InputState cameraInput()
{
    InputState input;
    input.key = "bench";
    input.type = "Camera";
    return input;
}

void deliverOne(Source& source, PixFmt format, int w, int h, int i)
{
    auto frame = VideoFrame::allocate(format, w, h);
    frame->planes[0][0] = std::uint8_t(i);
    frame->ptsUs = i;
    source.deliver(std::move(frame));
}

// One thread: allocate, deliver, snapshot; the snapshot is held until the
// next turn, as a render plan holds its pictures.
void BM_DeliverSnapshot(benchmark::State& state, PixFmt format, int queued)
{
    Source source(cameraInput());
    source.queued = queued != 0;
    FramePtr held;
    std::int64_t dropped = 0;
    for (int i = 0; i < 64; ++i) {  // warm the pool and the block cache
        deliverOne(source, format, 1920, 1080, i);
        source.feed->takeQueued(1, &dropped);
        held = source.feed->latestFrame();
    }
    const long long before = allocations.load();
    int i = 0;
    for (auto _ : state) {
        deliverOne(source, format, 1920, 1080, ++i);
        if (queued)
            source.feed->takeQueued(1, &dropped);
        held = source.feed->latestFrame();
        benchmark::DoNotOptimize(held.get());
    }
    state.counters["allocs/picture"] =
        benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
}
BENCHMARK_CAPTURE(BM_DeliverSnapshot, rgba_1080p_latest, PixFmt::Rgba, 0);
BENCHMARK_CAPTURE(BM_DeliverSnapshot, nv12_1080p_latest, PixFmt::Nv12, 0);
BENCHMARK_CAPTURE(BM_DeliverSnapshot, nv12_1080p_queued, PixFmt::Nv12, 1);

// A producer thread delivers as fast as it can while the benchmark thread
// snapshots; counts allocations on both sides.
void BM_CrossThreadSnapshot(benchmark::State& state)
{
    Source source(cameraInput());
    for (int i = 0; i < 64; ++i)
        deliverOne(source, PixFmt::Nv12, 1920, 1080, i);
    std::atomic<bool> run{true};
    std::atomic<long long> delivered{0};
    std::thread producer([&] {
        for (int i = 0; run.load(std::memory_order_relaxed); ++i) {
            deliverOne(source, PixFmt::Nv12, 1920, 1080, i);
            delivered.fetch_add(1, std::memory_order_relaxed);
        }
    });
    while (delivered.load() < 1000)  // warm-up under contention
        std::this_thread::yield();
    const long long before = allocations.load();
    const long long deliveredBefore = delivered.load();
    FramePtr held;
    for (auto _ : state) {
        held = source.feed->latestFrame();
        benchmark::DoNotOptimize(held.get());
    }
    const long long after = allocations.load();
    const long long deliveredDuring = delivered.load() - deliveredBefore;
    run = false;
    producer.join();
    state.counters["pictures delivered"] = benchmark::Counter(double(deliveredDuring));
    state.counters["allocs total"] = benchmark::Counter(double(after - before));
}
BENCHMARK(BM_CrossThreadSnapshot)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
