#include "outputs/encoder/hw_device.h"

#include "sources/hw_devices.h"

namespace kvn::enc {

// The decoders' device: the compositor's capture surfaces live in its
// context, so the encoders' frames must too.
AVBufferRef* cudaHwDevice() { return cudaDevice(); }

}  // namespace kvn::enc
