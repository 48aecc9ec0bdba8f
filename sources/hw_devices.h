#pragma once
// The process-wide cache of FFmpeg hardware device contexts that decoders,
// the GPU's CUDA interop and encoders share, and the rule that turns a
// decoder's repeated hardware failures into software decoding.
//
// Devices are tried in this order: CUDA, then VAAPI. A device type that
// cannot be created is remembered as missing for the life of the process.
// ProRes has its own failure flag: once one ProRes decoder falls back, every
// later one decodes in software.
#include <cstdint>
#include <functional>
#include <string>

struct AVBufferRef;

namespace kvn {

// Creates the device of an FFmpeg AVHWDeviceType, or null. Tests replace the
// default (av_hwdevice_ctx_create) before any device is asked for.
using HwDeviceFactory = std::function<AVBufferRef*(int deviceType)>;
void setHwDeviceFactory(HwDeviceFactory factory);
// Forgets every cached device and the ProRes flag (tests only).
void resetHwDevices();

// A new reference to the cached device of an AVHWDeviceType, or null.
AVBufferRef* hwDevice(int deviceType);
// The device a decoder of an AVCodecID should try, or null: none for a codec
// FFmpeg has no hardware decoding for, none for ProRes after a ProRes
// fallback, else CUDA, else VAAPI.
AVBufferRef* hwDeviceForCodec(int codecId);
AVBufferRef* cudaDevice();
// The CUcontext of the cached CUDA device, or null.
void* cudaContext();

bool proResHardwareFailed();

// Answers whether the GPU back end can take CUDA device pictures directly;
// unset (false) until a back end with CUDA interop installs it.
void setCudaInteropQuery(bool (*query)());
bool cudaInteropReady();

// One media thread's hardware failure count: failures in a row, cleared by a
// good transfer. More than two make the thread decode in software for the
// rest of its life.
class HardwareFallback {
public:
    void failed() { ++failures_; }
    void succeeded() { failures_ = 0; }
    int failures() const { return failures_; }
    bool softwareOnly() const { return softwareOnly_; }
    bool due() const { return failures_ > 2; }
    // Writes the standard-error line, switches the thread to software and,
    // for ProRes, the whole process.
    void fallBack(const std::string& shownPath, bool proRes);

private:
    int failures_ = 0;
    bool softwareOnly_ = false;
};

}  // namespace kvn
