#pragma once
// The device on Qt's RHI, always over its OpenGL implementation. It records
// like the OpenGL device, but executes and finishes every frame inside
// submit (read-backs and end-of-frame callbacks arrive before it returns),
// puts the uniform blocks of all draws into one dynamic uniform buffer
// addressed with dynamic offsets, and builds pipelines and resource
// bindings on demand, cached by key and bounded in number.
#include "render/gpu.h"

#include <QByteArray>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

class QOffscreenSurface;
class QRhi;
class QRhiBuffer;
class QRhiGraphicsPipeline;
class QRhiRenderPassDescriptor;
class QRhiResourceUpdateBatch;
class QRhiSampler;
class QRhiShaderResourceBindings;
class QRhiTexture;
class QRhiTextureRenderTarget;
class QShader;
struct QRhiReadbackResult;

namespace kvn {

struct RhiTex : GpuTex {
    ~RhiTex() override;
    QRhiTexture* texture = nullptr;
    QRhiTextureRenderTarget* clearing = nullptr; // clears the texture when a pass begins
    QRhiTextureRenderTarget* keeping = nullptr;  // keeps its content
};

class RhiGpu final : public Gpu {
public:
    // Reads the bytes of a shader package by stage name ("quad.vert").
    using PackageReader = std::function<QByteArray(const QString& name)>;

    // Caches are emptied when they grow past these: the key spaces are small
    // for pipelines, but binding sets multiply with the textures drawn together.
    static constexpr std::size_t kMaxPipelines = 256;
    static constexpr std::size_t kMaxBindingSets = 1024;

    // Packages come from the resources unless a reader is given (tests).
    explicit RhiGpu(PackageReader reader = {});
    ~RhiGpu() override;

    // Creates the QRhi and everything drawn with; false with the error text.
    bool open(std::string* error);

    void shutdown() override;
    bool needsOwnThread() const override;
    std::string rendererName() const override;
    std::string vendor() const override;
    int maxTextureSize() const override;
    QRhi* rhi() const override { return rhi_; }
    bool makeCurrent() override;
    void moveToThread(QThread* thread) override;
    std::uint64_t nativeTexture(const GpuTex* texture) const override;
    bool preferGpuFrames() const override { return true; }
    bool isOpenGL() const override { return false; }
    GpuTex* newTexture(int width, int height, TextureFormat format, bool renderTarget) override;
    void releaseTexture(GpuTex*& texture) override;
    void upload(GpuTex* texture, const void* data, int stride, std::shared_ptr<const void> keepAlive) override;
    void beginPass(const CompositorTarget& target, bool clear, float r, float g, float b, float a) override;
    using Gpu::draw;
    void draw(GpuProgram program, const GpuQuad& quad, const void* params, int size, Textures textures, bool blend,
              const std::optional<GpuRect>& scissor) override;
    void readBack(GpuTex* texture, ReadBackFn callback) override;
    void onFrameEnd(FrameEndFn callback) override;
    std::uint64_t submit(bool wait) override;

    std::uint64_t submittedFrame() const { return submittedFrame_; }
    std::uint64_t completedFrame() const { return completedFrame_; }
    // What the caches hold now, and the uniform buffer's size (tests).
    std::size_t pipelineCount() const { return pipelines_.size(); }
    std::size_t bindingSetCount() const { return bindingSets_.size(); }
    int uniformBufferSize() const { return uniformSize_; }

private:
    struct Draw {
        GpuProgram program = GpuProgram::Convert;
        bool blend = false;
        bool scissor = false;
        GpuRect rect; // in the framebuffer's coordinates
        RhiTex* textures[3] = {nullptr, nullptr, nullptr};
        int vertexOffset = 0;
        int fragmentOffset = 0;
        QRhiGraphicsPipeline* pipeline = nullptr;
        QRhiShaderResourceBindings* bindings = nullptr;
    };
    struct Pass {
        QRhiTextureRenderTarget* target = nullptr;
        TextureFormat format = TextureFormat::Rgba8;
        float colour[4] = {0, 0, 0, 0};
        int width = 0;
        int height = 0;
        std::vector<Draw> draws;
    };
    struct ReadBackRequest {
        RhiTex* texture = nullptr;
        std::unique_ptr<QRhiReadbackResult> result;
        ReadBackFn callback;
    };
    // {program, blend, scissor, texture format}
    using PipelineKey = std::tuple<int, bool, bool, int>;
    // {program, three textures, three nearest flags}
    using BindingKey = std::tuple<int, std::array<QRhiTexture*, 3>, std::array<bool, 3>>;

    bool hasPendingWork() const;
    bool loadShaders(std::string* error);
    QByteArray readPackage(const QString& name) const;
    int appendUniforms(const void* bytes, int size);
    void ensureUniformBuffer(int needed);
    void dropCaches();
    void trimCaches();
    static TextureFormat knownFormat(TextureFormat format);
    void dropBindingSets();
    QRhiShaderResourceBindings* newBindings(GpuProgram program, const std::array<RhiTex*, 3>& textures);
    QRhiShaderResourceBindings* layoutBindings(GpuProgram program);
    QRhiShaderResourceBindings* bindingSet(GpuProgram program, const std::array<RhiTex*, 3>& textures);
    QRhiGraphicsPipeline* pipeline(GpuProgram program, bool blend, bool scissor, TextureFormat format);
    QRhiRenderPassDescriptor* passDescriptor(TextureFormat format, QRhiTextureRenderTarget* from);
    void clearNewTargets();
    void resolveDraws();
    bool executeFrame();
    void deliverReadBacks();
    bool readsNatively(const RhiTex& texture) const;
    QByteArray readNative(const RhiTex& texture);
    void dropTexture(RhiTex* texture);
    void freeDeferred();
    void traceSubmit(double recordMs, double totalMs);

    PackageReader reader_;
    QRhi* rhi_ = nullptr;
    QOffscreenSurface* fallback_ = nullptr;
    std::unique_ptr<QShader> vertexStage_;
    std::vector<QShader> fragmentStages_; // by program number
    std::array<int, kGpuProgramCount> fragmentSizes_{};
    QRhiBuffer* vertexBuffer_ = nullptr;
    QRhiBuffer* uniformBuffer_ = nullptr;
    int uniformSize_ = 0;
    bool vertexBufferUploaded_ = false;
    QRhiSampler* linear_ = nullptr;
    QRhiSampler* nearest_ = nullptr;
    RhiTex* blank_ = nullptr;
    std::map<int, QRhiRenderPassDescriptor*> passDescriptors_;
    std::map<PipelineKey, QRhiGraphicsPipeline*> pipelines_;
    std::map<int, QRhiShaderResourceBindings*> layouts_;
    std::map<BindingKey, QRhiShaderResourceBindings*> bindingSets_;
    std::vector<Pass> passes_;
    QByteArray arena_;
    QRhiResourceUpdateBatch* pendingUploads_ = nullptr;
    std::vector<std::shared_ptr<const void>> keepAlives_;
    std::vector<ReadBackRequest> readBacks_;
    std::vector<RhiTex*> deferred_;
    std::vector<FrameEndFn> frameEnd_;
    std::vector<RhiTex*> newTargets_;
    std::uint64_t submittedFrame_ = 0;
    std::uint64_t completedFrame_ = 0;
};

}  // namespace kvn
