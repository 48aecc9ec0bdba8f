// The CUDA interop operations: each ensures the binding, pushes its context
// for the work (popped by a scope guard) and stops at the first driver call
// that fails. Copies are one 2D copy per plane.
#include "render/gl/cuda_gl.h"

#include "app/call_gate.h"
#include "render/gl/cuda_driver.h"

#include <dlfcn.h>

#include <algorithm>

namespace kvn::cudagl {

namespace {

using namespace driver;

// The caller's context made current on this thread for the scope.
class ContextScope {
public:
    // The push result is kept so the destructor pops only what this scope pushed; popping after a
    // failed push would remove a context that belongs to someone else on this thread.
    ContextScope(const Driver& d, Context context) : d_(d), pushed_(d.pushContext(context) == kSuccess) {}
    ~ContextScope()
    {
        if (pushed_) {
            CuContext popped = nullptr;
            d_.popContext(&popped);
        }
    }
    // A copy would pop the same push twice.
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
    bool pushed() const { return pushed_; }

private:
    const Driver& d_;
    bool pushed_;
};

// The driver when bound; null otherwise.
const Driver* ready()
{
    // The first call in the process pays for loading the library here; later calls only read the
    // finished binding.
    const Driver& d = bound();
    return d.available ? &d : nullptr;
}

bool ok(Result result)
{
    return result == kSuccess;
}

Copy2D arrayToDevice(CuArray array, CuDevicePtr destination, std::size_t pitch, std::size_t rowBytes, std::size_t rows)
{
    // Every field starts at zero or null, so both origins are the top left corner; an array source
    // needs no pitch.
    Copy2D c;
    c.srcMemoryType = kArray;
    c.srcArray = array;
    c.dstMemoryType = kDevice;
    c.dstDevice = destination;
    c.dstPitch = pitch;
    c.WidthInBytes = rowBytes;
    c.Height = rows;
    return c;
}

// Leaves the destination open: the caller must still set dstArray, or dstDevice or dstHost with
// dstPitch, to match `type`.
Copy2D deviceTo(MemoryType type, CuDevicePtr source, std::size_t sourcePitch, std::size_t rowBytes, std::size_t rows)
{
    Copy2D c;
    c.srcMemoryType = kDevice;
    c.srcDevice = source;
    c.srcPitch = sourcePitch;
    c.dstMemoryType = type;
    c.WidthInBytes = rowBytes;
    c.Height = rows;
    return c;
}

}  // namespace

bool available()
{
    return ready() != nullptr;
}

Resource registerTexture(Context context, std::uint32_t texture, bool readOnly)
{
    const Driver* d = ready();
    if (!d || !context)
        return nullptr;
    const ContextScope scope(*d, context);
    if (!scope.pushed())
        return nullptr;
    CuResource resource = nullptr;
    const unsigned flags = readOnly ? kRegisterReadOnly : kRegisterWriteDiscard;
    return ok(d->registerImage(&resource, texture, kTexture2D, flags)) ? resource : nullptr;
}

void unregisterTexture(Context context, Resource resource)
{
    const Driver* d = ready();
    if (!d || !resource)
        return;
    const ContextScope scope(*d, context);
    d->unregisterResource(resource);  // a release: made whether or not the push worked
}

bool copyToTexture(Context context, Resource target, DevicePtr source, std::size_t sourcePitch, std::size_t rowBytes,
                   std::size_t rows)
{
    const Driver* d = ready();
    if (!d || !context || !target)
        return false;
    const ContextScope scope(*d, context);
    if (!scope.pushed())
        return false;
    // The driver takes a pointer to a list of handles, so the single handle needs a local of its
    // own.
    CuResource resource = target;
    if (!ok(d->mapResources(1, &resource, nullptr)))
        return false;
    CuArray array = nullptr;
    bool copied = false;
    // Once mapped, the code must reach the unmap below, so failures here only leave `copied` false
    // instead of returning.
    if (ok(d->mappedArray(&array, resource, 0, 0))) {
        Copy2D c = deviceTo(kArray, source, sourcePitch, rowBytes, rows);
        c.dstArray = array;
        copied = ok(d->copy2D(&c));
    }
    d->unmapResources(1, &resource, nullptr);
    return copied;
}

bool Surface::allocate()
{
    const Driver* d = ready();
    // An existing buffer counts as success and is not replaced, which would leak it.
    if (!d || buffer)
        return buffer != 0;
    if (!context || width <= 0 || height <= 0)
        return false;
    const ContextScope scope(*d, context);
    if (!scope.pushed())
        return false;
    CuDevicePtr pointer = 0;
    std::size_t rowPitch = 0;
    // Luma and chroma rows together: height 720 gives 1080, and an odd height 5 gives 7, that is 5
    // + 2. The 64-bit product cannot overflow.
    const std::size_t rows = std::size_t(std::int64_t(height) * 3 / 2);
    constexpr unsigned kElementBytes = 16;
    if (!ok(d->allocPitch(&pointer, &rowPitch, std::size_t(width), rows, kElementBytes)) || !pointer)
        return false;
    // Stored only after success, so a failed attempt leaves the surface without a buffer and
    // allocate() can be called again.
    buffer = pointer;
    pitch = rowPitch;
    return true;
}

void Surface::free()
{
    if (!buffer)
        return;
    if (const Driver* d = ready()) {
        const ContextScope scope(*d, context);
        d->free(buffer);  // a release: made whether or not the push worked
    }
    // Cleared whatever the driver answered, so a second call does nothing and copyTo() and
    // download() refuse the surface.
    buffer = 0;
    valid = false;
}

bool Surface::fillFromTextures()
{
    // Cleared before any check, so every early return leaves the surface marked as holding no
    // picture.
    valid = false;
    const Driver* d = ready();
    if (!d || !context || !buffer || !lumaResource || !chromaResource)
        return false;
    const ContextScope scope(*d, context);
    if (!scope.pushed())
        return false;
    CuResource resources[2] = {lumaResource, chromaResource};
    if (!ok(d->mapResources(2, resources, nullptr)))
        return false;
    bool copied = true;
    for (int plane = 0; plane < 2 && copied; ++plane) {
        CuArray array = nullptr;
        copied = ok(d->mappedArray(&array, resources[plane], 0, 0));
        if (!copied)
            break;
        // With pitch 2048 and height 720 the chroma plane starts 1,474,560 bytes in. Its rows are
        // as wide as luma rows: half as many samples, two bytes each.
        const CuDevicePtr at = plane == 0 ? buffer : buffer + pitch * std::size_t(height);
        const Copy2D c = arrayToDevice(array, at, pitch, std::size_t(width), std::size_t(plane == 0 ? height : height / 2));
        copied = ok(d->copy2D(&c));
    }
    d->unmapResources(2, resources, nullptr);
    // One good plane is not enough: copyTo() and download() rely on both.
    valid = copied;
    return copied;
}

bool Surface::copyTo(DevicePtr luma, std::size_t lumaPitch, DevicePtr chroma, std::size_t chromaPitch)
{
    const Driver* d = ready();
    if (!d || !valid || !buffer)
        return false;
    const ContextScope scope(*d, context);
    if (!scope.pushed())
        return false;
    for (int plane = 0; plane < 2; ++plane) {
        const CuDevicePtr from = plane == 0 ? buffer : buffer + pitch * std::size_t(height);
        Copy2D c = deviceTo(kDevice, from, pitch, std::size_t(width), std::size_t(plane == 0 ? height : height / 2));
        c.dstDevice = plane == 0 ? luma : chroma;
        c.dstPitch = plane == 0 ? lumaPitch : chromaPitch;
        // A failure on the second plane leaves luma already written, so on false the destination
        // holds no usable frame.
        if (!ok(d->copy2D(&c)))
            return false;
    }
    return true;
}

bool Surface::download(std::vector<std::uint8_t>& pixels)
{
    // Negative sizes become 0 here; cast directly they would turn into huge unsigned values.
    const std::size_t w = std::size_t(std::max(width, 0));
    const std::size_t h = std::size_t(std::max(height, 0));
    // Sized before the checks to keep the size promise on failure too: 1280 x 720 gives 921,600 +
    // 460,800 = 1,382,400 bytes.
    pixels.resize(w * h + (w * h) / 2);
    const Driver* d = ready();
    if (!d || !valid || !buffer)
        return false;
    const ContextScope scope(*d, context);
    if (!scope.pushed())
        return false;
    for (int plane = 0; plane < 2; ++plane) {
        const CuDevicePtr from = plane == 0 ? buffer : buffer + pitch * h;
        Copy2D c = deviceTo(kHost, from, pitch, w, plane == 0 ? h : h / 2);
        c.dstHost = pixels.data() + (plane == 0 ? 0 : w * h);
        // A destination pitch equal to the row width drops the driver's padding.
        c.dstPitch = w;
        if (!ok(d->copy2D(&c)))
            return false;
    }
    return true;
}

Context harnessContext()
{
    if (!harnessRunning())
        return nullptr;
    const Driver& d = bound();
    // Only the loaded library matters here, not `available`, because the symbol below is looked up
    // apart from the ten entry points.
    if (!d.library)
        return nullptr;
    using Offer = void* (*)();
    const auto offer = reinterpret_cast<Offer>(dlsym(d.library, "kvnFakeCudaContext"));
    return offer ? offer() : nullptr;
}

}  // namespace kvn::cudagl
