#pragma once
#include "platform/audio_backend.h"

namespace kvn {

// The system's devices through RtAudio: PulseAudio when its server lists
// devices, else ALSA. Null when the library offers neither.
std::unique_ptr<AudioBackend> makeRtAudioBackend();

}  // namespace kvn
