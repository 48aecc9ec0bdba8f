#pragma once
// How many clock ticks each drawn frame spans when frames cost more than a
// tick. A frame that takes 45 ms at 50 frames a second cannot be drawn every
// tick; drawing each one as soon as the last ends would space them 40 to
// 80 ms apart as their cost varies. Drawing every Nth tick instead, N fitting
// the dear end of the recent frames' costs, spaces them evenly. The two
// dearest are passed over, so that one stall (a slow disk, a hiccup of the
// machine) does not slow the frames that follow. Render thread only.
#include <array>
#include <cstddef>

namespace kvn {

class FrameCadence {
public:
    static constexpr std::size_t kWindow = 25;  // frames remembered
    static constexpr int kMostTicks = 60;  // a second or more
    static constexpr double kHeadroom = 1.05;   // a frame must fit with 5 % to spare
    static constexpr std::size_t kPassedOver = 2;

    // A drawn frame's busy time (drawing, hooks and tasks) at `periodMs` a tick.
    void note(double busyMs, double periodMs);
    // Ticks between drawn frames: 1 until frames cost more than a tick.
    int ticks() const { return ticks_; }
    // The dearest frame remembered after the kPassedOver dearest, in ms.
    double dearMs() const;

private:
    std::array<double, kWindow> busy_{};
    std::size_t next_ = 0;
    int ticks_ = 1;
};

}  // namespace kvn
