// The OpenGL device's frame pipeline: recording, execution at submit, fenced
// read-backs and the pacing of frames in flight.
#include "render/gl/gl_formats.h"
#include "render/gl/gl_gpu.h"
#include "render/target.h"

#include <QElapsedTimer>
#include <QOpenGLFunctions_3_3_Core>
#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace kvn {

namespace {

// Read-back buffers kept for reuse; deliver() deletes the longest pooled ones beyond this number.
constexpr std::size_t kMaxPooledBuffers = 16;
// A submit that does not wait lets this many frames stay queued before it blocks on the oldest.
constexpr std::size_t kMaxFramesInFlight = 3;
// One second, applied to each frame waited for and not to the whole wait.
constexpr GLuint64 kFrameTimeoutNs = 1'000'000'000;
constexpr int kTraceEvery = 120;

// Whether the program reads its first texture only at the pixel's own place
// (or at whole texels from it): drawn one to one, nearest sampling reads the
// same as linear. The NV12 chroma and packed 4:2:2 capture planes average
// neighbours through the filter, the other programs move their samples.
bool samplesAtTexelCentres(GpuProgram program, const void* params, int size)
{
    switch (program) {
    case GpuProgram::Blit:
    case GpuProgram::Convert:
    case GpuProgram::Process:
        return true;
    case GpuProgram::Yuv: {
        // Yuv covers several capture layouts, so the parameters decide which one this draw is and
        // whether it filters across neighbours.
        const int variant = glVariantFor(program, params, size);
        const char* name = variant >= 0 ? kGlVariants[std::size_t(variant)].package : "";
        return std::strcmp(name, "yuv_chroma") != 0 && std::strcmp(name, "yuv_uyvy") != 0;
    }
    default:
        return false;
    }
}

bool gpuTraceOn()
{
    // Read once, so changing the variable later has no effect. The value "passes" turns this on as
    // well.
    static const bool on = std::getenv("KVN_GPU_TRACE") != nullptr;
    return on;
}

// Process-wide, touched only by the device's thread.
double traceSumMs = 0;
int traceCount = 0;

// KVN_GPU_TRACE=passes: every pass is finished and timed on its own, and the
// passes' times by target size and programs are logged every kTraceEvery
// frames. Finishing each pass serialises the device: for measuring only.
}  // namespace

bool glPassTimesOn()
{
    static const bool on = [] {
        const char* value = std::getenv("KVN_GPU_TRACE");
        return value && std::strcmp(value, "passes") == 0;
    }();
    return on;
}

namespace {

struct PassTime {
    double ms = 0;
    int count = 0;
};
// No lock guards these, so times must be noted from the device's thread only.
std::map<std::string, PassTime> passTimes;
int passFrames = 0;

// Passes of the same size and program sequence share one row. Only neighbouring repeats are
// folded: a 640x360 cleared pass drawing a, a, b gives "640x360 clear ax2 b", while a, b, a stays
// "a b a".
std::string passKey(int width, int height, bool clear, const std::vector<std::string>& programs)
{
    std::string key = std::to_string(width) + "x" + std::to_string(height) + (clear ? " clear" : "");
    for (std::size_t i = 0; i < programs.size();) {
        std::size_t j = i;
        while (j < programs.size() && programs[j] == programs[i])
            ++j;
        key += " " + programs[i] + (j - i > 1 ? "x" + std::to_string(j - i) : "");
        i = j;
    }
    return key;
}

}  // namespace

void glNotePassTime(const std::string& key, double ms)
{
    PassTime& t = passTimes[key];
    t.ms += ms;
    ++t.count;
}

