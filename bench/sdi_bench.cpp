// The SDI caption codecs. Input side: parseCdp with decodeCcData per CDP
// (aim: 10 us or less), beside FFmpeg's CEA-608 decoder (libavcodec's
// "cc_dec") fed the same cc_data one frame a packet; ours decodes CEA-708
// as well, FFmpeg's the CEA-608 field only. Output side, per frame:
// nextCcData with buildCdp, and sendText of one caption.
// Packet descriptions: describePacket per kind (aim: 20 us or less).
// Teletext: decodePacket of a subtitle page beside libzvbi's vbi_decode of
// the same packets (ours also turns the rows into Unicode text, libzvbi
// caches the raw page and builds its text only when asked).
#include "devices/sdi/anc_describe.h"
#include "devices/sdi/captions.h"
#include "devices/sdi/cdp.h"
#include "devices/sdi/hex_text.h"
#include "devices/sdi/output_packets.h"
#include "devices/sdi/packet.h"
#include "devices/sdi/teletext.h"

#include <benchmark/benchmark.h>
#include <libzvbi.h>
#include <nlohmann/json.hpp>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cstring>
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

// One packet of each kind the describer knows, as inputs receive them.
struct DescribedKind {
    const char* name;
    std::uint8_t did, sdid;
    Bytes payload;
};

const std::vector<DescribedKind>& describedKinds()
{
    static const std::vector<DescribedKind> kinds = [] {
        std::vector<CameraTally> cameras(20);
        cameras[1].program = cameras[4].preview = true;
        SpliceRequest splice;
        TeletextEncoder teletext;
        teletext.setLines({"Our top story tonight", "the river has risen two metres"});
        std::vector<TeletextPacket> page(teletext.queue.begin(), teletext.queue.begin() + 4);
        return std::vector<DescribedKind>{
            {"scte104", 0x41, 0x07, buildTimeSignal(2000, 1, 0x34, 7, 30)},
            {"splice", 0x41, 0x07, buildSpliceRequest(splice, 2)},
            {"afd", 0x41, 0x05, buildAfd(10, 1, 0xC, 0, 0)},
            {"payload_id", 0x41, 0x01, parseHex("85 C6 00 01", nullptr)},
            {"cdp", 0x61, 0x01, captionCdps(30)[20]},
            {"cea608", 0x61, 0x02, parseHex("95 C8 E9", nullptr)},
            {"op47", 0x43, 0x02, buildSdp(page, 9)},
            {"camera", 0x51, 0x53, parseHex("01 06 00 00 00 03 80 00 00 04 00 00 02 05 00 00 04 04 01 01 05 00 00 00", nullptr)},
            {"tally", 0x51, 0x52, buildTally(false, false, cameras)},
            {"atc", 0x60, 0x60, parseHex("58 10 E8 20 90 30 10 40 78 50 50 60 90 70 10 80", nullptr)},
            {"klv", 0x44, 0x04, parseHex("06 0E 2B 34 02 0B 01 01 0E 01 03 01 01 00 00 00 81 90", nullptr)},
        };
    }();
    return kinds;
}

void BM_SdiDescribePacket(benchmark::State& state)
{
    const DescribedKind& kind = describedKinds()[static_cast<std::size_t>(state.range(0))];
    Packet packet;
    packet.did = kind.did;
    packet.sdid = kind.sdid;
    packet.data = kind.payload;
    for (auto _ : state) {
        const kvn::Json description = describePacket(packet);
        benchmark::DoNotOptimize(description.size());
    }
    state.SetLabel(kind.name);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SdiDescribePacket)->DenseRange(0, 10);

// Two subtitle pages of three lines (header and rows) in turn, as a
// subtitle service sends them; each header closes the other page.
std::vector<TeletextPacket> subtitlePage()
{
    TeletextEncoder encoder;
    encoder.setLines({"Good evening, and welcome", "to the late news from", "the river at Millford"});
    std::vector<TeletextPacket> packets = encoder.pagePackets(false);
    encoder.page = 889;
    encoder.setLines({"Our top story tonight:", "the bridge is closed", "until morning"});
    const std::vector<TeletextPacket> second = encoder.pagePackets(false);
    packets.insert(packets.end(), second.begin(), second.end());
    return packets;
}

void BM_SdiTeletextDecode(benchmark::State& state)
{
    const std::vector<TeletextPacket> page = subtitlePage();
    TeletextDecoder decoder;
    for (auto _ : state) {
        for (const TeletextPacket& p : page)
            decoder.decodePacket(p);
    }
    if (decoder.pageText(888).empty())
        state.SkipWithError("the page did not decode");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SdiTeletextDecode);

void BM_ZvbiTeletextDecode(benchmark::State& state)
{
    const std::vector<TeletextPacket> page = subtitlePage();
    std::vector<vbi_sliced> lines(page.size());
    for (std::size_t i = 0; i < page.size(); ++i) {
        lines[i].id = VBI_SLICED_TELETEXT_B;
        lines[i].line = 7 + static_cast<unsigned>(i);
        std::memcpy(lines[i].data, page[i].data() + 3, 42);  // from the MRAG on
    }
    vbi_decoder* vbi = vbi_decoder_new();
    std::int64_t pages = 0;  // shown: libzvbi really closes the pages
    vbi_event_handler_register(vbi, VBI_EVENT_TTX_PAGE, [](vbi_event*, void* n) { ++*static_cast<std::int64_t*>(n); }, &pages);
    double time = 0;
    for (auto _ : state)
        vbi_decode(vbi, lines.data(), static_cast<int>(lines.size()), time += 0.04);
    vbi_decoder_delete(vbi);
    state.SetItemsProcessed(state.iterations());
    state.counters["pages"] = benchmark::Counter(double(pages) / double(state.iterations()));
}
BENCHMARK(BM_ZvbiTeletextDecode);

}  // namespace

BENCHMARK_MAIN();
