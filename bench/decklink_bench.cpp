// DeckLink capture's picture paths on 1080p frames: 10-bit 'v210' to 8-bit
// UYVY beside what a user would pick instead, libavcodec's v210 decoder
// followed by libswscale to uyvy422, on the same frame; the wrapped
// '2vuy' path (driver frame to delivered picture and back to the driver),
// which must make no heap allocation once warm ("allocs/picture" 0); the
// alpha plane of a 1080p UYVY key frame beside a plain copy of as many
// bytes (the floor); and fill and key pairing at 60 fps, which must
// allocate nothing ("allocs/pair" 0).
#include "devices/decklink/capture_pictures.h"
#include "devices/decklink/decklink_source.h"
#include "devices/decklink/key_pairer.h"
#include "model/input_state.h"
#include "sources/frame_feed.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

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
using namespace kvn::decklink;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kV210Row = (kWidth + 47) / 48 * 128;

// A 1080p v210 frame of varying 10-bit components.
std::vector<std::uint8_t> v210Frame()
{
    std::vector<std::uint8_t> frame(std::size_t(kV210Row) * kHeight);
    std::uint32_t seed = 1;
    for (std::size_t i = 0; i < frame.size(); i += 4) {
        seed = seed * 1664525u + 1013904223u;
        const std::uint32_t word = (seed >> 2) & 0x3FFFFFFFu;
        std::memcpy(&frame[i], &word, 4);
    }
    return frame;
}

void BM_V210ToUyvy1080(benchmark::State& state)
{
    const std::vector<std::uint8_t> frame = v210Frame();
    for (auto _ : state) {
        FramePtr picture = convertV210(frame.data(), kWidth, kHeight, kV210Row);
        benchmark::DoNotOptimize(picture->planes[0]);
    }
}
BENCHMARK(BM_V210ToUyvy1080)->Unit(benchmark::kMillisecond);

void BM_V210LibavcodecSwscale1080(benchmark::State& state)
{
    std::vector<std::uint8_t> frame = v210Frame();
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_V210);
    if (!codec) {
        state.SkipWithError("no v210 decoder in this libavcodec");
        return;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = kWidth;
    context->height = kHeight;
    avcodec_open2(context, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    SwsContext* scale = nullptr;
    std::vector<std::uint8_t> uyvy(std::size_t(kWidth) * 2 * kHeight);
    for (auto _ : state) {
        packet->data = frame.data();
        packet->size = int(frame.size());
        if (avcodec_send_packet(context, packet) < 0 || avcodec_receive_frame(context, decoded) < 0) {
            state.SkipWithError("the decoder refused the frame");
            break;
        }
        scale = sws_getCachedContext(scale, kWidth, kHeight, AVPixelFormat(decoded->format), kWidth, kHeight,
                                     AV_PIX_FMT_UYVY422, SWS_POINT, nullptr, nullptr, nullptr);
        std::uint8_t* planes[1] = {uyvy.data()};
        const int strides[1] = {kWidth * 2};
        sws_scale(scale, decoded->data, decoded->linesize, 0, kHeight, planes, strides);
        benchmark::DoNotOptimize(uyvy.data());
        av_frame_unref(decoded);
    }
    sws_freeContext(scale);
    av_frame_free(&decoded);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}
BENCHMARK(BM_V210LibavcodecSwscale1080)->Unit(benchmark::kMillisecond);

// A driver frame as the capture callback gets it.
class DriverFrame : public IDeckLinkVideoInputFrame {
public:
    explicit DriverFrame(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    HRESULT QueryInterface(const IID&, void** out) override
    {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++refs_); }
    ULONG Release() override { return ULONG(--refs_); }
    std::int32_t GetWidth() override { return kWidth; }
    std::int32_t GetHeight() override { return kHeight; }
    std::int32_t GetRowBytes() override { return kWidth * 2; }
    PixelFormat GetPixelFormat() override { return PixelFormat::Yuv8Bit; }
    std::uint32_t GetFlags() override { return 0; }
    HRESULT GetBytes(void** buffer) override
    {
        *buffer = bytes_.data();
        return S_OK;
    }
    HRESULT GetTimecode(TimecodeFormat, IDeckLinkTimecode** timecode) override
    {
        *timecode = nullptr;
        return S_FALSE;
    }
    HRESULT GetAncillaryData(IDeckLinkVideoFrameAncillary** ancillary) override
    {
        *ancillary = nullptr;
        return E_NOTIMPL;
    }
    HRESULT GetHardwareReferenceTimestamp(std::int64_t, std::int64_t*, std::int64_t*) override { return E_FAIL; }

private:
    std::vector<std::uint8_t>& bytes_;
    std::atomic<int> refs_{1};
};

void BM_Wrapped2vuy1080(benchmark::State& state)
{
    InputState input;
    input.key = "bench";
    input.type = "DeckLink";
    DeckLinkSource source(input, CaptureEnvironment{});
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * 2 * kHeight, 128);
    DriverFrame frame(pixels);
    FramePtr held;
    for (int i = 0; i < 64; ++i) {  // warm the block cache
        source.arrived(&frame, nullptr);
        held = source.feed->latestFrame();
    }
    const long long before = allocations.load();
    for (auto _ : state) {
        source.arrived(&frame, nullptr);
        held = source.feed->latestFrame();  // as a render plan holds it until the next
        benchmark::DoNotOptimize(held.get());
    }
    state.counters["allocs/picture"] =
        benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
    held.reset();
}
BENCHMARK(BM_Wrapped2vuy1080);

