// The instant replay's costs: one camera writer's 1080p Motion JPEG pictures
// per second against the ffmpeg command line encoding the same pictures
// with the same settings (MJPEG, quality scale 4, BT.709 turned into
// BT.601 limited-range 4:2:0 by its colorspace filter, two slice threads),
// interleaved, minima kept; the writer's turn of a picture into BT.601
// against the plain split of its chroma it did before; the render thread's frame hook
// per camera (onFrame, with a compositor stand-in whose buffer making is
// timed and taken out); a lookup in 1,000,000 index records; a Replay
// input's seek to a 1080p Motion JPEG picture (tick to delivery, median and
// 99th percentile); importing a 60 s 1080p clip against the ffmpeg
// command line encoding the same file to Motion JPEG, interleaved; and the
// clip export: a copy (.mov) of 60 s against copying the recording's data
// file, and an H.264 export of 10 s against the ffmpeg command line
// encoding the same recorded pictures with the same settings. The
// controller panel: the event table's fill of 2,000 events against a
// refresh whose table signature is unchanged, and one position update's
// repaint of the bars against the 100 ms of a 10 Hz update.
#include "bench/cpu_time.h"
#include "bench/nv12_pictures.h"
#include "model/input_state.h"
#include "model/store.h"
#include "render/view_kind.h"
#include "replay/audio_recorder.h"
#include "replay/camera_recorder.h"
#include "replay/clip_export.h"
#include "replay/clip_import.h"
#include "replay/jpeg_colours.h"
#include "replay/replay_engine.h"
#include "replay/replay_input_source.h"
#include "sources/frame_feed.h"
#include "replay/replay_events.h"
#include "model/function_call.h"
#include "model/replay_source.h"
#include "engine/engine.h"
#include "replay/ui/replay_bars.h"
#include "replay/ui/replay_panel.h"
#include "smoke_run.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTableWidget>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <new>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

// Counts the program's allocations, for the tick's "allocates nothing".
std::atomic<std::uint64_t> allocations{0};

void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace kvn;
using bench::cpuSeconds;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::size_t kPictureBytes = std::size_t(kWidth) * kHeight * 3 / 2;
constexpr int kDistinct = 30;
constexpr int kLoops = 4;  // 120 pictures
const int kRounds = kvn::bench::smokeOr(3, 1);
constexpr double kStart = 1.75e12;

std::vector<std::vector<std::uint8_t>> makePictures()
{
    std::vector<std::vector<std::uint8_t>> pictures;
    std::uint32_t noise = 12345;
    for (int f = 0; f < kDistinct; ++f)
        pictures.push_back(bench::nv12Picture(kWidth, kHeight, f, noise));
    return pictures;
}

// The Replay input of a bench show with these settings.
InputState benchReplayInput(ReplaySource replay)
{
    InputState input;
    input.key = "replay";
    input.type = "Replay";
    input.title = "Replay - A";
    input.source.replay = std::move(replay);
    return input;
}

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Timing {
    double wall = 1e9;
    double cpu = 1e9;
    void keep(double w, double c)
    {
        wall = std::min(wall, w);
        cpu = std::min(cpu, c);
    }
};

// The folder at `folder` (made when missing) held, as a session holds its own.
HeldFolderPtr heldAt(const QString& folder)
{
    QDir().mkpath(folder);
    return HeldFolder::open(folder);
}

void writeWithRecorder(const std::vector<std::vector<std::uint8_t>>& pictures, const QString& folder, Timing& best)
{
    QDir(folder).removeRecursively();
    CameraRecorder camera(heldAt(folder), 0, 4, 0);
    camera.setQueueLimit(kDistinct * kLoops + 1);
    const double wall0 = wallSeconds();
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    for (int i = 0; i < kDistinct * kLoops; ++i)
        camera.pushDroppingOldest(RecordedFrame{.pixels = pictures[std::size_t(i % kDistinct)], .width = kWidth,
                                                .height = kHeight, .time = kStart + i * 40.0});
    camera.finish();
    best.keep(wallSeconds() - wall0, cpuSeconds(RUSAGE_SELF) - cpu0);
}

