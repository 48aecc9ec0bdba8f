// The running program's whole frame for the four-clip show (four looping
// 1080p25 H.264 clips, one on air and three as overlays, at 1080p50) beside
// the floor: the same four inputs' work done plainly on the same cores.
//
// BM_ProgramFrame starts the production engine with its render thread and
// decoders, shows the programme and preview monitors (960x540) and the four
// input cards (208x117) as the main window's widgets do, and drains an NV12
// and a BGRA capture of the output every frame as a recording and a stream
// would. Over 6 s of the frame clock: frames drawn (less flywheel), process
// CPU per drawn frame, the render thread's own figures, the intervals, and
// the CPU each kind of thread used (from /proc, by thread name).
//
// BM_Floor decodes the same clips with libavcodec (one picture of each every
// second frame, the four decoders in parallel) and hands the new I420
// pictures to plain OpenGL 3.3 (bench/compositor_floor.h): upload and convert
// them, compose, draw the preview, read back the monitors' and cards' views
// and the output as NV12 and BGRA through pixel-pack buffers, as fast as it
// can. Its CPU per frame is the figure BM_ProgramFrame's is set beside
// (cpu_ratio); its frame time (Time) the one the program's wall time per
// drawn frame is.
//
// BM_Floor moves its clips on by one picture every second frame, as at 50p:
// where it draws fewer than 50 frames a second it plays them slowed down and
// has fewer new pictures a frame than a player. BM_FloorRealTime moves them
// on by the wall clock at 25 fps as the program does, decoding every picture
// and converting the newest of each clip (cpu_ratio_real_time).
//
// The clips are made with ffmpeg at the start. Needs an X display:
// xvfb-run -a build-bench/bench/bench_program
#include "bench_main.h"
#include "compositor_floor.h"
#include "cpu_time.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "model/function_call.h"
#include "model/production_defaults.h"
#include "model/store.h"
#include "model/uuid.h"
#include "render/compositor.h"
#include "render/render_graph.h"
#include "smoke_run.h"
#include "ui/monitor/monitor_view.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kClips = 4;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr kvn::bench::FloorViews kViews{960, 540, 208, 117, 3};  // cards every third frame, as at 50p

struct Rig {
    QTemporaryDir folder;
    double programCpuMs = 0;
    double floorCpuMs = 0;
    double realTimeFloorCpuMs = 0;

    std::string clip(int i) const { return folder.filePath(QStringLiteral("clip%1.mp4").arg(i)).toStdString(); }

    bool prepare()
    {
        for (int i = 0; i < kClips; ++i) {
            const std::string command = "ffmpeg -nostdin -v error -f lavfi -i testsrc2=s=1920x1080:r=25:d=" +
                                        std::to_string(kvn::bench::smokeOr(10, 2)) + ",hue=h=" + std::to_string(i * 90) +
                                        " -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -y '" + clip(i) + "'";
            if (std::system(command.c_str()) != 0)
                return false;
        }
        return true;
    }
};
Rig* theRig = nullptr;  // made in main

// CPU milliseconds of every thread of the process, summed by thread name
// (digits dropped, so that "llvmpipe-3" counts as "llvmpipe-").
std::map<std::string, double> threadCpuMs()
{
    std::map<std::string, double> byName;
    const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        std::ifstream in("/proc/self/task/" + task.toStdString() + "/stat");
        std::string line;
        std::getline(in, line);
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos)
            continue;
        std::string name;
        for (const char c : line.substr(open + 1, close - open - 1))
            if (c < '0' || c > '9')
                name += c;
        std::istringstream rest(line.substr(close + 2));
        std::string field;
        double user = 0;
        double system = 0;
        for (int i = 3; i <= 15 && rest >> field; ++i) {
            if (i == 14)
                user = std::atof(field.c_str());
            if (i == 15)
                system = std::atof(field.c_str());
        }
        byName[name] += (user + system) * tick;
    }
    return byName;
}

double threadCpuMsOfThis()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// How evenly the drawn frames follow the clock: the median and 95th
// percentile interval, and the frames later than one tick past the cadence
// the median sets (with 20 ms ticks and a median of 100 ms, a frame more
// than 120 ms after the one before it, give or take a wake-up 2 ms late).
struct Cadence {
    double medianMs = 0;
    double p95Ms = 0;
    int overOneTickLate = 0;
};

