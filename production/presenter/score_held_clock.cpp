// The scoreboards read the held clock from the first hold on.
#include "production/presenter/score_held_clock.h"

#include "model/held_clock.h"
#include "production/presenter/score_clocks.h"

#include <chrono>

namespace kvn::presenter {

namespace {

double realMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

HeldClock& heldClock()
{
    static HeldClock clock(&realMs);
    return clock;
}

// Any thread: the sources read it on their workers.
double clockMs() { return heldClock().nowMs(); }

}  // namespace

std::string scoreClockHook(const std::string& arg)
{
    std::string answer = heldClock().command(arg);
    if (heldClock().held())
        setTimeSource({&clockMs, nullptr});
    return answer;
}

}  // namespace kvn::presenter
