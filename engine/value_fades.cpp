// Timed level changes of an input's, the master's or a bus's volume: started
// here by the volume-fade functions, moved by the frame tick. A moving level
// is run state: it changes the show without marking it unsaved.
#include "engine/audio_mix.h"

#include "engine/frame_pacer.h"
#include "model/audio_bus_id.h"
#include "model/store.h"

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

double roundToHundredths(double value) { return std::round(value * 100) / 100; }

// The volume a timed change moves; null for an input that is gone and for
// a bus without a letter.
double* fadedVolume(ProductionState& show, FadedLevel level, const std::string& target)
{
    switch (level) {
    case FadedLevel::Input:
        for (InputState& input : show.inputs)
            if (input.key == target)
                return &input.audio.volume;
        return nullptr;
    case FadedLevel::Master:
        return &show.audio.master.volume;
    case FadedLevel::Bus:
        return target.empty() ? nullptr : &show.audio.bus(AudioBusId::busFromLetterOrA(target.front())).volume;
    }
    return nullptr;
}

}  // namespace

AudioMix::AudioMix(Store& store, EngineDevices& devices, const RunningSources& sources, Triggers& triggers,
                   const FramePacer& pacer, const PluginFactory& pluginFactory)
    : store_(store),
      devices_(devices),
      sources_(sources),
      triggers_(triggers),
      pacer_(pacer),
      pluginFactory_(pluginFactory)
{
}

void AudioMix::startValueFade(FadedLevel level, const std::string& target, double to, double durationMs)
{
    if (!std::isfinite(to))
        return;  // a level nobody can hear
    // Read only: the show is not changed here.
    const double* now = fadedVolume(store_.state, level, target);
    const double from = now ? *now : 0.0;
    std::erase_if(valueFades_, [&](const ValueFade& fade) { return fade.level == level && fade.target == target; });
    valueFades_.push_back({.level = level,
                           .target = target,
                           .from = from,
                           .to = std::clamp(to, 0.0, 100.0),
                           .start = pacer_.nowMs(),
                           .duration = durationMs > 1 ? durationMs : 1.0});
}

// Every tick.
bool AudioMix::advanceValueFades(double now)
{
    if (valueFades_.empty())
        return false;
    std::vector<ValueFade> remaining;
    store_.patchRunState([&](ProductionState& show) {
        for (const ValueFade& fade : valueFades_) {
            const double k = fade.duration > 0 ? std::min((now - fade.start) / fade.duration, 1.0) : 1.0;
            if (double* volume = fadedVolume(show, fade.level, fade.target))
                *volume = roundToHundredths(fade.from + (fade.to - fade.from) * k);
            if (k < 1)
                remaining.push_back(fade);
        }
    });
    valueFades_ = std::move(remaining);
    return true;
}

}  // namespace kvn
