// The meeting senders' encoding costs, each beside the ffmpeg command a
// user would run on the same input, CPU time of all threads on both sides:
//   - ms per 1280x720 VP8 frame at 1500 kbit/s: the sender's encoder
//     (opened, filled from NV12 and drained as the sender does) beside
//     `ffmpeg -f rawvideo -c:v libvpx -deadline realtime -cpu-used 8` with
//     the same thread count;
//   - the same for libx264 (the sender's options) beside
//     `ffmpeg -c:v libx264 -preset veryfast -tune zerolatency`;
//   - Opus frames a second: the audio sender on an in-process track
//     beside `ffmpeg -c:a libopus -b:a 96k`.
// The counter "ratio" is ours over ffmpeg's (below 1: cheaper).
#include "bench/cpu_time.h"
#include "bench/nv12_pictures.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/video_encoder.h"
#include "platform/cpu_times.h"
#include "platform/rtc/impl/track_state.h"
#include "smoke_run.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace kvn::telemost;
using kvn::bench::cpuSeconds;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kDistinct = 60;
const int kLoops = kvn::bench::smokeOr(3, 1);  // 180 pictures, 6 s at 30/s, in a measuring run

const std::vector<std::vector<uint8_t>>& pictures()
{
    static const std::vector<std::vector<uint8_t>> all = [] {
        std::vector<std::vector<uint8_t>> out;
        uint32_t noise = 1;
        for (int i = 0; i < kDistinct; ++i)
            out.push_back(kvn::bench::nv12Picture(kWidth, kHeight, i, noise));
        return out;
    }();
    return all;
}

// The picture file (83 MB) lives in a folder of this run, gone at exit.
std::string folder()
{
    static const std::string path = [] {
        char name[] = "/tmp/kvn-send-bench-XXXXXX";
        return std::string(mkdtemp(name) ? name : "");
    }();
    return path;
}

const std::string& pictureFile()
{
    static const std::string path = [] {
        if (folder().empty())
            return std::string();
        const std::string file = folder() + "/pictures.nv12";
        std::ofstream out(file, std::ios::binary);
        for (const auto& picture : pictures())
            out.write(reinterpret_cast<const char*>(picture.data()), long(picture.size()));
        return file;
    }();
    return path;
}

// CPU seconds of a command (run to its end); its output in `log`.
double commandCpu(const std::string& command)
{
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        return -1;
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

// CPU seconds per picture of the sender's encoder over every picture.
double encoderCpu(bool h264, int64_t& frames)
{
    VideoEncoder encoder;
    std::string error;
    if (!(h264 ? openH264Encoder(encoder, kWidth, kHeight, 30, 1500, error)
               : openVp8Encoder(encoder, kWidth, kHeight, 30, 1500, error)))
        return -1;
    frames = 0;
    const double before = cpuSeconds(RUSAGE_SELF);
    int64_t pts = 0;
    for (int loop = 0; loop < kLoops; ++loop)
        for (const auto& pixels : pictures()) {
            Nv12Picture picture{pixels, kWidth, kHeight, 0};
            fillEncoderFrame(encoder, picture);
            encoder.frame->pts = pts;
            pts += 3000;
            encoder.frame->pict_type = AV_PICTURE_TYPE_NONE;
            avcodec_send_frame(encoder.context, encoder.frame);
            while (avcodec_receive_packet(encoder.context, encoder.packet) == 0) {
                ++frames;
                av_packet_unref(encoder.packet);
            }
        }
    avcodec_send_frame(encoder.context, nullptr);
    while (avcodec_receive_packet(encoder.context, encoder.packet) == 0) {
        ++frames;
        av_packet_unref(encoder.packet);
    }
    return (cpuSeconds(RUSAGE_SELF) - before) / double(frames);
}

// ffmpeg with the sender's thread count, so that both sides pay the same
// threading overhead.
double ffmpegVideoCpu(const std::string& codecArguments, int threadCount)
{
    const std::string threads = " -threads " + std::to_string(threadCount);
    const std::string command = "ffmpeg -hide_banner -nostdin -f rawvideo -pix_fmt nv12 -s " + std::to_string(kWidth) +
                                "x" + std::to_string(kHeight) + " -r 30 -stream_loop " + std::to_string(kLoops - 1) +
                                " -i " + pictureFile() + " " + codecArguments + threads + " -b:v 1500k -an -f null -";
    return commandCpu(command) / double(kDistinct * kLoops);
}

void compare(benchmark::State& state, bool h264, const std::string& ffmpegCodec)
{
    pictureFile();
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        int64_t frames = 0;
        ours = encoderCpu(h264, frames);
        // VP8 encodes on one thread (see openVp8Encoder), H.264 on the cores'.
        theirs = ffmpegVideoCpu(ffmpegCodec, h264 ? latencyThreads() : 1);
        state.counters["frames"] = double(frames);
    }
    state.counters["ms_per_frame"] = ours * 1000;
    state.counters["ffmpeg_ms_per_frame"] = theirs * 1000;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}

