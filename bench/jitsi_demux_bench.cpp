// The Jitsi demultiplexer's cost per incoming RTP packet on the
// connection's receive thread: 50 video streams, transport-wide sequence
// numbers recorded, feedback built every 50 ms, batches of 16 packets.
// Beside it the floor: the same batch with only the SSRC read and looked
// up in a map of the same 50 receivers. The receivers are stopped, so what
// is measured is the routing, not their decoding.
#include "tests/support/routed_batch.h"
#include "meetings/jitsi/demux.h"
#include "meetings/media/video_receiver.h"
#include "rtp_builder.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kvn;

constexpr int kStreams = 50;
constexpr int kBatch = 16;
constexpr int kTwccId = 5;

struct Streams {
    Streams()
    {
        for (int i = 0; i < kStreams; ++i) {
            const std::uint32_t ssrc = 0x1000 + std::uint32_t(i) * 7;
            auto receiver = std::make_shared<telemost::VideoReceiver>(std::to_string(ssrc), nullptr);
            receiver->stop();
            routes.videoReceivers[ssrc] = receiver;
            ssrcs.push_back(ssrc);
        }
        routes.twccId = kTwccId;
    }
    // One batch's packets, SSRCs in turn, transport-wide numbers rising.
    std::vector<std::vector<std::uint8_t>> packets(std::uint16_t& sequence) const
    {
        std::vector<std::vector<std::uint8_t>> out;
        for (int i = 0; i < kBatch; ++i, ++sequence) {
            telemost::test::RtpFields fields;
            fields.ssrc = ssrcs[sequence % ssrcs.size()];
            fields.sequence = sequence;
            fields.payloadType = 100;
            fields.extension = {std::uint8_t(kTwccId << 4 | 1), std::uint8_t(sequence >> 8), std::uint8_t(sequence)};
            out.push_back(telemost::test::rtpPacket(fields, std::vector<std::uint8_t>(1100, 0x55)));
        }
        return out;
    }
    jitsi::MediaRoutes routes;
    std::vector<std::uint32_t> ssrcs;
};

// The batch as the connection hands it over, its transport-wide numbers
// moved on (bytes 17 and 18: the first element after the extension header).
rtc::message_vector batchOf(std::vector<std::vector<std::uint8_t>>& packets, std::uint16_t& sequence)
{
    rtc::message_vector batch;
    for (auto& p : packets) {
        p[17] = std::uint8_t(sequence >> 8);
        p[18] = std::uint8_t(sequence++);
        batch.push_back(rtc::make_message(reinterpret_cast<const std::byte*>(p.data()), p.size()));
    }
    return batch;
}

void BM_Demux(benchmark::State& state)
{
    Streams streams;
    auto demux = std::make_shared<jitsi::Jitsi::Demux>(&streams.routes);
    std::uint16_t sequence = 0;
    auto packets = streams.packets(sequence);
    const rtc::message_callback none = [](rtc::message_ptr) {};
    for (auto _ : state) {
        rtc::message_vector batch = batchOf(packets, sequence);
        kvn::test::routeBatch(*demux, batch);
        benchmark::DoNotOptimize(batch.size());
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["feedbacks"] = double(demux->twcc.feedbacks.load());
}
BENCHMARK(BM_Demux);

// The floor: the same batch made, each SSRC read and found.
void BM_SsrcLookupFloor(benchmark::State& state)
{
    Streams streams;
    std::uint16_t sequence = 0;
    auto packets = streams.packets(sequence);
    for (auto _ : state) {
        rtc::message_vector batch = batchOf(packets, sequence);
        for (const auto& message : batch) {
            const auto* b = reinterpret_cast<const std::uint8_t*>(message->data());
            const std::uint32_t ssrc = std::uint32_t(b[8]) << 24 | std::uint32_t(b[9]) << 16 | std::uint32_t(b[10]) << 8 | b[11];
            std::lock_guard lock(streams.routes.mediaMutex);
            benchmark::DoNotOptimize(streams.routes.videoReceivers.find(ssrc));
        }
        batch.clear();
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_SsrcLookupFloor);

}  // namespace

BENCHMARK_MAIN();