namespace {

void logPassTimes()
{
    // Counts submits that carried work, since an empty submit returns before reaching this.
    if (++passFrames < kTraceEvery)
        return;
    // A map is ordered by key, so the rows are copied out to be sorted by time, slowest first.
    std::vector<std::pair<std::string, PassTime>> rows(passTimes.begin(), passTimes.end());
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.second.ms > b.second.ms; });
    double total = 0;
    for (const auto& row : rows)
        total += row.second.ms;
    qInfo("GPU pass times over %d submits: %.2f ms a submit", passFrames, total / passFrames);
    // Both columns are averages per submit: a key with 240 ms and 360 passes over 120 submits
    // shows 2.00 ms and 3.00.
    for (const auto& [key, t] : rows)
        qInfo("  %7.2f ms a submit  %6.2f a submit  %s", t.ms / passFrames, double(t.count) / passFrames, key.c_str());
    // Each window starts from nothing, so one slow stretch does not colour later reports.
    passTimes.clear();
    passFrames = 0;
}

}  // namespace

void GlGpu::beginPass(const CompositorTarget& target, bool clear, float r, float g, float b, float a)
{
    // Without a texture no pass is recorded.
    if (!target.texture)
        return;
    Pass pass;
    pass.target = static_cast<GlTex*>(target.texture);
    pass.clear = clear;
    pass.colour[0] = r;
    pass.colour[1] = g;
    pass.colour[2] = b;
    pass.colour[3] = a;
    pass.width = target.width;
    pass.height = target.height;
    passes_.push_back(std::move(pass));
}

void GlGpu::draw(GpuProgram program, const GpuQuad& quad, const void* params, int size, Textures textures, bool blend,
                 const std::optional<GpuRect>& scissor)
{
    if (passes_.empty() || std::size_t(program) >= kGpuProgramCount)
        return;
    // A negative size is treated as no parameters; it must not reach the allocation or the copy
    // below.
    size = std::max(size, 0);
    // Everything the draw needs is taken now, because nothing runs on the GPU until
    // executePasses(). The parameters are copied, so the caller's block may go after this call.
    Draw d;
    d.program = program;
    d.blend = blend;
    d.scissor = scissor.has_value();
    d.rect = scissor.value_or(GpuRect{});
    // Blocks start on 16 bytes so that every member reads aligned.
    d.offset = (int(arena_.size()) + 15) & ~15;
    // The block is at least as large as the program's own. With 40 bytes in use the next block
    // starts at 48; if the program wants 64 bytes and the caller gives 32, 64 are reserved and the
    // last 32 stay zero.
    d.reserved = std::max(programs_[std::size_t(program)].fragmentBlockSize, size);
    // Growing may move the arena, which is why a draw keeps an offset and not a pointer.
    arena_.resize(d.offset + d.reserved, '\0');
    std::memset(arena_.data() + d.offset, 0, std::size_t(d.reserved));
    if (params && size > 0)
        std::memcpy(arena_.data() + d.offset, params, std::size_t(size));
    for (std::size_t i = 0; i < 3; ++i) {
        GpuTex* tex = i < textures.size() ? textures[i] : nullptr;
        // Missing textures become the blank one, so executePasses() can bind every slot without
        // checking for null.
        d.textures[i] = static_cast<GlTex*>(tex ? tex : blank_);
    }
    const int variant = glVariantFor(program, params, size);
    // -1 makes executePasses() use the general program when the specialised variant is not ready.
    d.variant = variantReady(variant) ? variant : -1;
    const Pass& pass = passes_.back();
    // Needs the first texture chosen above and the size of the current pass: nearest sampling is
    // used only if the program reads in place and the quad maps texels to pixels one to one.
    d.oneToOne = samplesAtTexelCentres(program, params, size)
                 && glOneToOne(quad, *d.textures[0], pass.width, pass.height);
    d.vertexBlock = packQuad(quad, true);
    passes_.back().draws.push_back(d);
}

void GlGpu::readBack(GpuTex* texture, ReadBackFn callback)
{
    if (!texture)
        return;
    // Read at submit after all recorded passes, so the callback also sees what passes recorded
    // after this call drew into the texture.
    readBacks_.push_back({static_cast<GlTex*>(texture), std::move(callback)});
}

