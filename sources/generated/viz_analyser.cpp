/*
 * Turns a stream of stereo samples into the levels the visualizer draws. push fills a ring for
 * each side and gathers peaks and sums of squares; analyse then takes the newest kSize samples
 * through a window and an FFT, folds the bins into bands, and applies smoothing, peak hold and the
 * VU meters. For the spectrogram it also adds a column to a picture. Levels run from 0 to 1
 * through levelOf. Nothing here locks, so push, analyse and the drawing must not overlap on one
 * analyser.
 */
#include "sources/generated/viz_analyser.h"

#include "audio/fft.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace kvn::gen {
namespace {

constexpr int kSpectrogramColumns = 512;
constexpr int kSpectrogramBands = 192;

struct Settings {
    std::string style;
    std::string channel;
    int bars;
    double smoothing;
    double gain;
    double range;
};

// Repeats the form's limits because stored parameters may lie outside them. The range is at least
// 10 since levelOf divides by it.
Settings settingsOf(const Params& params)
{
    return {.style = paramText(params, "style", "Spectrum Bars"),
            .channel = paramText(params, "channel", "Mix"),
            .bars = std::clamp(int(std::lround(paramNumber(params, "bars", 64))), 4, 256),
            .smoothing = std::clamp(paramNumber(params, "smoothing", 0.6), 0.0, 0.95),
            .gain = paramNumber(params, "gain", 0),
            .range = std::max(paramNumber(params, "range", 60), 10.0)};
}

// The band's value: the largest bin it covers, or between two bins for a
// band narrower than one.
float bandValue(const std::vector<float>& spectrum, double lo, double hi)
{
    const auto first = std::int64_t(std::floor(lo / VizAnalyser::kBinHz));
    const auto last = std::int64_t(std::ceil(hi / VizAnalyser::kBinHz));
    // A band from bin 3.2 to 6.5 takes the largest of bins 3 to 6. One from 3.2 to 3.6 reads at
    // its centre, 3.4: 0.6 of bin 3 plus 0.4 of bin 4. Without this, neighbouring narrow bands
    // would show equal steps.
    if (last - first > 1) {
        float value = 0;
        for (std::int64_t j = std::max<std::int64_t>(first, 0); j < std::min<std::int64_t>(last, 2048); ++j)
            value = std::max(value, spectrum[std::size_t(j)]);
        return value;
    }
    const double c = (lo + hi) / 2 / VizAnalyser::kBinHz;
    const auto j = std::clamp<std::int64_t>(std::int64_t(c), 0, 2046);
    const double f = c - double(j);
    return float(spectrum[std::size_t(j)] * (1 - f) + spectrum[std::size_t(j) + 1] * f);
}

// References to one side's fields, so that runMeter can update and reset them in place for left
// and right alike.
struct Meter {
    float& maxAbs;
    double& sumSq;
    double& vu;
    double& peak;
    double& hold;
    double& holdTime;
};

void runMeter(Meter m, std::uint64_t count, double gain, double range, double release, double dt, double clock)
{
    // The root of two makes a full-scale sine read 1, the same as its peak. With no new samples
    // the level is 0 and there is no division by zero.
    const double rms = count ? std::sqrt(m.sumSq / double(count)) * std::numbers::sqrt2 : 0.0;
    const double level = levelOf(rms, gain, range);
    const double pk = levelOf(m.maxAbs, gain, range);
    // A rise covers half the gap per pass, whatever dt is; a fall follows `release`, which does
    // depend on time.
    if (level > m.vu)
        m.vu += (level - m.vu) * 0.5;
    else
        m.vu = release * m.vu + (1 - release) * level;
    m.peak = std::max(m.peak - 0.8 * dt, pk);
    // The hold mark stays for 1.5 s after it was last reached, then sinks by half the scale per
    // second, but not below the current peak.
    if (m.peak >= m.hold) {
        m.hold = m.peak;
        m.holdTime = clock;
    } else if (clock - m.holdTime > 1.5) {
        m.hold = std::max(m.hold - 0.5 * dt, m.peak);
    }
    m.maxAbs = 0;
    m.sumSq = 0;
}

QColor blend(const QColor& from, const QColor& to, double e)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * e),
                            float(from.greenF() + (to.greenF() - from.greenF()) * e),
                            float(from.blueF() + (to.blueF() - from.blueF()) * e), 1.0f);
}

}  // namespace

// The floor of 1e-9 keeps the logarithm finite for silence. A value of 0.1 with gain 0 and range
// 60 is -20 dB and gives 40/60, about 0.67.
float levelOf(double value, double gain, double range)
{
    const float db = 20 * std::log10(float(std::max(value, 1e-9)));
    return float(std::clamp((db + gain + range) / range, 0.0, 1.0));
}

VizAnalyser::VizAnalyser()
{
    double sum = 0;
    for (std::size_t k = 0; k < kSize; ++k) {
        // A Hann window; its sum is kept because analyse divides by it to undo the loss of level.
        window[k] = float(0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(k) / double(kSize - 1)));
        sum += window[k];
    }
    windowSum = float(sum);
}

void VizAnalyser::push(const float* frames, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const float l = frames[2 * i];
        const float r = frames[2 * i + 1];
        left[writePos] = l;
        right[writePos] = r;
        writePos = (writePos + 1) % kRing;
        maxAbsLeft = std::max(maxAbsLeft, std::abs(l));
        maxAbsRight = std::max(maxAbsRight, std::abs(r));
        sumSqLeft += double(l) * l;
        sumSqRight += double(r) * r;
    }
    // Both meters share this count. It and the sums grow until the next analyse, even when the
    // ring has wrapped and overwritten older samples.
    sampleCount += count;
}

