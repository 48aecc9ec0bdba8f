#pragma once
// The compositor renders every frame of the production on the GPU device:
// the engine hands it one render plan per tick, a render thread draws the
// plan, records the captures consumers poll, runs the frame hooks of the
// outputs and keeps per-frame statistics.
//
// Threads:
// - GUI thread: init, start/stopRenderThread, submit, setGenlock,
//   setOutputSize (applied before the next frame) and disposeInput(s).
// - Any thread: genlockPicture, runSync, runLater, the captures,
//   addFrameHook, the read-backs (they wait for the render thread) and the
//   statistics.
// - Render thread: frames, frame hooks and the work of runSync and runLater;
//   the operations in "Render thread" below are for hooks and that work. Without
//   a render thread, the thread that submits renders each plan inside submit
//   and everything said of the render thread happens on it.
// Locks: the plan hand-over is held only to decide and to swap, never while
// a frame is drawn or hooks and tasks run, so submit and genlockPicture
// never wait for a frame; genlockPicture may be called under a feed's pull
// mutex. The hook lock is held while the hooks run, then a capture's locks
// inside them: a hook must not add a hook. runSync from a hook or a task
// runs at once; nobody may wait in runSync while the render thread stops.
#include "render/capture_format.h"
#include "render/frame_stats.h"
#include "render/view_kind.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QImage;

namespace kvn {

class Gpu;
class MonitorViews;
class RenderClock;
class ScreenSet;
struct CompositorTarget;
struct FeedSnapshot;
struct GpuTex;
struct InputState;
struct RenderPlan;

class Compositor {
public:
    // Render thread, after every frame: the frame number and the frame rate.
    using FrameHook = std::function<void(std::int64_t frame, double frameRate)>;
    using PixelSink = std::function<void(std::vector<std::uint8_t>& pixels, int age)>;
    using SurfaceSink = std::function<void(std::shared_ptr<void> surface, int age)>;

    Compositor();
    explicit Compositor(RenderClock& clock);
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;
    ~Compositor();

    // --- Life cycle and hand-over ---

    // Prepares the fixed targets on the process's GPU device; false with "No GPU device" without one.
    bool init(std::string* error = nullptr);
    // Whether the engine runs a render thread: when the device asks for one
    // or KVN_RENDER_THREAD is not exactly "0".
    static bool renderThreadWanted(const Gpu& gpu);
    void startRenderThread();
    // Ends and joins the render thread; tasks still queued run here afterwards.
    void stopRenderThread();
    bool renderThreadRunning() const;
    // Takes the plan over: with a render thread it replaces any plan still
    // waiting; without one it is rendered here, hooks and statistics included.
    void submit(RenderPlan plan);
    void setGenlock(bool on);
    bool genlockMode() const;
    // A picture of the genlock input arrived.
    void genlockPicture();
    // Milliseconds since the last frame paced by a genlock picture; 1e9 when none.
    double msSinceGenlockPicture();
    // Changes the production size; sizes of 0 or below are refused.
    void setOutputSize(int width, int height);
    int requestedWidth() const;
    int requestedHeight() const;
    // Releases every GPU resource of an input (its monitor views too), on
    // the render thread after the frame it may be drawing; returns at once.
    void disposeInput(const std::string& key);
    // The same for several inputs, in one task of the render thread;
    // `released` (when given) runs there once the GPU has finished the frame
    // after it, when what the device released with them has gone too.
    void disposeInputs(const std::vector<std::string>& keys, std::function<void()> released = {});
    // Runs fn on the render thread and returns once it ran; runs it at once
    // without a render thread or on the render thread itself.
    void runSync(const std::function<void()>& fn);
    // Queues fn for the render thread and returns at once: the way for the
    // GUI thread, which never waits for a frame. AfterNewestPlan runs it once
    // the plan waiting now (if any) is drawn, as readImage reads. Without a
    // render thread, or on it, fn runs at once; work still queued when the
    // thread stops runs on the stopping thread.
    enum class Turn { Next, AfterNewestPlan };
    void runLater(std::function<void()> fn, Turn turn = Turn::Next);
    // Test harness: the next frame takes this much longer.
    void stallRender(int ms);

    // --- Captures, read-backs and frame hooks ---

