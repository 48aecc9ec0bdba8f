// Held or running, the clock never jumps back: while it runs again it keeps
// the distance it was moved on by hand.
#include "production/presenter/score_held_clock.h"

#include "production/presenter/score_clocks.h"

#include <atomic>
#include <charconv>
#include <chrono>

namespace kvn::presenter {

namespace {

std::atomic<bool> held{false};
std::atomic<double> heldMs{0};
std::atomic<double> offsetMs{0};

double realMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Any thread: the sources read it on their workers.
double clockMs()
{
    return held.load() ? heldMs.load() : realMs() + offsetMs.load();
}

void hold()
{
    if (held.load())
        return;
    heldMs.store(clockMs());
    held.store(true);
    setTimeSource({&clockMs, nullptr});
}

}  // namespace

std::string scoreClockHook(const std::string& arg)
{
    if (arg == "hold") {
        hold();
    } else if (arg.empty()) {
        if (held.exchange(false))
            offsetMs.store(heldMs.load() - realMs());
    } else {
        double ms = 0;
        const char* end = arg.data() + arg.size();
        const auto [stop, error] = std::from_chars(arg.data() + (arg.front() == '+' ? 1 : 0), end, ms);
        if (arg.front() != '+' || error != std::errc() || stop != end || ms < 0)
            return "bad time: " + arg;
        hold();
        heldMs.store(heldMs.load() + ms);
    }
    return std::to_string(static_cast<long long>(nowMs()));
}

}  // namespace kvn::presenter
