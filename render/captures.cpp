// Named captures: a view scaled and converted to a pixel format, read back
// from the GPU a frame or two later and kept in a small ring for consumers
// that poll, drain, grab or take them.
#include "render/compositor.h"
#include "render/shader_blocks.h"

#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <cstring>

namespace kvn {

namespace {

constexpr std::int64_t kMaxAge = 6;       // frames: older pictures are never handed out
constexpr std::int64_t kRecordFor = 3;    // frames recorded after each request
constexpr std::int64_t kForgetAfter = 121; // frames without a request that end a capture
constexpr auto kGrabWait = std::chrono::milliseconds(40);

constexpr std::uint32_t fourcc(char a, char b, char c, char d)
{
    return std::uint32_t(std::uint8_t(a)) << 24 | std::uint32_t(std::uint8_t(b)) << 16
           | std::uint32_t(std::uint8_t(c)) << 8 | std::uint8_t(d);
}

// The yuv program's plane mode of a single-plane format (NV12 uses modes 0 and 1).
int planeModeOf(CaptureFormat format)
{
    switch (format) {
    case CaptureFormat::Uyvy:
        return 2;
    case CaptureFormat::Bgrx:
        return 3;
    case CaptureFormat::BgraStraight:
        return 5;
    default:
        return 4;  // BGRA, premultiplied alpha kept
    }
}

int evenSize(int v) { return std::max(v & ~1, 2); }

std::size_t bytesOf(CaptureFormat format, int w, int h)
{
    if (format == CaptureFormat::Nv12)
        return std::size_t(w) * std::size_t(h) * 3 / 2;
    return std::size_t(w) * std::size_t(h) * (format == CaptureFormat::Uyvy ? 2 : 4);
}

bool gpuFormat(CaptureFormat format)
{
    return format >= CaptureFormat::Bgra && format <= CaptureFormat::BgraStraight;
}

CaptureFormat knownFormat(CaptureFormat format) { return gpuFormat(format) ? format : CaptureFormat::Rgba; }

}  // namespace

std::vector<std::uint8_t>& CaptureBuf::push(std::int64_t frame)
{
    while (ready.size() > kMaxReady - 1) {
        recycle(std::move(ready.front().pixels));
        ready.pop_front();
    }
    std::vector<std::uint8_t> buffer;
    if (!pool.empty()) {
        buffer = std::move(pool.back());
        pool.pop_back();
    }
    ready.push_back({frame, std::move(buffer)});
    return ready.back().pixels;
}

void CaptureBuf::recycle(std::vector<std::uint8_t>&& buffer)
{
    if (buffer.capacity() > 0 && pool.size() < kMaxPooled)
        pool.push_back(std::move(buffer));
}

std::uint32_t Compositor::captureFourcc(CaptureFormat format)
{
    switch (format) {
    case CaptureFormat::Bgra:
    case CaptureFormat::Bgrx:
    case CaptureFormat::BgraStraight:
        return fourcc('B', 'G', 'R', 'A');
    case CaptureFormat::Nv12:
        return fourcc('4', '2', '0', 'v');
    case CaptureFormat::Uyvy:
        return fourcc('2', 'v', 'u', 'y');
    default:
        return 0;
    }
}

void Compositor::addFrameHook(FrameHook hook)
{
    std::lock_guard lock(hookMutex_);
    hooks_.push_back(std::move(hook));
}

// Render thread, after every frame.
void Compositor::runFrameHooks()
{
    std::lock_guard lock(hookMutex_);
    for (const FrameHook& hook : hooks_)
        hook(currentFrame_, frameRate_);
}

// Capture-map mutex held.
Capture& Compositor::updateCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                                   bool gpuMode)
{
    Capture& c = captures_[name];
    if (c.width != width || c.height != height || c.format != format || !(c.view == view) || c.gpuMode != gpuMode) {
        // Pictures of the old parameters are never handed out.
        c.buffer = std::make_shared<CaptureBuf>();
        c.changed = true;
        c.lastTaken = -1;
        c.width = width;
        c.height = height;
        c.format = format;
        c.view = view;
        c.gpuMode = gpuMode;
    }
    c.lastPolled = frameCounter_.load();
    return c;
}

// Capture-map mutex held.
bool Compositor::pollLocked(Capture& c, std::int64_t reference, std::vector<std::uint8_t>& pixels, int* age)
{
    CaptureBuf& buf = *c.buffer;
    std::lock_guard lock(buf.mutex);
    while (buf.ready.size() > 1) {
        buf.recycle(std::move(buf.ready.front().pixels));
        buf.ready.pop_front();
    }
    if (buf.ready.empty() || buf.ready.back().frame < reference - kMaxAge)
        return false;
    CaptureBuf::Ready& newest = buf.ready.back();
    std::swap(newest.pixels, pixels);
    buf.recycle(std::move(newest.pixels));
    c.lastTaken = newest.frame;
    if (age)
        *age = int(reference - newest.frame);
    buf.ready.pop_back();
    return true;
}

