// The RHI device's frames: recording into passes and one uniform arena, and
// the synchronous offscreen frame that submit runs, read-backs included.
#include "render/gl/gl_formats.h"
#include "render/rhi/rhi_gpu.h"
#include "render/target.h"

#include <QColor>
#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QtGlobal>
#include <QtGui/private/qrhi_p.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace kvn {

namespace {

// Turns recorded work into a finished offscreen frame. beginPass opens a pass, draw adds to the
// latest one and packs its uniform blocks into arena_, and readBack and onFrameEnd queue requests;
// none of them issues GPU commands. submit then sizes the uniform buffer, puts the clears of new
// targets first, resolves pipelines and bindings, records, waits, and delivers read-backs before
// frame-end callbacks. Until then draws hold arena offsets and raw texture pointers, so both must
// stay valid until the frame is recorded.
constexpr int kRhiTraceEvery = 120;

bool rhiTraceOn()
{
    // The environment is read once, at the first call; setting the variable later has no effect.
    static const bool on = std::getenv("KVN_GPU_TRACE") != nullptr;
    return on;
}

// Process-wide, touched only by the device's thread.
double rhiTraceRecordMs = 0;
double rhiTraceTotalMs = 0;
int rhiTraceCount = 0;

// Rows as the callers expect them: width x bytes-per-pixel bytes each, no gaps.
QByteArray tightRows(const QByteArray& data, int width, int height, int bytesPerPixel)
{
    const qsizetype row = qsizetype(width) * bytesPerPixel;
    // Data that is already tight, too short or not a whole number of rows comes back unchanged.
    // For a 3x2 image of one byte per pixel, 8 bytes mean a stride of 4 and are packed into 6,
    // while 7 bytes are left alone.
    if (height <= 0 || data.size() <= row * height || data.size() % height != 0)
        return data;
    const qsizetype stride = data.size() / height;
    QByteArray tight(row * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y)
        std::memcpy(tight.data() + y * row, data.constData() + y * stride, std::size_t(row));
    return tight;
}

}  // namespace

void RhiGpu::beginPass(const CompositorTarget& target, bool clear, float r, float g, float b, float a)
{
    auto* tex = static_cast<RhiTex*>(target.texture);
    if (!tex || !tex->clearing)
        return;
    Pass pass;
    pass.target = clear ? tex->clearing : tex->keeping;
    pass.format = knownFormat(target.format);
    pass.colour[0] = r;
    pass.colour[1] = g;
    pass.colour[2] = b;
    pass.colour[3] = a;
    pass.width = target.width;
    pass.height = target.height;
    passes_.push_back(std::move(pass));
}

// Returns where the block starts, rounded up because dynamic offsets must be multiples of the
// device's alignment. With an alignment of 256 and 80 bytes in the arena, the next block starts at
// 256. The gap is filled with zeros, and null bytes reserve a zeroed block.
int RhiGpu::appendUniforms(const void* bytes, int size)
{
    const int align = rhi_ ? rhi_->ubufAlignment() : 256;
    const int offset = (int(arena_.size()) + align - 1) / align * align;
    arena_.resize(offset + size, '\0');
    if (bytes && size > 0)
        std::memcpy(arena_.data() + offset, bytes, std::size_t(size));
    return offset;
}

void RhiGpu::draw(GpuProgram program, const GpuQuad& quad, const void* params, int size, Textures textures, bool blend,
                  const std::optional<GpuRect>& scissor)
{
    // A draw with no pass open, or with a program number outside the tables, is dropped.
    if (passes_.empty() || std::size_t(program) >= kGpuProgramCount || !rhi_)
        return;
    Pass& pass = passes_.back();
    Draw d;
    d.program = program;
    d.blend = blend;
    const bool yUp = rhi_->isYUpInFramebuffer();
    // 20 floats make 80 bytes, the range that newBindings gives binding 0 as kVertexBlockBytes;
    // change the two together.
    const std::array<float, 20> vertexBlock = packQuad(quad, yUp);
    d.vertexOffset = appendUniforms(vertexBlock.data(), int(sizeof vertexBlock));
    // The program's whole block, zero beyond the bytes given; longer ones whole.
    size = std::max(size, 0);
    // The binding spans the shader's declared block size from the dynamic offset, so a shorter
    // block would expose whatever follows it in the arena. If the shader declares 64 bytes and 16
    // are given, 64 are appended and the last 48 are zero.
    QByteArray block(std::max(fragmentSizes_[std::size_t(program)], size), '\0');
    if (params && size > 0)
        std::memcpy(block.data(), params, std::size_t(size));
    d.fragmentOffset = appendUniforms(block.constData(), int(block.size()));
    for (std::size_t i = 0; i < 3; ++i)
        d.textures[i] = i < textures.size() ? static_cast<RhiTex*>(textures[i]) : nullptr;
    if (scissor) {
        d.scissor = true;
        d.rect = *scissor;
        // Mirrors the rectangle within the pass: at a pass height of 100, y 10 with height 20
        // becomes y 70.
        if (!yUp)
            d.rect.y = pass.height - scissor->height - scissor->y;
    }
    pass.draws.push_back(d);
}

