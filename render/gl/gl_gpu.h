#pragma once
// The OpenGL 3.3 core device: records passes during a frame, executes them at
// submit, reads textures back through pixel-pack buffers and delivers the
// read-backs and end-of-frame callbacks once a fence says the GPU finished
// that frame. At most three frames stay in flight.
#include "render/gl/gl_programs.h"
#include "render/gl/gl_variants.h"
#include "render/gpu.h"

#include <QByteArray>
#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class QOffscreenSurface;
class QOpenGLContext;

namespace kvn {

struct GlTex : GpuTex {
    GLuint name = 0;
    GLuint framebuffer = 0; // 0 = none yet
    GLint filter = -1;      // filter last set on the texture; -1 unknown
    bool borrowed = false;  // belongs to somebody else: releasing frees only the record
    // Its CUDA registration for copies of device pictures, kept until the
    // texture goes (copyCuda), and the context it was made in.
    void* cudaResource = nullptr;
    void* cudaContext = nullptr;
};

struct GlCudaSurfaces;
namespace cudagl {
struct Surface;
}

class GlGpu final : public Gpu {
public:
    // Reads the bytes of a shader package by stage name ("quad.vert").
    using PackageReader = std::function<QByteArray(const QString& name)>;

    // Packages come from the resources unless a reader is given (tests).
    explicit GlGpu(PackageReader reader = {});
    ~GlGpu() override;

    // Creates the context and everything drawn with; false with the error text.
    bool open(std::string* error);

    void shutdown() override;
    bool needsOwnThread() const override { return false; }
    std::string rendererName() const override { return renderer_; }
    int maxTextureSize() const override { return maxTextureSize_; }
    std::string vendor() const override { return vendor_; }
    std::uint64_t nativeTexture(const GpuTex* texture) const override
    {
        return texture ? static_cast<const GlTex*>(texture)->name : 0;
    }
    bool isOpenGL() const override { return true; }
    bool makeCurrent() override;
    void moveToThread(QThread* thread) override;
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
    bool framesInFlight() const override;
    void pollFrames() override;
    void waitFrames(std::uint64_t upTo) override;
    bool takeDrawError() override;
    // Retained textures and window outputs (gl_window_output.cpp).
    std::shared_ptr<void> retain(GpuTex* texture) override;
    void* newWindowOutput(QWindow* window) override;
    void setOutputSize(void* output, int width, int height) override;
    void setOutputArea(void* output, int x, int y, int width, int height) override;
    bool present(void* output, const std::shared_ptr<void>& retained, int sourceWidth, int sourceHeight,
                 bool limited) override;
    void closeWindowOutput(void* output) override;
    void deleteWindowOutput(void* output) override;
    // CUDA interop (gl_cuda.cpp): decided at open on an NVIDIA driver, each
    // off for good after its first failure. The flags may be read anywhere.
    bool cudaInterop() const { return cudaInterop_.load(); }
    bool cudaSurfaces() const override { return cudaSurfaces_.load(); }
    bool copyCuda(GpuTex* texture, void* cudaContext, const void* devicePtr, int pitch) override;
    std::shared_ptr<void> newSurface(std::uint32_t fourcc, int width, int height) override;
    GpuTex* surfacePlane(void* surface, int plane, TextureFormat format) override;

