// Data-channel throughput over loopback: 200 messages of 16 KiB on one
// reliable, ordered channel between two connections of this process (ICE,
// DTLS and SCTP all the way, on real sockets), timed from the first send
// to the last arrival. Beside it aiortc's on the same messages
// (rtc_channel_aiortc.py: two aiortc connections in one process).
#include "platform/rtc/rtc.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <thread>

namespace {

using namespace kvn::rtc;

constexpr int kMessages = 200;
constexpr size_t kSize = 16 * 1024;

// Polls on the calling thread once a millisecond for up to 20 seconds. The condition is tested
// before the deadline, so one that already holds returns true without sleeping, and false means
// the time ran out.
bool waitUntil(const std::function<bool()>& ready)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void BM_DataChannelThroughput(benchmark::State& state)
{
    Configuration config;
    config.bindAddress = "127.0.0.1";
    config.disableAutoNegotiation = true;
    PeerConnection a(config), b(config);
    std::mutex mutex;
    std::condition_variable arrivedAll;
    int arrived = 0;
    std::shared_ptr<DataChannel> theirs;
    b.onDataChannel([&](std::shared_ptr<DataChannel> channel) {
        channel->onMessage([&](message_variant) {
            std::lock_guard lock(mutex);
            if (++arrived == kMessages)
                arrivedAll.notify_all();
        });
        // The count and this pointer are set from the connection's callbacks, hence the lock.
        // Keeping the channel here lets it outlive this callback and lets its handlers be cleared
        // at the end.
        std::lock_guard lock(mutex);
        theirs = std::move(channel);
    });
    auto channel = a.createDataChannel("bench");
    a.setLocalDescription(Description::Type::Offer);
    // The descriptions are handed over once and no candidates are passed on afterwards, so
    // gathering has to finish first for the SDP to carry them. The answer below waits in the same
    // way.
    waitUntil([&] { return a.gatheringState() == PeerConnection::GatheringState::Complete; });
    b.setRemoteDescription(Description(a.localDescription()->generateSdp(), Description::Type::Offer));
    b.setLocalDescription(Description::Type::Answer);
    waitUntil([&] { return b.gatheringState() == PeerConnection::GatheringState::Complete; });
    a.setRemoteDescription(Description(b.localDescription()->generateSdp(), Description::Type::Answer));
    if (!waitUntil([&] { return channel->isOpen(); })) {
        state.SkipWithError("the channel did not open");
        return;
    }
    const binary payload(kSize);
    for (auto _ : state) {
        {
            // Reset before the first send: the handler notifies only when the count is exactly
            // kMessages, so a count left from the last round would never hit it again.
            std::lock_guard lock(mutex);
            arrived = 0;
        }
        for (int i = 0; i < kMessages; ++i)
            channel->send(payload);
        // The predicate is tested before sleeping, so arrivals that finish before this wait begins
        // are not missed.
        std::unique_lock lock(mutex);
        if (!arrivedAll.wait_for(lock, std::chrono::seconds(60), [&] { return arrived == kMessages; })) {
            state.SkipWithError("not every message arrived");
            break;
        }
    }
    // Each iteration counts 200 * 16384 = 3,276,800 bytes of payload, without protocol overhead.
    state.SetBytesProcessed(int64_t(state.iterations()) * kMessages * int64_t(kSize));
    // The message handler refers to the mutex, counter and condition variable, which are destroyed
    // before the connections because they were declared after them.
    if (theirs)
        theirs->resetCallbacks();
    a.close();
    b.close();
}
// Wall time, because this thread mostly waits while the transfer goes on and its CPU time would
// flatter the rate.
BENCHMARK(BM_DataChannelThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AiortcDataChannelThroughput(benchmark::State& state)
{
    const std::string command = std::string("/usr/bin/python3 ") + KVN_BENCH_AIORTC + " " + std::to_string(kMessages) +
                                " " + std::to_string(kSize) + " 5 2>/dev/null";
    for (auto _ : state) {
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        while (pipe && fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        if (pipe)
            pclose(pipe);
        // With exceptions off, empty or broken output gives a discarded value, which is not an
        // object, so a failed popen also ends in the skip below.
        const auto result = nlohmann::json::parse(out, nullptr, false);
        if (!result.is_object() || !result.contains("seconds")) {
            state.SkipWithError("aiortc gave no figure (is python3-aiortc installed?)");
            return;
        }
        // The fastest of its rounds: its own best, against each of ours.
        double best = 1e9;
        for (const auto& seconds : result["seconds"])
            best = std::min(best, seconds.get<double>());
        // The script's own figure is reported, so starting Python and connecting the process pipe
        // stay out of the time.
        state.SetIterationTime(best);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMessages * int64_t(kSize));
}
BENCHMARK(BM_AiortcDataChannelThroughput)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
