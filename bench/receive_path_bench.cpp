// The receive path per 720p30 participant: a guest call's VideoReceiver fed
// ten seconds of H.264 (bench/h264_rtp_stream.h) and a meeting's
// VideoReceiver fed the same, then five seconds of 720p VP8, each through
// all its threads (order, depacketizing, decoding, pacing, hand-over) until
// every picture is decoded; the packets come a picture every millisecond,
// so no queue overflows. CPU milliseconds of the process per picture, the
// smaller of three rounds. Beside it the floor: ffmpeg decoding the same
// H.264 (`ffmpeg -i <the stream> -f null -`). The same source builds against
// an earlier tree (its receivers' public faces are the same) for the
// figure beside the code it replaced.
#include "bench/cpu_time.h"
#include "bench/h264_rtp_stream.h"
#include "bench/keyframe_hooks.h"
#include "meetings/call/media_counters.h"
#include "meetings/call/video_receiver.h"
#include "meetings/media/video_receiver.h"
#include "smoke_run.h"
#include "vp8_stream.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <type_traits>

namespace {

using namespace kvn;
using bench::cpuSeconds;

const int kSeconds = bench::smokeOr(10, 2);
const int kRounds = bench::smokeOr(3, 1);

int picturesIn(const std::vector<std::vector<std::uint8_t>>& rtp)
{
    int marked = 0;
    for (const auto& packet : rtp)
        marked += (packet[1] & 0x80) ? 1 : 0;
    return marked;
}

// Hands each packet to `push`, a picture's packets every millisecond.
template <typename Push>
void feed(const std::vector<std::vector<std::uint8_t>>& rtp, Push push)
{
    for (const auto& packet : rtp) {
        push(packet);
        if (packet[1] & 0x80)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool waitUntil(const std::function<bool()>& done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return done();
}

// CPU seconds of a call's receiver taking every packet until all pictures are decoded.
double callReceiver(const std::vector<std::vector<std::uint8_t>>& rtp, int pictures)
{
    call::MediaCounters counters;
    call::VideoReceiver::Hooks hooks;
    bench::answerKeyframeRequests(hooks);
    hooks.deliver = [](FramePtr frame) { benchmark::DoNotOptimize(frame.get()); };
    const double before = cpuSeconds(RUSAGE_SELF);
    {
        call::VideoReceiver receiver(counters, hooks);
        receiver.setPayloadType(102);
        std::atomic<bool> closed{false};
        std::thread decode([&] { receiver.videoDecodeLoop(closed); });
        std::thread present([&] { receiver.presentLoop(closed); });
        feed(rtp, [&](const std::vector<std::uint8_t>& packet) {
            receiver.queueVideoPacket(rtc::binary(reinterpret_cast<const std::byte*>(packet.data()),
                                                  reinterpret_cast<const std::byte*>(packet.data() + packet.size())));
        });
        if (!waitUntil([&] { return counters.framesDecoded.load() >= std::uint64_t(pictures); }))
            return -1;
        closed = true;
        receiver.wake();
        decode.join();
        present.join();
    }
    return cpuSeconds(RUSAGE_SELF) - before;
}

// The same for a meeting's receiver, configured as a demultiplexer feeds it.
double meetingReceiver(const std::vector<std::vector<std::uint8_t>>& rtp, int pictures, int payloadType,
                       const char* codec)
{
    const double before = cpuSeconds(RUSAGE_SELF);
    {
        auto receiver = std::make_shared<telemost::VideoReceiver>(
            "bench", [](const std::string&, std::uint64_t, AVFrame* frame) { benchmark::DoNotOptimize(frame); });
        receiver->configure(telemost::PayloadMap{{{payloadType, codec}}, {}}, [](const std::vector<std::uint8_t>&) {});
        receiver->reset(1, true);
        feed(rtp, [&](const std::vector<std::uint8_t>& packet) { receiver->push(packet.data(), packet.size()); });
        const bool decoded = waitUntil([&] { return receiver->stats().frames >= pictures; });
        receiver->stop();
        if (!decoded)
            return -1;
    }
    return cpuSeconds(RUSAGE_SELF) - before;
}

double ffmpegSeconds(const std::string& file)
{
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    const std::string command = "ffmpeg -hide_banner -loglevel error -threads 1 -i " + file + " -f null -";
    if (std::system(command.c_str()) != 0)
        return -1;
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

void ReceivePath720p30(benchmark::State& state)
{
    const bench::H264RtpStream& h264 = bench::h264RtpStream(kSeconds);
    if (h264.rtp.empty()) {
        state.SkipWithError("ffmpeg made no stream");
        return;
    }
    static const auto vp8 =
        telemost::test::packetizeVp8(telemost::test::encodeVp8(kSeconds * 15, 1280, 720, 60), 1, 0x4242, 1150);
    const int h264Pictures = picturesIn(h264.rtp);
    const int vp8Pictures = picturesIn(vp8);
    double call = 1e9, meetingH264 = 1e9, meetingVp8 = 1e9, floor = 1e9;
    const auto keep = [&state](double& best, double seconds) {
        if (seconds < 0)
            state.SkipWithError("a receiver did not decode every picture");
        else
            best = std::min(best, seconds);
    };
    for (auto _ : state)
        for (int round = 0; round < kRounds; ++round) {
            keep(call, callReceiver(h264.rtp, h264Pictures));
            keep(meetingH264, meetingReceiver(h264.rtp, h264Pictures, 102, "h264"));
            keep(meetingVp8, meetingReceiver(vp8, vp8Pictures, 96, "vp8"));
            if (const double tool = ffmpegSeconds(h264.file); tool > 0)
                floor = std::min(floor, tool);
        }
    state.counters["call_h264_ms_per_picture"] = call * 1000 / h264Pictures;
    state.counters["meeting_h264_ms_per_picture"] = meetingH264 * 1000 / h264Pictures;
    state.counters["meeting_vp8_ms_per_picture"] = meetingVp8 * 1000 / vp8Pictures;
    state.counters["ffmpeg_h264_ms_per_picture"] = floor * 1000 / h264Pictures;
}
BENCHMARK(ReceivePath720p30)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