    // Frames submitted whose GPU work has not been retired yet.
    std::size_t framesQueued() const { return frames_.size(); }
    // Last frame submit executed (0 before the first), and the newest one
    // known to be finished; device thread.
    std::uint64_t submittedFrame() const { return submittedFrame_; }
    std::uint64_t completedFrame() const { return completedFrame_; }

private:
    struct Draw {
        GpuProgram program = GpuProgram::Convert;
        bool blend = false;
        bool scissor = false;
        GpuRect rect;
        GlTex* textures[3] = {nullptr, nullptr, nullptr};
        int variant = -1;       // index into kGlVariants; -1: the program itself
        bool oneToOne = false;  // the first texture maps texel to pixel: sampled nearest
        std::array<float, 20> vertexBlock{};
        int offset = 0;   // of the fragment block in the parameter arena
        int reserved = 0;
    };
    struct Pass {
        GlTex* target = nullptr;
        bool clear = false;
        float colour[4] = {0, 0, 0, 0};
        int width = 0;
        int height = 0;
        std::vector<Draw> draws;
    };
    struct ReadBackRequest {
        GlTex* texture = nullptr;
        ReadBackFn callback;
    };
    struct PendingReadBack {
        GLuint buffer = 0;
        int size = 0;
        ReadBackFn callback;
    };
    struct Frame {
        std::uint64_t number = 0;
        GLsync fence = nullptr;
        std::vector<PendingReadBack> readBacks;
        std::vector<FrameEndFn> callbacks;
    };
    struct PooledBuffer {
        int size = 0;
        GLuint buffer = 0;
    };

    // Passes, read-backs or callbacks are recorded.
    bool hasPendingWork() const;
    bool loadPrograms(std::string* error);
    // Whether variant `index` is linked; links it the first time it is asked for.
    bool variantReady(int index);
    QByteArray readPackage(const QString& name) const;
    void freeTexture(GlTex* texture);
    void ensureFramebuffer(GlTex* texture);
    void executePasses();
    void startReadBacks(Frame& frame);
    void retire(std::uint64_t upTo);
    void deliver(Frame& frame);
    void freeDeferred();
    // Device's thread: deletes the fences of retained textures that were let go.
    void deleteRetiredFences();
    // The CUDA flags of an opened device, and the release of its surfaces.
    void openCuda();
    void closeCuda();
    void* surfaceContext() const;
    void disableCudaInterop();
    // A new surface with its textures, registrations and buffer; null when any fails.
    std::shared_ptr<cudagl::Surface> makeSurface(void* context, int width, int height);
    // Its buffer, then its registrations and textures.
    void releaseSurface(cudagl::Surface& surface);
    void releaseRegistrations(cudagl::Surface& surface);

    PackageReader reader_;
    QOpenGLContext* context_ = nullptr;
    QOffscreenSurface* surface_ = nullptr;
    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    std::string renderer_;
    std::string vendor_;
    int maxTextureSize_ = 0;
    GLuint quadArray_ = 0;
    GLuint quadBuffer_ = 0;
    std::array<GlProgram, kGpuProgramCount> programs_;
    std::array<GlProgram, kGlVariantCount> variants_;  // name 0: not usable
    // Variants are linked on first use, on the device's thread (as the
    // render thread starts): the GUI thread opening the device does not
    // wait for them, which with an empty shader cache takes 30 ms.
    std::array<bool, kGlVariantCount> variantTried_{};
    bool drawError_ = false;
    GlTex* blank_ = nullptr;
    std::deque<PooledBuffer> pool_;
    std::deque<Frame> frames_;
    std::vector<Pass> passes_;
    std::vector<ReadBackRequest> readBacks_;
    QByteArray arena_;
    std::vector<FrameEndFn> frameEnd_;
    std::vector<GlTex*> deferred_;
    std::uint64_t submittedFrame_ = 0;
    std::uint64_t completedFrame_ = 0;
    // Fences of dropped retained handles (any thread adds).
    std::mutex retiredFencesMutex_;
    std::vector<GLsync> retiredFences_;
    std::atomic<bool> cudaInterop_{false};
    std::atomic<bool> cudaSurfaces_{false};
    // Shared with the handles given out, which may outlive the device.
    std::shared_ptr<GlCudaSurfaces> surfaces_;
};

// The pass-time measurement of KVN_GPU_TRACE=passes (device thread).
bool glPassTimesOn();
void glNotePassTime(const std::string& key, double ms);

}  // namespace kvn
