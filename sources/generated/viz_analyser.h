#pragma once
// What the Audio Visualizer draws, made from a stream of 48 kHz stereo
// float frames: smoothed spectrum bands with peak hold (a Hann-windowed
// 4096-point transform of the newest frames), RMS and peak meters with hold
// per channel, and a scrolling spectrogram picture. All levels share one
// scale: (dBFS + gain + range) / range, clamped to 0..1.
//
// One thread per analyser (an input's render worker, or the preview under
// its mutex): push, analyse and drawing never overlap. No allocation per
// sample.
#include "sources/generated/params.h"

#include <QImage>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvn::gen {

struct VizAnalyser {
    static constexpr std::size_t kRing = 16384;
    static constexpr std::size_t kSize = 4096;  // frames per transform
    static constexpr std::size_t kBins = 2048;
    static constexpr double kBinHz = 48000.0 / 4096;

    VizAnalyser();

    // Appends interleaved (left, right) frames.
    void push(const float* frames, std::size_t count);
    // One analysis step covering `dt` seconds.
    void analyse(const Params& params, double dt);
    // One spectrogram column from the measured band levels.
    void addColumn(const Params& params);

    std::vector<float> left = std::vector<float>(kRing);
    std::vector<float> right = std::vector<float>(kRing);
    std::uint64_t writePos = 0;  // the slot the next frame goes to
    std::vector<float> window = std::vector<float>(kSize);
    float windowSum = 1;
    std::vector<float> spectrum = std::vector<float>(kBins);
    std::vector<float> bandLevels;  // measured, before smoothing
    std::vector<float> bands;       // smoothed, drawn
    std::vector<float> bandPeaks;
    std::vector<double> bandPeakTimes;
    double clock = 0;  // the sum of the time steps analysed
    float maxAbsLeft = 0, maxAbsRight = 0;
    double sumSqLeft = 0, sumSqRight = 0;
    std::uint64_t sampleCount = 0;
    double vuLeft = 0, vuRight = 0;
    double peakLeft = 0, peakRight = 0;
    double holdLeft = 0, holdRight = 0;
    double holdTimeLeft = 0, holdTimeRight = 0;
    QImage spectrogram;  // 512 columns x one row per band; null until the first column
    int column = 0;      // written next; the oldest shown
};

// The band level of a magnitude: (20·log10(max(value, 1e-9)) + gain + range) / range in 0..1.
float levelOf(double value, double gain, double range);

}  // namespace kvn::gen
