// The render loop: when a frame is rendered (a new plan, the last plan again
// as a flywheel frame, or a frame paced by the genlock input's pictures),
// frame tokens, and the work other threads queue for the render thread.
#include "render/compositor_impl.h"
#include "render/flywheel.h"
#include "render/gpu.h"
#include "render/render_clock.h"
#include "render/render_switches.h"

#include <QtGlobal>
#include <algorithm>
#include <string>
#include <utility>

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
void Compositor::Impl::renderLoop()
{
    const bool tracing = renderTraceOn();
    std::unique_lock lock(planMutex);
    for (;;) {
        Gpu* gpu = Gpu::instance();
        const double periodMs = 1000.0 / std::max(renderer.frame().settings().frameRate, 1.0);
        const auto period = std::int64_t(periodMs * 1e6);
        const std::int64_t t0 = clock.now();
        const std::int64_t tokenDue = tokenTime + std::int64_t(std::max(1 - tokens, 0.0) * double(period));
        // Frames dearer than a tick start every Nth tick (FrameCadence).
        const int ticks = genlockMode.load() ? 1 : cadence.ticks();
        const std::int64_t cadenceDue = ticks > 1 && lastPlan ? cadenceFrom + ticks * period : 0;
        const std::int64_t planDue = std::max(tokenDue, cadenceDue);
        const bool throttled = lastPlan && pendingPlan && !genlockMode.load() && planDue > t0;
        std::int64_t deadline = throttled ? std::min(planDue, nextDue) : nextDue;
        const bool polls = glPollingOn() && gpu && gpu->framesInFlight();
        if (polls)
            deadline = std::min(deadline, t0 + kPollNs);
        const auto idle = [&] {
            const bool genlockActive = genlockMode.load() && lastPlan;
            // A read waiting for the pending plan takes it now, not at its tick.
            const bool readWaits = !afterPlanTasks.empty() && pendingPlan && !genlockActive;
            return !stop && !genlockPicturePending && tasks.empty() && !readWaits &&
                   (!pendingPlan || genlockActive || throttled);
        };
        bool deadlinePassed = false;
        if (lastPlan)
            deadlinePassed = clock.waitIdle(lock, wake, deadline, idle);
        else
            clock.waitIdle(lock, wake, std::nullopt, idle);
        if (stop)
            return;

        const std::int64_t o = clock.now();
        const bool due = deadlinePassed && o >= nextDue;
        if (tracing && due && o - nextDue > 25'000'000)
            qInfo("render trace: woke %.0f ms after due (waited %.0f ms)", msOf(o - nextDue), msOf(o - t0));

        const bool genlockActive = genlockMode.load() && lastPlan.has_value();
        bool picture = genlockPicturePending && genlockActive;
        genlockPicturePending = false;
        const std::int64_t newestPicture = genlockCount ? genlockTimes[std::size_t((genlockCount - 1) % 8)] : 0;
        if (tracing && picture && o - newestPicture > 4'000'000)
            qInfo("render trace: genlock picture waited %.1f ms (thread waiting since %+.1f ms of it; last round: "
                  "render %.1f, hooks %.1f, %zu tasks %.1f ms)",
                  msOf(o - newestPicture), msOf(t0 - newestPicture), renderer.lastRenderMs(), lastHooksMs,
                  lastTaskCount, lastTaskMs);

        if (!lastPlan || genlockActive != previousGenlockActive) {
            tokens = genlockActive ? 1.5 : 1.0;
            tokenTime = o;
        }
        previousGenlockActive = genlockActive;
        tokens = std::min(tokens + double(o - tokenTime) / double(period), kMaxTokens);
        tokenTime = o;

        if (picture) {
            nextDue = o + 2 * period;
            if (tokens < 1) {
                picture = false;
                if (tracing)
                    qInfo("render trace: genlock picture %.1f ms after the last frame: no token (%.2f), skipped",
                          msOf(o - lastFrameTime), tokens);
            }
        }
        if (tracing && genlockActive && (picture || due) && msOf(o - lastFrameTime) > 1.6 * periodMs) {
            std::string times;
            for (std::int64_t i = std::max<std::int64_t>(0, genlockCount - 6); i < genlockCount; ++i)
                times += ' ' + std::to_string(std::int64_t(msOf(genlockTimes[std::size_t(i % 8)] - lastFrameTime)));
            qInfo("render trace: genlock frame %.0f ms after the last (picture %d, tokens %.2f), pictures at +ms:%s",
                  msOf(o - lastFrameTime), picture ? 1 : 0, tokens, times.c_str());
        }

        const bool readWaits = !afterPlanTasks.empty() && !genlockActive;
        const bool take = pendingPlan && (genlockActive ? (picture || due)
                                                        : (!lastPlan || due || readWaits ||
                                                           (tokens >= 1 && o >= cadenceDue)));
        std::optional<RenderPlan> taken;
        const std::optional<std::pair<int, int>> size = std::exchange(pendingSize, std::nullopt);
        std::vector<std::function<void()>> work;
        work.swap(tasks);
        if (take) {
            taken = std::move(pendingPlan);
            pendingPlan.reset();
        }
        // Reads that waited for a plan run after it is drawn, with the tasks.
        if (!pendingPlan) {
            work.insert(work.end(), afterPlanTasks.begin(), afterPlanTasks.end());
            afterPlanTasks.clear();
        }
        const std::uint8_t kind = genlockActive ? (picture ? FrameGenlockActive | FrameGenlockPicture
                                                           : FrameGenlockActive | FrameGenlockNoPicture)
                                                : 0;
        const std::int64_t pictureTime = picture ? newestPicture : 0;
        lock.unlock();

        const std::int64_t t1 = clock.now();
        if (polls) {
            gpu->pollFrames();
            runReadBackHooks();
        }
        const std::int64_t t2 = clock.now();
        stats.addOther(msOf(t2 - t1));
        const float pictureWait = picture ? float(msOf(t2 - pictureTime)) : -1.0f;
        if (size)
            renderer.applyOutputSize(size->first, size->second);

        // The next clock-paced frame counts from when this one was due, so
        // that waking a little late does not stretch the spacing; after an
        // overrun (or a frame before its slot), from now.
        const auto startCadence = [&] {
            const bool onTime = cadenceDue != 0 && o >= cadenceDue && o - cadenceDue < period / 2;
            cadenceFrom = onTime ? cadenceDue : o;
        };
        const auto nextWithoutPicture = [&] {
            const std::int64_t next = nextDue + period;
            return next > o ? next : o + period;
        };
        bool drew = false;
        if (taken) {
            if (taken->frameSequence == 0)
                taken->frameSequence = std::uint64_t(nextFrameNumber());
            finishFrame(*taken, genlockActive ? FramePacing::Genlock : FramePacing::Clock, t2, kind, pictureWait);
            tickFrames.fetch_add(1);
            // The plan rendered last stays for the flywheel; the one it replaces goes in step with the tasks.
            std::swap(lastPlan, taken);
            lastFrameTime = o;
            tokens -= 1;
            if (picture)
                lastGenlockFrame.store(o);
            nextDue = picture         ? o + 2 * period
                      : genlockActive ? nextWithoutPicture()
                                      : o + period * (2 * ticks + 1) / 2;
            startCadence();
            drew = true;
        } else if ((due || picture) && lastPlan) {
            advancePlan(*lastPlan, msOf(o - lastFrameTime));
            lastFrameTime = o;
            flywheelFrames.fetch_add(1);
            finishFrame(*lastPlan, FramePacing::Clock, t2, kind | FrameFlywheel, pictureWait);
            tokens -= 1;
            if (picture) {
                lastGenlockFrame.store(o);
                nextDue = o + 2 * period;
            } else {
                nextDue = nextWithoutPicture();
            }
            startCadence();
            drew = true;
        }

        if (!work.empty()) {
            const std::int64_t start = clock.now();
            for (const auto& task : work)
                task();
            const double taskMs = msOf(clock.now() - start);
            stats.addOther(taskMs);
            if (tracing && taskMs > kSlowMs)
                qInfo("render trace: %zu tasks %.0f ms", work.size(), taskMs);
            lastTaskMs = taskMs;
        } else {
            lastTaskMs = 0;
        }
        lastTaskCount = work.size();
        // A frame in which nothing changed drew nothing: it tells nothing of the cost.
        if (drew && !genlockActive && !renderer.frame().unchanged()) {
            cadence.note(msOf(clock.now() - t2), periodMs);
            if (tracing && cadence.ticks() != ticks)
                qInfo("render trace: a frame every %d ticks (typical %.1f ms, dear %.1f ms)", cadence.ticks(),
                      cadence.typicalMs(), cadence.dearMs());
        }
        // Flywheel frames keep the cadence too, half a tick after a new plan was due.
        if (drew && !genlockActive && cadence.ticks() > 1)
            nextDue = std::max(nextDue, cadenceFrom + cadence.ticks() * period + period / 2);
        lock.lock();
        work.clear();
        taken.reset();
    }
}

