// Binding the CUDA driver at run time: "libcuda.so.1" through the loader's
// normal search, then its ten entry points by name, in order, all or none.
// Built with KVN_NO_CUDA the driver is never looked for.
#include "render/gl/cuda_driver.h"

#include <dlfcn.h>

#include <cstddef>
#include <iterator>

namespace kvn::cudagl::driver {

namespace {

constexpr const char* kLibrary = "libcuda.so.1";

// In the order the interface lists them; the first one missing ends the binding.
constexpr const char* kEntryPoints[] = {
    "cuGraphicsGLRegisterImage",
    "cuGraphicsUnregisterResource",
    "cuGraphicsMapResources",
    "cuGraphicsUnmapResources",
    "cuGraphicsSubResourceGetMappedArray",
    "cuMemcpy2D_v2",
    "cuCtxPushCurrent_v2",
    "cuCtxPopCurrent_v2",
    "cuMemAllocPitch_v2",
    "cuMemFree_v2",
};
constexpr std::size_t kEntryPointCount = std::size(kEntryPoints);

template <class Fn>
void take(Fn& slot, void* address)
{
    slot = reinterpret_cast<Fn>(address);
}

Driver bind()
{
    Driver d;
#ifndef KVN_NO_CUDA
    d.library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!d.library)
        return d;
    void* found[kEntryPointCount] = {};
    for (std::size_t i = 0; i < kEntryPointCount; ++i) {
        found[i] = dlsym(d.library, kEntryPoints[i]);
        if (!found[i])
            return d;
    }
    take(d.registerImage, found[0]);
    take(d.unregisterResource, found[1]);
    take(d.mapResources, found[2]);
    take(d.unmapResources, found[3]);
    take(d.mappedArray, found[4]);
    take(d.copy2D, found[5]);
    take(d.pushContext, found[6]);
    take(d.popContext, found[7]);
    take(d.allocPitch, found[8]);
    take(d.free, found[9]);
    d.available = true;
#endif
    return d;
}

}  // namespace

const Driver& bound()
{
    static const Driver driver = bind();
    return driver;
}

}  // namespace kvn::cudagl::driver
