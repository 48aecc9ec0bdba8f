#pragma once
// The one GPU device of the process. The compositor records passes of
// textured-quad draws with one of seven fixed programs, asks for read-backs
// and submits the frame; nothing above render/ knows which back end runs.
// The device belongs to one thread at a time (see moveToThread).
#include "render/gpu_types.h"

#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>

class QRhi;
class QShader;
class QString;
class QThread;
class QWindow;

namespace kvn {

struct CompositorTarget;

// A texture. Owned by whoever created it; released only through the device.
struct GpuTex {
    virtual ~GpuTex() = default;
    std::int32_t width = 1;
    std::int32_t height = 1;
    TextureFormat format = TextureFormat::Rgba8;
    bool renderTarget = false;
    bool nearest = false; // sample with nearest filtering (planes that must not be filtered)
    bool opaque = false;  // every pixel drawn into it has alpha 1 (a converted picture without alpha)
};

// The geometry of one draw of the unit square.
struct GpuQuad {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // row-major, unit square to clip space
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;              // uv at a_pos (0,0) and (1,1)
    float rotX = 0, rotY = 0;                           // tilt about the quad's centre, radians
};

// A scissor rectangle in pixels of the pass, origin at the bottom-left.
struct GpuRect {
    int x = 0, y = 0, width = 0, height = 0;
};

class Gpu {
public:
    using ReadBackFn = std::function<void(const QByteArray& pixels)>;
    using FrameEndFn = std::function<void()>;
    using Textures = std::span<GpuTex* const>;

    virtual ~Gpu();
    // Waits for every frame and frees all GPU objects; the engine calls it before deleting the device.
    virtual void shutdown() = 0;
    // The render thread must run whenever this device is used.
    virtual bool needsOwnThread() const = 0;
    virtual std::string rendererName() const = 0;
    virtual int maxTextureSize() const = 0;
    // The driver's vendor; empty when unknown.
    virtual std::string vendor() const;
    // The Qt RHI the device draws through; none for the OpenGL device.
    virtual QRhi* rhi() const;
    // The graphics API's own object of a texture (the GL texture name); 0 for none.
    virtual std::uint64_t nativeTexture(const GpuTex* texture) const;
    // Encoders may take pictures in GPU memory from this device.
    virtual bool preferGpuFrames() const;
    // The device is the OpenGL back end (window outputs, CUDA interop).
    virtual bool isOpenGL() const;
    // Makes the device's context current on its owner thread; false without one.
    virtual bool makeCurrent() = 0;
    // Hands the device to another thread (called on the thread that owns it).
    virtual void moveToThread(QThread* thread);

    // Textures. A size below 1 becomes 1; none when the device cannot make it.
    virtual GpuTex* newTexture(int width, int height, TextureFormat format, bool renderTarget) = 0;
    // Clears the pointer; the texture goes now or once the recorded work no longer needs it.
    virtual void releaseTexture(GpuTex*& texture) = 0;
    // Copies the pixels in (rows `stride` bytes apart); keepAlive holds them until the device is done with them.
    virtual void upload(GpuTex* texture, const void* data, int stride, std::shared_ptr<const void> keepAlive) = 0;

    // Pictures in GPU memory: capture surfaces for hardware encoders and
    // decoded pictures copied in place. The defaults have none of it.
    virtual bool cudaSurfaces() const;
    virtual GpuTex* surfacePlane(void* surface, int plane, TextureFormat format);
    virtual std::shared_ptr<void> newSurface(std::uint32_t fourcc, int width, int height);
    virtual bool copyCuda(GpuTex* texture, void* cudaContext, const void* devicePtr, int pitch);

