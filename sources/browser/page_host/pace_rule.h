#pragma once
// How a page host's pace (host_pages.h, HostPace) moves on each tick of
// its clock, from the GUI thread's share of the tick and how late the
// tick came: busy (a share past 70 %, or a tick half as late again as its
// spacing: on processors shared with other work the thread's share stays
// low while it waits to run), the pictures go twice as far apart; ten
// ticks in a row with room (a share below 35 %), or three seconds without
// being busy, twice as close again. The second way back matters where
// closer pictures would not double the share (the engine draws fewer
// frames than the pace allows): without it a pace slowed once by a late
// tick stayed slow, each page's motion several frames behind. Pure.
#include <cstdint>

namespace kvn {

inline constexpr int kPaceMs = 100;
inline constexpr int kMostHalves = 16;

struct PaceTicks {
    int roomy = 0;   // ticks in a row with room to spare
    int steady = 0;  // ticks in a row not busy
};

// The pace's halves after a tick of `elapsedMs` in which the GUI thread
// took `share` of the time.
int nextHalves(int halves, double share, std::int64_t elapsedMs, PaceTicks& ticks);

}  // namespace kvn
