#pragma once
// The compositor's drawing: one render plan a frame drawn into the mix,
// preview and view targets of the production. The renderer owns its parts
// (frame_render.cpp makes them in dependency order) and runs a frame as the
// ordered list of their steps; what it keeps itself is the frame's own:
// its timing, the failed-frame state and the drops counted. Only render/,
// its tests and its benchmarks use it; everything else goes through
// kvn::Compositor.
//
// The renderer runs on the thread that owns the GPU device (the render
// thread, or the GUI thread while there is none). Only the operations said
// to be for any thread may be called elsewhere; a part's header says the
// same of its own operations.
#include "render/frame_context.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace kvn {

class CaptureDrawing;
class CaptureSet;
class InputPictures;
class InputViews;
class Multiviews;
class RenderClock;
class Views;
struct RenderPlan;

class FrameRenderer {
public:
    FrameRenderer();
    explicit FrameRenderer(RenderClock& clock);
    FrameRenderer(const FrameRenderer&) = delete;
    FrameRenderer& operator=(const FrameRenderer&) = delete;
    ~FrameRenderer();

    // --- Life cycle ---

    // The fixed targets at the production size.
    void createTargets();
    // Draws the programs a capture or transition needs, before the show
    // does (program_warmup.h): once, by the render thread as it starts or
    // else before the first frame, so that neither the engine's start nor
    // the API waits for their compiling.
    void warmProgramsOnce();
    // A new production size: every target, ring and cache sized by it is made
    // again, then the device finishes its work. The same size changes nothing.
    void applyOutputSize(int width, int height);
    int productionWidth() const;
    int productionHeight() const;
    // Forgets an input's targets, rings, pictures and upload.
    void disposeInput(const std::string& key);

    // --- One frame ---

    // Begins the frame on the plan's snapshot, takes the feeds' newest
    // pictures, draws the copies, mixes, multiviews and the views the plan
    // watches (unless the frame would draw what the last drew), records the
    // captures due and submits the frame to the device.
    void renderPlan(const RenderPlan& plan, FramePacing pacing, CaptureSet& captures);
    // The frame just rendered (or being rendered).
    const FrameContext& frame() const;
    // Drops everything kept from earlier frames: the next frame draws every picture anew.
    void forgetDrawn();
    // Pictures the inputs delivered but the last frame never showed.
    std::int64_t frameDrops() const { return frameDrops_; }

    // --- The parts, for the compositor's own operations ---

    InputPictures& pictures();
    InputViews& inputViews();
    Views& views();
    CaptureDrawing& captures();
    // Any thread: its statistics.
    Multiviews& multiviews();
    PictureDrops& drops();

    // --- Any thread ---

    double lastRenderMs() const { return lastRenderMs_.load(); }
    void stallNextFrame(int ms) { testStall_.store(ms); }

private:
    struct Parts;

    void drawFrame(const RenderPlan& plan);
    void trace(const char* label, std::int64_t start);

    RenderClock& clock_;
    std::unique_ptr<Parts> parts_;
    bool warmed_ = false;
    bool drawFailing_ = false;  // the device reported a failed frame and none has drawn well since
    std::int64_t frameDrops_ = 0;
    std::int64_t renderStart_ = 0;
    std::atomic<double> lastRenderMs_{0};
    std::atomic<int> testStall_{0};
};

}  // namespace kvn
