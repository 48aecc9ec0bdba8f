/*
 * Lists the record fields of the processing chain and finds a strip's routing flag by bus. The
 * PluginSlot list leaves out `held`, which is how that flag stays unsaved.
 */
#include "model/audio_processing.h"

#include "model/json_fields.h"

namespace kvn {

KVN_RECORD(BusRouting, M, A, B, C, D, E, F, G)

bool& BusRouting::to(AudioBusId id)
{
    // Must follow the order of mixIndex(): bus C has index 3 and gets &C.
    bool* const flags[] = {&M, &A, &B, &C, &D, &E, &F, &G};
    return *flags[id.mixIndex()];
}

bool BusRouting::to(AudioBusId id) const { return const_cast<BusRouting*>(this)->to(id); }
KVN_RECORD(CompressorSettings, enabled, threshold, ratio, knee, attack, release, makeup, lookahead,
           range, mix, autoMakeup, style)
KVN_RECORD(GateSettings, enabled, threshold, range, attack, hold, release)
KVN_RECORD(PluginSlot, id, path, name, uid, enabled, state)
KVN_RECORD(AudioFx, gainDb, agc, eq, compressor, gate, plugins)

}  // namespace kvn