void RhiGpu::readBack(GpuTex* texture, ReadBackFn callback)
{
    if (!texture)
        return;
    // The result is a heap object of its own, so the pointer executeFrame gives to QRhi holds
    // until readBacks_ is cleared. Requests are served after the last pass, so they see the
    // texture as the whole frame leaves it, not as it was at the time of the call.
    readBacks_.push_back({static_cast<RhiTex*>(texture), std::make_unique<QRhiReadbackResult>(), std::move(callback)});
}

void RhiGpu::onFrameEnd(FrameEndFn callback) { frameEnd_.push_back(std::move(callback)); }

bool RhiGpu::hasPendingWork() const
{
    return !passes_.empty() || pendingUploads_ || !readBacks_.empty() || !newTargets_.empty() || !frameEnd_.empty();
}

// The argument is ignored, since each frame is waited for. With nothing pending, the previous
// frame's number is returned again.
std::uint64_t RhiGpu::submit(bool)
{
    if (!rhi_)
        return submittedFrame_;
    if (!hasPendingWork()) {
        freeDeferred();
        return submittedFrame_;
    }
    const bool trace = rhiTraceOn();
    QElapsedTimer timer;
    timer.start();

    // Must precede resolveDraws: growing the buffer deletes the cached pipelines and binding sets,
    // and draws would be left pointing at them.
    ensureUniformBuffer(int(arena_.size()));
    clearNewTargets();
    resolveDraws();
    double recordMs = 0;
    if (executeFrame()) {
        // Covers preparation and recording but not the wait; the total adds the wait and the
        // read-back callbacks.
        recordMs = double(timer.nsecsElapsed()) / 1e6;
        rhi_->endOffscreenFrame(); // waits for the GPU
        deliverReadBacks();
    }
    if (trace)
        traceSubmit(recordMs, double(timer.nsecsElapsed()) / 1e6);

    // Runs after a failed frame too: its passes are dropped rather than retried, the number still
    // advances and the frame-end callbacks still run. The passes go before trimCaches, because
    // their draws point into the caches.
    passes_.clear();
    arena_.clear();
    readBacks_.clear();
    keepAlives_.clear();
    freeDeferred();
    trimCaches();
    const std::uint64_t number = ++submittedFrame_;
    completedFrame_ = number;
    // Out of the list first: a callback may record for the next frame.
    std::vector<FrameEndFn> callbacks;
    callbacks.swap(frameEnd_);
    for (FrameEndFn& callback : callbacks)
        if (callback)
            callback();
    return number;
}

// New render targets start transparent: a clearing pass on each, first.
void RhiGpu::clearNewTargets()
{
    std::vector<Pass> clears;
    for (RhiTex* tex : newTargets_) {
        Pass pass;
        pass.target = tex->clearing;
        pass.format = knownFormat(tex->format);
        pass.width = tex->width;
        pass.height = tex->height;
        clears.push_back(std::move(pass));
    }
    newTargets_.clear();
    // Placed ahead of the recorded passes, since a clear after them would wipe what they drew. The
    // colour is Pass's default of four zeros.
    passes_.insert(passes_.begin(), std::make_move_iterator(clears.begin()), std::make_move_iterator(clears.end()));
}

void RhiGpu::resolveDraws()
{
    for (Pass& pass : passes_)
        for (Draw& d : pass.draws) {
            d.pipeline = pipeline(d.program, d.blend, d.scissor, pass.format);
            std::array<RhiTex*, 3> textures;
            // bindingSet dereferences all three entries, even for a program that samples fewer
            // textures, so empty slots get the blank one.
            for (std::size_t i = 0; i < 3; ++i)
                textures[i] = d.textures[i] ? d.textures[i] : blank_;
            d.bindings = bindingSet(d.program, textures);
        }
}