void writeWithCli(const QString& raw, const QString& file, Timing& best)
{
    const QStringList arguments = {
        "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "nv12", "-s", QString("%1x%2").arg(kWidth).arg(kHeight),
        "-r", "25", "-stream_loop", QString::number(kLoops - 1), "-i", raw, "-vf",
        "colorspace=space=bt470bg:ispace=bt709:primaries=bt709:iprimaries=bt709:trc=bt709:itrc=bt709:range=tv:"
        "irange=tv:format=yuv420p",
        "-c:v", "mjpeg", "-q:v", "4", "-strict", "-1", "-color_range", "tv", "-threads", "2", "-f", "mjpeg", file};
    const double wall0 = wallSeconds();
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    QProcess::execute("ffmpeg", arguments);
    best.keep(wallSeconds() - wall0, cpuSeconds(RUSAGE_CHILDREN) - cpu0);
}

void BM_WriterMotionJpeg1080p(benchmark::State& state)
{
    const QString folder = QDir::tempPath() + "/kvn-replay-bench";
    QDir().mkpath(folder);
    const auto pictures = makePictures();
    const QString raw = folder + "/pictures.nv12";
    {
        std::ofstream out(raw.toStdString(), std::ios::binary);
        for (const auto& picture : pictures)
            out.write(reinterpret_cast<const char*>(picture.data()), std::streamsize(picture.size()));
    }
    Timing writer, cli;
    for (auto _ : state)
        for (int round = 0; round < kRounds; ++round) {
            writeWithRecorder(pictures, folder + "/session", writer);
            writeWithCli(raw, folder + "/cli.mjpg", cli);
        }
    const double n = kDistinct * kLoops;
    state.counters["writer_fps"] = n / writer.wall;
    state.counters["cli_fps"] = n / cli.wall;
    state.counters["fps_ratio"] = cli.wall / writer.wall;
    state.counters["cpu_ratio"] = writer.cpu / cli.cpu;
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_WriterMotionJpeg1080p)->Iterations(1)->Unit(benchmark::kSecond);

// The writer's turn of one 1080p picture into BT.601 (jpeg_colours.h)
// against the split of its chroma pairs into two planes, the floor: all the
// writer did before with a picture it hands to the encoder.
void BM_Bt601TurnAgainstChromaSplit1080p(benchmark::State& state)
{
    std::uint32_t noise = 1;
    const std::vector<std::uint8_t> picture = bench::nv12Picture(kWidth, kHeight, 0, noise);
    const std::uint8_t* luma = picture.data();
    const std::uint8_t* chroma = luma + std::size_t(kWidth) * kHeight;
    std::vector<std::uint8_t> y(std::size_t(kWidth) * kHeight), cb(y.size() / 4), cr(y.size() / 4);
    double turn = 1e9, split = 1e9;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        nv12Bt709ToI420Bt601(luma, chroma, kWidth, kHeight, y.data(), kWidth, cb.data(), kWidth / 2, cr.data(),
                             kWidth / 2);
        const auto t1 = std::chrono::steady_clock::now();
        std::memcpy(y.data(), luma, y.size());
        for (int row = 0; row < kHeight / 2; ++row) {
            const std::uint8_t* pairs = chroma + std::size_t(row) * kWidth;
            for (int x = 0; x < kWidth / 2; ++x) {
                cb[std::size_t(row) * (kWidth / 2) + x] = pairs[2 * x];
                cr[std::size_t(row) * (kWidth / 2) + x] = pairs[2 * x + 1];
            }
        }
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(y.data());
        benchmark::DoNotOptimize(cr.data());
        turn = std::min(turn, std::chrono::duration<double, std::milli>(t1 - t0).count());
        split = std::min(split, std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    state.counters["turn_ms"] = turn;
    state.counters["split_ms"] = split;
    state.counters["turn_to_split"] = turn / split;
}
BENCHMARK(BM_Bt601TurnAgainstChromaSplit1080p)->Iterations(50)->Unit(benchmark::kMillisecond);

// The compositor stand-in: one fresh 1080p read-back per capture and frame.
// The time it spends making the buffer (fresh pages, the compositor's cost
// and not the replay's) is added to `making`.
int standInDrain(const ReplayEngine::Services::PixelSink& sink, double& making)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::uint8_t> pixels(kPictureBytes);
    making += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    sink(pixels, 0);
    return 1;
}

