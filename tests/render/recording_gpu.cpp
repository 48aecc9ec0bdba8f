/*
 * Logs the compositor's passes and draws without drawing: textures are bare descriptors and
 * read-backs are made-up bytes. Queued read-backs and frame-end callbacks are bundled into one
 * frame by submit(), and deliver() runs them later, oldest frame first. beginPass() sets the
 * target that the draws after it are logged with. A call from a thread other than the owner is
 * counted, not refused, so a test checks wrongThread at the end.
 */
#include "recording_gpu.h"

#include "render/target.h"

#include <cstring>

namespace kvn::test {

RecordingGpu::RecordingGpu() = default;

RecordingGpu::~RecordingGpu() = default;

void RecordingGpu::checkThread()
{
    if (QThread::currentThread() != owner)
        ++wrongThread;
}

void RecordingGpu::moveToThread(QThread* thread)
{
    // Checked before the owner changes, so the thread that gives the device away must be the one
    // that holds it.
    checkThread();
    owner = thread;
}

GpuTex* RecordingGpu::newTexture(int width, int height, TextureFormat format, bool renderTarget)
{
    checkThread();
    auto* tex = new GpuTex;
    tex->width = width;
    tex->height = height;
    tex->format = format;
    tex->renderTarget = renderTarget;
    ++liveTextures;
    return tex;
}

void RecordingGpu::releaseTexture(GpuTex*& texture)
{
    if (!texture)
        return;
    checkThread();
    // Planes from surfacePlane() belong to borrowed_, so only the caller's pointer is cleared.
    // Deleting one here would free it twice, and liveTextures stays as it is because
    // surfacePlane() did not raise it.
    for (const auto& plane : borrowed_)
        if (plane.get() == texture) {
            texture = nullptr;
            return;
        }
    delete texture;
    texture = nullptr;
    --liveTextures;
}

GpuTex* RecordingGpu::surfacePlane(void* surface, int plane, TextureFormat format)
{
    if (!surface)
        return nullptr;
    auto tex = std::make_unique<GpuTex>();
    tex->format = format;
    tex->renderTarget = true;
    borrowed_.push_back(std::move(tex));
    return borrowed_.back().get();
}

std::shared_ptr<void> RecordingGpu::newSurface(std::uint32_t fourcc, int width, int height)
{
    if (!surfaces || fourcc != 0x34323076)
        return {};
    // The surface is just a heap copy of the fourcc, with no pixels behind it.
    return std::make_shared<std::uint32_t>(fourcc);
}

void RecordingGpu::beginPass(const CompositorTarget& target, bool clear, float r, float g, float b, float a)
{
    checkThread();
    if (!target.texture)
        return;
    passTarget_ = target.texture;
    passes.push_back({target.texture, clear, {r, g, b, a}, target.texture->width, target.texture->height});
}

void RecordingGpu::draw(GpuProgram program, const GpuQuad& quad, const void* params, int size, Textures textures,
                        bool blend, const std::optional<GpuRect>&)
{
    checkThread();
    Draw d;
    d.program = program;
    d.target = passTarget_;
    if (passTarget_) {
        d.targetWidth = passTarget_->width;
        d.targetHeight = passTarget_->height;
        d.targetFormat = passTarget_->format;
    }
    for (std::size_t i = 0; i < textures.size() && i < 3; ++i)
        d.textures[i] = textures[i];
    d.blend = blend;
    d.quad = quad;
    // The bytes are copied so that a test can read them after the caller's buffer is gone.
    if (params && size > 0)
        d.params.assign(static_cast<const char*>(params), static_cast<const char*>(params) + size);
    draws.push_back(std::move(d));
}

void RecordingGpu::readBack(GpuTex* texture, ReadBackFn callback)
{
    checkThread();
    if (texture)
        readBacks_.emplace_back(texture, std::move(callback));
}

void RecordingGpu::onFrameEnd(FrameEndFn callback)
{
    checkThread();
    ends_.push_back(std::move(callback));
}

std::uint64_t RecordingGpu::submit(bool wait)
{
    checkThread();
    ++submits;
    Frame frame;
    for (auto& [tex, callback] : readBacks_) {
        // A 16 x 9 texture of 4 bytes a pixel gives 576 bytes, or 566 with shortBy at 10; the max
        // keeps the size from going negative. The texture must live until this point but not until
        // delivery.
        const int size = std::max(0, tex->width * tex->height * gpuBytesPerPixel(tex->format) - shortBy);
        frame.readBacks.emplace_back(QByteArray(size, char(fill)), std::move(callback));
    }
    frame.ends = std::move(ends_);
    readBacks_.clear();
    ends_.clear();
    const std::uint64_t number = ++submitted_;
    inFlight_.push_back(std::move(frame));
    // With a latency of 1 this frame stays queued and the one before it is delivered; a waiting
    // submit delivers this one too before it returns.
    deliver(wait ? 0 : latency);
    return number;
}

bool RecordingGpu::framesInFlight() const
{
    for (const Frame& f : inFlight_)
        if (!f.readBacks.empty() || !f.ends.empty())
            return true;
    return false;
}

void RecordingGpu::pollFrames()
{
    checkThread();
    deliver(0);
}

void RecordingGpu::deliver(std::size_t keep)
{
    while (inFlight_.size() > keep) {
        // Taken off the queue before its callbacks run, so that a callback which submits or polls
        // does not meet the same frame again.
        Frame frame = std::move(inFlight_.front());
        inFlight_.pop_front();
        for (auto& [bytes, callback] : frame.readBacks)
            if (callback)
                callback(bytes);
        for (auto& end : frame.ends)
            if (end)
                end();
    }
}

int RecordingGpu::drawsOf(const GpuTex* texture) const
{
    int n = 0;
    for (const Draw& d : draws)
        for (GpuTex* t : d.textures)
            if (t == texture) {
                ++n;
                // A draw with the texture in two slots counts once.
                break;
            }
    return n;
}

}  // namespace kvn::test
