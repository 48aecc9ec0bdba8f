#pragma once
// The compositor's members: the plan hand-over and the render thread's
// pacing, the frame hooks, the captures, the statistics and the renderer
// that draws. Only render/ includes this.
#include "render/capture_set.h"
#include "render/frame_cadence.h"
#include "render/compositor.h"
#include "render/frame_renderer.h"
#include "render/frame_stats.h"
#include "render/render_plan.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

class QThread;

namespace kvn {

struct Compositor::Impl {
    explicit Impl(RenderClock& clock);

    // Render thread: the thread's body and its loop, one pass a turn.
    void renderThreadMain(QThread* caller, std::promise<QThread*>* threadOut, std::future<int> go);
    void renderLoop();
    // Render thread (or the submitting thread without one): draws the plan,
    // runs the hooks and writes the frame's record.
    void finishFrame(const RenderPlan& plan, FramePacing pacing, std::int64_t start, std::uint8_t flags,
                     float pictureWait);
    void recordFrameStats(std::int64_t t, std::int64_t renderEnd, std::int64_t hooksEnd, std::int64_t submitTime,
                          std::uint8_t flags, float pictureWait);
    void runFrameHooks();
    // Render thread: the read-back hooks, when read-backs arrived since the
    // frame hooks (or these) last ran.
    void runReadBackHooks();
    // Render thread: the last plan made ready to be drawn again.
    void advancePlan(RenderPlan& plan, double elapsedMs);
    std::int64_t nextFrameNumber() { return frameCounter.fetch_add(1) + 1; }

    RenderClock& clock;
    FrameRenderer renderer;
    FrameStats stats;

    std::atomic<int> requestedWidth{1920};
    std::atomic<int> requestedHeight{1080};
    std::atomic<std::int64_t> frameCounter{0};
    std::atomic<std::int64_t> flywheelFrames{0};
    std::atomic<std::int64_t> tickFrames{0};  // frames drawn from a tick's own plan
    std::atomic<bool> genlockMode{false};
    std::atomic<std::int64_t> lastGenlockFrame{0};

    // The hand-over, guarded by planMutex.
    mutable std::mutex planMutex;
    std::condition_variable wake;
    bool running = false;
    bool stop = false;
    std::optional<RenderPlan> pendingPlan;
    // A new output size, applied before the next frame is drawn.
    std::optional<std::pair<int, int>> pendingSize;
    std::vector<std::function<void()>> tasks;
    // Work that waits for pendingPlan to be drawn (runAfterNewestPlan); such
    // a plan is taken at once, not at its cadence's tick.
    std::vector<std::function<void()>> afterPlanTasks;
    bool genlockPicturePending = false;
    std::array<std::int64_t, 8> genlockTimes{};
    std::int64_t genlockCount = 0;
    std::thread thread;
    std::atomic<std::thread::id> renderThreadId{};

    // Pacing, render thread only.
    std::optional<RenderPlan> lastPlan;
    std::int64_t nextDue = 0;
    std::int64_t lastFrameTime = 0;
    double tokens = 0;
    std::int64_t tokenTime = 0;
    FrameCadence cadence;
    std::int64_t cadenceFrom = 0;  // when the last clock-paced frame was due to start
    bool previousGenlockActive = false;
    std::size_t lastTaskCount = 0;
    double lastTaskMs = 0;
    double lastHooksMs = 0;
    std::int64_t frameMoment = 0;  // render thread: see Compositor::frameMomentNs

    // Hooks, then captures: the lock order inside a frame hook.
    std::mutex hookMutex;
    std::vector<FrameHook> hooks;
    // Run after every hook above: the monitors' drawing must not delay the
    // outputs' capture of the frame (their pictures are stamped as taken).
    std::vector<FrameHook> lateHooks;
    std::vector<FrameHook> readBackHooks;
    std::uint64_t arrivalsSeen = 0;  // captures.arrivals() when the hooks last ran
    CaptureSet captures;
};

}  // namespace kvn
