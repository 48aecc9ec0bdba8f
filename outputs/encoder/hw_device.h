#pragma once
// Process-wide FFmpeg hardware devices, made once on first use with the
// default device and cached (a failure too). Any thread.
struct AVBufferRef;

namespace kvn::enc {

// A new reference to the device context of that AVHWDeviceType, or null.
AVBufferRef* sharedHwDevice(int type);
// The CUDA device whose context the compositor's GPU pictures use.
AVBufferRef* cudaHwDevice();

}  // namespace kvn::enc
