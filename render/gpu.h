#pragma once
// The one GPU device of the process. The compositor records passes of
// textured-quad draws with one of seven fixed programs, asks for read-backs
// and submits the frame; nothing above render/ knows which back end runs.
// The device belongs to one thread at a time (see moveToThread).
#include <QByteArray>
#include <array>
#include <atomic>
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
struct GpuWindowOutput; // opaque record of a full-screen window output

// Texture formats: the number newTexture takes and GpuTex::format holds.
enum GpuFormat : std::int32_t { TexRgba8 = 0, TexR8 = 1, TexRg8 = 2, TexR16 = 3, TexRg16 = 4 };

// Bytes per pixel of a texture format (unknown formats count as RGBA8).
int gpuBytesPerPixel(int format);

// The fixed programs, by the number draw takes.
enum GpuProgram : int {
    ProgConvert = 0,
    ProgProcess = 1,
    ProgBlit = 2,
    ProgTransition = 3,
    ProgBlur = 4,
    ProgLut = 5,
    ProgYuv = 6,
    GpuProgramCount = 7
};

// Fragment stage name of a program ("convert", ...) and how many textures it samples.
const char* gpuProgramName(int program);
int gpuProgramTextures(int program);

// A texture. Owned by whoever created it; released only through the device.
struct GpuTex {
    virtual ~GpuTex() = default;
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::int32_t format = TexRgba8;
    bool renderTarget = false;
    bool nearest = false; // sample with nearest filtering (planes that must not be filtered)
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

    // Newest submitted frame known to be finished (written on the device's thread).
    std::atomic<std::uint64_t> completedFrame{0};
    // Last frame submit executed; 0 before the first.
    std::uint64_t submittedFrame = 0;

    virtual ~Gpu();
    virtual void shutdown() = 0;
    virtual bool needsOwnThread() const = 0;
    virtual std::string rendererName() const = 0;
    virtual std::string vendor() const = 0;
    virtual int maxTextureSize() const = 0;
    virtual QRhi* rhi() const = 0;
    virtual bool makeCurrent() = 0;
    virtual void moveToThread(QThread* thread);
    virtual GpuTex* newTexture(int width, int height, int format, bool renderTarget) = 0;
    virtual void releaseTexture(GpuTex*& texture) = 0;
    virtual void upload(GpuTex* texture, const void* data, int stride, std::shared_ptr<const void> keepAlive) = 0;
    virtual GpuTex* blankTexture() const = 0;
    virtual std::uint64_t nativeTexture(const GpuTex* texture) const = 0;
    virtual bool cudaSurfaces() const;
    virtual bool preferGpuFrames() const = 0;
    virtual GpuTex* surfacePlane(void* surface, int plane, int format);
    virtual std::shared_ptr<void> newSurface(std::uint32_t fourcc, int width, int height);
    virtual bool cudaInterop() const;
    virtual bool copyCuda(GpuTex* texture, void* cudaContext, const void* devicePtr, int pitch);
    virtual bool isOpenGL() const = 0;
    virtual GpuWindowOutput* newWindowOutput(QWindow* window);
    virtual void setOutputSize(GpuWindowOutput* output, int width, int height);
    virtual void setOutputArea(GpuWindowOutput* output, int x, int y, int width, int height);
    virtual void deleteWindowOutput(GpuWindowOutput* output);
    virtual std::shared_ptr<void> retain(GpuTex* texture);
    virtual bool present(GpuWindowOutput* output, const std::shared_ptr<void>& retained, int width, int height,
                         bool limitedRange);
    virtual void closeWindowOutput(GpuWindowOutput* output);
    virtual void beginPass(const CompositorTarget& target, bool clear, float r, float g, float b, float a) = 0;
    virtual void draw(int program, const GpuQuad& quad, const void* params, int size, Textures textures, bool blend,
                      const std::optional<GpuRect>& scissor) = 0;
    virtual void readBack(GpuTex* texture, ReadBackFn callback) = 0;
    virtual void onFrameEnd(FrameEndFn callback) = 0;
    virtual std::uint64_t submit(bool wait) = 0;
    virtual bool hasPendingWork() const = 0;
    virtual bool framesInFlight() const;
    virtual void pollFrames();

    // draw with a braced list of textures: draw(ProgBlit, quad, &p, sizeof p, {tex}, true)
    void draw(int program, const GpuQuad& quad, const void* params, int size, std::initializer_list<GpuTex*> textures,
              bool blend, const std::optional<GpuRect>& scissor = std::nullopt)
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
    static void makeTarget(CompositorTarget& target, int width, int height, int format);
    // beginPass on the instance when the target has a texture.
    static void beginTargetPass(const CompositorTarget& target, bool clear, const std::array<float, 4>& colour);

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
