#pragma once
#include <array>
#include <atomic>
#include <complex>
#include <vector>

namespace kvn {

// The last 4096 mono samples of a strip and their smoothed 2048-bin spectrum
// for the equaliser editor's graph. The mix thread pushes, the GUI thread
// reads, without a lock: a spectrum taken across a push mixes two adjacent
// moments, nothing worse.
class SpectrumScope {
public:
    static constexpr int kSize = 4096;
    static constexpr int kBins = 2048;  // bin i stands for i × 48000 / 4096 Hz

    SpectrumScope();
    SpectrumScope(const SpectrumScope&) = delete;
    SpectrumScope& operator=(const SpectrumScope&) = delete;

    // Mix thread: appends (left + right) / 2 of every frame.
    void push(const float* left, const float* right, int frames);

    // GUI thread (one editor at a time): updates the smoothed levels (dB)
    // from the current samples and returns a copy. Levels rise at once and
    // fall 15 % of the way per read.
    std::vector<float> spectrumDb();

private:
    std::array<std::atomic<float>, kSize> ring_;
    std::atomic<int> writeIndex_{0};
    std::vector<float> spectrumDb_;                 // GUI thread only
    std::vector<std::complex<float>> transform_;    // GUI thread only
};

}  // namespace kvn
