// The return feed of guest calls:
// - the render thread's frame hook with four connected 720p30 calls whose
//   encoders never take a picture (each pass swaps four read-backs in and
//   hands four pictures over), microseconds per pass;
// - the return encoder at 720p30 (libx264, opened after the hardware
//   encoders this FFmpeg build lists fail, encoding the pictures as the
//   encoder thread does) beside `ffmpeg -c:v libx264 -preset veryfast
//   -tune zerolatency` on the same NV12 pictures: CPU seconds per second
//   of media, the ratio is the figure (the smaller of three rounds each);
// - what a reopen costs: the whole open, and the failed opens before it.
#include "bench/cpu_time.h"
#include "meetings/call/return_encoder.h"
#include "meetings/call/return_feed.h"
#include "meetings/call/session.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace kvn;
using bench::cpuSeconds;

// Drives one 1280x720, 30 fps set-up through three separate measurements. The frame hook runs on a
// hand-moved clock and read-backs kept in memory, so it needs neither a compositor nor ffmpeg. The
// encoder comparison makes its test pictures once, then runs the call's encoder and the ffmpeg
// command in turn over the same frames, taking CPU time of the process and of its children. The
// reopen measurement uses no pictures and times the opens by the wall clock.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr int kFps = 30;
constexpr int kSeconds = 10;
constexpr int kRounds = 3;
// NV12 is a full-size luma plane and a half-height plane of interleaved chroma: 1280 * 720 * 3 / 2
// = 1382400 bytes.
constexpr std::size_t kPictureBytes = std::size_t(kWidth) * kHeight * 3 / 2;

double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

struct Pictures {
    std::string file;  // raw NV12, for ffmpeg
    std::vector<std::vector<std::uint8_t>> frames;
};

// Made on the first call and kept until exit. When the command fails, frames stays empty, which
// the caller must test. Ten seconds at 30 fps is 300 pictures, about 415 MB in memory.
const Pictures& pictures()
{
    // Static so that the raw file outlives this call: ffmpegSeconds reads it again in each round,
    // and the folder is removed when this object is destroyed.
    static QTemporaryDir folder;
    static const Pictures made = [] {
        Pictures out;
        out.file = (folder.path() + "/return.nv12").toStdString();
        const std::string command = "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=" +
                                    std::to_string(kWidth) + "x" + std::to_string(kHeight) + ":rate=" +
                                    std::to_string(kFps) + " -t " + std::to_string(kSeconds) +
                                    " -pix_fmt nv12 -f rawvideo " + out.file;
        if (std::system(command.c_str()) != 0)
            return out;
        FILE* file = std::fopen(out.file.c_str(), "rb");
        std::vector<std::uint8_t> frame(kPictureBytes);
        // Raw video has no headers, so the file is cut by size alone; a short read ends the loop
        // and is not kept as a picture.
        while (file && std::fread(frame.data(), 1, frame.size(), file) == frame.size())
            out.frames.push_back(frame);
        if (file)
            std::fclose(file);
        return out;
    }();
    return made;
}

void BM_CallReturnFrameHookFourCalls(benchmark::State& state)
{
    std::vector<std::shared_ptr<call::Session>> sessions;
    std::vector<call::ReturnEntry> entries;
    std::map<std::string, std::vector<std::uint8_t>> readBacks;
    for (int n = 0; n < 4; ++n) {
        const std::string key = "guest" + std::to_string(n);
        sessions.push_back(call::Session::create(key, std::uint64_t(n + 1), call::MediaSpec{}, {}, call::CallNet{}));
        call::ReturnEntry entry;
        entry.inputKey = key;
        entry.captureName = "call:" + key;
        entry.session = sessions.back();
        entry.width = kWidth;
        entry.height = kHeight;
        entry.fps = kFps;
        entries.push_back(entry);
        readBacks[entry.captureName].assign(kPictureBytes, std::uint8_t(n * 40));
    }
    call::ReturnFeed feed;
    std::int64_t now = 1000000000;
    // The feed reads this variable instead of real time, so the loop can run flat out while each
    // pass still comes one frame later.
    feed.setClock([&] { return now; });
    // As the compositor's: the newest read-back swapped in, no copy.
    meeting::ReturnPorts ports;
    ports.pollCapture = [&](const std::string& name, const ViewKind&, int, int, std::vector<std::uint8_t>& pixels) {
        std::vector<std::uint8_t>& ready = readBacks[name];
        // After the swap below, this entry holds whatever vector the feed passed in, perhaps
        // empty. It is brought back to a full picture here; one that already has the right size
        // goes round without an allocation.
        if (ready.size() != kPictureBytes)
            ready.assign(kPictureBytes, 0);
        pixels.swap(ready);
        return true;
    };
    feed.setPorts(ports);
    feed.replace(entries, 0.0);
    std::int64_t frame = 0;
    double most = 0;
    for (auto _ : state) {
        // Integer division gives 33333 microseconds a pass, so 600 passes cover just under 20
        // seconds of call time.
        now += 1000000 / kFps;
        const double start = nowSeconds();
        feed.onFrame(frame++, kFps);
        // The library reports a mean, which would hide a single slow pass.
        most = std::max(most, nowSeconds() - start);
    }
    // Only the first session is read and its count multiplied, which relies on all four entries
    // having the same size and rate. The 4 must follow the loop that creates the sessions.
    state.counters["pictures_handed"] = double(sessions[0]->counters().picturesOffered.load()) * 4;
    state.counters["slowest_pass_us"] = most * 1e6;
    for (const auto& session : sessions)
        session->close();
}
BENCHMARK(BM_CallReturnFrameHookFourCalls)->Iterations(600)->Unit(benchmark::kMicrosecond);

