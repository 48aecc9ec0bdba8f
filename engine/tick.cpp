// The per-frame tick: every time-based effect moves on, every source does its
// frame's work, and the frame's render plan goes to the compositor. Triggers
// fired on the way may add or remove inputs, so inputs are walked by a copy
// of their keys and looked up again after every call that can change the show.
#include "engine/engine.h"

#include "audio/audio_engine.h"
#include "audio/strip_meters.h"
#include "engine/audio_function_steps.h"
#include "engine/status_alerts.h"
#include "model/input_types.h"
#include "model/store.h"
#include "render/compositor.h"
#include "sources/source.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {
constexpr double kTouchMs = 66.0;
constexpr double kStatisticsMs = 1000.0;
constexpr double kStatisticsGapMs = 5000.0;

double roundTo(double value, double scale) { return std::round(value * scale) / scale; }

// The input stored under `key`, trying list position `hint` first.
InputState* inputAt(Store& store, std::size_t hint, const std::string& key)
{
    if (hint < store.state.inputs.size() && store.state.inputs[hint].key == key)
        return &store.state.inputs[hint];
    return store.inputByKey(key);
}

void copyKeys(const std::vector<InputState>& inputs, std::vector<std::string>& keys)
{
    keys.resize(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        keys[i] = inputs[i].key;
}

// A virtual input shows its source input's playback and signal.
bool mirrorSourceInput(InputState& input, const InputState& from)
{
    if (input.position == from.position && input.duration == from.duration && input.state == from.state &&
        input.selectedIndex == from.selectedIndex && input.width == from.width && input.height == from.height &&
        input.fps == from.fps && input.interlaced == from.interlaced &&
        input.audioSourceChannels == from.audioSourceChannels)
        return false;
    input.position = from.position;
    input.duration = from.duration;
    input.state = from.state;
    input.selectedIndex = from.selectedIndex;
    input.width = from.width;
    input.height = from.height;
    input.fps = from.fps;
    input.interlaced = from.interlaced;
    input.audioSourceChannels = from.audioSourceChannels;
    return true;
}

// A playing source's position, duration and running state into its input.
bool mirrorPlayback(InputState& input, Source& source)
{
    bool changed = false;
    const double position = source.position();
    const double duration = source.duration();
    if (std::abs(position - input.position) > 1.0 || (duration > 0 && duration != input.duration)) {
        input.position = position;
        if (duration > 0)
            input.duration = duration;
        changed = true;
    }
    if (source.isPlaying() && input.state != "Running") {
        input.state = "Running";
        changed = true;
    }
    return changed;
}

std::array<float, 2> levels(const MeterPair& pair) { return {pair[0].load(), pair[1].load()}; }
}  // namespace

// GUI thread; callers catch and log what it throws.
void Engine::tick(double now)
{
    ++tickCount_;
    bool changed = false;
    bool mixChanged = false;

    changed |= advanceTransitions(now);
    changed |= advanceOverlays(now);
    if (advanceFadeToBlack(now))
        changed = mixChanged = true;
    if (advanceValueFades(now))
        changed = mixChanged = true;
    changed |= tickInputs(now);

    computeTally();
    checkInputHealth(now);
    chooseGenlockInput();

    submitPlan();
    readMeters();

    checkAlerts(now);
    if (mixChanged)
        applyMixConfig();
    Q_EMIT frameRendered();
    if (tickCount_ % 2 == 0)
        publishActs();

    if (now - lastStatistics_ >= kStatisticsMs) {
        updateStatistics(now);
        changed = true;
    }
    if (changed && now - lastTouch_ > kTouchMs) {
        lastTouch_ = now;
        store_->touch();
    }
}

bool Engine::advanceTransitions(double now)
{
    if (transitionRuns.empty())
        return false;
    bool changed = false;
    // Finishing a run changes the map.
    const std::map<std::string, Run> runs = transitionRuns;
    for (const auto& [mix, run] : runs) {
        if (run.manual)
            continue;
        changed = true;
        // An earlier run's switch may have finished this one, or its
        // triggers replaced it or handed it to the T-bar.
        const auto live = transitionRuns.find(mix);
        if (live == transitionRuns.end() || live->second.manual)
            continue;
        const Run& current = live->second;
        const double position = std::min((now - current.start) / std::max(current.duration, 1.0), 1.0);
        live->second.position = position;
        if (mix == "main")
            store_->state.transitionProgress = position;
        if (position >= 1)
            finishRun(mix, live->second);
    }
    return changed;
}

bool Engine::advanceOverlays(double now)
{
    bool changed = false;
    for (int channel = 0; channel < int(overlayAnimations.size()); ++channel) {
        OverlayAnimation& animation = overlayAnimations[std::size_t(channel)];
        if (!animation.active)
            continue;
        std::vector<OverlayState>& overlays = store_->state.overlays;
        if (std::size_t(channel) >= overlays.size())
            break;
        OverlayState& overlay = overlays[std::size_t(channel)];
        if (overlay.phase == "in" || overlay.phase == "out") {
            const double progress =
                animation.duration > 0 ? std::min((now - animation.start) / animation.duration, 1.0) : 1.0;
            overlay.progress = progress;
            changed = true;
            if (progress >= 1) {
                if (overlay.phase == "out") {
                    overlayOff(channel);
                    continue;
                }
                overlay.phase = "on";
                animation.onSince = now;
            }
        }
        if (overlay.phase != "on")
            continue;
        const std::vector<TransitionSlot>& settings = store_->state.overlaySettings;
        if (std::size_t(channel) >= settings.size())
            continue;
        double autoOut = settings[std::size_t(channel)].duration;
        if (settings[std::size_t(channel)].durationFrames)
            autoOut = autoOut / frameRate_ * 1000.0;
        if (autoOut > 0 && animation.onSince > 0 && now - animation.onSince >= autoOut)
            overlayOut(channel);
    }
    return changed;
}

