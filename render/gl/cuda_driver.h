#pragma once
// The CUDA driver's types and entry points as this program calls them (the
// driver API's own layout; no CUDA header is needed), bound at run time.
// Private to the CUDA interop layer (cuda_gl.cpp).
#include <cstddef>
#include <cstdint>

namespace kvn::cudagl::driver {

using Result = int;  // CUresult; 0 is success
constexpr Result kSuccess = 0;
using CuContext = void*;
using CuResource = void*;
using CuArray = void*;
using CuStream = void*;
using CuDevicePtr = unsigned long long;

// CUmemorytype.
enum MemoryType : int { kHost = 1, kDevice = 2, kArray = 3 };

// CUDA_MEMCPY2D (the _v2 layout).
struct Copy2D {
    std::size_t srcXInBytes = 0;
    std::size_t srcY = 0;
    MemoryType srcMemoryType{};
    const void* srcHost = nullptr;
    CuDevicePtr srcDevice = 0;
    CuArray srcArray = nullptr;
    std::size_t srcPitch = 0;
    std::size_t dstXInBytes = 0;
    std::size_t dstY = 0;
    MemoryType dstMemoryType{};
    void* dstHost = nullptr;
    CuDevicePtr dstDevice = 0;
    CuArray dstArray = nullptr;
    std::size_t dstPitch = 0;
    std::size_t WidthInBytes = 0;
    std::size_t Height = 0;
};

// cuGraphicsGLRegisterImage's target and flags.
constexpr unsigned kTexture2D = 0x0DE1;  // GL_TEXTURE_2D
constexpr unsigned kRegisterReadOnly = 1;
constexpr unsigned kRegisterWriteDiscard = 2;

struct Driver {
    Result (*registerImage)(CuResource* resource, unsigned texture, unsigned target, unsigned flags) = nullptr;
    Result (*unregisterResource)(CuResource resource) = nullptr;
    Result (*mapResources)(unsigned count, CuResource* resources, CuStream stream) = nullptr;
    Result (*unmapResources)(unsigned count, CuResource* resources, CuStream stream) = nullptr;
    Result (*mappedArray)(CuArray* array, CuResource resource, unsigned arrayIndex, unsigned mipLevel) = nullptr;
    Result (*copy2D)(const Copy2D* copy) = nullptr;
    Result (*pushContext)(CuContext context) = nullptr;
    Result (*popContext)(CuContext* context) = nullptr;
    Result (*allocPitch)(CuDevicePtr* pointer, std::size_t* pitch, std::size_t widthBytes, std::size_t rows,
                         unsigned elementBytes) = nullptr;
    Result (*free)(CuDevicePtr pointer) = nullptr;
    void* library = nullptr;  // kept loaded for the life of the process
    bool available = false;
};

// The process's binding, made on the first call (any thread; concurrent
// first callers wait for it). Final: no second attempt.
const Driver& bound();

}  // namespace kvn::cudagl::driver
