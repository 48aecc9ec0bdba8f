// DeckLink capture's picture paths on 1080p frames: 10-bit 'v210' to 8-bit
// UYVY beside what a user would pick instead, libavcodec's v210 decoder
// followed by libswscale to uyvy422, on the same frame; the wrapped
// '2vuy' path (driver frame to delivered picture and back to the driver),
// which must make no heap allocation once warm ("allocs/picture" 0); the
// alpha plane of a 1080p UYVY key frame beside a plain copy of as many
// bytes (the floor); fill and key pairing at 60 fps, which must allocate
// nothing ("allocs/pair" 0). Playout: 8-bit UYVY to 10-bit v210 rows of a
// 1080p picture beside libavcodec's v210 encoder on the same picture; the
// output frame hook's cost on the render thread per running output; and
// the runner's render-to-card estimate at 25 fps with "Low" and "Lowest",
// playing on the simulated driver in real time.
#include "devices/decklink/capture_pictures.h"
#include "devices/decklink/decklink_source.h"
#include "devices/decklink/decklink_outputs.h"
#include "devices/decklink/device_registry.h"
#include "devices/decklink/key_pairer.h"
#include "devices/decklink/output_frames.h"
#include "devices/decklink/playout_host.h"
#include "devices/decklink/playout_runner.h"
#include "platform/decklink/sim/control.h"
#include "model/input_state.h"
#include "sources/frame_feed.h"

#include <QString>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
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

// A 1080p UYVY picture of varying bytes.
std::vector<std::uint8_t> uyvyPicture()
{
    std::vector<std::uint8_t> picture(std::size_t(kWidth) * 2 * kHeight);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = std::uint8_t(16 + (i * 13) % 220);
    return picture;
}

void BM_UyvyToV210Rows1080(benchmark::State& state)
{
    const std::vector<std::uint8_t> picture = uyvyPicture();
    std::vector<std::uint32_t> frame(std::size_t(kV210Row) / 4 * kHeight);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            uyvyToV210Row(picture.data() + std::size_t(y) * kWidth * 2, frame.data() + std::size_t(y) * kV210Row / 4,
                          kWidth, kV210Row);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_UyvyToV210Rows1080)->Unit(benchmark::kMillisecond);

// libavcodec's v210 encoder on the same picture (as the planar 10-bit frame it takes).
void BM_V210LibavcodecEncoder1080(benchmark::State& state)
{
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_V210);
    if (!codec) {
        state.SkipWithError("no v210 encoder in this libavcodec");
        return;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = kWidth;
    context->height = kHeight;
    context->pix_fmt = AV_PIX_FMT_YUV422P10LE;
    context->time_base = {1, 25};
    if (avcodec_open2(context, codec, nullptr) < 0) {
        state.SkipWithError("the encoder did not open");
        avcodec_free_context(&context);
        return;
    }
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV422P10LE;
    frame->width = kWidth;
    frame->height = kHeight;
    av_frame_get_buffer(frame, 0);
    const std::vector<std::uint8_t> picture = uyvyPicture();
    for (int y = 0; y < kHeight; ++y) {
        auto* yRow = reinterpret_cast<std::uint16_t*>(frame->data[0] + y * frame->linesize[0]);
        auto* uRow = reinterpret_cast<std::uint16_t*>(frame->data[1] + y * frame->linesize[1]);
        auto* vRow = reinterpret_cast<std::uint16_t*>(frame->data[2] + y * frame->linesize[2]);
        const std::uint8_t* in = picture.data() + std::size_t(y) * kWidth * 2;
        for (int x = 0; x < kWidth / 2; ++x) {
            uRow[x] = std::uint16_t(in[x * 4] << 2);
            yRow[2 * x] = std::uint16_t(in[x * 4 + 1] << 2);
            vRow[x] = std::uint16_t(in[x * 4 + 2] << 2);
            yRow[2 * x + 1] = std::uint16_t(in[x * 4 + 3] << 2);
        }
    }
    AVPacket* packet = av_packet_alloc();
    for (auto _ : state) {
        if (avcodec_send_frame(context, frame) < 0 || avcodec_receive_packet(context, packet) < 0) {
            state.SkipWithError("the encoder refused the frame");
            break;
        }
        benchmark::DoNotOptimize(packet->data);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&context);
}
BENCHMARK(BM_V210LibavcodecEncoder1080)->Unit(benchmark::kMillisecond);