bool Engine::advanceFadeToBlack(double now)
{
    FadeToBlackRun& run = fadeToBlackRun;
    if (!run.active)
        return false;
    const double k = std::min((now - run.start) / std::max(run.duration, 1.0), 1.0);
    store_->state.fadeLevel = run.from + (run.to - run.from) * k;
    if (k >= 1)
        run.active = false;
    return true;
}

bool Engine::advanceValueFades(double now)
{
    if (valueFades.empty())
        return false;
    std::vector<ValueFade> remaining;
    for (const ValueFade& fade : valueFades) {
        const double k = fade.duration > 0 ? std::min((now - fade.start) / fade.duration, 1.0) : 1.0;
        const double value = roundTo(fade.from + (fade.to - fade.from) * k, 100);
        if (fade.kind == 0) {
            if (InputState* input = store_->inputByKey(fade.target))
                input->audio.volume = value;
        } else if (fade.kind == 1) {
            store_->state.audio.master.volume = value;
        } else if (fade.kind == 2 && !fade.target.empty()) {
            busOfLetter(store_->state.audio, fade.target.front()).volume = value;
        }
        if (k < 1)
            remaining.push_back(fade);
    }
    valueFades = std::move(remaining);
    return true;
}

bool Engine::tickInputs(double now)
{
    bool changed = false;
    std::vector<std::string> keys;
    copyKeys(store_->state.inputs, keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        InputState* input = inputAt(*store_, i, keys[i]);
        if (!input)
            continue;  // removed by a trigger earlier in this tick
        if (!input->virtualOf.empty()) {
            if (const InputState* from = store_->inputByKey(input->virtualOf))
                changed |= mirrorSourceInput(*input, *from);
            continue;
        }
        Source* source = sourceFor(keys[i]);
        if (!source)
            continue;
        source->queued.store(isLiveCaptureType(input->type) && input->source.frameQueue.value_or(false));
        source->tick(now, *input);
        // The source's tick may have run code that changed the show.
        input = inputAt(*store_, i, keys[i]);
        source = sourceFor(keys[i]);
        if (!input || !source)
            continue;
        if (isPlaybackType(input->type)) {
            changed |= mirrorPlayback(*input, *source);
            checkPlaybackTriggers(keys[i]);
            input = inputAt(*store_, i, keys[i]);
        }
        if (input && input->gt)
            checkCountdown(keys[i], now);
    }
    return changed;
}

void Engine::submitPlan()
{
    makeGpuCurrent();
    RenderPlan plan = makeFramePlan();
    if (compositor_)
        compositor_->submit(std::move(plan));
}

void Engine::readMeters()
{
    if (!audioEngine_)
        return;
    const bool preFader = store_->settings.audio.metersPreFader;
    std::vector<std::string> keys;
    copyKeys(store_->state.inputs, keys);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        InputState* input = inputAt(*store_, i, keys[i]);
        if (!input)
            continue;
        const std::shared_ptr<StripMeters> meters = audioEngine_->meters(keys[i]);
        const std::array<float, 2> level = levels(preFader ? meters->inputPeak : meters->outputPeak);
        input->audio.meterF1 = level[0];
        input->audio.meterF2 = level[1];
        inputMeters_[keys[i]] = level;
        if (!input->triggers.empty())
            checkAudioTriggers(keys[i], std::max(level[0], level[1]));
    }
    ProductionAudio& audio = store_->state.audio;
    masterMeter_ = levels(audioEngine_->meters("master")->outputPeak);
    audio.master.meterF1 = masterMeter_[0];
    audio.master.meterF2 = masterMeter_[1];
    for (const char letter : kAudioBusLetters) {
        const std::array<float, 2> level = levels(audioEngine_->meters(std::string("bus") + letter)->outputPeak);
        busMeters_[letter] = level;
        AudioBus& bus = busOfLetter(audio, letter);
        bus.meterF1 = level[0];
        bus.meterF2 = level[1];
    }
    headphonesMeter_ = levels(audioEngine_->meters("headphones")->outputPeak);
}

void Engine::updateStatistics(double now)
{
    ProductionState& show = store_->state;
    const double elapsed = now - lastStatistics_;
    const auto rendered = std::uint64_t(compositor_ ? compositor_->frameCounter() : 0);
    const std::int32_t delta = std::int32_t(std::uint32_t(rendered) - std::uint32_t(lastRenderedCount_));
    lastRenderedCount_ = rendered;
    show.fps = roundTo(delta * 1000.0 / std::max(elapsed, 1.0), 100);
    // The first update, and one after a long gap, counts no drops.
    if (lastStatistics_ > 0 && elapsed < kStatisticsGapMs) {
        const double missed = std::max(elapsed * frameRate_ / 1000.0 + missedRemainder_ - delta, 0.0);
        if (missed >= 1) {
            show.droppedFrames += int(missed);
            missedRemainder_ = missed - std::floor(missed);
        } else {
            missedRemainder_ = missed;
        }
    }
    if (compositor_) {
        show.jitterMs = roundTo(compositor_->frameStats().jitter(), 10);
        show.renderMs = roundTo(compositor_->lastRenderMs(), 10);
    }
    cpuLoad(show.cpuProcess, show.cpuTotal);
    lastStatistics_ = now;
}

}  // namespace kvn
