// How late sleepUntil wakes for 10 ms deadlines (the audio mix thread's pace).
#include "platform/thread_qos.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace {

std::int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void BM_SleepUntilLateness10ms(benchmark::State& state)
{
    kvn::setThreadQos(static_cast<int>(state.range(0)));
    std::vector<double> lateUs;
    std::int64_t deadline = nowNs();
    for (auto _ : state) {
        // Each deadline follows from the previous one, not from the time of waking, so one late
        // wake does not push the later deadlines back.
        deadline += 10'000'000;
        kvn::sleepUntil(deadline);
        lateUs.push_back(double(nowNs() - deadline) / 1000.0);
    }
    std::sort(lateUs.begin(), lateUs.end());
    // Needs the sorted list. With 300 samples, 0.50 picks index 150 and 0.99 picks index 297; the
    // min keeps a p of 1 on the last sample.
    auto pct = [&](double p) { return lateUs[std::min(lateUs.size() - 1, size_t(p * lateUs.size()))]; };
    state.counters["late_p50_us"] = pct(0.50);
    state.counters["late_p99_us"] = pct(0.99);
    state.counters["late_max_us"] = lateUs.back();
}
BENCHMARK(BM_SleepUntilLateness10ms)->Arg(kvn::ThreadWorker)->Arg(kvn::ThreadAudio)->Iterations(300)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