// Playout on the simulated driver, in real time: a host over a registry of
// its own, with no compositor (grabs find nothing) and no sound.
class BenchHost final : public PlayoutHost {
public:
    explicit BenchHost(DeviceRegistry& registry) : registry_(registry) {}
    std::optional<DeviceInfo> findDevice(const QString& key) override { return registry_.findDevice(key); }
    bool devicesKnown() override { return true; }
    bool driverResponsive() override { return true; }
    ProductionFormat production() override { return {"1920x1080", "PAL 25p", 25}; }
    ViewKind viewFor(const std::string&) override { return ViewKind{ViewKind::Output}; }
    void useView(const ViewKind&) override {}
    void releaseView(const ViewKind&) override {}
    void addMultiviewUser(int) override {}
    std::shared_ptr<AudioTap> addTap(const std::string&, int) override { return nullptr; }
    void removeTap(const std::shared_ptr<AudioTap>&) override {}
    void addFrameHook(FrameHook) override {}
    void watchFrames(std::function<void()>) override {}
    void unwatchFrames() override {}
    std::string genlockInputId() override { return {}; }
    void dropCapture(const std::string&) override {}
    int drainCapture(const std::string&, const ViewKind&, int, int, CaptureFormat, const PixelSink&, std::int64_t) override
    {
        return 0;
    }
    bool grabCapture(const std::string&, const ViewKind&, int, int, CaptureFormat, std::vector<std::uint8_t>&) override
    {
        return false;
    }
    std::int64_t frameCount() override { return 0; }
    double productionRate() override { return 25; }
    double nowMs() override
    {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    bool onGuiThread() override { return false; }

private:
    DeviceRegistry& registry_;
};

// A rig of one 1080p25 playback card; the registry has enumerated it.
struct PlayoutRig {
    PlayoutRig()
    {
        std::string error;
        installed = sim::install(R"({"devices": [{"name": "Bench", "capture": false, "playback": true,
            "keying": ["external"], "modes": [{"name": "1080p25", "width": 1920, "height": 1080, "rate": "25"}]}]})",
                                 ".", &error);
        registry = std::make_unique<DeviceRegistry>(DeviceRegistry::Options{});
        installed = installed && !registry->devices(false).empty();
        host = std::make_unique<BenchHost>(*registry);
    }
    ~PlayoutRig()
    {
        host.reset();
        registry.reset();
        sim::uninstall();
    }
    bool installed = false;
    std::unique_ptr<DeviceRegistry> registry;
    std::unique_ptr<BenchHost> host;
};

OutCfg benchOutput(const char* latency)
{
    OutCfg cfg;
    cfg.device = "name:Bench#1";
    cfg.mode = "1080p25";
    cfg.latency = latency;
    cfg.audio = "None";
    return cfg;
}

// The render thread's share of one frame: the hook asks each running output for its picture.
void BM_FrameHookPerOutput(benchmark::State& state)
{
    PlayoutRig rig;
    setOutputHost(rig.host.get());
    QString error;
    if (!rig.installed || !startOutput(0, benchOutput("Low"), &error)) {
        state.SkipWithError("the simulated card did not open");
        setOutputHost(nullptr);
        return;
    }
    std::int64_t frame = 0;
    for (auto _ : state)
        onOutputFrame(++frame, 25);
    stopAllOutputs();
    setOutputHost(nullptr);
}
BENCHMARK(BM_FrameHookPerOutput)->Unit(benchmark::kNanosecond);

// Two seconds of 25 fps pictures handed as the GUI-thread hook does, each
// stamped when it was handed; the runner's render-to-card estimate at the end.
void BM_RenderToCard25(benchmark::State& state, const char* latency)
{
    PlayoutRig rig;
    Runner runner(0, *rig.host);
    QString error;
    if (!rig.installed || !runner.open(benchOutput(latency), &error)) {
        state.SkipWithError("the simulated card did not open");
        return;
    }
    std::vector<std::uint8_t> picture(std::size_t(kWidth) * 2 * kHeight, 128);
    for (auto _ : state) {
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_until(next);
            next += std::chrono::milliseconds(40);
            picture.resize(std::size_t(kWidth) * 2 * kHeight, 128);
            runner.handPicture(picture, rig.host->nowMs());
        }
    }
    state.counters["renderToCardMs"] = runner.renderToCardMs();
    state.counters["dropped"] = double(runner.dropped());
    runner.stop();
}
BENCHMARK_CAPTURE(BM_RenderToCard25, Low, "Low")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_RenderToCard25, Lowest, "Lowest")->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