Cadence cadenceOf(const std::vector<kvn::FrameSample>& records, std::int64_t fromNs, double tickMs)
{
    constexpr double kWakeUpMs = 2;
    std::vector<double> intervals;
    for (std::size_t i = 1; i < records.size(); ++i)
        if (records[i - 1].t >= fromNs)
            intervals.push_back(double(records[i].t - records[i - 1].t) / 1e6);
    Cadence c;
    if (intervals.empty())
        return c;
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    c.medianMs = sorted[sorted.size() / 2];
    c.p95Ms = sorted[std::min(sorted.size() - 1, sorted.size() * 95 / 100)];
    const double cadence = std::max(1.0, std::round(c.medianMs / tickMs)) * tickMs;
    for (const double ms : intervals)
        c.overOneTickLate += ms > cadence + tickMs + kWakeUpMs ? 1 : 0;
    return c;
}

void runEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void printThreads(const char* what, const std::map<std::string, double>& before,
                  const std::map<std::string, double>& after, double frames)
{
    std::fprintf(stderr, "%s: CPU ms per frame by thread\n", what);
    for (const auto& [name, ms] : after) {
        const auto was = before.find(name);
        const double used = (ms - (was == before.end() ? 0 : was->second)) / frames;
        if (used >= 0.05)
            std::fprintf(stderr, "  %-20s %7.2f\n", name.c_str(), used);
    }
}

kvn::ProductionState fourClipShow(std::vector<std::string>& keys)
{
    kvn::ProductionState show = kvn::defaultProductionState();
    show.inputs.clear();
    for (int i = 0; i < kClips; ++i) {
        kvn::InputState input;
        input.key = kvn::makeUuid();
        input.type = "Video";
        input.title = "Clip " + std::to_string(i + 1);
        input.source.path = theRig->clip(i);
        input.loop = true;
        input.state = "Running";
        if (i > 0) {
            const kvn::bench::PipRect r = kvn::bench::pipRect(i);
            input.positionMain.zoom = r.half;
            input.positionMain.panX = r.x;
            input.positionMain.panY = r.y;
        }
        keys.push_back(input.key);
        show.inputs.push_back(std::move(input));
    }
    show.active = keys[0];
    show.preview = keys[1];
    return show;
}

// The read-backs an encoder and a stream drain, every frame.
struct OutputCaptures {
    std::vector<std::uint8_t> last;
    std::int64_t delivered = 0;
};