    // Pictures leaving for a window of their own (full-screen outputs). A
    // retained texture keeps a fence of the work recorded so far, so that
    // another context draws it only once the GPU has finished that work
    // (device's thread; the handle may be dropped on any thread). A window
    // output draws retained textures into a QWindow from the screen thread
    // that presents it, in a context sharing textures with the device. The
    // defaults have none of it.
    virtual std::shared_ptr<void> retain(GpuTex* texture);
    // Window's thread; none when the device cannot draw into the window.
    virtual void* newWindowOutput(QWindow* window);
    // Any thread: the window's size in device pixels, and the picture's area
    // inside it (top-left origin; a width or height below 1: the whole window).
    virtual void setOutputSize(void* output, int width, int height);
    virtual void setOutputArea(void* output, int x, int y, int width, int height);
    // Screen thread: the texture fitted into the area with its aspect kept,
    // black (16/255 grey when limited) around it, in limited range when
    // asked, then the buffers swapped; false when nothing was presented.
    virtual bool present(void* output, const std::shared_ptr<void>& retained, int sourceWidth, int sourceHeight,
                         bool limited);
    // Screen thread: frees the output's GL objects and context.
    virtual void closeWindowOutput(void* output);
    // Owner, after closeWindowOutput.
    virtual void deleteWindowOutput(void* output);

    // Recording: a pass on a target, draws into the last pass, read-backs
    // after all passes, callbacks once the GPU finished the frame; submit
    // executes it all and gives the frame's number (the previous one when
    // nothing was recorded). Read-backs and callbacks run on the device's
    // thread: at a later submit, a waiting one, or pollFrames.
    virtual void beginPass(const CompositorTarget& target, bool clear, float r, float g, float b, float a) = 0;
    virtual void draw(GpuProgram program, const GpuQuad& quad, const void* params, int size, Textures textures,
                      bool blend, const std::optional<GpuRect>& scissor) = 0;
    virtual void readBack(GpuTex* texture, ReadBackFn callback) = 0;
    virtual void onFrameEnd(FrameEndFn callback) = 0;
    virtual std::uint64_t submit(bool wait) = 0;
    // Some submitted frame still has read-backs or callbacks to deliver.
    virtual bool framesInFlight() const;
    // Delivers every finished frame without waiting.
    virtual void pollFrames();
    // Delivers every frame up to the submit numbered upTo, waiting for the
    // GPU to finish them (the default delivers at submit already).
    virtual void waitFrames(std::uint64_t upTo);
    // Whether a frame submitted since the last call failed to draw (what it
    // drew may be wrong); clears the report. The default never fails.
    virtual bool takeDrawError();

    // draw with a braced list of textures: draw(GpuProgram::Blit, quad, &p, sizeof p, {tex}, true)
    void draw(GpuProgram program, const GpuQuad& quad, const void* params, int size,
              std::initializer_list<GpuTex*> textures, bool blend, const std::optional<GpuRect>& scissor = std::nullopt)
    {
        draw(program, quad, params, size, Textures(textures.begin(), textures.size()), blend, scissor);
    }

    // The device of the process: KVN_RHI "rhi-gl" or "metal-rhi" (any case)
    // asks for the Qt RHI back end, anything else for OpenGL. None, with the
    // back end's error text, when it cannot be opened. GUI thread.
    static std::unique_ptr<Gpu> create(std::string* error);
    static void setInstance(Gpu* gpu);
    static Gpu* instance();

    // Releases the target's texture and gives it a new render target of that size and format.
    static void makeTarget(CompositorTarget& target, int width, int height, TextureFormat format);
    // beginPass on the instance when the target has a texture.
    static void beginTargetPass(const CompositorTarget& target, bool clear, const std::array<float, 4>& colour);
    // Into the instance's current pass of width x height: the whole texture
    // stretched over it, replacing its pixels (blending off keeps the alpha).
    static void replaceWhole(GpuTex* texture, int width, int height);

    // The shader package ":/shaders/<name>.qsb"; an invalid QShader when it
    // is missing or does not read.
    static QShader loadShader(const QString& name);
    static QByteArray readShaderPackage(const QString& name); // empty when missing
    static QShader shaderFromPackage(const QByteArray& bytes);
    // Size of a fragment stage's parameter block (binding 1, or its only block); 16 without one.
    static int fragmentBlockSize(const QShader& stage);

    // The 80-byte vertex block of the quad stage; yUp: the framebuffer's y axis points up.
    static std::array<float, 20> packQuad(const GpuQuad& quad, bool yUp);
};

// Releases through the instance when there is one, else only clears the pointer.
void releaseTexture(GpuTex*& texture);

}  // namespace kvn
