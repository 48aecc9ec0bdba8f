/*
 * Registers the saved fields of the mixer records and turns a bus index or id into a reference to
 * the matching AudioBus.
 */
#include "model/production_audio.h"

#include "model/json_fields.h"

#include <algorithm>

namespace kvn {

// Meters, test tones and the headphones tone are run-time values, not saved.
KVN_RECORD(AudioBus, volume, muted, solo, sendToMaster, name, collapsed, colour, delayMs)
KVN_RECORD(AudioBuses, A, B, C, D, E, F, G)
KVN_RECORD(ProductionAudio, master, buses, headphonesVolume, showBuses, fx, headphonesMuted)

AudioBus& AudioBuses::bus(int index)
{
    AudioBus* const all[] = {&A, &B, &C, &D, &E, &F, &G};
    // Clamping keeps the array read in range: -1 gives A and 9 gives G.
    return *all[std::clamp(index, 0, 6)];
}

// The cast only reuses the lookup above, which writes nothing.
const AudioBus& AudioBuses::bus(int index) const { return const_cast<AudioBuses*>(this)->bus(index); }

AudioBus& ProductionAudio::bus(AudioBusId id) { return id.isMaster() ? master : buses.bus(id.busIndex()); }

const AudioBus& ProductionAudio::bus(AudioBusId id) const { return const_cast<ProductionAudio*>(this)->bus(id); }

}  // namespace kvn
