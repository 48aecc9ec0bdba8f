#pragma once
// How many clock ticks each drawn frame spans when frames cost more than a
// tick. A frame that takes 45 ms at 50 frames a second cannot be drawn every
// tick; drawing each one as soon as the last ends would space them 40 to
// 80 ms apart as their cost varies. Drawing every Nth tick instead spaces
// them evenly: N fits three in four of the recent frames, and the dear
// ones (the dearest after passing over two stalls) end within a tick past
// their slot, so that no frame starts more than a tick late; they at most
// double the typical spacing. Frames that fit two ticks are drawn as soon
// as the last one ends, at every tick they can: none of them then starts
// more than a tick late, and a show just over a tick keeps most of its
// rate instead of halving it. The spacing grows by a tick a frame, or to a
// tick past what the last frame took, at most; it shrinks at once.
// Render thread only.
#include <array>
#include <cstddef>

namespace kvn {

class FrameCadence {
public:
    static constexpr std::size_t kWindow = 25;  // frames remembered
    static constexpr std::size_t kPassedOver = 2;
    static constexpr int kMostTicks = 60;       // a second or more
    static constexpr double kHeadroom = 1.1;    // a frame must fit with 10 % to spare
    static constexpr int kEvenFrom = 3;         // fewer ticks a frame: as soon as it can

    // A drawn frame's busy time (drawing, hooks and tasks) at `periodMs` a tick.
    void note(double busyMs, double periodMs);
    // Ticks between drawn frames: 1 until frames cost more than a tick.
    int ticks() const { return ticks_; }
    // The dearest of the cheapest three in four remembered frames, and the
    // dearest after kPassedOver, in ms.
    double typicalMs() const { return costAt(kWindow / 4); }
    double dearMs() const { return costAt(kPassedOver); }

private:
    double costAt(std::size_t rank) const;  // 0: the dearest

    std::array<double, kWindow> busy_{};
    std::size_t next_ = 0;
    std::size_t noted_ = 0;
    int ticks_ = 1;
};

}  // namespace kvn
