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
// - BM_NdiHop1080p30: an NDI camera (a stand-in publisher at 30 pictures a
//   second whose luma names each picture) on air as the program's NDI input
//   (kvn::NdiSource), the frame clock at 30 ticks a second on the render
//   thread, Output 1 through the frame step and the NDI sender to a
//   receiver; beside it, in the same run, a receiver of the camera itself
//   (the stand-in's hop). "in_out_ms" from the camera's send to the
//   output's arrival, "hop_ms" the camera to its own receiver (medians),
//   "over_hop_frames" their difference in frame periods; "tick_wait_ms"
//   from a picture's arrival to the next tick (the clock runs a third of a
//   period after the camera) and "after_tick_frames" what the program takes
//   after that tick, in frame periods. BM_NdiHop1080p30Phases takes the
//   mean over six clock phases spread over the period (an outside camera
//   meets a free-running clock at any phase); BM_NdiHop1080p30Genlock has
//   the camera's pictures pace the frames, as Low Latency Capture does
//   with a live input on air.
// - BM_UnixSocket1080p30, the floor: the same frames (a 1080p UYVY picture
//   each) written by one thread and read whole by another over a plain Unix
//   socket at the same pace; "median_ms" from the write to the read's end.
#include "devices/netvideo/ndi_lib.h"
#include "devices/netvideo/ndi_sender.h"
#include "devices/netvideo/ndi_source.h"
#include "devices/netvideo/net_sender.h"
#include "devices/netvideo/sender_controller.h"
#include "render/compositor.h"
#include "render/gpu.h"
#include "render/render_plan.h"
#include "sources/source.h"
#include "sources/video_frame.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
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

// Output 1 as the NDI sender "Kavren - Bench", fed by the controller's frame
// step as the controller registers it (at every frame and read-back).
std::shared_ptr<OutputController::Shared> ndiOutput(Compositor& compositor, const ndi::Lib* lib)
{
    auto shared = std::make_shared<OutputController::Shared>();
    shared->compositor = &compositor;
    OutputController::Item item;
    item.key = "out0";
    item.captureName = "bench:out0";
    item.sender = netout::makeNdiSender(lib, {.key = "out0", .name = "Kavren - Bench"}, nullptr);
    shared->items.push_back(item);
    const auto step = [shared](std::int64_t frame, double fps) { OutputController::frame(*shared, frame, fps); };
    compositor.addFrameHook(step);
    compositor.addReadBackHook(step);
    return shared;
}

// Receives `name` on a thread of its own until stopped: each picture's luma
// step (its centre) and when it came.
class StepReceiver {
public:
    StepReceiver(const ndi::Lib* lib, const char* name) : lib_(lib)
    {
        ndi::recv_create_v3_t settings;
        settings.source_to_connect_to.p_ndi_name = name;
        settings.p_ndi_recv_name = "bench";
        receiver_ = lib->recv_create_v3(&settings);
        thread_ = std::thread([this] { run(); });
    }
    ~StepReceiver()
    {
        stop_.store(true);
        thread_.join();
        lib_->recv_destroy(receiver_);
    }
    std::vector<std::pair<int, Clock::time_point>> received()
    {
        std::lock_guard lock(mutex_);
        return received_;
    }

private:
    void run()
    {
        while (!stop_.load()) {
            ndi::video_frame_v2_t video;
            ndi::audio_frame_v3_t audio;
            ndi::metadata_frame_t metadata;
            const ndi::frame_type_e type = lib_->recv_capture_v3(receiver_, &video, &audio, &metadata, 100);
            if (type == ndi::frame_type_video) {
                const int luma = video.p_data[std::size_t(video.yres / 2) * std::size_t(video.line_stride_in_bytes) +
                                              std::size_t(video.xres / 2) * 2 + 1];
                std::lock_guard lock(mutex_);
                received_.emplace_back(int(std::lround((luma - 20) / 4.0)), Clock::now());
                lib_->recv_free_video_v2(receiver_, &video);
            } else if (type == ndi::frame_type_audio) {
                lib_->recv_free_audio_v3(receiver_, &audio);
            } else if (type == ndi::frame_type_metadata) {
                lib_->recv_free_metadata(receiver_, &metadata);
            }
        }
    }

    const ndi::Lib* lib_;
    ndi::recv_instance_t receiver_ = nullptr;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::pair<int, Clock::time_point>> received_;
    std::thread thread_;
};

