// The network senders' frame step and their latency, on the compositor
// rendering inline (each submit draws the frame and runs its hooks):
// - BM_FrameStepEightSenders: the controller's frame step feeding eight
//   senders (four 1080p UYVY, four 720p BGRA) whose threads take every
//   picture, as a sender does; it must make no heap allocation once the
//   buffers circulate ("allocs/frame" 0 on the stepping thread), and its
//   time a frame.
// - BM_ProgrammeToReceiver1080p30: a 1080p programme whose picture names its
//   frame (its luma), 30 frames a second, through the frame step and the NDI
//   sender on the stand-in runtime to a receiver; "median_ms" from the
//   frame's submit to the receiver's picture, and "frames" the same in
//   frame periods (two at most).
// - BM_UnixSocket1080p30, the floor: the same frames (a 1080p UYVY picture
//   each) written by one thread and read whole by another over a plain Unix
//   socket at the same pace; "median_ms" from the write to the read's end.
#include "devices/netvideo/ndi_lib.h"
#include "devices/netvideo/ndi_sender.h"
#include "devices/netvideo/net_sender.h"
#include "devices/netvideo/sender_controller.h"
#include "render/compositor.h"
#include "render/gpu.h"
#include "render/render_plan.h"
#include "sources/video_frame.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern thread_local long long threadAllocations;

namespace {

using namespace kvn;
using netout::Frame;
using netout::OutputController;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kFps = 30;
constexpr auto kPeriod = std::chrono::microseconds(33333);
constexpr int kLatencyFrames = 90;  // three seconds
constexpr int kWarmUpFrames = 15;

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A 1080p NV12 picture of one luma everywhere: frame k of the programme.
std::shared_ptr<VideoFrame> flatPicture(int luma)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(kWidth * kHeight * 3 / 2), 128);
    std::fill(bytes->begin(), bytes->begin() + kWidth * kHeight, std::uint8_t(luma));
    auto f = std::make_shared<VideoFrame>();
    f->format = Nv12;
    f->width = kWidth;
    f->height = kHeight;
    f->planes[0] = bytes->data();
    f->planes[1] = bytes->data() + kWidth * kHeight;
    f->strides[0] = f->strides[1] = kWidth;
    f->owner = bytes;
    return f;
}

// The frame number k as a luma the conversions keep apart: 50 steps of 4.
int lumaOf(int k) { return 20 + 4 * (k % 50); }

struct Programme {
    FrameState state;
    std::vector<std::shared_ptr<VideoFrame>> pictures;

    Programme()
    {
        InputState input;
        input.key = "cam";
        input.type = "Capture";
        input.number = 1;
        state.inputs.push_back(input);
        state.indexByKey["cam"] = 0;
        state.frameRate = kFps;
        for (int k = 0; k < 50; ++k)
            pictures.push_back(flatPicture(lumaOf(k)));
    }
    RenderPlan plan(int k) const
    {
        auto frame = std::make_shared<FrameState>(state);
        frame->feeds["cam"] = FeedSnapshot{.picture = pictures[std::size_t(k % 50)], .counter = std::uint64_t(k + 1)};
        RenderPlan plan;
        plan.main.programme = "cam";
        plan.previewInput = "cam";
        plan.frameState = std::move(frame);
        return plan;
    }
};

// Takes every picture on a thread of its own, exchanging it as a sender does.
class TakingSender final : public netout::Sender {
public:
    TakingSender() : thread_([this] { run(); }) {}
    ~TakingSender() override
    {
        queue_.close();
        thread_.join();
    }
    bool isOpen() const override { return true; }
    bool hasVideo() const override { return true; }
    const std::string& name() const override { return name_; }
    void setFrameRate(int, int, bool) override {}
    void submit(Frame& frame) override { queue_.push(frame); }
    Stats stats() const override { return {.frames = taken_.load()}; }

private:
    void run()
    {
        Frame picture;
        for (;;) {
            std::unique_lock lock(queue_.mutex);
            queue_.waitFor(lock, 100);
            if (queue_.closed)
                return;
            if (queue_.count == 0)
                continue;
            queue_.pop(picture);
            taken_.fetch_add(1);
        }
    }

