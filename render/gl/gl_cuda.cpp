// The OpenGL device's CUDA paths: decoded pictures in CUDA memory copied
// into textures, and NV12 capture surfaces for hardware encoders, pooled by
// size. Each path falls back to memory copies for the rest of the run after
// its first failure, with one warning.
#include "render/gl/cuda_gl.h"
#include "render/gl/gl_gpu.h"

#include "sources/hw_devices.h"

#include <QtGlobal>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kvn {

// The surfaces made so far. Handles hold it too: an encoder may let go of
// its surface after the device has closed.
struct GlCudaSurfaces {
    std::mutex mutex;
    std::vector<std::shared_ptr<cudagl::Surface>> list;
    bool closed = false;  // the device is gone: a surface let go frees its own buffer
};

namespace {

constexpr std::uint32_t kNv12Fourcc = 0x34323076;  // '420v', the compositor's NV12 captures

// What the decoders ask before handing over pictures in CUDA memory.
std::atomic<bool> takesCudaPictures{false};
bool answerCudaInterop()
{
    return takesCudaPictures.load();
}

// A switch that is on unless set to exactly "0".
bool switchedOn(const char* name)
{
    const char* value = std::getenv(name);
    return !value || std::strcmp(value, "0") != 0;
}

bool nvidia(const std::string& vendor)
{
    std::string upper(vendor);
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return upper.find("NVIDIA") != std::string::npos;
}

void letGo(const std::shared_ptr<GlCudaSurfaces>& pool, const std::shared_ptr<cudagl::Surface>& surface)
{
    bool detached = false;
    {
        std::lock_guard lock(pool->mutex);
        surface->inUse = false;
        detached = pool->closed;
    }
    if (detached)
        surface->free();  // its registrations and textures went with the device
}

}  // namespace

void GlGpu::openCuda()
{
    surfaces_ = std::make_shared<GlCudaSurfaces>();
    const bool interop = nvidia(vendor_) && switchedOn("KVN_CUDA_UPLOAD") && cudagl::available();
    cudaInterop_ = interop;
    cudaSurfaces_ = interop && switchedOn("KVN_CUDA_SURFACES");
    takesCudaPictures = interop;
    setCudaInteropQuery(&answerCudaInterop);
}

void GlGpu::disableCudaInterop()
{
    if (!cudaInterop_.exchange(false))
        return;
    takesCudaPictures = false;
    qWarning("GPU: CUDA to OpenGL copy failed, NVDEC pictures go through memory");
}

bool GlGpu::copyCuda(GpuTex* texture, void* cudaContext, const void* devicePtr, int pitch)
{
    if (!texture || !devicePtr || !cudaInterop_ || !makeCurrent())
        return false;
    auto* tex = static_cast<GlTex*>(texture);
    if (tex->cudaResource && tex->cudaContext != cudaContext) {
        cudagl::unregisterTexture(tex->cudaContext, tex->cudaResource);
        tex->cudaResource = tex->cudaContext = nullptr;
    }
    if (!tex->cudaResource) {
        tex->cudaResource = cudagl::registerTexture(cudaContext, tex->name, false);
        if (!tex->cudaResource) {
            disableCudaInterop();
            return false;
        }
        tex->cudaContext = cudaContext;
    }
    const std::size_t rowBytes = std::size_t(tex->width) * std::size_t(gpuBytesPerPixel(tex->format));
    const auto source = cudagl::DevicePtr(reinterpret_cast<std::uintptr_t>(devicePtr));
    if (!cudagl::copyToTexture(cudaContext, tex->cudaResource, source, std::size_t(std::max(pitch, 0)), rowBytes,
                               std::size_t(tex->height))) {
        disableCudaInterop();
        return false;
    }
    return true;
}

void* GlGpu::surfaceContext() const
{
    if (void* context = cudaContext())
        return context;
    return cudagl::harnessContext();
}

