#include "outputs/encoder/hw_device.h"

extern "C" {
#include <libavutil/hwcontext.h>
}

#include <map>
#include <mutex>

namespace kvn::enc {

AVBufferRef* sharedHwDevice(int type)
{
    static std::mutex mutex;
    static std::map<int, AVBufferRef*> devices;  // kept for the life of the process
    std::lock_guard lock(mutex);
    auto found = devices.find(type);
    if (found == devices.end()) {
        AVBufferRef* device = nullptr;
        if (av_hwdevice_ctx_create(&device, AVHWDeviceType(type), nullptr, nullptr, 0) < 0)
            device = nullptr;
        found = devices.emplace(type, device).first;
    }
    return found->second ? av_buffer_ref(found->second) : nullptr;
}

AVBufferRef* cudaHwDevice() { return sharedHwDevice(AV_HWDEVICE_TYPE_CUDA); }

}  // namespace kvn::enc
