#pragma once
// The steps every return feed takes, the meetings', Zoom's and the guest
// calls' alike: the one compositor frame hook, the picture-rate credit, the
// NV12 capture fitted to the picture, and the sound's mix-minus tap with
// the thread that drains it on 10 ms ticks. What a feed does with a picture
// or a block of sound (a session's sender, a shared-memory block, a call's
// encoder) stays the feed's own.
//
// Threads: the hook and ReturnStream run on the render thread; ReturnSound
// is driven from the GUI thread and runs its rounds on its own thread;
// ReturnTicks is for whichever thread waits on it.
#include "render/view_kind.h"

#include <QMetaObject>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class QObject;

namespace kvn {
class Engine;
struct AudioTap;
}  // namespace kvn

namespace kvn::meeting {

// What a return feed reaches of the engine; tests give their own.
struct ReturnPorts {
    using Hook = std::function<void(std::int64_t frame, double fps)>;
    std::function<void(Hook hook)> addFrameHook;
    // Runs a hook when read-backs arrived after the frame hooks (Compositor::addReadBackHook).
    std::function<void(Hook hook)> addReadBackHook;
    std::function<bool(const std::string& name, const ViewKind& view, int width, int height,
                       std::vector<std::uint8_t>& nv12)> pollCapture;       // render thread
    std::function<std::pair<int, int>()> outputSize;                         // render thread
    // Runs `slot` after every frame the engine renders, while `context` lives.
    std::function<QMetaObject::Connection(QObject* context, std::function<void()> slot)> onFrameRendered;
    std::function<ViewKind(const std::string& videoSource)> resolveView;
    // One more (true) or one fewer user of a view drawn only while watched.
    std::function<void(const ViewKind& view, bool use)> countView;
    std::function<std::shared_ptr<AudioTap>(const std::string& name, int channels)> addTap;
    std::function<void(const std::shared_ptr<AudioTap>& tap)> removeTap;
};

// The engine's compositor, views and audio engine; none without an engine,
// no hook or capture without a compositor.
ReturnPorts engineReturnPorts(Engine* engine);

// The frame hook of a return feed, registered once and never removed:
// `pass` runs on the render thread after every rendered frame, and
// `readBackPass` (when given) whenever read-backs arrive between frames, so
// that a picture goes to its encoder in the frame it was drawn for. Each
// keeps what it captures with (the render thread's share of the feed)
// alive, never the feed, so the feed and its service may go while the
// render thread runs on.
void addReturnHook(const ReturnPorts& ports, ReturnPorts::Hook pass, ReturnPorts::Hook readBackPass = {});

// The one use a return holds of a view the engine draws only while it is
// watched (an input's own view, a multiview, an output with some overlay
// channels): asked for while the return sends that view, given back when
// it sends another or nothing. GUI thread.
class ReturnViewUse {
public:
    // `view` is what the return sends now; null when it sends nothing.
    void follow(const ReturnPorts& ports, const ViewKind* view);
    const std::optional<ViewKind>& held() const { return held_; }

private:
    std::optional<ViewKind> held_;
};

// How a picture's capture takes the production's picture.
enum class ReturnFit {
    Shape,    // the production's shape fitted inside, sides even (kvn::fitCapture)
    Stretch,  // the picture's own size
};

// The picture-rate credit of one return picture stream: a frame at
// `engineFps` earns min(perSecond / engineFps, 1) of a picture, at most two
// held (one extra after a gap); a picture goes when a whole one is held,
// which it then spends. Evenly spread: 30 a second under 50 frames never
// skips two frames in a row.
class ReturnCredit {
public:
    void reset() { value_ = 1.0; }
    void earn(double perSecond, double engineFps);
    bool due() const;
    bool spend();
    double value() const { return value_; }

private:
    double value_ = 1.0;
};

// One return picture stream's capture on the render thread: the newest
// NV12 read-back of a view for a `width` x `height` picture, at the size
// `fit` gives. Poll at every frame: that keeps the compositor's capture.
class ReturnCapture {
public:
    // Into `pixels`; false when no read-back came since the last poll.
    bool poll(const ReturnPorts& ports, const std::string& name, const ViewKind& view, int width, int height,
              ReturnFit fit, std::vector<std::uint8_t>& pixels);
    // The size of the last poll.
    int width() const { return width_; }
    int height() const { return height_; }
    // `pixels` holds a whole capture of that size.
    bool whole(const std::vector<std::uint8_t>& pixels) const;

private:
    int width_ = 0;
    int height_ = 0;
};

// Ticks every 10 ms on the steady clock: each waits for its deadline, and
// one reached over 100 ms late starts the schedule again from now, so the
// sound keeps its cadence without drifting or bunching after a stall.
class ReturnTicks {
public:
    // Waits for the next tick; false once stopped (a stop ends the wait).
    bool next();
    // Any thread.
    void stop();
    // A new schedule from now, not stopped.
    void restart();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopped_ = false;
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now();
};

// A return feed's sound: its mix-minus tap, made again whenever its name
// changes, and the thread that hands it to the feed every 10 ms. The tap
// mutex guards the tap and its name; the sound thread only copies the
// pointer under it, and taps are made and removed outside it.
class ReturnSound {
public:
    // Sound thread, every tick while a tap is in place.
    using Round = std::function<void(AudioTap& tap)>;

    explicit ReturnSound(std::shared_ptr<const ReturnPorts> ports);
    ~ReturnSound();
    ReturnSound(const ReturnSound&) = delete;
    ReturnSound& operator=(const ReturnSound&) = delete;

    // GUI thread: the tap `name` in place of the current one; nothing when
    // it is the current one or none can be made.
    void choose(const std::string& name);
    // GUI thread: the sound thread (re)started, running `round`; the tap
    // stays as it is.
    void start(Round round);
    // GUI thread: the thread stopped and joined, then the tap removed.
    // Safe when nothing runs.
    void stop();

    bool running() const { return thread_.joinable(); }
    std::string tapName() const;
    std::shared_ptr<AudioTap> tap() const;

private:
    void stopThread();

    const std::shared_ptr<const ReturnPorts> ports_;
    mutable std::mutex tapMutex_;  // tap_ and tapName_
    std::shared_ptr<AudioTap> tap_;
    std::string tapName_;
    ReturnTicks ticks_;
    std::thread thread_;
};

}  // namespace kvn::meeting
