// H264RtpPacketizer, packets a second, beside FFmpeg's RTP muxer (the
// "rtp" format of `ffmpeg -f rtp`) on the same stream: 300 access units
// of testsrc at 1280x720 (made by the ffmpeg command once), each turned
// into RTP packets of at most 1220 payload bytes (FFmpeg's packet size
// set to the same RTP packet size). Both in this process, without sockets:
// the muxer writes into a memory sink that counts its packets.
#include "platform/rtc/h264_rtp_packetizer.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kvn::rtc::binary;

constexpr int kFrames = 300;
constexpr int kRtpPacketSize = 12 + 1220;  // header and the packetizer's largest payload

// The stream's access units, found by their delimiters (x264's aud=1),
// which are then taken off.
const std::vector<binary>& accessUnits()
{
    static const std::vector<binary> units = [] {
        std::vector<binary> out;
        const std::string command = "ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc=size=1280x720:rate=30 "
                                    "-frames:v " + std::to_string(kFrames) +
                                    " -c:v libx264 -profile:v baseline -pix_fmt yuv420p -g 30 -bf 0 -x264-params aud=1 -f h264 -";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return out;
        std::vector<uint8_t> stream;
        uint8_t buffer[65536];
        size_t got = 0;
        while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            stream.insert(stream.end(), buffer, buffer + got);
        pclose(pipe);
        const uint8_t delimiter[5] = {0, 0, 0, 1, 9};
        size_t start = std::string::npos;
        for (size_t i = 0; i + 5 <= stream.size(); ++i)
            if (std::equal(delimiter, delimiter + 5, stream.begin() + i)) {
                if (start != std::string::npos)
                    out.emplace_back(reinterpret_cast<const std::byte*>(stream.data() + start),
                                     reinterpret_cast<const std::byte*>(stream.data() + i));
                start = i;
            }
        if (start != std::string::npos)
            out.emplace_back(reinterpret_cast<const std::byte*>(stream.data() + start),
                             reinterpret_cast<const std::byte*>(stream.data() + stream.size()));
        // The delimiters only mark where units begin: neither side sends them.
        for (binary& unit : out)
            unit.erase(unit.begin(), unit.begin() + std::min<size_t>(6, unit.size()));
        return out;
    }();
    return units;
}

void BM_H264Packetizer(benchmark::State& state)
{
    using namespace kvn::rtc;
    const auto& units = accessUnits();
    if (units.size() != size_t(kFrames)) {
        state.SkipWithError("ffmpeg made no stream");
        return;
    }
    auto config = std::make_shared<RtpPacketizationConfig>(0x1234, "kavren", 96, 90000);
    H264RtpPacketizer packetizer(H264RtpPacketizer::Separator::StartSequence, config);
    const message_callback none = [](message_ptr) {};
    uint64_t packets = 0;
    uint32_t frame = 0;
    for (auto _ : state) {
        for (const binary& unit : units) {
            auto message = make_message(binary(unit));
            message->frameInfo = std::make_shared<FrameInfo>(frame++ * 3000);
            message_vector batch{std::move(message)};
            packetizer.outgoing(batch, none);
            packets += batch.size();
            benchmark::DoNotOptimize(batch.data());
        }
    }
    state.SetItemsProcessed(int64_t(packets));
    state.counters["packets/frame"] = double(packets) / double(state.iterations() * units.size());
}
BENCHMARK(BM_H264Packetizer)->Unit(benchmark::kMillisecond);

int countPacket(void* opaque, uint8_t*, int)  // FFmpeg 5 takes no const here
{
    ++*static_cast<uint64_t*>(opaque);
    return 0;
}

void BM_FfmpegRtpMuxer(benchmark::State& state)
{
    const auto& units = accessUnits();
    if (units.size() != size_t(kFrames)) {
        state.SkipWithError("ffmpeg made no stream");
        return;
    }
    uint64_t packets = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AVFormatContext* muxer = nullptr;
        avformat_alloc_output_context2(&muxer, nullptr, "rtp", nullptr);
        AVStream* stream = avformat_new_stream(muxer, nullptr);
        stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
        stream->codecpar->codec_id = AV_CODEC_ID_H264;
        stream->codecpar->width = 1280;
        stream->codecpar->height = 720;
        stream->time_base = AVRational{1, 90000};
        auto* buffer = static_cast<uint8_t*>(av_malloc(kRtpPacketSize));
        muxer->pb = avio_alloc_context(buffer, kRtpPacketSize, 1, &packets, nullptr, countPacket, nullptr);
        muxer->pb->max_packet_size = kRtpPacketSize;  // what a UDP socket of that size tells it
        muxer->packet_size = kRtpPacketSize;
        if (avformat_write_header(muxer, nullptr) < 0) {
            state.SkipWithError("the RTP muxer refused the stream");
            break;
        }
        AVPacket* packet = av_packet_alloc();
        state.ResumeTiming();
        int64_t pts = 0;
        for (const binary& unit : units) {
            av_new_packet(packet, int(unit.size()));
            std::memcpy(packet->data, unit.data(), unit.size());
            packet->pts = packet->dts = pts;
            pts += 3000;
            packet->stream_index = 0;
            av_write_frame(muxer, packet);
            av_packet_unref(packet);
        }
        state.PauseTiming();
        av_write_trailer(muxer);
        av_packet_free(&packet);
        av_freep(&muxer->pb->buffer);
        avio_context_free(&muxer->pb);
        avformat_free_context(muxer);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(packets));
    state.counters["packets/frame"] = double(packets) / double(state.iterations() * units.size());
}
BENCHMARK(BM_FfmpegRtpMuxer)->Unit(benchmark::kMillisecond);

}  // namespace