    void addFrameHook(FrameHook hook);
    // Runs `hook` on the render thread whenever read-backs arrived after the
    // frame hooks ran (the GPU finished a frame between two frames): a
    // consumer that sends what it takes at once sends the frame it was read
    // back for, not a frame later. Frame number and rate as the frame hooks'.
    void addReadBackHook(FrameHook hook);
    // The newest read-back of the capture, at most 6 frames old.
    bool pollCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     std::vector<std::uint8_t>& pixels, int* age = nullptr);
    // Every read-back at most 6 frames old (relative to `frame`, or the current frame when negative), oldest first.
    int drainCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     const PixelSink& sink, std::int64_t frame = -1);
    // A wait, to run on any thread, for a read-back of the capture from a
    // frame after the current one (the capture records for 3 frames after
    // each poll, so poll it first); false when none came within `ms`.
    std::function<bool(int ms)> captureWait(const std::string& name);
    // A picture of the current frame when one comes within 40 ms.
    bool grabCapture(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     std::vector<std::uint8_t>& pixels);
    // GPU frames for hardware encoders; -1 when the device makes no capture surfaces.
    int takeCaptures(const std::string& name, const ViewKind& view, int width, int height, CaptureFormat format,
                     const SurfaceSink& sink, std::int64_t frame = -1);
    void dropCapture(const std::string& name);
    static std::uint32_t captureFourcc(CaptureFormat format);
    // The view at the production size or at width x height (stretched),
    // premultiplied RGBA. Opaque black where nothing could be read.
    // readImage shows the newest plan handed over: one still waiting for its
    // turn is drawn first (a still taken just after a cut shows the cut).
    QImage readImage(const ViewKind& view);
    QImage readSmall(const ViewKind& view, int width, int height);
    // The n-th newest picture of a VideoDelay input's ring; null when there is none.
    QImage delayFrame(const std::string& key, int n);
    int delayFrameCount(const std::string& key);

    // --- Statistics ---

    const FrameStats& frameStats() const;
    // Any thread, never blocking the renderer: the records that began at or
    // after `cutoff` (steady-clock ns), oldest first, at most the newest 2032.
    std::vector<FrameSample> frameRecordsSince(std::int64_t cutoff) const;
    std::int64_t frameCounter() const;  // the last frame number handed out: every frame drawn
    // Of those, the frames drawn again from the last plan between ticks, and
    // the frames drawn from a tick's own plan (a plan replaced by a newer one
    // before the render thread took it is never drawn).
    std::int64_t flywheelFrames() const;
    std::int64_t tickFrames() const;
    // Frames in which nothing changed, so that the previous pictures stood
    // and nothing was drawn; frames whose rendering and hooks overran the
    // frame period.
    std::int64_t unchangedFrames() const;
    std::int64_t lateFrames() const;
    double lastRenderMs() const;
    // Multiview label pictures drawn on the CPU so far (they are drawn only when a label changes).
    std::uint64_t multiviewLabelDraws() const;
    std::int64_t droppedFrames(const std::string& key);
    // Every picture of the input that arrived and was never shown, also
    // those of a source faster than the output (droppedFrames leaves them out).
    std::int64_t passedOverPictures(const std::string& key);
    std::int64_t timingDrops(const std::string& key);
    void resetInputStats();
    // Whether the input's picture is held on the GPU.
    bool holdsPicture(const std::string& key);

    // --- Render thread: for frame hooks and runSync work ---

    // The moment the current frame shows, in steady-clock nanoseconds: when
    // its plan was handed over, or when a flywheel frame began drawing.
    std::int64_t frameMomentNs() const;
    // Moves on whenever a frame draws anything new; frames drawing what the
    // last one drew keep it (0 before the first drawn frame).
    std::uint64_t contentGeneration() const;
    // A number for what one view shows now, the same while it shows the
    // same; 0 when only contentGeneration can tell (render thread).
    std::uint64_t viewContentStamp(const ViewKind& view);
    // The input as the mixes show it, drawn once a frame.
    GpuTex* inputView(const std::string& key, int depth = 0);
    // A view's texture, drawn when this frame has not drawn it yet.
    GpuTex* renderView(const ViewKind& view);
    // What the view holds now, drawing nothing.
    GpuTex* renderedView(const ViewKind& view);
    // The view drawn straight into a target of its own size when this frame
    // draws it for nobody else (a monitor's preview or input card); false
    // leaves the target untouched and the view is to be scaled into it.
    bool drawViewInto(const ViewKind& view, CompositorTarget& target);
    // The input's picture as premultiplied RGBA, converted only when it changed.
    GpuTex* uploadPicture(const std::string& key, const FeedSnapshot& entry, bool premultiplied);

    // --- Monitor views (GUI thread) ---

    // The newest picture of the view read back for a monitor, premultiplied
    // ARGB32, drawn by the render thread at about maxWidth x maxHeight with
    // the production's aspect (never above the production); null until the
    // first read-back at that size arrived, a frame or two after the first
    // request. A view not asked for in 31 frames is dropped. The read-back
    // is the render thread's; this only takes the newest picture.
    QImage viewPicture(const ViewKind& view, int maxWidth, int maxHeight);

    // --- Full-screen screens (GUI thread) ---

    // Opens a screen that presents the view into a window output of the
    // device (Gpu::newWindowOutput) from a thread of its own: its index, or
    // 0 without a window output or a render thread. The owner frees the
    // window output only after removeScreen returned.
    int addScreen(void* windowOutput, const ViewKind& view, bool limited);
    // Changes a screen's view and range; an unknown index does nothing.
    void updateScreen(int index, const ViewKind& view, bool limited);
    // Closes the screen: its thread ends (closing the window output) and is
    // joined. An unknown index does nothing.
    void removeScreen(int index);
    // Frames the screens presented so far, and the number of the newest
    // frame a screen presented (-1 before the first; frameCounter's count).
    std::int64_t screenFramesPresented() const;
    std::int64_t screenNewestFramePresented() const;

private:
    struct Impl;

    // runSync, once the plan waiting when it was called (if any) is drawn.
    void runAfterNewestPlan(const std::function<void()>& fn);
    void runTask(const std::function<void()>& fn, bool afterPendingPlan);
    // Made by the first monitor's request, with the frame hook that draws the views.
    MonitorViews& monitorViews();

    std::unique_ptr<Impl> impl_;
    std::shared_ptr<MonitorViews> monitors_;  // made by the first viewPicture
    std::shared_ptr<ScreenSet> screens_;      // made by the first addScreen
};

}  // namespace kvn