// Records the frame into a command buffer; false (and the frame's uploads
// and read-backs lost) when it cannot begin.
bool RhiGpu::executeFrame()
{
    QRhiCommandBuffer* cb = nullptr;
    if (rhi_->beginOffscreenFrame(&cb) != QRhi::FrameOpSuccess) {
        qWarning("GPU: frame failed");
        // No command buffer will consume this batch, so it has to be handed back to QRhi here.
        if (pendingUploads_) {
            pendingUploads_->release();
            pendingUploads_ = nullptr;
        }
        return false;
    }
    // Handing a batch to the command buffer uses it up, so the member is reset and later uploads
    // need a new one.
    QRhiResourceUpdateBatch* resources = pendingUploads_ ? pendingUploads_ : rhi_->nextResourceUpdateBatch();
    pendingUploads_ = nullptr;
    if (!vertexBufferUploaded_) {
        static constexpr float kQuad[8] = {0, 0, 1, 0, 0, 1, 1, 1};
        resources->uploadStaticBuffer(vertexBuffer_, kQuad);
        vertexBufferUploaded_ = true;
    }
    if (!arena_.isEmpty())
        resources->updateDynamicBuffer(uniformBuffer_, 0, quint32(arena_.size()), arena_.constData());
    QRhiResourceUpdateBatch* readBatch = nullptr;
    // Textures that are read natively are skipped here; deliverReadBacks fetches them after the
    // frame has ended.
    if (!readBacks_.empty()) {
        readBatch = rhi_->nextResourceUpdateBatch();
        for (ReadBackRequest& request : readBacks_)
            if (!readsNatively(*request.texture))
                readBatch->readBackTexture(QRhiReadbackDescription(request.texture->texture), request.result.get());
    }

    // Without a pass to carry them, the updates are recorded on their own, uploads first so that
    // read-backs see the new data.
    if (passes_.empty()) {
        cb->resourceUpdate(resources);
        if (readBatch)
            cb->resourceUpdate(readBatch);
        return true;
    }
    const QRhiCommandBuffer::VertexInput vertexInput(vertexBuffer_, 0);
    for (std::size_t p = 0; p < passes_.size(); ++p) {
        const Pass& pass = passes_[p];
        const QColor colour = QColor::fromRgbF(pass.colour[0], pass.colour[1], pass.colour[2], pass.colour[3]);
        // Resource updates may not be recorded inside a pass, so the first pass takes the uploads
        // as it begins and the last takes the read-backs as it ends. A single pass does both.
        cb->beginPass(pass.target, colour, {1.0f, 0}, p == 0 ? resources : nullptr);
        cb->setViewport(QRhiViewport(0, 0, float(pass.width), float(pass.height)));
        for (const Draw& d : pass.draws) {
            cb->setGraphicsPipeline(d.pipeline);
            // Pairs of binding number and byte offset, matching bindings 0 and 1 in newBindings.
            const QRhiCommandBuffer::DynamicOffset offsets[2] = {{0, quint32(d.vertexOffset)},
                                                                 {1, quint32(d.fragmentOffset)}};
            cb->setShaderResources(d.bindings, 2, offsets);
            cb->setVertexInput(0, 1, &vertexInput);
            if (d.scissor)
                cb->setScissor(QRhiScissor(d.rect.x, d.rect.y, d.rect.width, d.rect.height));
            cb->draw(4);
        }
        cb->endPass(p + 1 == passes_.size() ? readBatch : nullptr);
    }
    return true;
}

void RhiGpu::deliverReadBacks()
{
    for (ReadBackRequest& request : readBacks_) {
        if (!request.callback)
            continue;
        const RhiTex& tex = *request.texture;
        if (readsNatively(tex))
            request.callback(readNative(tex));
        else
            request.callback(tightRows(request.result->data, tex.width, tex.height, gpuBytesPerPixel(tex.format)));
    }
}

// QRhi's OpenGL read-back gives four 8-bit channels whatever the texture
// holds: the one- and two-channel formats, 16-bit ones included, are read
// on the QRhi's own context in their own layout once the frame finished.
bool RhiGpu::readsNatively(const RhiTex& texture) const
{
    return rhi_->backend() == QRhi::OpenGLES2 && knownFormat(texture.format) != TextureFormat::Rgba8;
}

QByteArray RhiGpu::readNative(const RhiTex& tex)
{
    // makeCurrent also returns true when another thread owns the context, so the current context
    // is checked as well. Without one, the callback receives an empty array.
    QOpenGLContext* context = makeCurrent() ? QOpenGLContext::currentContext() : nullptr;
    if (!context)
        return {};
    QOpenGLFunctions* gl = context->functions();
    GLint framebuffer = 0;
    GLint alignment = 4;
    gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    gl->glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    GLuint reader = 0;
    gl->glGenFramebuffers(1, &reader);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, reader);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(nativeTexture(&tex)), 0);
    // The buffer has no room for row padding. At the usual alignment of 4, a one-byte format 3
    // pixels wide would start its second row at byte 4 instead of 3 and run past the end.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const GlFormat f = glFormatOf(tex.format);
    QByteArray pixels(qsizetype(tex.width) * tex.height * gpuBytesPerPixel(tex.format), Qt::Uninitialized);
    gl->glReadPixels(0, 0, tex.width, tex.height, f.pixelFormat, f.type, pixels.data());
    // Back as QRhi left it: it keeps track of what it bound.
    gl->glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(framebuffer));
    gl->glDeleteFramebuffers(1, &reader);
    return pixels;
}

void RhiGpu::traceSubmit(double recordMs, double totalMs)
{
    rhiTraceRecordMs += recordMs;
    rhiTraceTotalMs += totalMs;
    // Sums restart after each report, so a line averages just its own 120 submits.
    if (++rhiTraceCount < kRhiTraceEvery)
        return;
    qInfo("GPU (QRhi) submit avg ms: record %.2f total %.2f", rhiTraceRecordMs / kRhiTraceEvery,
          rhiTraceTotalMs / kRhiTraceEvery);
    rhiTraceRecordMs = 0;
    rhiTraceTotalMs = 0;
    rhiTraceCount = 0;
}

}  // namespace kvn