// onFrame with `cameras` cameras: the render thread's time per camera, the
// stand-in's buffer making taken out.
void BM_OnFramePerCamera(benchmark::State& state)
{
    const int cameras = int(state.range(0));
    const QString folder = QDir::tempPath() + "/kvn-replay-bench-frames";
    QDir(folder).removeRecursively();
    Store store;
    ReplaySource replay;
    replay.folder = folder.toStdString();
    replay.recording = true;
    replay.recordingBuffer = 0;  // six pictures a camera: the writers drop, the hook never waits
    for (int i = 0; i < cameras; ++i)
        replay.cameras.push_back(std::string("Output"));
    store.state.inputs.push_back(benchReplayInput(replay));
    ReplayEngine engine;
    ReplayEngine::Services services;
    services.store = &store;
    services.frameRate = [] { return 50.0; };
    double making = 0;
    services.drainCapture = [&making](const std::string&, const ViewKind&, int, int,
                                      const ReplayEngine::Services::PixelSink& sink,
                                      std::int64_t) { return standInDrain(sink, making); };
    engine.attach(std::move(services));
    engine.syncSession();
    engine.afterFrame();
    std::int64_t frame = 0;
    double total = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        engine.onFrame(++frame, 50);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    const double frames = double(state.iterations());
    state.counters["us_per_camera"] = (total - making) * 1e6 / (frames * cameras);
    state.counters["standin_us_per_camera"] = making * 1e6 / (frames * cameras);
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_OnFramePerCamera)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_LookupInAMillionRecords(benchmark::State& state)
{
    const QString folder = QDir::tempPath() + "/kvn-replay-bench-index";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const std::string base = folder.toStdString() + "/cam1";
    constexpr int kRecords = 1000000;
    std::vector<VideoIndexRecord> records(kRecords);
    for (int i = 0; i < kRecords; ++i)
        records[std::size_t(i)] = {kStart + i * 20.0, std::int64_t(i) * 100000, 100000, 0};
    writeVideoIndex(*heldAt(folder), "cam1.idx", records);
    const int fd = ::open((base + ".mjpg").c_str(), O_WRONLY | O_CREAT, 0644);  // sparse: only its size matters
    ::ftruncate(fd, off_t(kRecords) * 100000);
    ::close(fd);
    CameraRecorder camera(heldAt(folder), 0, 4, 0);
    camera.finish();  // the index is loaded
    if (camera.recordCount() != std::size_t(kRecords))
        state.SkipWithError("the index did not load");
    std::uint32_t noise = 1;
    VideoIndexRecord found;
    for (auto _ : state) {
        noise = noise * 1664525u + 1013904223u;
        benchmark::DoNotOptimize(camera.lookup(kStart + double(noise % (kRecords * 20u)), found));
    }
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_LookupInAMillionRecords)->Unit(benchmark::kNanosecond);

// A show with a Replay input on two recorded cameras (a picture every
// 40 ms for 20 minutes) and `events` one-second events.
struct ReplayShow {
    Store store;
    ReplayEngine engine;
    double now = kStart + 1200000;

