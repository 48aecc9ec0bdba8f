#include "audio/audio_plugin.h"

namespace kvn {

AudioPlugin::~AudioPlugin() = default;

}  // namespace kvn
