// The virtual cameras' per-picture work at 1080p: BGRA packed to BGR, SSSE3
// and scalar, beside libswscale's bgra -> bgr24 (what a user would pick
// instead); a picture published into a camera's frame buffer and a
// receiver's copy out of it, each beside a plain memcpy of the same bytes
// (the floor).
#include "devices/vcam/bgr_pack.h"
#include "vcam/frame_exchange.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// Times converting and moving one 1920x1080 picture, each step on buffers built before its timed
// loop so that allocation stays out of the figures. The three packers turn the same generated
// 4-byte pixels into 3-byte ones, while the exchange benchmarks and the memcpy move pictures that
// are 3 bytes a pixel already. Throughput counts the bytes read: 8,294,400 a pass for the packers
// and 6,220,800 for the others, so bytes per second compare directly only within each group. main
// points XDG_RUNTIME_DIR at a temporary folder before any benchmark runs.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kPixels = std::size_t(kWidth) * kHeight;

std::vector<std::uint8_t> bgraPicture()
{
    std::vector<std::uint8_t> picture(kPixels * 4);
    // The bytes start 7, 38, 69, 100; as 31 is odd, all 256 values occur before the pattern
    // repeats.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = std::uint8_t(i * 31 + 7);
    return picture;
}

void setBytes(benchmark::State& state, std::size_t bytes)
{
    // Call it after the timed loop, when the iteration count is final.
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void BM_PackBgrScalar(benchmark::State& state)
{
    const std::vector<std::uint8_t> in = bgraPicture();
    std::vector<std::uint8_t> out(kPixels * 3);
    for (auto _ : state) {
        kvn::vcam::packBgrScalar(in.data(), out.data(), kPixels);
        // Makes the output count as used, so the compiler can't drop the packing as dead work.
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, in.size());
}
BENCHMARK(BM_PackBgrScalar)->Unit(benchmark::kMicrosecond);

void BM_PackBgrSsse3(benchmark::State& state)
{
    // Must come before the call: SSSE3 instructions fault on a CPU that lacks them. SkipWithError
    // only marks the run, hence the return.
    if (!kvn::vcam::hasSsse3()) {
        state.SkipWithError("no SSSE3");
        return;
    }
    const std::vector<std::uint8_t> in = bgraPicture();
    std::vector<std::uint8_t> out(kPixels * 3);
    for (auto _ : state) {
        kvn::vcam::packBgrSsse3(in.data(), out.data(), kPixels);
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, in.size());
}
BENCHMARK(BM_PackBgrSsse3)->Unit(benchmark::kMicrosecond);

void BM_SwscaleBgraToBgr24(benchmark::State& state)
{
    const std::vector<std::uint8_t> in = bgraPicture();
    std::vector<std::uint8_t> out(kPixels * 3);
    // Source and target sizes are equal, so only the pixel format changes; the context is made
    // once, leaving its setup untimed.
    SwsContext* context =
        sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, kWidth, kHeight, AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
    const std::uint8_t* source[1] = {in.data()};
    const int sourceStride[1] = {kWidth * 4};
    std::uint8_t* target[1] = {out.data()};
    const int targetStride[1] = {kWidth * 3};
    for (auto _ : state) {
        sws_scale(context, source, sourceStride, 0, kHeight, target, targetStride);
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(context);
    setBytes(state, in.size());
}
BENCHMARK(BM_SwscaleBgraToBgr24)->Unit(benchmark::kMicrosecond);

const std::string& instanceName()
{
    // One name for the whole process lets a receiver find its sender, and the process id keeps
    // runs side by side apart.
    static const std::string name = "Kavren Bench " + std::to_string(getpid());
    return name;
}

void BM_Publish(benchmark::State& state)
{
    softcam::FrameExchange sender = softcam::FrameExchange::createAsSender(instanceName(), kWidth, kHeight, 0);
    if (!sender.isOpen()) {
        state.SkipWithError("no frame buffer");
        return;
    }
    const std::vector<std::uint8_t> picture(kPixels * 3, 0x55);
    for (auto _ : state)
        sender.publish(picture.data());
    setBytes(state, picture.size());
}
BENCHMARK(BM_Publish)->Unit(benchmark::kMicrosecond);

void BM_ReaderCopy(benchmark::State& state)
{
    // Declared before the receiver, so it is destroyed after it and the sender exists throughout
    // the copies.
    softcam::FrameExchange sender = softcam::FrameExchange::createAsSender(instanceName(), kWidth, kHeight, 0);
    softcam::FrameExchange receiver = softcam::FrameExchange::openAsReceiver(instanceName());
    if (!receiver.isOpen()) {
        state.SkipWithError("no frame buffer");
        return;
    }
    std::vector<std::uint8_t> picture(kPixels * 3);
    std::uint64_t counter = 0;
    for (auto _ : state) {
        receiver.copyPicture(picture.data(), &counter);
        benchmark::DoNotOptimize(picture.data());
    }
    setBytes(state, picture.size());
}
BENCHMARK(BM_ReaderCopy)->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<std::uint8_t> from(kPixels * 3, 0x55);
    std::vector<std::uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
    }
    setBytes(state, from.size());
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    // The frame buffers of this run in a folder of its own.
    char folder[] = "/tmp/kvn-vcam-bench-XXXXXX";
    // mkdtemp replaces the X's in place, so the array then holds the real path, used here and for
    // the removal below. If it fails, the variable keeps its previous value.
    if (mkdtemp(folder))
        setenv("XDG_RUNTIME_DIR", folder, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With an error code, a failed removal doesn't throw and the run still returns 0.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
