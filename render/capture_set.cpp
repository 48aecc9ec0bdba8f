// Named captures: a view scaled and converted to a pixel format, read back
// from the GPU a frame or two later and kept in a small ring for consumers
// that poll, drain or take them.
#include "render/capture_set.h"

#include "render/capture_drawing.h"
#include "render/compositor.h"
#include "render/frame_context.h"
#include "render/gpu.h"
#include "render/picture_capture.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cstring>

namespace kvn {

namespace {

constexpr std::int64_t kMaxAge = 6;       // frames: older pictures are never handed out
constexpr std::int64_t kRecordFor = 3;    // frames recorded after each request
constexpr std::int64_t kForgetAfter = 121; // frames without a request that end a capture

// What the yuv program writes for a single-plane format (NV12 has two planes).
YuvPlane planeModeOf(CaptureFormat format)
{
    switch (format) {
    case CaptureFormat::Uyvy:
        return YuvPlane::Uyvy;
    case CaptureFormat::Bgrx:
        return YuvPlane::Bgrx;
    case CaptureFormat::BgraStraight:
        return YuvPlane::BgraStraight;
    default:
        return YuvPlane::Bgra;  // premultiplied alpha kept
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

// Whether two captures are the same picture: one drawing and one read-back
// serve both.
bool sameShot(const Capture& a, const Capture& b)
{
    return !a.gpuMode && !b.gpuMode && a.width == b.width && a.height == b.height && a.format == b.format &&
           a.view == b.view;
}

}  // namespace

std::vector<std::uint8_t> CaptureBuf::takeBuffer(std::size_t size)
{
    std::vector<std::uint8_t> buffer;
    if (!pool.empty()) {
        buffer = std::move(pool.back());
        pool.pop_back();
    }
    buffer.resize(size);
    return buffer;
}

void CaptureBuf::store(std::int64_t frame, std::vector<std::uint8_t>&& pixels)
{
    completed = std::max(completed, frame);
    if (keep || waiting > 0) {
        held.assign(pixels.begin(), pixels.end());
        heldFrame = frame;
    }
    push(frame).swap(pixels);
    recycle(std::move(pixels));
    cond.notify_all();
}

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

CaptureSet::CaptureSet(const std::atomic<std::int64_t>& frameCounter) : frameCounter_(frameCounter) {}

Capture& CaptureSet::update(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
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
        c.content = 0;
    }
    c.lastPolled = frameCounter_.load();
    return c;
}

bool CaptureSet::pollLocked(Capture& c, std::int64_t reference, std::vector<std::uint8_t>& pixels, int* age)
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

bool CaptureSet::poll(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                      std::vector<std::uint8_t>& pixels, int* age)
{
    std::lock_guard lock(mutex_);
    Capture& c = update(name, view, evenSize(width), evenSize(height), format, false);
    return pollLocked(c, frameCounter_.load(), pixels, age);
}

int CaptureSet::drain(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                      const PixelSink& sink, std::int64_t frame)
{
    width = evenSize(width);
    height = evenSize(height);
    const std::int64_t reference = frame >= 0 ? frame : frameCounter_.load();
    // Held here, not in a container that allocates: a drain every frame
    // makes no allocation once the buffers circulate.
    std::array<CaptureBuf::Ready, CaptureBuf::kMaxReady> older;
    std::size_t olderCount = 0;
    std::vector<std::uint8_t> newest;
    int newestAge = 0;
    bool polled = false;
    std::shared_ptr<CaptureBuf> buffer;
    {
        std::lock_guard lock(mutex_);
        if (const auto it = captures_.find(name); it != captures_.end()) {
            const Capture& c = it->second;
            if (c.width == width && c.height == height && c.format == format && c.view == view && !c.gpuMode) {
                std::lock_guard bufLock(c.buffer->mutex);
                auto& ready = c.buffer->ready;
                while (ready.size() > 1 && olderCount < older.size()) {
                    older[olderCount++] = std::move(ready.front());
                    ready.pop_front();
                }
            }
        }
        Capture& c = update(name, view, width, height, format, false);
        polled = pollLocked(c, reference, newest, &newestAge);
        buffer = c.buffer;
    }
    int calls = 0;
    for (std::size_t i = 0; i < olderCount; ++i)
        if (older[i].frame >= reference - kMaxAge) {
            sink(older[i].pixels, int(reference - older[i].frame));
            ++calls;
        }
    if (polled) {
        sink(newest, newestAge);
        ++calls;
    }
    // What the sinks gave back becomes the capture's to read back into.
    std::lock_guard bufLock(buffer->mutex);
    for (std::size_t i = 0; i < olderCount; ++i)
        buffer->recycle(std::move(older[i].pixels));
    buffer->recycle(std::move(newest));
    return calls;
}

std::shared_ptr<CaptureBuf> CaptureSet::buffer(const std::string& name)
{
    std::lock_guard lock(mutex_);
    return captures_[name].buffer;
}

int CaptureSet::take(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     const SurfaceSink& sink, std::int64_t frame)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu || !gpu->cudaSurfaces() || !gpuFormat(format))
        return -1;
    const std::int64_t reference = frame >= 0 ? frame : frameCounter_.load();
    std::deque<CaptureBuf::GpuFrame> taken;
    std::int64_t handedOut = -1;
    {
        std::lock_guard lock(mutex_);
        Capture& c = update(name, view, evenSize(width), evenSize(height), format, true);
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

std::optional<Capture> CaptureSet::drop(const std::string& name)
{
    std::lock_guard lock(mutex_);
    const auto it = captures_.find(name);
    if (it == captures_.end())
        return std::nullopt;
    std::optional<Capture> dropped = std::move(it->second);
    captures_.erase(it);
    return dropped;
}

void CaptureSet::recordDue(CaptureDrawing& drawing)
{
    const FrameContext& frame = drawing.frame();
    std::lock_guard lock(mutex_);
    due_.clear();
    for (auto it = captures_.begin(); it != captures_.end();) {
        const std::int64_t behind = frame.number() - it->second.lastPolled;
        if (behind >= kForgetAfter) {
            it = captures_.erase(it);
            continue;
        }
        if (behind <= kRecordFor && !(frame.unchanged() && repeat(it->second, frame)))
            due_.push_back(&it->second);
        ++it;
    }
    // The consumers of one view at one size and format (a call's return and
    // a meeting's, an NDI sender and a card) share its conversion and
    // read-back: each gets its own copy straight out of the one read-back.
    for (std::size_t i = 0; i < due_.size(); ++i) {
        if (!due_[i])
            continue;
        std::vector<Capture*> sharers;
        for (std::size_t j = i + 1; j < due_.size(); ++j)
            if (due_[j] && sameShot(*due_[i], *due_[j])) {
                sharers.push_back(due_[j]);
                due_[j] = nullptr;
            }
        record(*due_[i], drawing, frame.unchanged(), sharers);
    }
}

void CaptureSet::recordNow(const std::string& name, CaptureDrawing& drawing)
{
    std::lock_guard lock(mutex_);
    record(captures_[name], drawing, false, {});
}

// Mutex held.
void CaptureSet::record(Capture& c, CaptureDrawing& drawing, bool keep, const std::vector<Capture*>& sharers)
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
    const std::int64_t frame = drawing.frame().number();
    std::shared_ptr<CaptureBuf> buf = c.buffer;
    c.asIs = !c.gpuMode && recordAsIs(c, drawing, keep, sharers);
    if (c.asIs)
        return;
    GpuTex* view = drawing.view(c.view);
    GpuTex* source = view ? view : drawing.empty();

    if (c.gpuMode) {
        std::shared_ptr<void> surface = gpu->newSurface(Compositor::captureFourcc(format), w, h);
        if (!surface)
            return;
        const auto drawInto = [&](int plane, TextureFormat texFormat, int pw, int ph, YuvPlane mode) {
            CompositorTarget target;
            target.texture = gpu->surfacePlane(surface.get(), plane, texFormat);
            target.width = pw;
            target.height = ph;
            if (target.texture)
                drawing.drawPlane(target, source, mode, w, h);
            releaseTexture(target.texture);  // the view only: the texture is the surface's
        };
        if (format == CaptureFormat::Nv12) {
            drawInto(0, TextureFormat::R8, w, h, YuvPlane::Luma);
            drawInto(1, TextureFormat::Rg8, w / 2, h / 2, YuvPlane::Chroma);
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
        // Opaque black where there is no view; a view replaces every pixel.
        Gpu::beginTargetPass(c.target0, !view, {0, 0, 0, 1});
        if (view)
            drawing.drawFlipped(view, w, h, format == CaptureFormat::Bgra);
    } else if (format == CaptureFormat::Nv12) {
        drawing.drawPlane(c.target0, source, YuvPlane::Luma, w, h);
        drawing.drawPlane(c.target1, source, YuvPlane::Chroma, w, h);
    } else {
        drawing.drawPlane(c.target0, source, planeModeOf(format), w, h);
    }

    const std::vector<std::shared_ptr<CaptureBuf>> bufs = noteRecorded(c, drawing, keep, sharers);
    if (format == CaptureFormat::Nv12) {
        const std::size_t lumaBytes = std::size_t(w) * std::size_t(h);
        gpu->readBack(c.target0.texture, [bufs, lumaBytes](const QByteArray& luma) {
            for (const std::shared_ptr<CaptureBuf>& b : bufs) {
                std::lock_guard lock(b->mutex);
                if (std::size_t(luma.size()) < lumaBytes) {
                    b->luma.clear();
                    continue;  // the chroma read-back drops the picture
                }
                b->luma = b->takeBuffer(lumaBytes * 3 / 2);
                std::memcpy(b->luma.data(), luma.constData(), lumaBytes);
            }
        });
        gpu->readBack(c.target1.texture, [bufs, frame, lumaBytes, arrivals = arrivals_](const QByteArray& chroma) {
            for (const std::shared_ptr<CaptureBuf>& b : bufs) {
                std::lock_guard lock(b->mutex);
                if (b->luma.size() < lumaBytes * 3 / 2 || std::size_t(chroma.size()) < lumaBytes / 2) {
                    b->completed = frame;
                    continue;  // a short read-back is dropped
                }
                std::memcpy(b->luma.data() + lumaBytes, chroma.constData(), lumaBytes / 2);
                b->store(frame, std::move(b->luma));
                b->luma.clear();
                arrivals->fetch_add(1, std::memory_order_release);
            }
        });
        return;
    }
    const std::size_t size = bytesOf(format, w, h);
    gpu->readBack(c.target0.texture, [bufs, frame, size, arrivals = arrivals_](const QByteArray& bytes) {
        for (const std::shared_ptr<CaptureBuf>& b : bufs) {
            std::lock_guard lock(b->mutex);
            if (std::size_t(bytes.size()) < size) {
                b->completed = frame;
                continue;  // a short read-back is dropped
            }
            std::vector<std::uint8_t> pixels = b->takeBuffer(size);
            std::memcpy(pixels.data(), bytes.constData(), size);
            b->store(frame, std::move(pixels));
            arrivals->fetch_add(1, std::memory_order_release);
        }
    });
}

// Mutex held.
std::vector<std::shared_ptr<CaptureBuf>> CaptureSet::noteRecorded(Capture& c, CaptureDrawing& drawing, bool keep,
                                                                const std::vector<Capture*>& sharers)
{
    // The rings this recording fills: the capture's, then its sharers'.
    std::vector<std::shared_ptr<CaptureBuf>> bufs{c.buffer};
    for (Capture* sharer : sharers) {
        bufs.push_back(sharer->buffer);
        sharer->content = drawing.frame().contentGeneration();
    }
    for (const std::shared_ptr<CaptureBuf>& b : bufs) {
        // Held only when frames that draw nothing new may follow.
        std::lock_guard lock(b->mutex);
        b->recorded = drawing.frame().number();
        b->keep = keep;
    }
    c.content = drawing.frame().contentGeneration();
    return bufs;
}

// Mutex held. A view that is one input's picture as it stands is captured
// from the picture's planes, in this frame: no drawing, no read-back, and
// each ring gets its copy at once.
bool CaptureSet::recordAsIs(Capture& c, CaptureDrawing& drawing, bool keep, const std::vector<Capture*>& sharers)
{
    const VideoFrame* picture = drawing.pictureAsIs(c.view);
    const CaptureFormat format = knownFormat(c.format);
    if (!picture || !capturesAsIs(*picture, format, c.width, c.height, drawing.frame().settings().convertYuvRange))
        return false;
    const std::int64_t frame = drawing.frame().number();
    const std::size_t size = bytesOf(format, c.width, c.height);
    for (const std::shared_ptr<CaptureBuf>& b : noteRecorded(c, drawing, keep, sharers)) {
        std::lock_guard lock(b->mutex);
        std::vector<std::uint8_t> pixels = b->takeBuffer(size);
        copyAsCapture(*picture, format, pixels.data());
        b->store(frame, std::move(pixels));
        arrivals_->fetch_add(1, std::memory_order_release);
    }
    return true;
}

// Mutex held. A frame that drew nothing new hands out the picture of the
// capture's last read-back again, once the GPU has finished this frame (so
// that it comes as late as a read-back would). False when that picture is
// no longer at hand: the capture is then recorded as usual, and its
// read-back held for the frames after. A capture taken from its picture as
// it stands is taken again instead, at once.
bool CaptureSet::repeat(Capture& c, const FrameContext& frameContext)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu || c.gpuMode || c.changed || c.asIs || c.content == 0 || c.content != frameContext.contentGeneration())
        return false;
    std::shared_ptr<CaptureBuf> buf = c.buffer;
    std::int64_t source = -1;
    {
        std::lock_guard lock(buf->mutex);
        const bool held = buf->heldFrame >= 0 && buf->heldFrame == buf->recorded;
        const bool inFlight = buf->recorded > buf->completed;  // held when it arrives
        if (!held && !inFlight)
            return false;
        source = buf->recorded;
        ++buf->waiting;
    }
    const std::int64_t frame = frameContext.number();
    gpu->onFrameEnd([buf, frame, source, arrivals = arrivals_] {
        std::lock_guard lock(buf->mutex);
        --buf->waiting;
        if (buf->heldFrame != source)
            return;  // its read-back came short: there is nothing to repeat
        std::vector<std::uint8_t> pixels = buf->takeBuffer(buf->held.size());
        std::copy(buf->held.begin(), buf->held.end(), pixels.begin());
        buf->push(frame).swap(pixels);
        buf->recycle(std::move(pixels));
        buf->cond.notify_all();
        arrivals->fetch_add(1, std::memory_order_release);
    });
    return true;
}

}  // namespace kvn