void Vp8Frame720p(benchmark::State& state)
{
    compare(state, false, "-c:v libvpx -deadline realtime -cpu-used 8");
}
BENCHMARK(Vp8Frame720p)->Iterations(1)->Unit(benchmark::kMillisecond);

void X264Frame720p(benchmark::State& state)
{
    compare(state, true, "-c:v libx264 -preset veryfast -tune zerolatency -profile:v baseline");
}
BENCHMARK(X264Frame720p)->Iterations(1)->Unit(benchmark::kMillisecond);

class NullSink : public kvn::rtc::detail::PacketSink {
public:
    bool sendPacket(const kvn::rtc::message_ptr&) override { return true; }
    void trackChanged() override {}
    size_t mtu() const override { return 1200; }
};

// Opus frames a CPU second through the audio sender (10 s of a 1 kHz tone).
double senderOpusFramesPerSecond()
{
    auto sink = std::make_shared<NullSink>();
    kvn::rtc::Description::Media media("audio 9 UDP/TLS/RTP/SAVPF", "a", kvn::rtc::Description::Direction::SendOnly);
    auto track = kvn::rtc::detail::TrackAccess::make(media, sink);
    kvn::rtc::detail::TrackAccess::open(*track);
    AudioSender sender;
    sender.attach(track, 111);
    std::vector<float> block(960);
    const double before = cpuSeconds(RUSAGE_SELF);
    int64_t sample = 0;
    for (int chunk = 0; chunk < 50; ++chunk) {  // 50 x 200 ms, each waited for
        const int64_t wanted = sender.packetsSent.load() + 10;
        for (int b = 0; b < 20; ++b) {
            for (size_t i = 0; i < 480; ++i, ++sample)
                block[2 * i] = block[2 * i + 1] = float(0.25 * std::sin(2 * M_PI * 1000.0 * double(sample) / 48000));
            sender.push(block.data(), 480);
        }
        while (sender.packetsSent.load() < wanted)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const double used = cpuSeconds(RUSAGE_SELF) - before;
    const double frames = double(sender.packetsSent.load());
    sender.stop();
    return frames / used;
}

void OpusFrames(benchmark::State& state)
{
    const std::string raw = folder() + "/tone.f32";
    {
        std::ofstream out(raw, std::ios::binary);
        for (int64_t i = 0; i < 480000; ++i) {
            const float v = float(0.25 * std::sin(2 * M_PI * 1000.0 * double(i) / 48000));
            out.write(reinterpret_cast<const char*>(&v), 4);
            out.write(reinterpret_cast<const char*>(&v), 4);
        }
    }
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        ours = senderOpusFramesPerSecond();
        const double cpu = commandCpu("ffmpeg -hide_banner -nostdin -f f32le -ar 48000 -ac 2 -i " + raw +
                                      " -c:a libopus -b:a 96k -application audio -frame_duration 20 -f null -");
        theirs = cpu > 0 ? 500.0 / cpu : 0;  // 10 s in 20 ms frames
    }
    state.counters["frames_per_cpu_second"] = ours;
    state.counters["ffmpeg_frames_per_cpu_second"] = theirs;
    state.counters["ratio"] = ours > 0 ? theirs / ours : 0;  // CPU per frame, ours over ffmpeg's
}
BENCHMARK(OpusFrames)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!folder().empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
    }
    return 0;
}
