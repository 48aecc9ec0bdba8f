// The meetings' return feed:
// - the render thread's frame hook per 1080p50 frame on a real compositor
//   (the output read back in NV12 at 1280x720, the picture copied and
//   pushed to a video sender, which keeps the newest) beside the same
//   capture poll alone, the floor (the compositor swaps its read-back in),
//   and beside the poll with one copy of each new picture; microseconds
//   per frame, median and mean of the measured frames, and the render
//   thread's CPU in the hook (cpu_us, the mean);
// - the return sound thread (10 ms rounds, blocks of 20 ms pushed to the
//   session) beside a thread that only reads the same tap every 10 ms,
//   both with the same writer standing in for the mix thread: CPU
//   milliseconds per second of sound.
#include "audio/audio_tap.h"
#include "bench/cpu_time.h"
#include "bench_main.h"
#include "gpu_device.h"
#include "meetings/common/meeting_session.h"
#include "meetings/common/return_feed.h"
#include "meetings/media/video_encoder.h"
#include "meetings/media/video_sender.h"
#include "tests/meetcommon/null_session.h"
#include "render/compositor.h"
#include "render/render_plan.h"
#include "smoke_run.h"
#include "sources/video_frame.h"

#include <QCoreApplication>
#include <QObject>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <vector>

namespace {

using namespace kvn;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr double kFps = 50;
const int kWarmUp = kvn::bench::smokeOr(20, 3);
const int kMeasured = kvn::bench::smokeOr(200, 10);
constexpr int kSoundSeconds = 2;

// The session as the feed sees it: pictures to a real video sender (the
// newest kept for its encoder thread), sound copied out as a sender's queue would.
struct BenchSession : meeting::NullSession {
    telemost::VideoSender video;
    std::vector<float> sound = std::vector<float>(2 * 960);
    std::atomic<std::size_t> frames{0};
    std::atomic<int> pictures{0};

