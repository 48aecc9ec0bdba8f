#pragma once
// A clock that a test hook holds still and moves on by hand, so that a
// script judges what the program shows in the program's own time instead of
// sleeping through it: "hold", "+<ms>" (held, then moved on) or "" to let it
// run again. Held or running, it never jumps back: running again it keeps
// the distance it was moved on by. Any thread reads it.
#include <atomic>
#include <string>

namespace kvn {

class HeldClock {
public:
    // `realMs`: the clock it follows while it runs, in milliseconds.
    explicit HeldClock(double (*realMs)()) : realMs_(realMs) {}

    double nowMs() const;
    bool held() const { return held_.load(); }
    // The hook's step (one caller at a time); answers the reading after it
    // in whole milliseconds, or "bad time: <arg>".
    std::string command(const std::string& arg);

private:
    void hold();

    double (*realMs_)();
    std::atomic<bool> held_{false};
    std::atomic<double> heldMs_{0};
    std::atomic<double> offsetMs_{0};
};

}  // namespace kvn
