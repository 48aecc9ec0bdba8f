#include "audio/denoiser.h"

#include "audio/fft.h"
#include "audio/finite_samples.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kvn {
namespace {

constexpr double kOffAmount = 0.0005;
constexpr int kHistoryFrames = 5;
constexpr int kQueueSize = 2048;  // power of two above the 1024 frames the queue can hold
constexpr double kSilentPower = 1e-12;
constexpr double kFloorRise = 1.0025;  // per frame: about 1 dB per second
// Input beyond +120 dBFS is limited so the float spectrum cannot overflow.
constexpr float kMaxSample = 1e6f;

double amount(double value)
{
    return std::clamp(finiteOr(value, 0.0), 0.0, 1.0);
}

float intake(float sample)
{
    return std::clamp(finiteOr0(sample), -kMaxSample, kMaxSample);
}

}  // namespace

Denoiser::Denoiser()
    : window_(kFrameSize),
      inputLeft_(kFrameSize),
      inputRight_(kFrameSize),
      overlapLeft_(kFrameSize),
      overlapRight_(kFrameSize),
      noiseFloor_(kBins),
      smoothedPower_(kBins),
      binGain_(kBins),
      history_(std::size_t(kHistoryFrames) * kBins),
      queueLeft_(kQueueSize),
      queueRight_(kQueueSize),
      spectrum_(kFrameSize)
{
    // Square root of a periodic Hann window: applied before and after the
    // transform it makes a Hann window, whose copies at a 512 hop sum to 1.
    for (int i = 0; i < kFrameSize; ++i)
        window_[i] = float(std::sqrt(0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * i / kFrameSize))));
}

void Denoiser::activate()
{
    std::fill(inputLeft_.begin(), inputLeft_.end(), 0.0f);
    std::fill(inputRight_.begin(), inputRight_.end(), 0.0f);
    std::fill(overlapLeft_.begin(), overlapLeft_.end(), 0.0f);
    std::fill(overlapRight_.begin(), overlapRight_.end(), 0.0f);
    std::fill(smoothedPower_.begin(), smoothedPower_.end(), 0.0f);
    std::fill(noiseFloor_.begin(), noiseFloor_.end(), 0.0f);
    std::fill(binGain_.begin(), binGain_.end(), 1.0f);
    std::fill(history_.begin(), history_.end(), 0.0f);
    historyIndex_ = 0;
    noiseSeeded_ = false;
    writeIndex_ = 0;
    hopCount_ = 0;
    frameCount_ = 0;
    // The pre-fill keeps the queue from running dry between frames (a frame
    // completes every 512 samples, blocks take 480): 512 frames of latency.
    queueHead_ = 0;
    queueCount_ = 0;
    for (int i = 0; i < kHop; ++i)
        pushOutput(0.0f, 0.0f);
    active_ = true;
}

void Denoiser::pushOutput(float left, float right)
{
    const int slot = (queueHead_ + queueCount_) & (kQueueSize - 1);
    queueLeft_[slot] = left;
    queueRight_[slot] = right;
    ++queueCount_;
}

void Denoiser::process(float* left, float* right, int frames, double denoise, double dereverb)
{
    denoise = amount(denoise);
    dereverb = amount(dereverb);
    if (denoise <= kOffAmount && dereverb <= kOffAmount) {
        if (active_) {
            active_ = false;
            frameCount_ = 0;
        }
        return;
    }
    if (!active_)
        activate();

    for (int i = 0; i < frames; ++i) {
        inputLeft_[writeIndex_] = intake(left[i]);
        inputRight_[writeIndex_] = intake(right[i]);
        writeIndex_ = (writeIndex_ + 1) & (kFrameSize - 1);
        if (++hopCount_ == kHop) {
            hopCount_ = 0;
            processFrame(denoise, dereverb);
        }
        // The pre-fill guarantees a waiting sample; the check is only a guard.
        if (queueCount_ > 0) {
            left[i] = queueLeft_[queueHead_];
            right[i] = queueRight_[queueHead_];
            queueHead_ = (queueHead_ + 1) & (kQueueSize - 1);
            --queueCount_;
        } else {
            left[i] = right[i] = 0.0f;
        }
    }
}

