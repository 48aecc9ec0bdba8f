// The audio mix the engine hands the audio engine: built whole from the show
// and the settings on the GUI thread after every change, never read back.
#include "engine/audio_mix.h"

#include "engine/engine_devices.h"
#include "engine/running_sources.h"

#include "audio/audio_engine.h"
#include "audio/audio_plugin.h"
#include "audio/mix_config.h"
#include "model/store.h"
#include "sources/source.h"

#include <atomic>

namespace kvn {

namespace {
// The strip's or bus's plug-ins that the plug-in host could make, in slot order.
std::vector<std::shared_ptr<AudioPlugin>> pluginsOf(const AudioMix::PluginFactory& factory, const std::string& owner,
                                                    const std::vector<PluginSlot>& slots)
{
    // A slot the factory returns null for is left out, so a plug-in's place in the result can
    // differ from its slot index.
    std::vector<std::shared_ptr<AudioPlugin>> plugins;
    if (!factory)
        return plugins;
    for (const PluginSlot& slot : slots) {
        if (std::shared_ptr<AudioPlugin> plugin = factory(owner, slot)) {
            // A switched-off plug-in stays in the chain with its flag cleared; the flag is written
            // again on each build of the mix.
            plugin->enabled.store(slot.enabled);
            plugins.push_back(std::move(plugin));
        }
    }
    return plugins;
}

// Copies the show's bus record and, when there is one, its effect settings. With a null `fx` the
// effect fields and plug-in slots keep what the bus was constructed with.
void fillBus(MixConfig::Bus& bus, const AudioBus& record, const AudioFx* fx)
{
    bus.volume = record.volume;
    bus.muted = record.muted;
    bus.solo = record.solo;
    bus.sendToMaster = record.sendToMaster;
    bus.testSignal = record.testTone;
    bus.delayMs = record.delayMs;
    if (fx) {
        bus.gainDb = fx->gainDb;
        bus.agc = fx->agc;
        bus.eq = fx->eq;
        bus.compressor = fx->compressor;
        bus.gate = fx->gate;
        bus.pluginSlots = fx->plugins;
    }
}

// The pointer leads into the show's own map, so use it before the show changes; null means the bus
// has no effects entry.
const AudioFx* fxOf(const ProductionAudio& audio, const std::string& name)
{
    const auto it = audio.fx.find(name);
    return it == audio.fx.end() ? nullptr : &it->second;
}
}  // namespace

// GUI thread.
void AudioMix::applyMixConfig()
{
    AudioEngine* audioEngine = devices_.audioEngine();
    if (!audioEngine)
        return;
    const ProductionState& show = store_.state;
    const AppSettings& settings = store_.settings;
    auto config = std::make_shared<MixConfig>();

    for (const InputState& input : show.inputs) {
        // A virtual input gets no strip of its own, nor does an input whose source is not running
        // or has no ring.
        if (!input.virtualOf.empty() || !input.hasAudio)
            continue;
        Source* running = sources_.ownSource(input.key);
        if (!running)
            continue;
        Source& source = *running;
        // The atomic load allows for the pointer being replaced on another thread; the local copy
        // keeps this ring alive until the config owns it.
        std::shared_ptr<AudioRing> ring = std::atomic_load(&source.audio);
        if (!ring)
            continue;
        config->strips.push_back({.name = input.key,
                                  .ring = std::move(ring),
                                  .audio = input.audio,
                                  .live = source.isLive(),
                                  .meters = audioEngine->meters(input.key),
                                  .plugins = pluginsOf(pluginFactory_, input.key, input.audio.plugins)});
    }

    const ProductionAudio& audio = show.audio;
    for (const AudioBusId id : kMixBuses) {
        const std::string owner = id.stripKey();
        MixConfig::Bus& bus = config->buses[std::size_t(id.mixIndex())];
        // Has to come before pluginsOf below, which reads the pluginSlots filled in here.
        fillBus(bus, audio.bus(id), fxOf(audio, owner));
        // A bus nothing feeds and nothing plays is not mixed at all; the master always is.
        bus.used = id.isMaster() || makesBusActive(settings.audioOutputs.output(id));
        // Looks at the show's inputs, not at the strips made above, so a bus that only a stopped
        // or virtual input is sent to still counts as used.
        for (const InputState& input : show.inputs)
            bus.used = bus.used || input.audio.buses.to(id);
        bus.meters = audioEngine->meters(id.meterName());
        bus.plugins = pluginsOf(pluginFactory_, owner, bus.pluginSlots);
    }

    config->headphonesVolume = audio.headphonesVolume;
    config->headphonesMuted = audio.headphonesMuted;
    config->headphonesTestSignal = audio.headphonesTone;
    // A fadeLevel of 0.25 leaves the master at 0.75 and 1 silences it; with the setting off the
    // factor stays 1.
    config->masterFade = settings.audio.ftbIncludesAudio ? 1.0 - show.fadeLevel : 1.0;
    config->soloIsPfl = settings.audio.soloPfl;
    // Read before the move below, which leaves `config` empty.
    mixSerial_ = config->serial;
    audioEngine->setConfig(std::move(config));
}

}  // namespace kvn