// Milliseconds from each sent picture to its arrival: the latest picture
// sent before the arrival with the arrival's step.
std::vector<double> arrivalsAfter(const std::vector<Clock::time_point>& sent,
                                  const std::vector<std::pair<int, Clock::time_point>>& received)
{
    std::vector<double> latencies;
    for (const auto& [step, when] : received)
        for (int k = int(sent.size()) - 1; k >= kWarmUpFrames; --k)
            if (k % 50 == step && sent[std::size_t(k)] <= when) {
                latencies.push_back(std::chrono::duration<double, std::milli>(when - sent[std::size_t(k)]).count());
                break;
            }
    return latencies;
}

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
    const auto shared = ndiOutput(compositor, lib);

    auto receiver = std::make_unique<StepReceiver>(lib, "Kavren - Bench");
    std::vector<Clock::time_point> submitted(kLatencyFrames);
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
    const auto received = receiver->received();
    receiver.reset();
    shared->items.clear();
    // Each picture is the latest frame submitted before it arrived with its luma.
    const std::vector<double> latencies = arrivalsAfter(submitted, received);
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

// The stand-in runtime the NDI input of BM_NdiHop1080p30 opens.
const ndi::Lib* benchRuntime = nullptr;
// The compositor a genlocked NDI input's pictures pace.
std::atomic<Compositor*> genlockCompositor{nullptr};

// What paces the frames of an NDI hop: the frame clock at a phase (the
// fraction of a period its ticks come after the camera's sends), or the
// camera's pictures (genlock, as Low Latency Capture makes the input on air).
struct HopPacing {
    double phase = 1.0 / 3;
    bool genlock = false;
};

struct HopFigures {
    double hopMs = -1;
    double inOutMs = -1;
    double tickWaitMs = -1;
    std::size_t received = 0;
};

HopFigures runNdiHop(Compositor& compositor, const ndi::Lib* lib, HopPacing pacing)
{
    compositor.startRenderThread();  // as the program runs it
    const auto shared = ndiOutput(compositor, lib);
    if (pacing.genlock) {
        genlockCompositor.store(&compositor);
        setGenlockHook([](const std::string&) {
            if (Compositor* c = genlockCompositor.load())
                c->genlockPicture();
        });
        compositor.setGenlock(true);
    }

    // The camera: UYVY pictures whose luma names them.
    ndi::send_create_t camera;
    camera.p_ndi_name = "Bench Camera";
    camera.clock_video = false;
    const ndi::send_instance_t sender = lib->send_create(&camera);
    std::vector<std::vector<std::uint8_t>> uyvy;
    for (int k = 0; k < 50; ++k) {
        std::vector<std::uint8_t> picture(std::size_t(kWidth) * kHeight * 2);
        for (std::size_t i = 0; i < picture.size(); i += 2) {
            picture[i] = 128;
            picture[i + 1] = std::uint8_t(lumaOf(k));
        }
        uyvy.push_back(std::move(picture));
    }
    InputState input;
    input.key = "cam";
    input.type = "NDI";
    input.source.deviceLabel = "Bench Camera";
    auto source = std::make_unique<NdiSource>(input, [](std::string*) { return benchRuntime; });
    source->genlock.store(pacing.genlock);
    source->start();
    auto hop = std::make_unique<StepReceiver>(lib, "Bench Camera");
    auto output = std::make_unique<StepReceiver>(lib, "Kavren - Bench");

    const Programme programme;
    std::vector<Clock::time_point> sent(kLatencyFrames);
    std::vector<Clock::time_point> ticks;
    std::thread cameraThread([&] {
        auto due = Clock::now();
        for (int k = 0; k < kLatencyFrames; ++k) {
            std::this_thread::sleep_until(due);
            ndi::video_frame_v2_t video;
            video.xres = kWidth;
            video.yres = kHeight;
            video.frame_rate_N = 30;
            video.frame_rate_D = 1;
            video.p_data = uyvy[std::size_t(k % 50)].data();
            video.line_stride_in_bytes = kWidth * 2;
            sent[std::size_t(k)] = Clock::now();
            lib->send_send_video_v2(sender, &video);
            due += kPeriod;
        }
    });
    // The frame clock: the input's newest picture at every tick, on air.
    auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(kPeriod * pacing.phase);
    for (int k = 0; k < kLatencyFrames + 10; ++k) {
        std::this_thread::sleep_until(due);
        ticks.push_back(Clock::now());
        RenderPlan plan = programme.plan(k);
        auto frame = std::make_shared<FrameState>(*plan.frameState);
        frame->feeds["cam"] = FeedSnapshot{.picture = source->feed->latestFrame(),
                                           .counter = source->feed->pictureId(),
                                           .feed = source->feed};
        plan.frameState = std::move(frame);
        compositor.submit(std::move(plan));
        due += kPeriod;
    }
    cameraThread.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last pictures arrive

    HopFigures figures;
    figures.hopMs = median(arrivalsAfter(sent, hop->received()));
    figures.inOutMs = median(arrivalsAfter(sent, output->received()));
    figures.received = output->received().size();
    // The wait from a picture's arrival at the input to the next tick: what
    // the frame clock costs, apart from what the program does after it.
    // Under genlock the picture's arrival is the tick.
    std::vector<double> waits;
    for (const auto& [step, when] : hop->received()) {
        const auto next = std::lower_bound(ticks.begin(), ticks.end(), when);
        if (next != ticks.end())
            waits.push_back(std::chrono::duration<double, std::milli>(*next - when).count());
    }
    figures.tickWaitMs = pacing.genlock ? 0 : median(waits);
    output.reset();
    hop.reset();
    source.reset();
    compositor.stopRenderThread();
    if (pacing.genlock) {
        setGenlockHook(nullptr);
        genlockCompositor.store(nullptr);
    }
    shared->items.clear();
    lib->send_destroy(sender);
    return figures;
}