void BM_ProgramFrame(benchmark::State& state)
{
    OutputCaptures captures;
    kvn::Store store;
    store.settings.display.outputSize = "1920x1080";
    store.settings.display.frameRate = "PAL 50p";
    std::vector<std::string> keys;
    store.state = fourClipShow(keys);
    store.renumberInputs();
    auto engine = std::make_unique<kvn::Engine>(store);
    std::string error;
    if (!engine->start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    kvn::Compositor* compositor = engine->devices().compositor();
    for (int i = 1; i < kClips; ++i)
        engine->tryExecute(kvn::makeFunctionCall("OverlayInput" + std::to_string(i) + "In", keys[std::size_t(i)]));
    compositor->addFrameHook([compositor, &captures](std::int64_t frame, double) {
        const auto sink = [&captures](std::vector<std::uint8_t>& pixels, int) {
            captures.last.swap(pixels);
            ++captures.delivered;
        };
        compositor->drainCapture("bench-nv12", kvn::ViewKind{}, kWidth, kHeight, kvn::CaptureFormat::Nv12, sink, frame);
        compositor->drainCapture("bench-bgra", kvn::ViewKind{}, kWidth, kHeight, kvn::CaptureFormat::Bgra, sink, frame);
    });

    // The window's monitors and input cards.
    auto window = std::make_unique<QWidget>();
    auto* rows = new QVBoxLayout(window.get());
    auto* monitors = new QHBoxLayout;
    auto* cards = new QHBoxLayout;
    rows->addLayout(monitors);
    rows->addLayout(cards);
    for (const auto kind : {kvn::ViewKind::Preview, kvn::ViewKind::Output}) {
        auto* view = new kvn::MonitorView(kvn::ViewKind{.kind = kind}, 1, *engine);
        view->setFixedSize(kViews.monitorWidth, kViews.monitorHeight);
        monitors->addWidget(view);
    }
    for (const std::string& key : keys) {
        auto* view = new kvn::MonitorView(kvn::ViewKind::ofInput(key), 2, *engine);
        view->setFixedSize(kViews.cardWidth, kViews.cardHeight);
        cards->addWidget(view);
    }
    window->show();

    // The clips open and their queues fill before the figures start.
    runEvents(3000);
    constexpr int kMeasureMs = 6000;
    double wallMs = 0;
    double cpuMs = 0;
    double guiMs = 0;
    std::int64_t drawn = 0;
    std::int64_t ticks = 0;
    kvn::FrameSummary summary;
    Cadence cadence;
    for (auto _ : state) {
        const auto threadsBefore = threadCpuMs();
        const std::int64_t drawnBefore = compositor->frameCounter() - compositor->flywheelFrames();
        const std::int64_t ticksBefore = compositor->frameCounter();
        const double cpuBefore = kvn::bench::cpuSeconds(RUSAGE_SELF);
        const double guiBefore = threadCpuMsOfThis();
        const auto start = std::chrono::steady_clock::now();
        runEvents(kMeasureMs);
        const auto end = std::chrono::steady_clock::now();
        cpuMs = (kvn::bench::cpuSeconds(RUSAGE_SELF) - cpuBefore) * 1e3;
        guiMs = threadCpuMsOfThis() - guiBefore;
        wallMs = std::chrono::duration<double, std::milli>(end - start).count();
        drawn = compositor->frameCounter() - compositor->flywheelFrames() - drawnBefore;
        ticks = compositor->frameCounter() - ticksBefore;
        const std::int64_t endNs = std::chrono::duration_cast<std::chrono::nanoseconds>(end.time_since_epoch()).count();
        const std::int64_t startNs =
            std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
        const auto records = compositor->frameRecordsSince(startNs);
        summary = kvn::summarizeFrames(records, endNs);
        cadence = cadenceOf(records, startNs, 1000.0 / 50);
        printThreads("BM_ProgramFrame", threadsBefore, threadCpuMs(), double(std::max<std::int64_t>(drawn, 1)));
        state.SetIterationTime(wallMs / 1e3 / double(std::max<std::int64_t>(drawn, 1)));
    }
    window.reset();
    engine->shutdown();
    engine.reset();
    if (drawn <= 0) {
        state.SkipWithError("nothing was drawn");
        return;
    }
    theRig->programCpuMs = cpuMs / double(drawn);
    state.counters["drawn_fps"] = double(drawn) * 1e3 / wallMs;
    state.counters["ticks_fps"] = double(ticks) * 1e3 / wallMs;
    state.counters["cpu_ms"] = theRig->programCpuMs;
    state.counters["gui_cpu_ms"] = guiMs / double(drawn);
    state.counters["render_ms"] = summary.avgRender;
    state.counters["frame_ms"] = summary.avgFrame;
    state.counters["max_interval_ms"] = summary.maxInterval;
    state.counters["median_interval_ms"] = cadence.medianMs;
    state.counters["p95_interval_ms"] = cadence.p95Ms;
    state.counters["over_one_tick_late"] = cadence.overOneTickLate;
    state.counters["late"] = summary.late;
    state.counters["dropped"] = summary.dropped;
    state.counters["captures"] = double(captures.delivered);
    if (theRig->floorCpuMs > 0)
        state.counters["cpu_ratio"] = theRig->programCpuMs / theRig->floorCpuMs;
    if (theRig->realTimeFloorCpuMs > 0)
        state.counters["cpu_ratio_real_time"] = theRig->programCpuMs / theRig->realTimeFloorCpuMs;
}

// One clip's decoder, looping at its end.
struct ClipDecoder {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;

    bool open(const std::string& path)
    {
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0
            || avformat_find_stream_info(format, nullptr) < 0)
            return false;
        const AVCodec* decoder = nullptr;
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
        if (stream < 0 || !decoder || !(codec = avcodec_alloc_context3(decoder)))
            return false;
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        codec->thread_count = 0;  // FFmpeg's own choice
        return avcodec_open2(codec, decoder, nullptr) >= 0;
    }

    // The next picture; null on an error.
    AVFrame* next()
    {
        for (int attempts = 0; attempts < 10000; ++attempts) {
            if (avcodec_receive_frame(codec, frame) == 0)
                return frame;
            const int read = av_read_frame(format, packet);
            if (read == AVERROR_EOF) {
                avcodec_send_packet(codec, nullptr);
                if (avcodec_receive_frame(codec, frame) == 0)
                    return frame;
                avcodec_flush_buffers(codec);
                av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
                continue;
            }
            if (read < 0)
                return nullptr;
            if (packet->stream_index == stream)
                avcodec_send_packet(codec, packet);
            av_packet_unref(packet);
        }
        return nullptr;
    }

    ~ClipDecoder()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

// How the floor's clips move on: one picture of each every second frame, as
// at 50p whatever rate it reaches; or by the wall clock at 25 fps, every
// picture decoded (as a player must) and only the newest due shown, as the
// program plays them.
enum class FloorPace { EverySecondFrame, RealTime };

void runFloor(benchmark::State& state, FloorPace pace)
{
    const int kWarmUp = kvn::bench::smokeOr(30, 3);
    const int kMeasured = kvn::bench::smokeOr(300, 10);
    constexpr double kClipFps = 25;
    std::vector<std::unique_ptr<ClipDecoder>> decoders;
    for (int i = 0; i < kClips; ++i) {
        decoders.push_back(std::make_unique<ClipDecoder>());
        if (!decoders.back()->open(theRig->clip(i))) {
            state.SkipWithError("a clip does not open");
            return;
        }
    }
    kvn::bench::FloorRenderer floor;
    if (!floor.open(kWidth, kHeight, kWidth, kHeight)) {
        state.SkipWithError("no OpenGL 3.3 context");
        return;
    }
    floor.setViews(kViews);
    std::vector<kvn::bench::I420Picture> pictures(kClips);
    double wallMs = 0;
    double cpuMs = 0;
    std::int64_t decodedPictures = 0;
    std::int64_t shownPictures = 0;
    for (auto _ : state) {
        const auto threadsBefore = threadCpuMs();
        double cpuBefore = 0;
        auto start = std::chrono::steady_clock::now();
        const auto playStart = start;
        std::int64_t decodedBefore = 0;
        std::int64_t shownBefore = 0;
        std::int64_t have = -1;  // the index of the clips' newest decoded picture
        for (int f = 0; f < kWarmUp + kMeasured; ++f) {
            if (f == kWarmUp) {
                cpuBefore = kvn::bench::cpuSeconds(RUSAGE_SELF);
                start = std::chrono::steady_clock::now();
                decodedBefore = decodedPictures;
                shownBefore = shownPictures;
            }
            std::int64_t due = f / 2;
            if (pace == FloorPace::RealTime)
                due = std::int64_t(std::chrono::duration<double>(std::chrono::steady_clock::now() - playStart).count()
                                   * kClipFps);
            const bool fresh = due > have;
            if (fresh) {
                const std::int64_t count = due - have;
                std::vector<std::future<AVFrame*>> decoded;
                for (auto& d : decoders)
                    decoded.push_back(std::async(std::launch::async, [&d, count] {
                        AVFrame* picture = nullptr;
                        for (std::int64_t k = 0; k < count; ++k)
                            picture = d->next();
                        return picture;
                    }));
                for (int i = 0; i < kClips; ++i) {
                    const AVFrame* picture = decoded[std::size_t(i)].get();
                    if (!picture) {
                        state.SkipWithError("a clip does not decode");
                        return;
                    }
                    for (int p = 0; p < 3; ++p) {
                        pictures[std::size_t(i)].planes[std::size_t(p)] = picture->data[p];
                        pictures[std::size_t(i)].strides[std::size_t(p)] = picture->linesize[p];
                    }
                }
                decodedPictures += count * kClips;
                shownPictures += kClips;
                have = due;
            }
            floor.frameI420(pictures, fresh);
        }
        floor.finish();
        wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        cpuMs = (kvn::bench::cpuSeconds(RUSAGE_SELF) - cpuBefore) * 1e3;
        printThreads(pace == FloorPace::RealTime ? "BM_FloorRealTime" : "BM_Floor", threadsBefore, threadCpuMs(),
                     kWarmUp + kMeasured);
        state.SetIterationTime(wallMs / 1e3 / kMeasured);
        decodedPictures -= decodedBefore;
        shownPictures -= shownBefore;
    }
    double& floorCpuMs = pace == FloorPace::RealTime ? theRig->realTimeFloorCpuMs : theRig->floorCpuMs;
    floorCpuMs = cpuMs / kMeasured;
    state.counters["fps"] = kMeasured * 1e3 / wallMs;
    state.counters["cpu_ms"] = floorCpuMs;
    state.counters["decoded_per_frame"] = double(decodedPictures) / kMeasured;
    state.counters["shown_per_frame"] = double(shownPictures) / kMeasured;
    if (theRig->programCpuMs > 0)
        state.counters["cpu_ratio"] = theRig->programCpuMs / floorCpuMs;
}

void BM_Floor(benchmark::State& state) { runFloor(state, FloorPace::EverySecondFrame); }
void BM_FloorRealTime(benchmark::State& state) { runFloor(state, FloorPace::RealTime); }

BENCHMARK(BM_Floor)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorRealTime)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kvn::bench::runBenchmarksIn<QApplication>(argc, argv, theRig, [] {
        auto made = std::make_unique<Rig>();
        return made->prepare() ? std::move(made) : nullptr;
    });
}