void VizAnalyser::analyse(const Params& params, double dt)
{
    const Settings s = settingsOf(params);
    std::vector<std::complex<float>> x(kSize);
    for (std::size_t i = 0; i < kSize; ++i) {
        // Runs from the oldest to the newest of the last kSize samples. kRing is added before the
        // subtraction so that the unsigned index cannot wrap.
        const std::size_t slot = (writePos + kRing + i - kSize) % kRing;
        const float sample = s.channel == "Left"    ? left[slot]
                             : s.channel == "Right" ? right[slot]
                                                    : (left[slot] + right[slot]) * 0.5f;
        x[i] = {sample * window[i], 0.0f};
    }
    fft(x);
    // Doubling makes up for the half of a real signal's energy that falls in the mirrored bins, so
    // a sine of amplitude 1 on a bin reads about 1.
    for (std::size_t k = 0; k < kBins; ++k)
        spectrum[k] = 2 * std::hypot(x[k].real(), x[k].imag()) / windowSum;

    const std::size_t n = std::size_t(s.style == "Spectrogram" ? kSpectrogramBands : s.bars);
    if (bands.size() != n) {
        bands.resize(n, 0.0f);
        bandPeaks.resize(n, 0.0f);
        bandPeakTimes.resize(n, 0.0);
    }
    const double minFreq = std::clamp(paramNumber(params, "minFreq", 30), 5.0, 20000.0);
    double maxFreq = paramNumber(params, "maxFreq", 16000);
    maxFreq = maxFreq > 24000 ? 24000 : std::max(maxFreq, 2 * minFreq);
    const bool logScale = paramBool(params, "log", true);
    bandLevels.resize(n, 0.0f);
    for (std::size_t b = 0; b < n; ++b) {
        const double from = double(b) / double(n), to = double(b + 1) / double(n);
        // From 30 to 16000 Hz, the middle of the logarithmic scale is about 693 Hz; on the linear
        // scale it is 8015 Hz.
        const double lo = logScale ? minFreq * std::pow(maxFreq / minFreq, from) : minFreq + (maxFreq - minFreq) * from;
        const double hi = logScale ? minFreq * std::pow(maxFreq / minFreq, to) : minFreq + (maxFreq - minFreq) * to;
        bandLevels[b] = levelOf(bandValue(spectrum, lo, hi), s.gain, s.range);
    }

    clock += dt;
    // Scales the decay to the time passed: smoothing 0.6 keeps 0.6 per pass at 30 passes a second
    // and about 0.77 at 60, so bars fall equally fast.
    const double release = std::pow(s.smoothing, 30 * std::max(dt, 0.0));
    for (std::size_t b = 0; b < n; ++b) {
        // Bands rise faster than they fall: with smoothing 0.6 a rise covers 0.7 of the gap in one
        // pass.
        if (bandLevels[b] > bands[b])
            bands[b] += float((1 - s.smoothing * 0.5) * (bandLevels[b] - bands[b]));
        else
            bands[b] = float(release * bands[b] + (1 - release) * bandLevels[b]);
        if (bands[b] >= bandPeaks[b]) {
            bandPeaks[b] = bands[b];
            bandPeakTimes[b] = clock;
        } else if (clock - bandPeakTimes[b] > 0.6) {
            bandPeaks[b] = std::max(float(bandPeaks[b] - 0.7 * dt), bands[b]);
        }
    }
    runMeter({maxAbsLeft, sumSqLeft, vuLeft, peakLeft, holdLeft, holdTimeLeft}, sampleCount, s.gain, s.range, release,
             dt, clock);
    runMeter({maxAbsRight, sumSqRight, vuRight, peakRight, holdRight, holdTimeRight}, sampleCount, s.gain, s.range,
             release, dt, clock);
    // Cleared after both meters have run, since each divides its own sum by it.
    sampleCount = 0;
    if (s.style == "Spectrogram")
        addColumn(params);
}

void VizAnalyser::addColumn(const Params& params)
{
    const int n = int(bandLevels.size());
    // A change of size starts an empty picture. Otherwise the picture is a ring of columns, and
    // `column` is the next one to be overwritten.
    if (spectrogram.width() != kSpectrogramColumns || spectrogram.height() != n) {
        spectrogram = QImage(kSpectrogramColumns, std::max(n, 1), QImage::Format_ARGB32_Premultiplied);
        spectrogram.fill(Qt::transparent);
        column = 0;
    }
    const QColor c1 = paramColour(params, "colour1", QColor(0x00, 0xE5, 0xFF));
    const QColor c2 = paramColour(params, "colour2", QColor(0x7C, 0x4D, 0xFF));
    const QColor bg = paramColour(params, "background", QColor(0, 0, 0, 0));
    for (int b = 0; b < n; ++b) {
        const double v = bandLevels[std::size_t(b)];
        QColor colour;
        // The pieces meet without a jump: colour1 is full at 0.5, colour2 is reached at 0.85 and
        // white at 1. Below 0.5, colour1 fades in from nothing or from the background: at 0.25 it
        // has half its strength.
        if (v < 0.5) {
            const double e = 2 * v;
            colour = c1;
            colour.setAlphaF(float(c1.alphaF() * e));
            if (bg.alpha() > 0)
                colour = blend(bg, c1, e);
        } else if (v < 0.85) {
            colour = blend(c1, c2, (v - 0.5) / 0.35);
        } else {
            colour = blend(c2, Qt::white, (v - 0.85) / 0.15);
        }
        // Rows count from the top, so the index is turned round to put the lowest band at the
        // bottom. The image format expects premultiplied colour.
        spectrogram.setPixel(column, n - 1 - b, qPremultiply(colour.rgba()));
    }
    column = (column + 1) % kSpectrogramColumns;
}

}  // namespace kvn::gen