// The encoder thread's work on every picture; the bytes it made.
std::size_t encodeAll(const Pictures& p)
{
    // Opened afresh on each call, because the flush at the end leaves an encoder that takes no
    // more pictures. The cost of opening is therefore part of each round.
    call::EncoderState encoder;
    std::string error;
    if (!call::openH264Encoder(encoder, kWidth, kHeight, kFps, 1200, error))
        return 0;
    call::ReturnPicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    std::size_t bytes = 0;
    std::int64_t pts = 0;
    const auto drain = [&] {
        // One picture may yield no packet or several, so packets are taken until a negative code:
        // EAGAIN when more input is needed, AVERROR_EOF after the flush.
        while (avcodec_receive_packet(encoder.context, encoder.packet) >= 0) {
            bytes += std::size_t(encoder.packet->size);
            av_packet_unref(encoder.packet);
        }
    };
    for (const std::vector<std::uint8_t>& frame : p.frames) {
        picture.pixels = frame;  // the encoder slot's copy
        if (!telemost::fillEncoderFrame(encoder, picture))
            continue;
        encoder.frame->pts = pts;
        encoder.frame->pict_type = AV_PICTURE_TYPE_NONE;
        // Timestamps count in 1/90000 s, so pictures get 0, 3000, 6000 and so on. One that could
        // not be filled uses up no timestamp.
        pts += 90000 / kFps;
        if (avcodec_send_frame(encoder.context, encoder.frame) >= 0)
            drain();
    }
    // A null frame starts the flush: pictures the encoder still holds come out here and count
    // towards the bytes.
    if (avcodec_send_frame(encoder.context, nullptr) >= 0)
        drain();
    return bytes;
}

double ffmpegSeconds(const Pictures& p)
{
    // RUSAGE_CHILDREN covers only children that have ended and been waited for. std::system waits,
    // so the difference holds the whole command, with its start-up and file reading.
    const double before = cpuSeconds(RUSAGE_CHILDREN);
    // Pixel format, size and rate must match what pictures() wrote, as the file cannot tell them;
    // 1200k matches the 1200 given to openH264Encoder.
    const std::string command = "ffmpeg -hide_banner -loglevel error -f rawvideo -pix_fmt nv12 -s " +
                                std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -r " +
                                std::to_string(kFps) + " -i " + p.file +
                                " -c:v libx264 -preset veryfast -tune zerolatency -b:v 1200k -f null -";
    if (std::system(command.c_str()) != 0)
        return -1;
    return cpuSeconds(RUSAGE_CHILDREN) - before;
}

void BM_CallReturnEncoder720p30(benchmark::State& state)
{
    const Pictures& p = pictures();
    if (p.frames.empty()) {
        state.SkipWithError("ffmpeg made no pictures");
        return;
    }
    double ours = 1e9, theirs = 1e9;
    std::size_t bytes = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            // RUSAGE_SELF adds up all threads of the process, so an encoder's worker threads are
            // counted too.
            const double before = cpuSeconds(RUSAGE_SELF);
            bytes = encodeAll(p);
            ours = std::min(ours, cpuSeconds(RUSAGE_SELF) - before);
            const double tool = ffmpegSeconds(p);
            if (tool > 0)
                theirs = std::min(theirs, tool);
        }
    }
    // Bytes of the last round: 1500000 bytes would give 1500000 * 8 / 1000 / 10 = 1200 kbit/s.
    state.counters["kbit_per_s"] = double(bytes) * 8 / 1000 / kSeconds;
    state.counters["cpu_s_per_media_s"] = ours / kSeconds;
    state.counters["ffmpeg_cpu_s_per_media_s"] = theirs / kSeconds;
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
BENCHMARK(BM_CallReturnEncoder720p30)->Iterations(1)->Unit(benchmark::kMillisecond);

// One reopen as the encoder thread makes it, and the failed opens of the
// encoders listed before libx264 (milliseconds, the mean of 20).
void BM_CallReturnEncoderReopen(benchmark::State& state)
{
    constexpr int kOpens = 20;
    double whole = 0, failed = 0;
    std::string opened;
    for (auto _ : state) {
        for (int n = 0; n < kOpens; ++n) {
            call::EncoderState encoder;
            std::string error;
            double start = nowSeconds();
            call::openH264Encoder(encoder, kWidth, kHeight, kFps, 1200, error);
            whole += nowSeconds() - start;
            opened = encoder.name;
            // The names before the one that opened are those that failed. If the first name
            // opened, the loop ends at once and failed_opens_ms is 0.
            for (const std::string& name : call::h264EncoderNames()) {
                if (name == opened)
                    break;
                const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
                AVCodecContext* context = avcodec_alloc_context3(codec);
                context->width = kWidth;
                context->height = kHeight;
                context->time_base = {1, 90000};
                context->pix_fmt = AV_PIX_FMT_NV12;
                // Only the open is timed, not the allocation or release of the context. It repeats
                // the failures already inside reopen_ms, so the two figures overlap and must not
                // be added.
                start = nowSeconds();
                avcodec_open2(context, codec, nullptr);
                failed += nowSeconds() - start;
                avcodec_free_context(&context);
            }
        }
    }
    state.counters["reopen_ms"] = whole * 1000 / kOpens;
    state.counters["failed_opens_ms"] = failed * 1000 / kOpens;
    // Names the encoder that opened, which also tells whether the 720p30 ratio set libx264 against
    // libx264.
    state.SetLabel(opened);
}
BENCHMARK(BM_CallReturnEncoderReopen)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
