/*
 * Binds the fake CUDA driver's functions by name at run time, so nothing here links against it.
 * The first get() opens the library and fills each function pointer; a missing library or name
 * throws. The handle is never closed, so the pointers stay valid until the program ends.
 * allocate() makes the context current just for its own call.
 */
#include "tests/render/fake_cuda/fake_cuda_access.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace kvn::test {

namespace {

constexpr const char* kEntryPoints[] = {
    "cuGraphicsGLRegisterImage", "cuGraphicsUnregisterResource", "cuGraphicsMapResources",
    "cuGraphicsUnmapResources",  "cuGraphicsSubResourceGetMappedArray", "cuMemcpy2D_v2",
    "cuCtxPushCurrent_v2",       "cuCtxPopCurrent_v2",          "cuMemAllocPitch_v2",
    "cuMemFree_v2",
};

template <class Fn>
void resolve(void* library, const char* name, Fn& slot)
{
    slot = reinterpret_cast<Fn>(dlsym(library, name));
    if (!slot)
        throw std::runtime_error(std::string("the fake CUDA driver has no ") + name);
}

}  // namespace

FakeCuda& FakeCuda::get()
{
    static FakeCuda fake;
    return fake;
}

FakeCuda::FakeCuda()
{
    void* library = dlopen("libcuda.so.1", RTLD_NOW);
    if (!library)
        throw std::runtime_error("no libcuda.so.1 on the library path");
    void* (*offer)() = nullptr;
    // A CUDA library without this kvn name is refused here, before any of its functions is called.
    resolve(library, "kvnFakeCudaContext", offer);
    context_ = offer();
    resolve(library, "kvnFakeCudaFail", fail_);
    resolve(library, "kvnFakeCudaCalls", calls_);
    resolve(library, "kvnFakeCudaLive", live_);
    resolve(library, "kvnFakeCudaCopies", copies_);
    resolve(library, "cuCtxPushCurrent_v2", push_);
    resolve(library, "cuCtxPopCurrent_v2", pop_);
    resolve(library, "cuMemAllocPitch_v2", alloc_);
    resolve(library, "cuMemFree_v2", free_);
}

void FakeCuda::mendAll() const
{
    for (const char* name : kEntryPoints)
        fail_(name, -1);
}

std::uint64_t FakeCuda::allocate(std::size_t widthBytes, std::size_t rows, std::size_t& pitch) const
{
    unsigned long long pointer = 0;
    EXPECT_EQ(push_(context_), 0);
    // EXPECT_EQ records a failure and goes on, so the pop below still follows a failed allocation
    // and the context does not stay current.
    EXPECT_EQ(alloc_(&pointer, &pitch, widthBytes, rows, 16), 0);
    void* popped = nullptr;
    pop_(&popped);
    return pointer;
}

void FakeCuda::release(std::uint64_t pointer) const
{
    free_(pointer);
}

}  // namespace kvn::test
