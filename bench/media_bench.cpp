// Media files decoded and converted flat out through MediaSource, against
// `ffmpeg -i <file> -f null -` on the same file in the same run (what a user
// would reach for instead): wall milliseconds and CPU milliseconds per
// picture, and their ratios. Runs are interleaved (ours, then ffmpeg's) and
// the minimum of each is kept, as the machine may be shared.
// Also: pictures passed over while 60 s of 1080p30 play in real time with
// the process held to 2 cores, and the memory one playing 1080p input takes.
// The files are made with ffmpeg into $KVN_BENCH_MEDIA (default /tmp/kvn-bench-media).
#include "bench/cpu_time.h"
#include "bench/smoke_run.h"
#include "model/input_state.h"
#include "sources/frame_feed.h"
#include "sources/media_source.h"
#include "sources/media_state.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace kvn;
using bench::cpuSeconds;

std::string mediaDir()
{
    // A variable that is unset or set to an empty string falls back to the default folder.
    const char* dir = std::getenv("KVN_BENCH_MEDIA");
    return dir && *dir ? dir : "/tmp/kvn-bench-media";
}

// Makes a file with ffmpeg unless it is there.
std::string made(const std::string& name, const std::string& arguments)
{
    // The name alone decides reuse: changed arguments under an old name still give the old file,
    // so a new recipe needs a new name.
    const std::string path = mediaDir() + "/" + name;
    if (QFile::exists(QString::fromStdString(path)))
        return path;
    std::system(("mkdir -p " + mediaDir()).c_str());
    // ffmpeg writes beside the final name and the move follows only on success, so an interrupted
    // encode is not mistaken for a finished file by the next run. The .mov ending stays last
    // because ffmpeg picks the container from it.
    const std::string command = "ffmpeg -hide_banner -loglevel error -y " + arguments + " '" + path + ".part.mov' && mv '" +
                                path + ".part.mov' '" + path + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not make %s\n", path.c_str());
    return path;
}

// The length is part of the name, so clips of 2, 10 and 60 s lie side by side.
std::string h264File(int seconds)
{
    return made("h264_1080p30_" + std::to_string(seconds) + "s.mov",
                "-f lavfi -i testsrc2=s=1920x1080:r=30:d=" + std::to_string(seconds) +
                    " -c:v libx264 -preset veryfast -pix_fmt yuv420p -g 60");
}

std::string proResFile()
{
    return made("prores422_1080p25_10s.mov",
                "-f lavfi -i testsrc2=s=1920x1080:r=25:d=10 -c:v prores_ks -profile:v 2 -pix_fmt yuv422p10le");
}

double wallSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Run {
    double wall = 0;
    double cpu = 0;
    long pictures = 0;
};

// Every picture of the file taken as soon as it is queued.
Run throughMediaSource(const std::string& path)
{
    InputState input;
    input.key = "bench";
    input.type = "Video";
    MediaOptions options;
    options.path = path;
    options.noAudio = true;
    Run run;
    // RUSAGE_SELF covers all threads of this process, so decoding counts wherever it runs. The
    // inner block destroys the source before the clocks are read again, which puts setup and
    // teardown inside the figures, as they are for an ffmpeg process.
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    const double wall0 = wallSeconds();
    {
        MediaSource source(input, options);
        source.start();
        MediaSource::State& s = source.state();
        for (;;) {
            // The lock is taken afresh on each pass and let go at its end, leaving other threads a
            // chance at the queue between two pictures.
            std::unique_lock lock(s.mutex);
            if (!s.videoQueue.empty()) {
                s.videoQueue.pop_front();
                ++run.pictures;
                s.wake.notify_all();
                continue;
            }
            // Looked at only once the queue is empty, so pictures still queued when the source
            // ends are counted too.
            if (s.ended.load())
                break;
            // The wait is bounded, so an end flagged without a notification is noticed about 1 ms
            // later.
            s.wake.wait_for(lock, std::chrono::milliseconds(1));
        }
    }
    run.wall = wallSeconds() - wall0;
    run.cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
    return run;
}

Run throughFfmpeg(const std::string& path, long pictures)
{
    Run run;
    run.pictures = pictures;
    // RUSAGE_CHILDREN takes in a child only after it has ended and been waited for. std::system
    // does that before it returns, so the difference is this command's CPU time, its shell
    // included.
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    const double wall0 = wallSeconds();
    std::system(("ffmpeg -hide_banner -loglevel error -nostdin -i '" + path + "' -an -f null -").c_str());
    run.wall = wallSeconds() - wall0;
    run.cpu = cpuSeconds(RUSAGE_CHILDREN) - cpu0;
    return run;
}