    explicit ReplayShow(int events)
    {
        const QString folder = QDir::tempPath() + "/kvn-replay-bench-show";
        QDir(folder).removeRecursively();
        ReplaySource replay;
        replay.folder = folder.toStdString();
        replay.cameras = {std::string("Output"), std::string("Output")};
        replay.live = false;
        replay.autoSort = false;
        for (int i = 0; i < events; ++i) {
            ReplayEvent event;
            event.id = i + 1;
            event.inPoint = kStart + i * 2000.0;
            event.outPoint = event.inPoint + 1000;
            event.cameras = {1, 2};
            replay.events.push_back(event);
        }
        store.state.inputs.push_back(benchReplayInput(replay));
        QDir().mkpath(folder);
        for (int camera : {0, 1}) {
            std::vector<VideoIndexRecord> records(30000);
            for (std::size_t i = 0; i < records.size(); ++i)
                records[i] = {kStart + double(i) * 40.0, std::int64_t(i) * 1000, 1000, 0};
            const std::string base = folder.toStdString() + "/cam" + std::to_string(camera + 1);
            writeVideoIndex(*heldAt(folder), "cam" + std::to_string(camera + 1) + ".idx", records);
            const int fd = ::open((base + ".mjpg").c_str(), O_WRONLY | O_CREAT, 0644);  // sparse
            ::ftruncate(fd, off_t(records.size()) * 1000);
            ::close(fd);
        }
        ReplayEngine::Services services;
        services.store = &store;
        services.nowMs = [this] { return now; };
        engine.attach(std::move(services));
        engine.syncSession();
        engine.recorder(0)->finish();  // the indexes are loaded
        engine.recorder(1)->finish();
    }
};

// The per-frame advance with both channels playing a 20-event sequence
// (channel A, every angle: 40 items; channel B linked): no allocation.
void BM_TickTwoChannelsPlaying(benchmark::State& state)
{
    ReplayShow show(20);
    std::vector<int> ids;
    for (int i = 1; i <= 20; ++i)
        ids.push_back(i);
    show.engine.playEvents(ids, false, true);
    show.engine.tick(show.now);
    const std::uint64_t before = allocations.load();
    std::int64_t frames = 0;
    for (auto _ : state) {
        show.now += 20;
        show.engine.tick(show.now);
        if (!show.engine.channel(0).sequenceActive) {  // sequence over: start again, outside the count
            state.PauseTiming();
            const std::uint64_t paused = allocations.load();
            show.engine.playEvents(ids, false, true);
            allocations.store(paused);
            state.ResumeTiming();
        }
        ++frames;
    }
    state.counters["allocations_per_tick"] = double(allocations.load() - before) / double(std::max<std::int64_t>(frames, 1));
}
BENCHMARK(BM_TickTwoChannelsPlaying)->Unit(benchmark::kMicrosecond);

// "ReplayMarkInOut" with 1,000 events in the list.
void BM_HandleMarkInOutWith1000Events(benchmark::State& state)
{
    ReplayShow show(1000);
    const FunctionCall call = makeFunctionCall("ReplayMarkInOut", {}, "3");
    for (auto _ : state) {
        state.PauseTiming();
        show.store.inputByKey("replay")->source.replay->events.resize(1000);
        state.ResumeTiming();
        show.engine.handle("ReplayMarkInOut", call);
    }
}
BENCHMARK(BM_HandleMarkInOutWith1000Events)->Unit(benchmark::kMicrosecond);

