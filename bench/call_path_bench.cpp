// A guest call's video at 720p30 both ways in one process, beside aiortc
// doing the same in the same run (BM_CallPath720p30):
// - ours: the guest's RTP packets (bench/h264_rtp_stream.h) queued at 30
//   pictures a second into the call's VideoReceiver (ordering, assembly,
//   FFmpeg's decoder with the CPU set's threads, pacing), each picture
//   handed to the input's feed; the frame clock at 30 ticks a second with
//   the render thread drawing the guest on air at 1280x720; the call's
//   return (the programme's NV12 capture at 1280x720 on the return path's
//   credit, handed over by exchange at the frame or its read-back) encoded
//   by the call's one picture encoder (libx264, sliced) on a thread of its
//   own and cut into RTP by the WebRTC layer's packetizer. The process's CPU
//   seconds a second of media, the first second left out. The guest alone
//   on air is its own picture as it stands, so the return takes its planes;
//   BM_CallPath720p30Overlaid puts a picture-in-picture over the guest, so
//   the output is drawn and the return converted and read back.
// - aiortc (bench/call_path_aiortc.py): each access unit of the same stream
//   through aiortc's H264Decoder, each decoded picture through its
//   H264Encoder (libx264 through PyAV, into RTP payloads), at the same pace;
//   its CPU seconds a second of media after its first second.
// "ratio" is ours over aiortc's.
#include "bench/cpu_time.h"
#include "bench/gpu_device.h"
#include "bench/h264_rtp_stream.h"
#include "bench/keyframe_hooks.h"
#include "bench/smoke_run.h"
#include "meetings/call/media_counters.h"
#include "meetings/call/return_encoder.h"
#include "meetings/call/return_picture.h"
#include "meetings/call/video_receiver.h"
#include "meetings/common/return_path.h"
#include "meetings/media/picture_encoder.h"
#include "platform/rtc/h264_rtp_packetizer.h"
#include "render/compositor.h"
#include "render/render_plan.h"
#include "sources/frame_feed.h"
#include "sources/video_frame.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

using namespace kvn;
using Clock = std::chrono::steady_clock;

const int kSeconds = bench::smokeOr(10, 3);
constexpr int kFps = 30;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr auto kPeriod = std::chrono::microseconds(33333);

std::int64_t nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// The call's return: the frame hook's and read-back hook's pass (as the
// call's return feed takes it) and the encoder thread (as a call session's).
class Return {
public:
    explicit Return(Compositor& compositor) : compositor_(compositor), thread_([this] { encodeLoop(); }) {}
    ~Return()
    {
        {
            std::lock_guard lock(slotMutex_);
            stop_ = true;
        }
        ready_.notify_one();
        thread_.join();
    }
    // Render thread.
    void onFrame(double fps)
    {
        std::lock_guard lock(mutex_);
        credit_.earn(kFps, fps);
        take();
    }
    void onReadBack()
    {
        std::lock_guard lock(mutex_);
        take();
    }
    int encoded() const { return encoded_.load(); }

private:
    void take()
    {
        if (compositor_.pollCapture("call:guest", ViewKind{}, kWidth, kHeight, CaptureFormat::Nv12, picture_.pixels))
            waiting_ = true;
        if (!waiting_ || !credit_.spend())
            return;
        waiting_ = false;
        picture_.width = kWidth;
        picture_.height = kHeight;
        picture_.timestampUs = nowUs();
        {
            std::lock_guard lock(slotMutex_);
            std::swap(slot_, picture_);
            pending_ = true;
        }
        ready_.notify_one();
    }

