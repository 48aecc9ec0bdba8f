// Captured pictures per frame: the copy of a 1080p sample into a picture
// (UYVY, NV12, v210 unpacked to 16-bit planes) against the floor, one
// memcpy of the same bytes; and the wrapping of a mapped Qt video frame,
// which copies nothing.
#include "bench/core_bench_main.h"
#include "platform/camera_rig.h"
#include "sources/capture/picture_conversion.h"
#include "sources/capture/qt_camera.h"

#include <QVideoFrame>
#include <cstring>
#include <vector>

namespace {

// Times the copy of a 1080p sample in three pixel formats, each paired with a plain memcpy of a
// buffer made by the same call, and then the wrapping of a Qt frame. Input is built before each
// timed loop, so only the conversion, copy or wrap is measured.
kvn::Fmt fmtOf(const char* subtype)
{
    kvn::MediaTypeDesc mt;
    mt.subtype = subtype;
    mt.biWidth = 1920;
    mt.biHeight = 1080;
    kvn::Fmt fmt;
    kvn::parseMediaType(mt, &fmt);
    return fmt;
}

void convert(benchmark::State& state, const char* subtype)
{
    const kvn::Fmt fmt = fmtOf(subtype);
    const auto bytes = kvn::rig::solidPicture({subtype, 1920, 1080, 30}, 0xFFFF0000);
    for (auto _ : state) {
        // A new picture is made and dropped in each pass, so its creation and release are timed
        // along with the copy.
        auto frame = kvn::toVideoFrame(bytes.data(), bytes.size(), fmt);
        benchmark::DoNotOptimize(frame);
    }
}

void floorCopy(benchmark::State& state, const char* subtype)
{
    const auto bytes = kvn::rig::solidPicture({subtype, 1920, 1080, 30}, 0xFFFF0000);
    // Allocated and zeroed once, so the floor has no allocation or first-touch cost in it. Floors
    // differ by format: 4147200 bytes for UYVY, 3110400 for NV12.
    std::vector<unsigned char> target(bytes.size());
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(target.data());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
}

void BM_ToVideoFrameUyvy(benchmark::State& state) { convert(state, "UYVY"); }
void BM_ToVideoFrameNv12(benchmark::State& state) { convert(state, "NV12"); }
void BM_ToVideoFrameV210(benchmark::State& state) { convert(state, "v210"); }
void BM_FloorMemcpyUyvy(benchmark::State& state) { floorCopy(state, "UYVY"); }
void BM_FloorMemcpyNv12(benchmark::State& state) { floorCopy(state, "NV12"); }
void BM_FloorMemcpyV210(benchmark::State& state) { floorCopy(state, "v210"); }

void BM_FrameFromVideoFrameNv12(benchmark::State& state)
{
    // One frame serves all passes and its pixels are never filled, as the timing should not depend
    // on them.
    QVideoFrame frame(QVideoFrameFormat(QSize(1920, 1080), QVideoFrameFormat::Format_NV12));
    for (auto _ : state) {
        auto picture = kvn::frameFromVideoFrame(frame);
        benchmark::DoNotOptimize(picture);
    }
}

}  // namespace

BENCHMARK(BM_ToVideoFrameUyvy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorMemcpyUyvy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToVideoFrameNv12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorMemcpyNv12)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ToVideoFrameV210)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorMemcpyV210)->Unit(benchmark::kMillisecond);
// Shown in microseconds, unlike the copies above, so compare units before figures.
BENCHMARK(BM_FrameFromVideoFrameNv12)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