// Ticks a Replay input on a recorded camera of 60 distinct 1080p pictures
// with the channel at a random record each time, and times each request
// until its picture is delivered (read, decode, hand-off).
void BM_SeekToPicture1080p(benchmark::State& state)
{
    const QString folder = QDir::tempPath() + "/kvn-replay-bench-seek";
    QDir(folder).removeRecursively();
    Store store;
    ReplaySource replay;
    replay.folder = folder.toStdString();
    replay.cameras = {std::string("Output")};
    replay.live = false;
    store.state.inputs.push_back(benchReplayInput(replay));
    ReplayEngine engine;
    ReplayEngine::Services services;
    services.store = &store;
    engine.attach(std::move(services));
    engine.syncSession();
    const auto pictures = makePictures();
    auto camera = engine.recorder(0);
    camera->setQueueLimit(100);
    constexpr int kRecorded = 60;
    for (int i = 0; i < kRecorded; ++i)
        camera->pushDroppingOldest(RecordedFrame{.pixels = pictures[std::size_t(i % kDistinct)], .width = kWidth,
                                                 .height = kHeight, .time = kStart + i * 40.0});
    camera->finish();
    const InputState& shown = *store.inputByKey("replay");
    ReplayInputSource source(shown, engine);  // not started: no placeholder to draw
    std::minstd_rand random(7);
    int previous = -1;
    std::vector<double> latencies;
    for (auto _ : state) {
        int record = int(random() % kRecorded);
        if (record == previous)
            record = (record + 1) % kRecorded;  // an unchanged record is not requested again
        previous = record;
        engine.channel(0).position = kStart + record * 40.0;
        const std::int64_t before = source.feed->serial.load();
        const auto t0 = std::chrono::steady_clock::now();
        source.tick(0, shown);
        while (source.feed->serial.load() == before)
            std::this_thread::yield();
        latencies.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_SeekToPicture1080p)->Iterations(200)->Unit(benchmark::kMillisecond);

// A 60 s 1080p clip with sound imported into the Clips recorders against
// `ffmpeg -c:v mjpeg` of the same file (quality scale 4, two threads), the
// two alternating, minima kept.
void BM_Import60s1080p(benchmark::State& state)
{
    const QString folder = QDir::tempPath() + "/kvn-replay-bench-import";
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString clip = folder + "/clip.mp4";
    QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=s=1920x1080:r=25:d=60", "-f",
                                 "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=60", "-c:v",
                                 "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", clip});
    Timing import, cli;
    std::size_t pictures = 0;
    for (auto _ : state)
        for (int round = 0; round < 2; ++round) {
            {
                QDir(folder + "/Clips").removeRecursively();
                const HeldFolderPtr clips = heldAt(folder + "/Clips");
                CameraRecorder camera(clips, 0, 4, 0);
                AudioRecorder audio(clips, "cam1", "", 2, nullptr);
                std::atomic<bool> cancel{false};
                const double wall0 = wallSeconds();
                const double cpu0 = cpuSeconds(RUSAGE_SELF);
                const ImportResult result =
                    importClipFile(clip.toStdString(), camera, &audio, kWidth, kHeight, kStart, cancel, {});
                import.keep(wallSeconds() - wall0, cpuSeconds(RUSAGE_SELF) - cpu0);
                if (!result.error.empty())
                    state.SkipWithError(result.error.c_str());
                pictures = camera.recordCount();
            }
            const double wall0 = wallSeconds();
            const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
            QProcess::execute("ffmpeg", {"-v", "error", "-y", "-i", clip, "-c:v", "mjpeg", "-q:v", "4", "-pix_fmt",
                                         "yuvj420p", "-threads", "2", "-an", "-f", "mjpeg", folder + "/cli.mjpg"});
            cli.keep(wallSeconds() - wall0, cpuSeconds(RUSAGE_CHILDREN) - cpu0);
        }
    state.counters["pictures"] = double(pictures);
    state.counters["import_s"] = import.wall;
    state.counters["cli_s"] = cli.wall;
    state.counters["time_ratio"] = import.wall / cli.wall;
    state.counters["cpu_ratio"] = import.cpu / cli.cpu;
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_Import60s1080p)->Iterations(1)->Unit(benchmark::kSecond);