bool Compositor::pollCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                             std::vector<std::uint8_t>& pixels, int* age)
{
    std::lock_guard lock(captureMutex_);
    Capture& c = updateCapture(name, view, evenSize(width), evenSize(height), format, false);
    return pollLocked(c, frameCounter_.load(), pixels, age);
}

int Compositor::drainCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                             const PixelSink& sink, std::int64_t frame)
{
    width = evenSize(width);
    height = evenSize(height);
    const std::int64_t reference = frame >= 0 ? frame : frameCounter_.load();
    std::deque<CaptureBuf::Ready> older;
    std::vector<std::uint8_t> newest;
    int newestAge = 0;
    bool polled = false;
    {
        std::lock_guard lock(captureMutex_);
        if (const auto it = captures_.find(name); it != captures_.end()) {
            const Capture& c = it->second;
            if (c.width == width && c.height == height && c.format == format && c.view == view && !c.gpuMode) {
                std::lock_guard bufLock(c.buffer->mutex);
                auto& ready = c.buffer->ready;
                while (ready.size() > 1) {
                    older.push_back(std::move(ready.front()));
                    ready.pop_front();
                }
            }
        }
        Capture& c = updateCapture(name, view, width, height, format, false);
        polled = pollLocked(c, reference, newest, &newestAge);
    }
    int calls = 0;
    for (CaptureBuf::Ready& entry : older)
        if (entry.frame >= reference - kMaxAge) {
            sink(entry.pixels, int(reference - entry.frame));
            ++calls;
        }
    if (polled) {
        sink(newest, newestAge);
        ++calls;
    }
    return calls;
}

bool Compositor::grabCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                             std::vector<std::uint8_t>& pixels)
{
    int age = -1;
    const bool first = pollCapture(name, view, width, height, format, pixels, &age);
    if (first && age == 0)
        return true;
    const std::int64_t target = frameCounter_.load();
    if (renderThreadRunning()) {
        std::shared_ptr<CaptureBuf> buf;
        {
            std::lock_guard lock(captureMutex_);
            buf = captures_[name].buffer;
        }
        std::unique_lock lock(buf->mutex);
        buf->cond.wait_for(lock, kGrabWait, [&] { return !buf->ready.empty() && buf->ready.back().frame >= target; });
    } else {
        std::lock_guard lock(captureMutex_);
        recordCapture(captures_[name]);
        if (Gpu* gpu = Gpu::instance())
            gpu->submit(true);
    }
    // Fresh only when a poll found a picture, whatever the vector held before.
    const bool second = pollCapture(name, view, width, height, format, pixels, nullptr);
    return first || second;
}

int Compositor::takeCaptures(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                             const SurfaceSink& sink, std::int64_t frame)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu || !gpu->cudaSurfaces() || !gpuFormat(format))
        return -1;
    const std::int64_t reference = frame >= 0 ? frame : frameCounter_.load();
    std::deque<CaptureBuf::GpuFrame> taken;
    std::int64_t handedOut = -1;
    {
        std::lock_guard lock(captureMutex_);
        Capture& c = updateCapture(name, view, evenSize(width), evenSize(height), format, true);
        {
            std::lock_guard bufLock(c.buffer->mutex);
            taken.swap(c.buffer->gpuFrames);
        }
        handedOut = c.lastTaken;
        for (const auto& f : taken)
            if (f.frame > handedOut && f.frame >= reference - kMaxAge)
                c.lastTaken = std::max(c.lastTaken, f.frame);
    }
    int calls = 0;
    for (const auto& f : taken)
        if (f.frame > handedOut && f.frame >= reference - kMaxAge) {
            sink(f.surface, int(reference - f.frame));
            ++calls;
        }
    return calls;
}

void Compositor::dropCapture(const std::string& name)
{
    std::optional<Capture> dropped;
    {
        std::lock_guard lock(captureMutex_);
        const auto it = captures_.find(name);
        if (it == captures_.end())
            return;
        dropped = std::move(it->second);
        captures_.erase(it);
    }
    // The targets may still be drawn in a frame in flight: the render thread releases them.
    std::lock_guard lock(monitorMutex_);
    const std::int64_t after = frameCounter_.load() + 1;
    retired_.push_back({after, std::move(dropped->target0)});
    retired_.push_back({after, std::move(dropped->target1)});
}

// Render thread: every capture asked for in the last frames is recorded,
// captures nobody asked for in a long time are removed.
void Compositor::recordCaptures()
{
    std::lock_guard lock(captureMutex_);
    for (auto it = captures_.begin(); it != captures_.end();) {
        const std::int64_t behind = currentFrame_ - it->second.lastPolled;
        if (behind >= kForgetAfter) {
            it = captures_.erase(it);
            continue;
        }
        if (behind <= kRecordFor)
            recordCapture(it->second);
        ++it;
    }
}

