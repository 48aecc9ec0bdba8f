// Opening and closing the OpenGL device, and which thread owns its context.
#include "render/gl/gl_gpu.h"

#include "app/call_gate.h"
#include "render/gpu.h"

#include <QLoggingCategory>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QThread>
#include <QtGui/private/qshader_p.h>
#include <cstdlib>

namespace kvn {

namespace {

// The unit square as a triangle strip.
constexpr float kQuad[8] = {0, 0, 1, 0, 0, 1, 1, 1};

// glGetString returns null on an error; that comes back as an empty string.
std::string glString(QOpenGLFunctions_3_3_Core& gl, GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(gl.glGetString(name));
    return text ? QString::fromLatin1(text).toStdString() : std::string();
}

// The result is false in every case, so a failing step can store its text and leave in one
// statement. A null error drops the text.
bool openFailed(std::string* error, const char* text)
{
    if (error)
        *error = text;
    return false;
}

}  // namespace

GlGpu::GlGpu(PackageReader reader) : reader_(std::move(reader)) {}

// shutdown leaves both pointers null, so after it these deletes do nothing.
GlGpu::~GlGpu()
{
    // GL objects went with shutdown; only the Qt objects can be left.
    delete context_;
    delete surface_;
}

QByteArray GlGpu::readPackage(const QString& name) const
{
    return reader_ ? reader_(name) : readShaderPackage(name);
}

// The order matters: the GL functions need a current context, and the programs, buffers and
// textures need the functions. A failure returns at once and leaves what was made so far in the
// members, for shutdown or the destructor to free.
bool GlGpu::open(std::string* error)
{
    context_ = new QOpenGLContext;
    context_->setFormat(QSurfaceFormat::defaultFormat());
    // Sharing has to be set before create(); it lets contexts of the same share group use this
    // device's textures.
    context_->setShareContext(QOpenGLContext::globalShareContext());
    if (!context_->create())
        return openFailed(error, "Unable to create an OpenGL 3.3 context");
    surface_ = new QOffscreenSurface;
    // The surface takes the format the context really got, not the one asked for, so that the two
    // are compatible in makeCurrent.
    surface_->setFormat(context_->format());
    surface_->create();
    if (!context_->makeCurrent(surface_))
        return openFailed(error, "Unable to activate the OpenGL context");
    // The render thread's own window is a WGL matter; on X11 the offscreen
    // surface serves every thread.
    gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context_);
    // The format above is just the application's default, so this is where a context without the
    // 3.3 core functions is turned down. Resetting gl_ makes later methods that test it skip their
    // GL calls.
    if (!gl_ || !gl_->initializeOpenGLFunctions()) {
        gl_ = nullptr;
        return openFailed(error, "OpenGL 3.3 core profile is required");
    }
    renderer_ = glString(*gl_, GL_RENDERER) + " (OpenGL)";
    vendor_ = glString(*gl_, GL_VENDOR);
    // The tests' fake CUDA driver stands beside a driver of another maker.
    if (const char* vendor = std::getenv("KVN_GPU_VENDOR"); harnessRunning() && vendor && *vendor)
        vendor_ = vendor;
    gl_->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    if (!loadPrograms(error))
        return false;

    gl_->glGenVertexArrays(1, &quadArray_);
    gl_->glGenBuffers(1, &quadBuffer_);
    // The vertex array remembers the buffer and the layout set below: attribute 0, two tightly
    // packed floats per corner, four corners. Index 0 is where linkGlProgram binds a_pos.
    gl_->glBindVertexArray(quadArray_);
    gl_->glBindBuffer(GL_ARRAY_BUFFER, quadBuffer_);
    gl_->glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    gl_->glEnableVertexAttribArray(0);
    gl_->glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    // Rows are taken as tightly packed. With GL's default alignment of 4, a one-byte-per-pixel
    // texture 3 pixels wide would be read with 4 bytes per row and come out skewed. This is
    // context state, so setting it once is enough.
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl_->glPixelStorei(GL_PACK_ALIGNMENT, 1);

    blank_ = static_cast<GlTex*>(newTexture(4, 4, TextureFormat::Rgba8, false));
    // 4 x 4 pixels of 4 bytes are 64 bytes, in rows of 16.
    static const char zeros[64] = {};
    upload(blank_, zeros, 16, nullptr);
    openCuda();
    return true;
}

