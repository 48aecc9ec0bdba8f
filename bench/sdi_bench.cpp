// The SDI caption codecs. Input side: parseCdp with decodeCcData per CDP
// (aim: 10 us or less), beside FFmpeg's CEA-608 decoder (libavcodec's
// "cc_dec") fed the same cc_data one frame a packet; ours decodes CEA-708
// as well, FFmpeg's the CEA-608 field only. Output side, per frame:
// nextCcData with buildCdp, and sendText of one caption.
#include "devices/sdi/captions.h"
#include "devices/sdi/cdp.h"
#include "devices/sdi/output_packets.h"

#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <vector>

namespace {

using namespace kvn::sdi;

const char* const kCaptions[] = {"Good evening, and welcome to the late news.",
                                 "Our top story tonight: the river has risen two metres",
                                 "and the bridge at Millford is closed until morning.", "Caf\xC3\xA9 owners * worried"};
constexpr int kRate = 4;  // 29.97 fps

// A caption stream as an output makes it: a new caption every 60 frames.
std::vector<Bytes> captionCdps(int frames)
{
    CaptionEncoder encoder;
    std::vector<Bytes> cdps;
    std::vector<CcTriple> triples;
    for (int f = 0; f < frames; ++f) {
        if (f % 60 == 0)
            encoder.sendText(kCaptions[(f / 60) % std::size(kCaptions)]);
        nextCcData(encoder, triples, kRate, f);
        cdps.push_back(buildCdp(triples, kRate, static_cast<std::uint16_t>(f), nullptr));
    }
    return cdps;
}

void BM_SdiDecodeCdp(benchmark::State& state)
{
    const std::vector<Bytes> cdps = captionCdps(600);
    for (auto _ : state) {
        CaptionDecoder decoder;
        for (const Bytes& cdp : cdps) {
            const CdpInfo info = parseCdp(cdp);
            decodeCcData(decoder, info);
        }
        benchmark::DoNotOptimize(decoder.channels[0].displayed[14][0]);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(cdps.size()));
}
BENCHMARK(BM_SdiDecodeCdp);

void BM_FfmpegCcDec(benchmark::State& state)
{
    const std::vector<Bytes> cdps = captionCdps(600);
    std::vector<Bytes> ccData;  // the triples of each CDP, as FFmpeg's packets carry them
    for (const Bytes& cdp : cdps) {
        Bytes triples;
        for (const CcTriple& t : parseCdp(cdp).cc)
            triples.insert(triples.end(), t.begin(), t.end());
        ccData.push_back(std::move(triples));
    }
    const AVCodec* codec = avcodec_find_decoder_by_name("cc_dec");
    if (!codec) {
        state.SkipWithError("no cc_dec in this libavcodec");
        return;
    }
    AVPacket* packet = av_packet_alloc();
    std::int64_t cues = 0;  // shown: FFmpeg really decodes the captions
    for (auto _ : state) {
        AVCodecContext* context = avcodec_alloc_context3(codec);
        context->time_base = {1001, 30000};
        avcodec_open2(context, codec, nullptr);
        for (std::size_t i = 0; i < ccData.size(); ++i) {
            packet->data = ccData[i].data();
            packet->size = static_cast<int>(ccData[i].size());
            packet->pts = static_cast<std::int64_t>(i);
            AVSubtitle subtitle{};
            int got = 0;
            avcodec_decode_subtitle2(context, &subtitle, &got, packet);
            if (got) {
                ++cues;
                avsubtitle_free(&subtitle);
            }
        }
        avcodec_free_context(&context);
    }
    packet->data = nullptr;
    packet->size = 0;
    av_packet_free(&packet);
    state.SetItemsProcessed(state.iterations() * std::int64_t(ccData.size()));
    state.counters["cues"] = benchmark::Counter(double(cues) / double(state.iterations()));
}
BENCHMARK(BM_FfmpegCcDec);

// One output frame as the playout makes it: its cc_data and its CDP, with
// a new caption every 60 frames (sendText on that frame).
void BM_SdiOutputFrame(benchmark::State& state)
{
    CaptionEncoder encoder;
    std::vector<CcTriple> triples;
    std::int64_t frame = 0;
    for (auto _ : state) {
        if (frame % 60 == 0)
            encoder.sendText(kCaptions[(frame / 60) % std::size(kCaptions)]);
        nextCcData(encoder, triples, kRate, frame);
        const Bytes cdp = buildCdp(triples, kRate, static_cast<std::uint16_t>(frame), nullptr);
        benchmark::DoNotOptimize(cdp.data());
        ++frame;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SdiOutputFrame);

// One caption into the encoder's queues (emptied every 64 captions).
void BM_SdiSendText(benchmark::State& state)
{
    CaptionEncoder encoder;
    std::size_t n = 0;
    for (auto _ : state) {
        encoder.sendText(kCaptions[n % std::size(kCaptions)]);
        if (++n % 64 == 0) {
            encoder.queue608.clear();
            encoder.queue708.clear();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SdiSendText);

}  // namespace

BENCHMARK_MAIN();