// A recording of `seconds` of 1080p pictures with sound, imported from a
// generated clip; the recorder stays open for the exports.
std::shared_ptr<CameraRecorder> recordedClip(const QString& folder, int seconds)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString clip = folder + "/clip.mp4";
    QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                 QString("testsrc2=s=1920x1080:r=25:d=%1").arg(seconds), "-c:v", "libx264",
                                 "-preset", "ultrafast", "-pix_fmt", "yuv420p", clip});
    auto camera = std::make_shared<CameraRecorder>(heldAt(folder + "/session"), 0, 4, 0);
    std::atomic<bool> cancel{false};
    importClipFile(clip.toStdString(), *camera, nullptr, kWidth, kHeight, kStart, cancel, {});
    return camera;
}

void BM_ExportCopy60sAgainstFileCopy(benchmark::State& state)
{
    const QString folder = QDir::tempPath() + "/kvn-replay-bench-export-copy";
    const auto camera = recordedClip(folder, 60);
    const ReplayExportJob job{.recorder = camera, .in = kStart, .out = camera->lastTime(),
                              .path = folder + "/copy.mov", .segments = {}, .times = nullptr, .cancel = nullptr};
    Timing exported, copied;
    for (auto _ : state)
        for (int round = 0; round < kRounds; ++round) {
            QFile::remove(job.path);
            double t0 = wallSeconds();
            if (!job.run(ReplayExportMode::Copy, {}, nullptr))
                state.SkipWithError("the copy export failed");
            exported.keep(wallSeconds() - t0, 0);
            QFile::remove(folder + "/plain.mjpg");
            t0 = wallSeconds();
            QFile::copy(QString::fromStdString(camera->dataPath()), folder + "/plain.mjpg");
            copied.keep(wallSeconds() - t0, 0);
        }
    state.counters["pictures"] = double(camera->recordCount());
    state.counters["export_s"] = exported.wall;
    state.counters["file_copy_s"] = copied.wall;
    state.counters["time_ratio"] = exported.wall / copied.wall;
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_ExportCopy60sAgainstFileCopy)->Iterations(1)->Unit(benchmark::kSecond);

void BM_ExportH264Against_ffmpeg(benchmark::State& state)
{
    const QString folder = QDir::tempPath() + "/kvn-replay-bench-export-h264";
    const auto camera = recordedClip(folder, 10);
    const ReplayExportJob job{.recorder = camera, .in = kStart, .out = camera->lastTime(),
                              .path = folder + "/event.mp4", .segments = {}, .times = nullptr, .cancel = nullptr};
    Timing exported, cli;
    for (auto _ : state)
        for (int round = 0; round < 2; ++round) {
            double wall0 = wallSeconds();
            double cpu0 = cpuSeconds(RUSAGE_SELF);
            if (!job.run(ReplayExportMode::MediumQuality, {}, nullptr))
                state.SkipWithError("the H.264 export failed");
            exported.keep(wallSeconds() - wall0, cpuSeconds(RUSAGE_SELF) - cpu0);
            wall0 = wallSeconds();
            cpu0 = cpuSeconds(RUSAGE_CHILDREN);
            QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "mjpeg", "-i",
                                         QString::fromStdString(camera->dataPath()), "-c:v", "libx264", "-b:v", "8M",
                                         "-bf", "0", "-g", "30", folder + "/cli.mp4"});
            cli.keep(wallSeconds() - wall0, cpuSeconds(RUSAGE_CHILDREN) - cpu0);
        }
    state.counters["pictures"] = double(camera->recordCount());
    state.counters["export_s"] = exported.wall;
    state.counters["cli_s"] = cli.wall;
    state.counters["time_ratio"] = exported.wall / cli.wall;
    state.counters["cpu_ratio"] = exported.cpu / cli.cpu;
    QDir(folder).removeRecursively();
}
BENCHMARK(BM_ExportH264Against_ffmpeg)->Iterations(1)->Unit(benchmark::kSecond);