// Render thread (or, without one, the thread that owns the device), capture-map mutex held.
void Compositor::recordCapture(Capture& c)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu || c.width <= 0 || c.height <= 0)
        return;
    if (c.changed) {
        releaseTexture(c.target0.texture);
        releaseTexture(c.target1.texture);
        c.changed = false;
    }
    const int w = c.width;
    const int h = c.height;
    const CaptureFormat format = knownFormat(c.format);
    const std::int64_t frame = currentFrame_;
    std::shared_ptr<CaptureBuf> buf = c.buffer;
    GpuTex* view = renderView(c.view);

    if (c.gpuMode) {
        std::shared_ptr<void> surface = gpu->newSurface(captureFourcc(format), w, h);
        if (!surface)
            return;
        const auto drawInto = [&](int plane, TextureFormat texFormat, int pw, int ph, int mode) {
            Target target;
            target.texture = gpu->surfacePlane(surface.get(), plane, texFormat);
            target.width = pw;
            target.height = ph;
            if (target.texture)
                drawPlane(target, view ? view : empty_.texture, mode, w, h);
            target.texture = nullptr;  // borrowed from the surface
        };
        if (format == CaptureFormat::Nv12) {
            drawInto(0, TextureFormat::R8, w, h, 0);
            drawInto(1, TextureFormat::Rg8, w / 2, h / 2, 1);
        } else {
            drawInto(0, TextureFormat::Rgba8, format == CaptureFormat::Uyvy ? w / 2 : w, h, planeModeOf(format));
        }
        gpu->onFrameEnd([buf, frame, surface] {
            std::lock_guard lock(buf->mutex);
            while (buf->gpuFrames.size() >= CaptureBuf::kMaxGpuFrames)
                buf->gpuFrames.pop_front();
            buf->gpuFrames.push_back({frame, surface});
            buf->cond.notify_all();
        });
        return;
    }

    if (!c.target0.texture) {
        if (format == CaptureFormat::Nv12) {
            Gpu::makeTarget(c.target0, w, h, TextureFormat::R8);
            Gpu::makeTarget(c.target1, w / 2, h / 2, TextureFormat::Rg8);
        } else {
            Gpu::makeTarget(c.target0, format == CaptureFormat::Uyvy ? w / 2 : w, h, TextureFormat::Rgba8);
        }
    }
    if (!c.target0.texture || (format == CaptureFormat::Nv12 && !c.target1.texture))
        return;

    if (format == CaptureFormat::Rgba || format == CaptureFormat::Bgra) {
        Gpu::beginTargetPass(c.target0, true, {0, 0, 0, 1});
        if (view)
            blitFlipped(view, w, h, format == CaptureFormat::Bgra);
    } else if (format == CaptureFormat::Nv12) {
        drawPlane(c.target0, view ? view : empty_.texture, 0, w, h);
        drawPlane(c.target1, view ? view : empty_.texture, 1, w, h);
    } else {
        drawPlane(c.target0, view ? view : empty_.texture, planeModeOf(format), w, h);
    }

    if (format == CaptureFormat::Nv12) {
        gpu->readBack(c.target0.texture, [buf](const QByteArray& luma) {
            std::lock_guard lock(buf->mutex);
            buf->luma.assign(luma.begin(), luma.end());
        });
        gpu->readBack(c.target1.texture, [buf, frame, w, h](const QByteArray& chroma) {
            const std::size_t lumaBytes = std::size_t(w) * std::size_t(h);
            std::lock_guard lock(buf->mutex);
            if (buf->luma.size() < lumaBytes || std::size_t(chroma.size()) < lumaBytes / 2)
                return;  // a short read-back is dropped
            std::vector<std::uint8_t>& pixels = buf->push(frame);
            pixels.resize(lumaBytes * 3 / 2);
            std::memcpy(pixels.data(), buf->luma.data(), lumaBytes);
            std::memcpy(pixels.data() + lumaBytes, chroma.constData(), lumaBytes / 2);
            buf->cond.notify_all();
        });
        return;
    }
    const std::size_t size = bytesOf(format, w, h);
    gpu->readBack(c.target0.texture, [buf, frame, size](const QByteArray& bytes) {
        if (std::size_t(bytes.size()) < size)
            return;  // a short read-back is dropped
        std::lock_guard lock(buf->mutex);
        std::vector<std::uint8_t>& pixels = buf->push(frame);
        pixels.resize(size);
        std::memcpy(pixels.data(), bytes.constData(), size);
        buf->cond.notify_all();
    });
}

// The view drawn into one plane of a capture by the yuv program, flipped so
// that the bytes read back start with the top row.
void Compositor::drawPlane(const Target& plane, GpuTex* source, int mode, int width, int height)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    Gpu::beginTargetPass(plane, true, {0, 0, 0, 0});
    YuvBlock block{};
    block.texel[0] = 1.0f / float(width);
    block.texel[1] = 1.0f / float(height);
    block.plane = mode;
    const GpuQuad quad = quadOf(pixelTransform(0, 0, plane.width, plane.height, plane.width, plane.height), 0, 1, 1, 0);
    gpu->draw(GpuProgram::Yuv, quad, &block, int(sizeof block), {source}, false);
}

}  // namespace kvn
