#pragma once
// A GPU device that records what the compositor asks of it: passes, draws,
// read-backs and submits. Read-backs come back one submit later (or at a
// poll or a waiting submit), filled with one byte; capture surfaces on request.
#include "render/gpu.h"

#include <QThread>
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace kvn::test {

class RecordingGpu final : public Gpu {
public:
    struct Pass {
        const GpuTex* target = nullptr;
        bool clear = false;
        std::array<float, 4> colour{};
        int targetWidth = 0;  // as for draws: the target may be gone
        int targetHeight = 0;
    };
    struct Draw {
        GpuProgram program = GpuProgram::Convert;
        const GpuTex* target = nullptr;
        int targetWidth = 0;  // the target may be gone when a test looks
        int targetHeight = 0;
        TextureFormat targetFormat = TextureFormat::Rgba8;
        std::array<GpuTex*, 3> textures{};
        bool blend = false;
        GpuQuad quad;
        std::vector<char> params;
    };

    RecordingGpu();
    ~RecordingGpu() override;

    // Settings.
    bool surfaces = false;       // offers capture surfaces (NV12 '420v' only, as the OpenGL device)
    std::size_t latency = 1;     // submitted frames that stay in flight after a submit
    int shortBy = 0;             // read-backs come this many bytes short
    std::uint8_t fill = 0x55;    // every read-back byte
    bool drawError = false;      // the next takeDrawError reports a failed frame

    // What happened.
    std::vector<Pass> passes;
    std::vector<Draw> draws;
    int submits = 0;
    int liveTextures = 0;
    int wrongThread = 0;  // calls from a thread that did not own the device
    QThread* owner = QThread::currentThread();

    void shutdown() override {}
    bool needsOwnThread() const override { return false; }
    std::string rendererName() const override { return "recording"; }
    int maxTextureSize() const override { return 16384; }
    bool makeCurrent() override { return true; }
    void moveToThread(QThread* thread) override;
    GpuTex* newTexture(int width, int height, TextureFormat format, bool renderTarget) override;
    void releaseTexture(GpuTex*& texture) override;
    void upload(GpuTex*, const void*, int, std::shared_ptr<const void>) override { checkThread(); }
    bool cudaSurfaces() const override { return surfaces; }
    GpuTex* surfacePlane(void* surface, int plane, TextureFormat format) override;
    std::shared_ptr<void> newSurface(std::uint32_t fourcc, int width, int height) override;
    void beginPass(const CompositorTarget& target, bool clear, float r, float g, float b, float a) override;
    using Gpu::draw;
    void draw(GpuProgram program, const GpuQuad& quad, const void* params, int size, Textures textures, bool blend,
              const std::optional<GpuRect>& scissor) override;
    void readBack(GpuTex* texture, ReadBackFn callback) override;
    void onFrameEnd(FrameEndFn callback) override;
    std::uint64_t submit(bool wait) override;
    bool framesInFlight() const override;
    void pollFrames() override;
    bool takeDrawError() override { return std::exchange(drawError, false); }

    // Draws whose textures include this one.
    int drawsOf(const GpuTex* texture) const;

private:
    struct Frame {
        std::vector<std::pair<QByteArray, ReadBackFn>> readBacks;
        std::vector<FrameEndFn> ends;
    };
    void checkThread();
    void deliver(std::size_t keep);

    std::deque<std::unique_ptr<GpuTex>> borrowed_;
    std::vector<std::pair<GpuTex*, ReadBackFn>> readBacks_;
    std::vector<FrameEndFn> ends_;
    std::deque<Frame> inFlight_;
    const GpuTex* passTarget_ = nullptr;
    std::uint64_t submitted_ = 0;
};

}  // namespace kvn::test