// A production whose Replay input holds `events` events of list 1, four cameras.
struct PanelShow {
    explicit PanelShow(int events)
    {
        store.state.inputs.clear();
        ReplaySource settings;
        settings.cameras = {std::string("c1"), std::string("c2"), std::string("c3"), std::string("c4")};
        settings.live = false;
        for (int i = 1; i <= events; ++i) {
            ReplayEvent e;
            e.id = i;
            e.inPoint = 1.75e12 + i * 4000.0;
            e.outPoint = e.inPoint + 3000;
            e.cameras = {1, 3};
            e.tags = {"GOAL"};
            settings.events.push_back(e);
        }
        InputState input;
        input.key = "replay";
        input.type = "Replay";
        input.title = "Replay";
        input.source.replay = settings;
        store.state.inputs.push_back(input);
        engine = std::make_unique<Engine>(store);  // not started: the panel only reads the show
        ReplayEngine::Services services;
        services.store = &store;
        services.nowMs = [] { return 1.75e12; };
        services.frameRate = [] { return 25.0; };
        replay.attach(std::move(services));
        panel = std::make_unique<ReplayPanel>(*engine, replay, false, nullptr);
    }
    // A recording of camera 1 over the whole span of the events, so that
    // the position bar draws every event.
    void record()
    {
        folder = QDir::tempPath() + QStringLiteral("/kvn-panel-bench");
        QDir(folder).removeRecursively();
        store.state.inputs.front().source.replay->folder = folder.toStdString();
        replay.syncSession();
        std::shared_ptr<CameraRecorder> camera = replay.recorder(0);
        const double end = store.state.inputs.front().source.replay->events.back().outPoint;
        for (double t : {1.75e12, end + 1000})
            camera->pushDroppingOldest(RecordedFrame{.pixels = std::vector<std::uint8_t>(16 * 10 * 3 / 2, 128),
                                                     .width = 16, .height = 10, .time = t});
        camera->finish();
        panel->resize(1200, 600);
    }
    ~PanelShow()
    {
        panel.reset();
        if (!folder.isEmpty()) {
            replay.setRecording(false);
            store.state.inputs.clear();
            replay.syncSession();
            QDir(folder).removeRecursively();
        }
    }
    Store store;
    std::unique_ptr<Engine> engine;
    ReplayEngine replay;
    std::unique_ptr<ReplayPanel> panel;
    QString folder;
};

void BM_PanelFillTable2000Events(benchmark::State& state)
{
    PanelShow show(2000);
    for (auto _ : state)
        show.panel->fillTable(true);
    state.counters["rows"] = show.panel->table()->rowCount();
}
BENCHMARK(BM_PanelFillTable2000Events)->Unit(benchmark::kMillisecond);

void BM_PanelRefreshUnchanged2000Events(benchmark::State& state)
{
    PanelShow show(2000);
    const int builds = show.panel->tableBuilds();
    for (auto _ : state)
        show.panel->refresh();
    if (show.panel->tableBuilds() != builds)
        state.SkipWithError("an unchanged refresh rebuilt the table");
}
BENCHMARK(BM_PanelRefreshUnchanged2000Events)->Unit(benchmark::kMillisecond);

// One position update: the channel moves, both bars repaint (into an image,
// as the screen would), with 2,000 recorded events on the position bar.
void BM_PanelPositionUpdate(benchmark::State& state)
{
    PanelShow show(2000);
    show.record();
    if (show.replay.liveEdge(-1) <= 0)
        state.SkipWithError("nothing recorded");
    QImage canvas(1200, 60, QImage::Format_ARGB32_Premultiplied);
    QWidget* status = show.panel->findChild<QWidget*>(QStringLiteral("replayStatusBar"));
    status->resize(1100, 28);
    show.panel->positionBar()->resize(1200, 26);
    double t = 1.75e12;
    for (auto _ : state) {
        show.replay.channel(0).position = (t += 40);
        show.panel->positionBar()->render(&canvas);
        status->render(&canvas);
    }
}
BENCHMARK(BM_PanelPositionUpdate)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
