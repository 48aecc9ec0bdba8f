// Opening and closing the RHI device, what it says about itself, and which
// thread owns its OpenGL context.
#include "render/rhi/rhi_gpu.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QString>
#include <QThread>
#include <QtGui/private/qrhi_p.h>
#include <QtGui/private/qrhigles2_p.h>
#include <QtGui/private/qshader_p.h>

namespace kvn {

namespace {

constexpr int kFirstUniformBuffer = 1 << 20;

bool rhiOpenFailed(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
    return false;
}

// The QRhi's OpenGL implementation takes a desktop GLSL variant of every
// stage; a package with only other variants would fail at the first draw.
bool hasGlslVariant(const QShader& shader)
{
    const auto keys = shader.availableShaders();
    return std::any_of(keys.begin(), keys.end(), [](const QShaderKey& key) {
        return key.source() == QShader::GlslShader && !key.sourceVersion().flags().testFlag(QShaderVersion::GlslEs);
    });
}

QOpenGLContext* rhiContext(QRhi* rhi)
{
    if (!rhi || rhi->backend() != QRhi::OpenGLES2)
        return nullptr;
    const auto* handles = static_cast<const QRhiGles2NativeHandles*>(rhi->nativeHandles());
    return handles ? handles->context : nullptr;
}

}  // namespace

RhiTex::~RhiTex()
{
    delete clearing;
    delete keeping;
    delete texture;
}

RhiGpu::RhiGpu(PackageReader reader) : reader_(std::move(reader)) {}

RhiGpu::~RhiGpu()
{
    // GPU objects went with shutdown; only the surface can be left.
    delete fallback_;
}

QByteArray RhiGpu::readPackage(const QString& name) const
{
    return reader_ ? reader_(name) : readShaderPackage(name);
}

bool RhiGpu::open(std::string* error)
{
    QRhiGles2InitParams params;
    params.format = QSurfaceFormat::defaultFormat();
    fallback_ = QRhiGles2InitParams::newFallbackSurface(params.format);
    params.fallbackSurface = fallback_;
    params.shareContext = QOpenGLContext::globalShareContext();
    rhi_ = QRhi::create(QRhi::OpenGLES2, &params);
    if (!rhi_)
        return rhiOpenFailed(error, "Unable to create the GPU device (OpenGL 3.3)");
    if (!loadShaders(error))
        return false;

    static constexpr float kQuad[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    vertexBuffer_ = rhi_->newBuffer(QRhiBuffer::Immutable, QRhiBuffer::VertexBuffer, sizeof kQuad);
    vertexBuffer_->create();
    ensureUniformBuffer(kFirstUniformBuffer);
    linear_ = rhi_->newSampler(QRhiSampler::Linear, QRhiSampler::Linear, QRhiSampler::None,
                               QRhiSampler::ClampToEdge, QRhiSampler::ClampToEdge);
    linear_->create();
    nearest_ = rhi_->newSampler(QRhiSampler::Nearest, QRhiSampler::Nearest, QRhiSampler::None,
                                QRhiSampler::ClampToEdge, QRhiSampler::ClampToEdge);
    nearest_->create();

    blank_ = static_cast<RhiTex*>(newTexture(4, 4, TextureFormat::Rgba8, false));
    if (!blank_)
        return rhiOpenFailed(error, "Unable to create the GPU device (OpenGL 3.3)");
    auto zeros = std::make_shared<std::array<char, 64>>();
    zeros->fill(0);
    upload(blank_, zeros->data(), 16, zeros);
    submit(true);
    return true;
}

bool RhiGpu::loadShaders(std::string* error)
{
    fragmentStages_.assign(kGpuProgramCount, QShader());
    for (std::size_t i = 0; i < kGpuProgramCount; ++i) {
        const char* name = gpuProgramName(GpuProgram(i));
        QShader stage = shaderFromPackage(readPackage(QString::fromLatin1(name) + QStringLiteral(".frag")));
        if (!stage.isValid())
            return rhiOpenFailed(error, std::string("Missing shader ") + name);
        if (!hasGlslVariant(stage))
            return rhiOpenFailed(error, std::string("Missing shader ") + name + ": the package has no GLSL variant");
        fragmentSizes_[i] = fragmentBlockSize(stage);
        fragmentStages_[i] = std::move(stage);
    }
    vertexStage_ = std::make_unique<QShader>(shaderFromPackage(readPackage(QStringLiteral("quad.vert"))));
    if (!vertexStage_->isValid())
        return rhiOpenFailed(error, "Missing shader quad.vert");
    if (!hasGlslVariant(*vertexStage_))
        return rhiOpenFailed(error, "Missing shader quad.vert: the package has no GLSL variant");
    return true;
}

void RhiGpu::shutdown()
{
    if (!rhi_)
        return;
    makeCurrent();
    passes_.clear();
    readBacks_.clear();
    keepAlives_.clear();
    frameEnd_.clear();
    newTargets_.clear();
    if (pendingUploads_) {
        pendingUploads_->release();
        pendingUploads_ = nullptr;
    }
    for (RhiTex* tex : deferred_)
        delete tex;
    deferred_.clear();
    dropCaches();
    for (auto& [format, descriptor] : passDescriptors_)
        delete descriptor;
    passDescriptors_.clear();
    delete blank_;
    blank_ = nullptr;
    delete linear_;
    delete nearest_;
    delete vertexBuffer_;
    delete uniformBuffer_;
    linear_ = nearest_ = nullptr;
    vertexBuffer_ = uniformBuffer_ = nullptr;
    uniformSize_ = 0;
    delete rhi_;
    rhi_ = nullptr;
    delete fallback_;
    fallback_ = nullptr;
}

bool RhiGpu::needsOwnThread() const { return rhi_ && rhi_->backend() == QRhi::Metal; }

std::string RhiGpu::rendererName() const
{
    if (!rhi_)
        return "Unknown";
    QString device = QString::fromUtf8(rhi_->driverInfo().deviceName).trimmed();
    if (device.isEmpty())
        device = QStringLiteral("Unknown");
    // "QRhi" before the API's name: the OpenGL device names the same renderer
    // and API, and logs must tell the two back ends apart.
    return (device + QStringLiteral(" (QRhi ") + QString::fromLatin1(rhi_->backendName()) + QStringLiteral(")"))
        .toStdString();
}

std::string RhiGpu::vendor() const
{
    if (!rhi_)
        return {};
    return QStringLiteral("0x%1").arg(rhi_->driverInfo().vendorId, 4, 16, QLatin1Char('0')).toStdString();
}

int RhiGpu::maxTextureSize() const { return rhi_ ? rhi_->resourceLimit(QRhi::TextureSizeMax) : 0; }

bool RhiGpu::makeCurrent()
{
    if (!rhi_)
        return false;
    // Another thread owns the context: true, without touching it (Qt
    // refuses a context outside its own thread).
    QOpenGLContext* context = rhiContext(rhi_);
    if (!context || context->thread() != QThread::currentThread())
        return true;
    return rhi_->makeThreadLocalNativeContextCurrent();
}

// Qt refuses to make a context current on a thread other than its own, so
// the render thread takes the QRhi's context over as it does the OpenGL
// device's.
void RhiGpu::moveToThread(QThread* thread)
{
    QOpenGLContext* context = rhiContext(rhi_);
    if (!context || !thread || context->thread() != QThread::currentThread())
        return;
    if (QOpenGLContext::currentContext() == context)
        context->doneCurrent();
    context->moveToThread(thread);
}

std::uint64_t RhiGpu::nativeTexture(const GpuTex* texture) const
{
    const auto* tex = static_cast<const RhiTex*>(texture);
    return tex && tex->texture ? tex->texture->nativeTexture().object : 0;
}

}  // namespace kvn