std::shared_ptr<void> GlGpu::newSurface(std::uint32_t fourcc, int width, int height)
{
    if (fourcc != kNv12Fourcc || !cudaSurfaces_ || !surfaces_ || width < 1 || height < 1)
        return {};
    void* context = surfaceContext();
    if (!context) {
        cudaSurfaces_ = false;
        return {};
    }

    std::shared_ptr<cudagl::Surface> surface;
    std::vector<std::shared_ptr<cudagl::Surface>> takenOut;
    {
        std::lock_guard lock(surfaces_->mutex);
        auto& list = surfaces_->list;
        for (auto it = list.begin(); it != list.end();) {
            cudagl::Surface& s = **it;
            if (!s.inUse && (s.width != width || s.height != height)) {
                takenOut.push_back(std::move(*it));
                it = list.erase(it);
                continue;
            }
            if (!s.inUse && !surface)
                surface = *it;
            ++it;
        }
        if (surface)
            surface->inUse = true;
    }
    for (const auto& s : takenOut)
        releaseSurface(*s);

    if (!surface) {
        surface = makeSurface(context, width, height);
        if (!surface) {
            cudaSurfaces_ = false;
            qWarning("GPU: capture textures cannot be registered with CUDA, NVENC gets read-back frames");
            return {};
        }
        surface->inUse = true;
        std::lock_guard lock(surfaces_->mutex);
        surfaces_->list.push_back(surface);
    }
    surface->valid = false;

    std::shared_ptr<void> handle(surface.get(), [pool = surfaces_, surface](void*) { letGo(pool, surface); });
    // Once this frame has finished on the GPU; the handle keeps the surface
    // in use until then, whatever the caller does with its own.
    onFrameEnd([this, handle] {
        if (!static_cast<cudagl::Surface*>(handle.get())->fillFromTextures() && cudaSurfaces_.exchange(false))
            qWarning("GPU: capture textures cannot be copied with CUDA, NVENC gets read-back frames");
    });
    return handle;
}

std::shared_ptr<cudagl::Surface> GlGpu::makeSurface(void* context, int width, int height)
{
    auto surface = std::make_shared<cudagl::Surface>();
    surface->width = width;
    surface->height = height;
    surface->context = context;
    surface->lumaTexture = newTexture(width, height, TextureFormat::R8, true);
    surface->chromaTexture = newTexture(width / 2, height / 2, TextureFormat::Rg8, true);
    bool made = surface->lumaTexture && surface->chromaTexture;
    if (made) {
        surface->lumaResource = cudagl::registerTexture(context, static_cast<GlTex*>(surface->lumaTexture)->name, true);
        surface->chromaResource =
            cudagl::registerTexture(context, static_cast<GlTex*>(surface->chromaTexture)->name, true);
        made = surface->lumaResource && surface->chromaResource && surface->allocate();
    }
    if (!made) {
        releaseSurface(*surface);
        return nullptr;
    }
    return surface;
}

void GlGpu::releaseSurface(cudagl::Surface& surface)
{
    surface.free();
    releaseRegistrations(surface);
}

void GlGpu::releaseRegistrations(cudagl::Surface& surface)
{
    cudagl::unregisterTexture(surface.context, surface.lumaResource);
    cudagl::unregisterTexture(surface.context, surface.chromaResource);
    surface.lumaResource = surface.chromaResource = nullptr;
    releaseTexture(surface.lumaTexture);
    releaseTexture(surface.chromaTexture);
}

GpuTex* GlGpu::surfacePlane(void* surface, int plane, TextureFormat format)
{
    if (!surface || (plane != 0 && plane != 1) || !surfaces_)
        return nullptr;
    GpuTex* texture = nullptr;
    {
        // Only a surface of this device: a pointer from anywhere else is refused.
        std::lock_guard lock(surfaces_->mutex);
        for (const auto& s : surfaces_->list) {
            if (s.get() == surface)
                texture = plane == 0 ? s->lumaTexture : s->chromaTexture;
        }
    }
    if (!texture || texture->format != format)
        return nullptr;
    auto* view = new GlTex(*static_cast<GlTex*>(texture));
    view->borrowed = true;
    view->cudaResource = view->cudaContext = nullptr;
    return view;
}

void GlGpu::closeCuda()
{
    cudaInterop_ = false;
    cudaSurfaces_ = false;
    takesCudaPictures = false;
    if (!surfaces_)
        return;
    std::vector<std::shared_ptr<cudagl::Surface>> all;
    {
        std::lock_guard lock(surfaces_->mutex);
        surfaces_->closed = true;
        all.swap(surfaces_->list);
    }
    for (const auto& s : all) {
        bool inUse = false;
        {
            std::lock_guard lock(surfaces_->mutex);
            inUse = s->inUse;
        }
        // An encoder still reading keeps the buffer until it lets go.
        if (inUse)
            releaseRegistrations(*s);
        else
            releaseSurface(*s);
    }
}

}  // namespace kvn
