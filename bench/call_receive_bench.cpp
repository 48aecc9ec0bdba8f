// A received 720p30 call's decode thread: ten seconds of H.264 (testsrc2
// by the ffmpeg command, x264 veryfast at 2.5 Mbit/s, made once), turned
// into RTP by the WebRTC layer's packetizer, then put in order,
// depacketized, decoded and wrapped as the call's decode thread does,
// beside `ffmpeg -i <the same stream> -f null -` decoding the same
// access units. CPU seconds per second of media for each; the ratio is
// the figure (in one run, interleaved, the smaller of three rounds each).
#include "bench/cpu_time.h"
#include "meetings/call/decoded_frame.h"
#include "meetings/call/media_counters.h"
#include "meetings/call/rtp_header.h"
#include "meetings/media/frame_assembler.h"
#include "meetings/media/pacing.h"
#include "meetings/media/picture_decoder.h"
#include "meetings/media/reorder_buffer.h"
#include "bench/h264_rtp_stream.h"

extern "C" {
#include <libavutil/frame.h>
}
#include "smoke_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace kvn;
using bench::cpuSeconds;

const int kSeconds = kvn::bench::smokeOr(10, 2);
const int kRounds = kvn::bench::smokeOr(3, 1);

const bench::H264RtpStream& stream() { return bench::h264RtpStream(kSeconds); }

// The decode thread's work on every packet of the stream, with the call's
// values (one payload type of H.264, FFmpeg's choice of decoder threads),
// and the wrapping of each picture as the input's frame; the pictures made.
std::uint64_t receiveAll(const bench::H264RtpStream& s)
{
    call::MediaCounters counters;
    telemost::PictureDecoder decoder(0);
    decoder.open("h264");
    call::ScalerCache scalers;
    telemost::PictureTimeline timeline;
    std::uint64_t pictures = 0;
    telemost::FrameAssembler assembler(
        [&](const telemost::FrameAssembler::Units& units, bool damaged, bool keyframe, std::uint32_t timestamp) {
            const std::int64_t pts = timeline.ptsUs(timestamp);
            if (damaged)
                return;
            telemost::PictureDecoder::Decoded decoded = decoder.decode(units, pts, keyframe);
            if (!decoded.picture)
                return;
            const FramePtr frame = call::toFrame(decoded.picture, scalers);
            pictures += frame ? 1 : 0;
            benchmark::DoNotOptimize(frame.get());
            av_frame_free(&decoded.picture);
        });
    const telemost::PayloadMap payloads{{{102, "h264"}}, {}};
    telemost::ReorderBuffer reorder(
        "bench", counters,
        [&](const telemost::RtpInfo& header) { assembler.add(header, telemost::VideoCodec::H264); },
        nullptr);
    std::int64_t t = 0;
    for (const std::vector<std::uint8_t>& packet : s.rtp)
        reorder.add(packet, t += 100, payloads);
    return pictures;
}

double ffmpegSeconds(const bench::H264RtpStream& s)
{
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    const std::string command = "ffmpeg -hide_banner -loglevel error -i " + s.file + " -f null -";
    if (std::system(command.c_str()) != 0)
        return -1;
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

void BM_CallReceive720p30(benchmark::State& state)
{
    const bench::H264RtpStream& s = stream();
    if (s.rtp.empty()) {
        state.SkipWithError("ffmpeg made no stream");
        return;
    }
    double ours = 1e9, theirs = 1e9;
    std::uint64_t pictures = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            const double before = cpuSeconds(RUSAGE_SELF);
            pictures = receiveAll(s);
            ours = std::min(ours, cpuSeconds(RUSAGE_SELF) - before);
            const double tool = ffmpegSeconds(s);
            if (tool > 0)
                theirs = std::min(theirs, tool);
        }
    }
    state.counters["pictures"] = double(pictures);
    state.counters["packets"] = double(s.rtp.size());
    state.counters["cpu_s_per_media_s"] = ours / kSeconds;
    state.counters["ffmpeg_cpu_s_per_media_s"] = theirs / kSeconds;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_CallReceive720p30)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