void compareWithFfmpeg(benchmark::State& state, const std::string& path)
{
    // The huge start values lose to the first round. Wall and CPU minima are kept separately and
    // may come from different rounds.
    Run ours{1e9, 1e9, 0};
    Run theirs{1e9, 1e9, 0};
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            const Run a = throughMediaSource(path);
            const Run b = throughFfmpeg(path, a.pictures);
            ours = {std::min(ours.wall, a.wall), std::min(ours.cpu, a.cpu), a.pictures};
            theirs = {std::min(theirs.wall, b.wall), std::min(theirs.cpu, b.cpu), b.pictures};
        }
        // The time reported is the best wall time of our own runs, without ffmpeg's share; it
        // takes effect through UseManualTime at the registration.
        state.SetIterationTime(ours.wall);
    }
    // At least 1, so a run without pictures does not divide by zero. With 300 pictures in 0.6 s,
    // ms_per_picture is 0.6 * 1000 / 300 = 2.
    const double n = double(std::max(ours.pictures, 1L));
    state.counters["pictures"] = double(ours.pictures);
    state.counters["ms_per_picture"] = ours.wall * 1000 / n;
    state.counters["cpu_ms_per_picture"] = ours.cpu * 1000 / n;
    state.counters["ffmpeg_ms_per_picture"] = theirs.wall * 1000 / n;
    state.counters["ffmpeg_cpu_ms_per_picture"] = theirs.cpu * 1000 / n;
    state.counters["wall_ratio"] = ours.wall / theirs.wall;
    state.counters["cpu_ratio"] = ours.cpu / theirs.cpu;
}

void BM_H264_1080p30(benchmark::State& state) { compareWithFfmpeg(state, h264File(bench::smokeOr(10, 2))); }
void BM_ProRes422_1080p25(benchmark::State& state) { compareWithFfmpeg(state, proResFile()); }

// 60 s of 1080p30 in real time, ticked at 30 fps, on 2 cores.
void BM_PlayOnTwoCores(benchmark::State& state)
{
    // Made before the cores are cut down, so a first encode still has them all.
    const std::string path = h264File(60);
    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t two;
    CPU_ZERO(&two);
    // Takes the first two CPUs this thread may use, not simply 0 and 1: with 4, 5 and 6 allowed it
    // picks 4 and 5.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &two);
            ++taken;
        }
    sched_setaffinity(0, sizeof two, &two);  // threads started from here inherit it
    for (auto _ : state) {
        InputState input;
        input.key = "bench";
        input.type = "Video";
        input.fps = 30;
        MediaOptions options;
        options.path = path;
        MediaSource source(input, options);
        source.start();
        source.play();
        const auto start = std::chrono::steady_clock::now();
        auto next = start;
        int lateTicks = 0;  // ticks a whole picture late: the machine, not the decoder
        // Also the ceiling of the figure: least_queued never reads above 12.
        std::size_t queuedLeast = 12;
        // The 65 s limit ends the loop if the 60 s clip never reports its end.
        while (!source.state().ended.load() && std::chrono::steady_clock::now() - start < std::chrono::seconds(65)) {
            // Counted from the last deadline and not from now, so one late wake-up does not shift
            // the later ticks; after a stall they follow without sleeping until caught up.
            next += std::chrono::microseconds(33333);
            std::this_thread::sleep_until(next);
            if (std::chrono::steady_clock::now() - next > std::chrono::microseconds(33333))
                ++lateTicks;
            source.tick(0, input);
            std::lock_guard lock(source.state().mutex);
            // The first 2 s are left out, so the queue filling at the start does not set the
            // minimum.
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(2))
                queuedLeast = std::min(queuedLeast, source.state().videoQueue.size());
        }
        state.counters["late_ticks"] = lateTicks;
        state.counters["least_queued"] = double(queuedLeast);
        const double dropped = double(source.rendererDropped());
        state.counters["dropped"] = dropped;
        // 1800 is 60 s at 30 pictures a second, so 9 dropped give 0.5 %.
        state.counters["dropped_pct"] = dropped * 100 / 1800;
        state.counters["seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Gives the thread its CPUs back, or the benchmarks after this one would run on two.
    sched_setaffinity(0, sizeof all, &all);
}

long residentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// What four playing 1080p inputs add to the process, per input.
void BM_MemoryPerInput(benchmark::State& state)
{
    const std::string path = h264File(10);
    for (auto _ : state) {
        // Read after the clip exists and before any source does, so the growth is that of the four
        // inputs.
        const long before = residentKiB();
        std::vector<std::unique_ptr<MediaSource>> sources;
        InputState input;
        input.type = "Video";
        MediaOptions options;
        options.path = path;
        for (int i = 0; i < 4; ++i) {
            input.key = "bench" + std::to_string(i);
            sources.push_back(std::make_unique<MediaSource>(input, options));
            sources.back()->start();
            sources.back()->play();
        }
        // About 2 s of playing (60 * 33 ms), so memory is read from running inputs.
        for (int t = 0; t < 60; ++t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(33));
            for (auto& source : sources)
                source->tick(0, input);
        }
        // The sources are still alive here. A growth of 409600 KiB gives 400 MiB, or 100 for each
        // input.
        state.counters["MiB_per_input"] = double(residentKiB() - before) / 1024.0 / 4;
    }
}

}  // namespace

// One iteration already holds three rounds of both programs; the fixed count stops the library
// from repeating it.
BENCHMARK(BM_H264_1080p30)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProRes422_1080p25)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayOnTwoCores)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemoryPerInput)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
