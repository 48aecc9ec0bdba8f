/*
 * Keeps the latest samples in a ring of atomics and turns them into a smoothed spectrum on
 * request. push writes samples and then publishes the write index; spectrumDb reads that index,
 * copies the ring in time order through the window, transforms it and blends the result into the
 * levels of the previous read. The smoothing therefore advances per read, not with time.
 */
#include "audio/frequency_scope.h"

#include "audio/fft.h"
#include "audio/finite_samples.h"

#include <cmath>
#include <numbers>

namespace kvn {
namespace {

// Symmetric Hann window over the 4096 points, in single precision.
const std::array<float, SpectrumScope::kSize>& scopeWindow()
{
    // Built on the first call, which comes from spectrumDb, so push never pays for the cosines.
    static const std::array<float, SpectrumScope::kSize> window = [] {
        std::array<float, SpectrumScope::kSize> w{};
        for (int i = 0; i < SpectrumScope::kSize; ++i)
            w[i] = (1.0f - std::cos(2.0f * std::numbers::pi_v<float> * float(i) / float(SpectrumScope::kSize - 1)))
                   / 2.0f;
        return w;
    }();
    return window;
}

constexpr float kScopeStartDb = -120.0f;
constexpr float kScopeSilenceDb = -180.0f;
constexpr float kScopeFall = 0.85f;  // share of the stored level kept per read when falling

}  // namespace

SpectrumScope::SpectrumScope()
{
    for (std::atomic<float>& sample : ring_)
        sample.store(0.0f, std::memory_order_relaxed);
}

void SpectrumScope::push(const float* left, const float* right, int frames)
{
    int index = writeIndex_.load(std::memory_order_relaxed);
    for (int i = 0; i < frames; ++i) {
        ring_[index].store(finiteOr0((left[i] + right[i]) * 0.5f), std::memory_order_relaxed);
        // The mask wraps 4095 + 1 to 0 and works only while kSize is a power of two.
        index = (index + 1) & (kSize - 1);
    }
    writeIndex_.store(index, std::memory_order_release);
}

std::vector<float> SpectrumScope::spectrumDb()
{
    const std::array<float, kSize>& window = scopeWindow();
    // The index names the next slot to be written, which holds the oldest sample. The acquire
    // pairs with the release in push, so the samples stored before that index are visible here.
    const int start = writeIndex_.load(std::memory_order_acquire);
    transform_.resize(kSize);
    for (int i = 0; i < kSize; ++i)
        transform_[i] = {ring_[(start + i) & (kSize - 1)].load(std::memory_order_relaxed) * window[i], 0.0f};
    fft(transform_);

    if (spectrumDb_.size() != std::size_t(kBins))
        spectrumDb_.assign(kBins, kScopeStartDb);
    for (int i = 0; i < kBins; ++i) {
        // A full-scale sine on a bin reads 0 dB: the window's coherent gain
        // halves the n/2 of the transform.
        const float magnitude = std::abs(transform_[i]) / 1024.0f;
        const float level = magnitude <= 1e-9f ? kScopeSilenceDb : 20.0f * std::log10(magnitude);
        float& stored = spectrumDb_[i];
        // Falling from -20 to -60 dB gives 0.85 * -20 + 0.15 * -60 = -26 dB.
        stored = level > stored ? level : kScopeFall * stored + (1.0f - kScopeFall) * level;
    }
    return spectrumDb_;
}

}  // namespace kvn