    void pushReturnVideo(telemost::Nv12Picture& picture) override
    {
        ++pictures;
        video.push(picture);
    }
    void pushReturnAudio(const float* samples, size_t n) override
    {
        std::memcpy(sound.data(), samples, n * 2 * sizeof(float));
        frames += n;
    }
};

// A 1080p NV12 picture of one grey, for the programme.
std::shared_ptr<VideoFrame> picture(int phase)
{
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(std::size_t(kWidth * kHeight * 3 / 2),
                                                             std::uint8_t(40 + phase * 60));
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

// CPU microseconds the calling thread has used.
double threadCpuUs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Frames of a programme whose picture changes every frame; `hook` is timed
// inside the compositor's hook at 50 frames a second.
void renderFrames(benchmark::State& state, const std::function<void(Compositor&)>& install,
                  const std::function<void(std::int64_t, double)>& hook)
{
    Compositor compositor;
    std::string error;
    if (!compositor.init(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    compositor.setOutputSize(kWidth, kHeight);
    install(compositor);
    std::vector<double> times, cpu;
    compositor.addFrameHook([&](std::int64_t frame, double) {
        const double cpuBefore = threadCpuUs();
        const auto start = Clock::now();
        hook(frame, kFps);
        times.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        cpu.push_back(threadCpuUs() - cpuBefore);
    });
    InputState cam;
    cam.key = "cam";
    cam.type = "Capture";
    cam.number = 1;
    FrameState show;
    show.inputs.push_back(cam);
    show.indexByKey["cam"] = 0;
    const std::shared_ptr<VideoFrame> pictures[2] = {picture(0), picture(1)};
    for (auto _ : state) {
        times.clear();
        cpu.clear();
        for (int f = 0; f < kWarmUp + kMeasured; ++f) {
            RenderPlan plan;
            plan.main.programme = "cam";
            auto s = std::make_shared<FrameState>(show);
            s->feeds["cam"] = FeedSnapshot{.picture = pictures[f % 2], .counter = std::uint64_t(f + 1)};
            plan.frameState = s;
            compositor.submit(std::move(plan));
        }
        std::vector<double> measured(times.begin() + std::min<std::ptrdiff_t>(kWarmUp, std::ptrdiff_t(times.size())),
                                     times.end());
        std::sort(measured.begin(), measured.end());
        const double median = measured.empty() ? 0 : measured[measured.size() / 2];
        state.SetIterationTime(median / 1e6);
        double total = 0;
        for (const double t : measured)
            total += t;
        state.counters["median_us"] = median;
        state.counters["mean_us"] = measured.empty() ? 0 : total / double(measured.size());
        state.counters["p95_us"] = measured.empty() ? 0 : measured[measured.size() * 95 / 100];
        // The render thread's own CPU in the hook, whatever else shares its core.
        double cpuTotal = 0;
        for (std::size_t f = std::size_t(std::min<std::ptrdiff_t>(kWarmUp, std::ptrdiff_t(cpu.size()))); f < cpu.size(); ++f)
            cpuTotal += cpu[f];
        state.counters["cpu_us"] = measured.empty() ? 0 : cpuTotal / double(measured.size());
    }
}

void BM_ReturnHook1080p50(benchmark::State& state)
{
    BenchSession session;
    meeting::ReturnPorts ports;
    meeting::ReturnPorts::Hook feedHook;
    Compositor* target = nullptr;
    ports.addFrameHook = [&](meeting::ReturnPorts::Hook hook) { feedHook = std::move(hook); };
    ports.pollCapture = [&](const std::string& name, const ViewKind& view, int w, int h, std::vector<std::uint8_t>& nv12) {
        return target->pollCapture(name, view, w, h, CaptureFormat::Nv12, nv12);
    };
    ports.outputSize = [&] { return std::pair{target->requestedWidth(), target->requestedHeight()}; };
    ports.resolveView = [](const std::string&) { return ViewKind{}; };
    QObject context;
    meeting::ReturnFeed::Owner owner{&context, [] { return true; }, {}};
    meeting::ReturnFeed feed("bench:return", session, owner, ports);
    feed.start("Output 1", "None", false);
    renderFrames(state, [&](Compositor& c) { target = &c; }, [&](std::int64_t frame, double fps) { feedHook(frame, fps); });
    feed.stop();
    state.counters["pushed"] = double(session.pictures.load());
}
BENCHMARK(BM_ReturnHook1080p50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FloorCapturePollAlone(benchmark::State& state)
{
    Compositor* target = nullptr;
    std::vector<std::uint8_t> nv12;
    renderFrames(state, [&](Compositor& c) { target = &c; }, [&](std::int64_t, double) {
        target->pollCapture("bench:return", ViewKind{}, 1280, 720, CaptureFormat::Nv12, nv12);
    });
}
BENCHMARK(BM_FloorCapturePollAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Where the hook's time goes: the poll and one copy of each new read-back
// into a kept buffer, nothing handed on.
void BM_FloorPollAndOneCopy(benchmark::State& state)
{
    Compositor* target = nullptr;
    std::vector<std::uint8_t> nv12, copy;
    renderFrames(state, [&](Compositor& c) { target = &c; }, [&](std::int64_t, double) {
        if (target->pollCapture("bench:return", ViewKind{}, 1280, 720, CaptureFormat::Nv12, nv12))
            copy.assign(nv12.begin(), nv12.end());
    });
}
BENCHMARK(BM_FloorPollAndOneCopy)->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The mix thread's stand-in: 480 frames into the tap every 10 ms.
struct Writer {
    explicit Writer(AudioTap& tap) : thread([this, &tap] {
        std::vector<float> block(2 * 480, 0.25f);
        auto next = Clock::now();
        while (run) {
            tap.ring.write(block.data(), 480);
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }) {}
    ~Writer()
    {
        run = false;
        thread.join();
    }
    std::atomic<bool> run{true};
    std::thread thread;
};

void soundCpu(benchmark::State& state, const std::function<void(const std::shared_ptr<AudioTap>&)>& runFor)
{
    for (auto _ : state) {
        auto tap = std::make_shared<AudioTap>("mm::M", 2);
        const double before = bench::cpuSeconds(RUSAGE_SELF);
        {
            Writer writer(*tap);
            runFor(tap);
        }
        const double cpu = bench::cpuSeconds(RUSAGE_SELF) - before;
        state.SetIterationTime(cpu);
        state.counters["cpu_ms_per_s"] = cpu * 1000 / kSoundSeconds;
    }
}

void BM_ReturnSoundThread(benchmark::State& state)
{
    soundCpu(state, [](const std::shared_ptr<AudioTap>& tap) {
        BenchSession session;
        meeting::ReturnPorts ports;
        ports.addTap = [&](const std::string&, int) { return tap; };
        ports.removeTap = [](const std::shared_ptr<AudioTap>&) {};
        QObject context;
        meeting::ReturnFeed feed("bench:return", session, {&context, [] { return true; }, {}}, ports);
        feed.start("None", "Master", false);
        std::this_thread::sleep_for(std::chrono::seconds(kSoundSeconds));
        feed.stop();
    });
}
BENCHMARK(BM_ReturnSoundThread)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_FloorTapReadAlone(benchmark::State& state)
{
    soundCpu(state, [](const std::shared_ptr<AudioTap>& tap) {
        std::atomic<bool> run{true};
        std::thread reader([&] {
            std::vector<float> block(2 * 960);
            while (run) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                while (tap->ring.read(block.data(), 960) == 960) {
                }
            }
        });
        std::this_thread::sleep_for(std::chrono::seconds(kSoundSeconds));
        run = false;
        reader.join();
    });
}
BENCHMARK(BM_FloorTapReadAlone)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

kvn::bench::GpuDevice* device = nullptr;  // the process's GPU device while the benchmarks run

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runGuiBenchmarks(argc, argv, device, [] { return kvn::bench::GpuDevice::open(); });
}
