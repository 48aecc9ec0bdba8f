/*
 * Keeps one FFmpeg hardware device per type and hands out references to it. hwDevice makes a
 * device at the first request and remembers the outcome, while the codec and CUDA lookups go
 * through it. A mutex guards the map and the factory; the ProRes flag and the interop query are
 * atomics read without it. A ProRes fallback sets that flag, which turns hardware off for the
 * codec until resetHwDevices.
 */
#include "sources/hw_devices.h"

#include "sources/url_redaction.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/buffer.h>
#include <libavutil/hwcontext.h>
#if __has_include(<libavutil/hwcontext_cuda.h>) && __has_include(<cuda.h>)
#include <libavutil/hwcontext_cuda.h>
#define KVN_HAVE_CUDA_HEADERS 1
#endif
}

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace kvn {

namespace {

struct DeviceCache {
    std::mutex mutex;
    std::map<int, AVBufferRef*> devices;  // null: the type cannot be made
    HwDeviceFactory factory;
};

DeviceCache& cache()
{
    static DeviceCache* instance = new DeviceCache;  // lives until the process ends
    return *instance;
}

std::atomic<bool> proResFailed{false};
std::atomic<bool (*)()> cudaInteropQuery{nullptr};

AVBufferRef* createDevice(int type)
{
    AVBufferRef* device = nullptr;
    if (av_hwdevice_ctx_create(&device, AVHWDeviceType(type), nullptr, nullptr, 0) < 0)
        return nullptr;
    return device;
}

// Whether FFmpeg can decode the codec on a device of that type at all.
bool decodesOn(const AVCodec* decoder, AVHWDeviceType type)
{
    for (int i = 0;; ++i) {
        const AVCodecHWConfig* config = avcodec_get_hw_config(decoder, i);
        if (!config)
            return false;
        if (config->device_type == type && (config->methods & AV_CODEC_HW_CONFIG_METHOD_HW_DEVICE_CTX))
            return true;
    }
}

}  // namespace

void setHwDeviceFactory(HwDeviceFactory factory)
{
    // Devices already cached stay; a new factory serves only types not yet asked for, or all of
    // them after a reset.
    std::lock_guard lock(cache().mutex);
    cache().factory = std::move(factory);
}

void resetHwDevices()
{
    std::lock_guard lock(cache().mutex);
    // Drops just the cache's reference, so a device still referenced elsewhere lives on.
    for (auto& [type, device] : cache().devices)
        av_buffer_unref(&device);
    cache().devices.clear();
    proResFailed = false;
}

AVBufferRef* hwDevice(int deviceType)
{
    DeviceCache& c = cache();
    std::lock_guard lock(c.mutex);
    auto it = c.devices.find(deviceType);
    // Made under the lock, so two threads asking for one type share a single device. A null result
    // is stored too and not retried before a reset. The factory must not call back into this
    // cache, as the mutex is not recursive.
    if (it == c.devices.end())
        it = c.devices.emplace(deviceType, c.factory ? c.factory(deviceType) : createDevice(deviceType)).first;
    // The caller owns the new reference and must release it.
    return it->second ? av_buffer_ref(it->second) : nullptr;
}

AVBufferRef* hwDeviceForCodec(int codecId)
{
    const AVCodec* decoder = avcodec_find_decoder(AVCodecID(codecId));
    if (!decoder)
        return nullptr;
    if (codecId == AV_CODEC_ID_PRORES) {
        if (proResFailed || !decodesOn(decoder, AV_HWDEVICE_TYPE_VULKAN))
            return nullptr;
        return hwDevice(AV_HWDEVICE_TYPE_VULKAN);
    }
    // CUDA is preferred; VAAPI is tried when the codec or the machine offers no CUDA device.
    for (AVHWDeviceType type : {AV_HWDEVICE_TYPE_CUDA, AV_HWDEVICE_TYPE_VAAPI})
        if (decodesOn(decoder, type))
            if (AVBufferRef* device = hwDevice(type))
                return device;
    return nullptr;
}

AVBufferRef* cudaDevice() { return hwDevice(AV_HWDEVICE_TYPE_CUDA); }

// The returned context is borrowed: it stays valid only while the cache or another holder keeps
// the device.
void* cudaContext()
{
    AVBufferRef* device = cudaDevice();
    if (!device)
        return nullptr;
    auto* context = reinterpret_cast<AVHWDeviceContext*>(device->data);
    void* cuda = nullptr;
#ifdef KVN_HAVE_CUDA_HEADERS
    cuda = static_cast<AVCUDADeviceContext*>(context->hwctx)->cuda_ctx;
#else
    // FFmpeg's AVCUDADeviceContext begins with its CUcontext; without the
    // CUDA toolkit's header the field is read as the pointer it is.
    if (context->type == AV_HWDEVICE_TYPE_CUDA && context->hwctx)
        cuda = *static_cast<void**>(context->hwctx);
#endif
    av_buffer_unref(&device);  // the cache keeps its own reference
    return cuda;
}

bool proResHardwareFailed() { return proResFailed; }

void setCudaInteropQuery(bool (*query)()) { cudaInteropQuery = query; }

bool cudaInteropReady()
{
    // Loaded once, so the pointer tested is the one called even if another thread replaces it in
    // between.
    bool (*query)() = cudaInteropQuery.load();
    return query && query();
}

// The switch to software holds for this object, but a ProRes failure also stops hardware ProRes
// for every later lookup.
void HardwareFallback::fallBack(const std::string& shownPath, bool proRes)
{
    std::fprintf(stderr, "[media] %s: the hardware decoder fails, decoding in software\n",
                 redactUrl(shownPath).c_str());
    softwareOnly_ = true;
    failures_ = 0;
    if (proRes)
        proResFailed = true;
}

}  // namespace kvn