// Each program is required: the first one that is missing or does not link fails the whole open.
// They share the one vertex stage.
bool GlGpu::loadPrograms(std::string* error)
{
    const QShader vertex = shaderFromPackage(readPackage(QStringLiteral("quad.vert")));
    if (!vertex.isValid())
        return openFailed(error, "Missing shader quad.vert");
    for (std::size_t program = 0; program < kGpuProgramCount; ++program) {
        const QString name = QString::fromLatin1(gpuProgramName(GpuProgram(program)));
        const QShader fragment = shaderFromPackage(readPackage(name + QStringLiteral(".frag")));
        if (!fragment.isValid()) {
            if (error && error->empty())
                *error = "Missing shader " + name.toStdString();
            return false;
        }
        // The 2 is the first texture binding, so a sampler at binding 2 reads texture unit 0.
        if (!linkGlProgram(*gl_, programs_[program], vertex, fragment, 2, error))
            return false;
    }
    // Gives each variant its one linking attempt again.
    variantTried_.fill(false);
    return true;
}

// A variant that is missing or does not link leaves its draws to the program itself.
bool GlGpu::variantReady(int index)
{
    // An index of -1 stands for the program itself and gives false here, as does any index past
    // the table.
    if (index < 0 || std::size_t(index) >= kGlVariantCount || !gl_)
        return false;
    const auto i = std::size_t(index);
    if (!variantTried_[i]) {
        // Marked before the attempt, so a variant that fails is not read and compiled again at
        // each later request.
        variantTried_[i] = true;
        const QShader vertex = shaderFromPackage(readPackage(QStringLiteral("quad.vert")));
        const QShader fragment =
            shaderFromPackage(readPackage(QString::fromLatin1(kGlVariants[i].package) + QStringLiteral(".frag")));
        // A failed variant is no error for the device, so its log is dropped.
        std::string ignored;
        if (!vertex.isValid() || !fragment.isValid()
            || !linkGlProgram(*gl_, variants_[i], vertex, fragment, 2, &ignored))
            variants_[i] = GlProgram();
    }
    return variants_[i].name != 0;
}

bool GlGpu::makeCurrent()
{
    if (!context_)
        return false;
    // Methods such as newTexture, upload and freeTexture call this each time, so the usual case
    // ends here without a context switch.
    if (QOpenGLContext::currentContext() == context_)
        return true;
    if (context_->thread() == QThread::currentThread())
        return context_->makeCurrent(surface_);
    return true;
}

// Has to be called on the thread that owns the context, since Qt lets just that thread give it
// away; a call from elsewhere, or with a null thread, changes nothing.
void GlGpu::moveToThread(QThread* thread)
{
    if (!context_ || !thread || context_->thread() != QThread::currentThread())
        return;
    // A context that is still current cannot change threads. The new thread binds it with its
    // first makeCurrent.
    if (QOpenGLContext::currentContext() == context_)
        context_->doneCurrent();
    context_->moveToThread(thread);
}

void GlGpu::shutdown()
{
    if (!context_)
        return;
    // After an open that failed before gl_ was set there are no GL objects to delete, and just the
    // Qt objects below go.
    if (makeCurrent() && gl_) {
        retire(submittedFrame_);
        deleteRetiredFences();
        // Recorded work is dropped before any texture is released: while hasPendingWork() holds,
        // releaseTexture puts textures on the deferred list, and blank_, released after
        // freeDeferred, would stay there.
        passes_.clear();
        readBacks_.clear();
        arena_.clear();
        frameEnd_.clear();
        closeCuda();
        freeDeferred();
        for (const PooledBuffer& pooled : pool_)
            gl_->glDeleteBuffers(1, &pooled.buffer);
        pool_.clear();
        // releaseTexture takes a reference to a GpuTex pointer, which a GlTex pointer cannot bind
        // to, hence the local copy.
        GpuTex* blank = blank_;
        blank_ = nullptr;
        releaseTexture(blank);
        // The two arrays differ in type, so the loop takes pointers to their first elements and
        // picks the matching length by comparing them.
        for (auto* list : {&programs_[0], &variants_[0]}) {
            const std::size_t count = list == &programs_[0] ? programs_.size() : variants_.size();
            for (std::size_t i = 0; i < count; ++i) {
                if (list[i].name)
                    gl_->glDeleteProgram(list[i].name);
                list[i] = GlProgram();
            }
        }
        gl_->glDeleteBuffers(1, &quadBuffer_);
        gl_->glDeleteVertexArrays(1, &quadArray_);
        quadBuffer_ = quadArray_ = 0;
    }
    // The context is released and deleted before the surface it was current on. With context_ null
    // a second shutdown returns at its first check.
    context_->doneCurrent();
    delete context_;
    context_ = nullptr;
    delete surface_;
    surface_ = nullptr;
    gl_ = nullptr;
}

}  // namespace kvn