    void encodeLoop()
    {
        telemost::PictureEncoder encoder({call::kCallRateRules, call::kCallKeySpacingUs}, 1234, &call::openH264Encoder,
                                         {});
        auto config = std::make_shared<rtc::RtpPacketizationConfig>(0x4321, "kavren", 102, 90000);
        rtc::H264RtpPacketizer packetizer(rtc::H264RtpPacketizer::Separator::StartSequence, config);
        const rtc::message_callback none = [](rtc::message_ptr) {};
        std::atomic<bool> keyframe{true};
        call::ReturnPicture picture;
        for (;;) {
            {
                std::unique_lock lock(slotMutex_);
                ready_.wait(lock, [this] { return pending_ || stop_; });
                if (stop_)
                    return;
                std::swap(picture, slot_);
                pending_ = false;
            }
            encoder.encode(picture, nowUs(), 1200, kFps, nullptr, keyframe,
                           [&](const std::uint8_t* data, std::size_t size, std::uint32_t timestamp) {
                               auto message = rtc::make_message(reinterpret_cast<const std::byte*>(data), size);
                               message->frameInfo = std::make_shared<rtc::FrameInfo>(timestamp);
                               rtc::message_vector batch{std::move(message)};
                               packetizer.outgoing(batch, none);
                               benchmark::DoNotOptimize(batch.size());
                               encoded_.fetch_add(1);
                           });
        }
    }

    Compositor& compositor_;
    std::mutex mutex_;  // the render thread's share
    meeting::ReturnCredit credit_;
    call::ReturnPicture picture_;
    bool waiting_ = false;
    std::mutex slotMutex_;
    std::condition_variable ready_;
    call::ReturnPicture slot_;
    bool pending_ = false;
    bool stop_ = false;
    std::atomic<int> encoded_{0};
    std::thread thread_;
};

// The packets of each picture of the stream, in order.
std::vector<std::vector<const std::vector<std::uint8_t>*>> picturesOf(const bench::H264RtpStream& stream)
{
    std::vector<std::vector<const std::vector<std::uint8_t>*>> pictures;
    std::uint32_t last = 0;
    for (const auto& packet : stream.rtp) {
        const std::uint32_t timestamp = std::uint32_t(packet[4]) << 24 | std::uint32_t(packet[5]) << 16 |
                                        std::uint32_t(packet[6]) << 8 | packet[7];
        if (pictures.empty() || timestamp != last)
            pictures.emplace_back();
        last = timestamp;
        pictures.back().push_back(&packet);
    }
    return pictures;
}

struct Ours {
    double cpuPerSecond = 0;
    std::uint64_t decoded = 0;
    int encoded = 0;
};

// A quarter-size picture-in-picture in the corner, opaque grey.
FramePtr cornerPicture()
{
    std::shared_ptr<VideoFrame> picture = VideoFrame::allocate(Rgba, kWidth / 4, kHeight / 4);
    for (int y = 0; y < picture->height; ++y)
        std::memset(picture->planes[0] + std::size_t(y) * std::size_t(picture->strides[0]), 128,
                    std::size_t(picture->width) * 4);
    return picture;
}