void Denoiser::processFrame(double denoise, double dereverb)
{
    // Oldest sample first; left and right share one transform.
    for (int k = 0; k < kFrameSize; ++k) {
        const int index = (writeIndex_ + k) & (kFrameSize - 1);
        spectrum_[k] = {inputLeft_[index] * window_[k], inputRight_[index] * window_[k]};
    }
    fft(spectrum_.data(), kFrameSize);
    ++frameCount_;

    updateGains(amount(denoise), amount(dereverb));

    // One real gain per bin for both channels, mirrored onto the negative
    // frequencies: the packed spectrum then still transforms back into two
    // real signals.
    spectrum_[0] *= binGain_[0];
    spectrum_[kFrameSize / 2] *= binGain_[kFrameSize / 2];
    for (int k = 1; k < kFrameSize / 2; ++k) {
        spectrum_[k] *= binGain_[k];
        spectrum_[kFrameSize - k] *= binGain_[k];
    }
    inverseFft(spectrum_.data(), kFrameSize);

    for (int k = 0; k < kFrameSize; ++k) {
        overlapLeft_[k] += spectrum_[k].real() * window_[k];
        overlapRight_[k] += spectrum_[k].imag() * window_[k];
    }
    for (int k = 0; k < kHop; ++k)
        pushOutput(overlapLeft_[k], overlapRight_[k]);
    std::copy(overlapLeft_.begin() + kHop, overlapLeft_.end(), overlapLeft_.begin());
    std::copy(overlapRight_.begin() + kHop, overlapRight_.end(), overlapRight_.begin());
    std::fill(overlapLeft_.begin() + kHop, overlapLeft_.end(), 0.0f);
    std::fill(overlapRight_.begin() + kHop, overlapRight_.end(), 0.0f);
}

void Denoiser::updateGains(double a, double b)
{
    const bool denoising = a > kOffAmount;
    const bool dereverbing = b > kOffAmount && frameCount_ > kHistoryFrames;
    const double overSubtraction = 2.0 * a + 1.0;
    const double noiseGainFloor = std::pow(10.0, -1.5 * a);  // down to −30 dB
    // The power a reverberation of 0.25 s to 1.2 s loses over five hops.
    const double reverbDecay = std::pow(10.0, -0.32 / (0.95 * b + 0.25));
    const double reverbGainFloor = std::pow(10.0, -(14.0 * b + 6.0) / 20.0);  // −6 dB to −20 dB
    const float* fiveBack = &history_[std::size_t((historyIndex_ + 1) % kHistoryFrames) * kBins];

    for (int k = 0; k < kBins; ++k) {
        // |L|² + |R|² from the packed transform: (|Z(k)|² + |Z(N−k)|²) / 2.
        const std::complex<float> z = spectrum_[k];
        const std::complex<float> mirror = spectrum_[(kFrameSize - k) & (kFrameSize - 1)];
        double power = (double(std::norm(z)) + double(std::norm(mirror))) * 0.5;
        if (frameCount_ > 1)
            power = 0.7 * smoothedPower_[k] + 0.3 * power;
        smoothedPower_[k] = float(power);

        double gain = 1.0;
        if (denoising) {
            // A floor never measured (the suppressor ran for dereverberation
            // alone until now) takes the present power, as on a first frame.
            if (!noiseSeeded_ || noiseFloor_[k] > power)
                noiseFloor_[k] = float(power);
            else
                noiseFloor_[k] = float(noiseFloor_[k] * kFloorRise);
            gain = power > kSilentPower ? std::max(1.0 - overSubtraction * noiseFloor_[k] / power, noiseGainFloor)
                                        : noiseGainFloor;
        }
        if (dereverbing) {
            const double reverb = reverbDecay * fiveBack[k];
            const double reverbGain = power > kSilentPower ? 1.0 - reverb / power : 1.0;
            gain = std::min(gain, std::max(reverbGain, reverbGainFloor));
        }
        // Fast rise, slower fall.
        binGain_[k] = float(gain > binGain_[k] ? 0.5 * binGain_[k] + 0.5 * gain : 0.8 * binGain_[k] + 0.2 * gain);
    }
    if (denoising)
        noiseSeeded_ = true;

    historyIndex_ = (historyIndex_ + 1) % kHistoryFrames;
    std::copy(smoothedPower_.begin(), smoothedPower_.end(), history_.begin() + std::ptrdiff_t(historyIndex_) * kBins);
}

}  // namespace kvn
