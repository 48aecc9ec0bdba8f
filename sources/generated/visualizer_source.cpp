// The running Audio Visualizer: its tap, the analysis once per render pass,
// the idle rule that stops pictures once a silent source has come to rest,
// and the Add Input page's preview over a demo signal.
#include "sources/generated/visualizer_source.h"

#include "app/engine_host.h"
#include "audio/audio_tap.h"
#include "model/input_state.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

namespace kvn::gen {
namespace {

// Whether any of the newest 2048 frames of the rings is audible.
bool ringsSilent(const VizAnalyser& a)
{
    // writePos is the next slot to be written, so counting back starts at 1. Adding kRing first
    // keeps the unsigned subtraction from wrapping. The result is true when both sides stay within
    // 0.00001, which is -100 dB.
    for (std::size_t i = 1; i <= 2048; ++i) {
        const std::size_t slot = (a.writePos + VizAnalyser::kRing - i) % VizAnalyser::kRing;
        if (std::abs(a.left[slot]) > 0.00001f || std::abs(a.right[slot]) > 0.00001f)
            return false;
    }
    return true;
}

// Adds up the levels that can still be falling on screen. None is negative, so a sum near zero
// means that the bars, meters and held peaks have all come to rest.
double activity(const VizAnalyser& a)
{
    double sum = a.vuLeft + a.vuRight + a.holdLeft + a.holdRight;
    for (const float band : a.bands)
        sum += band;
    for (const float peak : a.bandPeaks)
        sum += peak;
    return sum;
}

}  // namespace

VisualizerSource::VisualizerSource(const InputState& input, EngineHost* host)
    : GenSource(input, host), tap_(host ? host->audioTaps() : nullptr)
{
    setSource(paramText(parseParams(vizSchema(), paramsOf(input)), "source", "Master"));
}

VisualizerSource::~VisualizerSource()
{
    // The worker must stop before the tap is closed and the members go, since its passes use both
    // the tap and the analyser.
    stopWorker();
    std::lock_guard lock(tapMutex_);
    tap_.close();
}

void VisualizerSource::setSource(const std::string& name)
{
    std::lock_guard lock(tapMutex_);
    tap_.set(name);
}

// Hands out a shared pointer, so the worker can drain the tap without the lock while setSource
// swaps in another.
std::shared_ptr<AudioTap> VisualizerSource::currentTap() const
{
    std::lock_guard lock(tapMutex_);
    return tap_.current();
}

void VisualizerSource::applyParams(const Params&, const Params& newParams)
{
    setSource(paramText(parseParams(vizSchema(), newParams), "source", "Master"));
}

// Draining and analysing happen here and not in render, so levels keep falling and sound keeps
// being taken even on passes that draw nothing.
bool VisualizerSource::needsRedraw(const Params& rawParams, double t, std::int64_t, bool changed)
{
    const Params params = parseParams(vizSchema(), rawParams);
    if (const std::shared_ptr<AudioTap> tap = currentTap())
        drainTap(*tap, [this](const float* frames, std::size_t count) { analyser_.push(frames, count); });
    // The first pass counts as one frame. Later steps are held to 0..0.5 s, so a clock that jumps
    // back or a long stall cannot upset the decay.
    const double dt = lastTime_ < 0 ? 1 / std::max(fps(), 1.0) : std::clamp(t - lastTime_, 0.0, 0.5);
    lastTime_ = t;
    analyser_.analyse(params, dt);
    const bool idle = activity(analyser_) < 0.001 && ringsSilent(analyser_)
                      && paramText(params, "style", "Spectrum Bars") != "Spectrogram";
    // The first idle pass still draws, which leaves the resting picture on screen; from the second
    // idle pass on, nothing is drawn until something changes.
    const bool redraw = changed || !idle || !wasIdle_;
    wasIdle_ = idle;
    return redraw;
}

bool VisualizerSource::render(QImage& picture, const Params& rawParams, double, std::int64_t, bool)
{
    QPainter painter(&picture);
    drawVisualizer(analyser_, painter, picture.width(), picture.height(), parseParams(vizSchema(), rawParams));
    return true;
}

QImage vizPreview(const Json& rawValues, QSize size, double seconds)
{
    // All previews share this state, so the lock is held through the drawing as well.
    static std::mutex mutex;
    static VizAnalyser analyser;
    static double demoTime = -1;
    static std::uint32_t noiseState = 1;
    std::lock_guard lock(mutex);
    const Params values = parseParams(vizSchema(), rawValues);
    const double now = seconds;
    // On the first call, a clock that went back or a gap of over a second, start again 66 ms ago.
    // This limits the work to about 3168 frames instead of the whole gap.
    if (demoTime < 0 || demoTime > now || now - demoTime > 1)
        demoTime = now - 0.066;
    const double dt = now - demoTime;
    const auto n = std::size_t(std::max(std::trunc(dt * 48000), 0.0));
    std::vector<float> frames(n * 2);
    constexpr double tau = 2 * std::numbers::pi;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = demoTime + double(i) / 48000;
        const double kick = 0.5 * std::exp(-9 * std::fmod(t, 0.5)) * std::sin(tau * 55 * t);
        const double tones = 0.12 * std::sin(tau * 220 * t) + 0.08 * std::sin(tau * 277 * t) + 0.07 * std::sin(tau * 330 * t);
        const double sweep = 0.05 * std::sin(tau * (900 + 400 * std::sin(t)) * t);
        const double c = kick + tones + sweep;
        noiseState = noiseState * 1664525u + 1013904223u;
        // The quarter-second offset puts the noise bursts halfway between the kicks, which start
        // every half second.
        const double noise =
            (double(noiseState >> 9) * std::ldexp(1.0, -23) - 1) * 0.06 * std::exp(-30 * std::fmod(t + 0.25, 0.5));
        frames[2 * i] = float(c + noise);
        frames[2 * i + 1] = float(0.9 * c + noise);
    }
    analyser.push(frames.data(), n);
    analyser.analyse(values, dt);
    demoTime = now;
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    drawVisualizer(analyser, painter, picture.width(), picture.height(), values);
    return picture;
}

}  // namespace kvn::gen
