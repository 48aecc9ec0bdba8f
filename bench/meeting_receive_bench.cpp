// The meeting video receiver's costs:
//   - reorder and assembly, packets a second: a 720p VP8 stream's RTP (one
//     packet in twenty swapped with its neighbour) through the reorder
//     buffer and the frame assembler, beside the floor of copying the same
//     packets into reused vectors;
//   - CPU per decoded picture of a 720p30 VP8 stream: the receiver (its
//     receive and pacing threads, decoding) beside
//     `ffmpeg -protocol_whitelist file,udp,rtp -i stream.sdp -f null -` fed
//     the same RTP over UDP on loopback. The ratio is the counter "ratio".
#include "bench/cpu_time.h"
#include "meetings/media/frame_assembler.h"
#include "meetings/media/reorder_buffer.h"
#include "meetings/media/video_receiver.h"
#include "vp8_stream.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace kvn::telemost;
using kvn::bench::cpuSeconds;

constexpr int kPictures = 150;  // 5 s at 30/s

const std::vector<std::vector<uint8_t>>& stream720p()
{
    static const std::vector<std::vector<uint8_t>> packets = [] {
        auto pictures = test::encodeVp8(kPictures, 1280, 720, 60);
        auto out = test::packetizeVp8(pictures, 1, 0x4242, 1150);
        return out;
    }();
    return packets;
}

void ReorderAndAssemble(benchmark::State& state)
{
    std::vector<std::vector<uint8_t>> packets = stream720p();
    for (size_t i = 10; i + 1 < packets.size(); i += 20)
        std::swap(packets[i], packets[i + 1]);
    const PayloadMap payloads{{{96, "vp8"}}, {}};
    int64_t pictures = 0;
    for (auto _ : state) {
        VideoCounts counts;
        FrameAssembler assembler([&](const FrameAssembler::Units&, bool, bool, uint32_t) { ++pictures; });
        ReorderBuffer order(
            "bench", counts,
            [&](const RtpInfo& info) { assembler.add(info, VideoCodec::Vp8); },
            nullptr);
        int64_t now = 1000000;
        for (const std::vector<uint8_t>& packet : packets)
            order.add(packet, now += 100, payloads);
    }
    benchmark::DoNotOptimize(pictures);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(packets.size()));
}
BENCHMARK(ReorderAndAssemble)->Unit(benchmark::kMicrosecond);

void CopyFloor(benchmark::State& state)
{
    const std::vector<std::vector<uint8_t>>& packets = stream720p();
    std::vector<std::vector<uint8_t>> copies(packets.size());
    for (auto _ : state) {
        for (size_t i = 0; i < packets.size(); ++i)
            copies[i].assign(packets[i].begin(), packets[i].end());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(packets.size()));
}
BENCHMARK(CopyFloor)->Unit(benchmark::kMicrosecond);

// Sends the first `pictures` of the stream to 127.0.0.1:port, a picture
// every `spacing`.
void sendStream(int port, int pictures, std::chrono::microseconds spacing)
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const std::vector<uint8_t>& packet : stream720p()) {
        sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        if ((packet[1] & 0x80) && --pictures == 0)
            break;
        if (packet[1] & 0x80)
            std::this_thread::sleep_for(spacing);
    }
    close(fd);
}

// CPU seconds of the receiver decoding the first `pictures` (all its threads).
double receiverCpu(int pictures, int64_t& decoded)
{
    std::atomic<int64_t> shown{0};
    auto receiver = std::make_shared<VideoReceiver>("bench", [&](const std::string&, uint64_t, AVFrame*) { ++shown; });
    receiver->configure(PayloadMap{{{96, "vp8"}}, {}}, [](const std::vector<uint8_t>&) {});
    receiver->reset(1, true);
    const double before = cpuSeconds(RUSAGE_SELF);
    int left = pictures;
    for (const std::vector<uint8_t>& packet : stream720p()) {
        receiver->push(packet.data(), packet.size());
        if ((packet[1] & 0x80) && --left == 0)
            break;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (receiver->stats().frames < pictures && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    decoded = receiver->stats().frames;
    receiver->stop();
    return cpuSeconds(RUSAGE_SELF) - before;
}

// CPU seconds of ffmpeg receiving and decoding the first `pictures` of the same RTP.
double ffmpegCpu(int pictures, int64_t& decoded)
{
    const int port = 40000 + int(getpid() % 10000) * 2 % 20000;
    char folder[] = "/tmp/kvn-receive-bench-XXXXXX";
    if (!mkdtemp(folder))
        return 0;
    const std::string sdp = std::string(folder) + "/stream.sdp";
    const std::string log = std::string(folder) + "/ffmpeg.log";
    std::ofstream(sdp) << "v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=bench\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\nm=video " << port
                       << " RTP/AVP 96\r\na=rtpmap:96 VP8/90000\r\n";
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    const pid_t child = fork();
    if (child == 0) {
        freopen(log.c_str(), "w", stderr);
        execlp("ffmpeg", "ffmpeg", "-hide_banner", "-nostdin", "-protocol_whitelist", "file,udp,rtp", "-i", sdp.c_str(),
               "-f", "null", "-", nullptr);
        _exit(127);
    }
    // Its socket bound, the stream goes out a little faster than real time.
    for (int i = 0; i < 500; ++i) {
        if (std::system(("ss -Huln 'sport = :" + std::to_string(port) + "' | grep -q .").c_str()) == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    sendStream(port, pictures, std::chrono::milliseconds(16));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(child, SIGINT);
    int status = 0;
    waitpid(child, &status, 0);
    const double used = cpuSeconds(RUSAGE_CHILDREN) - before;
    decoded = 0;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line, '\r');)
        if (auto at = line.rfind("frame="); at != std::string::npos)
            decoded = std::atoll(line.c_str() + at + 6);
    std::system(("rm -rf " + std::string(folder)).c_str());
    return used;
}

// Each side decodes the whole stream and its first 30 pictures; the
// difference leaves out what starting costs (ffmpeg's process, the
// receiver's threads) and the first key frame.
void Vp8DecodeBesideFfmpeg(benchmark::State& state)
{
    stream720p();
    constexpr int kShort = 30;
    double ours = 0, theirs = 0;
    int64_t ourPictures = 0, theirPictures = 0;
    for (auto _ : state) {
        int64_t full = 0, start = 0;
        const double ourFull = receiverCpu(kPictures, full);
        ours += ourFull - receiverCpu(kShort, start);
        ourPictures += full - start;
        const double theirFull = ffmpegCpu(kPictures, full);
        theirs += theirFull - ffmpegCpu(kShort, start);
        theirPictures += full - start;
        state.counters["ffmpeg_lost"] = double(kPictures - full);
    }
    const double oursPer = ourPictures ? ours / double(ourPictures) : 0;
    const double theirsPer = theirPictures ? theirs / double(theirPictures) : 0;
    state.counters["receiver_ms_per_picture"] = oursPer * 1000;
    state.counters["ffmpeg_ms_per_picture"] = theirsPer * 1000;
    state.counters["ratio"] = theirsPer > 0 ? oursPer / theirsPer : 0;
}
BENCHMARK(Vp8DecodeBesideFfmpeg)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