    std::string name_ = "taking";
    netout::FrameQueue queue_;
    std::atomic<std::int64_t> taken_{0};
    std::thread thread_;
};

bool openCompositor(benchmark::State& state, Compositor& compositor)
{
    std::string error;
    if (!Gpu::instance() || !compositor.init(&error)) {
        state.SkipWithError(("no GPU device: " + error).c_str());
        return false;
    }
    compositor.setOutputSize(kWidth, kHeight);
    return true;
}

void BM_FrameStepEightSenders(benchmark::State& state)
{
    Compositor compositor;
    if (!openCompositor(state, compositor))
        return;
    auto shared = std::make_shared<OutputController::Shared>();
    shared->compositor = &compositor;
    for (int i = 0; i < 8; ++i) {
        OutputController::Item item;
        item.key = "out" + std::to_string(i);
        item.captureName = "bench:" + item.key;
        item.sender = std::make_shared<TakingSender>();
        item.view = i == 0 ? ViewKind{} : ViewKind{.kind = ViewKind::Preview};
        if (i >= 4) {
            item.width = 1280;
            item.height = 720;
            item.format = CaptureFormat::Bgra;
        }
        shared->items.push_back(std::move(item));
    }
    bool counting = false;
    long long stepAllocations = 0;
    std::vector<double> stepMs;
    stepMs.reserve(1000);
    compositor.addFrameHook([&](std::int64_t frame, double fps) {
        const long long before = threadAllocations;
        const auto start = Clock::now();
        OutputController::frame(*shared, frame, fps);
        const auto end = Clock::now();
        const long long made = threadAllocations - before;
        if (!counting)
            return;
        stepAllocations += made;
        stepMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    });
    const Programme programme;
    int k = 0;
    for (; k < 30; ++k)  // the buffers come to circulate
        compositor.submit(programme.plan(k));
    counting = true;
    for (auto _ : state)
        compositor.submit(programme.plan(k++));
    counting = false;
    Gpu::instance()->submit(true);
    std::int64_t taken = 0;
    for (const OutputController::Item& item : shared->items)
        taken += item.sender->stats().frames;
    state.counters["allocs/frame"] = double(stepAllocations) / double(std::max<std::int64_t>(state.iterations(), 1));
    state.counters["step_ms"] = median(stepMs);
    state.counters["pictures"] = double(taken);
}
BENCHMARK(BM_FrameStepEightSenders)->Iterations(60)->Unit(benchmark::kMillisecond);

