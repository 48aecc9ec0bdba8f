// Demux::incoming per packet with 8 video slots (the packets for the last
// slot, the longest search) beside the floor: reading the SSRC and
// handing the packet to the same receiver directly. The receivers are
// stopped, so decoding is not measured here.
#include "tests/support/routed_batch.h"
#include "meetings/media/video_receiver.h"
#include "meetings/teams/teams_demux.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kvn;

// Builds a 1100-byte RTP packet: 0x80 is version 2 with no padding, extension or CSRC entries, so
// the header is 12 bytes and the 0x11 filling after it is payload.
rtc::message_ptr packet(std::uint32_t ssrc, std::uint16_t sequence)
{
    std::vector<std::uint8_t> bytes(1100, 0x11);
    bytes[0] = 0x80;
    bytes[1] = 102;
    bytes[2] = std::uint8_t(sequence >> 8);
    bytes[3] = std::uint8_t(sequence);
    // The SSRC goes in big-endian, highest byte first: 1007 (0x3EF) becomes 00 00 03 EF in bytes 8
    // to 11.
    for (int i = 0; i < 4; ++i)
        bytes[8 + i] = std::uint8_t(ssrc >> (24 - 8 * i));
    return rtc::make_message(reinterpret_cast<const std::byte*>(bytes.data()), bytes.size());
}

struct Slots {
    Slots()
    {
        // Slot i takes the ids 1000 + i and 2000 + i, so the 1007 used by both benchmarks belongs
        // to the eighth and last slot.
        for (int i = 0; i < 8; ++i) {
            auto video = std::make_shared<telemost::VideoReceiver>("slot", [](const std::string&, std::uint64_t, AVFrame*) {});
            video->stop();
            slots.slots.push_back({std::uint32_t(1000 + i), std::uint32_t(2000 + i), video});
        }
    }
    teams::MediaSlots slots;
};

void DemuxIncoming(benchmark::State& state)
{
    Slots rig;
    // The demux gets a plain pointer to the slots, so rig is declared before it and is destroyed
    // after it.
    auto demux = std::make_shared<teams::Teams::Demux>(&rig.slots);
    demux->twccId = 0;
    const rtc::message_ptr last = packet(1007, 1);
    rtc::message_vector batch;
    for (auto _ : state) {
        // Copies a shared pointer, not the 1100 bytes; the floor refills its batch the same way,
        // so both figures carry this cost.
        batch.assign(1, last);
        kvn::test::routeBatch(*demux, batch);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(DemuxIncoming);

void Floor(benchmark::State& state)
{
    Slots rig;
    const rtc::message_ptr last = packet(1007, 1);
    const std::shared_ptr<telemost::VideoReceiver>& receiver = rig.slots.slots.back().receiver;
    rtc::message_vector batch;
    for (auto _ : state) {
        batch.assign(1, last);
        const auto* b = reinterpret_cast<const std::uint8_t*>(batch[0]->data());
        // The assembled SSRC is otherwise unused; without DoNotOptimize the compiler could drop
        // the read that the floor is meant to include.
        benchmark::DoNotOptimize(std::uint32_t(b[8]) << 24 | std::uint32_t(b[9]) << 16 | std::uint32_t(b[10]) << 8 | b[11]);
        receiver->push(b, batch[0]->size());
        batch.clear();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Floor);

}  // namespace

BENCHMARK_MAIN();