// The key's alpha plane, row by row as the key callback builds it.
void BM_KeyAlphaPlane1080(benchmark::State& state)
{
    std::vector<std::uint8_t> key(std::size_t(kWidth) * 2 * kHeight);
    for (std::size_t i = 0; i < key.size(); ++i)
        key[i] = std::uint8_t(i % 2 ? 16 + i % 220 : 128);
    std::vector<std::uint8_t> alpha(std::size_t(kWidth) * kHeight);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            uyvyKeyRow(key.data() + std::size_t(y) * kWidth * 2, alpha.data() + std::size_t(y) * kWidth, kWidth);
        benchmark::DoNotOptimize(alpha.data());
    }
}
BENCHMARK(BM_KeyAlphaPlane1080)->Unit(benchmark::kMicrosecond);

// The floor: one plain copy of as many bytes as the plane holds.
void BM_LumaMemcpy1080(benchmark::State& state)
{
    std::vector<std::uint8_t> luma(std::size_t(kWidth) * kHeight, 100);
    std::vector<std::uint8_t> alpha(luma.size());
    for (auto _ : state) {
        std::memcpy(alpha.data(), luma.data(), luma.size());
        benchmark::DoNotOptimize(alpha.data());
    }
}
BENCHMARK(BM_LumaMemcpy1080)->Unit(benchmark::kMicrosecond);

// One fill and its key a frame at 60 fps, as the capture threads hand them.
void BM_KeyPairing60(benchmark::State& state)
{
    std::int64_t delivered = 0;
    KeyPairer pairer([&delivered](FillFrame&, const KeyPlane* key) { delivered += key != nullptr; });
    pairer.setFrameDuration(16683);
    const std::shared_ptr<void> frame = std::make_shared<int>(0);
    const std::shared_ptr<std::uint8_t> plane = VideoFrame::takeBuffer(16);
    std::int64_t t = 1000;
    const auto step = [&] {
        FillFrame fill;
        fill.holder = frame;
        KeyPlane key;
        key.buffer = plane;
        pairer.addKey(std::move(key), t + 300, t);
        pairer.addFill(std::move(fill), t, t + 10);
        pairer.matchAt(t + 20);
        t += 16683;
    };
    for (int i = 0; i < 16; ++i)
        step();
    const long long before = allocations.load();
    for (auto _ : state)
        step();
    state.counters["allocs/pair"] = benchmark::Counter(double(allocations.load() - before) / double(state.iterations()));
    if (delivered < state.iterations())
        state.SkipWithError("fills went out without their keys");
}
BENCHMARK(BM_KeyPairing60);

}  // namespace

BENCHMARK_MAIN();
