#pragma once
#include <array>
#include <atomic>

namespace kvn {

// What a compressor reports to the meters and its editor: written by the mix
// thread with one atomic store per value (the history index last), read by
// any thread without a lock (readers take the index first).
struct CompressorMeter {
    static constexpr int kHistory = 400;  // one entry per 10 ms block: 4 s

    CompressorMeter();

    std::atomic<float> reductionDb{0.0f};
    std::atomic<float> inputDb{-120.0f};
    std::atomic<float> outputDb{-120.0f};
    std::array<std::atomic<float>, kHistory> inputHistory;
    std::array<std::atomic<float>, kHistory> outputHistory;
    std::array<std::atomic<float>, kHistory> reductionHistory;
    std::atomic<int> historyIndex{0};  // the slot written last
};

}  // namespace kvn