// A callback alone counts as pending work, so the next submit makes a frame for it even without
// passes. It runs after that frame's read-back callbacks.
void GlGpu::onFrameEnd(FrameEndFn callback) { frameEnd_.push_back(std::move(callback)); }

bool GlGpu::hasPendingWork() const { return !passes_.empty() || !readBacks_.empty() || !frameEnd_.empty(); }

bool GlGpu::framesInFlight() const
{
    // Only frames that still owe someone a result count; a queued frame with neither read-backs
    // nor callbacks is ignored.
    return std::any_of(frames_.begin(), frames_.end(),
                       [](const Frame& f) { return !f.readBacks.empty() || !f.callbacks.empty(); });
}

void GlGpu::pollFrames()
{
    if (frames_.empty() || !context_ || !makeCurrent())
        return;
    // Frame numbers start above 0, so 0 never blocks: it delivers the finished frames at the head
    // of the queue.
    retire(0);
}

void GlGpu::waitFrames(std::uint64_t upTo)
{
    if (frames_.empty() || !context_ || !makeCurrent())
        return;
    // Blocks for frames up to this number, then also delivers later ones that happen to be
    // finished.
    retire(upTo);
}

std::uint64_t GlGpu::submit(bool wait)
{
    // Recorded work is kept when the context cannot be used; the returned number is that of the
    // last frame really submitted.
    if (!context_ || !gl_ || !makeCurrent())
        return submittedFrame_;
    deleteRetiredFences();
    if (!hasPendingWork()) {
        // Textures released while work was pending go now, also when no
        // more work comes (the last inputs removed).
        freeDeferred();
        // Even with nothing new, earlier frames still get their callbacks, and a waiting caller
        // still waits for all of them.
        retire(wait ? submittedFrame_ : 0);
        return submittedFrame_;
    }
    const bool trace = gpuTraceOn();
    QElapsedTimer timer;
    timer.start();

    executePasses();
    const std::uint64_t number = ++submittedFrame_;
    Frame frame;
    frame.number = number;
    if (glPassTimesOn()) {
        QElapsedTimer readTimer;
        readTimer.start();
        const std::size_t reads = readBacks_.size();
        startReadBacks(frame);
        // Finishing here charges the copies to the read-back row, and not to the first pass of the
        // next submit.
        gl_->glFinish();
        if (reads > 0)
            glNotePassTime("read-backs started (" + std::to_string(reads) + ")", double(readTimer.nsecsElapsed()) / 1e6);
        logPassTimes();
    } else {
        startReadBacks(frame);
    }
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Placed after the passes and the read-backs, so a signalled fence means both are complete and
    // the buffers can be mapped without stalling.
    frame.fence = gl_->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Sends the fence to the GPU; a later poll passes no flush flag and might otherwise never see
    // it signal.
    gl_->glFlush();
    // The new frame's list is empty, so the swap also leaves frameEnd_ ready for the next frame.
    frame.callbacks.swap(frameEnd_);
    frames_.push_back(std::move(frame));

    // Cleared before retire() runs callbacks, which may record new work: clearing afterwards would
    // throw that work away.
    passes_.clear();
    readBacks_.clear();
    arena_.clear();
    freeDeferred();

    if (wait)
        retire(number);
    else if (frames_.size() > kMaxFramesInFlight)
        retire(frames_[frames_.size() - kMaxFramesInFlight - 1].number);
    else
        retire(0);

    if (trace) {
        traceSumMs += double(timer.nsecsElapsed()) / 1e6;
        if (++traceCount == kTraceEvery) {
            qInfo("GPU (OpenGL) submit avg ms: %.2f, frames in flight %zu", traceSumMs / kTraceEvery, frames_.size());
            traceSumMs = 0;
            traceCount = 0;
        }
    }
    return number;
}

