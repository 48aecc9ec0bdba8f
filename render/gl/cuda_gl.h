#pragma once
// The CUDA driver seen from the OpenGL back end and the hardware encoders:
// OpenGL textures registered as CUDA graphics resources, pictures in CUDA
// memory copied into textures, and NV12 capture surfaces copied out of the
// capture textures into one pitched CUDA buffer after each frame.
//
// Nothing links the driver: its ten entry points are bound from
// "libcuda.so.1" on the first call of any operation, from whichever thread
// calls first, all or none, once per process. The layer creates no context:
// each operation runs in the context its caller gives (pushed, then popped
// by a scope guard). It logs nothing and never throws; failures are false or
// null, and the callers decide what they mean. Operations hold no lock, so
// the render thread and encoder threads may use them at once.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kvn {
struct GpuTex;
}

namespace kvn::cudagl {

using Context = void*;           // a CUcontext
using Resource = void*;          // a CUgraphicsResource
using DevicePtr = std::uint64_t; // a CUdeviceptr

// The driver's ten entry points are bound.
bool available();

// `texture` registered for reading (readOnly) or for overwriting; null on failure.
Resource registerTexture(Context context, std::uint32_t texture, bool readOnly);
// Nothing for a null resource; the release runs even when the context cannot be pushed.
void unregisterTexture(Context context, Resource resource);
// `rows` rows of `rowBytes` from device memory into the texture.
bool copyToTexture(Context context, Resource target, DevicePtr source, std::size_t sourcePitch, std::size_t rowBytes,
                   std::size_t rows);

// One NV12 capture surface: a luma plane of width x height bytes, then the
// interleaved chroma plane of width x height/2 bytes, in one pitched buffer
// (chroma at buffer + pitch x height). The OpenGL back end makes, pools and
// frees surfaces; an encoder reads one while it holds it (inUse).
struct Surface {
    std::int32_t width = 0;   // bytes per row of either plane
    std::int32_t height = 0;  // luma rows; the chroma plane has height / 2
    Context context = nullptr;
    Resource lumaResource = nullptr;
    Resource chromaResource = nullptr;
    DevicePtr buffer = 0;     // width bytes x height * 3 / 2 rows
    std::size_t pitch = 0;    // as the driver chose it
    bool valid = false;       // buffer holds the picture of the last good fill
    GpuTex* lumaTexture = nullptr;    // R8, width x height
    GpuTex* chromaTexture = nullptr;  // RG8, width/2 x height/2
    bool inUse = false;

    // True when the buffer exists afterwards; a second call keeps it.
    bool allocate();
    void free();
    // Both capture textures into the buffer (render thread, after the frame
    // that drew them); the result is also stored in valid.
    bool fillFromTextures();
    // Both planes of a valid surface into device memory (an encoder's frame).
    bool copyTo(DevicePtr luma, std::size_t lumaPitch, DevicePtr chroma, std::size_t chromaPitch);
    // Packed NV12 without row padding; `pixels` is resized to
    // width x height * 3 / 2 bytes whatever happens.
    bool download(std::vector<std::uint8_t>& pixels);
};

// While the test harness runs, the context the tests' fake driver offers
// (its "kvnFakeCudaContext"), for a machine whose decoders have no CUDA
// device; null otherwise.
Context harnessContext();

}  // namespace kvn::cudagl