bool openNdiRuntime(benchmark::State& state, QTemporaryDir& folder, std::unique_ptr<ndi::Loader>& loader)
{
    setenv("KVN_NETSIM_DIR", QFile::encodeName(folder.path()).constData(), 1);
    loader = std::make_unique<ndi::Loader>([] { return std::vector<std::string>{KVN_NETSIM_NDI}; });
    benchRuntime = loader->load();
    if (!benchRuntime)
        state.SkipWithError("no stand-in NDI runtime");
    return benchRuntime != nullptr;
}

void hopCounters(benchmark::State& state, const std::vector<HopFigures>& runs)
{
    std::vector<double> hop, inOut, wait;
    double received = 0;
    for (const HopFigures& r : runs) {
        hop.push_back(r.hopMs);
        inOut.push_back(r.inOutMs);
        wait.push_back(r.tickWaitMs);
        received += double(r.received);
    }
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (const double x : v)
            sum += x;
        return v.empty() ? -1 : sum / double(v.size());
    };
    const double period = 1000.0 / kFps;
    state.counters["hop_ms"] = mean(hop);
    state.counters["in_out_ms"] = mean(inOut);
    state.counters["over_hop_frames"] = (mean(inOut) - mean(hop)) / period;
    state.counters["tick_wait_ms"] = mean(wait);
    state.counters["after_tick_frames"] = (mean(inOut) - mean(hop) - mean(wait)) / period;
    state.counters["received"] = received;
}

// One hop run for each pacing, each on a compositor of its own.
void hopBench(benchmark::State& state, const std::vector<HopPacing>& pacings)
{
    QTemporaryDir folder;
    std::unique_ptr<ndi::Loader> loader;
    if (!openNdiRuntime(state, folder, loader))
        return;
    std::vector<HopFigures> runs;
    for (auto _ : state)
        for (const HopPacing& pacing : pacings) {
            Compositor compositor;
            if (!openCompositor(state, compositor))
                return;
            runs.push_back(runNdiHop(compositor, benchRuntime, pacing));
        }
    hopCounters(state, runs);
    unsetenv("KVN_NETSIM_DIR");
}

// One run at the clock's phase of a third of a period after the camera.
void BM_NdiHop1080p30(benchmark::State& state) { hopBench(state, {HopPacing{}}); }
BENCHMARK(BM_NdiHop1080p30)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same at six phases spread evenly over the period (1/12, 3/12 ...
// 11/12): a free-running clock meets an outside camera at any phase, so the
// mean over them is what a show sees, half a period of waiting on average.
void BM_NdiHop1080p30Phases(benchmark::State& state)
{
    std::vector<HopPacing> phases;
    for (int i = 0; i < 6; ++i)
        phases.push_back(HopPacing{.phase = (2 * i + 1) / 12.0});
    hopBench(state, phases);
}
BENCHMARK(BM_NdiHop1080p30Phases)->Iterations(1)->Unit(benchmark::kMillisecond);

// Genlocked to the camera: each of its pictures runs a frame as it arrives.
void BM_NdiHop1080p30Genlock(benchmark::State& state) { hopBench(state, {HopPacing{.genlock = true}}); }
BENCHMARK(BM_NdiHop1080p30Genlock)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
