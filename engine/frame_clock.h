#pragma once
// The engine clock and the frame timer: a monotonic millisecond clock and a
// single-shot timer on the GUI thread that the engine re-arms every frame.
// The program uses the steady clock with Qt's precise timer; tests drive a
// simulated one, so frame pacing is checked without sleeping.
#include <functional>
#include <memory>

namespace kvn {

class FrameClock {
public:
    virtual ~FrameClock() = default;

    // Milliseconds since the clock was made.
    virtual double nowMs() const = 0;
    // One shot of `fire` after `ms` milliseconds (0 or more), on the GUI
    // thread; replaces a shot that is still pending.
    virtual void arm(int ms) = 0;
    virtual void stop() = 0;
    virtual bool armed() const = 0;

    std::function<void()> fire;
};

// The steady clock and a precise single-shot QTimer; GUI thread.
std::unique_ptr<FrameClock> makeSteadyFrameClock();

}  // namespace kvn
