// Textures of the OpenGL device: creation, uploads and release.
#include "render/gl/cuda_gl.h"
#include "render/gl/gl_formats.h"
#include "render/gl/gl_gpu.h"

#include <QElapsedTimer>
#include <QOpenGLFunctions_3_3_Core>
#include <QtGlobal>
#include <algorithm>
#include <iterator>

namespace kvn {

namespace {

// Indexed by texture format.
constexpr GlFormat kGlFormats[] = {
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE}, {GL_R8, GL_RED, GL_UNSIGNED_BYTE},   {GL_RG8, GL_RG, GL_UNSIGNED_BYTE},
    {GL_R16, GL_RED, GL_UNSIGNED_SHORT},   {GL_RG16, GL_RG, GL_UNSIGNED_SHORT},
};

}  // namespace

// A value outside the table is treated as the first entry, RGBA8.
GlFormat glFormatOf(TextureFormat format)
{
    const auto index = std::size_t(format);
    return index < std::size(kGlFormats) ? kGlFormats[index] : kGlFormats[0];
}

// Returns null without a usable context or when a side exceeds the GL limit. Sides below 1 are
// raised to 1, so an empty picture still gets a valid texture. The caller gives the result back
// through releaseTexture.
GpuTex* GlGpu::newTexture(int width, int height, TextureFormat format, bool renderTarget)
{
    if (!makeCurrent() || !gl_)
        return nullptr;
    width = std::max(width, 1);
    height = std::max(height, 1);
    // GL would accept the name and leave an incomplete texture that draws
    // and reads nothing; refuse it instead, as callers handle none.
    if (width > maxTextureSize_ || height > maxTextureSize_) {
        qWarning("GPU: unable to create a %dx%d texture", width, height);
        return nullptr;
    }
    auto* tex = new GlTex;
    tex->width = width;
    tex->height = height;
    tex->format = format;
    tex->renderTarget = renderTarget;
    const GlFormat f = glFormatOf(format);
    gl_->glGenTextures(1, &tex->name);
    gl_->glBindTexture(GL_TEXTURE_2D, tex->name);
    gl_->glTexImage2D(GL_TEXTURE_2D, 0, f.internalFormat, width, height, 0, f.pixelFormat, f.type, nullptr);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // GL's default minifying filter expects mipmaps. With just level 0 present the texture would
    // be incomplete, so the filter has to be set.
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl_->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    tex->filter = GL_LINEAR;
    // Storage allocated without data has undefined contents, so a render target is cleared to
    // transparent black. Other textures stay undefined until their first upload.
    if (renderTarget) {
        ensureFramebuffer(tex);
        gl_->glViewport(0, 0, width, height);
        gl_->glClearColor(0, 0, 0, 0);
        gl_->glClear(GL_COLOR_BUFFER_BIT);
        // ensureFramebuffer left the new framebuffer bound; later GL calls should not draw into it
        // by accident.
        gl_->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    return tex;
}

// Leaves the texture's framebuffer bound.
void GlGpu::ensureFramebuffer(GlTex* tex)
{
    if (!tex->framebuffer) {
        gl_->glGenFramebuffers(1, &tex->framebuffer);
        gl_->glBindFramebuffer(GL_FRAMEBUFFER, tex->framebuffer);
        gl_->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->name, 0);
        return;
    }
    gl_->glBindFramebuffer(GL_FRAMEBUFFER, tex->framebuffer);
}

// Replaces the whole texture: data must hold tex->height rows, each stride bytes after the one
// before. A null texture or null data is ignored.
void GlGpu::upload(GpuTex* texture, const void* data, int stride, std::shared_ptr<const void> keepAlive)
{
    if (!texture || !data || !makeCurrent() || !gl_)
        return;
    auto* tex = static_cast<GlTex*>(texture);
    const GlFormat f = glFormatOf(tex->format);
    QElapsedTimer timer;
    if (glPassTimesOn())
        timer.start();
    gl_->glBindTexture(GL_TEXTURE_2D, tex->name);
    // GL counts the row length in pixels, not bytes: a stride of 16 with 4-byte pixels gives 4.
    // The stride therefore has to be a whole number of pixels.
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, stride / gpuBytesPerPixel(tex->format));
    gl_->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, tex->width, tex->height, f.pixelFormat, f.type, data);
    // The row length is context state and would skew the next transfer from memory if left set.
    gl_->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Measures the time spent in the calls on this thread, not the GPU's own work; nanoseconds
    // over 1e6 are milliseconds.
    if (glPassTimesOn())
        glNotePassTime("upload " + std::to_string(tex->width) + "x" + std::to_string(tex->height),
                       double(timer.nsecsElapsed()) / 1e6);
    // The copy is done: the pixels may go now.
    keepAlive.reset();
}

// The caller's pointer becomes null in every case. Recorded passes and read-backs hold plain GlTex
// pointers, so while work is pending the texture is queued and freeDeferred frees it later.
void GlGpu::releaseTexture(GpuTex*& texture)
{
    auto* tex = static_cast<GlTex*>(texture);
    texture = nullptr;
    if (!tex)
        return;
    if (hasPendingWork()) {
        deferred_.push_back(tex);
        return;
    }
    freeTexture(tex);
}

// The record is deleted even when the texture is borrowed or the context cannot be used; the GL
// objects go just when neither is so.
void GlGpu::freeTexture(GlTex* tex)
{
    if (!tex->borrowed && makeCurrent() && gl_) {
        // The CUDA registration refers to the GL texture, so it goes first.
        if (tex->cudaResource)
            cudagl::unregisterTexture(tex->cudaContext, tex->cudaResource);
        if (tex->framebuffer)
            gl_->glDeleteFramebuffers(1, &tex->framebuffer);
        gl_->glDeleteTextures(1, &tex->name);
    }
    delete tex;
}

void GlGpu::freeDeferred()
{
    // The list is emptied before the first texture is freed, so deferred_ never holds a pointer to
    // a deleted record.
    std::vector<GlTex*> textures;
    textures.swap(deferred_);
    for (GlTex* tex : textures)
        freeTexture(tex);
}

}  // namespace kvn
