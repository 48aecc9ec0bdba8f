/*
 * Lists the record fields of the audio settings and finds the output that belongs to the master or
 * a bus. AudioOutputs::output answers for the master itself and passes the buses on to
 * AudioOutBuses::bus.
 */
#include "model/audio_settings.h"

#include "model/json_fields.h"

#include <algorithm>

namespace kvn {

KVN_RECORD(VoiceSettings, enabled, source, confidence)

KVN_RECORD(AudioSettings, autoMix, showMasterMeter, showMeterNextToInputs, hideMixersByCategory, disableScroll,
           ftbIncludesAudio, notificationSounds, defaultDelay, gapHandling, soloPfl, metersPreFader, voice,
           sampleRate, bitRate, recordingAudio, format)

KVN_RECORD(AudioOut, device, channels, virtualDevice, virtualCable)

KVN_RECORD(AudioOutBuses, A, B, C, D, E, F, G)

KVN_RECORD(AudioOutputs, master, headphones, buses, defaultBus, showAllBusButtons, virtualInputs)

AudioOutputs::AudioOutputs()
{
    // The seven buses get no device here; they keep what AudioOut starts with.
    master.device = "default";
    headphones.device = "default";
}

bool makesBusActive(const AudioOut& out)
{
    // An empty text and "None" both mean that nothing is chosen.
    const auto names = [](const std::string& device) { return !device.empty() && device != "None"; };
    return names(out.device) || out.virtualDevice || names(out.virtualCable);
}

AudioOut& AudioOutBuses::bus(int index)
{
    AudioOut* const all[] = {&A, &B, &C, &D, &E, &F, &G};
    // An index out of range is clamped: -1 gives A and 9 gives G.
    return *all[std::clamp(index, 0, 6)];
}

const AudioOut& AudioOutBuses::bus(int index) const { return const_cast<AudioOutBuses*>(this)->bus(index); }

// The master has to be sorted out first: its busIndex() is -1, which bus() would turn into bus A.
AudioOut& AudioOutputs::output(AudioBusId id) { return id.isMaster() ? master : buses.bus(id.busIndex()); }

const AudioOut& AudioOutputs::output(AudioBusId id) const { return const_cast<AudioOutputs*>(this)->output(id); }

}  // namespace kvn
