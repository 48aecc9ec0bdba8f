// Network streams and slide changes.
// - 1080p30 MPEG-TS over UDP for KVN_BENCH_STREAM_SECONDS (60 by default):
//   a Stream input receiving what `ffmpeg -re` sends, then
//   `ffmpeg -i udp://... -f null -` receiving the same sending (what a user
//   would reach for instead): pictures missed of those sent, and CPU
//   milliseconds per picture received, with the ratio.
// - One 1080p slide-change picture per tick for some effects (target < 12 ms).
#include "bench/cpu_time.h"
#include "model/input_state.h"
#include "sources/frame_feed.h"
#include "sources/media_source.h"
#include "sources/slide_transition.h"
#include "tests/support/free_udp_port.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <regex>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace kvn;
using bench::cpuSeconds;
using test::freeUdpPort;

// Unset, non-numeric, zero and negative values all give 60, because atoi returns 0 for text
// without a leading number.
int streamSeconds()
{
    const char* text = std::getenv("KVN_BENCH_STREAM_SECONDS");
    const int seconds = text ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : 60;
}

std::string streamFile()
{
    const char* dir = std::getenv("KVN_BENCH_MEDIA");
    const std::string folder = dir && *dir ? dir : "/tmp/kvn-bench-media";
    const std::string path = folder + "/h264_1080p30_stream.ts";
    // The file is made once and reused by later runs, so a change to the encoding settings below
    // takes effect only after the old file is deleted.
    if (!QFile::exists(QString::fromStdString(path))) {
        std::system(("mkdir -p '" + folder + "'").c_str());
        // Twenty seconds at 30 pictures a second is 600 pictures, which the sender loops. A key
        // picture every 30 lets a receiver that joins midway start decoding within about a second.
        std::system(("ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=s=1920x1080:r=30:d=20 "
                     "-c:v libx264 -preset veryfast -tune zerolatency -b:v 8M -g 30 -pix_fmt yuv420p -f mpegts '" +
                     path + "'")
                        .c_str());
    }
    return path;
}

// `ffmpeg -re` sending the file, looped, to the port for the run's length.
std::string senderCommand(int port, int seconds)
{
    // -re sends at playing speed, and copying the stream spares the sender an encode. 1316 bytes
    // is seven transport stream packets of 188, which fits an ordinary network packet. The command
    // stays in the foreground, so its caller waits until the sending ends.
    return "ffmpeg -nostdin -hide_banner -loglevel error -re -stream_loop -1 -i '" + streamFile() + "' -t " +
           std::to_string(seconds) + " -c copy -f mpegts 'udp://127.0.0.1:" + std::to_string(port) +
           "?pkt_size=1316' </dev/null >/dev/null 2>&1";
}

struct Received {
    double pictures = 0;
    // Processor time in seconds, turned into milliseconds per picture only in the counters.
    double cpu = 0;
};

Received throughStreamInput(int seconds)
{
    const int port = freeUdpPort();
    InputState input;
    input.key = "bench";
    input.type = "Stream";
    MediaOptions options;
    options.path = "udp://127.0.0.1:" + std::to_string(port);
    options.stream = true;
    options.noAudio = true;
    MediaSource source(input, options);
    source.start();
    // UDP keeps nothing for a port that nobody has opened, so the receiver gets a head start on
    // the sender.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Read after the source has started, so setup is not counted. RUSAGE_SELF covers all threads
    // of this process but not the child that sends.
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    std::system(senderCommand(port, seconds).c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the last pictures
    Received r;
    r.cpu = cpuSeconds(RUSAGE_SELF) - cpu0;
    // The feed's serial serves as the picture count; it is read while the source is still running,
    // hence the atomic load.
    r.pictures = double(source.feed->serial.load());
    return r;
}

Received throughFfmpeg(int seconds)
{
    const int port = freeUdpPort();
    const std::string log = "/tmp/kvn-bench-ffmpeg-receiver.log";
    // The receiver runs in the background while the sender runs in front. UDP has no end of
    // stream, so the timeout of 3,000,000 microseconds ends the receiver 3 seconds after the last
    // data. The final wait lets the shell collect it, without which its time would not reach
    // RUSAGE_CHILDREN.
    const std::string receiver = "ffmpeg -nostdin -hide_banner -an -i 'udp://127.0.0.1:" + std::to_string(port) +
                                 "?timeout=3000000' -fps_mode passthrough -f null - >'" + log + "' 2>&1 & sleep 0.3; " +
                                 senderCommand(port, seconds) + "; wait";
    const double cpu0 = cpuSeconds(RUSAGE_CHILDREN);
    std::system(receiver.c_str());
    Received r;
    r.cpu = cpuSeconds(RUSAGE_CHILDREN) - cpu0;
    // The last "frame=" count of its progress lines.
    QFile file(QString::fromStdString(log));
    file.open(QIODevice::ReadOnly);
    const std::string text = file.readAll().toStdString();
    const std::regex frames(R"(frame=\s*(\d+))");
    // The count is repeated as the run goes on, so each match overwrites the one before and the
    // last stays. With no match pictures remains 0.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), frames); it != std::sregex_iterator(); ++it)
        r.pictures = std::stod((*it)[1]);
    return r;
}

void BM_Udp1080p30(benchmark::State& state)
{
    const int seconds = streamSeconds();
    const double sent = 30.0 * seconds;
    streamFile();  // made before any receiver waits for it
    for (auto _ : state) {
        const Received ours = throughStreamInput(seconds);
        const Received theirs = throughFfmpeg(seconds);
        state.counters["sent"] = sent;
        state.counters["missed"] = sent - ours.pictures;
        state.counters["ffmpeg_missed"] = sent - theirs.pictures;
        // The floor of one picture avoids a division by zero when nothing arrived. For example,
        // 0.9 seconds over 1800 pictures gives 0.5 ms each.
        state.counters["cpu_ms_per_picture"] = ours.cpu * 1000 / std::max(ours.pictures, 1.0);
        state.counters["ffmpeg_cpu_ms_per_picture"] = theirs.cpu * 1000 / std::max(theirs.pictures, 1.0);
        state.counters["cpu_ratio"] = (ours.cpu / std::max(ours.pictures, 1.0)) /
                                      std::max(theirs.cpu / std::max(theirs.pictures, 1.0), 1e-9);
    }
}

QImage slide(QColor colour)
{
    QImage image(1920, 1080, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return image;
}

void BM_SlideTransition(benchmark::State& state)
{
    static const char* effects[] = {"Fade", "Wipe", "CrossZoom", "Fly", "BarnDoor", "Slide"};
    const std::string effect = effects[state.range(0)];
    const QImage from = slide(Qt::red);
    const QImage to = slide(Qt::blue);
    double progress = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(slideTransition(from, to, effect, progress));
        // Steps from 0.1 to about 1.0 and back to 0.1. Rounding leaves the ninth value just under
        // 0.9, so a tenth step near 1.0 is drawn before the return.
        progress = progress > 0.9 ? 0.1 : progress + 0.1;
    }
    state.SetLabel(effect);
}

}  // namespace

// The range indexes the six names in effects, so a name added there needs a higher upper bound
// here.
BENCHMARK(BM_SlideTransition)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
// One iteration already sends the stream twice, about two minutes at the default length, so the
// library must not repeat it to fill its minimum time.
BENCHMARK(BM_Udp1080p30)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