void GlGpu::executePasses()
{
    gl_->glBindVertexArray(quadArray_);
    gl_->glActiveTexture(GL_TEXTURE0);
    const bool timed = glPassTimesOn();
    QElapsedTimer passTimer;
    if (timed) {
        // Earlier work is finished first, so its time is not counted in the first pass. The entry
        // below adds a count but no time.
        gl_->glFinish();
        glNotePassTime("(uploads and work before the passes)", 0);
    }
    for (const Pass& pass : passes_) {
        if (timed)
            passTimer.start();
        ensureFramebuffer(pass.target);
        gl_->glViewport(0, 0, pass.width, pass.height);
        if (pass.clear) {
            // glClear obeys the scissor test, so a rectangle left on by the previous pass's last
            // draw would limit the clear.
            gl_->glDisable(GL_SCISSOR_TEST);
            gl_->glClearColor(pass.colour[0], pass.colour[1], pass.colour[2], pass.colour[3]);
            gl_->glClear(GL_COLOR_BUFFER_BIT);
        }
        for (const Draw& d : pass.draws) {
            const GlProgram& program =
                d.variant >= 0 ? variants_[std::size_t(d.variant)] : programs_[std::size_t(d.program)];
            gl_->glUseProgram(program.name);
            applyGlUniforms(*gl_, program.vertexUniforms, reinterpret_cast<const char*>(d.vertexBlock.data()));
            applyGlUniforms(*gl_, program.fragmentUniforms, arena_.constData() + d.offset);
            const int count = gpuProgramTextures(d.program);
            for (int i = 0; i < count; ++i) {
                GlTex* tex = d.textures[i];
                gl_->glActiveTexture(GL_TEXTURE0 + GLenum(i));
                gl_->glBindTexture(GL_TEXTURE_2D, tex->name);
                // Only the first texture can switch to nearest for a one to one draw; the others
                // stay linear unless marked nearest themselves.
                const GLint filter = tex->nearest || (i == 0 && d.oneToOne) ? GL_NEAREST : GL_LINEAR;
                // The filter is state of the texture object and survives rebinding, so the
                // remembered value saves setting it again. Code that changes the filter elsewhere
                // must update tex->filter too.
                if (tex->filter != filter) {
                    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
                    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
                    tex->filter = filter;
                }
            }
            gl_->glActiveTexture(GL_TEXTURE0);
            if (d.blend) {
                gl_->glEnable(GL_BLEND);
                // Expects colours already multiplied by alpha: a source of 0.5 at alpha 0.5 over
                // 1.0 gives 0.5 + 1.0 x 0.5 = 1.0.
                gl_->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                gl_->glDisable(GL_BLEND);
            }
            if (d.scissor) {
                gl_->glEnable(GL_SCISSOR_TEST);
                gl_->glScissor(d.rect.x, d.rect.y, d.rect.width, d.rect.height);
            } else {
                gl_->glDisable(GL_SCISSOR_TEST);
            }
            gl_->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        if (timed) {
            gl_->glFinish();
            std::vector<std::string> programs;
            for (const Draw& d : pass.draws)
                programs.push_back(d.variant >= 0 ? kGlVariants[std::size_t(d.variant)].package
                                                  : gpuProgramName(d.program));
            const std::string key = passKey(pass.width, pass.height, pass.clear, programs);
            const double ms = double(passTimer.nsecsElapsed()) / 1e6;
            glNotePassTime(key, ms);
            // The count moves on at the end of a submit, so the passes are listed singly for one
            // submit in the middle of each window.
            if (passFrames == kTraceEvery / 2)
                qInfo("  pass into texture %u: %s%s, %.2f ms", pass.target->name, key.c_str(),
                      pass.draws.size() && pass.draws[0].blend ? " (blending)" : "", ms);
        }
    }
    gl_->glDisable(GL_SCISSOR_TEST);
    gl_->glDisable(GL_BLEND);
    // Drawing into a target that went bad (a lost texture, an exhausted
    // driver) shows as an error here: what was drawn cannot be trusted.
    for (int i = 0; i < 8 && gl_->glGetError() != GL_NO_ERROR; ++i)
        drawError_ = true;
}

bool GlGpu::takeDrawError() { return std::exchange(drawError_, false); }

void GlGpu::startReadBacks(Frame& frame)
{
    for (ReadBackRequest& request : readBacks_) {
        GlTex* tex = request.texture;
        ensureFramebuffer(tex);
        const int size = tex->width * tex->height * gpuBytesPerPixel(tex->format);
        GLuint buffer = 0;
        // Buffers are reused only at exactly the same size, so their storage needs no new
        // allocation.
        const auto pooled = std::find_if(pool_.begin(), pool_.end(), [&](const PooledBuffer& b) { return b.size == size; });
        if (pooled != pool_.end()) {
            buffer = pooled->buffer;
            pool_.erase(pooled);
            gl_->glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        } else {
            gl_->glGenBuffers(1, &buffer);
            gl_->glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            gl_->glBufferData(GL_PIXEL_PACK_BUFFER, size, nullptr, GL_STREAM_READ);
        }
        const GlFormat f = glFormatOf(tex->format);
        // With a pack buffer bound the last argument is an offset into it, so the copy is queued
        // on the GPU and this call need not wait for the pixels.
        gl_->glReadPixels(0, 0, tex->width, tex->height, f.pixelFormat, f.type, nullptr);
        gl_->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        // The buffer belongs to the frame until deliver() returns it to the pool; reusing it
        // earlier could overwrite pixels not yet read.
        frame.readBacks.push_back({buffer, size, std::move(request.callback)});
    }
}

void GlGpu::retire(std::uint64_t upTo)
{
    while (!frames_.empty()) {
        Frame& oldest = frames_.front();
        // Frames leave strictly in order. One past `upTo` is only polled, and the first unfinished
        // one ends the loop, so callbacks never overtake an older frame.
        const bool mustWait = oldest.number <= upTo;
        const GLenum result = mustWait ? gl_->glClientWaitSync(oldest.fence, GL_SYNC_FLUSH_COMMANDS_BIT, kFrameTimeoutNs)
                                       : gl_->glClientWaitSync(oldest.fence, 0, 0);
        if (result != GL_ALREADY_SIGNALED && result != GL_CONDITION_SATISFIED) {
            if (!mustWait)
                return;
            // After a timeout or error the frame is still delivered and removed, so its callbacks
            // run and the queue cannot block for good; its results may be incomplete.
            qWarning("GPU: OpenGL frame did not finish");
        }
        // Out of the queue before any callback runs: callbacks may record and submit.
        Frame frame = std::move(oldest);
        frames_.pop_front();
        gl_->glDeleteSync(frame.fence);
        deliver(frame);
    }
}

void GlGpu::deliver(Frame& frame)
{
    for (PendingReadBack& rb : frame.readBacks) {
        gl_->glBindBuffer(GL_PIXEL_PACK_BUFFER, rb.buffer);
        const void* mapped = gl_->glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, rb.size, GL_MAP_READ_BIT);
        // If mapping fails the read-back callback is not called at all, but the buffer still
        // returns to the pool.
        if (mapped) {
            // The callback copies what it keeps straight out of the mapping.
            const QByteArray pixels = QByteArray::fromRawData(static_cast<const char*>(mapped), rb.size);
            if (rb.callback)
                rb.callback(pixels);
            gl_->glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        }
        gl_->glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        pool_.push_back({rb.size, rb.buffer});
    }
    while (pool_.size() > kMaxPooledBuffers) {
        // New buffers join at the back, so the front holds the one pooled longest.
        gl_->glDeleteBuffers(1, &pool_.front().buffer);
        pool_.pop_front();
    }
    for (FrameEndFn& callback : frame.callbacks)
        if (callback)
            callback();
    // Set only after the frame's callbacks have returned, so while they run the frame does not yet
    // count as completed.
    completedFrame_ = frame.number;
}

}  // namespace kvn
