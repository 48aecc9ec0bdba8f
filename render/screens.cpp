/*
 * Runs full-screen outputs, with one present thread per screen fed from the render thread. On the
 * render thread, draw renders the screens' views, submits once, then stores a retained texture and
 * its frame number in the Screen and wakes its thread. The present thread takes whatever is
 * pending, so the two sides meet only in the fields under the screen's mutex. Ring targets no
 * longer wanted pass through a queue that draw empties some frames later. A present thread uses a
 * raw Screen pointer and the set's counters, so it is joined before either goes away.
 */
#include "render/screens.h"

#include "render/compositor.h"
#include "render/gpu.h"

#include "platform/thread_qos.h"

#include <vector>

namespace kvn {

ScreenSet::~ScreenSet()
{
    // Present threads end with their screens; the compositor removes them
    // all before its render thread stops.
    std::map<int, std::shared_ptr<Screen>> left;
    {
        // Swapped out so that the joins below run without the screens mutex.
        std::lock_guard lock(mutex_);
        left.swap(screens_);
    }
    for (auto& [index, screen] : left) {
        {
            std::lock_guard lock(screen->mutex);
            screen->stop = true;
        }
        screen->wake.notify_all();
        if (screen->thread.joinable())
            screen->thread.join();
    }
}

int ScreenSet::add(void* window, const ViewKind& view, bool limited)
{
    auto screen = std::make_shared<Screen>();
    screen->window = window;
    screen->view = view;
    screen->limited = limited;
    Gpu* gpu = Gpu::instance();
    // The fields above are set before the thread exists, so they need no lock. The thread sleeps
    // at first, since submitted and presented both start at -1.
    screen->thread = std::thread([s = screen.get(), gpu, this] {
        setThreadQos(ThreadWorker);
        presentLoop(*s, *gpu, presented_, &newestPresented_);
    });
    std::lock_guard lock(mutex_);
    const int index = nextIndex_++;
    screens_[index] = std::move(screen);
    return index;
}

void ScreenSet::update(int index, const ViewKind& view, bool limited)
{
    std::lock_guard lock(mutex_);
    const auto it = screens_.find(index);
    if (it == screens_.end())
        return;
    std::lock_guard screenLock(it->second->mutex);
    it->second->view = view;
    it->second->limited = limited;
}

// Once the screen is out of the map, draw can no longer reach its ring, which it touches only
// under mutex_.
void ScreenSet::remove(int index, const std::function<void(const std::function<void()>&)>& runOnRenderThread)
{
    std::shared_ptr<Screen> screen;
    {
        std::lock_guard lock(mutex_);
        const auto it = screens_.find(index);
        if (it == screens_.end())
            return;
        screen = std::move(it->second);
        screens_.erase(it);
    }
    {
        std::lock_guard lock(screen->mutex);
        screen->stop = true;
    }
    screen->wake.notify_all();
    if (screen->thread.joinable())
        screen->thread.join();
    screen->pending.reset();
    bool holdsRing = false;
    for (const CompositorTarget& target : screen->ring)
        holdsRing = holdsRing || target.texture;
    if (holdsRing)
        runOnRenderThread([this, screen] {
            for (CompositorTarget& target : screen->ring)
                retire(target, lastFrame_);
        });
}

std::vector<int> ScreenSet::indexes()
{
    std::lock_guard lock(mutex_);
    std::vector<int> out;
    for (const auto& [index, screen] : screens_)
        out.push_back(index);
    return out;
}

bool ScreenSet::empty()
{
    std::lock_guard lock(mutex_);
    return screens_.empty();
}

// Leaves the target empty and keeps its texture for kRetireFrames more: one retired at frame 100
// is released by the draw of frame 110. draw calls this while holding mutex_, so retiredMutex_
// must stay the inner lock of the two.
void ScreenSet::retire(CompositorTarget& target, std::int64_t frame)
{
    if (!target.texture)
        return;
    std::lock_guard lock(retiredMutex_);
    retired_.emplace_back(frame + kRetireFrames, std::move(target));
    target = CompositorTarget{};
}

void ScreenSet::draw(Compositor& compositor, std::int64_t frame)
{
    Gpu* gpu = Gpu::instance();
    if (!gpu)
        return;
    lastFrame_ = frame;
    {
        std::lock_guard lock(retiredMutex_);
        // Stopping at the first entry not yet due relies on frame numbers that do not go down.
        while (!retired_.empty() && retired_.front().first <= frame)
            retired_.pop_front();
    }
    struct Handover {
        std::shared_ptr<Screen> screen;
        GpuTex* texture = nullptr;
    };
    std::vector<Handover> handovers;
    {
        std::lock_guard lock(mutex_);
        for (auto& [index, screen] : screens_) {
            ViewKind view;
            {
                // Copied so that the screen's mutex is not held through the rendering.
                std::lock_guard screenLock(screen->mutex);
                view = screen->view;
            }
            GpuTex* texture = compositor.renderView(view);
            // A screen without a picture this frame is not woken and keeps what it last presented.
            if (!texture)
                continue;
            if (!gpu->needsOwnThread()) {
                // A copy of its own: the view's target is drawn over by the
                // next frame while the present thread may still sample it.
                CompositorTarget& copy = screen->ring[std::size_t(screen->writeIndex)];
                screen->writeIndex = (screen->writeIndex + 1) % 3;
                // A changed view size retires the old copy, which leaves the slot empty for the
                // allocation below.
                if (copy.texture && (copy.width != texture->width || copy.height != texture->height))
                    retire(copy, frame);
                if (!copy.texture)
                    Gpu::makeTarget(copy, texture->width, texture->height, TextureFormat::Rgba8);
                if (!copy.texture)
                    continue;
                Gpu::beginTargetPass(copy, true, {0, 0, 0, 1});
                Gpu::replaceWhole(texture, copy.width, copy.height);
                copy.frame = frame;
                texture = copy.texture;
            }
            handovers.push_back({screen, texture});
        }
    }
    if (handovers.empty())
        return;
    // One submit covers the copies of all screens, and comes before any texture can reach a
    // present thread.
    gpu->submit(false);
    for (const Handover& h : handovers) {
        std::shared_ptr<void> retained = gpu->retain(h.texture);
        if (!retained)
            continue;
        {
            std::lock_guard lock(h.screen->mutex);
            h.screen->pending = std::move(retained);
            h.screen->width = h.texture->width;
            h.screen->height = h.texture->height;
            // A number above presented is what makes the waiting thread's condition true.
            h.screen->submitted = frame;
        }
        h.screen->wake.notify_all();
    }
}

void ScreenSet::presentLoop(Screen& screen, Gpu& gpu, std::atomic<std::int64_t>& presented,
                            std::atomic<std::int64_t>* newest)
{
    std::unique_lock lock(screen.mutex);
    while (!screen.stop) {
        // Testing the numbers catches a wake sent while this thread was presenting. If frames 8
        // and 9 arrive during the present of 7, the next round takes 9 and 8 is skipped.
        screen.wake.wait(lock, [&] { return screen.stop || screen.presented < screen.submitted; });
        if (screen.stop)
            break;
        std::shared_ptr<void> texture = screen.pending;
        const int width = screen.width;
        const int height = screen.height;
        const bool limited = screen.limited;
        const std::int64_t frame = screen.submitted;
        // Marked before presenting, so a frame that fails is not tried again; it is just left out
        // of the counters.
        screen.presented = frame;
        // Presenting may block, and draw needs this mutex to hand over the next frame.
        lock.unlock();
        // A frame that arrives meanwhile replaces the pending one: the newest is presented next.
        if (gpu.present(screen.window, texture, width, height, limited)) {
            presented.fetch_add(1);
            if (newest) {
                std::int64_t seen = newest->load();
                // Several present threads share this value, so it may only rise: a thread
                // finishing frame 11 after another stored 12 changes nothing. A failed exchange
                // reloads seen.
                while (seen < frame && !newest->compare_exchange_weak(seen, frame)) {
                }
            }
        }
        lock.lock();
        texture.reset();
    }
    lock.unlock();
    // Closed on the present thread itself, so the output is already closed when a join returns.
    gpu.closeWindowOutput(screen.window);
}

}  // namespace kvn
