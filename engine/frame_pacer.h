#pragma once
// What paces the production: the engine clock, the frame rate of the display
// settings, the frame timer re-armed every frame on a drift-free schedule
// and genlock, where the pictures of one input run the tick instead; the
// genlock input's health; the tick count, the render statistics of the show
// and the store's touch after a changing tick. GUI thread unless said otherwise.
#include "engine/drop_spell.h"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace kvn {

class EngineDevices;
class FrameClock;
class RunningSources;
class Store;

class FramePacer {
public:
    using Tick = std::function<void(double now)>;

    // `clock` is the engine clock and frame timer; `tick` runs a frame.
    FramePacer(Store& store, EngineDevices& devices, RunningSources& sources, std::unique_ptr<FrameClock> clock,
               Tick tick);
    ~FramePacer();
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // The first frame at once, then one every period until stop.
    void start();
    void stop();
    bool running() const { return running_; }
    // The engine clock in milliseconds.
    double nowMs() const;
    // Frames per second of the display settings.
    double frameRate() const { return frameRate_; }
    // Output size and frame rate from the display settings.
    void applyRenderSize();
    // The frame period of the timer (clock adjustment applied) and the plain one, ms.
    double framePeriod() const;
    double plainFramePeriod() const;

    // The frame timer's shot.
    void onFrameTimer();
    // Any thread: the genlock input delivered a picture.
    void notifyGenlockPicture(const std::string& key);
    // Chooses the input whose pictures pace rendering (a virtual input's
    // source input); empty clears it and the timer runs free at once.
    void setGenlockInput(const std::string& key);
    bool genlockLocked() const;
    const std::string& genlockInput() const { return genlockInput_; }
    // Why the genlock input is not used; empty while it is healthy.
    const std::string& genlockHealth() const { return genlockHealth_; }

    // Steps of the tick.
    // Counts a tick; the count after it.
    std::uint64_t countTick() { return ++tickCount_; }
    std::uint64_t tickCount() const { return tickCount_; }
    // At most every 500 ms: whether the genlock input's pictures arrive at
    // the production's rate and regularly enough to pace rendering.
    void checkInputHealth(double now);
    // With low-latency capture, genlock follows a live programme input
    // unless a function chose the genlock input.
    void chooseGenlockInput();
    // Once a second: the render rate, dropped frames, jitter, render time
    // and processor load into the show. True when it ran.
    bool updateStatistics(double now);
    // Announces a changed show, at most every 66 ms.
    void touchStore(double now);

private:
    void onGenlockFrame(const std::string& key);
    // Once a second: the frames dropped in the interval, into the log a spell at a time.
    void tellFrameDrops(double now, std::int64_t dropped, std::int32_t drawn, double elapsedMs);
    // `lateMs`: how long after the frame was due the tick runs (genlock
    // ticks run when their picture comes, never late).
    void runTickCaught(double now, double lateMs = 0);
    void armTimer(double dueMs);

    Store& store_;
    EngineDevices& devices_;
    RunningSources& sources_;
    std::unique_ptr<FrameClock> clock_;
    Tick tick_;
    QObject queued_;  // the context of queued genlock ticks: they die with the pacer
    bool running_ = false;
    double frameRate_ = 29.97;
    std::uint64_t tickCount_ = 0;
    double nextDue_ = 0;
    double lastTickTime_ = 0;
    std::uint64_t lastFlywheelCount_ = 0;

    std::string genlockInput_;
    std::string autoGenlockInput_;  // the genlock input last chosen automatically
    std::string genlockHealth_;
    std::uint64_t lastGenlockCount_ = 0;
    double lastHealthCheck_ = -1e9;
    double lastGenlockPicture_ = -1e9;
    std::atomic<bool> genlockTickQueued_{false};

    double lastTouch_ = 0;
    double lastStatistics_ = 0;
    std::uint64_t lastRenderedCount_ = 0;
    double missedRemainder_ = 0;
    DropSpell frameDrops_{3};
};

}  // namespace kvn
