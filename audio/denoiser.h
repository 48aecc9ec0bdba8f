#pragma once
#include <complex>
#include <vector>

namespace kvn {

// Noise suppression and dereverberation of one input strip: a short-time
// spectral gain on 1024-sample frames with a 512 hop. Each bin's gain comes
// from a running minimum of its smoothed power (steady noise) and from the
// power five frames back, decayed (a reverberation tail). While active it
// delays the strip by exactly 1024 frames; while off it passes the block
// untouched with no delay. Audio mix thread only; every buffer is allocated
// at construction.
class Denoiser {
public:
    static constexpr int kFrameSize = 1024;
    static constexpr int kHop = 512;
    static constexpr int kBins = kFrameSize / 2 + 1;
    static constexpr int kLatencyFrames = 1024;

    Denoiser();

    // Processes a block in place with the amounts 0..1 (the input's settings
    // divided by 100; clamped). Both at most 0.0005 switches it off;
    // switching on starts from silence.
    void process(float* left, float* right, int frames, double denoise, double dereverb);

    // One spectral frame over the last 1024 input samples; process() runs it
    // every 512 samples.
    void processFrame(double denoise, double dereverb);

    bool active() const { return active_; }
    int frameCount() const { return frameCount_; }

private:
    void activate();
    void updateGains(double denoise, double dereverb);
    void pushOutput(float left, float right);

    bool active_ = false;
    std::vector<float> window_;
    std::vector<float> inputLeft_, inputRight_;
    std::vector<float> overlapLeft_, overlapRight_;
    std::vector<float> noiseFloor_, smoothedPower_, binGain_;
    std::vector<float> history_;  // 5 frames × kBins smoothed powers
    int historyIndex_ = 0;
    bool noiseSeeded_ = false;  // the noise floor holds a measurement
    // Processed samples waiting to go out: a FIFO that never holds more than
    // 1024 frames (512 of pre-fill plus one hop).
    std::vector<float> queueLeft_, queueRight_;
    int queueHead_ = 0;
    int queueCount_ = 0;
    int writeIndex_ = 0;
    int hopCount_ = 0;
    int frameCount_ = 0;
    // Both channels in one complex transform: left in the real parts, right
    // in the imaginary parts.
    std::vector<std::complex<float>> spectrum_;
};

}  // namespace kvn
