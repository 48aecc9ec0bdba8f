#pragma once
// Full-screen screens: each open full-screen output's view, copied by the
// render thread into a ring of three textures after every frame and handed
// (retained with a fence) to a present thread of its own, which always
// presents the newest and skips the rest, so a slow display never holds up
// rendering. Only render/ includes this; the compositor's addScreen,
// updateScreen and removeScreen are the way in.
//
// Locks: the screens mutex, then a screen's mutex; the hand-over takes a
// screen's mutex only after the screens mutex is released, and
// removeScreen joins a present thread holding neither.
#include "render/target.h"
#include "render/view_kind.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace kvn {

class Compositor;
class Gpu;

class ScreenSet {
public:
    static constexpr std::int64_t kRetireFrames = 10;

    struct Screen {
        void* window = nullptr;  // the device's window output
        std::mutex mutex;
        std::condition_variable wake;
        ViewKind view{};
        bool limited = false;
        bool stop = false;
        std::shared_ptr<void> pending;  // retained texture to present next
        int width = 0, height = 0;
        std::int64_t submitted = -1;
        std::int64_t presented = -1;
        std::thread thread;
        // Render thread only.
        std::array<CompositorTarget, 3> ring;
        int writeIndex = 0;
    };

    ScreenSet() = default;
    ScreenSet(const ScreenSet&) = delete;
    ScreenSet& operator=(const ScreenSet&) = delete;
    ~ScreenSet();

    // GUI thread. add starts the present thread and gives the index (from 1).
    int add(void* window, const ViewKind& view, bool limited);
    void update(int index, const ViewKind& view, bool limited);
    // Stops and joins the present thread; the ring is retired on the render
    // thread through `runOnRenderThread`. An unknown index does nothing.
    void remove(int index, const std::function<void(const std::function<void()>&)>& runOnRenderThread);
    std::vector<int> indexes();
    bool empty();

    // Render thread, after a frame: every screen's view copied and handed over.
    void draw(Compositor& compositor, std::int64_t frame);
    // Frames the present threads presented, and the number of the newest
    // frame one of them has presented (-1 before the first).
    std::int64_t framesPresented() const { return presented_.load(); }
    std::int64_t newestFramePresented() const { return newestPresented_.load(); }

    // Present thread (also for tests: a screen driven by hand).
    static void presentLoop(Screen& screen, Gpu& gpu, std::atomic<std::int64_t>& presented,
                            std::atomic<std::int64_t>* newest = nullptr);

private:
    void retire(CompositorTarget& target, std::int64_t frame);

    std::mutex mutex_;  // the screens mutex
    std::map<int, std::shared_ptr<Screen>> screens_;
    int nextIndex_ = 1;
    std::atomic<std::int64_t> presented_{0};
    std::atomic<std::int64_t> newestPresented_{-1};
    std::int64_t lastFrame_ = 0;
    // Render thread: ring targets released once their frame is reached.
    std::mutex retiredMutex_;
    std::deque<std::pair<std::int64_t, CompositorTarget>> retired_;
};

}  // namespace kvn
