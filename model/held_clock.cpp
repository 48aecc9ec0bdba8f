/*
 * Reads either a moving time, the real clock plus an offset, or a stored moment while held.
 * Commands switch between the two and carry the reached moment over into the offset.
 */
#include "model/held_clock.h"

#include <charconv>
#include <cmath>

namespace kvn {

double HeldClock::nowMs() const { return held_.load() ? heldMs_.load() : realMs_() + offsetMs_.load(); }

void HeldClock::hold()
{
    if (held_.load())
        return;
    // Stored before the flag is raised, so a reader that sees the clock held finds this moment and
    // not an older one.
    heldMs_.store(nowMs());
    held_.store(true);
}

std::string HeldClock::command(const std::string& arg)
{
    if (arg == "hold") {
        hold();
    } else if (arg.empty()) {
        // Held at 1000, moved on by 500 and released when the real clock says 1200, the offset
        // becomes 300 and the reading goes on from 1500. A clock already running keeps its offset.
        if (held_.exchange(false))
            offsetMs_.store(heldMs_.load() - realMs_());
    } else {
        double ms = 0;
        const char* end = arg.data() + arg.size();
        // from_chars accepts no leading "+", so it is stepped over. Parsing comes before hold(),
        // so a bad time leaves a running clock running.
        const auto [stop, error] = std::from_chars(arg.data() + (arg.front() == '+' ? 1 : 0), end, ms);
        // A moment a clock can reach: never back, never NaN or infinite.
        if (arg.front() != '+' || error != std::errc() || stop != end || !std::isfinite(ms) || ms < 0)
            return "bad time: " + arg;
        hold();
        heldMs_.store(heldMs_.load() + ms);
    }
    return std::to_string(static_cast<long long>(nowMs()));
}

}  // namespace kvn
