// Application sound on this platform comes from PulseAudio: the module
// installs that provider before any device list is read.
#include "app/module_registry.h"
#include "audio/app_audio_pulse.h"

namespace kvn {

KVN_MODULE(30, appaudio)

void kvn_module_init_appaudio(const ModuleContext&) { appaudio::setProvider(appaudio::pulseProvider()); }

}  // namespace kvn
