// The render loop: when a frame is rendered (a new plan, the last plan again
// as a flywheel frame, or a frame paced by the genlock input's pictures),
// frame tokens, and the work other threads queue for the render thread.
#include "render/compositor.h"
#include "render/render_clock.h"
#include "render/render_switches.h"

#include <QtGlobal>
#include <algorithm>
#include <string>

namespace kvn {

namespace {

constexpr double kMaxTokens = 3;
constexpr double kSlowMs = 60;         // frames, hooks and tasks slower than this are traced
constexpr double kNoticeableMs = 0.02; // shorter polls and tasks are not added to "other"
constexpr std::int64_t kPollNs = 1'000'000;

double msOf(std::int64_t ns) { return double(ns) / 1e6; }

std::int64_t nsOf(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

}  // namespace

// Render thread. One pass of the loop a turn; the plan mutex is held while
// the pass decides and released while it renders, runs hooks and tasks.
void Compositor::renderLoop()
{
    const bool tracing = renderTraceOn();
    std::unique_lock lock(planMutex_);
    for (;;) {
        Gpu* gpu = Gpu::instance();
        const double periodMs = 1000.0 / std::max(frameRate_, 1.0);
        const auto period = std::int64_t(periodMs * 1e6);
        const std::int64_t t0 = clock_.now();
        const std::int64_t tokenDue = tokenTime_ + std::int64_t(std::max(1 - tokens_, 0.0) * double(period));
        const bool throttled = lastPlan_ && pendingPlan_ && !genlockMode_.load() && tokenDue > t0;
        std::int64_t deadline = throttled ? std::min(tokenDue, nextDue_) : nextDue_;
        const bool polls = glPollingOn() && gpu && gpu->framesInFlight();
        if (polls)
            deadline = std::min(deadline, t0 + kPollNs);
        const auto idle = [&] {
            const bool genlockActive = genlockMode_.load() && lastPlan_;
            return !stop_ && !genlockPicturePending_ && tasks_.empty() && (!pendingPlan_ || genlockActive || throttled);
        };
        bool deadlinePassed = false;
        if (lastPlan_)
            deadlinePassed = clock_.waitIdle(lock, wake_, deadline, idle);
        else
            clock_.waitIdle(lock, wake_, std::nullopt, idle);
        if (stop_)
            return;

        const std::int64_t o = clock_.now();
        const bool due = deadlinePassed && o >= nextDue_;
        if (tracing && due && o - nextDue_ > 25'000'000)
            qInfo("render trace: woke %.0f ms after due (waited %.0f ms)", msOf(o - nextDue_), msOf(o - t0));

        const bool genlockActive = genlockMode_.load() && lastPlan_.has_value();
        bool picture = genlockPicturePending_ && genlockActive;
        genlockPicturePending_ = false;
        const std::int64_t newestPicture = genlockCount_ ? genlockTimes_[std::size_t((genlockCount_ - 1) % 8)] : 0;
        if (tracing && picture && o - newestPicture > 4'000'000)
            qInfo("render trace: genlock picture waited %.1f ms (thread waiting since %+.1f ms of it; last round: "
                  "render %.1f, hooks %.1f, %zu tasks %.1f ms)",
                  msOf(o - newestPicture), msOf(t0 - newestPicture), lastRenderMs_.load(), lastHooksMs_,
                  lastTaskCount_, lastTaskMs_);

        if (!lastPlan_ || genlockActive != previousGenlockActive_) {
            tokens_ = genlockActive ? 1.5 : 1.0;
            tokenTime_ = o;
        }
        previousGenlockActive_ = genlockActive;
        tokens_ = std::min(tokens_ + double(o - tokenTime_) / double(period), kMaxTokens);
        tokenTime_ = o;

        if (picture) {
            nextDue_ = o + 2 * period;
            if (tokens_ < 1) {
                picture = false;
                if (tracing)
                    qInfo("render trace: genlock picture %.1f ms after the last frame: no token (%.2f), skipped",
                          msOf(o - lastFrameTime_), tokens_);
            }
        }
        if (tracing && genlockActive && (picture || due) && msOf(o - lastFrameTime_) > 1.6 * periodMs) {
            std::string times;
            for (std::int64_t i = std::max<std::int64_t>(0, genlockCount_ - 6); i < genlockCount_; ++i)
                times += ' ' + std::to_string(std::int64_t(msOf(genlockTimes_[std::size_t(i % 8)] - lastFrameTime_)));
            qInfo("render trace: genlock frame %.0f ms after the last (picture %d, tokens %.2f), pictures at +ms:%s",
                  msOf(o - lastFrameTime_), picture ? 1 : 0, tokens_, times.c_str());
        }

        const bool take = pendingPlan_ && (genlockActive ? (picture || due) : (!lastPlan_ || due || tokens_ >= 1));
        std::optional<RenderPlan> taken;
        if (take) {
            taken = std::move(pendingPlan_);
            pendingPlan_.reset();
        }
        std::vector<std::function<void()>> tasks;
        tasks.swap(tasks_);
        const std::uint8_t kind = genlockActive ? (picture ? FrameGenlockActive | FrameGenlockPicture
                                                           : FrameGenlockActive | FrameGenlockNoPicture)
                                                : 0;
        const std::int64_t pictureTime = picture ? newestPicture : 0;
        lock.unlock();

        const std::int64_t t1 = clock_.now();
        if (polls)
            gpu->pollFrames();
        const std::int64_t t2 = clock_.now();
        stats_.addOther(msOf(t2 - t1));
        const float pictureWait = picture ? float(msOf(t2 - pictureTime)) : -1.0f;

        const auto nextWithoutPicture = [&] {
            const std::int64_t next = nextDue_ + period;
            return next > o ? next : o + period;
        };
        if (taken) {
            if (taken->frameSequence == 0)
                taken->frameSequence = std::uint64_t(frameCounter_.fetch_add(1) + 1);
            genlockFrame_ = genlockActive;
            finishFrame(*taken, t2, kind, pictureWait);
            genlockFrame_ = false;
            // The plan rendered last stays for the flywheel; the one it replaces goes in step with the tasks.
            std::swap(lastPlan_, taken);
            lastFrameTime_ = o;
            tokens_ -= 1;
            if (picture)
                lastGenlockFrame_.store(o);
            nextDue_ = picture ? o + 2 * period : genlockActive ? nextWithoutPicture() : o + period * 3 / 2;
        } else if ((due || picture) && lastPlan_) {
            advancePlan(*lastPlan_, msOf(o - lastFrameTime_));
            lastFrameTime_ = o;
            flywheelFrames_.fetch_add(1);
            finishFrame(*lastPlan_, t2, kind | FrameFlywheel, pictureWait);
            tokens_ -= 1;
            if (picture) {
                lastGenlockFrame_.store(o);
                nextDue_ = o + 2 * period;
            } else {
                nextDue_ = nextWithoutPicture();
            }
        }

        if (!tasks.empty()) {
            const std::int64_t start = clock_.now();
            for (const auto& task : tasks)
                task();
            const double taskMs = msOf(clock_.now() - start);
            stats_.addOther(taskMs);
            if (tracing && taskMs > kSlowMs)
                qInfo("render trace: %zu tasks %.0f ms", tasks.size(), taskMs);
            lastTaskMs_ = taskMs;
        } else {
            lastTaskMs_ = 0;
        }
        lastTaskCount_ = tasks.size();
        lock.lock();
        tasks.clear();
        taken.reset();
    }
}

// Render thread (or the submitting thread without one): draws the plan, runs
// the hooks and writes the frame's record.
void Compositor::finishFrame(const RenderPlan& plan, std::int64_t start, std::uint8_t flags, float pictureWait)
{
    renderPlan(plan);
    const std::int64_t rendered = clock_.now();
    stats_.noteInterval(rendered, frameRate_);
    runFrameHooks();
    const std::int64_t hooked = clock_.now();
    lastHooksMs_ = msOf(hooked - rendered);
    recordFrameStats(start, rendered, hooked, nsOf(plan.submitTime), flags, pictureWait);
    if (renderTraceOn() && !(flags & FrameInline) && msOf(hooked - start) > kSlowMs)
        qInfo("render trace: %s %.0f ms, hooks %.0f ms", flags & FrameFlywheel ? "flywheel frame" : "frame",
              msOf(rendered - start), lastHooksMs_);
}

void Compositor::recordFrameStats(std::int64_t t, std::int64_t renderEnd, std::int64_t hooksEnd,
                                  std::int64_t submitTime, std::uint8_t flags, float pictureWait)
{
    FrameSample s;
    s.t = t;
    s.n = currentFrame_;
    s.render = float(msOf(renderEnd - t));
    s.hooks = float(msOf(hooksEnd - renderEnd));
    s.budget = float(1000.0 / std::max(frameRate_, 1.0));
    s.planAge = submitTime == 0 ? -1.0f : float(msOf(t - submitTime));
    s.pictureWait = pictureWait;
    s.dropped = std::uint16_t(std::clamp<std::int64_t>(frameDrops_, 0, 65535));
    s.flags = flags;
    stats_.write(s);
}

// Render thread: the last plan made ready to be drawn again, with its
// transitions moved on by the time that passed and the inputs' newest pictures.
void Compositor::advancePlan(RenderPlan& plan, double elapsedMs)
{
    plan.frameSequence = std::uint64_t(frameCounter_.fetch_add(1) + 1);
    if (!plan.frameState)
        return;
    plan.frameState = refreshedState(*plan.frameState);
    advanceTransitions(plan, elapsedMs);
}

void Compositor::advanceTransitions(RenderPlan& plan, double elapsedMs)
{
    const auto advance = [elapsedMs](std::optional<TransitionPlan>& transition) {
        if (transition && transition->rate > 0)
            transition->position = std::min(transition->position + transition->rate * elapsedMs, 1.0);
    };
    advance(plan.main.transition);
    for (MixEntry& mix : plan.mixes)
        advance(mix.plan.transition);
}

}  // namespace kvn