Ours runOurs(const bench::H264RtpStream& stream, bool overlaid)
{
    Compositor compositor;
    Ours out;
    if (!Gpu::instance() || !compositor.init(nullptr))
        return out;
    compositor.setOutputSize(kWidth, kHeight);
    compositor.startRenderThread();
    auto giveBack = std::make_shared<Return>(compositor);
    compositor.addFrameHook([giveBack](std::int64_t, double fps) { giveBack->onFrame(fps); });
    compositor.addReadBackHook([giveBack](std::int64_t, double) { giveBack->onReadBack(); });

    auto feed = std::make_shared<FrameFeed>();
    call::MediaCounters counters;
    call::VideoReceiver::Hooks hooks;
    bench::answerKeyframeRequests(hooks);
    hooks.deliver = [feed](FramePtr picture) { feed->publish(std::move(picture)); };
    call::VideoReceiver receiver(counters, hooks);
    receiver.setPayloadType(102);
    std::atomic<bool> closed{false};
    std::thread decoding([&] { receiver.videoDecodeLoop(closed); });
    std::thread presenting([&] { receiver.presentLoop(closed); });

    const auto pictures = picturesOf(stream);
    const auto start = Clock::now();
    std::thread network([&] {
        auto due = start;
        for (const auto& packets : pictures) {
            std::this_thread::sleep_until(due);
            for (const auto* packet : packets)
                receiver.queueVideoPacket(rtc::binary(reinterpret_cast<const std::byte*>(packet->data()),
                                                      reinterpret_cast<const std::byte*>(packet->data() + packet->size())));
            due += kPeriod;
        }
    });

    FrameState state;
    InputState input;
    input.key = "guest";
    input.type = "VideoCall";
    input.number = 1;
    state.inputs.push_back(input);
    state.indexByKey["guest"] = 0;
    if (overlaid) {
        InputState corner;
        corner.key = "corner";
        corner.type = "Image";
        corner.number = 2;
        state.inputs.push_back(corner);
        state.indexByKey["corner"] = 1;
    }
    state.frameRate = kFps;
    const FramePtr corner = cornerPicture();
    double cpuAtOneSecond = 0;
    auto due = start + kPeriod / 2;
    const int ticks = int(pictures.size());
    for (int k = 0; k < ticks; ++k) {
        std::this_thread::sleep_until(due);
        if (k == kFps)
            cpuAtOneSecond = bench::cpuSeconds(RUSAGE_SELF);
        auto frame = std::make_shared<FrameState>(state);
        frame->feeds["guest"] = FeedSnapshot{.picture = feed->latestFrame(), .counter = feed->pictureId(), .feed = feed};
        RenderPlan plan;
        plan.main.programme = "guest";
        if (overlaid) {
            frame->feeds["corner"] = FeedSnapshot{.picture = corner, .counter = 1};
            OverlayLayer pip{.input = "corner", .settings = {}, .visibility = 1, .effect = 0};
            pip.settings.type = "PictureInPicture";
            pip.settings.pip.zoom = 0.25;
            pip.settings.pip.panX = 0.7;
            pip.settings.pip.panY = 0.7;
            plan.main.overlays.push_back(pip);
        }
        plan.frameState = std::move(frame);
        compositor.submit(std::move(plan));
        due += kPeriod;
    }
    const double cpu = bench::cpuSeconds(RUSAGE_SELF) - cpuAtOneSecond;
    network.join();
    out.cpuPerSecond = cpu / (double(ticks - kFps) / kFps);
    out.decoded = counters.framesDecoded.load();
    out.encoded = giveBack->encoded();
    closed.store(true);
    receiver.wake();
    decoding.join();
    presenting.join();
    compositor.stopRenderThread();
    return out;
}

// aiortc's figure: {"cpu", "media", "decoded", "encoded"}, or an empty object.
QJsonObject runAiortc(const bench::H264RtpStream& stream)
{
    const std::string command =
        "/usr/bin/python3 " KVN_BENCH_DIR "/call_path_aiortc.py " + stream.file + " " + std::to_string(kSeconds) + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {};
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    pclose(pipe);
    return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
}

void runCallPath(benchmark::State& state, bool overlaid)
{
    const bench::H264RtpStream& stream = bench::h264RtpStream(kSeconds);
    if (stream.rtp.empty()) {
        state.SkipWithError("ffmpeg made no stream");
        return;
    }
    if (!Gpu::instance()) {
        state.SkipWithError("no GPU device");
        return;
    }
    Ours ours;
    QJsonObject theirs;
    for (auto _ : state) {
        ours = runOurs(stream, overlaid);
        theirs = runAiortc(stream);
    }
    const double media = theirs.value("media").toDouble();
    if (media <= 0) {
        state.SkipWithError("aiortc gave no figure (python3-aiortc)");
        return;
    }
    const double aiortc = theirs.value("cpu").toDouble() / media;
    state.counters["ours_cpu_per_s"] = ours.cpuPerSecond;
    state.counters["aiortc_cpu_per_s"] = aiortc;
    state.counters["ratio"] = aiortc > 0 ? ours.cpuPerSecond / aiortc : 0;
    state.counters["decoded"] = double(ours.decoded);
    state.counters["encoded"] = ours.encoded;
    state.counters["aiortc_encoded"] = theirs.value("encoded").toDouble();
}

void BM_CallPath720p30(benchmark::State& state) { runCallPath(state, false); }
BENCHMARK(BM_CallPath720p30)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CallPath720p30Overlaid(benchmark::State& state) { runCallPath(state, true); }
BENCHMARK(BM_CallPath720p30Overlaid)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    auto device = kvn::bench::GpuDevice::open();  // none: the benchmark says so
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