void Compositor::Impl::finishFrame(const RenderPlan& plan, FramePacing pacing, std::int64_t start, std::uint8_t flags,
                                   float pictureWait)
{
    const std::int64_t submitted = nsOf(plan.submitTime);
    frameMoment = (flags & FrameFlywheel) || submitted == 0 ? start : submitted;
    renderer.renderPlan(plan, pacing, captures);
    if (renderer.frame().unchanged())
        stats.noteUnchanged();
    const std::int64_t rendered = clock.now();
    stats.noteInterval(rendered, renderer.frame().settings().frameRate);
    runFrameHooks();
    // Read-backs the hooks' own drawing delivered (a monitor's submit).
    runReadBackHooks();
    const std::int64_t hooked = clock.now();
    lastHooksMs = msOf(hooked - rendered);
    recordFrameStats(start, rendered, hooked, nsOf(plan.submitTime), flags, pictureWait);
    if (renderTraceOn() && !(flags & FrameInline) && msOf(hooked - start) > kSlowMs)
        qInfo("render trace: %s %.0f ms, hooks %.0f ms", flags & FrameFlywheel ? "flywheel frame" : "frame",
              msOf(rendered - start), lastHooksMs);
}

void Compositor::Impl::recordFrameStats(std::int64_t t, std::int64_t renderEnd, std::int64_t hooksEnd,
                                        std::int64_t submitTime, std::uint8_t flags, float pictureWait)
{
    FrameSample s;
    s.t = t;
    s.n = renderer.frame().number();
    s.render = float(msOf(renderEnd - t));
    s.hooks = float(msOf(hooksEnd - renderEnd));
    s.budget = float(1000.0 / std::max(renderer.frame().settings().frameRate, 1.0));
    s.planAge = submitTime == 0 ? -1.0f : float(msOf(t - submitTime));
    s.pictureWait = pictureWait;
    s.dropped = std::uint16_t(std::clamp<std::int64_t>(renderer.frameDrops(), 0, 65535));
    s.flags = flags;
    stats.write(s);
}

// With its transitions moved on by the time that passed and the inputs' newest pictures.
void Compositor::Impl::advancePlan(RenderPlan& plan, double elapsedMs)
{
    plan.frameSequence = std::uint64_t(nextFrameNumber());
    if (!plan.frameState)
        return;
    plan.frameState = refreshedState(*plan.frameState);
    advanceTransitions(plan, elapsedMs);
}

void advanceTransitions(RenderPlan& plan, double elapsedMs)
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
