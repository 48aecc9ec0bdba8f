/*
 * Defines the virtual destructor out of line, once for all devices.
 */
#include "audio/audio_device_out.h"

namespace kvn {

AudioDeviceOut::~AudioDeviceOut() = default;

}  // namespace kvn