void BM_ProgrammeToReceiver1080p30(benchmark::State& state)
{
    QTemporaryDir folder;
    setenv("KVN_NETSIM_DIR", QFile::encodeName(folder.path()).constData(), 1);
    ndi::Loader loader([] { return std::vector<std::string>{KVN_NETSIM_NDI}; });
    const ndi::Lib* lib = loader.load();
    Compositor compositor;
    if (!lib) {
        state.SkipWithError("no stand-in NDI runtime");
        return;
    }
    if (!openCompositor(state, compositor))
        return;
    auto shared = std::make_shared<OutputController::Shared>();
    shared->compositor = &compositor;
    OutputController::Item item;
    item.key = "out0";
    item.captureName = "bench:out0";
    item.sender = netout::makeNdiSender(lib, {.key = "out0", .name = "Kavren - Bench"}, nullptr);
    shared->items.push_back(item);
    const auto step = [&](std::int64_t frame, double fps) { OutputController::frame(*shared, frame, fps); };
    compositor.addFrameHook(step);
    compositor.addReadBackHook(step);  // as the controller registers it

    ndi::recv_create_v3_t settings;
    settings.source_to_connect_to.p_ndi_name = "Kavren - Bench";
    settings.p_ndi_recv_name = "bench";
    const ndi::recv_instance_t receiver = lib->recv_create_v3(&settings);
    std::mutex mutex;
    std::vector<Clock::time_point> submitted(kLatencyFrames);
    std::vector<std::pair<int, Clock::time_point>> received;  // luma step, when
    std::atomic<bool> stop{false};
    std::thread receiving([&] {
        while (!stop.load()) {
            ndi::video_frame_v2_t video;
            ndi::audio_frame_v3_t audio;
            ndi::metadata_frame_t metadata;
            const ndi::frame_type_e type = lib->recv_capture_v3(receiver, &video, &audio, &metadata, 100);
            if (type == ndi::frame_type_video) {
                const int luma = video.p_data[std::size_t(video.yres / 2) * std::size_t(video.line_stride_in_bytes) +
                                              std::size_t(video.xres / 2) * 2 + 1];
                std::lock_guard lock(mutex);
                received.emplace_back(int(std::lround((luma - 20) / 4.0)), Clock::now());
                lib->recv_free_video_v2(receiver, &video);
            } else if (type == ndi::frame_type_audio) {
                lib->recv_free_audio_v3(receiver, &audio);
            } else if (type == ndi::frame_type_metadata) {
                lib->recv_free_metadata(receiver, &metadata);
            }
        }
    });
    const Programme programme;
    for (auto _ : state) {
        auto due = Clock::now();
        for (int k = 0; k < kLatencyFrames; ++k) {
            std::this_thread::sleep_until(due);
            submitted[std::size_t(k)] = Clock::now();
            compositor.submit(programme.plan(k));
            due += kPeriod;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last pictures arrive
    }
    stop.store(true);
    receiving.join();
    lib->recv_destroy(receiver);
    shared->items.clear();
    item.sender.reset();
    // Each picture is the latest frame submitted before it arrived with its luma.
    std::vector<double> latencies;
    for (const auto& [step, when] : received) {
        for (int k = kLatencyFrames - 1; k >= kWarmUpFrames; --k)
            if (k % 50 == step && submitted[std::size_t(k)] <= when) {
                latencies.push_back(std::chrono::duration<double, std::milli>(when - submitted[std::size_t(k)]).count());
                break;
            }
    }
    const double ms = median(latencies);
    state.counters["median_ms"] = ms;
    state.counters["frames"] = ms / (1000.0 / kFps);
    state.counters["received"] = double(received.size());
    unsetenv("KVN_NETSIM_DIR");
}
BENCHMARK(BM_ProgrammeToReceiver1080p30)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_UnixSocket1080p30(benchmark::State& state)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
        state.SkipWithError("no socket pair");
        return;
    }
    constexpr std::size_t kBytes = std::size_t(kWidth) * kHeight * 2;
    std::vector<Clock::time_point> written(kLatencyFrames);
    std::vector<double> latencies;
    std::thread reading([&] {
        std::vector<std::uint8_t> picture(kBytes);
        for (int k = 0; k < kLatencyFrames; ++k) {
            std::size_t got = 0;
            while (got < kBytes) {
                const ssize_t n = read(fds[1], picture.data() + got, kBytes - got);
                if (n <= 0)
                    return;
                got += std::size_t(n);
            }
            if (k >= kWarmUpFrames)
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - written[std::size_t(k)]).count());
        }
    });
    const std::vector<std::uint8_t> picture(kBytes, 0x80);
    for (auto _ : state) {
        auto due = Clock::now();
        for (int k = 0; k < kLatencyFrames; ++k) {
            std::this_thread::sleep_until(due);
            written[std::size_t(k)] = Clock::now();
            std::size_t sent = 0;
            while (sent < kBytes) {
                const ssize_t n = write(fds[0], picture.data() + sent, kBytes - sent);
                if (n <= 0)
                    break;
                sent += std::size_t(n);
            }
            due += kPeriod;
        }
    }
    reading.join();
    close(fds[0]);
    close(fds[1]);
    const double ms = median(latencies);
    state.counters["median_ms"] = ms;
    state.counters["frames"] = ms / (1000.0 / kFps);
}
BENCHMARK(BM_UnixSocket1080p30)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
